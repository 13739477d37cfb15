#pragma once

#include <QString>

// Where the program keeps its settings, its daily capture logs and, without IMAGE_PATH,
// its pictures. A program run from its own folder (a build tree, a folder copied to a USB
// stick) keeps them all beside itself. An installed program cannot write beside itself
// and keeps them in the user's folders ($XDG_CONFIG_HOME/vornak/conf.ini,
// $XDG_DATA_HOME/vornak/, $XDG_PICTURES_DIR/vornak/ and their defaults). The install
// marks its layout with the file share/vornak/installed beside the bin/ folder.
struct ProgramPlaces {
    bool installed = false;
    QString settingsFile;  // conf.ini
    QString captureFolder; // the daily capture logs; created when first needed
    QString pictureFolder; // the default snapshot prefix, ending in "/"

    static ProgramPlaces For(const QString& programFolder);
    static ProgramPlaces Beside(const QString& programFolder);
    static ProgramPlaces PerUser();
};

// The marker's path, relative to the install prefix.
inline constexpr char INSTALLED_MARKER[] = "share/vornak/installed";
