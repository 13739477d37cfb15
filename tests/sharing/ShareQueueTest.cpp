#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "sharing/QueueJournal.h"
#include "sharing/ShareQueue.h"
#include "support/FileSizeLimit.h"
#include "support/Files.h"
#include "support/ProcessMemory.h"
#include "support/SmallDisk.h"

namespace {

const QDateTime RECEIVED(QDate(2024, 3, 14), QTime(3, 13, 14, 572), Qt::UTC);
const QByteArray MS = QByteArray::number(RECEIVED.toMSecsSinceEpoch());

// Each entry takes more than a page of the disk, so that no entry fits into the room a
// full disk leaves at the end of the journal's last page.
WaitingFrame frame(int n)
{
    return {RECEIVED.addSecs(n), QByteArray(2100, static_cast<char>(n))};
}

// The frames a journal holds, by number.
std::vector<int> numbersIn(const std::deque<WaitingFrame>& frames)
{
    std::vector<int> numbers;
    for (const WaitingFrame& waiting : frames)
        numbers.push_back(waiting.frame.front());
    return numbers;
}

std::vector<int> numbersInJournal(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return numbersIn(ReadQueueJournal(file).waiting);
}

class ShareQueueTest : public ::testing::Test {
protected:
    QString path() const { return folder.filePath(QStringLiteral("vornak-sids-queue")); }
    QString rejectedPath() const { return folder.filePath(QStringLiteral("vornak-sids-rejected")); }

    void writeJournal(const QByteArray& text)
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    std::unique_ptr<ShareQueue> open(const QString& journal = {})
    {
        auto queue = std::make_unique<ShareQueue>(journal.isEmpty() ? path() : journal);
        QString why;
        EXPECT_TRUE(queue->Open(why)) << why.toStdString();
        return queue;
    }

