#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

// The built program in a folder of the test's own, so that its conf.ini, share queue and
// archive beside it are the test's: a hard link to it (a copy where links cannot be made).
inline QString ProgramInFolder(const QTemporaryDir& folder, const char* built)
{
    const QString program = folder.filePath(QFile::decodeName(QByteArray(built).split('/').last()));
    if (::link(built, QFile::encodeName(program).constData()) != 0) {
        EXPECT_TRUE(QFile::copy(QFile::decodeName(built), program));
    }
    return program;
}
