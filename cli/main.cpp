#include <csignal>
#include <cstdio>

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include "cli/DecodeCommand.h"

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // A reader that goes away is a failed write to tell, not the end of the run: the daily
    // log and sharing go on.
    std::signal(SIGPIPE, SIG_IGN);
    // Straight to the file descriptor: the table comes in large blocks already, and a
    // failed write must show here, not in a stdio buffer flushed at exit.
    QFile out;
    if (!out.open(fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered))
        return 1;
    QTextStream err(stderr);
    return RunDecodeCommand(app.arguments().sliced(1), out, err);
}
