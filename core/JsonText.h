#pragma once

#include <QByteArray>
#include <QStringView>

// A JSON string of `text` after `out`: quotes, backslashes and control characters escaped,
// the rest as UTF-8.
void AppendJsonString(QByteArray& out, QStringView text);
