#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include "cli/LostRecordReport.h"
#include "cli/RecordByRecord.h"
#include "core/FieldTexts.h"
#include "export/RecordWriter.h"
#include "support/FileSizeLimit.h"
#include "support/Files.h"
#include "support/ManualClock.h"
#include "support/RunBeacons.h"

namespace {

const FieldTexts texts(pointLocale());

// The record of beacon n of the run, received at its second.
TelemetryRecord record(int n)
{
    return recordOf(runBeacon(n), QStringLiteral("2022-01-26 19:39:%1").arg(n, 2, 10, QLatin1Char('0')));
}

// The table of beacons `numbers` of the run, each written whole.
QByteArray table(std::initializer_list<int> numbers)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CsvWriter writer(buffer, texts);
    writer.Start();
    for (const int n : numbers)
        writer.Take(record(n));
    writer.End();
    return buffer.data();
}

// Records written one by one as they arrive into a file that stops growing (a file-size
// limit stands for the full disk): a record that does not fit whole is cut back, the first
// is told at once with the reason, then at most once a minute with the count, each new
// record is tried, and the first written again is told.
TEST(LostRecords, AFullOutputKeepsWholeLinesAndIsToldAtOnceThenOnceAMinute)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("out.csv")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered));
    ManualClock clock;
    QString told;
    QTextStream err(&told);
    LostRecordReport report(QStringLiteral("out.csv"), err, clock);
    CsvWriter writer(file, texts);
    writer.Start();
    ASSERT_EQ(writer.Flush(), QString());
    RecordByRecord recordByRecord(writer, report);
    const auto decode = [&](int n) { recordByRecord.Take(record(n)); };
    const auto messages = [&] { return told.split(u'\n', Qt::SkipEmptyParts); };

    decode(1);
    {
        // Room for record 2 and half of record 3.
        const qsizetype room = table({1, 2}).size() + (table({3}).size() - table({}).size()) / 2;
        FileSizeLimit limit(static_cast<rlim_t>(room));
        if (!limit.IsActive())
            GTEST_SKIP() << "no file-size limit could be set";
        for (int n = 2; n <= 5; ++n)
            decode(n);
        EXPECT_EQ(contents(file.fileName()), table({1, 2}));
        ASSERT_EQ(messages().size(), 1) << told.toStdString();
        EXPECT_TRUE(messages()[0].startsWith(QStringLiteral("vornak-decode: cannot write out.csv: File too large;"))) << told.toStdString();

        clock.Advance(LostRecordReport::REMINDER_MS - 1);
        decode(6);
        EXPECT_EQ(messages().size(), 1) << "nothing more within the minute";
        clock.Advance(1);
        decode(7);
        ASSERT_EQ(messages().size(), 2) << told.toStdString();
        EXPECT_EQ(messages()[1], QStringLiteral("vornak-decode: still cannot write out.csv: File too large; 5 records lost so far"));
    }
    decode(8);
    EXPECT_EQ(contents(file.fileName()), table({1, 2, 8}));
    EXPECT_EQ(messages().value(2), QStringLiteral("vornak-decode: writing out.csv again; 5 records lost so far"));
    report.TellTotal();
    EXPECT_EQ(messages().value(3), QStringLiteral("vornak-decode: 5 records could not be written to out.csv"));
    EXPECT_EQ(report.LostCount(), 5);
}

} // namespace
