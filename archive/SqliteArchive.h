#pragma once

#include <QByteArray>
#include <QString>

#include "archive/Archive.h"

struct sqlite3;
struct sqlite3_stmt;

// The archive in a SQLite file, in WAL mode: a process killed in the middle of a write
// leaves every committed batch. The file is made when it is first opened; one that holds
// something else (another program's tables, or no SQLite database at all) is refused and
// left as it is. Several processes may write one file: a batch takes the write lock.
class SqliteArchive final : public Archive {
public:
    explicit SqliteArchive(QString path);
    ~SqliteArchive() override;
    SqliteArchive(const SqliteArchive&) = delete;
    SqliteArchive& operator=(const SqliteArchive&) = delete;

    QString Name() const override { return path_; }
    bool Open(QString& why) override;
    bool Write(std::span<const ArchiveEntry> batch, ArchiveWrite& added, QString& why) override;
    bool ReadFirstReceptions(const TimeRange& range, const std::function<void(const TelemetryRecord&)>& take,
                             QString& why) override;
    bool ReadField(int field, const TimeRange& range, FieldSeries& series, QString& why) override;
    bool ReadFrames(const TimeRange& range, const std::function<void(const BeaconFrame&, qint64 utcMs)>& take,
                    QString& why) override;
    bool NewestReception(ReceptionSource source, qint64 notAfterMs, NewestUpTo& found, QString& why) override;

    // Team outbox: receptions kept here for the team archive `target`, which could not be
    // reached. They are written with Write and marked with Keep; Waiting counts them,
    // ReadOutbox gives up to `limit` of them (their ids first), Release forgets them once
    // they are in the team archive.
    bool KeepForTeam(const QString& target, std::span<const ArchiveEntry> batch, QString& why);
    bool CountWaiting(const QString& target, qint64& waiting, QString& why);
    bool ReadOutbox(const QString& target, int limit, std::vector<qint64>& ids, std::vector<ArchiveEntry>& entries,
                    QString& why);
    bool Release(const QString& target, const std::vector<qint64>& ids, QString& why);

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

    bool exec(const char* sql, QString& why);

    bool prepare(sqlite3_stmt*& statement, const QString& sql, QString& why);
    // The rows `columns` (the reception time first) of the frames within `range`, made by
    // `row`, in order of time.
    template <typename Row, typename MakeRow>
    bool readInTimeOrder(const QString& columns, const TimeRange& range, std::vector<Row>& rows, MakeRow row, QString& why);
    bool fail(const QString& what, QString& why);
    bool failReading(QString& why);
    bool makeOrCheckSchema(QString& why);
    bool schemaVersion(int& version, QString& why);
    bool upgradeSchema(QString& why);
    bool writeOne(const ArchiveEntry& entry, ArchiveWrite& added, qint64& receptionId, QString& why);

    QString path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insertFrame_ = nullptr;
    sqlite3_stmt* findFrame_ = nullptr;
    sqlite3_stmt* earlierFirst_ = nullptr;
    sqlite3_stmt* insertReception_ = nullptr;
    sqlite3_stmt* findReception_ = nullptr;
    Utf8Of station_;
    Utf8Of source_;
    Utf8Of origin_;
};
