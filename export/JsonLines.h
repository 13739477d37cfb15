#pragma once

#include <QByteArray>
#include <QChar>

struct TlmRecord;

// One record as a JSON object on one line, ended by LF: "time" (the reception time, as
// the CSV table's first column) and then every field in table order under its caption.
// A value is a JSON number with the digits of its CSV cell and a decimal point, whatever
// the user's decimal separator; a value that is no number becomes a string.
void AppendJsonRecordLine(QByteArray& out, const TlmRecord& record, QChar decimalSeparator);
