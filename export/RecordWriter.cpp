/*
 * Collects each record's line in one reusable buffer and writes it out through WriteWhole when the
 * buffer reaches a megabyte, when Flush is called, or at End. Subclasses supply the header and
 * line text; MakeRecordWriter picks the subclass. Start must come before the first Take so that
 * the header leads the output.
 */
#include "export/RecordWriter.h"

#include "core/WriteWhole.h"

namespace {

constexpr qsizetype FLUSH_SIZE = 1 << 20;
constexpr qsizetype LONGEST_LINE = 8192;  // far above any record's line; keeps appends in place

} // namespace

RecordWriter::RecordWriter(QIODevice& device, const FieldTexts& texts) : texts_(texts), device_(device)
{
    // With room for the threshold plus one long line, a record that carries the buffer past
    // FLUSH_SIZE is appended without reallocating.
    buffer_.reserve(FLUSH_SIZE + LONGEST_LINE);
}

RecordWriter::~RecordWriter() = default;

void RecordWriter::Start()
{
    appendHeader(buffer_);
}

void RecordWriter::appendHeader(QByteArray&) const {}

void RecordWriter::Take(const TelemetryRecord& record)
{
    appendRecord(buffer_, record);
    if (buffer_.size() >= FLUSH_SIZE)
        Flush();
}

QString RecordWriter::Flush()
{
    QString why;
    if (!buffer_.isEmpty())
        why = WriteWhole(device_, buffer_);
    buffer_.resize(0);  // keeps the capacity
    // Only the first failure is kept for End; a later one is returned by its own Flush alone.
    if (firstProblem_.isEmpty())
        firstProblem_ = why;
    return why;
}

QString RecordWriter::End()
{
    Flush();
    return firstProblem_;
}

std::unique_ptr<RecordWriter> MakeRecordWriter(RecordFormat format, QIODevice& device, const FieldTexts& texts,
                                               std::shared_ptr<const OrbitContext> orbit)
{
    if (format == RecordFormat::Csv)
        return std::make_unique<CsvWriter>(device, texts);
    return std::make_unique<JsonLinesWriter>(device, texts, std::move(orbit));
}
