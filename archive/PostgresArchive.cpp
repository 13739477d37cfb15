/*
 * Keeps a telemetry archive in PostgreSQL through libpq. Write builds a batch's binary COPY rows
 * once. Then, in one transaction, it copies them into session temporary tables, inserts new frames
 * in byte order, moves earlier first receptions, inserts receptions and writes the batch's alarms
 * and events; a deadlock or serialization failure is tried again. Opening connects, makes or
 * checks the schema under an advisory lock, and then prepares the session: temporary tables, join
 * settings, the timeout, and the frame insert naming telemetry's sequence. begin() reconnects a
 * lost connection, and reads go through a cursor fetched in blocks. Every failure sets `why`, and
 * refused_ tells whether trying again can help.
 */
#include "archive/PostgresArchive.h"

#include <sys/socket.h>

#include <libpq-fe.h>

#include <QHash>
#include <QSet>

#include "core/FieldColumns.h"
#include "archive/ArchiveSchema.h"
#include "archive/JudgementSql.h"
#include "archive/OrbitSql.h"
#include "archive/PostgresBinary.h"
#include "archive/PostgresConnect.h"
#include "archive/PostgresUri.h"

// A batch's rows for the server, as binary COPY rows: each frame once, with its earliest
// known reception in the batch (the first one where none is known), for vornak_frames; and
// every reception, for vornak_receptions. The frames' bytes in the order of their rows.
struct PostgresBatchRows {
    // Binary COPY data for vornak_frames: one row per distinct frame, with seq numbered from 0 in
    // order of first appearance in the batch.
    QByteArray frames;
    QByteArray receptions;
    // Indexed like the frames' seq: frameBytes[k] is the frame of row k, which lets writeOnce tell
    // which rows the insert skipped.
    std::vector<QByteArray> frameBytes;
    // The judgements of every entry, appended in batch order and written in the same transaction
    // as the rows.
    Judgements judged;
};

namespace {

// The advisory lock under which the schema is made and checked: "VORNAK" in ASCII.
const QByteArray SCHEMA_LOCK = "SELECT pg_advisory_xact_lock(94927761785163)";
// Writers that meet on the same rows may deadlock; the server then fails one of them,
// which tries again.
constexpr int WRITE_ATTEMPTS = 5;
// The two SQLSTATE codes Write tries again on; any other failed state ends Write at once.
const QByteArray DEADLOCK = "40P01";
const QByteArray SERIALIZATION_FAILURE = "40001";
// One FETCH takes up to 10000 rows from the cursor readRows declares; an empty answer ends the
// read.
const QByteArray FETCH_ROWS = "FETCH 10000 FROM vornak_rows";
// PQputCopyData takes an int length, so the COPY data is sent in chunks of 1 MiB.
constexpr qsizetype COPY_CHUNK = 1 << 20;

// BindOrbit's values as a COPY row's.
struct CopyBinder {
    // The row being built; BindOrbit's nine values are appended to it in column order.
    CopyRows& rows;

    void Number(const std::optional<double>& number) { rows.Number(number); }
    void Flag(const std::optional<bool>& flag) { rows.Boolean(flag); }
};

// The orbit columns with their types, for the connection's own tables.
QString orbitColumnTypes()
{
    // Only the column named sunlit is BOOLEAN and every other is DOUBLE PRECISION, matching
    // CopyBinder's Flag and Number calls.
    QStringList columns;
    for (const char* column : OrbitSql::COLUMNS)
        columns << QStringLiteral("%1 %2").arg(QLatin1String(column), qstrcmp(column, "sunlit") == 0 ? QStringLiteral("BOOLEAN")
                                                                                                       : QStringLiteral("DOUBLE PRECISION"));
    return columns.join(QStringLiteral(", "));
}

QByteArray frameBytes(const BeaconFrame& frame)
{
    // The bytes are not copied: the array refers to `frame`'s storage and must not outlive it.
    return QByteArray::fromRawData(reinterpret_cast<const char*>(frame.data()), BeaconFormat::FRAME_LENGTH);
}

PostgresBatchRows batchRows(std::span<const ArchiveEntry> batch)
{
    // For one distinct frame: the batch index whose reception stands for it, and that reception's
    // time if known.
    struct First {
        std::size_t entry;
        std::optional<qint64> rxMs;
    };
    std::vector<First> firsts;
    // Maps a frame's bytes to its place in `firsts`, so a frame gets one row however often it
    // repeats in the batch.
    QHash<QByteArray, std::size_t> firstOfFrame;
    CopyRows receptions;
    Judgements judged;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const ArchiveEntry& entry = batch[i];
        const QByteArray frame = frameBytes(entry.frame);
        const std::optional<qint64> rxMs = entry.reception.UtcMs();
        const auto known = firstOfFrame.constFind(frame);
        // A later entry takes the frame's place only with a known time earlier than the held one,
        // or any known time where the held one is unknown; ties keep the earlier entry. For times
        // unknown, 5 and 3 on one frame, entry 1 replaces entry 0 and entry 2 replaces entry 1.
        if (known == firstOfFrame.cend()) {
            firstOfFrame.insert(frame, firsts.size());
            firsts.push_back({i, rxMs});
        } else if (First& first = firsts[*known]; rxMs && (!first.rxMs || *rxMs < *first.rxMs)) {
            first = {i, rxMs};
        }
        // Seven fixed columns, then the nine orbit columns, in the order receptionTable()
        // declares.
        receptions.BeginRow(7 + OrbitSql::COLUMN_COUNT);
        // seq is the entry's batch index, which insertReceptions uses as its last sort key.
        receptions.Integer(static_cast<qint64>(i));
        receptions.Bytes(frame);
        receptions.Text(entry.station);
        receptions.Instant(rxMs);
        receptions.Text(entry.reception.text);
        receptions.Text(SourceName(entry.source));
        receptions.Text(entry.origin);
        CopyBinder orbit{receptions};
        OrbitSql::BindOrbit(entry.orbit, orbit);
        judged.Append(entry.judged);
    }
    CopyRows frames;
    std::vector<QByteArray> bytes;
    TelemetryRecord record;
    // Row k is frameBytes[k] with seq k, so frames keep the order in which they first appeared in
    // the batch.
    for (std::size_t k = 0; k < firsts.size(); ++k) {
        const ArchiveEntry& entry = batch[firsts[k].entry];
        record.frame = entry.frame;
        const std::optional<QDateTime> obc = ObcTime(record);
        // Five fixed columns, then every field, as frameTable() declares them.
        frames.BeginRow(5 + FIELD_COUNT);
        frames.Integer(static_cast<qint64>(k));
        frames.Instant(firsts[k].rxMs);
        frames.Text(entry.reception.text);
        // The on-board time is decoded from the frame itself, and is NULL where ObcTime gives
        // none.
        frames.Instant(obc ? std::optional(obc->toMSecsSinceEpoch()) : std::nullopt);
        bytes.push_back(frameBytes(entry.frame));
        frames.Bytes(bytes.back());
        // Each field's value decoded from the frame, in FieldColumns order.
        for (int field = 0; field < FIELD_COUNT; ++field)
            frames.Number(FieldValue(field, record));
    }
    return {frames.Finish(), receptions.Finish(), std::move(bytes), std::move(judged)};
}

