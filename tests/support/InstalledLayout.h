#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "config/ProgramPlaces.h"

// The program as a package installs it: <prefix>/bin beside the marker under
// <prefix>/share. The bin folder.
inline QString installedBin(const QTemporaryDir& prefix)
{
    const QString marker = prefix.filePath(QLatin1String(INSTALLED_MARKER));
    EXPECT_TRUE(QDir().mkpath(QFileInfo(marker).path()));
    EXPECT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
    QFile file(marker);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << marker.toStdString();
    return prefix.filePath(QStringLiteral("bin"));
}
