#pragma once

#include <QByteArrayView>
#include <QString>

class QFile;

// Appends `bytes` to `file` (open for writing, unbuffered) in one piece or
// not at all: a short write is cut back to where it began, so no torn line stays behind
// and nothing is left in a buffer to be written later; then the data is synced to the disk.
// Empty when written; otherwise why not.
QString AppendWhole(QFile& file, QByteArrayView bytes);
