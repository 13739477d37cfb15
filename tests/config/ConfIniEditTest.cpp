#include <gtest/gtest.h>

#include "config/ConfIniEdit.h"
#include "config/Settings.h"

namespace {

const EditedSettings VALUES{QStringLiteral("sat.example.org"), QStringLiteral("8100"), QStringLiteral("/home/jörg/bilder/"), false};

TEST(ConfIniEdit, ChangesOnlyTheLinesOfTheFourKeys)
{
    const struct {
        const char* name;
        QByteArray original;
        QByteArray edited;
    } cases[] = {
        {"an empty file gets the four keys", "",
         "TCP_SERVER=sat.example.org\nTCP_PORT=8100\nIMAGE_PATH=/home/j\xC3\xB6rg/bilder/\nSCREENSHOT=NO\n"},
        {"comments, other keys, order and line ends stay",
         "# my station\r\nSTATION=Home QTH\r\nscreenshot = yes\r\n tcp_server=old\r\n#TCP_PORT=1\r\nTCP_PORT=7",
         "# my station\r\nSTATION=Home QTH\r\nSCREENSHOT=NO\r\nTCP_SERVER=sat.example.org\r\n#TCP_PORT=1\r\nTCP_PORT=8100\r\n"
         "IMAGE_PATH=/home/j\xC3\xB6rg/bilder/\r\n"},
        {"the line that decides a repeated key changes",
         "TCP_SERVER=first\nTCP_SERVER=second\nX=1\n",
         "TCP_SERVER=first\nTCP_SERVER=sat.example.org\nX=1\nTCP_PORT=8100\nIMAGE_PATH=/home/j\xC3\xB6rg/bilder/\nSCREENSHOT=NO\n"},
        {"a byte-order mark stays",
         "\xEF\xBB\xBF# j\xC3\xB6rg\nTCP_PORT=1\n",
         "\xEF\xBB\xBF# j\xC3\xB6rg\nTCP_PORT=8100\nTCP_SERVER=sat.example.org\nIMAGE_PATH=/home/j\xC3\xB6rg/bilder/\nSCREENSHOT=NO\n"},
        {"an old Latin-1 file becomes UTF-8", "# j\xF6rg\n", "# j\xC3\xB6rg\nTCP_SERVER=sat.example.org\nTCP_PORT=8100\nIMAGE_PATH=/home/j\xC3\xB6rg/bilder/\nSCREENSHOT=NO\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConfIniWith(c.original, VALUES), c.edited) << c.name;
}

TEST(ConfIniEdit, AnEmptyPictureFolderRemovesEveryImagePathLine)
{
    EditedSettings values = VALUES;
    values.imagePath.clear();
    const QByteArray edited = ConfIniWith("IMAGE_PATH=/a/\nIMAGE_PATH=/b/\n# IMAGE_PATH=/c/\n", values);
    EXPECT_FALSE(edited.contains("\nIMAGE_PATH") || edited.startsWith("IMAGE_PATH")) << edited.toStdString();
    EXPECT_EQ(ParseSettings(edited, QStringLiteral("/default/")).ImagePath, QStringLiteral("/default/"));
}

// What the dialog writes, the program reads back as the dialog showed it.
TEST(ConfIniEdit, WhatIsWrittenReadsBack)
{
    const Settings read = ParseSettings(ConfIniWith("TCP_PORT=abc\nSCREENSHOT=YES\n", VALUES), QStringLiteral("/default/"));
    EXPECT_EQ(read.TcpServer, VALUES.tcpServer);
    EXPECT_EQ(read.TcpPort, 8100);
    EXPECT_EQ(read.ImagePath, VALUES.imagePath);
    EXPECT_FALSE(read.ScreenshotShown);
    EXPECT_TRUE(read.Problems.isEmpty());
}

} // namespace