// The connection's own tables for a batch's rows, in the column order of batchRows().
QByteArray frameTable()
{
    // ON COMMIT DELETE ROWS empties the table at each commit, so a transaction never sees an
    // earlier batch; the table itself lasts for the session.
    QString fields;
    for (const QString& column : FieldColumns())
        fields += QStringLiteral(", %1 DOUBLE PRECISION").arg(column);
    return QStringLiteral("CREATE TEMPORARY TABLE vornak_frames (seq BIGINT, rx_time TIMESTAMPTZ, rx_text TEXT, "
                          "obc_time TIMESTAMPTZ, frame BYTEA%1) ON COMMIT DELETE ROWS")
        .arg(fields)
        .toUtf8();
}

QByteArray receptionTable()
{
    return QStringLiteral("CREATE TEMPORARY TABLE vornak_receptions (seq BIGINT, frame BYTEA, station TEXT, rx_time TIMESTAMPTZ, "
                          "rx_text TEXT, source TEXT, origin TEXT, %1) ON COMMIT DELETE ROWS")
        .arg(orbitColumnTypes())
        .toUtf8();
}

// Where the satellite was at receptions placed again, by their ids.
QByteArray orbitTable()
{
    // Filled by UpdateOrbit's COPY and applied to reception by updateOrbit()'s statement.
    return QStringLiteral("CREATE TEMPORARY TABLE vornak_orbit (id BIGINT, %1) ON COMMIT DELETE ROWS").arg(orbitColumnTypes()).toUtf8();
}

QByteArray updateOrbit()
{
    QStringList assignments;
    for (const char* column : OrbitSql::COLUMNS)
        assignments << QStringLiteral("%1 = o.%1").arg(QLatin1String(column));
    // Each orbit column of a reception takes the value from the vornak_orbit row with its id;
    // receptions with no row there keep their values.
    return QStringLiteral("UPDATE reception AS r SET %1 FROM vornak_orbit AS o WHERE r.id = o.id").arg(assignments.join(u", ")).toUtf8();
}

// The batch's frames not yet archived, numbered in the order of the batch (the order
// archived; a frame archived already leaves a gap) but inserted in the order of their
// bytes: writers that share frames then wait for each other in one order, never in a
// circle. Gives the frames it added.
QByteArray insertFrames(const QByteArray& sequenceLiteral)
{
    // The inner ORDER BY seq makes the ids drawn by nextval follow the batch, and the outer ORDER
    // BY frame sets the insert order. `sequenceLiteral` has already been quoted as a literal by
    // prepareSession, and RETURNING lists only the frames actually inserted.
    const QString columns = TelemetryColumnList();
    return QStringLiteral("INSERT INTO telemetry (id, %1) OVERRIDING SYSTEM VALUE SELECT id, %1 FROM ("
                          "SELECT nextval(%2) AS id, %1 FROM (SELECT %1 FROM vornak_frames ORDER BY seq) AS in_batch_order"
                          ") AS numbered ORDER BY frame ON CONFLICT (frame) DO NOTHING RETURNING frame")
        .arg(columns, QString::fromUtf8(sequenceLiteral))
        .toUtf8();
}

