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
    for (const NameCase& c : cases)
        EXPECT_EQ(ExportPath(QString::fromUtf8(c.currentPath), QString::fromLatin1(c.extension)),
                  QString::fromUtf8(c.expected))
            << c.currentPath;
    EXPECT_EQ(ExportPath(QStringLiteral("vornak.tlm"), QStringLiteral(".tlm"), false), QStringLiteral("vornak.tlm"));
}

TEST(OutputNames, SnapshotsTakeTheImportedNameWithPng)
{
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
    for (const auto& [imagePath, currentPath, expected] : cases)
        EXPECT_EQ(SnapshotPath(QString::fromUtf8(imagePath), QString::fromUtf8(currentPath)),
                  QString::fromUtf8(expected));
}

} // namespace
