#include <gtest/gtest.h>

#include <QMessageBox>
#include <QSignalSpy>

#include "orbit/IssSet.h"
#include "ui/TleFile.h"
#include "ui/TleLoading.h"
#include "ui/WindowOrbit.h"
#include "WindowFixture.h"

namespace {

// A second usable set: the ISS's a day later.
const QByteArray ISS_NEXT_DAY = "1 25544U 98067A   24062.50000000  .00016717  00000-0  30183-3 0  9999\n"
                                "2 25544  51.6416 242.5000 0006703 130.5360 325.0288 15.49815308443375\n";

QByteArray named(const char* name, const std::string& lines)
{
    return QByteArray(name) + '\n' + QByteArray::fromStdString(lines);
}

QMessageBox* problemsBox(const WindowFixture& f)
{
    return f.child<QMessageBox>(QStringLiteral("tleProblems"));
}

// "File > Load TLE..." comes after the imports and the fetch, before the windows of alarms.
TEST(LoadTle, IsOfferedInTheFileMenu)
{
    WindowFixture f;
    auto* action = f.child<QAction>(QStringLiteral("loadTleAction"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("Load TLE..."));
}

// Every set of a file with two- and three-line sets is added once; loading it again adds none,
// and each load is told with the file's path, for the archive to keep.
TEST(LoadTle, AddsEachSetOfAGoodFileOnce)
{
    WindowFixture f;
    const QString path = f.writeFile(QStringLiteral("vornak.tle"), named("ISS (ZARYA)", ISS_LINES) + ISS_NEXT_DAY);
    QSignalSpy loaded(&f.window->KnownOrbit(), &WindowOrbit::Loaded);
    QSignalSpy changed(&f.window->KnownOrbit(), &WindowOrbit::Changed);
    f.window->TleLoad().SetFileChooser([path] { return std::optional(path); });

    f.child<QAction>(QStringLiteral("loadTleAction"))->trigger();
    ASSERT_EQ(f.window->KnownOrbit().Sets().size(), 2u);
    EXPECT_EQ(f.window->KnownOrbit().Sets()[0].name, "ISS (ZARYA)");
    EXPECT_NE(f.window->KnownOrbit().Context().orbit, nullptr);
    EXPECT_EQ(problemsBox(f), nullptr);
    EXPECT_EQ(f.status(), QStringLiteral("2 element sets loaded from vornak.tle, 2 of them new"));
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(loaded[0][1].toString(), path);
    EXPECT_EQ(changed.count(), 1);

    f.window->TleLoad().Load(path);
    EXPECT_EQ(f.window->KnownOrbit().Sets().size(), 2u);
    EXPECT_EQ(f.status(), QStringLiteral("2 element sets loaded from vornak.tle, 0 of them new"));
    EXPECT_EQ(changed.count(), 1) << "nothing new: no change";
}

// A file of bad and good sets gives the good ones, and one message names each bad set's line
// and why, as plain text; a file with none usable, or none at all, says so. A cancelled
// choice changes nothing.
TEST(LoadTle, NamesEachUnusableSetInOneMessage)
{
    std::string brokenChecksum = ISS_LINES;
    brokenChecksum[68] = brokenChecksum[68] == '0' ? '1' : '0';
    const struct {
        const char* name;
        QByteArray text;
        std::size_t sets;
        QStringList said;
    } cases[] = {
        {"a broken checksum among good sets", named("<b>GOOD</b>", ISS_LINES) + QByteArray::fromStdString(brokenChecksum) + ISS_NEXT_DAY, 2,
         {"2 element sets loaded; some could not be used.", "vornak.tle, line 4: "}},
        {"no usable set", QByteArray::fromStdString(brokenChecksum), 0,
         {"No element set could be used.", "vornak.tle, line 1: ", "vornak.tle holds no usable element set"}},
        {"an empty file", "\n\n", 0, {"vornak.tle holds no usable element set"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowFixture f;
        const QString path = f.writeFile(QStringLiteral("vornak.tle"), c.text);
        f.window->TleLoad().Load(path);
        EXPECT_EQ(f.window->KnownOrbit().Sets().size(), c.sets);
        QMessageBox* box = problemsBox(f);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        for (const QString& said : c.said)
            EXPECT_TRUE(box->text().contains(said)) << box->text().toStdString();
        EXPECT_EQ(f.window->findChildren<QMessageBox*>().size(), 1);
    }

    WindowFixture f;
    f.window->TleLoad().SetFileChooser([] { return std::optional<QString>(); });
    f.window->TleLoad().Run();
    EXPECT_TRUE(f.window->KnownOrbit().Sets().empty());
    EXPECT_EQ(problemsBox(f), nullptr);
}

// A file that cannot be read, and one far too large for element sets, are told and give nothing.
TEST(LoadTle, RefusesUnreadableAndOversizedFiles)
{
    WindowFixture f;
    f.window->TleLoad().Load(f.folder.filePath(QStringLiteral("missing.tle")));
    ASSERT_NE(problemsBox(f), nullptr);
    EXPECT_TRUE(problemsBox(f)->text().contains(QStringLiteral("missing.tle: "))) << problemsBox(f)->text().toStdString();
    delete problemsBox(f);

    QByteArray huge = named("ISS", ISS_LINES);
    huge.append(TLE_FILE_MAX_BYTES, '\n');
    f.window->TleLoad().Load(f.writeFile(QStringLiteral("huge.tle"), huge));
    ASSERT_NE(problemsBox(f), nullptr);
    EXPECT_TRUE(problemsBox(f)->text().contains(QStringLiteral("too many for element sets"))) << problemsBox(f)->text().toStdString();
    EXPECT_TRUE(f.window->KnownOrbit().Sets().empty());
}

} // namespace
