/*
 * Writes text as a JSON string literal, one UTF-16 unit at a time.
 */
#include "core/JsonText.h"

void AppendJsonString(QByteArray& out, QStringView text)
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
            out += QStringView(&c, 1).toUtf8();
        }
    }
    out += '"';
}
