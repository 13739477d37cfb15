/*
 * Writes one record as a JSON object line. The reception time is written as a string, then each
 * field follows under a caption key escaped once. A value that reads as a JSON number, once the
 * decimal separator is swapped for a point, is written bare; any other value becomes a string.
 */
#include "export/JsonLines.h"

#include <array>

#include "core/FieldTable.h"
#include "core/TlmStore.h"

namespace {

// A JSON string of `text`: quotes, backslashes and control characters escaped, the rest
// as UTF-8.
void appendString(QByteArray& out, QStringView text)
{
    out += '"';
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '"' || u == '\\') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u < 0x20) {
            out += QByteArray("\\u00") + QByteArray::number(u, 16).rightJustified(2, '0');
        } else if (u < 0x80) {
            out += static_cast<char>(u);
        } else {
            // Each UTF-16 unit is converted to UTF-8 on its own.
            out += QStringView(&c, 1).toUtf8();
        }
    }
    out += '"';
}

// ',"<caption>":' for every field, escaped once.
const std::array<QByteArray, FIELD_COUNT>& fieldKeys()
{
    // The keys are built on the first call and reused by every record line.
    static const std::array<QByteArray, FIELD_COUNT> keys = [] {
        std::array<QByteArray, FIELD_COUNT> made;
        for (int k = 0; k < FIELD_COUNT; ++k) {
            made[k] = ",";
            appendString(made[k], FieldCaption(k));
            made[k] += ':';
        }
        return made;
    }();
    return keys;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The digits of a JSON number: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, with
// `decimal` in place of the point.
bool isJsonNumber(QStringView text, QChar decimal)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < n && isDigit(text[i]))
            ++i;
        return i > from;
    };
    if (i < n && text[i] == u'-')
        ++i;
    // A leading zero takes one digit only, so "01" fails the final i == n test. A lone "-" fails
    // because no digit follows.
    if (i < n && text[i] == u'0')
        ++i;
    else if (i == n || !digits())
        return false;
    // The decimal must be followed by digits, so "1," under a comma separator stays a string.
    if (i < n && text[i] == decimal && (++i, !digits()))
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        if (!digits())
            return false;
    }
    // The whole text must be consumed: "12 " or "1e5x" become strings.
    return i == n;
}

void appendValue(QByteArray& out, QStringView text, QChar decimal)
{
    if (!isJsonNumber(text, decimal)) {
        appendString(out, text);
        return;
    }
    // Only the decimal character changes, so "3,5" under a comma is written as 3.5.
    for (const QChar c : text)
        out += c == decimal ? '.' : static_cast<char>(c.unicode());
}

} // namespace

void AppendJsonRecordLine(QByteArray& out, const TlmRecord& record, QChar decimalSeparator)
{
    out += "{\"time\":";
    appendString(out, record.RxTime);
    const auto& keys = fieldKeys();
    for (int k = 0; k < FIELD_COUNT; ++k) {
        // Each key starts with its own comma, so it follows the time value or the value before it
        // directly.
        out += keys[k];
        appendValue(out, record.Values[k], decimalSeparator);
    }
    out += "}\n";
}
