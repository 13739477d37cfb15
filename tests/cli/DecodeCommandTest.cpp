/*
 * Runs the vornak-decode program as a child process and checks its exit status, standard output
 * and standard error. decode starts the binary with the given arguments and can send standard
 * output into a file; lines splits the CR LF table into its lines. The tests feed frames as hex
 * arguments or as kiss and CSV files, choose the format by file name or by --format, and write the
 * table to standard output or through -o to regular files, devices and FIFOs. Status 0 means all
 * went well, 1 that an input or the output failed, and 2 that the arguments were refused.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "support/Beacons.h"
#include "support/FileSizeLimit.h"
#include "support/Fixtures.h"

namespace {

// Result of one run: the exit code and all bytes written to standard output and standard error.
// out stays empty when standard output was sent to a file.
struct Decoded {
    int status;
    QByteArray out;
    QByteArray err;
};

// `stdoutFile`: where standard output goes instead of being captured.
Decoded decode(const QStringList& arguments, const QString& stdoutFile = {})
{
    QProcess process;
    // An empty name keeps standard output captured in the process, so it shows up in out.
    if (!stdoutFile.isEmpty())
        process.setStandardOutputFile(stdoutFile);
    process.start(QStringLiteral(VORNAK_DECODE), arguments);
    // Closing standard input at once lets a program that reads it see end of input instead of
    // waiting for the test.
    process.closeWriteChannel();
    // EXPECT rather than ASSERT: a run longer than 30 s is reported, yet whatever was read is
    // still returned, so the caller's own checks then fail with the output in hand.
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// Splits a table into its lines without their endings, failing the test where the table does not
// end in CR LF or a line lacks its CR. Example: "a\r\nb\r\n" splits on '\n' into "a\r", "b\r" and
// "", the empty last piece is dropped and each CR chopped, giving "a" and "b".
QList<QByteArray> lines(const QByteArray& table)
{
    QList<QByteArray> result = table.split('\n');
    // split always yields at least one piece, so back() is valid. Empty output gives [""] and then
    // an empty list.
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
    // Sets chosen bytes of an otherwise default beacon. The cells checked below are what the
    // decoder makes of them.
    const Beacon beacon = makeBeacon({{30, 0x2A}, {31, 0x5B}, {32, 0x3C}, {33, 0x10},
                                      {36, 2}, {38, 128}, {45, 163}, {43, 0x21}});
    const Decoded run = decode({"--hex", beaconHex(beacon), beaconHex(makeBeacon()).toLower()});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QList<QByteArray> table = lines(run.out);
    // A header and one line per frame, the upper-case and the lower-case hex alike.
    ASSERT_EQ(table.size(), 3);
    EXPECT_TRUE(table[0].startsWith("time;Operation Mode;Battery Volt;Battery Curr;"));
    EXPECT_TRUE(table[0].endsWith(";Error COMMS;Error APS;"));
    // 68 separators make 69 columns, which matches the cell count checked for each record below.
    EXPECT_EQ(table[0].count(';'), 68);

    const QList<QByteArray> cells = table[1].split(';');
    ASSERT_EQ(cells.size(), 69);
    // A frame given as hex carries no time, so the time cell is empty.
    EXPECT_EQ(cells[0], "");
    EXPECT_EQ(cells[1], "2");
    // Index 3 is Battery Curr, after time, Operation Mode and Battery Volt in the header. The
    // value is compared as text, all printed digits included.
    EXPECT_EQ(cells[3], "7.8740157480315");
    EXPECT_EQ(cells[15], "-0.400000000000006");
    EXPECT_EQ(cells.mid(8, 6), (QList<QByteArray>{"1", "0", "0", "0", "0", "1"}));
    EXPECT_EQ(table[2].split(';')[3], "-1000");
}

TEST(DecodeCommand, BadFramesAreNamedAndTheOthersStillWritten)
{
    const QByteArray good = beaconHex(makeBeacon());
    QByteArray nonHex = good;
    // A non-hex character makes this whole argument unreadable as a frame.
    nonHex[10] = 'G';
    // good.left(114) is 57 bytes, a frame cut short.
    const Decoded run = decode({"--hex", good.left(114), nonHex, good});
    // Status 1 for the two bad frames, yet the good one still yields the header and its line, and
    // each bad argument is named on standard error.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(lines(run.out).size(), 2);
    EXPECT_TRUE(run.err.contains(good.left(114)));
    EXPECT_TRUE(run.err.contains(nonHex));
}

TEST(DecodeCommand, UsageErrorsAndInformation)
{
    // No arguments at all is a usage error: status 2, the usage text on standard error and nothing
    // on standard output.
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

// Fixtures: decode-pass.kss holds a beacon before any timestamp frame, a text
// timestamp, a beacon with escaped C0 and DB bytes, a numeric timestamp, a beacon and a
// 58-byte frame, framed by stray bytes; decode-export.csv holds four lines newest first,
// the first two equal, one in lower-case hex. Their expected tables were worked out from
// the field definitions, apart from the program.
QByteArray expectedTable(const char* name)
{
    // The expected tables are compared byte for byte, CR LF endings included.
    return fileBytes(fixture(QString::fromLatin1(name)));
}

// The table's lines after its header.
QByteArray recordLines(const QByteArray& table)
{
    // Everything up to and including the first '\n' is dropped. Without one, indexOf gives -1 and
    // mid(0) returns the whole table.
    return table.mid(table.indexOf('\n') + 1);
}

// Copies a file under a new name into dir, so a test can vary its name or permissions while the
// fixture stays untouched. QFile::copy does not overwrite, and a failed copy is reported while the
// path is still returned.
QString copyInto(const QTemporaryDir& dir, const QString& from, const QString& name)
{
    const QString to = dir.filePath(name);
    EXPECT_TRUE(QFile::copy(from, to));
    return to;
}

TEST(DecodeCommand, FilesGiveTheTablesOfTheirFrames)
{
    const struct {
        QStringList files;
        const char* expected;
    } cases[] = {
        {{"decode-pass.kss"}, "decode-pass.expected.csv"},
        {{"decode-export.csv"}, "decode-export.expected.csv"},
        // The pass's first beacon comes before its first timestamp frame: it takes the
        // time of the export's last record.
        {{"decode-export.csv", "decode-pass.kss"}, "decode-export-then-pass.expected.csv"},
    };
    for (const auto& c : cases) {
        QStringList arguments;
        for (const QString& name : c.files)
            arguments << fixture(name);
        const Decoded run = decode(arguments);
        EXPECT_EQ(run.status, 0) << c.expected;
        // A clean run writes nothing at all to standard error.
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        EXPECT_EQ(run.out, expectedTable(c.expected)) << c.expected;
    }
}

TEST(DecodeCommand, FilesAreReadInTheOrderGivenAndTheTableWrittenOnce)
{
    // The pass first, then the export: the output is the pass table followed by the export's
    // records, with no second header.
    const Decoded run = decode({fixture("decode-pass.kss"), fixture("decode-export.csv")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expectedTable("decode-pass.expected.csv")
                           + recordLines(expectedTable("decode-export.expected.csv")));
}

TEST(DecodeCommand, FormatFollowsTheNameUnlessChosen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Three copies: the export named with an upper-case .CSV, the export named .txt, and a kiss
    // file named .csv.
    const QString upperCaseCsv = copyInto(dir, fixture("decode-export.csv"), "EXPORT.CSV");
    const QString exportAsText = copyInto(dir, fixture("decode-export.csv"), "export.txt");
    const QString kissAsCsv = copyInto(dir, fixture("decode-pass.kss"), "pass.csv");
    // A table with no records is just the header line and its CR LF. It is what a file read in the
    // wrong format gives.
    const QByteArray header = lines(expectedTable("decode-pass.expected.csv")).front() + "\r\n";
    const struct {
        QStringList arguments;
        QByteArray expected;
    } cases[] = {
        {{upperCaseCsv}, expectedTable("decode-export.expected.csv")},
        {{exportAsText}, header},
        {{"--format", "satnogs", exportAsText}, expectedTable("decode-export.expected.csv")},
        {{"--format", "kiss", fixture("decode-export.csv")}, header},
        {{"--format", "kiss", kissAsCsv}, expectedTable("decode-pass.expected.csv")},
        {{"--format", "auto", kissAsCsv}, header},
    };
    for (const auto& c : cases) {
        const Decoded run = decode(c.arguments);
        EXPECT_EQ(run.status, 0) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(run.out, c.expected) << c.arguments.join(' ').toStdString();
    }
}

TEST(DecodeCommand, WritesTheTableIntoTheNamedFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString output = dir.filePath("table.csv");
    // The output path already holds a longer file. The result must equal the table exactly, so
    // none of its 100000 bytes may remain.
    QFile earlier(output);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write(QByteArray(100000, 'x'));
    earlier.close();

    // -o between the inputs still applies, and the inputs keep their order around it.
    const Decoded run = decode({fixture("decode-export.csv"), "-o", output, fixture("decode-pass.kss")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // With -o, nothing goes to standard output.
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(fileBytes(output), expectedTable("decode-export-then-pass.expected.csv"));
}

TEST(DecodeCommand, UnreadableFilesAreNamedAndTheOthersStillWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath("missing.kss");
    const QString output = dir.filePath("table.csv");
    // A path that does not exist and a folder sit between two readable inputs.
    const Decoded run = decode({"-o", output, fixture("decode-export.csv"), missing, dir.path(),
                                fixture("decode-pass.kss")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(missing.toUtf8())) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(dir.path().toUtf8() + ": it is a folder")) << run.err.toStdString();
    // The readable inputs give the same bytes as when they are given alone in that order. The
    // export's last time still reaches the pass's first beacon across the failed inputs.
    EXPECT_EQ(fileBytes(output), expectedTable("decode-export-then-pass.expected.csv"));
}

TEST(DecodeCommand, FileWithoutReadPermissionIsNamed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString locked = copyInto(dir, fixture("decode-pass.kss"), "locked.kss");
    // Only write permission for the owner, so opening the file for reading should fail.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    // Some users, such as root, can read regardless. The test then has nothing to check and is
    // skipped.
    if (QFile file(locked); file.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "permissions do not stop this user from reading";

    const Decoded run = decode({locked, fixture("decode-export.csv")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(locked.toUtf8())) << run.err.toStdString();
    // The unreadable file is skipped and the export's table is written whole.
    EXPECT_EQ(run.out, expectedTable("decode-export.expected.csv"));
}

TEST(DecodeCommand, OutputThatCannotBeWrittenIsNamed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Its parent folders do not exist, so the output cannot be created.
    const QString inMissingFolder = dir.filePath("no/such/folder/table.csv");
    const Decoded toFile = decode({"-o", inMissingFolder, fixture("decode-pass.kss")});
    EXPECT_EQ(toFile.status, 1);
    EXPECT_TRUE(toFile.err.contains(inMissingFolder.toUtf8())) << toFile.err.toStdString();
    EXPECT_TRUE(toFile.out.isEmpty());
    // Nothing, not even part of the table, may appear at that path.
    EXPECT_FALSE(QFile::exists(inMissingFolder));

    // /dev/full accepts the open but fails every write, so the program sees standard output
    // failing.
    const Decoded toFullDevice = decode({fixture("decode-pass.kss")}, "/dev/full");
    EXPECT_EQ(toFullDevice.status, 1);
    EXPECT_TRUE(toFullDevice.err.contains("standard output")) << toFullDevice.err.toStdString();
}

// A device that -o names gets what standard output would: a file beside it could neither be
// made nor take the device's place.
TEST(DecodeCommand, ADeviceNamedAsOutputIsWrittenAsStandardOutputIs)
{
    const QByteArray table = expectedTable("decode-pass.expected.csv");
    // /dev/stdout names the process's own standard output. The table must arrive there exactly
    // once, and no message may come.
    const Decoded toOut = decode({fixture("decode-pass.kss"), "-o", "/dev/stdout"});
    EXPECT_EQ(toOut.status, 0) << toOut.err.toStdString();
    EXPECT_EQ(toOut.out, table);
    EXPECT_TRUE(toOut.err.isEmpty()) << toOut.err.toStdString();
    // Likewise, /dev/stderr carries the table to the error stream, and standard output stays
    // empty.
    const Decoded toErr = decode({fixture("decode-pass.kss"), "-o", "/dev/stderr"});
    EXPECT_EQ(toErr.status, 0);
    EXPECT_EQ(toErr.err, table);
    EXPECT_TRUE(toErr.out.isEmpty());
}

// A FIFO stays a FIFO, and its reader gets the table.
TEST(DecodeCommand, AFifoNamedAsOutputIsWrittenAndStaysAFifo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray fifo = QFile::encodeName(dir.filePath("table.fifo"));
    // 0600 gives read and write to the owner only.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    // Opened before the decoder, whose open then need not wait for a reader; the table fits
    // in the FIFO's buffer until it is read.
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    // A negative descriptor means the open failed, and then nothing below could be read.
    ASSERT_GE(reader, 0);
    const Decoded run = decode({fixture("decode-pass.kss"), "-o", QFile::decodeName(fifo)});
    // A single read of up to 64 KiB. The expected table must come whole in that one read.
    QByteArray read(65536, '\0');
    const ssize_t length = ::read(reader, read.data(), read.size());
    ::close(reader);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // A failed read returns -1, which is clamped to 0 so first() gets a valid length. The
    // comparison then fails instead of crashing.
    EXPECT_EQ(read.first(std::max<ssize_t>(length, 0)), expectedTable("decode-pass.expected.csv"));
    // isFile is false for a FIFO, so this check fails if a regular file took its place.
    EXPECT_FALSE(QFileInfo(QFile::decodeName(fifo)).isFile()) << "no file took the FIFO's place";
}

// A regular file is replaced whole or not at all: a table whose end cannot be written leaves
// the earlier file as it was, and nothing beside it.
TEST(DecodeCommand, ARegularOutputFileIsReplacedWholeOrNotAtAll)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString output = dir.filePath("table.csv");
    // Known content, to show afterwards that the file was left as it was.
    const QByteArray earlier = "an earlier table\n";
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size());
    file.close();
    Decoded cut;
    {
        // Caps the size of files at half the expected table, so writing the table must fail
        // partway. The block ends the cap once the run is done.
        FileSizeLimit limit(static_cast<rlim_t>(expectedTable("decode-pass.expected.csv").size() / 2));  // the decoder keeps it
        if (!limit.IsActive())
            GTEST_SKIP() << "no file-size limit could be set";
        cut = decode({fixture("decode-pass.kss"), "-o", output});
    }
    EXPECT_EQ(cut.status, 1);
    // "File too large" is the system's text for a write past the file-size limit, and the message
    // names the output.
    EXPECT_TRUE(cut.err.contains("cannot write " + output.toUtf8() + ": File too large")) << cut.err.toStdString();
    EXPECT_EQ(fileBytes(output), earlier);
    // Hidden files are counted too: only table.csv may be in the folder, so nothing written beside
    // it was left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("table.csv")});
}

// The table would replace that input when the run ends: refused before anything is read.
TEST(DecodeCommand, AnOutputFileAmongTheInputsIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString input = copyInto(dir, fixture("decode-pass.kss"), "pass.kss");
    const QString link = dir.filePath("link.csv");
    // A symbolic link to the input, so the check must follow where the output leads and not just
    // compare names.
    ASSERT_TRUE(QFile::link(input, link));
    const QByteArray before = fileBytes(input);
    for (const QString& output : {input, link}) {
        const Decoded run = decode({fixture("decode-export.csv"), input, "-o", output});
        // Status 2, like other argument errors. Nothing is read or written, so the input keeps its
        // bytes.
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.err.contains(output.toUtf8())) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_EQ(fileBytes(input), before);
    }
}

TEST(DecodeCommand, UsageErrorsWithFiles)
{
    const QString file = fixture("decode-pass.kss");
    // In order: -o with no input, -o missing its value, an empty -o, --format missing its value,
    // an unknown format, files mixed with --hex, --hex with no frames, and an unknown option.
    const QStringList cases[] = {
        {"-o", QDir::temp().filePath("vornak-unused.csv")},
        {file, "-o"},
        {"-o", "", file},
        {"--format"},
        {"--format", "xml", file},
        {file, "--hex", beaconHex(makeBeacon())},
        {"--hex"},
        {"-x", file},
    };
    for (const QStringList& arguments : cases) {
        const Decoded run = decode(arguments);
        EXPECT_EQ(run.status, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains("Usage")) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << arguments.join(' ').toStdString();
    }
}

// The store keeps the newest 1000 records; the table still gets every one.
TEST(DecodeCommand, WritesEveryRecordOfALongRun)
{
    // 400 copies of a three-record file give 1200 records, more than the store's 1000, so a table
    // written only from the store would come out short.
    constexpr int files = 400;
    const QStringList arguments(files, fixture("decode-pass.kss"));
    const Decoded run = decode(arguments);
    EXPECT_EQ(run.status, 0);
    // From the second file on, the first beacon carries the last time of the file before.
    const QByteArray first = expectedTable("decode-pass.expected.csv");
    // decode-pass's first record has an empty time cell. Putting the previous copy's last time in
    // front of it fills that cell.
    const QByteArray later = "2022-01-26 19:40:09.005 UTC" + recordLines(first);
    // Checks that the cell was indeed empty, which is what makes the line above right.
    ASSERT_TRUE(later.startsWith("2022-01-26 19:40:09.005 UTC;2;8;"));
    // The header plus 400 × 3 records, which is 1201 lines.
    EXPECT_EQ(lines(run.out).size(), 1 + files * 3);
    EXPECT_TRUE(run.out == first + later.repeated(files - 1));
}

TEST(DecodeCommand, SamplesDecodeToTheirRecordCounts)
{
    const struct {
        const char* name;
        int records;
        const char* firstTime;
        const char* lastTime;
    } cases[] = {
        {"2022-01-26_vornak.kss", 60, "2022-01-26 19:00:00.180 UTC", "2022-01-26 19:29:30.187 UTC"},
        {"pass-numeric-timestamps.kss", 40, "2022-01-26 19:30:00.360 UTC", "2022-01-26 19:49:30.507 UTC"},
        // 80 lines, six of them repeating the line before.
        {"satnogs-export.csv", 74, "2022-01-26 19:50:01", "2022-01-26 20:26:31"},
    };
    QStringList all;
    for (const auto& c : cases) {
        // The sample files come from the folder named by VORNAK_SAMPLES.
        const QString path = QStringLiteral(VORNAK_SAMPLES "/") + c.name;
        all << path;
        const Decoded run = decode({path});
        EXPECT_EQ(run.status, 0) << c.name;
        const QList<QByteArray> table = lines(run.out);
        ASSERT_EQ(table.size(), 1 + c.records) << c.name;
        EXPECT_TRUE(table[1].startsWith(QByteArray(c.firstTime) + ';')) << table[1].toStdString();
        EXPECT_TRUE(table.back().startsWith(QByteArray(c.lastTime) + ';')) << table.back().toStdString();
    }

    // One run through all three: one orbit in the order it was flown, mostly in NOMINAL mode.
    const QList<QByteArray> table = lines(decode(all).out);
    // 60 + 40 + 74 = 174 records plus the header.
    ASSERT_EQ(table.size(), 1 + 60 + 40 + 74);
    int nominal = 0;
    // Starts at 2 so each record is compared with the one before, leaving the header at 0 out.
    for (qsizetype i = 2; i < table.size(); ++i) {
        // The first 19 characters are the time to the second. In this layout text order is time
        // order, and a strict less-than also rules out two records in the same second.
        EXPECT_LT(table[i - 1].left(19), table[i].left(19)) << i;
        // Counts records whose Operation Mode cell is "2". At least 151 of the 174 must be.
        nominal += table[i].split(';')[1] == "2";
    }
    EXPECT_GT(nominal, 150);
}

} // namespace
