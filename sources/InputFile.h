#pragma once

#include <functional>

#include <QFile>
#include <QString>

// Fills `buffer` with up to `capacity` bytes of a stream; how many, 0 at its end, below 0
// when it cannot be read.
using ReadBlock = std::function<qint64(char* buffer, qint64 capacity)>;

// Opens `file` at `path` for reading. Empty when it opened; otherwise why not, a folder
// being no file to read.
QString OpenInput(QFile& file, const QString& path);