// The first reception of frames archived before ($1: their rows) moves to an earlier
// known instant; an unknown one never replaces a known one.
const QByteArray EARLIER_FIRST_RECEPTIONS =
    "UPDATE telemetry AS t SET rx_time = f.rx_time, rx_text = f.rx_text FROM vornak_frames AS f "
    "WHERE f.seq = ANY($1::bigint[]) AND t.frame = f.frame AND f.rx_time IS NOT NULL "
    "AND (t.rx_time IS NULL OR f.rx_time < t.rx_time)";

QByteArray insertReceptions()
{
    // Each reception joins to its frame's telemetry row, whether new or archived before; one
    // already held with the same frame, station, text, source and origin is skipped. Rows are
    // sorted on that key, as insertFrames sorts frames, and seq breaks ties.
    return QStringLiteral("INSERT INTO reception (telemetry_id, station, rx_time, rx_text, source, origin, %1) "
                          "SELECT t.id, r.station, r.rx_time, r.rx_text, r.source, r.origin, %2 "
                          "FROM vornak_receptions AS r JOIN telemetry AS t ON t.frame = r.frame "
                          "ORDER BY t.id, r.station, r.rx_text, r.source, r.origin, r.seq "
                          "ON CONFLICT (telemetry_id, station, rx_text, source, origin) DO NOTHING")
        .arg(OrbitSql::ColumnList(), OrbitSql::ColumnList(QStringLiteral("r.")))
        .toUtf8();
}

// A batch's few thousand frames are looked up in telemetry through its index, one by one. A
// server left to choose hashes all of telemetry for every batch instead, a read that grows
// with the archive; the session's statements join nothing else.
const QByteArray NO_HASH_JOINS = "SET enable_hashjoin = off";
const QByteArray NO_MERGE_JOINS = "SET enable_mergejoin = off";

// " WHERE rx_time >= $1 AND rx_time < $2", as much of it as the conditions and the range have.
QString whereInRange(QStringList conditions, const TimeRange& range, PostgresParameters& parameters)
{
    // Each bound takes the next parameter number, so `parameters` may already hold others; with
    // only an until bound and none before, the condition reads rx_time < $1.
    if (range.sinceMs)
        conditions << QStringLiteral("rx_time >= $%1").arg(parameters.AddInstant(*range.sinceMs));
    if (range.untilMs)
        conditions << QStringLiteral("rx_time < $%1").arg(parameters.AddInstant(*range.untilMs));
    // With no conditions and no bounds the text is empty and the whole table is read.
    return conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

// Adds $1, $2 ... in turn, for the statements on alarms and events.
struct Binder {
    PostgresParameters& parameters;

    void Text(const QString& text) { parameters.AddText(text); }
    // An integer is bound as its decimal text, for the server to convert.
    void Integer(qint64 value) { parameters.AddText(QString::number(value)); }
    void Instant(const std::optional<qint64>& utcMs) { parameters.AddInstant(utcMs); }
    void Number(const std::optional<double>& number) { parameters.AddNumber(number); }
    void Frame(const std::optional<BeaconFrame>& frame)
    {
        // A missing frame binds NULL.
        parameters.AddBytes(frame ? std::optional(QByteArrayView(frameBytes(*frame))) : std::nullopt);
    }
};

// Reads a row's columns in turn.
struct Reader {
    const pg_result* rows;
    int row;
    // The column the next call reads; every call moves it on by one, so calls must follow the
    // column order of the SELECT.
    int next = 0;

    QString Text() { return QString::fromUtf8(BytesAt(rows, row, next++)); }
    std::optional<qint64> Instant() { return InstantAt(rows, row, next++); }
    std::optional<double> Number()
    {
        // NULL is tested before the value is read, and the value is kept only where the column is
        // not NULL.
        const bool none = PQgetisnull(rows, row, next);
        const double value = NumberAt(rows, row, next++);
        return none ? std::nullopt : std::optional(value);
    }
    std::optional<BeaconFrame> Frame()
    {
        if (PQgetisnull(rows, row, next)) {
            ++next;
            return std::nullopt;
        }
        const QByteArrayView bytes = BytesAt(rows, row, next++);
        BeaconFrame frame{};
        // A shorter stored value leaves the rest of the frame zero; a longer one is cut at
        // FRAME_LENGTH.
        std::copy_n(bytes.data(), std::min<qsizetype>(bytes.size(), BeaconFormat::FRAME_LENGTH), frame.begin());
        return frame;
    }
};

qint64 changedRows(pg_result* result)
{
    // PQcmdTuples gives the affected row count as text, empty for a command without one, which
    // toLongLong reads as 0.
    return QByteArray(PQcmdTuples(result)).toLongLong();
}

} // namespace

void PostgresArchive::ClearResult::operator()(pg_result* result) const
{
    PQclear(result);
}

