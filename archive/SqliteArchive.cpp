/*
 * Keeps a local SQLite archive of received beacon frames, their receptions, alarms, events and
 * orbital element sets, along with the queues of what still waits for a team archive. Open must
 * succeed first. It opens or creates the file, refuses one that belongs to another program or to a
 * newer schema, makes or upgrades the schema, and prepares the five statements that writeOne
 * reuses for every entry. Each write runs under an immediate write transaction, and reads build
 * their SQL from a TimeRange and hand rows to callbacks or vectors. Every failure returns false
 * with a reason in `why`. fail and refuse set refused_ for errors that trying again will not
 * clear, and a stop request interrupts running statements and ends lock waits.
 */
#include "archive/SqliteArchive.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cerrno>
#include <mutex>
#include <thread>

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>

#include "core/FieldColumns.h"
#include "archive/ArchiveSchema.h"
#include "archive/JudgementSql.h"
#include "archive/OrbitSql.h"
#include "archive/ArchiveTime.h"
#include "core/time/Clock.h"

namespace {

// "VORN": set in every archive this program makes, so that an empty file another program
// has claimed is told apart from one of ours.
constexpr int APPLICATION_ID = 0x564F524E;
// Pause between two calls of waitForLock. Together with BUSY_WAIT_MS it bounds how long a database
// locked by another program is retried.
constexpr auto LOCK_POLL = std::chrono::milliseconds(5);

// Rows of some 70 numbers fill few but large pages; a new archive is made with them.
const char* const PAGE_SIZE = "PRAGMA page_size = 16384";
// 16 MB of pages: a batch's share of the tables and their indexes stays in memory.
const char* const CACHE_SIZE = "PRAGMA cache_size = -16384";
// Reads of the file up to this size go through a memory mapping. ReadFrames turns the mapping off
// for the rest of the connection.
const char* const MMAP_SIZE = "PRAGMA mmap_size = 1073741824";

// SQLite keeps no memory statistics for us: counting each allocation under a global lock
// costs the archive's writer a tenth of its time.
void configureSqliteOnce()
{
    // sqlite3_config only takes effect before SQLite is initialized, so Open calls this before
    // opening any connection, and once_flag keeps it to one call per process.
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

// The statement's parameters and columns, for binding and reading by name of purpose.
void bindText(sqlite3_stmt* statement, int index, const QByteArray& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so `text` may be a temporary, such as the
    // ArchiveTimeText result in bindInstant, which dies at the end of the statement.
    sqlite3_bind_text(statement, index, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// A missing instant is bound as SQL NULL, which is why the queries test "rx_time IS NULL" instead
// of comparing against a text value.
void bindInstant(sqlite3_stmt* statement, int index, const std::optional<qint64>& utcMs)
{
    if (utcMs)
        bindText(statement, index, ArchiveTimeText(*utcMs));
    else
        sqlite3_bind_null(statement, index);
}

// The view points into SQLite's own buffer. It is only good until the statement steps, resets or
// is finalized, so every caller converts or copies it at once.
QByteArrayView columnText(sqlite3_stmt* statement, int column)
{
    return QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                          sqlite3_column_bytes(statement, column));
}

std::optional<qint64> columnInstant(sqlite3_stmt* statement, int column)
{
    // SQL NULL gives nullopt. Any other value is read as text and parsed by ArchiveTimeMs.
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return std::nullopt;
    return ArchiveTimeMs(columnText(statement, column));
}

BeaconFrame columnFrame(sqlite3_stmt* statement, int column)
{
    // The frame starts zeroed, so a shorter blob leaves its tail zero and a longer one is cut at
    // FRAME_LENGTH. For example, a 10-byte blob fills bytes 0 to 9 only, and a NULL blob has 0
    // bytes, so nothing is copied.
    BeaconFrame frame{};
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, column));
    const int size = std::min<int>(sqlite3_column_bytes(statement, column), BeaconFormat::FRAME_LENGTH);
    std::copy_n(bytes, size, frame.begin());
    return frame;
}

QString columnString(sqlite3_stmt* statement, int column)
{
    return QString::fromUtf8(columnText(statement, column));
}

// " WHERE rx_time >= ?1 AND rx_time < ?2", as much of it as the range has.
QString rangeCondition(const TimeRange& range, const QString& first)
{
    // `first` may be empty, and removeAll drops it. An open range with an empty `first` then gives
    // no WHERE at all. A range with only sinceMs and first "rx_time IS NOT NULL" gives " WHERE
    // rx_time IS NOT NULL AND rx_time >= :since".
    QStringList conditions{first};
    if (range.sinceMs)
        conditions << QStringLiteral("rx_time >= :since");
    if (range.untilMs)
        conditions << QStringLiteral("rx_time < :until");
    conditions.removeAll(QString());
    return conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

void bindRange(sqlite3_stmt* statement, const TimeRange& range)
{
    // Bounds are bound by name, so they land wherever rangeCondition put them. The same range must
    // be passed here as was used to build the SQL, or a bound is left unbound.
    if (range.sinceMs)
        bindInstant(statement, sqlite3_bind_parameter_index(statement, ":since"), range.sinceMs);
    if (range.untilMs)
        bindInstant(statement, sqlite3_bind_parameter_index(statement, ":until"), range.untilMs);
}

// "$first, $first+1, ..." for `count` parameters.
QString numberedParameters(int first, int count)
{
    // Example: numberedParameters(7, 3) gives "$7, $8, $9", the orbit parameters after the six
    // named ones in the reception insert.
    QStringList parameters;
    for (int k = first; k < first + count; ++k)
        parameters << QStringLiteral("$%1").arg(k);
    return parameters.join(QStringLiteral(", "));
}

// Finalizes a statement when it goes out of scope.
struct Statement {
    sqlite3_stmt* handle = nullptr;
    // Finalizing a null handle does nothing, so a Statement whose prepare failed can still go out
    // of scope.
    ~Statement() { sqlite3_finalize(handle); }
};

// Binds $1, $2 ... in turn, for the statements on alarms and events.
struct Binder {
    sqlite3_stmt* statement;
    // SQLite numbers parameters from 1. A Binder made as {statement, 7} starts at $7.
    int next = 1;

    // By name: a statement may name its parameters out of order. Without a text made each time,
    // as a reception's nine orbit values are bound for every one archived.
    int index()
    {
        // Twelve characters hold "$", the ten digits of the largest int and the terminator.
        std::array<char, 12> name{};
        std::snprintf(name.data(), name.size(), "$%d", next++);
        // The number is returned as 0 when the statement has no parameter of that name.
        return sqlite3_bind_parameter_index(statement, name.data());
    }
    void Text(const QString& text) { bindText(statement, index(), text.toUtf8()); }
    void Integer(qint64 value) { sqlite3_bind_int64(statement, index(), value); }
    void Instant(const std::optional<qint64>& utcMs) { bindInstant(statement, index(), utcMs); }
    void Flag(const std::optional<bool>& flag)
    {
        // index() advances `next`, so it is called once before choosing between value and NULL.
        // Each call thus uses up exactly one parameter whether or not a value is present.
        const int at = index();
        flag ? sqlite3_bind_int(statement, at, *flag ? 1 : 0) : sqlite3_bind_null(statement, at);
    }
    void Number(const std::optional<double>& number)
    {
        const int at = index();
        number ? sqlite3_bind_double(statement, at, *number) : sqlite3_bind_null(statement, at);
    }
    void Frame(const std::optional<BeaconFrame>& frame)
    {
        const int at = index();
        // The bytes are copied because the optional may be a temporary that is gone before the
        // statement steps.
        frame ? sqlite3_bind_blob(statement, at, frame->data(), BeaconFormat::FRAME_LENGTH, SQLITE_TRANSIENT)
              : sqlite3_bind_null(statement, at);
    }
};

// Reads a row's columns in turn.
struct Reader {
    sqlite3_stmt* statement;
    // Columns count from 0, unlike parameters.
    int next = 0;

    // Looks at the current column without moving on.
    bool null() const { return sqlite3_column_type(statement, next) == SQLITE_NULL; }
    QString Text() { return columnString(statement, next++); }
    std::optional<qint64> Instant() { return columnInstant(statement, next++); }
    std::optional<double> Number()
    {
        // The type is read before the value. After a conversion, the type SQLite reports is no
        // longer the stored one.
        const bool none = null();
        const double value = sqlite3_column_double(statement, next++);
        return none ? std::nullopt : std::optional(value);
    }
    std::optional<bool> Flag()
    {
        const bool none = null();
        const bool value = sqlite3_column_int(statement, next++) != 0;
        return none ? std::nullopt : std::optional(value);
    }
    std::optional<BeaconFrame> Frame()
    {
        const bool none = null();
        const BeaconFrame frame = columnFrame(statement, next++);
        return none ? std::nullopt : std::optional(frame);
    }
};

} // namespace

SqliteArchive::SqliteArchive(QString path, ArchiveHooks hooks) : path_(std::move(path)), hooks_(std::move(hooks))
{
    // Without a clock of its own, the archive times lock waits on the system clock.
    if (!hooks_.clock)
        hooks_.clock = &Clock::System();
    // On a stop request, the statement running on the connection is interrupted. handle_ guards
    // db_, so the callback never reads it while Open is storing it.
    onStop_.emplace(hooks_.stop, [this] {
        std::lock_guard lock(handle_);
        if (db_)
            sqlite3_interrupt(db_);
    });
}

SqliteArchive::~SqliteArchive()
{
    // The stop callback goes first, so no interrupt can reach the connection while it is being
    // closed.
    onStop_.reset();
    // Every prepared statement is finalized before the close, because sqlite3_close refuses a
    // connection that still has statements. Statements that Open never prepared are null, and
    // finalizing them does nothing.
    for (sqlite3_stmt* statement : {insertFrame_, findFrame_, earlierFirst_, insertReception_, findReception_})
        sqlite3_finalize(statement);
    sqlite3_close(db_);
}

// Another program's write lock is waited for in short naps, on the hooks' clock, and not at
// all once the archive is stopped.
int SqliteArchive::waitForLock(void* archive, int tries)
{
    // `archive` is the `this` that Open handed to sqlite3_busy_handler.
    auto* self = static_cast<SqliteArchive*>(archive);
    const qint64 now = self->hooks_.clock->SteadyMs();
    // A try count of 0 starts a new wait, so its start is taken then. Returning 0 makes SQLite
    // give up with SQLITE_BUSY, and returning 1 makes it try the lock again after the nap.
    if (tries == 0)
        self->lockedSinceMs_ = now;
    if (self->hooks_.stop.stop_requested() || now - self->lockedSinceMs_ >= BUSY_WAIT_MS)
        return 0;
    std::this_thread::sleep_for(LOCK_POLL);
    return 1;
}

// What will not pass by itself is a refusal: a file that is no database or cannot be
// written. A lock, a full disk, an I/O error or a stop may pass.
bool SqliteArchive::fail(const QString& what, QString& why)
{
    // A full disk in words of its own: SQLite calls it "database or disk is full" where its
    // pages did not fit, but "disk I/O error" where its shared-memory file could not grow.
    const int code = sqlite3_errcode(db_);
    const bool full = code == SQLITE_FULL || sqlite3_system_errno(db_) == ENOSPC;
    // refused_ marks errors that trying again will not clear. A full disk never counts as one,
    // whatever code SQLite gave with it.
    refused_ = !full && (code == SQLITE_NOTADB || code == SQLITE_CORRUPT || code == SQLITE_READONLY || code == SQLITE_CANTOPEN
                         || code == SQLITE_PERM || code == SQLITE_AUTH);
    QString reason = full ? QStringLiteral("its disk is full") : QString::fromUtf8(sqlite3_errmsg(db_));
    // The lock note follows SQLite's own message. For example, what "cannot write a frame" with
    // SQLITE_BUSY gives "cannot write a frame (database is locked: another program holds its
    // lock)".
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        reason += QStringLiteral(": another program holds its lock");
    why = QStringLiteral("%1 (%2)").arg(what, reason);
    // Always false, so callers can write `return ok || fail(...)`.
    return false;
}

bool SqliteArchive::refuse(const QString& reason, QString& why)
{
    // Unlike fail, it sets refused_ without looking at SQLite's last error. It is used where the
    // archive's content, not an error, rules the file out.
    refused_ = true;
    why = reason;
    return false;
}

// A file that is no database differs from one that could not be read just now.
bool SqliteArchive::failReading(QString& why)
{
    const int code = sqlite3_errcode(db_);
    // The wording is chosen by the last error code, and fail then judges whether the error is a
    // refusal.
    return fail(code == SQLITE_NOTADB || code == SQLITE_CORRUPT ? QStringLiteral("it cannot be read as a SQLite archive")
                                                                : QStringLiteral("it cannot be read"), why);
}

bool SqliteArchive::Execute(const char* sql, QString& why)
{
    // sqlite3_exec runs every statement in `sql`. On failure, the reason quotes the whole SQL
    // text.
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK || fail(QStringLiteral("%1 failed").arg(QLatin1String(sql)), why);
}

void SqliteArchive::RollBack()
{
    // Autocommit is off only inside an open transaction, so ROLLBACK is sent only when one is
    // open. SQLite may already have ended it after some errors.
    if (!sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool SqliteArchive::prepare(sqlite3_stmt*& statement, const QString& sql, QString& why)
{
    const QByteArray text = sql.toUtf8();
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be kept and run many times. An
    // error quotes only the first 40 characters of the SQL.
    return sqlite3_prepare_v3(db_, text.constData(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                              nullptr) == SQLITE_OK
        || fail(QStringLiteral("cannot prepare %1").arg(sql.left(40)), why);
}

bool SqliteArchive::Open(QString& why)
{
    configureSqliteOnce();
    // Parent folders are made first, so that SQLITE_OPEN_CREATE can make the file inside them.
    QDir().mkpath(QFileInfo(path_).absolutePath());
    const QByteArray path = QFile::encodeName(path_);
    sqlite3* db = nullptr;
    // SQLITE_OPEN_NOMUTEX gives the connection no lock of its own, so it must be used from one
    // thread at a time. sqlite3_interrupt, called by the stop callback, is the call SQLite
    // provides for use from another thread.
    const int opened = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    {
        std::lock_guard lock(handle_);
        // db_ is stored even when opening failed. SQLite usually hands back a handle anyway, so
        // fail can read its message and the destructor closes it.
        db_ = db;
    }
    if (opened != SQLITE_OK)
        return fail(QStringLiteral("cannot open it"), why);
    // SQLite opens a file it may not write for reading only, and would fail on the first write.
    if (sqlite3_db_readonly(db_, "main") == 1)
        return refuse(QStringLiteral("it is read-only: the file or its disk cannot be written"), why);
    // The handler is installed before the schema is read or made, so every wait for another
    // program's lock goes through waitForLock.
    sqlite3_busy_handler(db_, &SqliteArchive::waitForLock, this);
    if (!makeOrCheckSchema(why))
        return false;
    QString columns;
    // Four leading parameters, matching writeOne's binds: reception time, reception text, on-board
    // time and frame. Field k then gets ?(5+k). With a FIELD_COUNT of 2, this would give "?1, ?2,
    // ?3, ?4, ?5, ?6". TelemetryColumnList must name its columns in the same order.
    for (int k = 1; k <= 4 + FIELD_COUNT; ++k)
        columns += (k > 1 ? QStringLiteral(", ?") : QStringLiteral("?")) + QString::number(k);
    // INSERT OR IGNORE skips a frame that the table's constraints reject, and writeOne then finds
    // the existing row with findFrame_. The && chain stops at the first statement that fails to
    // prepare.
    return prepare(insertFrame_, QStringLiteral("INSERT OR IGNORE INTO telemetry (%1) VALUES (%2)").arg(TelemetryColumnList(), columns), why)
        && prepare(findFrame_, QStringLiteral("SELECT id, rx_time FROM telemetry WHERE frame = ?1"), why)
        && prepare(earlierFirst_, QStringLiteral("UPDATE telemetry SET rx_time = ?1, rx_text = ?2 WHERE id = ?3"), why)
        && prepare(insertReception_, QStringLiteral("INSERT OR IGNORE INTO reception (telemetry_id, station, rx_time, rx_text, "
                                                    "source, origin, %1) VALUES ($1, $2, $3, $4, $5, $6, %2)")
                                         .arg(OrbitSql::ColumnList(), numberedParameters(7, OrbitSql::COLUMN_COUNT)), why)
        && prepare(findReception_, QStringLiteral("SELECT id FROM reception WHERE telemetry_id = ?1 AND station = ?2 AND "
                                                  "rx_text = ?3 AND source = ?4 AND origin = ?5"), why);
}

// An empty database gets the schema. One that holds anything else than an archive this
// program can use is left as it is; the journal mode, which changes the file, is set only
// once it is known to be an archive.
bool SqliteArchive::makeOrCheckSchema(QString& why)
{
    // At most two passes. The first may make the schema, and the second then checks what is there.
    // A file still empty on the second pass has no vornak_archive table and is refused.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Statement tables;
        const QByteArray listTables = "SELECT name FROM sqlite_master WHERE type = 'table'";
        // A failure this early is reported as a file that cannot be read as a SQLite archive.
        if (sqlite3_prepare_v2(db_, listTables.constData(), -1, &tables.handle, nullptr) != SQLITE_OK)
            return failReading(why);
        QStringList names;
        int step;
        while ((step = sqlite3_step(tables.handle)) == SQLITE_ROW)
            names << columnString(tables.handle, 0);
        if (step != SQLITE_DONE)
            return failReading(why);
        // A file without tables is filled only after isUnclaimed has checked its marks.
        if (names.isEmpty() && attempt == 0) {
            if (!isUnclaimed(why))
                return false;
            // Made under the write lock: another program may be making it at the same time.
            Transaction transaction(*this, "BEGIN IMMEDIATE");
            // page_size is set before BEGIN, and it only changes a database that has no pages yet.
            if (!Execute(PAGE_SIZE, why) || !transaction.Begin(why))
                return false;
            Statement again;
            if (!prepare(again.handle, QStringLiteral("SELECT count(*) FROM sqlite_master"), why))
                return false;
            // Counted again under the write lock. If another program filled the file between the
            // first look and the lock, nothing is written here, and the second pass checks what it
            // made.
            const bool stillEmpty = sqlite3_step(again.handle) == SQLITE_ROW && sqlite3_column_int(again.handle, 0) == 0;
            QStringList statements = ArchiveSchemaStatements(SqlDialect::Sqlite);
            // The application id is written in the same transaction as the tables, so the file is
            // only marked as ours if its tables are made.
            statements << QStringLiteral("PRAGMA application_id = %1").arg(APPLICATION_ID);
            for (const QString& statement : stillEmpty ? statements : QStringList()) {
                if (!Execute(statement.toUtf8().constData(), why))
                    return false;
            }
            if (!transaction.Commit(why))
                return false;
            // The tables are listed again on the second pass, now as made under the lock.
            continue;
        }
        if (!names.contains(QStringLiteral("vornak_archive")))
            return refuse(QStringLiteral("it holds another program's tables; it is not used and left as it is"), why);
        int found = 0;
        if (!schemaVersion(found, why))
            return false;
        if (found > ARCHIVE_SCHEMA_VERSION)
            return refuse(QStringLiteral("it was made by a newer version of this program (archive schema %1; this one knows "
                                         "up to %2); it is not used and left as it is").arg(found).arg(ARCHIVE_SCHEMA_VERSION), why);
        // Runs the settings in order: write-ahead log, NORMAL syncing, cache, mapping, and an
        // upgrade only when the stored version is older. The && chain stops at the first setting
        // that fails.
        return Execute("PRAGMA journal_mode = WAL", why) && Execute("PRAGMA synchronous = NORMAL", why) && Execute(CACHE_SIZE, why)
            && Execute(MMAP_SIZE, why) && (found == ARCHIVE_SCHEMA_VERSION || upgradeSchema(why));
    }
    why = QStringLiteral("its tables could not be made");
    return false;
}

// A file without tables is ours to fill unless another program has claimed it already.
bool SqliteArchive::isUnclaimed(QString& why)
{
    // Both marks must be 0, except an application_id equal to this program's own. For example, a
    // user_version of 3 is refused with "(its user_version is 3)".
    for (const char* mark : {"application_id", "user_version"}) {
        Statement read;
        if (!prepare(read.handle, QStringLiteral("PRAGMA %1").arg(QLatin1String(mark)), why))
            return false;
        if (sqlite3_step(read.handle) != SQLITE_ROW)
            return failReading(why);
        const int value = sqlite3_column_int(read.handle, 0);
        if (value != 0 && !(value == APPLICATION_ID && qstrcmp(mark, "application_id") == 0))
            return refuse(QStringLiteral("another program has claimed it (its %1 is %2); it is not used and left as it is")
                              .arg(QLatin1String(mark)).arg(value), why);
    }
    return true;
}

// No read stays open afterwards: the journal mode changes outside of one. A version that
// cannot be read is no version at all: it must not pass for an old one.
bool SqliteArchive::schemaVersion(int& version, QString& why)
{
    Statement read;
    // max() over no rows still yields one row, holding NULL, so an empty vornak_archive table
    // lands in the refusal below and not as version 0.
    if (!prepare(read.handle, QStringLiteral("SELECT max(schema_version) FROM vornak_archive"), why))
        return false;
    const int step = sqlite3_step(read.handle);
    if (step != SQLITE_ROW)
        return fail(QStringLiteral("its schema version cannot be read"), why);
    // NULL, text or a real number in the column all count as no version.
    if (sqlite3_column_type(read.handle, 0) != SQLITE_INTEGER)
        return refuse(QStringLiteral("it holds no schema version; it is not used and left as it is"), why);
    version = sqlite3_column_int(read.handle, 0);
    return true;
}

// Under the write lock, from the version found then: another program may be upgrading it
// at the same time. An upgrade that fails leaves the archive as it was.
bool SqliteArchive::upgradeSchema(QString& why)
{
    int found = 0;
    Transaction transaction(*this, "BEGIN IMMEDIATE");
    // The version is read again inside the write transaction. If another program upgraded first,
    // `found` equals ARCHIVE_SCHEMA_VERSION and no statement runs.
    bool done = transaction.Begin(why) && schemaVersion(found, why);
    if (done && found < ARCHIVE_SCHEMA_VERSION) {
        // The upgrade statements start from `found`. `done &&` keeps the statements after a failed
        // one from running.
        for (const QString& statement : ArchiveUpgradeStatements(SqlDialect::Sqlite, found))
            done = done && Execute(statement.toUtf8().constData(), why);
    }
    if (done && transaction.Commit(why))
        return true;
    // The reason from the failing step follows the prefix.
    why = QStringLiteral("its schema could not be upgraded: ") + why;
    return false;
}

const QByteArray& SqliteArchive::Utf8Of::operator()(const QString& next)
{
    // The last text's UTF-8 is reused until the text changes, so a batch from one station converts
    // its name once. The isNull test covers the first call, whose `next` may equal the empty
    // default `text`. The returned reference changes on the next call with another text.
    if (next != text || utf8.isNull()) {
        text = next;
        utf8 = next.toUtf8();
    }
    return utf8;
}

// Stores the frame once, and one reception per frame, station, reception text, source and origin.
// receptionId receives the reception's row whether it was new or already there.
bool SqliteArchive::writeOne(const ArchiveEntry& entry, ArchiveWrite& added, qint64& receptionId, QString& why)
{
    const QByteArray rxText = entry.reception.text.toUtf8();
    const std::optional<qint64> rxMs = entry.reception.UtcMs();
    TelemetryRecord record;
    record.frame = entry.frame;
    // Only the frame is set in `record`, and the on-board time and field values below come from
    // it.
    const std::optional<QDateTime> obc = ObcTime(record);

    // Reset before binding, so the statement from the previous entry is finished and ready to run
    // again.
    sqlite3_stmt* insert = insertFrame_;
    sqlite3_reset(insert);
    bindInstant(insert, 1, rxMs);
    bindText(insert, 2, rxText);
    bindInstant(insert, 3, obc ? std::optional(obc->toMSecsSinceEpoch()) : std::nullopt);
    // SQLITE_STATIC binds without a copy. entry.frame stays alive until the step below has run.
    sqlite3_bind_blob(insert, 4, entry.frame.data(), BeaconFormat::FRAME_LENGTH, SQLITE_STATIC);
    // Field k goes to parameter 5 + k. For example, field 0 gets ?5.
    for (int k = 0; k < FIELD_COUNT; ++k)
        sqlite3_bind_double(insert, 5 + k, FieldValue(k, record));
    if (sqlite3_step(insert) != SQLITE_DONE)
        return fail(QStringLiteral("cannot write a frame"), why);

    qint64 telemetryId = 0;
    // One change means the frame was inserted. Zero means INSERT OR IGNORE kept an existing row.
    if (sqlite3_changes(db_) == 1) {
        telemetryId = sqlite3_last_insert_rowid(db_);
        ++added.newFrames;
    } else {
        sqlite3_reset(findFrame_);
        sqlite3_bind_blob(findFrame_, 1, entry.frame.data(), BeaconFormat::FRAME_LENGTH, SQLITE_STATIC);
        if (sqlite3_step(findFrame_) != SQLITE_ROW)
            return fail(QStringLiteral("cannot find an archived frame"), why);
        telemetryId = sqlite3_column_int64(findFrame_, 0);
        const std::optional<qint64> first = columnInstant(findFrame_, 1);
        sqlite3_reset(findFrame_);  // a statement left open would hold its read beyond the batch
        // An earlier reception becomes the frame's first. For example, a stored 12:00 is replaced
        // by a new 11:59, and a stored row without time takes any timed reception. A reception
        // without time never replaces one.
        if (rxMs && (!first || *rxMs < *first)) {
            sqlite3_reset(earlierFirst_);
            bindInstant(earlierFirst_, 1, rxMs);
            bindText(earlierFirst_, 2, rxText);
            sqlite3_bind_int64(earlierFirst_, 3, telemetryId);
            if (sqlite3_step(earlierFirst_) != SQLITE_DONE)
                return fail(QStringLiteral("cannot write a frame's first reception"), why);
        }
    }

    // Cached UTF-8, as these values repeat across a batch.
    const QByteArray& station = station_(entry.station);
    const QByteArray& source = source_(SourceName(entry.source));
    const QByteArray& origin = origin_(entry.origin);
    sqlite3_reset(insertReception_);
    sqlite3_bind_int64(insertReception_, 1, telemetryId);
    bindText(insertReception_, 2, station);
    bindInstant(insertReception_, 3, rxMs);
    bindText(insertReception_, 4, rxText);
    bindText(insertReception_, 5, source);
    bindText(insertReception_, 6, origin);
    // The Binder starts at $7, so the orbit values follow the six parameters above, matching
    // numberedParameters(7, COLUMN_COUNT) in Open.
    Binder orbit{insertReception_, 7};
    OrbitSql::BindOrbit(entry.orbit, orbit);
    if (sqlite3_step(insertReception_) != SQLITE_DONE)
        return fail(QStringLiteral("cannot write a reception"), why);
    if (sqlite3_changes(db_) == 1) {
        receptionId = sqlite3_last_insert_rowid(db_);
        ++added.newReceptions;
        return true;
    }
    // An existing reception is found by the same five values. Its reception time is not among
    // them, since the reception text is.
    sqlite3_reset(findReception_);
    sqlite3_bind_int64(findReception_, 1, telemetryId);
    bindText(findReception_, 2, station);
    bindText(findReception_, 3, rxText);
    bindText(findReception_, 4, source);
    bindText(findReception_, 5, origin);
    if (sqlite3_step(findReception_) != SQLITE_ROW)
        return fail(QStringLiteral("cannot find an archived reception"), why);
    receptionId = sqlite3_column_int64(findReception_, 0);
    // Reset so the lookup does not keep a read open beyond this entry.
    sqlite3_reset(findReception_);
    return true;
}

// Within a transaction; with `forTeam`, each alarm and new event is noted as waiting for the
// team archive.
bool SqliteArchive::writeJudged(const Judgements& judged, bool forTeam, QString& why)
{
    // Empty judgements prepare nothing.
    if (judged.Empty())
        return true;
    // Prepares the statement and, only with forTeam, the outbox note. Each row the statement
    // yields carries an id in column 0, and that id is queued in the outbox. Without forTeam, the
    // rows are stepped over until the statement is done.
    const auto run = [&](const char* sql, const auto& rows, const auto& bind, const char* note, const QString& what) {
        Statement statement;
        Statement noting;
        if (!prepare(statement.handle, QString::fromLatin1(sql), why) || (forTeam && !prepare(noting.handle, QString::fromLatin1(note), why)))
            return false;
        for (const auto& row : rows) {
            sqlite3_reset(statement.handle);
            Binder binder{statement.handle};
            bind(row, binder);
            int step;
            while ((step = sqlite3_step(statement.handle)) == SQLITE_ROW) {
                if (!forTeam)
                    continue;
                sqlite3_reset(noting.handle);
                sqlite3_bind_int64(noting.handle, 1, sqlite3_column_int64(statement.handle, 0));
                if (sqlite3_step(noting.handle) != SQLITE_DONE)
                    return fail(what, why);
            }
            if (step != SQLITE_DONE)
                return fail(what, why);
        }
        return true;
    };
    if (!run(JudgementSql::UPSERT_ALARM, judged.alarms, JudgementSql::BindAlarm<Binder>,
             "INSERT OR IGNORE INTO team_alarm_outbox (alarm_id) VALUES (?1)", QStringLiteral("cannot write an alarm"))
        || !run(JudgementSql::INSERT_EVENT, judged.events, JudgementSql::BindEvent<Binder>,
                "INSERT OR IGNORE INTO team_event_outbox (event_id) VALUES (?1)", QStringLiteral("cannot write an event")))
        return false;
    // Acknowledgements come after every alarm is written, so the alarm each one names is already
    // in the archive.
    for (const AlarmRow& alarm : judged.alarms) {
        if (alarm.acknowledgedMs && !acknowledge(alarm.field, alarm.firstFrame, *alarm.acknowledgedMs, alarm.acknowledgedBy, why))
            return false;
    }
    return true;
}

bool SqliteArchive::acknowledge(int field, const BeaconFrame& firstFrame, qint64 atMs, const QString& station, QString& why)
{
    Statement statement;
    if (!prepare(statement.handle, QString::fromLatin1(JudgementSql::ACKNOWLEDGE), why))
        return false;
    Binder binder{statement.handle};
    JudgementSql::BindAcknowledge(field, firstFrame, atMs, station, binder);
    return sqlite3_step(statement.handle) == SQLITE_DONE || fail(QStringLiteral("cannot acknowledge the alarm"), why);
}

bool SqliteArchive::Write(std::span<const ArchiveEntry> batch, ArchiveWrite& added, QString& why)
{
    // Every entry of the batch is written in one immediate transaction. A failure returns before
    // Commit, so the batch is not committed by this method.
    Transaction transaction(*this, "BEGIN IMMEDIATE");
    if (!transaction.Begin(why))
        return false;
    ArchiveWrite batchAdded;
    qint64 receptionId = 0;
    for (const ArchiveEntry& entry : batch) {
        if (!writeOne(entry, batchAdded, receptionId, why) || !writeJudged(entry.judged, false, why))
            return false;
    }
    if (!transaction.Commit(why))
        return false;
    // `added` grows only after the commit. A failed batch leaves the caller's counts as they were.
    added.newFrames += batchAdded.newFrames;
    added.newReceptions += batchAdded.newReceptions;
    return true;
}

// Writes like Write, and also queues each entry's reception for `target`. Its alarms and events
// are noted in their outboxes. A reception already queued for that target is ignored.
bool SqliteArchive::KeepForTeam(const QString& target, std::span<const ArchiveEntry> batch, QString& why)
{
    Statement keep;
    Transaction transaction(*this, "BEGIN IMMEDIATE");
    if (!prepare(keep.handle, QStringLiteral("INSERT OR IGNORE INTO team_outbox (reception_id, target) VALUES (?1, ?2)"), why)
        || !transaction.Begin(why))
        return false;
    const QByteArray targetText = target.toUtf8();
    ArchiveWrite added;
    qint64 receptionId = 0;
    for (const ArchiveEntry& entry : batch) {
        if (!writeOne(entry, added, receptionId, why) || !writeJudged(entry.judged, true, why))
            return false;
        sqlite3_reset(keep.handle);
        // receptionId comes from the writeOne just above, whether the reception was new or already
        // archived.
        sqlite3_bind_int64(keep.handle, 1, receptionId);
        bindText(keep.handle, 2, targetText);
        if (sqlite3_step(keep.handle) != SQLITE_DONE)
            return fail(QStringLiteral("cannot keep a reception for the team archive"), why);
    }
    return transaction.Commit(why);
}

bool SqliteArchive::CountWaiting(qint64& waiting, QString& why)
{
    Statement count;
    // DISTINCT, because one reception may be queued for several targets.
    if (!prepare(count.handle, QStringLiteral("SELECT count(DISTINCT reception_id) FROM team_outbox"), why))
        return false;
    if (sqlite3_step(count.handle) != SQLITE_ROW)
        return fail(QStringLiteral("cannot count the receptions kept for the team archive"), why);
    waiting = sqlite3_column_int64(count.handle, 0);
    return true;
}

// Reads up to `limit` queued receptions, lowest id first, with one row each however many targets
// queue them. `ids` and `entries` are appended in step, and the judgements of an entry are not
// read.
bool SqliteArchive::ReadOutbox(int limit, std::vector<qint64>& ids, std::vector<ArchiveEntry>& entries, QString& why)
{
    Statement read;
    if (!prepare(read.handle, QStringLiteral("SELECT o.reception_id, t.frame, r.rx_text, r.rx_time, r.station, r.source, r.origin, %1 "
                                            "FROM (SELECT DISTINCT reception_id FROM team_outbox ORDER BY reception_id LIMIT ?1) o "
                                            "JOIN reception r ON r.id = o.reception_id "
                                            "JOIN telemetry t ON t.id = r.telemetry_id ORDER BY o.reception_id")
                                  .arg(OrbitSql::ColumnList(QStringLiteral("r."))), why))
        return false;
    // SQLite treats a negative LIMIT as no limit.
    sqlite3_bind_int(read.handle, 1, limit);
    int step;
    while ((step = sqlite3_step(read.handle)) == SQLITE_ROW) {
        ids.push_back(sqlite3_column_int64(read.handle, 0));
        ArchiveEntry entry;
        entry.frame = columnFrame(read.handle, 1);
        entry.reception = Reception(columnString(read.handle, 2), columnInstant(read.handle, 3));
        entry.station = columnString(read.handle, 4);
        entry.source = SourceNamed(columnString(read.handle, 5));
        entry.origin = columnString(read.handle, 6);
        Reader orbit{read.handle, 7};
        entry.orbit = OrbitSql::ReadOrbit(orbit);
        entries.push_back(std::move(entry));
    }
    return step == SQLITE_DONE || fail(QStringLiteral("cannot read the receptions kept for the team archive"), why);
}

// Deletes every target's queue row for each id, all in one transaction.
bool SqliteArchive::Release(const std::vector<qint64>& ids, QString& why)
{
    Statement release;
    Transaction transaction(*this, "BEGIN IMMEDIATE");
    if (!prepare(release.handle, QStringLiteral("DELETE FROM team_outbox WHERE reception_id = ?1"), why) || !transaction.Begin(why))
        return false;
    for (const qint64 id : ids) {
        sqlite3_reset(release.handle);
        sqlite3_bind_int64(release.handle, 1, id);
        if (sqlite3_step(release.handle) != SQLITE_DONE)
            return fail(QStringLiteral("cannot forget a reception copied to the team archive"), why);
    }
    return transaction.Commit(why);
}

bool SqliteArchive::ReadFirstReceptions(const TimeRange& range, const std::function<void(const TelemetryRecord&)>& take,
                                        QString& why)
{
    // Unknown reception times last, and only for an open range.
    const QString sql = QStringLiteral("SELECT frame, rx_text, rx_time FROM telemetry%1 ORDER BY rx_time IS NULL, rx_time, id")
                            .arg(rangeCondition(range, range.IsOpen() ? QString() : QStringLiteral("rx_time IS NOT NULL")));
    Statement read;
    if (!prepare(read.handle, sql, why))
        return false;
    bindRange(read.handle, range);
    // One record is reused, and each row sets only its frame and reception.
    TelemetryRecord record;
    int step;
    while ((step = sqlite3_step(read.handle)) == SQLITE_ROW) {
        record.frame = columnFrame(read.handle, 0);
        record.reception = Reception(columnString(read.handle, 1), columnInstant(read.handle, 2));
        take(record);
    }
    return step == SQLITE_DONE || fail(QStringLiteral("cannot read the archived frames"), why);
}

// A range of some thousand rows is read through the reception time's index. A larger one is
// read in the table's own order and sorted here: a lookup of the row behind every index
// entry would take several times as long.
template <typename Row, typename MakeRow>
bool SqliteArchive::readInTimeOrder(const QString& columns, const TimeRange& range, std::vector<Row>& rows, MakeRow row, QString& why)
{
    // Rows without a reception time are never read.
    const QString where = rangeCondition(range, QStringLiteral("rx_time IS NOT NULL"));
    const auto read = [&](const QString& sql) {
        Statement statement;
        if (!prepare(statement.handle, sql, why))
            return false;
        bindRange(statement.handle, range);
        int step;
        while ((step = sqlite3_step(statement.handle)) == SQLITE_ROW) {
            // Rows whose time text ArchiveTimeMs cannot parse are skipped.
            if (const std::optional<qint64> ms = ArchiveTimeMs(columnText(statement.handle, 0)))
                rows.push_back(row(*ms, statement.handle));
        }
        return step == SQLITE_DONE || fail(QStringLiteral("cannot read the archive"), why);
    };
    // At most INDEXED_ROWS + 1 rows come in time order. If the extra row arrives, the range is
    // large, and these rows are dropped and read again below.
    if (!read(QStringLiteral("SELECT %1 FROM telemetry%2 ORDER BY rx_time, id LIMIT %3").arg(columns, where).arg(INDEXED_ROWS + 1)))
        return false;
    if (rows.size() <= INDEXED_ROWS)
        return true;
    rows.clear();
    // Room for every frame at once: a million rows grown step by step are copied twice over.
    Statement span;
    // The id span bounds how many rows the table holds. max() with 0 covers an empty table, where
    // the span is NULL and reads as 0.
    if (prepare(span.handle, QStringLiteral("SELECT max(id) - min(id) + 1 FROM telemetry"), why) && sqlite3_step(span.handle) == SQLITE_ROW)
        rows.reserve(static_cast<std::size_t>(std::max<qint64>(0, sqlite3_column_int64(span.handle, 0))));
    // NOT INDEXED makes SQLite scan the table in its own order instead of using an index.
    if (!read(QStringLiteral("SELECT %1 FROM telemetry NOT INDEXED%2").arg(columns, where)))
        return false;
    const auto earlier = [](const Row& a, const Row& b) { return a.utcMs < b.utcMs; };
    // The scan yields rows in id order, and stable_sort keeps that order among equal times, as the
    // indexed query's "ORDER BY rx_time, id" does. A range already in order is not sorted.
    if (!std::is_sorted(rows.begin(), rows.end(), earlier))
        std::stable_sort(rows.begin(), rows.end(), earlier);
    return true;
}

bool SqliteArchive::ReadField(int field, const TimeRange& range, FieldSeries& series, QString& why)
{
    struct Value {
        qint64 utcMs;
        double value;
    };
    std::vector<Value> values;
    const QString columns = QStringLiteral("rx_time, ") + FieldColumns().at(static_cast<std::size_t>(field));
    // Column 0 is the time and column 1 the chosen field.
    if (!readInTimeOrder(columns, range, values, [](qint64 ms, sqlite3_stmt* row) { return Value{ms, sqlite3_column_double(row, 1)}; }, why))
        return false;
    // Values are appended, so the series keeps what it held before.
    series.utcMs.reserve(series.utcMs.size() + values.size());
    series.values.reserve(series.values.size() + values.size());
    for (const Value& value : values) {
        series.utcMs.push_back(value.utcMs);
        series.values.push_back(value.value);
    }
    return true;
}

// Whole frames in order of time come from the time index alone. They are read once, not
// again and again as fields are: without the file's mapping, whose every page costs a fault
// the first time it is touched. The connection goes on without it.
bool SqliteArchive::ReadFrames(const TimeRange& range, const std::function<void(const BeaconFrame&, qint64 utcMs)>& take,
                               QString& why)
{
    if (!Execute("PRAGMA mmap_size = 0", why))
        return false;
    Statement read;
    if (!prepare(read.handle, QStringLiteral("SELECT rx_time, frame FROM telemetry%1 ORDER BY rx_time, id")
                                  .arg(rangeCondition(range, QStringLiteral("rx_time IS NOT NULL"))), why))
        return false;
    bindRange(read.handle, range);
    int step;
    while ((step = sqlite3_step(read.handle)) == SQLITE_ROW) {
        // Rows whose time text cannot be parsed are skipped.
        if (const std::optional<qint64> ms = ArchiveTimeMs(columnText(read.handle, 0)))
            take(columnFrame(read.handle, 1), *ms);
    }
    return step == SQLITE_DONE || fail(QStringLiteral("cannot read the archive"), why);
}

bool SqliteArchive::NewestReception(ReceptionSource source, qint64 notAfterMs, NewestUpTo& found, QString& why)
{
    Statement read;
    // One query gives both the newest reception time at or before notAfterMs and the count of
    // later ones for this source. Times 10, 20 and 30 with notAfterMs 25 give 20 and 1. With no
    // time at or before it, max is NULL and gives nullopt.
    if (!prepare(read.handle, QStringLiteral("SELECT max(rx_time) FILTER (WHERE rx_time <= ?2), count(*) FILTER (WHERE rx_time > ?2) "
                                             "FROM reception WHERE source = ?1"), why))
        return false;
    bindText(read.handle, 1, SourceName(source).toUtf8());
    bindInstant(read.handle, 2, notAfterMs);
    if (sqlite3_step(read.handle) != SQLITE_ROW)
        return fail(QStringLiteral("cannot read the newest reception"), why);
    found = {columnInstant(read.handle, 0), sqlite3_column_int64(read.handle, 1)};
    return true;
}

bool SqliteArchive::WriteJudgements(const Judgements& judged, bool replace, QString& why)
{
    Transaction transaction(*this, "BEGIN IMMEDIATE");
    if (!transaction.Begin(why))
        return false;
    // With `replace`, every judgement is cleared in the same transaction as the new ones are
    // written.
    for (const QString& statement : replace ? JudgementSql::ClearAll() : QStringList()) {
        if (!Execute(statement.toUtf8().constData(), why))
            return false;
    }
    return writeJudged(judged, false, why) && transaction.Commit(why);
}

bool SqliteArchive::readJudged(const TimeRange& range, bool keptForTeam, Judgements& judged, QString& why)
{
    // The bounds are bound in order, since first and until second, matching the SQL that
    // SelectAlarms and SelectEvents build from the same two flags. A row for which `row` gives
    // nothing is skipped.
    const auto read = [&](const QString& sql, auto& rows, const auto& row, const QString& what) {
        Statement statement;
        if (!prepare(statement.handle, sql, why))
            return false;
        Binder binder{statement.handle};
        if (range.sinceMs)
            binder.Instant(range.sinceMs);
        if (range.untilMs)
            binder.Instant(range.untilMs);
        int step;
        while ((step = sqlite3_step(statement.handle)) == SQLITE_ROW) {
            Reader reader{statement.handle};
            if (const auto made = row(reader))
                rows.push_back(*made);
        }
        return step == SQLITE_DONE || fail(what, why);
    };
    const bool since = range.sinceMs.has_value();
    const bool until = range.untilMs.has_value();
    return read(JudgementSql::SelectAlarms(since, until, keptForTeam), judged.alarms, JudgementSql::ReadAlarm<Reader>,
                QStringLiteral("cannot read the alarms"))
        && read(JudgementSql::SelectEvents(since, until, keptForTeam), judged.events, JudgementSql::ReadEvent<Reader>,
                QStringLiteral("cannot read the events"));
}

bool SqliteArchive::ReadJudgements(const TimeRange& range, Judgements& judged, QString& why)
{
    return readJudged(range, false, judged, why);
}

bool SqliteArchive::Acknowledge(int field, const BeaconFrame& firstFrame, qint64 atMs, const QString& station, QString& why)
{
    return acknowledge(field, firstFrame, atMs, station, why);
}

bool SqliteArchive::ReadJudgementOutbox(Judgements& judged, QString& why)
{
    // An empty range with keptForTeam reads everything still queued for the team archive.
    return readJudged({}, true, judged, why);
}

bool SqliteArchive::ReleaseJudgements(QString& why)
{
    Transaction transaction(*this, "BEGIN IMMEDIATE");
    // Both outboxes are emptied in one transaction.
    return transaction.Begin(why) && Execute("DELETE FROM team_alarm_outbox", why) && Execute("DELETE FROM team_event_outbox", why)
        && transaction.Commit(why);
}

bool SqliteArchive::AddTles(std::span<const TleSet> sets, const QString& source, qint64 receivedMs, qint64& added, QString& why)
{
    Statement insert;
    Transaction transaction(*this, "BEGIN IMMEDIATE");
    if (!prepare(insert.handle, QString::fromLatin1(OrbitSql::INSERT_TLE), why) || !transaction.Begin(why))
        return false;
    qint64 count = 0;
    for (const TleSet& set : sets) {
        sqlite3_reset(insert.handle);
        Binder binder{insert.handle};
        OrbitSql::BindTle(set, source, receivedMs, binder);
        int step;
        // Every row the insert yields counts as one added set. `added` is set only after the
        // commit.
        while ((step = sqlite3_step(insert.handle)) == SQLITE_ROW)
            ++count;
        if (step != SQLITE_DONE)
            return fail(QStringLiteral("cannot write an element set"), why);
    }
    if (!transaction.Commit(why))
        return false;
    added = count;
    return true;
}

bool SqliteArchive::ReadTles(std::vector<TleSet>& sets, QString& why)
{
    Statement read;
    if (!prepare(read.handle, QString::fromLatin1(OrbitSql::SELECT_TLES), why))
        return false;
    std::string text;
    int step;
    while ((step = sqlite3_step(read.handle)) == SQLITE_ROW) {
        // Each row adds its three columns as three lines, so two sets give six lines for
        // ArchivedTles to parse.
        for (int column = 0; column < 3; ++column)
            text.append(columnText(read.handle, column).data(), static_cast<std::size_t>(columnText(read.handle, column).size())) += '\n';
    }
    if (step != SQLITE_DONE)
        return fail(QStringLiteral("cannot read the element sets"), why);
    sets = OrbitSql::ArchivedTles(text);
    return true;
}

// Every timed reception in the range is read first and placed through `place`, and only then
// updated, all in one transaction. `updated` counts every timed reception read, including those
// for which `place` gave no orbit.
bool SqliteArchive::UpdateOrbit(const TimeRange& range, const PlaceReception& place, qint64& updated, QString& why)
{
    struct Placed {
        qint64 id;
        std::optional<OrbitPoint> orbit;
    };
    std::vector<Placed> placed;
    Statement read;
    Statement write;
    Transaction transaction(*this, "BEGIN IMMEDIATE");
    if (!prepare(read.handle, QStringLiteral("SELECT id, rx_time, source, station FROM reception%1")
                                  .arg(rangeCondition(range, QStringLiteral("rx_time IS NOT NULL"))), why)
        || !prepare(write.handle, QStringLiteral("UPDATE reception SET %1 WHERE id = $%2").arg(OrbitSql::Assignments()).arg(OrbitSql::COLUMN_COUNT + 1), why)
        || !transaction.Begin(why))
        return false;
    bindRange(read.handle, range);
    int step;
    // The read completes before any update touches the same table.
    while ((step = sqlite3_step(read.handle)) == SQLITE_ROW) {
        if (const std::optional<qint64> ms = columnInstant(read.handle, 1))
            placed.push_back({sqlite3_column_int64(read.handle, 0),
                              place(*ms, SourceNamed(columnString(read.handle, 2)), columnString(read.handle, 3))});
    }
    if (step != SQLITE_DONE)
        return fail(QStringLiteral("cannot read the receptions"), why);
    for (const Placed& one : placed) {
        sqlite3_reset(write.handle);
        Binder binder{write.handle};
        OrbitSql::BindOrbit(one.orbit, binder);
        binder.Integer(one.id);
        if (sqlite3_step(write.handle) != SQLITE_DONE)
            return fail(QStringLiteral("cannot write where the satellite was"), why);
    }
    if (!transaction.Commit(why))
        return false;
    updated = static_cast<qint64>(placed.size());
    return true;
}
