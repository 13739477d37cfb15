#pragma once

#include <QFile>
#include <QString>

// Opens `file` at `path` for reading. Empty when it opened; otherwise why not, a folder
// being no file to read.
QString OpenInput(QFile& file, const QString& path);
