#include "archive/PostgresBinary.h"

#include <bit>

#include <libpq-fe.h>

#include <QtEndian>

namespace {

// 2000-01-01 00:00:00 UTC, PostgreSQL's epoch, in ms since 1970.
constexpr qint64 POSTGRES_EPOCH_MS = 946684800000;
constexpr qint32 NULL_LENGTH = -1;
constexpr unsigned TIMESTAMPTZ_OID = 1184;
constexpr unsigned FLOAT8_OID = 701;
constexpr unsigned BYTEA_OID = 17;

template <typename T>
void append(QByteArray& data, T value)
{
    const T bigEndian = qToBigEndian(value);
    data.append(reinterpret_cast<const char*>(&bigEndian), sizeof bigEndian);
}

qint64 postgresMicroseconds(qint64 utcMs)
{
    return (utcMs - POSTGRES_EPOCH_MS) * 1000;
}

} // namespace

CopyRows::CopyRows()
{
    data_.append("PGCOPY\n\xff\r\n\0", 11);
    append<qint32>(data_, 0);  // flags
    append<qint32>(data_, 0);  // header extension
}

void CopyRows::BeginRow(int columns)
{
    append<qint16>(data_, static_cast<qint16>(columns));
}

void CopyRows::Integer(qint64 value)
{
    append<qint32>(data_, sizeof value);
    append<qint64>(data_, value);
}

void CopyRows::Number(double value)
{
    append<qint32>(data_, sizeof value);
    append<quint64>(data_, std::bit_cast<quint64>(value));
}

void CopyRows::Number(const std::optional<double>& value)
{
    if (value)
        Number(*value);
    else
        append<qint32>(data_, NULL_LENGTH);
}

void CopyRows::Boolean(const std::optional<bool>& value)
{
    if (!value) {
        append<qint32>(data_, NULL_LENGTH);
        return;
    }
    append<qint32>(data_, 1);
    data_.append(*value ? '\1' : '\0');
}

void CopyRows::Bytes(QByteArrayView bytes)
{
    append<qint32>(data_, static_cast<qint32>(bytes.size()));
    data_.append(bytes.data(), bytes.size());
}

void CopyRows::Text(const QString& text)
{
    if (text.contains(QChar(u'\0'))) {
        Bytes(QString(text).replace(QChar(u'\0'), QChar::ReplacementCharacter).toUtf8());
        return;
    }
    Bytes(text.toUtf8());
}

void CopyRows::Instant(const std::optional<qint64>& utcMs)
{
    if (!utcMs) {
        append<qint32>(data_, NULL_LENGTH);
        return;
    }
    append<qint32>(data_, sizeof(qint64));
    append<qint64>(data_, postgresMicroseconds(*utcMs));
}

const QByteArray& CopyRows::Finish()
{
    append<qint16>(data_, -1);
    return data_;
}

int PostgresParameters::AddInstant(qint64 utcMs)
{
    values.push_back(BinaryInstant(utcMs));
    types.push_back(TIMESTAMPTZ_OID);
    formats.push_back(1);
    return Count();
}

int PostgresParameters::AddNumber(double number)
{
    values.push_back(QByteArray::number(number, 'g', 17));
    types.push_back(FLOAT8_OID);
    formats.push_back(0);
    return Count();
}

int PostgresParameters::AddBytes(QByteArrayView bytes)
{
    values.push_back(bytes.toByteArray());
    types.push_back(BYTEA_OID);
    formats.push_back(1);
    return Count();
}

namespace {

// A parameter of `type` that is NULL: a null value, which the statement's call passes as none.
template <typename T, typename Add>
int addOrNull(PostgresParameters& parameters, const std::optional<T>& value, unsigned type, Add add)
{
    if (value)
        return add(*value);
    parameters.values.push_back(QByteArray());
    parameters.types.push_back(type);
    parameters.formats.push_back(1);
    return parameters.Count();
}

} // namespace

int PostgresParameters::AddInstant(const std::optional<qint64>& utcMs)
{
    return addOrNull(*this, utcMs, TIMESTAMPTZ_OID, [this](qint64 ms) { return AddInstant(ms); });
}

int PostgresParameters::AddNumber(const std::optional<double>& number)
{
    return addOrNull(*this, number, FLOAT8_OID, [this](double n) { return AddNumber(n); });
}

int PostgresParameters::AddBytes(const std::optional<QByteArrayView>& bytes)
{
    return addOrNull(*this, bytes, BYTEA_OID, [this](QByteArrayView b) { return AddBytes(b); });
}

int PostgresParameters::AddText(const QString& text)
{
    values.push_back(text.toUtf8());
    types.push_back(0);
    formats.push_back(0);
    return Count();
}

QByteArray BinaryInstant(qint64 utcMs)
{
    QByteArray bytes;
    append<qint64>(bytes, postgresMicroseconds(utcMs));
    return bytes;
}

std::optional<qint64> IntegerAt(const pg_result* result, int row, int column)
{
    if (PQgetisnull(result, row, column))
        return std::nullopt;
    return qFromBigEndian<qint64>(PQgetvalue(result, row, column));
}

std::optional<qint64> InstantAt(const pg_result* result, int row, int column)
{
    const std::optional<qint64> us = IntegerAt(result, row, column);
    if (!us)
        return std::nullopt;
    // Floor division: instants before 2000 are negative.
    return (*us >= 0 ? *us / 1000 : (*us - 999) / 1000) + POSTGRES_EPOCH_MS;
}

double NumberAt(const pg_result* result, int row, int column)
{
    return std::bit_cast<double>(qFromBigEndian<quint64>(PQgetvalue(result, row, column)));
}

bool BooleanAt(const pg_result* result, int row, int column)
{
    return !PQgetisnull(result, row, column) && PQgetlength(result, row, column) == 1 && *PQgetvalue(result, row, column) != 0;
}

QByteArrayView BytesAt(const pg_result* result, int row, int column)
{
    return QByteArrayView(PQgetvalue(result, row, column), PQgetlength(result, row, column));
}
