/*
 * Tests a batch import that reads several capture files in turn into one record pipeline, choosing
 * each file's format by its name unless a format is forced. A fixture writes files into a
 * temporary folder and collects records through a sink added to a pipeline that starts with the
 * reception "before". The tests compare on-board times, reception texts, per-file notes and
 * progress reports against expected lists. The reception the pipeline carries passes from one file
 * to the next, so the order of the files matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include <QFile>
#include <QTemporaryDir>

#include "sources/ImportBatch.h"
#include "support/RecordingSink.h"
#include "support/RunBeacons.h"

namespace {

class ImportBatchTest : public ::testing::Test {
protected:
    // The folder must exist before any file is written, and the sink is added here so that every
    // record the pipeline passes on lands in sink.records.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        pipeline.AddSink(sink);
    }

    // Writes the bytes into the temporary folder and returns the full path; a failed open or short
    // write marks the test failed, but the path is still returned.
    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return path;
    }

    // The on-board time text of each record received so far, in arrival order, formatted with the
    // point locale so it can be compared with runObcTimes.
    QStringList obcTimes() const
    {
        QStringList times;
        for (const TelemetryRecord& record : sink.records)
            times << ObcTimeText(record, pointLocale());
        return times;
    }

    QTemporaryDir folder;
    // The starting reception text "before" marks the records read before any timestamp or export
    // line gave a time.
    RecordPipeline pipeline{Reception(QStringLiteral("before"))};
    RecordingSink sink;
};

// Expected on-board times for the given run beacon numbers in the order given; repeated numbers
// are kept, as when one file is read twice.
QStringList runObcTimes(std::initializer_list<int> numbers)
{
    QStringList times;
    for (const int n : numbers)
        times << runObcTime(n);
    return times;
}

// Under ByName only a name ending in ".csv", in any letter case, is an export, so ".csv.kss" and a
// bare "csv" are not; a forced Kiss makes even a .csv no export, and a forced Satnogs makes any
// name one.
TEST(ImportFormat, ByNameCsvInAnyLetterCaseIsASatnogsExport)
{
    const struct {
        ImportFormat format;
        const char* path;
        bool satnogs;
    } cases[] = {
        {ImportFormat::ByName, "/data/export.csv", true},
        {ImportFormat::ByName, "/data/EXPORT.Csv", true},
        {ImportFormat::ByName, "/data/export.csv.kss", false},
        {ImportFormat::ByName, "/data/csv", false},
        {ImportFormat::Kiss, "/data/export.csv", false},
        {ImportFormat::Satnogs, "/data/pass.kss", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSatnogsExport(c.format, QString::fromLatin1(c.path)), c.satnogs) << c.path;
}

// The whole path is compared without regard to case, so the folder part decides first: "/A/a.kss"
// and the "/a/" files all come before "/b/a.kss".
TEST(ImportOrder, AlphabeticalWithLetterCaseIgnored)
{
    EXPECT_EQ(InImportOrder({"/b/a.kss", "/a/C.kss", "/a/b.kss", "/A/a.kss"}),
              QStringList({"/A/a.kss", "/a/b.kss", "/a/C.kss", "/b/a.kss"}));
}

// The files in the order given, each by its format, the reception carried from file to
// file: the KISS log's beacons before its timestamp take the export's last line's time.
TEST_F(ImportBatchTest, ReadsTheFilesInTheOrderGivenAndCarriesTheReception)
{
    // Beacons 1 and 2 come before the log's timestamp frame and beacon 3 after it, so only beacon
    // 3 takes the stamp's time.
    const QString kiss = write(QStringLiteral("b.kss"), runKissBeacons(1, 2) + runKissLog(3, 3));
    // The upper-case ".CSV" still makes this a SatNOGS export under ByName.
    const QString csv = write(QStringLiteral("a.CSV"), runSatnogsExport(4, 5));

    QStringList started;
    // The KISS file is listed twice and is read both times; an empty list of notes means no file
    // failed, and the second callback hears each path as its reading starts.
    EXPECT_EQ(ImportFiles({kiss, csv, kiss}, ImportFormat::ByName, pipeline, pointLocale(), {},
                          [&](const QString& path) { started << path; }),
              QStringList());
    EXPECT_EQ(started, QStringList({kiss, csv, kiss}));

    EXPECT_EQ(obcTimes(), runObcTimes({1, 2, 3, 4, 5, 1, 2, 3}));
    // On the second reading of the KISS file, beacons 1 and 2 show the export's time rather than
    // "before", because the reception carried over from the export's last line.
    EXPECT_EQ(sink.Times(), QStringList({"before", "before", "2022-01-26 19:39:39.123 UTC", "2022-01-26 19:39:39",
                                         "2022-01-26 19:39:39", "2022-01-26 19:39:39", "2022-01-26 19:39:39",
                                         "2022-01-26 19:39:39.123 UTC"}));
    EXPECT_EQ(pipeline.Carried().text, QStringLiteral("2022-01-26 19:39:39.123 UTC"));

    sink.records.clear();
    // A forced Kiss reads the export as a KISS log, and its lines give no records.
    ImportFiles({csv}, ImportFormat::Kiss, pipeline, pointLocale());
    EXPECT_TRUE(sink.records.empty()) << "a format chosen is the format of every file";
}

// A file that cannot be read is named with why; the others are read all the same.
TEST_F(ImportBatchTest, UnreadableFilesAreNotedAndTheOthersRead)
{
    const QString good = write(QStringLiteral("good.kss"), runKissLog(1, 2));
    const QString missing = folder.filePath(QStringLiteral("missing.kss"));
    const QString missingCsv = folder.filePath(QStringLiteral("missing.csv"));

    // The folder itself is passed as a file; good.kss, which sits between the unreadable paths,
    // must still be read.
    const QStringList notes =
        ImportFiles({missing, good, folder.path(), missingCsv}, ImportFormat::ByName, pipeline, pointLocale());

    // Three unreadable paths give three notes in the order given; the good file gives none.
    ASSERT_EQ(notes.size(), 3);
    EXPECT_TRUE(notes[0].startsWith(QStringLiteral("could not read ") + missing + QStringLiteral(": "))) << notes[0].toStdString();
    EXPECT_EQ(notes[1], QStringLiteral("could not read ") + folder.path() + QStringLiteral(": it is a folder"));
    EXPECT_TRUE(notes[2].startsWith(QStringLiteral("could not read ") + missingCsv + QStringLiteral(": "))) << notes[2].toStdString();
    // Whatever the system's wording for a missing file, the reason after the colon must not be
    // empty.
    EXPECT_GT(notes[0].size(), (QStringLiteral("could not read ") + missing + QStringLiteral(": ")).size());
    EXPECT_EQ(obcTimes(), runObcTimes({1, 2}));
}

// Progress is told in bytes of all the files together: it grows to their sum, each file's
// bytes after those of the files before it.
TEST_F(ImportBatchTest, ProgressRunsOverAllTheFiles)
{
    const QByteArray bigLog = runKissLog(1, 10000);  // more than one reading block
    const QString big = write(QStringLiteral("big.kss"), bigLog);
    const QString small = write(QStringLiteral("small.csv"), runSatnogsExport(1, 150));
    // The sum of both file sizes is the second number every progress report must carry.
    const qint64 total = bigLog.size() + QFile(small).size();

    std::vector<std::pair<qint64, qint64>> heard;
    ImportFiles({big, small}, ImportFormat::ByName, pipeline, pointLocale(), [&](qint64 done, qint64 all) {
        heard.emplace_back(done, all);
        return true;
    });

    EXPECT_EQ(sink.records.size(), 10150u);
    ASSERT_GE(heard.size(), 4u);
    bool inSecondFile = false;
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].second, total) << i;
        if (i > 0) {
            EXPECT_GE(heard[i].first, heard[i - 1].first) << i;
        }
        // A done count strictly between the log's size and the total can only be reported while
        // the export is being read, with its own bytes added to the log's.
        inSecondFile |= heard[i].first > bigLog.size() && heard[i].first < total;
    }
    EXPECT_TRUE(inSecondFile) << "the export's own progress, after the log's bytes";
    EXPECT_EQ(heard.back().first, total);
}

// A false answer stops the batch: the file being read stops there and no later file is read.
TEST_F(ImportBatchTest, AFalseAnswerStopsTheBatch)
{
    const QByteArray bigLog = runKissLog(1, 10000);  // more than one reading block
    const QString big = write(QStringLiteral("big.kss"), bigLog);
    const QString small = write(QStringLiteral("small.kss"), runKissLog(20001, 20002));
    const struct {
        const char* name;
        qint64 stopAt;  // the first progress with this many bytes done answers false
        bool wholeFirstFile;
    } cases[] = {
        {"in the first file", 1, false},
        {"at the end of the first file", bigLog.size(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sink.records.clear();
        QStringList started;
        ImportFiles({big, small}, ImportFormat::Kiss, pipeline, pointLocale(),
                    [&](qint64 done, qint64) { return done < c.stopAt; }, [&](const QString& path) { started << path; });
        // The second file is never started, even when the stop comes only at the end of the first.
        EXPECT_EQ(started, QStringList{big});
        ASSERT_GT(sink.records.size(), 0u);
        // Stopping at the first report keeps only the first block's records, fewer than 10000;
        // stopping at the log's size keeps all of them.
        EXPECT_EQ(sink.records.size() == 10000u, c.wholeFirstFile) << sink.records.size();
        // The last record is beacon N, where N is the record count, so the records are beacons 1
        // to N of the big log and none come from small.kss.
        EXPECT_EQ(sink.records.back().frame, runBeacon(int(sink.records.size()))) << "the second file is not read";
    }
}

} // namespace
