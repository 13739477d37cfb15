#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include "cli/DecodeCommand.h"

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 1;
    QTextStream err(stderr);
    return RunDecodeCommand(app.arguments().sliced(1), out, err);
}
