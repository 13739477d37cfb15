#include <QApplication>

#include "ui/Artwork.h"
#include "ui/MainWindow.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VORNAK Telemetry Decoder"));
    QApplication::setApplicationVersion(QStringLiteral(VORNAK_VERSION));
    QApplication::setWindowIcon(AppIcon());

    MainWindow window(QCoreApplication::applicationDirPath());
    window.show();
    return QApplication::exec();
}
