#include "cli/RecordStreamHost.h"

#include <QIODevice>

#include "core/Telemetry.h"
#include "export/CsvTable.h"
#include "export/JsonLines.h"

namespace {

constexpr qsizetype FLUSH_SIZE = 1 << 20;
constexpr qsizetype LONGEST_LINE = 8192;  // far above any record's line; keeps appends in place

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
    if (writeEach_ || buffer_.size() >= FLUSH_SIZE)
        Flush();
    if (observer_)
        observer_();
}

bool RecordStreamHost::Flush()
{
    if (!failed_ && !buffer_.isEmpty())
        failed_ = out_.write(buffer_) != buffer_.size();
    buffer_.resize(0);  // keeps the capacity
    return !failed_;
}
