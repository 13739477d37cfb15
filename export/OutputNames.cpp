#include "export/OutputNames.h"

#include <QFileInfo>

namespace {

bool samePath(const QString& a, const QString& b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// `path` unless it names the imported file, then the name with `suffix` before the extension.
QString avoidingInput(const QString& path, const QString& currentPath, const QString& extension,
                      const QString& suffix)
{
    if (!samePath(path, currentPath))
        return path;
    return path.chopped(extension.size()) + suffix + extension;
}

} // namespace

QString ExportPath(const QString& currentPath, const QString& extension, bool isImported)
{
    const qsizetype nameStart = currentPath.lastIndexOf(u'/') + 1;
    const qsizetype dot = currentPath.indexOf(u'.', nameStart);
    const QString path = (dot < 0 ? currentPath : currentPath.left(dot)) + extension;
    if (!isImported)
        return path;
    return avoidingInput(path, currentPath, extension, QStringLiteral("_decoded"));
}

QString SnapshotPath(const QString& imagePath, const QString& currentPath)
{
    const QString extension = QStringLiteral(".png");
    if (currentPath.isEmpty())
        return imagePath + QStringLiteral("vornak") + extension;
    const QString name = currentPath.mid(currentPath.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot <= 0 ? name : name.left(dot);
    return avoidingInput(imagePath + base + extension, currentPath, extension, QStringLiteral("_snapshot"));
}
