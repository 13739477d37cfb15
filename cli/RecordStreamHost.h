#pragma once

#include <functional>

#include <QByteArray>
#include <QString>

#include "sources/QuietHost.h"

class LostRecordReport;
class QIODevice;
class Telemetry;

enum class RecordFormat { Csv, JsonLines };

// Runs the frame sources without a window: every decoded record goes straight out as one
// line, of the CSV table (behind its header line) or of JSON Lines, so a run of any length
// needs only the store's bounded memory. Lines collect in a buffer written out about once
// per megabyte, or at once when records must be seen as they arrive. Each write is whole
// or, in a file, cut back to where it began, so that the output holds only whole lines.
class RecordStreamHost final : public QuietHost {
public:
    // `header`: whether a CSV table starts with its header line here.
    RecordStreamHost(const Telemetry& telemetry, QIODevice& out, RecordFormat format, bool header = true);

    // Every record is written out on its own as soon as it is decoded; one that cannot be
    // written is lost alone and told to `report`, and the next one is tried all the same.
    void WriteEachRecord(LostRecordReport& report) { report_ = &report; }
    // Called after each record is written, while the frame is still in the frame buffer.
    void SetRecordObserver(std::function<void()> observer) { observer_ = std::move(observer); }
    // Writes what is buffered; false once any write has failed, and then nothing more is
    // written.
    bool Flush();
    // Why the last failed write failed.
    const QString& WriteProblem() const { return problem_; }

    void RecordDecoded(int n) override;

private:
    const Telemetry& telemetry_;
    QIODevice& out_;
    RecordFormat format_;
    QByteArray buffer_;
    std::function<void()> observer_;
    LostRecordReport* report_ = nullptr;
    bool failed_ = false;
    QString problem_;
};
