#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "sources/ImportBatch.h"
#include "support/RunBeacons.h"
#include "support/RecordingHost.h"

namespace {

class ImportBatchTest : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return path;
    }

    QStringList obcTimes() const
    {
        QStringList times;
        for (int n = 1; n <= telemetry.Store.RecordCount(); ++n)
            times << telemetry.Store.Record(n).ObcTime;
        return times;
    }

    QTemporaryDir folder;
    Telemetry telemetry{pointLocale()};
    RecordingHost host;
    ImportBatch batch{telemetry, host};
};

// An import started from a window event while a SatNOGS import yields replaces it: the
// interrupted file stops at that yield and adds nothing more to the store.
TEST_F(ImportBatchTest, ANewerImportStopsTheRunningSatnogsImportAtItsYield)
{
    const QString running = write(QStringLiteral("running.csv"), runSatnogsExport(1, 250));
    const struct {
        const char* name;
        int atYield;  // 1: before the first line; 2: after 50 lines, at the yield of line 200
        ImportFormat format;
        QString file;
    } cases[] = {
        {"SatNOGS at the first yield", 1, ImportFormat::Satnogs, write(QStringLiteral("newer.csv"), runSatnogsExport(300, 302))},
        {"SatNOGS at a later yield", 2, ImportFormat::Satnogs, write(QStringLiteral("newer.csv"), runSatnogsExport(300, 302))},
        {"KISS at the first yield", 1, ImportFormat::Kiss, write(QStringLiteral("newer.kss"), runKissLog(300, 302))},
        {"KISS at a later yield", 2, ImportFormat::Kiss, write(QStringLiteral("newer.kss"), runKissLog(300, 302))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        telemetry.Store.ClearRecords();
        host.yieldCount = 0;
        bool started = false;
        host.onYield = [&](int n) {
            if (n != c.atYield || started)
                return;
            started = true;
            telemetry.Store.ClearRecords();  // as the window does before every import
            batch.Run(c.format, QStringList{c.file});
        };
        batch.Run(ImportFormat::Satnogs, QStringList{running});

        ASSERT_TRUE(started);
        EXPECT_EQ(obcTimes(), (QStringList{runObcTime(300), runObcTime(301), runObcTime(302)}));
        EXPECT_EQ(telemetry.CurrentPath, c.file);
        EXPECT_EQ(batch.ChosenFiles(), QStringList{c.file});
    }
}

} // namespace
