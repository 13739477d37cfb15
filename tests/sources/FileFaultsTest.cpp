#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include <QFile>
#include <QTemporaryDir>

#include "core/FieldTexts.h"
#include "sources/KissFileImport.h"
#include "sources/SatnogsImport.h"
#include "support/Beacons.h"
#include "support/Fixtures.h"
#include "support/RecordingSink.h"

namespace {

// What a record says.
struct Reading {
    QStringList values;
    QString obcTime;
    QString rxTime;
    bool operator==(const Reading&) const = default;
};

void PrintTo(const Reading& r, std::ostream* os)
{
    *os << '{' << r.obcTime.toStdString() << " | " << r.rxTime.toStdString() << " | "
        << r.values.join(u';').toStdString() << '}';
}

struct Imported {
    std::vector<Reading> records;
    QString unreadable;  // why the file could not be read
};

using Importer = QString (*)(const QString&, RecordPipeline&);

QString importKiss(const QString& path, RecordPipeline& pipeline)
{
    return ImportKissFile(path, pipeline, pointLocale());
}

QString importSatnogs(const QString& path, RecordPipeline& pipeline)
{
    return ImportSatnogsCsv(path, pipeline);
}

Imported importFile(Importer importer, const QString& path)
{
    static const FieldTexts texts(pointLocale());
    RecordPipeline pipeline;
    RecordingSink sink;
    pipeline.AddSink(sink);
    Imported result{{}, importer(path, pipeline)};
    for (const TelemetryRecord& record : sink.records) {
        Reading reading{{}, ObcTimeText(record, pointLocale()), record.reception.text};
        for (int k = 0; k < FIELD_COUNT; ++k)
            reading.values << texts.Text(k, record).toString();
        result.records.push_back(reading);
    }
    return result;
}

// Each importer with a small file of its format: decode-pass.kss holds three beacons,
// timestamps of both kinds, escapes and stray bytes; decode-export.csv four lines, two
// of them equal.
struct Format {
    const char* name;
    Importer import;
    const char* fixture;
    std::size_t records;
    // Ends what comes before it: a frame, or a line.
    const char* separator;
    // The importer reads from the end of the file, so its last records come first.
    bool fromTheEnd;
};

const Format formats[] = {
    {"KISS log", importKiss, "decode-pass.kss", 3, "\xC0", false},
    {"SatNOGS export", importSatnogs, "decode-export.csv", 3, "\r\n", true},
};

class FileFaults : public ::testing::Test {
protected:
    QString write(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("input"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path;
    }

    QTemporaryDir dir;
};

// A copy cut short, as by a full disk or a transfer broken off, at every byte.
TEST_F(FileFaults, AFileCutAtAnyByteGivesOnlyRecordsOfTheWholeFile)
{
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        const QByteArray whole = fileBytes(fixture(format.fixture));
        const Imported all = importFile(format.import, write(whole));
        ASSERT_EQ(all.records.size(), format.records);

        std::size_t cutsWithRecords = 0;
        for (qsizetype cut = 0; cut < whole.size(); ++cut) {
            const Imported part = importFile(format.import, write(whole.first(cut)));
            ASSERT_EQ(part.unreadable, QString()) << "cut at " << cut;
            ASSERT_LE(part.records.size(), all.records.size()) << "cut at " << cut;
            for (const Reading& record : part.records)
                ASSERT_NE(std::find(all.records.begin(), all.records.end(), record), all.records.end())
                    << "cut at " << cut << ": " << ::testing::PrintToString(record);
            cutsWithRecords += !part.records.empty();
        }
        EXPECT_GT(cutsWithRecords, 0u) << "some cuts keep whole frames";
    }
}

// Random bytes, then the small file: the garbage costs nothing but its own bytes.
TEST_F(FileFaults, BinaryGarbageBeforeAGoodFileLeavesTheGoodRecordsIntact)
{
    std::mt19937 random(1977);
    QByteArray garbage(300 * 1024, Qt::Uninitialized);
    for (char& byte : garbage)
        byte = static_cast<char>(random());

    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        const Imported all = importFile(format.import, write(fileBytes(fixture(format.fixture))));
        const Imported mixed = importFile(format.import, write(garbage + format.separator + fileBytes(fixture(format.fixture))));
        ASSERT_EQ(mixed.unreadable, QString());
        ASSERT_GE(mixed.records.size(), all.records.size());

        const auto good = format.fromTheEnd ? mixed.records.begin() : mixed.records.end() - all.records.size();
        for (std::size_t i = 0; i < all.records.size(); ++i) {
            EXPECT_EQ(good[i].values, all.records[i].values) << i;
            EXPECT_EQ(good[i].obcTime, all.records[i].obcTime) << i;
        }
    }
}

} // namespace
