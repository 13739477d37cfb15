/*
 * Puts a journald priority before each line of the run's messages when standard error is the
 * journal. StandardErrorIsJournal compares JOURNAL_STREAM with standard error's device and inode.
 * When they match, the constructor builds an unbuffered device that splits writes into whole
 * lines, with a text stream over it that Stream() returns. Each line is prefixed with
 * JournalPriority's result. The destructor flushes the stream, then any unfinished line.
 */
#include "cli/JournalMessages.h"

#include <sys/stat.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <QString>

namespace {

// The first phrase a line holds decides; a line with none is news. A trouble the program
// rides out (a server away, a batch tried again) is a warning, one that loses or refuses
// records an error.
struct PhrasePriority {
    const char* phrase;
    const char* priority;
};
// Order matters: the first entry whose phrase the line contains wins. For example, "cannot be
// reached" comes before "cannot ", so an unreachable server is a warning, not an error.
constexpr PhrasePriority PRIORITIES[] = {
    {"cannot be reached", SD_WARNING},
    {"trying again", SD_WARNING},
    {" ended: ", SD_WARNING},
    {"not sharing", SD_WARNING},
    {"sharing does not start", SD_WARNING},
    {"connecting again", SD_WARNING},
    {"MQTT does not start", SD_WARNING},
    {"did not take", SD_WARNING},
    {"refuses them", SD_ERR},
    {"cannot ", SD_ERR},
    {"could not ", SD_ERR},
    {"given up", SD_ERR},
    {"not durable", SD_WARNING},
    {"dropped unshared", SD_WARNING},
    {"refused the frame", SD_WARNING},
    {"unencrypted", SD_WARNING},
    {" says: ", SD_WARNING},
};

} // namespace

const char* JournalPriority(QStringView line)
{
    for (const auto& [phrase, priority] : PRIORITIES) {
        if (line.contains(QLatin1StringView(phrase)))
            return priority;
    }
    return SD_INFO;
}

bool StandardErrorIsJournal()
{
    struct stat status {};
    // An unset or empty JOURNAL_STREAM means not the journal.
    const QByteArray journal = qgetenv("JOURNAL_STREAM");
    // For example, "8:12345" matches when st_dev is 8 and st_ino is 12345.
    return !journal.isEmpty() && ::fstat(STDERR_FILENO, &status) == 0
        && journal == QByteArray::number(quint64(status.st_dev)) + ':' + QByteArray::number(quint64(status.st_ino));
}

JournalMessages::JournalMessages(QTextStream& err) : err_(err)
{
    if (!StandardErrorIsJournal())
        return;
    lines_ = std::make_unique<PrioritisedLines>(err_);
    prefixed_ = std::make_unique<QTextStream>(lines_.get());
}

JournalMessages::~JournalMessages()
{
    if (!prefixed_)
        return;
    // The stream is flushed first so its buffered text reaches pending_ before the partial line is
    // written.
    prefixed_->flush();
    lines_->FlushPartialLine();
}

JournalMessages::PrioritisedLines::PrioritisedLines(QTextStream& err) : err_(err)
{
    // Unbuffered, so each write of the stream goes straight to writeData.
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 JournalMessages::PrioritisedLines::writeData(const char* data, qint64 length)
{
    pending_.append(data, length);
    qsizetype start = 0;
    // For example, pending "a\nb\nc" writes "a" and "b", ends with start 4, and keeps "c" for the
    // next write.
    for (qsizetype end; (end = pending_.indexOf('\n', start)) >= 0; start = end + 1)
        writeLine(QByteArrayView(pending_).sliced(start, end - start));
    pending_.remove(0, start);
    // All bytes count as taken, even those held back in pending_.
    return length;
}

void JournalMessages::PrioritisedLines::FlushPartialLine()
{
    if (!pending_.isEmpty())
        writeLine(pending_);
    pending_.clear();
}

void JournalMessages::PrioritisedLines::writeLine(QByteArrayView line)
{
    // Splitting at the '\n' byte cannot cut a UTF-8 character, since no multibyte sequence
    // contains that byte.
    const QString text = QString::fromUtf8(line);
    err_ << JournalPriority(text) << text << Qt::endl;
}
