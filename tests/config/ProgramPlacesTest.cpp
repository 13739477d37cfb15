/*
 * Checks where ProgramPlaces::For puts the settings file, the capture folder and the picture
 * folder. A program in an ordinary folder keeps all three beside itself and is not marked
 * installed. A program under the layout that installedBin builds is marked installed and takes the
 * user's folders from HOME and the XDG variables, each with a vornak subfolder. The picture folder
 * carries a trailing slash in every case; the capture folder carries none.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "config/ProgramPlaces.h"
#include "support/InstalledLayout.h"
#include "support/ScopedEnvironment.h"

namespace {

TEST(ProgramPlaces, AProgramRunFromItsOwnFolderKeepsEverythingBesideItself)
{
    // A fresh temporary folder lacks the installed layout, so For treats the program as one run in
    // place.
    const QTemporaryDir folder;
    const ProgramPlaces places = ProgramPlaces::For(folder.path());
    EXPECT_FALSE(places.installed);
    EXPECT_EQ(places.settingsFile, folder.filePath(QStringLiteral("conf.ini")));
    EXPECT_EQ(places.captureFolder, folder.path());
    EXPECT_EQ(places.pictureFolder, folder.path() + u'/');
}

TEST(ProgramPlaces, AnInstalledProgramUsesTheUsersFolders)
{
    const QTemporaryDir prefix;
    const QString bin = installedBin(prefix);
    // Each case sets the variables listed in environment. A variable given no value makes its
    // folder fall back to the default below HOME, and a relative path is ignored as though it were
    // not set.
    const struct {
        const char* name;
        std::vector<std::pair<const char*, QString>> environment;
        QString settings;
        QString capture;
        QString pictures;
    } cases[] = {
        {"XDG folders set",
         {{"HOME", "/home/ham"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_DATA_HOME", "/data"}, {"XDG_PICTURES_DIR", "/pics"}},
         "/cfg/vornak/conf.ini", "/data/vornak", "/pics/vornak/"},
        {"the defaults below HOME",
         {{"HOME", "/home/ham"}, {"XDG_CONFIG_HOME", {}}, {"XDG_DATA_HOME", {}}, {"XDG_PICTURES_DIR", {}}},
         "/home/ham/.config/vornak/conf.ini", "/home/ham/.local/share/vornak", "/home/ham/Pictures/vornak/"},
        {"relative XDG folders do not count",
         {{"HOME", "/home/ham"}, {"XDG_CONFIG_HOME", "cfg"}, {"XDG_DATA_HOME", "data"}, {"XDG_PICTURES_DIR", "pics"}},
         "/home/ham/.config/vornak/conf.ini", "/home/ham/.local/share/vornak", "/home/ham/Pictures/vornak/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The environment is built inside the loop, so each case's variables are in place before
        // For reads them.
        const ScopedEnvironment environment(c.environment);
        const ProgramPlaces places = ProgramPlaces::For(bin);
        EXPECT_TRUE(places.installed);
        EXPECT_EQ(places.settingsFile, c.settings);
        EXPECT_EQ(places.captureFolder, c.capture);
        EXPECT_EQ(places.pictureFolder, c.pictures);
    }
}

} // namespace
