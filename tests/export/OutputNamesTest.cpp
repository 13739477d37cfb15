/*
 * Checks where exports and snapshots are written. ExportPath puts the export beside the current
 * file, keeping its name up to the first dot with the new extension. SnapshotPath joins the image
 * prefix, the current base name and .png. Both add _decoded or _snapshot, then a number, when the
 * name would replace a file of the batch passed in.
 */
#include <gtest/gtest.h>

#include "export/OutputNames.h"

namespace {

struct NameCase {
    const char* currentPath;
    const char* extension;
    const char* expected;
};

TEST(OutputNames, ExportsLandBesideTheImportedFile)
{
    const NameCase cases[] = {
        {"/data/pass.kss", ".csv", "/data/pass.csv"},
        {"/data/pass.kss", ".tlm", "/data/pass.tlm"},
        {"/data/vornak.2022-01-26.kss", ".csv", "/data/vornak.csv"},
        {"/data/v1.2/pass.kss", ".csv", "/data/v1.2/pass.csv"},
        {"/data/pass", ".tlm", "/data/pass.tlm"},
        {"/data/my passes/pass one.kss", ".csv", "/data/my passes/pass one.csv"},
        {"/data/export.csv", ".csv", "/data/export_decoded.csv"},
        {"/data/export.csv", ".tlm", "/data/export.tlm"},
        {"/data/report.tlm", ".tlm", "/data/report_decoded.tlm"},
        {"vornak.tlm", ".tlm", "vornak_decoded.tlm"},
        {"vornak.tlm", ".csv", "vornak.csv"},
    };
    for (const NameCase& c : cases) {
        const QString current = QString::fromUtf8(c.currentPath);
        // The current file is passed as the whole batch, so a clash arises only when the export
        // would replace that file itself, as export.csv to .csv does.
        EXPECT_EQ(ExportPath(current, QString::fromLatin1(c.extension), {current}), QString::fromUtf8(c.expected))
            << c.currentPath;
    }
    // The report's own fallback name is no file the user gave.
    EXPECT_EQ(ExportPath(QStringLiteral("vornak.tlm"), QStringLiteral(".tlm"), {}), QStringLiteral("vornak.tlm"));
}

// A batch of pass.csv and pass.old.csv imports pass.old.csv last; its table would be named
// pass.csv, the batch's first file.
TEST(OutputNames, NoExportReplacesAnyFileOfTheBatch)
{
    const QStringList batch{QStringLiteral("/data/pass.csv"), QStringLiteral("/data/pass.old.csv")};
    // pass.old.csv shortens to pass, and pass.csv is in the batch, so _decoded is added. The .tlm
    // name meets no batch file and stays plain.
    EXPECT_EQ(ExportPath(batch.back(), QStringLiteral(".csv"), batch), QStringLiteral("/data/pass_decoded.csv"));
    EXPECT_EQ(ExportPath(batch.back(), QStringLiteral(".tlm"), batch), QStringLiteral("/data/pass.tlm"));

    const QStringList decodedToo = batch + QStringList{QStringLiteral("/data/pass_decoded.csv")};
    // With pass_decoded.csv also in the batch, the suffix gains a 2, so the counter starts at 2.
    EXPECT_EQ(ExportPath(batch.back(), QStringLiteral(".csv"), decodedToo), QStringLiteral("/data/pass_decoded2.csv"));

    const QStringList pictures{QStringLiteral("/data/a.png"), QStringLiteral("/data/b.kss")};
    // b.kss becomes b.png, which is free. a.kss would become a.png, which the batch holds, so
    // _snapshot is added.
    EXPECT_EQ(SnapshotPath(QStringLiteral("/data/"), pictures.back(), pictures), QStringLiteral("/data/b.png"));
    EXPECT_EQ(SnapshotPath(QStringLiteral("/data/"), QStringLiteral("/data/a.kss"), pictures),
              QStringLiteral("/data/a_snapshot.png"));
}

TEST(OutputNames, SnapshotsTakeTheImportedNameWithPng)
{
    // An empty current path falls back to vornak as the name. The image path is a prefix rather
    // than a folder, as shot- shows.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"/pics/", "/data/2022-01-26_vornak.kss", "/pics/2022-01-26_vornak.png"},
        {"/pics/", "/data/export.csv", "/pics/export.png"},
        {"/pics/", "/data/notes.txt", "/pics/notes.png"},
        {"/pics/", "/data/a.b.kss", "/pics/a.b.png"},
        {"/pics/", "/data/noext", "/pics/noext.png"},
        {"/pics/", "", "/pics/vornak.png"},
        {"/pics/shot-", "/data/my pass.kss", "/pics/shot-my pass.png"},
        {"/data/", "/data/picture.png", "/data/picture_snapshot.png"},
    };
    for (const auto& [imagePath, currentPath, expected] : cases) {
        const QString current = QString::fromUtf8(currentPath);
        EXPECT_EQ(SnapshotPath(QString::fromUtf8(imagePath), current, {current}), QString::fromUtf8(expected));
    }
}

} // namespace