    QTemporaryDir folder;
};

TEST_F(ShareQueueTest, AJournalWithCrLfLineEndsReadsAsWithLf)
{
    writeJournal("F " + MS + " 01\r\nF " + MS + " 02\r\nA\r\nF " + MS + " 03\r\n");
    const auto queue = open();
    EXPECT_EQ(numbersInJournal(path()), (std::vector<int>{2, 3}));
    EXPECT_EQ(queue->Rejected(), 0);
}

// Entries that cannot be sent move to the rejected file with the reason; the others wait,
// and the journal is written anew without them.
TEST_F(ShareQueueTest, EntriesThatCannotBeSentMoveToTheRejectedFile)
{
    const struct {
        QByteArray line;
        QByteArray reason;
    } spoilt[] = {
        {"F " + MS + " 0A0", "the frame is not 1 to 4096 bytes in hexadecimal"},
        {"F " + MS + " 0G", "the frame is not 1 to 4096 bytes in hexadecimal"},
        {"F " + MS + " " + QByteArray(2 * 4097, 'A'), "the frame is not 1 to 4096 bytes in hexadecimal"},
        {"F 631151999999 0A", "the reception time is not an instant from 1990 to 2100"},   // 1989-12-31
        {"F 4102444800000 0A", "the reception time is not an instant from 1990 to 2100"},  // 2100-01-01
        {"F soon 0A", "the reception time is not an instant from 1990 to 2100"},
        {"X " + MS + " 0A", "not a queue entry: X " + MS + " 0A"},
        {"F " + MS, "not a queue entry: F " + MS},
    };
    QByteArray journal = "F " + MS + " 01\n";
    for (const auto& entry : spoilt)
        journal += entry.line + '\n';
    writeJournal(journal + "F " + MS + " 02\n");

    const auto queue = open();
    EXPECT_EQ(numbersInJournal(path()), (std::vector<int>{1, 2}));
    EXPECT_EQ(queue->Rejected(), std::size(spoilt));
    const QList<QByteArray> rejected = contents(rejectedPath()).split('\n');
    ASSERT_EQ(rejected.size(), std::size(spoilt) + 1);
    for (std::size_t i = 0; i < std::size(spoilt); ++i) {
        EXPECT_TRUE(rejected[i].contains(" invalid " + spoilt[i].reason)) << rejected[i].left(200).toStdString();
        EXPECT_FALSE(rejected[i].contains('\r'));
    }
    EXPECT_TRUE(rejected[0].startsWith("2024-03-14T03:13:14.572Z 0A0 invalid")) << rejected[0].toStdString();
    EXPECT_EQ(numbersInJournal(path()), (std::vector<int>{1, 2}));
    EXPECT_EQ(contents(path()).count('\n'), 2) << "the journal holds the waiting frames only";
}

// A stop in the middle of a line leaves it unfinished: it is no entry, and the next entry
// starts on a line of its own.
TEST_F(ShareQueueTest, ALineCutShortByAStopIsNoEntryAndSpoilsNoOther)
{
    writeJournal("F " + MS + " 01\nF " + MS + " 0");
    {
        const auto queue = open();
        EXPECT_EQ(queue->Size(), 1);
        queue->Append(frame(2));
    }
    const auto queue = open();
    EXPECT_EQ(queue->Size(), 2);
    EXPECT_EQ(numbersInJournal(path()), (std::vector<int>{1, 2}));
    EXPECT_EQ(queue->Rejected(), 0);
}

// A line of 300 MB (a hole in a sparse file, so it costs no disk) is skipped as it is read.
TEST_F(ShareQueueTest, ALineLongerThan16KiBIsSkippedWithoutHoldingIt)
{
    constexpr qint64 LINE = 300LL * 1024 * 1024;
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("F " + MS + " 01\n");
        ASSERT_TRUE(file.resize(file.size() + LINE));
        ASSERT_TRUE(file.seek(file.size()));
        file.write("\nF " + MS + " 02\n");
    }
    const long beforeKb = ProcessMemoryKb(QStringLiteral("self"), "VmHWM:");
    const auto queue = open();
    EXPECT_LT(ProcessMemoryKb(QStringLiteral("self"), "VmHWM:") - beforeKb, 16 * 1024);
    EXPECT_EQ(numbersInJournal(path()), (std::vector<int>{1, 2}));
    EXPECT_TRUE(contents(rejectedPath()).contains("invalid a line of " + QByteArray::number(LINE) + " bytes"));
}

TEST_F(ShareQueueTest, AJournalInUseNamesTheProgramThatHoldsIt)
{
    const auto first = open();
    ShareQueue second(path());
    QString why;
    EXPECT_FALSE(second.Open(why));
    EXPECT_TRUE(why.contains(QStringLiteral("is in use by another running program"))) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("PID %1").arg(::getpid()))) << why.toStdString();
}

TEST_F(ShareQueueTest, AFolderThatCannotBeWrittenSaysWhatFailedAndWhy)
{
    SmallDisk disk(64 * 1024);
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.Problem().toStdString();
    ASSERT_TRUE(disk.MakeReadOnly());
    ShareQueue queue(disk.FilePath(QStringLiteral("vornak-sids-queue")));
    QString why;
    EXPECT_FALSE(queue.Open(why));
    EXPECT_TRUE(why.startsWith(QStringLiteral("could not lock the share queue"))) << why.toStdString();
    EXPECT_TRUE(why.endsWith(QStringLiteral("Read-only file system"))) << why.toStdString();

    // A file where the folder should be.
    writeJournal("");
    ShareQueue under(QDir(path()).filePath(QStringLiteral("vornak-sids-queue")));
    EXPECT_FALSE(under.Open(why));
    EXPECT_EQ(why, QStringLiteral("could not make the folder %1 for the share queue").arg(path()));
}

