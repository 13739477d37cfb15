#include "export/OutputNames.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>

namespace {

// One name for one file: the canonical path of a file that exists (links resolved), the
// cleaned absolute path of one that does not. (QFileInfo's own == takes any two missing
// files for the same.)
QString identity(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// `path` unless it names a kept file; then the name with `suffix` (and a number, should
// that be kept too) before the extension.
QString avoiding(const QString& path, const QStringList& keep, const QString& extension, const QString& suffix)
{
    QString candidate = path;
    for (int n = 1; IsOneOf(candidate, keep); ++n)
        candidate = path.chopped(extension.size()) + suffix + (n > 1 ? QString::number(n) : QString()) + extension;
    return candidate;
}

} // namespace

bool IsOneOf(const QString& path, const QStringList& files)
{
    const QString target = identity(path);
    return std::any_of(files.begin(), files.end(), [&](const QString& file) { return identity(file) == target; });
}

QString ExportPath(const QString& currentPath, const QString& extension, const QStringList& keep)
{
    const qsizetype nameStart = currentPath.lastIndexOf(u'/') + 1;
    const qsizetype dot = currentPath.indexOf(u'.', nameStart);
    const QString path = (dot < 0 ? currentPath : currentPath.left(dot)) + extension;
    return avoiding(path, keep, extension, QStringLiteral("_decoded"));
}

QString SnapshotPath(const QString& imagePath, const QString& currentPath, const QStringList& keep)
{
    const QString extension = QStringLiteral(".png");
    if (currentPath.isEmpty())
        return avoiding(imagePath + QStringLiteral("vornak") + extension, keep, extension, QStringLiteral("_snapshot"));
    const QString name = currentPath.mid(currentPath.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot <= 0 ? name : name.left(dot);
    return avoiding(imagePath + base + extension, keep, extension, QStringLiteral("_snapshot"));
}