PostgresArchive::PostgresArchive(QString uri, ArchiveHooks hooks)
    : uri_(std::move(uri)), name_(PostgresUriWithoutPassword(uri_)), hooks_(std::move(hooks))
{
    // The socket is shut, not closed: the call running on it fails at once, and the
    // connection is finished by its own thread.
    onStop_.emplace(hooks_.stop, [this] {
        // handle_ guards conn_, so setConnection cannot swap it while this shuts its socket.
        std::lock_guard lock(handle_);
        if (conn_ && PQsocket(conn_) >= 0)
            ::shutdown(PQsocket(conn_), SHUT_RDWR);
    });
}

PostgresArchive::~PostgresArchive()
{
    // The stop callback is removed first, so it cannot reach conn_ while the connection is being
    // finished.
    onStop_.reset();
    PQfinish(conn_);
}

void PostgresArchive::setConnection(pg_conn* conn)
{
    std::lock_guard lock(handle_);
    // The previous connection is finished under the same lock the stop callback takes.
    PQfinish(conn_);
    conn_ = conn;
}

void PostgresArchive::tellNotice(void* archive, const char* message)
{
    // `archive` is the `this` passed to PQsetNoticeProcessor in connect; trimming drops
    // surrounding whitespace from the server's text.
    const auto* self = static_cast<const PostgresArchive*>(archive);
    if (self->hooks_.notice)
        self->hooks_.notice(QString::fromUtf8(message).trimmed());
}

// A statement refused for rights or a missing object will be refused again; a lost
// connection, a timeout or a full disk may pass.
bool PostgresArchive::fail(const QString& what, QString& why)
{
    // Whether trying again can help follows from failedState_, the last query's code; libpq's
    // connection message gives the reason.
    refused_ = PostgresRefuses(failedState_);
    why = QStringLiteral("%1 (%2)").arg(what, QString::fromUtf8(PQerrorMessage(conn_)).simplified());
    return false;
}

bool PostgresArchive::refuse(const QString& reason, QString& why)
{
    // A refusal is final: callers are told that trying again will not help.
    refused_ = true;
    why = reason;
    return false;
}

PostgresArchive::Result PostgresArchive::query(const QByteArray& sql, const PostgresParameters& parameters,
                                               const QString& what, QString& why)
{
    std::vector<const char*> values;
    std::vector<int> lengths;
    for (const QByteArray& value : parameters.values) {
        // A null QByteArray binds SQL NULL; lengths are passed for all values, and libpq reads
        // them only for binary ones.
        values.push_back(value.isNull() ? nullptr : value.constData());
        lengths.push_back(static_cast<int>(value.size()));
    }
    // The last argument asks for every result column in binary, which the *At helpers decode.
    Result result(PQexecParams(conn_, sql.constData(), parameters.Count(), parameters.types.data(), values.data(),
                               lengths.data(), parameters.formats.data(), 1));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return result;
    // Kept for Write, which tries again only on DEADLOCK or SERIALIZATION_FAILURE.
    failedState_ = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
    // The server's own words, without the statement it quotes; libpq's where it has none.
    const char* severity = PQresultErrorField(result.get(), PG_DIAG_SEVERITY);
    const char* message = PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY);
    if (severity && message) {
        refused_ = PostgresRefuses(failedState_);
        why = QStringLiteral("%1 (%2: %3)").arg(what, QString::fromUtf8(severity), QString::fromUtf8(message));
    } else {
        fail(what, why);
    }
    // A null Result means failure, and both failing branches have set `why` and refused_.
    return nullptr;
}

bool PostgresArchive::command(const QByteArray& sql, const QString& what, QString& why)
{
    // A statement without parameters; any rows it gives are dropped along with the Result.
    return query(sql, {}, what, why) != nullptr;
}

bool PostgresArchive::Execute(const char* sql, QString& why)
{
    return command(sql, QString::fromLatin1(sql), why);
}

void PostgresArchive::RollBack()
{
    const PGTransactionStatusType state = PQtransactionStatus(conn_);
    // Only a transaction in progress or failed is rolled back; nothing is sent when idle or when
    // the connection is lost, and the answer is not checked.
    if (state == PQTRANS_INTRANS || state == PQTRANS_INERROR)
        PQclear(PQexec(conn_, "ROLLBACK"));
}

bool PostgresArchive::Open(QString& why)
{
    return connect(why);
}

bool PostgresArchive::connect(QString& why)
{
    // The old connection goes first, so a failed connect leaves none, and an earlier SQLSTATE
    // cannot drive a retry.
    setConnection(nullptr);
    failedState_.clear();
    PostgresConnection made = ConnectToPostgres(uri_, hooks_.stop);
    if (!made.conn) {
        refused_ = made.refused;
        why = QStringLiteral("cannot connect (%1)").arg(made.why);
        return false;
    }
    setConnection(made.conn);
    // A stop that came while connecting found no socket to shut.
    if (hooks_.stop.stop_requested()) {
        setConnection(nullptr);
        refused_ = false;
        why = QStringLiteral("stopped before it was connected");
        return false;
    }
    PQsetNoticeProcessor(conn_, &PostgresArchive::tellNotice, this);
    // The schema comes before the session because the session's statements name telemetry and its
    // sequence.
    return makeOrCheckSchema(why) && prepareSession(why);
}

