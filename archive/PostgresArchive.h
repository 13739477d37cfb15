#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

#include <QByteArray>
#include <QString>

#include "archive/Archive.h"
#include "archive/Transaction.h"

struct pg_conn;
struct pg_result;
struct PostgresBatchRows;
struct PostgresParameters;

// The team archive in a PostgreSQL database named by a libpq connection URI (postgresql://
// or postgres://; a password comes from ~/.pgpass or PGPASSWORD). Several stations write one
// database at the same time: a batch is one transaction that sends its rows to the server
// in one COPY and adds those not yet archived with INSERT ... ON CONFLICT, so no frame is
// archived twice and no reception is lost. A connection lost while idle is made again when
// next used; one lost in the middle of a batch fails the batch, and nothing of it is kept.
// Every call has a time limit: the connection's (see ConnectToPostgres) and two minutes a
// statement; a stop cuts the connection, which ends the call running at once.
class PostgresArchive final : public Archive, private SqlSession {
public:
    static constexpr int STATEMENT_TIMEOUT_S = 120;

    explicit PostgresArchive(QString uri, ArchiveHooks hooks = {});
    ~PostgresArchive() override;
    PostgresArchive(const PostgresArchive&) = delete;
    PostgresArchive& operator=(const PostgresArchive&) = delete;

    // The URI without its password.
    QString Name() const override { return name_; }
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

private:
    struct ClearResult {
        void operator()(pg_result* result) const;
    };
    using Result = std::unique_ptr<pg_result, ClearResult>;

    bool Execute(const char* sql, QString& why) override;
    void RollBack() override;
    static void tellNotice(void* archive, const char* message);

    bool connect(QString& why);
    void setConnection(pg_conn* conn);
    bool makeOrCheckSchema(QString& why);
    bool prepareSession(QString& why);
    // Begins the transaction, on a new connection where the old one was lost while idle.
    bool begin(Transaction& transaction, QString& why);
    Result query(const QByteArray& sql, const PostgresParameters& parameters, const QString& what, QString& why);
    bool command(const QByteArray& sql, const QString& what, QString& why);
    bool copy(const QByteArray& sql, const QByteArray& rows, const QString& what, QString& why);
    bool writeOnce(const PostgresBatchRows& rows, ArchiveWrite& added, QString& why);
    bool writeJudged(const Judgements& judged, QString& why);
    bool acknowledge(int field, const BeaconFrame& firstFrame, qint64 atMs, const QString& station, QString& why);
    bool readRows(const QString& sql, const PostgresParameters& parameters,
                  const std::function<void(const pg_result*, int)>& take, const QString& what, QString& why);
    bool fail(const QString& what, QString& why);
    bool refuse(const QString& reason, QString& why);

    QString uri_;
    QString name_;
    ArchiveHooks hooks_;
    std::mutex handle_;  // conn_ as the stop callback sees it
    pg_conn* conn_ = nullptr;
    bool refused_ = false;
    QByteArray insertFrames_;  // names the connection's telemetry id sequence
    QByteArray failedState_;   // the SQLSTATE of the last statement that failed
    // Last: gone before the connection it cuts.
    std::optional<std::stop_callback<std::function<void()>>> onStop_;
};
