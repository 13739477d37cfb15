#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "support/EventLoop.h"

// How a run of a program ended: its status (-1 where it crashed), standard output and error.
struct ProgramRun {
    int status = -1;
    QByteArray out;
    QString err;
};

// Runs the program to its end.
inline ProgramRun RunProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForStarted());
    EXPECT_TRUE(runEventLoopUntil([&] { return process.state() == QProcess::NotRunning; }, PATIENCE_MS));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            QString::fromUtf8(process.readAllStandardError())};
}
