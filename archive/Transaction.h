#pragma once

#include <QString>

// What a transaction needs of a database connection, SQLite's or PostgreSQL's.
class SqlSession {
public:
    // Runs one statement; false, with why, when it failed.
    virtual bool Execute(const char* sql, QString& why) = 0;
    // Ends whatever transaction is open on the connection, keeping nothing of it.
    virtual void RollBack() = 0;

protected:
    ~SqlSession() = default;
};

// One transaction on a connection: begun by Begin, kept by Commit, and rolled back on every
// other path out of its scope. A COMMIT that fails is rolled back on the same connection,
// so that the connection never stays inside a transaction that can no longer commit.
class Transaction {
public:
    explicit Transaction(SqlSession& session, const char* begin = "BEGIN");
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool Begin(QString& why);
    bool Commit(QString& why);

private:
    SqlSession& session_;
    const char* begin_;
    bool open_ = false;
};
