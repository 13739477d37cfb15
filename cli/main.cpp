#include <cstdio>

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include "cli/DecodeCommand.h"

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Straight to the file descriptor: the table comes in large blocks already, and a
    // failed write must show here, not in a stdio buffer flushed at exit.
    QFile out;
    if (!out.open(fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered))
        return 1;
    QTextStream err(stderr);
    return RunDecodeCommand(app.arguments().sliced(1), out, err);
}
