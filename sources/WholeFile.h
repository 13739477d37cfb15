#pragma once

#include <QByteArray>
#include <QString>

// A file's bytes, or why it could not be read.
struct WholeFile {
    QByteArray bytes;
    QString error;  // empty when the file was read
};

WholeFile ReadWholeFile(const QString& path);
