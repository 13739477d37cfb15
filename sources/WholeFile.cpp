#include "sources/WholeFile.h"

#include <QFile>
#include <QFileInfo>

WholeFile ReadWholeFile(const QString& path)
{
    WholeFile result;
    if (QFileInfo(path).isDir()) {
        result.error = QStringLiteral("it is a folder");
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    result.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        result.bytes.clear();
    }
    return result;
}
