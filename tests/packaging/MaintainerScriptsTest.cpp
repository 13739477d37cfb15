#include <gtest/gtest.h>

#include "support/ProgramRun.h"

namespace {

const QString DEB = QStringLiteral(VORNAK_PACKAGING "/deb");

// What `systemctl is-enabled` says of the station after the package's maintainer scripts and
// the user's commands ran one after the other. They run in a private mount namespace where
// the unit folders and deb-systemd-helper's state are empty tmpfs mounts, so the machine's
// own systemd state is neither read nor changed.
QString stateAfter(const QStringList& steps)
{
    QString script = QStringLiteral(
        "set -e\n"
        "for folder in /etc/systemd/system /lib/systemd/system /var/lib/systemd /run/systemd; do\n"
        "  mkdir -p $folder && mount -t tmpfs none $folder\n"
        "done\n");
    for (const QString& step : steps)
        script += step + u'\n';
    script += QStringLiteral("systemctl is-enabled vornak-station.service || true\n");
    const ProgramRun run = RunProgram(QStringLiteral("unshare"), {"--mount", "--propagation", "private", "sh", "-c", script});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    return QString::fromUtf8(run.out).trimmed();
}

// A maintainer script run as dpkg runs it, which deb-systemd-helper checks.
QString script(const char* name, const char* arguments)
{
    return QStringLiteral("DPKG_MAINTSCRIPT_PACKAGE=vornak DPKG_MAINTSCRIPT_NAME=%2 sh %1/%2 %3")
        .arg(DEB, QLatin1String(name), QLatin1String(arguments));
}

// Installed, the station waits until the user enables it; an upgrade or a reinstallation
// leaves it as the user left it; a removal masks it, a purge forgets it.
TEST(MaintainerScripts, LeaveTheStationAsTheUserSetIt)
{
    // As dpkg runs them: the unit is unpacked before the configuration, and gone before the
    // removal's postrm.
    const QString unpack = QStringLiteral("cp '%1/../vornak-station.service' /lib/systemd/system/\n").arg(DEB);
    const QString install = unpack + script("postinst", "configure");
    const QString upgrade = unpack + script("postinst", "configure 0.1");
    const QString enable = QStringLiteral("systemctl enable vornak-station.service");
    const QString remove = script("prerm", "remove") + QStringLiteral("\nrm /lib/systemd/system/vornak-station.service\n")
                           + script("postrm", "remove");
    const QString purge = script("postrm", "purge");
    const struct {
        const char* name;
        QStringList steps;
        const char* state;
    } cases[] = {
        {"a new installation", {install}, "disabled"},
        {"enabled by the user", {install, enable}, "enabled"},
        {"enabled, then upgraded", {install, enable, upgrade}, "enabled"},
        {"disabled, then upgraded", {install, upgrade}, "disabled"},
        {"removed", {install, enable, remove}, "masked"},
        {"enabled, removed and installed again", {install, enable, remove, upgrade}, "enabled"},
        {"disabled, removed and installed again", {install, remove, upgrade}, "disabled"},
        {"purged and installed again", {install, enable, remove, purge, install}, "disabled"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stateAfter(c.steps).toStdString(), c.state) << c.name;
}

} // namespace
