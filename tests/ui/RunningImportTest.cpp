#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <optional>

#include <QCoreApplication>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "support/PipeWriter.h"
#include "support/RunBeacons.h"
#include "ui/ExportCommands.h"
#include "ui/FieldSelection.h"
#include "WindowFixture.h"

namespace {

// Once a pipe's writer has handed over this much, its reader has surely read and decoded
// thousands of beacons: it is many times what the pipe holds (64 KiB) and the block the
// reader fills before it decodes (256 KiB).
constexpr qint64 SURELY_READ = 4 * 1024 * 1024;

// A sanitizer build on a busy machine may take minutes over 200,000 lines.
constexpr int LONG_PATIENCE_MS = 240000;

const QString LOG_TIME = QStringLiteral("2022-01-26 19:39:39.123 UTC");

// A window and imports that run as long as the test wants: a KISS log on a FIFO whose
// writer goes on sending beacons 1..1000 over and over until it is let end or its reader goes.
class RunningImport : public ::testing::Test {
protected:
    void startEndlessImport()
    {
        fifo = f.folder.filePath(QStringLiteral("endless.kss"));
        ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        writer.emplace(fifo, runKissLog(1, 1000), std::numeric_limits<qint64>::max());
        f.window->SetFileChooser([this](ImportFormat) { return std::optional<QStringList>(QStringList{fifo}); });
        f.window->RunImportBatch(ImportFormat::Kiss);
        ASSERT_TRUE(runEventLoopUntil([this] { return writer->Written() >= SURELY_READ; }, PATIENCE_MS));
        ASSERT_TRUE(f.window->IsImporting());
    }

    // The log ends: its reader reaches the end of the FIFO.
    void endTheLog() { writer.reset(); }

    // The import no longer reads: the writer has found no reader left. What the import
    // told before it stopped is then handled by the window.
    bool readingStopped() const
    {
        const bool stopped = runEventLoopUntil([this] { return writer->Closed(); }, PATIENCE_MS);
        QCoreApplication::processEvents();
        return stopped;
    }

    QProgressBar* bar() const { return f.child<QProgressBar>("importProgress"); }
    QPushButton* cancelButton() const { return f.child<QPushButton>("cancelImportButton"); }
    bool shown(const QWidget* widget) const { return widget->isVisibleTo(f.window.get()); }
    int recordCount() const { return f.window->Store().RecordCount(); }

