#pragma once

#include <stop_token>

#include <QString>

struct pg_conn;

// A connection to a PostgreSQL server, made with the program's time limits where the URI
// sets none: 10 s to connect; TCP keepalive probing a silent connection after 60 s, then
// every 10 s, giving it up after 6 unanswered probes; and 150 s for sent data to be
// acknowledged (tcp_user_timeout), so that a server whose host vanished is noticed within
// about 2.5 minutes even in the middle of a call. It is made in short waits, so that a stop
// ends it at once.
struct PostgresConnection {
    pg_conn* conn = nullptr;  // the caller's to finish; null when it failed
    bool refused = false;     // the failure will not cure itself (see PostgresRefuses)
    QString why;
};

PostgresConnection ConnectToPostgres(const QString& uri, const std::stop_token& stop);

// Whether an error of this SQLSTATE will not cure itself: a login or right refused (28,
// 42), a database that does not exist (3D000), a feature the server lacks (0A).
bool PostgresRefuses(const QByteArray& sqlState);

// A server's error as libpq words it verbosely ("FATAL:  28P01: password ...\nLOCATION: ...")
// split into its SQLSTATE and the message without it.
struct PostgresError {
    QByteArray sqlState;
    QString message;
};
PostgresError ParsePostgresError(const QString& verbose);