// Under an advisory lock held to the end of the transaction, so that stations starting
// together on an empty or older database make or upgrade the schema once. A database that holds anything else
// than an archive this program can use is left as it is.
bool PostgresArchive::makeOrCheckSchema(QString& why)
{
    const QString what = QStringLiteral("cannot read its tables");
    Transaction transaction(*this);
    Result tables;
    if (!transaction.Begin(why) || !command(SCHEMA_LOCK, what, why)
        || !(tables = query("SELECT tablename FROM pg_tables WHERE schemaname = current_schema()", {}, what, why)))
        return false;
    bool archive = false;
    for (int row = 0; row < PQntuples(tables.get()); ++row)
        archive = archive || BytesAt(tables.get(), row, 0) == "vornak_archive";
    // A schema with no tables at all gets a new archive made in it.
    if (PQntuples(tables.get()) == 0) {
        for (const QString& statement : ArchiveSchemaStatements(SqlDialect::Postgres)) {
            if (!command(statement.toUtf8(), QStringLiteral("cannot make its tables"), why))
                return false;
        }
    } else if (!archive) {
        return refuse(QStringLiteral("it holds another program's tables; it is not used and left as it is"), why);
    } else {
        // max() always gives one row, which is NULL for an empty table and refused just below.
        const Result version = query("SELECT max(schema_version)::bigint FROM vornak_archive", {}, what, why);
        if (!version)
            return false;
        const std::optional<qint64> found = IntegerAt(version.get(), 0, 0);
        if (!found)
            return refuse(QStringLiteral("it holds no schema version; it is not used and left as it is"), why);
        // A newer schema is refused, an older one is upgraded with the statements for the version
        // found, and an equal one passes untouched.
        if (*found > ARCHIVE_SCHEMA_VERSION)
            return refuse(QStringLiteral("it was made by a newer version of this program (archive schema %1; this one knows "
                                         "up to %2); it is not used and left as it is").arg(*found).arg(ARCHIVE_SCHEMA_VERSION), why);
        if (*found < ARCHIVE_SCHEMA_VERSION) {
            for (const QString& statement : ArchiveUpgradeStatements(SqlDialect::Postgres, static_cast<int>(*found))) {
                if (!command(statement.toUtf8(), QStringLiteral("cannot upgrade its schema"), why))
                    return false;
            }
        }
    }
    return transaction.Commit(why);
}

bool PostgresArchive::prepareSession(QString& why)
{
    const QString what = QStringLiteral("cannot prepare the connection");
    // A statement timeout set elsewhere (the URI's options, PGOPTIONS, the role or the
    // database) is the administrator's, and stays.
    const QByteArray statementTimeout = "SET statement_timeout = '" + QByteArray::number(STATEMENT_TIMEOUT_S) + "s'";
    // Only where the setting reads '0', meaning no timeout is set anywhere, does the program set
    // its own.
    const Result timeout = query("SELECT current_setting('statement_timeout') = '0'", {}, what, why);
    if (!timeout || !command(frameTable(), what, why) || !command(receptionTable(), what, why) || !command(orbitTable(), what, why)
        || !command(NO_HASH_JOINS, what, why) || !command(NO_MERGE_JOINS, what, why)
        || (BooleanAt(timeout.get(), 0, 0) && !command(statementTimeout, what, why)))
        return false;
    // The name of the sequence behind telemetry.id, which insertFrames calls nextval on.
    const Result sequence = query("SELECT pg_get_serial_sequence('telemetry', 'id')", {}, what, why);
    if (!sequence)
        return false;
    const QByteArrayView name = BytesAt(sequence.get(), 0, 0);
    // Quoted as an SQL string literal; null on failure, and libpq's memory is released with
    // PQfreemem.
    char* literal = PQescapeLiteral(conn_, name.data(), static_cast<size_t>(name.size()));
    if (!literal)
        return fail(what, why);
    insertFrames_ = insertFrames(literal);
    PQfreemem(literal);
    return true;
}

// A connection lost while idle (the server restarted, or ended this session) is made
// again: nothing of the transaction had been sent.
bool PostgresArchive::begin(Transaction& transaction, QString& why)
{
    // A requested stop is not a refusal: refused_ stays false.
    if (hooks_.stop.stop_requested()) {
        refused_ = false;
        why = QStringLiteral("stopped");
        return false;
    }
    // Where Begin fails, the connection is made again once and Begin tried once more, but only if
    // the connection is then found bad; a failure on a good connection stands.
    if (PQstatus(conn_) == CONNECTION_OK && transaction.Begin(why))
        return true;
    return PQstatus(conn_) != CONNECTION_OK && connect(why) && transaction.Begin(why);
}

bool PostgresArchive::copy(const QByteArray& sql, const QByteArray& rows, const QString& what, QString& why)
{
    const Result start(PQexec(conn_, sql.constData()));
    // PGRES_COPY_IN means the server is waiting for the data.
    if (PQresultStatus(start.get()) != PGRES_COPY_IN)
        return fail(what, why);
    bool sent = true;
    // Stops at the first chunk libpq refuses; 2.5 MiB of rows goes as 1, 1 and 0.5 MiB.
    for (qsizetype at = 0; sent && at < rows.size(); at += COPY_CHUNK)
        sent = PQputCopyData(conn_, rows.constData() + at, static_cast<int>(std::min(COPY_CHUNK, rows.size() - at))) == 1;
    if (!sent || PQputCopyEnd(conn_, nullptr) != 1)
        return fail(what, why);
    bool copied = true;
    // Every pending result is read until null before the connection takes another command; any one
    // that is not OK marks the copy failed.
    while (PGresult* result = PQgetResult(conn_)) {
        copied = copied && PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
    }
    return copied || fail(what, why);
}

