#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

struct pg_result;

// PostgreSQL's binary wire format, which spares both ends the text conversions of a
// million numbers: rows for COPY ... FROM STDIN (FORMAT binary), and the values of a
// result asked for in binary.

// The rows of one binary COPY: a header, each row's values in the table's column order,
// and a trailer.
class CopyRows {
public:
    CopyRows();

    void BeginRow(int columns);
    void Integer(qint64 value);
    void Number(double value);
    // Nones as NULLs.
    void Number(const std::optional<double>& value);
    void Boolean(const std::optional<bool>& value);
    void Bytes(QByteArrayView bytes);
    // UTF-8; a NUL, which PostgreSQL text cannot hold, becomes U+FFFD.
    void Text(const QString& text);
    // An instant in ms since 1970 UTC, as timestamptz; none as NULL.
    void Instant(const std::optional<qint64>& utcMs);

    // The rows with their trailer.
    const QByteArray& Finish();

private:
    QByteArray data_;
};

// A statement's parameters, $1 on: instants in binary, texts as text.
struct PostgresParameters {
    std::vector<QByteArray> values;
    std::vector<unsigned> types;  // type Oids; 0 lets the server infer it
    std::vector<int> formats;     // 1 binary, 0 text

    // The number of the parameter added, for "$n".
    int AddInstant(qint64 utcMs);
    int AddText(const QString& text);
    int AddNumber(double number);
    int AddBytes(QByteArrayView bytes);
    // NULL where the value is none.
    int AddInstant(const std::optional<qint64>& utcMs);
    int AddNumber(const std::optional<double>& number);
    int AddBytes(const std::optional<QByteArrayView>& bytes);
    int Count() const { return static_cast<int>(values.size()); }
};

// A timestamptz parameter or value: µs since 2000-01-01 UTC, big-endian.
QByteArray BinaryInstant(qint64 utcMs);

// A value of a binary result; an integer (bigint) or instant is none where it is NULL.
std::optional<qint64> IntegerAt(const pg_result* result, int row, int column);
std::optional<qint64> InstantAt(const pg_result* result, int row, int column);
double NumberAt(const pg_result* result, int row, int column);
// A boolean: false where it is NULL.
bool BooleanAt(const pg_result* result, int row, int column);
QByteArrayView BytesAt(const pg_result* result, int row, int column);
