/*
 * Sets the program's name and version, answers --help and --version on standard output without
 * opening a display, and otherwise starts the Qt application and shows the main window. The first
 * parse uses its own QCoreApplication, which is destroyed on return, so the QApplication built
 * afterwards is the only application object alive.
 */
#include <cstdio>

#include <QApplication>
#include <QCommandLineParser>

#include "ui/Artwork.h"
#include "ui/MainWindow.h"

namespace {

// --help and --version are answered on standard output before any window or display is
// needed; every other argument is left to Qt.
bool answeredWithoutWindow(int argc, char* argv[])
{
    const QCoreApplication withoutDisplay(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Decodes the telemetry beacon of the satellite VORNAK from KISS logs, SatNOGS exports\n"
        "and a KISS TCP server, and shows, charts and exports the records."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // parse rather than process: unknown options are not treated as errors, so arguments meant for
    // Qt pass through to the QApplication untouched.
    parser.parse(QCoreApplication::arguments());
    if (parser.isSet(version)) {
        std::fputs("vornak " VORNAK_VERSION "\n", stdout);
        return true;
    }
    // "help-all" is tested by name because addHelpOption registers it alongside --help without
    // returning it.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("vornak"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VORNAK_VERSION));
    if (answeredWithoutWindow(argc, argv))
        return 0;

    // Built only after answeredWithoutWindow has returned, since Qt allows one application object
    // at a time.
    QApplication app(argc, argv);
    QApplication::setDesktopFileName(QStringLiteral(VORNAK_APP_ID));
    QApplication::setWindowIcon(AppIcon());

    MainWindow window(QCoreApplication::applicationDirPath());
    window.show();
    return QApplication::exec();
}