bool PostgresArchive::writeOnce(const PostgresBatchRows& rows, ArchiveWrite& added, QString& why)
{
    // Cleared so that Write judges this attempt's code alone.
    failedState_.clear();
    const QString what = QStringLiteral("cannot write the batch");
    Transaction transaction(*this);
    if (!begin(transaction, why) || !copy("COPY vornak_frames FROM STDIN (FORMAT binary)", rows.frames, what, why)
        || !copy("COPY vornak_receptions FROM STDIN (FORMAT binary)", rows.receptions, what, why))
        return false;
    const Result newFrames = query(insertFrames_, {}, what, why);
    if (!newFrames)
        return false;
    // Only frames archived before are looked up again: mostly there are none.
    QSet<QByteArray> inserted;
    for (int row = 0; row < PQntuples(newFrames.get()); ++row)
        inserted.insert(BytesAt(newFrames.get(), row, 0).toByteArray());
    QStringList archivedBefore;
    for (std::size_t k = 0; k < rows.frameBytes.size(); ++k) {
        if (!inserted.contains(rows.frameBytes[k]))
            archivedBefore << QString::number(k);
    }
    PostgresParameters before;
    before.AddText(u'{' + archivedBefore.join(u',') + u'}');
    // Skipped where every frame in the batch is new.
    if (!archivedBefore.isEmpty() && !query(EARLIER_FIRST_RECEPTIONS, before, what, why))
        return false;
    // Built on first use; its text depends only on OrbitSql's constant columns.
    static const QByteArray INSERT_RECEPTIONS = insertReceptions();
    const Result newReceptions = query(INSERT_RECEPTIONS, {}, what, why);
    if (!newReceptions || !writeJudged(rows.judged, why) || !transaction.Commit(why))
        return false;
    // New frames are counted from the RETURNING rows, and new receptions from the command's row
    // count.
    added.newFrames = PQntuples(newFrames.get());
    added.newReceptions = changedRows(newReceptions.get());
    return true;
}

bool PostgresArchive::Write(std::span<const ArchiveEntry> batch, ArchiveWrite& added, QString& why)
{
    // An empty batch writes nothing and leaves `added` as it was.
    if (batch.empty())
        return true;
    // The rows are built once and reused by every attempt.
    const PostgresBatchRows rows = batchRows(batch);
    for (int attempt = 1;; ++attempt) {
        ArchiveWrite batchAdded;
        if (writeOnce(rows, batchAdded, why)) {
            // `added` grows only after a committed attempt, so a failed attempt adds nothing to
            // it.
            added.newFrames += batchAdded.newFrames;
            added.newReceptions += batchAdded.newReceptions;
            return true;
        }
        // After WRITE_ATTEMPTS failures (five deadlocks, say) or any other failure, false is
        // returned with the last reason.
        if (attempt == WRITE_ATTEMPTS || (failedState_ != DEADLOCK && failedState_ != SERIALIZATION_FAILURE))
            return false;
    }
}

// Through a cursor, some thousand rows at a time, so that a million rows never sit in
// memory at once; the values come in binary.
bool PostgresArchive::readRows(const QString& sql, const PostgresParameters& parameters,
                               const std::function<void(const pg_result*, int)>& take, const QString& what, QString& why)
{
    Transaction transaction(*this);
    if (!begin(transaction, why))
        return false;
    // A cursor without WITH HOLD lasts only as long as the transaction begun above.
    bool read = query("DECLARE vornak_rows NO SCROLL CURSOR FOR " + sql.toUtf8(), parameters, what, why) != nullptr;
    while (read) {
        const Result rows = query(FETCH_ROWS, {}, what, why);
        read = rows != nullptr;
        const int count = read ? PQntuples(rows.get()) : 0;
        for (int row = 0; row < count; ++row)
            take(rows.get(), row);
        // An empty FETCH means the cursor is exhausted; the commit ends it.
        if (read && count == 0)
            return transaction.Commit(why);
    }
    // Reached only after a failed query; rows already handed to `take` stay with the caller.
    return false;
}

bool PostgresArchive::ReadFirstReceptions(const TimeRange& range, const std::function<void(const TelemetryRecord&)>& take,
                                          QString& why)
{
    // A bound leaves out the unknown reception times; an open range has them last.
    PostgresParameters parameters;
    const QString sql = QStringLiteral("SELECT frame, rx_text, rx_time FROM telemetry%1 ORDER BY rx_time NULLS LAST, id")
                            .arg(whereInRange({}, range, parameters));
    TelemetryRecord record;
    return readRows(sql, parameters, [&](const pg_result* rows, int row) {
        const QByteArrayView frame = BytesAt(rows, row, 0);
        // Cleared first, so a short stored frame leaves zeros rather than bytes of the previous
        // row.
        record.frame = {};
        std::copy_n(frame.data(), std::min<qsizetype>(frame.size(), BeaconFormat::FRAME_LENGTH), record.frame.begin());
        record.reception = Reception(QString::fromUtf8(BytesAt(rows, row, 1)), InstantAt(rows, row, 2));
        take(record);
    }, QStringLiteral("cannot read the archived frames"), why);
}

