#pragma once

#include <functional>

#include <QFile>
#include <QString>

// Fills `buffer` with up to `capacity` bytes of a stream; how many, 0 at its end, below 0
// when it cannot be read.
using ReadBlock = std::function<qint64(char* buffer, qint64 capacity)>;

// Opens `file` at `path` for reading. Empty when it opened; otherwise why not, a folder
// being no file to read. A FIFO is opened without waiting for its writer.
QString OpenInput(QFile& file, const QString& path);

// Reads `file` a block at a time. A pipe or FIFO is waited on in turns of a tenth of a
// second, asking `stillWanted` between them, so that a reading nobody wants any more ends
// even while nothing comes; it then ends as at the stream's end.
ReadBlock BlockReader(QFile& file, std::function<bool()> stillWanted = {});
