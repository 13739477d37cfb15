/*
 * Rewrites a command line so that --station FILE becomes ordinary options. It reads FILE as
 * settings and requires a KISS server there. It then replaces the two arguments with --connect and
 * --config, and with --archive too where the settings' archive target is not None. Only the first
 * --station is expanded.
 */
#include "cli/StationArguments.h"

#include <QFileInfo>

#include "archive/ArchiveTarget.h"
#include "cli/DecoderArchive.h"
#include "config/ProgramPlaces.h"
#include "config/Settings.h"

namespace {

const QString STATION = QStringLiteral("--station");

StationArguments failed(const QString& why)
{
    return {{}, why};
}

// An IPv6 address is bracketed, as --connect takes it.
QString serverAndPort(const Settings& settings)
{
    // A host holding a colon is taken as IPv6 and bracketed: ::1 with port 8001 gives [::1]:8001.
    const QString host = settings.TcpServer.contains(u':') ? u'[' + settings.TcpServer + u']' : settings.TcpServer;
    return QStringLiteral("%1:%2").arg(host).arg(*settings.TcpPort);
}

} // namespace

StationArguments ExpandStationArguments(const QStringList& arguments, const ProgramPlaces& places)
{
    const qsizetype at = arguments.indexOf(STATION);
    if (at < 0)
        return {arguments, {}};
    // A missing or empty value is refused rather than read as a file name.
    if (at + 1 == arguments.size() || arguments[at + 1].isEmpty())
        return failed(STATION + QStringLiteral(" needs a value"));
    const QString file = arguments[at + 1];
    if (!QFileInfo(file).isReadable())
        return failed(QStringLiteral("cannot read the station's settings %1").arg(file));
    ProgramPlaces station = places;
    station.settingsFile = file;
    const Settings settings = LoadSettings(station);
    if (settings.TcpServer.isEmpty() || !settings.TcpPort)
        return failed(QStringLiteral("%1 names no KISS server: it needs TCP_SERVER and TCP_PORT (1 to 65535)").arg(file));

    QStringList expanded = arguments;
    // Removes --station and its value; the new options are appended at the end.
    expanded.remove(at, 2);
    expanded << QStringLiteral("--connect") << serverAndPort(settings) << QStringLiteral("--config") << file;
    // ARCHIVE is resolved against the program's own local archive file from places, not against
    // the station file's folder.
    const ArchiveTarget archive = ArchiveTargetOfSetting(settings.Archive, LocalArchiveFile(places));
    if (archive.kind != ArchiveTarget::Kind::None)
        expanded << QStringLiteral("--archive") << archive.location;
    return {expanded, {}};
}