bool PostgresArchive::ReadField(int field, const TimeRange& range, FieldSeries& series, QString& why)
{
    PostgresParameters parameters;
    // Requiring rx_time lets each row dereference InstantAt without a check.
    const QString sql = QStringLiteral("SELECT rx_time, %1 FROM telemetry%2 ORDER BY rx_time, id")
                            .arg(FieldColumns().at(static_cast<std::size_t>(field)),
                                 whereInRange({QStringLiteral("rx_time IS NOT NULL")}, range, parameters));
    return readRows(sql, parameters, [&](const pg_result* rows, int row) {
        series.utcMs.push_back(*InstantAt(rows, row, 0));
        series.values.push_back(NumberAt(rows, row, 1));
    }, QStringLiteral("cannot read the archived values"), why);
}

bool PostgresArchive::ReadFrames(const TimeRange& range, const std::function<void(const BeaconFrame&, qint64 utcMs)>& take,
                                 QString& why)
{
    PostgresParameters parameters;
    const QString sql = QStringLiteral("SELECT frame, rx_time FROM telemetry%1 ORDER BY rx_time, id")
                            .arg(whereInRange({QStringLiteral("rx_time IS NOT NULL")}, range, parameters));
    BeaconFrame frame{};
    return readRows(sql, parameters, [&](const pg_result* rows, int row) {
        const QByteArrayView bytes = BytesAt(rows, row, 0);
        // Cleared first, so a short stored frame leaves zeros rather than bytes of the previous
        // row.
        frame = {};
        std::copy_n(bytes.data(), std::min<qsizetype>(bytes.size(), BeaconFormat::FRAME_LENGTH), frame.begin());
        take(frame, *InstantAt(rows, row, 1));
    }, QStringLiteral("cannot read the archived frames"), why);
}

bool PostgresArchive::NewestReception(ReceptionSource source, qint64 notAfterMs, NewestUpTo& found, QString& why)
{
    const QString what = QStringLiteral("cannot read the newest reception");
    PostgresParameters parameters;
    // Parameters are numbered as they are added, source $1 and bound $2, and the text uses those
    // numbers.
    const int sourceParameter = parameters.AddText(SourceName(source));
    const int boundParameter = parameters.AddInstant(notAfterMs);
    Transaction transaction(*this);
    if (!begin(transaction, why))
        return false;
    // One row: the newest time at or before the bound, and how many receptions of that source lie
    // after it.
    const Result newest = query(QStringLiteral("SELECT max(rx_time) FILTER (WHERE rx_time <= $%2), count(*) FILTER (WHERE rx_time > $%2) "
                                               "FROM reception WHERE source = $%1").arg(sourceParameter).arg(boundParameter).toUtf8(),
                                parameters, what, why);
    if (!newest || !transaction.Commit(why))
        return false;
    // max() is NULL where no reception qualifies; a count is never NULL.
    found = {InstantAt(newest.get(), 0, 0), IntegerAt(newest.get(), 0, 1).value_or(0)};
    return true;
}

// Within a transaction.
bool PostgresArchive::writeJudged(const Judgements& judged, QString& why)
{
    // Binds and runs one statement per row; the first failure ends the run with `why` set.
    const auto run = [&](const char* sql, const auto& rows, const auto& bind, const QString& what) {
        for (const auto& row : rows) {
            PostgresParameters parameters;
            Binder binder{parameters};
            bind(row, binder);
            if (!query(sql, parameters, what, why))
                return false;
        }
        return true;
    };
    // Alarms come before events, and acknowledgements after both, so that they meet the alarm rows
    // just written.
    if (!run(JudgementSql::UPSERT_ALARM, judged.alarms, JudgementSql::BindAlarm<Binder>, QStringLiteral("cannot write an alarm"))
        || !run(JudgementSql::INSERT_EVENT, judged.events, JudgementSql::BindEvent<Binder>, QStringLiteral("cannot write an event")))
        return false;
    for (const AlarmRow& alarm : judged.alarms) {
        if (alarm.acknowledgedMs && !acknowledge(alarm.field, alarm.firstFrame, *alarm.acknowledgedMs, alarm.acknowledgedBy, why))
            return false;
    }
    return true;
}

bool PostgresArchive::acknowledge(int field, const BeaconFrame& firstFrame, qint64 atMs, const QString& station, QString& why)
{
    PostgresParameters parameters;
    Binder binder{parameters};
    JudgementSql::BindAcknowledge(field, firstFrame, atMs, station, binder);
    return query(JudgementSql::ACKNOWLEDGE, parameters, QStringLiteral("cannot acknowledge the alarm"), why) != nullptr;
}

