#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "sources/BackgroundImport.h"
#include "support/EventLoop.h"
#include "support/PipeWriter.h"
#include "support/RunBeacons.h"

namespace {

using Outcome = std::shared_ptr<const ImportOutcome>;

// Whether anyone has the FIFO open for reading: opening it to write without waiting fails
// when no one has.
bool hasReader(const QString& fifo)
{
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Runs the event loop until everything posted before has been handled.
void handlePostedEvents()
{
    QObject context;
    bool reached = false;
    QMetaObject::invokeMethod(&context, [&] { reached = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(runEventLoopUntil([&] { return reached; }, PATIENCE_MS));
}

class BackgroundImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QObject::connect(&import, &BackgroundImport::FileStarted, [this](const QString& path) {
            toldOnItsThread.push_back(QThread::currentThread() == import.thread());
            started << path;
        });
        QObject::connect(&import, &BackgroundImport::Finished, [this](const Outcome& outcome) {
            toldOnItsThread.push_back(QThread::currentThread() == import.thread());
            startedWhenFinished = started;
            outcomes.push_back(outcome);
        });
        QObject::connect(&import, &BackgroundImport::Progressed, [this](qint64, qint64) { ++progressed; });
    }

    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return path;
    }

    QString makeFifo(const QString& name) const
    {
        const QString path = folder.filePath(name);
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        return path;
    }

    QTemporaryDir folder;
    BackgroundImport import{pointLocale()};
    std::vector<Outcome> outcomes;
    QStringList started;
    QStringList startedWhenFinished;
    std::vector<bool> toldOnItsThread;
    int progressed = 0;
};

// A KISS log whose reading never ends by itself: its writer goes on for about half a
// gigabyte, far more than an import reads before it is stopped.
constexpr qint64 ENDLESS_ROUNDS = 8000;
const QByteArray endlessBlock = runKissLog(1, 1000);

// The outcome comes on the thread the import lives on: the newest 1000 records of all the
// files, the reception they carried in and out, and a note for the file it could not read.
TEST_F(BackgroundImportTest, DeliversTheNewestRecordsAndTheCarriedReceptionOnItsThread)
{
    const QStringList files = {write(QStringLiteral("pass.kss"), runKissBeacons(1, 600)),
                               folder.filePath(QStringLiteral("missing.kss")),
                               write(QStringLiteral("export.csv"), runSatnogsExport(601, 1200))};

    import.Start(files, ImportFormat::ByName, Reception(QStringLiteral("before")));
    EXPECT_TRUE(import.IsRunning());
    ASSERT_TRUE(runEventLoopUntil([&] { return !outcomes.empty(); }, PATIENCE_MS));

    EXPECT_FALSE(import.IsRunning());
    EXPECT_EQ(toldOnItsThread, std::vector<bool>(4, true));
    EXPECT_EQ(startedWhenFinished, files) << "each file told as its reading begins";
    const ImportOutcome& outcome = *outcomes.front();
    EXPECT_EQ(outcome.files, files);
    ASSERT_EQ(outcome.notes.size(), 1);
    EXPECT_TRUE(outcome.notes.front().startsWith(QStringLiteral("could not read ") + files[1]));
    ASSERT_EQ(outcome.records.RecordCount(), TlmStore::MAX_RECORDS);
    EXPECT_EQ(outcome.records.DroppedCount(), 200);
    EXPECT_EQ(outcome.records.Record(1).frame, runBeacon(201));
    EXPECT_EQ(outcome.records.Record(400).frame, runBeacon(600));
    EXPECT_EQ(outcome.records.Record(400).reception.text, QStringLiteral("before"));
    EXPECT_EQ(outcome.records.Record(1000).frame, runBeacon(1200));
    EXPECT_EQ(outcome.records.Record(1000).reception.text, QStringLiteral("2022-01-26 19:39:39"));
    EXPECT_EQ(outcome.carried.text, QStringLiteral("2022-01-26 19:39:39"));
}

// A new import while one reads stops that one at once; only the new one's outcome comes.
TEST_F(BackgroundImportTest, ANewerStartStopsTheRunningImport)
{
    const QString fifo = makeFifo(QStringLiteral("endless.kss"));
    PipeWriter writer(fifo, endlessBlock, ENDLESS_ROUNDS);
    import.Start({fifo}, ImportFormat::Kiss, {});
    ASSERT_TRUE(runEventLoopUntil([&] { return progressed > 0; }, PATIENCE_MS)) << "the first import reads";

    const QString newer = write(QStringLiteral("newer.kss"), runKissLog(5, 6));
    import.Start({newer}, ImportFormat::Kiss, {});
    EXPECT_FALSE(hasReader(fifo)) << "the first import has stopped reading";
    ASSERT_TRUE(runEventLoopUntil([&] { return !outcomes.empty(); }, PATIENCE_MS));
    handlePostedEvents();

    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes.front()->files, QStringList{newer});
    EXPECT_EQ(outcomes.front()->records.RecordCount(), 2);
    ASSERT_TRUE(runEventLoopUntil([&] { return writer.Closed(); }, PATIENCE_MS));
    EXPECT_LT(writer.Written(), endlessBlock.size() * ENDLESS_ROUNDS);
}

