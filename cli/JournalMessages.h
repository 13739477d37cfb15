#pragma once

#include <memory>

#include <QByteArray>
#include <QIODevice>
#include <QStringView>
#include <QTextStream>

// The priority journald gives a message line: "<3>" an error, "<4>" a warning, "<6>" news
// (sd-daemon.h's SD_ERR, SD_WARNING, SD_INFO), from what the line says.
const char* JournalPriority(QStringView line);

// Whether standard error is the journal: JOURNAL_STREAM names its device and inode.
bool StandardErrorIsJournal();

// The messages of a run, to `err` as they are, or with each line's priority in front when
// standard error is the journal, so that `journalctl -p warning` shows the troubles alone.
class JournalMessages {
public:
    explicit JournalMessages(QTextStream& err);
    ~JournalMessages();
    QTextStream& Stream() { return prefixed_ ? *prefixed_ : err_; }

private:
    // Whole lines, each behind its priority, to `err`.
    class PrioritisedLines : public QIODevice {
    public:
        explicit PrioritisedLines(QTextStream& err);
        void FlushPartialLine();

    protected:
        qint64 readData(char*, qint64) override { return -1; }
        qint64 writeData(const char* data, qint64 length) override;

    private:
        void writeLine(QByteArrayView line);
        QTextStream& err_;
        QByteArray pending_;
    };

    QTextStream& err_;
    std::unique_ptr<PrioritisedLines> lines_;
    std::unique_ptr<QTextStream> prefixed_;
};
