#pragma once

#include <array>
#include <memory>

#include <QByteArray>
#include <QString>

#include "core/FieldTable.h"
#include "core/RecordSink.h"
#include "export/JsonRecordLine.h"
#include "orbit/ReceptionOrbit.h"

class FieldTexts;
class QIODevice;

enum class RecordFormat { Csv, JsonLines };

// Records written to a device in one format: Start writes what comes before the records
// (a table's header), every record taken becomes one line, End writes what is still
// waiting. Lines collect in a buffer that is written out about once per megabyte, or by
// Flush. Every write is whole or, in a file, cut back to where it began, so that the
// output holds only whole lines.
class RecordWriter : public RecordSink {
public:
    RecordWriter(QIODevice& device, const FieldTexts& texts);
    ~RecordWriter() override;

    void Start();
    void Take(const TelemetryRecord& record) override;
    // Writes what waits; empty when written, otherwise why not. What failed is dropped.
    QString Flush();
    // Flush, then the first failure of all, if any write has failed.
    QString End();

protected:
    virtual void appendHeader(QByteArray& out) const;
    virtual void appendRecord(QByteArray& out, const TelemetryRecord& record) const = 0;

    const FieldTexts& texts_;

private:
    QIODevice& device_;
    QByteArray buffer_;
    QString firstProblem_;
};

// The semicolon table: a header "time;" and the 67 captions, then per record its reception
// time and the 67 value texts, in single-byte text with CR LF line ends.
class CsvWriter final : public RecordWriter {
public:
    using RecordWriter::RecordWriter;

private:
    void appendHeader(QByteArray& out) const override;
    void appendRecord(QByteArray& out, const TelemetryRecord& record) const override;
};

// JSON Lines: per record its JsonRecordLine object on one line, ended by LF.
class JsonLinesWriter final : public RecordWriter {
public:
    JsonLinesWriter(QIODevice& device, const FieldTexts& texts, std::shared_ptr<const OrbitContext> orbit = nullptr);

private:
    void appendRecord(QByteArray& out, const TelemetryRecord& record) const override;

    JsonRecordLine line_;
};

// `orbit`: what JSON Lines tells of the orbit; none: nothing.
std::unique_ptr<RecordWriter> MakeRecordWriter(RecordFormat format, QIODevice& device, const FieldTexts& texts,
                                               std::shared_ptr<const OrbitContext> orbit = nullptr);
