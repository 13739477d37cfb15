#include <gtest/gtest.h>

#include <QProcess>

#include "support/Beacons.h"

namespace {

struct Decoded {
    int status;
    QByteArray out;
    QByteArray err;
};

Decoded decode(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(VORNAK_DECODE), arguments);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QList<QByteArray> lines(const QByteArray& table)
{
    QList<QByteArray> result = table.split('\n');
    EXPECT_TRUE(result.back().isEmpty()) << "every line ends with CR LF";
    result.removeLast();
    for (QByteArray& line : result) {
        EXPECT_TRUE(line.endsWith('\r'));
        line.chop(1);
    }
    return result;
}

TEST(DecodeCommand, WritesTheCsvTableOfEachFrame)
{
    const Beacon beacon = makeBeacon({{30, 0x2A}, {31, 0x5B}, {32, 0x3C}, {33, 0x10},
                                      {36, 2}, {38, 128}, {45, 163}, {43, 0x21}});
    const Decoded run = decode({"--hex", beaconHex(beacon), beaconHex(makeBeacon()).toLower()});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QList<QByteArray> table = lines(run.out);
    ASSERT_EQ(table.size(), 3);
    EXPECT_TRUE(table[0].startsWith("time;Operation Mode;Battery Volt;Battery Curr;"));
    EXPECT_TRUE(table[0].endsWith(";Error COMMS;Error APS;"));
    EXPECT_EQ(table[0].count(';'), 68);

    const QList<QByteArray> cells = table[1].split(';');
    ASSERT_EQ(cells.size(), 69);
    EXPECT_EQ(cells[0], "");
    EXPECT_EQ(cells[1], "2");
    EXPECT_EQ(cells[3], "7.8740157480315");
    EXPECT_EQ(cells[15], "-0.400000000000006");
    EXPECT_EQ(cells.mid(8, 6), (QList<QByteArray>{"1", "0", "0", "0", "0", "1"}));
    EXPECT_EQ(table[2].split(';')[3], "-1000");
}

TEST(DecodeCommand, BadFramesAreNamedAndTheOthersStillWritten)
{
    const QByteArray good = beaconHex(makeBeacon());
    QByteArray nonHex = good;
    nonHex[10] = 'G';
    const Decoded run = decode({"--hex", good.left(114), nonHex, good});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(lines(run.out).size(), 2);
    EXPECT_TRUE(run.err.contains(good.left(114)));
    EXPECT_TRUE(run.err.contains(nonHex));
}

TEST(DecodeCommand, UsageErrorsAndInformation)
{
    const Decoded none = decode({});
    EXPECT_EQ(none.status, 2);
    EXPECT_TRUE(none.err.contains("Usage"));
    EXPECT_TRUE(none.out.isEmpty());

    EXPECT_EQ(decode({"--frobnicate"}).status, 2);
    const Decoded help = decode({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.contains("--hex"));
    const Decoded version = decode({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.startsWith("vornak-decode 0.1"));
}

} // namespace