// An import that has read everything but whose outcome has not been told yet is replaced
// all the same: its outcome never comes.
TEST_F(BackgroundImportTest, AnOutcomeNotYetToldIsDroppedByANewerStart)
{
    const QString first = write(QStringLiteral("first.kss"), runKissLog(1, 2));
    const QString second = write(QStringLiteral("second.kss"), runKissLog(3, 5));
    import.Start({first}, ImportFormat::Kiss, {});
    import.Start({second}, ImportFormat::Kiss, {});
    ASSERT_TRUE(runEventLoopUntil([&] { return !outcomes.empty(); }, PATIENCE_MS));
    handlePostedEvents();

    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes.front()->files, QStringList{second});
    EXPECT_EQ(outcomes.front()->records.RecordCount(), 3);
}

// Cancel, or the import's end with its owner, stops the reading before returning, and
// nothing of the import is told afterwards.
TEST(BackgroundImport, CancelAndTheDestructorStopTheReadingAndTellNothing)
{
    const struct {
        const char* name;
        bool destroy;
    } cases[] = {{"Cancel", false}, {"the destructor", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString fifo = folder.filePath(QStringLiteral("endless.kss"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        PipeWriter writer(fifo, endlessBlock, ENDLESS_ROUNDS);
        auto import = std::make_unique<BackgroundImport>(pointLocale());
        int progressed = 0;
        int told = 0;
        QObject::connect(import.get(), &BackgroundImport::Progressed, [&](qint64, qint64) { ++progressed; });
        QObject::connect(import.get(), &BackgroundImport::FileStarted, [&](const QString&) { ++told; });
        QObject::connect(import.get(), &BackgroundImport::Finished, [&](const Outcome&) { ++told; });
        import->Start({fifo}, ImportFormat::Kiss, {});
        ASSERT_TRUE(runEventLoopUntil([&] { return progressed > 0; }, PATIENCE_MS));

        if (c.destroy) {
            import.reset();
        } else {
            import->Cancel();
            EXPECT_FALSE(import->IsRunning());
        }
        EXPECT_FALSE(hasReader(fifo));
        const int progressedBefore = progressed;
        const int toldBefore = told;
        handlePostedEvents();
        EXPECT_EQ(progressed, progressedBefore) << "no progress of a stopped import";
        EXPECT_EQ(told, toldBefore) << "no outcome";
        EXPECT_LE(told, 1) << "at most its file's start";
        ASSERT_TRUE(runEventLoopUntil([&] { return writer.Closed(); }, PATIENCE_MS));
        EXPECT_LT(writer.Written(), endlessBlock.size() * ENDLESS_ROUNDS);
    }
}

} // namespace