// On a full disk the queue goes on in memory: nothing half-written reaches the journal, and
// what it lacks is written once there is room.
TEST_F(ShareQueueTest, AFullDiskKeepsTheQueueInMemoryUntilThereIsRoom)
{
    SmallDisk disk(256 * 1024);
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.Problem().toStdString();
    const QString journal = disk.FilePath(QStringLiteral("vornak-sids-queue"));
    const auto opened = open(journal);
    ShareQueue& queue = *opened;
    for (int n = 1; n <= 3; ++n)
        queue.Append(frame(n));
    ASSERT_TRUE(queue.IsDurable());

    disk.Fill();
    queue.Append(frame(4));
    queue.RemoveOldest();
    queue.RemoveOldest();
    queue.Append(frame(5));
    EXPECT_FALSE(queue.IsDurable());
    EXPECT_TRUE(queue.WriteProblem().endsWith(QStringLiteral("No space left on device"))) << queue.WriteProblem().toStdString();
    EXPECT_EQ(queue.Size(), 3);
    EXPECT_EQ(queue.UnrecordedRemovals(), 2);
    EXPECT_FALSE(queue.Flush());
    EXPECT_EQ(numbersInJournal(journal), (std::vector<int>{3})) << "the removals fit the room left in the last page, the frames not";
    EXPECT_TRUE(contents(journal).endsWith("A\n")) << "nothing half-written";

    disk.Free();
    EXPECT_TRUE(queue.Flush());
    EXPECT_TRUE(queue.IsDurable());
    EXPECT_EQ(numbersInJournal(journal), (std::vector<int>{3, 4, 5}));
}

// A removal the disk never took lets its frame come back after a restart, and only that one.
// (The file-size limit refuses even the two bytes of a removal, which a full disk may take.)
TEST_F(ShareQueueTest, ARemovalThatNeverReachedTheDiskBringsItsFrameBackAfterARestart)
{
    QString why;
    {
        std::optional<FileSizeLimit> full;  // outlives the queue, whose end tries again
        const auto queue = open();
        for (int n = 1; n <= 3; ++n)
            queue->Append(frame(n));
        full.emplace(static_cast<rlim_t>(QFileInfo(path()).size()));
        if (!full->IsActive())
            GTEST_SKIP() << "no file-size limit here";
        queue->RemoveOldest();
        EXPECT_FALSE(queue->IsDurable());
        EXPECT_TRUE(queue->WriteProblem().endsWith(QStringLiteral("File too large"))) << queue->WriteProblem().toStdString();
        EXPECT_EQ(queue->UnrecordedRemovals(), 1);
    }
    const auto queue = open();
    EXPECT_EQ(queue->Size(), 3);
    EXPECT_EQ(numbersInJournal(path()), (std::vector<int>{1, 2, 3}));
}

// The journal is written anew once removals outnumber the frames, in a new file that
// replaces it when complete: on a full disk the old one stays, whole and true.
TEST_F(ShareQueueTest, TheJournalIsWrittenAnewOnlyWhole)
{
    SmallDisk disk(16 * 1024 * 1024);
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.Problem().toStdString();
    const QString journal = disk.FilePath(QStringLiteral("vornak-sids-queue"));
    const auto opened = open(journal);
    ShareQueue& queue = *opened;
    for (int n = 0; n < 1100; ++n)
        queue.Append(frame(n % 100));
    for (int n = 0; n < 900; ++n)
        queue.RemoveOldest();
    disk.Fill();
    for (int n = 0; n < 100; ++n)
        queue.RemoveOldest();
    EXPECT_TRUE(queue.IsDurable()) << "the removals fit where the journal's last page had room";
    EXPECT_GT(contents(journal).count('\n'), 1100) << "not written anew";
    EXPECT_EQ(numbersInJournal(journal).size(), 100u);
    EXPECT_EQ(QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden).size(), 3) << "journal, lock and filler, no half-written copy";

    disk.Free();
    for (int n = 0; n < 1000; ++n) {
        queue.Append(frame(n % 100));
        queue.RemoveOldest();
    }
    EXPECT_EQ(contents(journal).count('\n'), 100) << "written anew: the waiting frames only";
    queue.RemoveOldest();
    EXPECT_EQ(numbersInJournal(journal).size(), 99u) << "appended to after the new journal replaced the old";
}

} // namespace
