#pragma once

#include <mutex>
#include <optional>
#include <stop_token>

#include <QByteArray>
#include <QString>

#include "archive/Archive.h"
#include "archive/Transaction.h"

struct sqlite3;
struct sqlite3_stmt;

// The archive in a SQLite file, in WAL mode: a process killed in the middle of a write
// leaves every committed batch. The file is made when it is first opened; one that holds
// something else (another program's tables, or no SQLite database at all) is refused and
// left as it is. Several processes may write one file: a batch takes the write lock, and
// waits up to 10 s (on the hooks' clock) for another program's lock before it fails.
class SqliteArchive final : public Archive, private SqlSession {
public:
    static constexpr qint64 BUSY_WAIT_MS = 10000;

    explicit SqliteArchive(QString path, ArchiveHooks hooks = {});
    ~SqliteArchive() override;
    SqliteArchive(const SqliteArchive&) = delete;
    SqliteArchive& operator=(const SqliteArchive&) = delete;

    QString Name() const override { return path_; }
    bool Refused() const override { return refused_; }
    bool Open(QString& why) override;
    bool Write(std::span<const ArchiveEntry> batch, ArchiveWrite& added, QString& why) override;
    bool ReadFirstReceptions(const TimeRange& range, const std::function<void(const TelemetryRecord&)>& take,
                             QString& why) override;
    bool ReadField(int field, const TimeRange& range, FieldSeries& series, QString& why) override;
    bool ReadFrames(const TimeRange& range, const std::function<void(const BeaconFrame&, qint64 utcMs)>& take,
                    QString& why) override;
    bool NewestReception(ReceptionSource source, qint64 notAfterMs, NewestUpTo& found, QString& why) override;
    bool WriteJudgements(const Judgements& judged, bool replace, QString& why) override;
    bool ReadJudgements(const TimeRange& range, Judgements& judged, QString& why) override;
    bool Acknowledge(int field, const BeaconFrame& firstFrame, qint64 atMs, const QString& station, QString& why) override;
    bool AddTles(std::span<const TleSet> sets, const QString& source, qint64 receivedMs, qint64& added, QString& why) override;
    bool ReadTles(std::vector<TleSet>& sets, QString& why) override;
    bool UpdateOrbit(const TimeRange& range, const PlaceReception& place, qint64& updated, QString& why) override;

    // Team outbox: receptions kept here for a team archive that could not take them, noted
    // with the archive as it was named (`target`). They belong to the station, not to a
    // spelling of the team archive's URI: CountWaiting counts them all, ReadOutbox gives up
    // to `limit` of them (their ids first) whatever they were kept for, and Release forgets
    // them once they are in the team archive.
    bool KeepForTeam(const QString& target, std::span<const ArchiveEntry> batch, QString& why);
    bool CountWaiting(qint64& waiting, QString& why);
    bool ReadOutbox(int limit, std::vector<qint64>& ids, std::vector<ArchiveEntry>& entries, QString& why);
    bool Release(const std::vector<qint64>& ids, QString& why);
    // The alarms and events kept with them, as they stand now; forgotten all at once.
    bool ReadJudgementOutbox(Judgements& judged, QString& why);
    bool ReleaseJudgements(QString& why);

private:
    // A text's UTF-8, made again only when the text changes: a batch's receptions mostly
    // share their station, source and origin.
    struct Utf8Of {
        QString text;
        QByteArray utf8;
        const QByteArray& operator()(const QString& next);
    };

    // Ranges of more rows are read without the index.
    static constexpr std::size_t INDEXED_ROWS = 20000;

    bool Execute(const char* sql, QString& why) override;
    void RollBack() override;
    static int waitForLock(void* archive, int tries);

    bool prepare(sqlite3_stmt*& statement, const QString& sql, QString& why);
    // The rows `columns` (the reception time first) of the frames within `range`, made by
    // `row`, in order of time.
    template <typename Row, typename MakeRow>
    bool readInTimeOrder(const QString& columns, const TimeRange& range, std::vector<Row>& rows, MakeRow row, QString& why);
    bool fail(const QString& what, QString& why);
    bool failReading(QString& why);
    bool refuse(const QString& reason, QString& why);
    bool makeOrCheckSchema(QString& why);
    bool isUnclaimed(QString& why);
    bool schemaVersion(int& version, QString& why);
    bool upgradeSchema(QString& why);
    bool writeOne(const ArchiveEntry& entry, ArchiveWrite& added, qint64& receptionId, QString& why);
    bool writeJudged(const Judgements& judged, bool forTeam, QString& why);
    bool acknowledge(int field, const BeaconFrame& firstFrame, qint64 atMs, const QString& station, QString& why);
    bool readJudged(const TimeRange& range, bool keptForTeam, Judgements& judged, QString& why);

    QString path_;
    ArchiveHooks hooks_;
    std::mutex handle_;  // db_ as the stop callback sees it
    sqlite3* db_ = nullptr;
    bool refused_ = false;
    qint64 lockedSinceMs_ = 0;
    sqlite3_stmt* insertFrame_ = nullptr;
    sqlite3_stmt* findFrame_ = nullptr;
    sqlite3_stmt* earlierFirst_ = nullptr;
    sqlite3_stmt* insertReception_ = nullptr;
    sqlite3_stmt* findReception_ = nullptr;
    Utf8Of station_;
    Utf8Of source_;
    Utf8Of origin_;
    // Last: gone before the connection it interrupts.
    std::optional<std::stop_callback<std::function<void()>>> onStop_;
};