bool PostgresArchive::WriteJudgements(const Judgements& judged, bool replace, QString& why)
{
    Transaction transaction(*this);
    if (!begin(transaction, why))
        return false;
    // With `replace`, every alarm and event is cleared in the same transaction that writes the new
    // ones.
    for (const QString& statement : replace ? JudgementSql::ClearAll() : QStringList()) {
        if (!command(statement.toUtf8(), QStringLiteral("cannot clear the alarms"), why))
            return false;
    }
    return writeJudged(judged, why) && transaction.Commit(why);
}

bool PostgresArchive::ReadJudgements(const TimeRange& range, Judgements& judged, QString& why)
{
    // Only the bounds that are present are bound, $1 first, as SelectAlarms and SelectEvents
    // expect with the same flags.
    const auto read = [&](const QString& sql, auto& rows, const auto& made, const QString& what) {
        PostgresParameters parameters;
        Binder binder{parameters};
        if (range.sinceMs)
            binder.Instant(range.sinceMs);
        if (range.untilMs)
            binder.Instant(range.untilMs);
        return readRows(sql, parameters, [&](const pg_result* result, int row) {
            Reader reader{result, row};
            // Rows the reader rejects, for an unknown field or kind, are skipped.
            if (const auto one = made(reader))
                rows.push_back(*one);
        }, what, why);
    };
    const bool since = range.sinceMs.has_value();
    const bool until = range.untilMs.has_value();
    return read(JudgementSql::SelectAlarms(since, until), judged.alarms, JudgementSql::ReadAlarm<Reader>,
                QStringLiteral("cannot read the alarms"))
        && read(JudgementSql::SelectEvents(since, until), judged.events, JudgementSql::ReadEvent<Reader>,
                QStringLiteral("cannot read the events"));
}

bool PostgresArchive::Acknowledge(int field, const BeaconFrame& firstFrame, qint64 atMs, const QString& station, QString& why)
{
    Transaction transaction(*this);
    return begin(transaction, why) && acknowledge(field, firstFrame, atMs, station, why) && transaction.Commit(why);
}

bool PostgresArchive::AddTles(std::span<const TleSet> sets, const QString& source, qint64 receivedMs, qint64& added, QString& why)
{
    Transaction transaction(*this);
    if (!begin(transaction, why))
        return false;
    qint64 count = 0;
    for (const TleSet& set : sets) {
        PostgresParameters parameters;
        Binder binder{parameters};
        OrbitSql::BindTle(set, source, receivedMs, binder);
        const Result inserted = query(OrbitSql::INSERT_TLE, parameters, QStringLiteral("cannot write an element set"), why);
        if (!inserted)
            return false;
        // RETURNING id gives one row for a new set and none for one already held, so `count` is
        // the number of sets added.
        count += PQntuples(inserted.get());
    }
    if (!transaction.Commit(why))
        return false;
    // `added` is set only once the commit has succeeded.
    added = count;
    return true;
}

bool PostgresArchive::ReadTles(std::vector<TleSet>& sets, QString& why)
{
    std::string text;
    if (!readRows(QString::fromLatin1(OrbitSql::SELECT_TLES), {}, [&](const pg_result* rows, int row) {
            // Each row's three columns become three lines, the text form ArchivedTles parses.
            for (int column = 0; column < 3; ++column) {
                const QByteArrayView line = BytesAt(rows, row, column);
                text.append(line.data(), static_cast<std::size_t>(line.size())) += '\n';
            }
        }, QStringLiteral("cannot read the element sets"), why))
        return false;
    sets = OrbitSql::ArchivedTles(text);
    return true;
}

bool PostgresArchive::UpdateOrbit(const TimeRange& range, const PlaceReception& place, qint64& updated, QString& why)
{
    PostgresParameters parameters;
    const QString sql = QStringLiteral("SELECT id, rx_time, source, station FROM reception%1")
                            .arg(whereInRange({QStringLiteral("rx_time IS NOT NULL")}, range, parameters));
    CopyRows rows;
    qint64 count = 0;
    // Reading and writing are two transactions: the whole range is read and built into COPY rows
    // first, then copied and applied in a second transaction.
    if (!readRows(sql, parameters, [&](const pg_result* result, int row) {
            rows.BeginRow(1 + OrbitSql::COLUMN_COUNT);
            rows.Integer(*IntegerAt(result, row, 0));
            CopyBinder orbit{rows};
            // `place` gives the orbit point for the reception's time, source and station; a
            // missing point binds NULLs.
            OrbitSql::BindOrbit(place(*InstantAt(result, row, 1), SourceNamed(QString::fromUtf8(BytesAt(result, row, 2))),
                                      QString::fromUtf8(BytesAt(result, row, 3))), orbit);
            ++count;
        }, QStringLiteral("cannot read the receptions"), why))
        return false;
    const QString what = QStringLiteral("cannot write where the satellite was");
    static const QByteArray UPDATE_ORBIT = updateOrbit();
    Transaction transaction(*this);
    if (!begin(transaction, why) || !copy("COPY vornak_orbit FROM STDIN (FORMAT binary)", rows.Finish(), what, why)
        || !command(UPDATE_ORBIT, what, why) || !transaction.Commit(why))
        return false;
    // The count is the receptions read, not the rows the UPDATE reported.
    updated = count;
    return true;
}
