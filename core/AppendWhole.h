#pragma once

#include <QByteArrayView>
#include <QString>

class QFile;

// WriteWhole to `file` (open for appending, unbuffered), then the data synced to the disk;
// a sync that fails cuts the write back as well. Empty when written; otherwise why not.
QString AppendWhole(QFile& file, QByteArrayView bytes);
