#pragma once

#include <sqlite3.h>

#include <QByteArray>
#include <QFile>
#include <QString>

// One number read from a SQLite archive with SQL, as a user of it would; -1 while it cannot
// be read.
inline qint64 queryNumber(const QString& archive, const QByteArray& sql)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(archive).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr);
    const qint64 value = statement && sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

// Runs SQL on a SQLite file as another program would; what SQLite said when it failed, else
// an empty text.
inline QString executeSql(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    QString error;
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK || sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_close(db);
    return error;
}

// Another program's write lock on a SQLite file, held from Hold until Release (or the end):
// `sqlite3` with BEGIN EXCLUSIVE, say.
class SqliteLockHolder {
public:
    explicit SqliteLockHolder(const QString& file)
    {
        sqlite3_open(QFile::encodeName(file).constData(), &db_);
    }
    ~SqliteLockHolder()
    {
        Release();
        sqlite3_close(db_);
    }
    SqliteLockHolder(const SqliteLockHolder&) = delete;
    SqliteLockHolder& operator=(const SqliteLockHolder&) = delete;

    bool Hold() { return sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK; }
    void Release()
    {
        if (!sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }

private:
    sqlite3* db_ = nullptr;
};
