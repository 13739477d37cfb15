#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QString>

#include "archive/Archive.h"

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
class PostgresArchive final : public Archive {
public:
    explicit PostgresArchive(QString uri);
    ~PostgresArchive() override;
    PostgresArchive(const PostgresArchive&) = delete;
    PostgresArchive& operator=(const PostgresArchive&) = delete;

    // The URI without its password.
    QString Name() const override { return name_; }
    bool Open(QString& why) override;
    bool Write(std::span<const ArchiveEntry> batch, ArchiveWrite& added, QString& why) override;
    bool ReadFirstReceptions(const TimeRange& range, const std::function<void(const TelemetryRecord&)>& take,
                             QString& why) override;
    bool ReadField(int field, const TimeRange& range, FieldSeries& series, QString& why) override;
    bool ReadFrames(const TimeRange& range, const std::function<void(const BeaconFrame&, qint64 utcMs)>& take,
                    QString& why) override;
    bool NewestReception(ReceptionSource source, qint64 notAfterMs, NewestUpTo& found, QString& why) override;

private:
    struct ClearResult {
        void operator()(pg_result* result) const;
    };
    using Result = std::unique_ptr<pg_result, ClearResult>;

    bool connect(QString& why);
    bool makeOrCheckSchema(QString& why);
    bool prepareSession(QString& why);
    bool begin(QString& why);
    void rollback();
    Result query(const QByteArray& sql, const PostgresParameters& parameters, const QString& what, QString& why);
    bool command(const QByteArray& sql, const QString& what, QString& why);
    bool copy(const QByteArray& sql, const QByteArray& rows, const QString& what, QString& why);
    bool writeOnce(const PostgresBatchRows& rows, ArchiveWrite& added, QString& why);
    bool readRows(const QString& sql, const PostgresParameters& parameters,
                  const std::function<void(const pg_result*, int)>& take, const QString& what, QString& why);
    bool fail(const QString& what, QString& why);

    QString uri_;
    QString name_;
    pg_conn* conn_ = nullptr;
    QByteArray insertFrames_;  // names the connection's telemetry id sequence
    QByteArray failedState_;   // the SQLSTATE of the last statement that failed
};
