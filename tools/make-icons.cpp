// Writes the program's icon, drawn by its own artwork, in the sizes the hicolor icon theme
// installs: FOLDER/hicolor/<size>x<size>/apps/<app id>.png.
//
//   vornak-make-icons [FOLDER]     (FOLDER defaults to "data/icons")

#include <cstdio>

#include <QDir>
#include <QGuiApplication>

#include "ui/Artwork.h"

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("data/icons");
    const QIcon icon = AppIcon();
    for (const int size : APP_ICON_SIZES) {
        const QString apps = QStringLiteral("%1/hicolor/%2x%2/apps").arg(folder).arg(size);
        const QString path = apps + QStringLiteral("/" VORNAK_APP_ID ".png");
        if (!QDir().mkpath(apps) || !icon.pixmap(size).save(path)) {
            std::fprintf(stderr, "vornak-make-icons: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
