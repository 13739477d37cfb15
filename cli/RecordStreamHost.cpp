#include "cli/RecordStreamHost.h"

#include <QFileDevice>

#include "cli/LostRecordReport.h"
#include "core/Telemetry.h"
#include "export/CsvTable.h"
#include "export/JsonLines.h"

namespace {

constexpr qsizetype FLUSH_SIZE = 1 << 20;
constexpr qsizetype LONGEST_LINE = 8192;  // far above any record's line; keeps appends in place

// Writes `bytes` whole; empty when written, otherwise why not. A short write is followed by
// another for the rest, which fails with the reason; a file is then cut back to where the
// write began, so it keeps no torn line.
QString writeWhole(QIODevice& out, QByteArrayView bytes)
{
    qint64 written = 0;
    for (qint64 length; written < bytes.size() && (length = out.write(bytes.data() + written, bytes.size() - written)) > 0;)
        written += length;
    if (written == bytes.size())
        return {};
    const QString why = out.errorString();
    auto* file = qobject_cast<QFileDevice*>(&out);
    if (written > 0 && file && !file->isSequential() && !file->resize(file->size() - written))
        return why + QStringLiteral("; a torn line is left, as it could not be cut back: ") + file->errorString();
    return why;
}

} // namespace

RecordStreamHost::RecordStreamHost(const Telemetry& telemetry, QIODevice& out, RecordFormat format, bool header)
    : telemetry_(telemetry), out_(out), format_(format)
{
    buffer_.reserve(FLUSH_SIZE + LONGEST_LINE);
    if (format_ == RecordFormat::Csv && header)
        buffer_.append(CsvHeaderLine());
}

void RecordStreamHost::RecordDecoded(int n)
{
    const TlmRecord& record = telemetry_.Store.Record(n);
    if (format_ == RecordFormat::Csv)
        AppendCsvRecordLine(buffer_, record);
    else
        AppendJsonRecordLine(buffer_, record, telemetry_.Locale.DecimalSeparator());
    if (report_) {
        const QString why = writeWhole(out_, buffer_);
        buffer_.resize(0);
        if (why.isEmpty())
            report_->Written();
        else
            report_->Lost(why);
    } else if (buffer_.size() >= FLUSH_SIZE) {
        Flush();
    }
    if (observer_)
        observer_();
}

bool RecordStreamHost::Flush()
{
    if (!failed_ && !buffer_.isEmpty()) {
        problem_ = writeWhole(out_, buffer_);
        failed_ = !problem_.isEmpty();
    }
    buffer_.resize(0);  // keeps the capacity
    return !failed_;
}
