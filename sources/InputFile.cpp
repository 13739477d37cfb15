#include "sources/InputFile.h"

#include <QFileInfo>

QString OpenInput(QFile& file, const QString& path)
{
    if (QFileInfo(path).isDir())
        return QStringLiteral("it is a folder");
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly) ? QString() : file.errorString();
}