    WindowFixture f;
    QString fifo;
    std::optional<PipeWriter> writer;
};

// The import reads on a thread of its own: the event loop turns, a click is handled and
// the bar moves while a long export is read.
TEST_F(RunningImport, TheWindowGoesOnWhileALargeExportIsImported)
{
    constexpr int LINES = 200000;
    const QString large = f.writeFile(QStringLiteral("large.csv"), runSatnogsExport(1, LINES));
    f.window->show();
    QList<int> barValues;
    QObject::connect(bar(), &QProgressBar::valueChanged, [&](int value) {
        if (f.window->IsImporting())
            barValues << value;
    });
    int ticks = 0;
    std::optional<int> clickedField;
    QTimer everyTurn;
    everyTurn.setInterval(0);
    QObject::connect(&everyTurn, &QTimer::timeout, [&] {
        if (!f.window->IsImporting() || ++ticks > 1)
            return;
        QTest::mouseClick(f.child<QRadioButton>("fieldSelector5"), Qt::LeftButton);
        clickedField = f.window->Selection().SelectedField();
    });
    everyTurn.start();
    ASSERT_TRUE(f.importFiles({large}, ImportFormat::Satnogs, LONG_PATIENCE_MS));

    EXPECT_GE(ticks, 2) << "the event loop turned again and again during the import";
    EXPECT_EQ(clickedField, 5) << "a click during the import is handled at once";
    EXPECT_TRUE(std::any_of(barValues.begin(), barValues.end(), [](int value) { return value > 0 && value < 1000; }))
        << "the bar showed how far the import had come";
    EXPECT_TRUE(std::is_sorted(barValues.begin(), barValues.end()));
    EXPECT_FALSE(shown(bar()));
    EXPECT_FALSE(shown(cancelButton()));
    ASSERT_EQ(recordCount(), TlmStore::MAX_RECORDS);
    EXPECT_EQ(f.obcTimes().back(), runObcTime(LINES));
    EXPECT_TRUE(f.status().contains(QStringLiteral("%1 records read").arg(LINES))) << f.status().toStdString();
}

// While an import runs the window shows the file it reads, its bar and its Cancel button,
// and none of its records: they come all at once when it has read everything.
TEST_F(RunningImport, NothingOfItReachesTheStoreBeforeItHasReadEverything)
{
    int mostStored = 0;
    QTimer everyTurn;
    everyTurn.setInterval(0);
    QObject::connect(&everyTurn, &QTimer::timeout, [&] {
        if (f.window->IsImporting())
            mostStored = std::max(mostStored, recordCount());
    });
    everyTurn.start();
    startEndlessImport();
    EXPECT_EQ(mostStored, 0);
    EXPECT_EQ(recordCount(), 0);
    EXPECT_EQ(f.status(), fifo);
    EXPECT_EQ(f.window->Exports().CurrentPath(), fifo);
    EXPECT_TRUE(shown(bar()));
    EXPECT_TRUE(shown(cancelButton()));

    endTheLog();
    ASSERT_TRUE(f.waitForImport());
    EXPECT_EQ(mostStored, 0);
    EXPECT_EQ(recordCount(), TlmStore::MAX_RECORDS);
    EXPECT_GT(f.window->Store().DroppedCount(), 0);
    EXPECT_FALSE(shown(bar()));
}

TEST_F(RunningImport, CancelLeavesTheStoreEmptyAndSaysSo)
{
    startEndlessImport();
    cancelButton()->click();
    EXPECT_FALSE(f.window->IsImporting());
    EXPECT_TRUE(readingStopped());
    EXPECT_EQ(recordCount(), 0);
    EXPECT_EQ(f.status(), QStringLiteral("Import cancelled"));
    EXPECT_FALSE(shown(bar()));
    EXPECT_FALSE(shown(cancelButton()));
}

TEST_F(RunningImport, ANewerImportEndsTheRunningOneAndOnlyItsRecordsArrive)
{
    startEndlessImport();
    const QString newer = f.writeFile(QStringLiteral("newer.kss"), runKissLog(2001, 2003));
    ASSERT_TRUE(f.importFiles({newer}, ImportFormat::Kiss));
    EXPECT_TRUE(readingStopped());
    EXPECT_EQ(f.obcTimes(), (QStringList{runObcTime(2001), runObcTime(2002), runObcTime(2003)}));
    EXPECT_EQ(f.window->Exports().CurrentPath(), newer);
    EXPECT_EQ(f.status(), newer);
}

TEST_F(RunningImport, ClosingTheWindowEndsTheRunningImport)
{
    startEndlessImport();
    f.window->close();
    EXPECT_FALSE(f.window->IsImporting());
    EXPECT_TRUE(readingStopped());
    EXPECT_EQ(recordCount(), 0);
    f.window.reset();
}

// Live records go to the store as they come; the imported ones go before them.
TEST_F(RunningImport, LiveRecordsThatCameMeanwhileFollowTheImportedOnes)
{
    startEndlessImport();
    f.decode(runBeacon(2001), QStringLiteral("live 1"));
    f.decode(runBeacon(2002), QStringLiteral("live 2"));
    EXPECT_EQ(f.rxTimes(), (QStringList{"live 1", "live 2"}));

    endTheLog();
    ASSERT_TRUE(f.waitForImport());
    const QStringList times = f.rxTimes();
    ASSERT_EQ(times.size(), TlmStore::MAX_RECORDS);
    EXPECT_EQ(times.mid(TlmStore::MAX_RECORDS - 3), (QStringList{LOG_TIME, "live 1", "live 2"}));
    EXPECT_EQ(f.obcTimes().mid(TlmStore::MAX_RECORDS - 2), (QStringList{runObcTime(2001), runObcTime(2002)}));
}

} // namespace
