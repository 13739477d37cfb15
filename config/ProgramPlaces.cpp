/*
 * Chooses where the settings file, the capture logs and the pictures live. For looks for the
 * install marker one folder above the program's folder; when it finds it, For picks the per-user
 * XDG places, and otherwise the program's own folder.
 */
#include "config/ProgramPlaces.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// An XDG base folder from the environment; relative ones do not count.
QString xdgFolder(const char* variable, const QString& fallback)
{
    // An unset variable reads as empty, which is not an absolute path, so it falls back as well.
    const QString value = qEnvironmentVariable(variable);
    return QDir::isAbsolutePath(value) ? value : fallback;
}

QString homeFolder(const QString& relative)
{
    return QDir::homePath() + u'/' + relative;
}

} // namespace

ProgramPlaces ProgramPlaces::For(const QString& programFolder)
{
    // A program in /usr/bin looks for /usr/share/vornak/installed; a folder by that name, or no
    // file at all, keeps everything beside the program.
    const QString marker = QDir(programFolder).filePath(QStringLiteral("../") + QLatin1String(INSTALLED_MARKER));
    return QFileInfo(marker).isFile() ? PerUser() : Beside(programFolder);
}

ProgramPlaces ProgramPlaces::Beside(const QString& programFolder)
{
    return {false, QDir(programFolder).filePath(QStringLiteral("conf.ini")), programFolder, programFolder + u'/'};
}

ProgramPlaces ProgramPlaces::PerUser()
{
    const QString config = xdgFolder("XDG_CONFIG_HOME", homeFolder(QStringLiteral(".config")));
    const QString data = xdgFolder("XDG_DATA_HOME", homeFolder(QStringLiteral(".local/share")));
    // The pictures folder usually comes from user-dirs.dirs, which Qt reads.
    const QString pictures = xdgFolder("XDG_PICTURES_DIR", QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    // Qt may report no pictures location, and then ~/Pictures is used. With no XDG variables set
    // and the home folder /home/u, the settings file is /home/u/.config/vornak/conf.ini.
    return {true, config + QStringLiteral("/vornak/conf.ini"), data + QStringLiteral("/vornak"),
            (pictures.isEmpty() ? homeFolder(QStringLiteral("Pictures")) : pictures) + QStringLiteral("/vornak/")};
}
