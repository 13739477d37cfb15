/*
 * Writes each decoded record straight out as a CSV line: the constructor buffers the header,
 * RecordDecoded appends the store's record n and writes once a megabyte has gathered, and Flush
 * writes the rest.
 */
#include "cli/CsvStreamHost.h"

#include <QIODevice>

#include "core/Telemetry.h"
#include "export/CsvTable.h"

namespace {

constexpr qsizetype kFlushSize = 1 << 20;
constexpr qsizetype kLongestLine = 4096;  // far above any record's line; keeps appends in place

} // namespace

CsvStreamHost::CsvStreamHost(const Telemetry& telemetry, QIODevice& out)
    : telemetry_(telemetry), out_(out)
{
    buffer_.reserve(kFlushSize + kLongestLine);
    buffer_.append(CsvHeaderLine());
}

void CsvStreamHost::RecordDecoded(int n)
{
    AppendCsvRecordLine(buffer_, telemetry_.Store.Record(n));
    if (buffer_.size() >= kFlushSize)
        Flush();
}

bool CsvStreamHost::Flush()
{
    // After one short write nothing more is written, but the buffer is still emptied each time.
    if (!failed_ && !buffer_.isEmpty())
        failed_ = out_.write(buffer_) != buffer_.size();
    buffer_.resize(0);  // keeps the capacity
    return !failed_;
}
