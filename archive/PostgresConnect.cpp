#include "archive/PostgresConnect.h"

#include <poll.h>

#include <chrono>
#include <vector>

#include <libpq-fe.h>

#include <QRegularExpression>
#include <QStringList>

namespace {

// Earlier keywords give way to the URI's own, later ones win over it: the URI's time
// limits over ours, and our encoding over the URI's, as rows are sent in UTF-8.
const std::vector<std::pair<const char*, const char*>> DEFAULTS{
    {"connect_timeout", "10"},   {"keepalives", "1"},       {"keepalives_idle", "60"},
    {"keepalives_interval", "10"}, {"keepalives_count", "6"}, {"tcp_user_timeout", "150000"},
    {"fallback_application_name", "vornak"},
};
constexpr int SLICE_MS = 100;

// The connection's keywords and values, with `extra` after the URI.
struct Keywords {
    std::vector<const char*> keys;
    std::vector<const char*> values;
};

Keywords keywordsFor(const QByteArray& uri, const QByteArray& hostaddr)
{
    Keywords k;
    for (const auto& [key, value] : DEFAULTS) {
        k.keys.push_back(key);
        k.values.push_back(value);
    }
    k.keys.push_back("dbname");
    k.values.push_back(uri.constData());
    k.keys.push_back("client_encoding");
    k.values.push_back("UTF8");
    if (!hostaddr.isEmpty()) {
        k.keys.push_back("hostaddr");
        k.values.push_back(hostaddr.constData());
    }
    k.keys.push_back(nullptr);
    k.values.push_back(nullptr);
    return k;
}

pg_conn* start(const QByteArray& uri, const QByteArray& hostaddr = {})
{
    const Keywords k = keywordsFor(uri, hostaddr);
    return PQconnectStartParams(k.keys.data(), k.values.data(), 1);
}

// A connection that fails before it has tried any server either has options libpq will not
// take or names a host that cannot be looked up just now. Started again at a numeric
// address for every host, which needs no lookup, it tells which.
bool optionsAreMalformed(const QByteArray& uri)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(uri.constData(), &error);
    PQfreemem(error);
    if (!options)
        return true;
    int hosts = 1;
    for (const PQconninfoOption* option = options; option->keyword; ++option) {
        if (qstrcmp(option->keyword, "host") == 0 && option->val)
            hosts = static_cast<int>(QByteArray(option->val).count(',')) + 1;
    }
    PQconninfoFree(options);
    QByteArrayList addresses;
    for (int i = 0; i < hosts; ++i)
        addresses << "127.0.0.1";
    pg_conn* probe = start(uri, addresses.join(','));
    const bool malformed = PQstatus(probe) == CONNECTION_BAD;
    PQfinish(probe);
    return malformed;
}

int timeoutSeconds(pg_conn* conn)
{
    int seconds = 10;
    PQconninfoOption* options = PQconninfo(conn);
    for (const PQconninfoOption* option = options; option && option->keyword; ++option) {
        if (qstrcmp(option->keyword, "connect_timeout") == 0 && option->val)
            seconds = QByteArray(option->val).toInt();
    }
    PQconninfoFree(options);
    // As libpq: none or 0 is no limit, and less than 2 s is 2 s.
    return seconds <= 0 ? 0 : std::max(seconds, 2);
}

PostgresConnection failed(pg_conn* conn, bool refused, const QString& why)
{
    PQfinish(conn);
    return {nullptr, refused, why};
}

} // namespace

bool PostgresRefuses(const QByteArray& sqlState)
{
    return sqlState.startsWith("28") || sqlState.startsWith("42") || sqlState == "3D000" || sqlState.startsWith("0A");
}

PostgresError ParsePostgresError(const QString& verbose)
{
    // After the severity ("FATAL:  28P01: ..."): five letters and digits, at least one a digit.
    static const QRegularExpression state(QStringLiteral(":\\s+(?=[A-Z]*[0-9])([0-9A-Z]{5}):\\s"));
    static const QRegularExpression location(QStringLiteral("(^|\\n)LOCATION:[^\\n]*"));
    PostgresError error;
    QString message = verbose;
    message.remove(location);
    QRegularExpressionMatch last;
    for (auto match = state.globalMatch(message); match.hasNext();)
        last = match.next();
    if (last.hasMatch()) {
        error.sqlState = last.captured(1).toLatin1();
        message.replace(last.capturedStart(1), last.capturedLength(1) + 1, QString());
    }
    error.message = message.simplified();
    return error;
}

PostgresConnection ConnectToPostgres(const QString& uri, const std::stop_token& stop)
{
    const QByteArray text = uri.toUtf8();
    pg_conn* conn = start(text);
    if (!conn)
        return {nullptr, false, QStringLiteral("out of memory")};
    if (PQstatus(conn) == CONNECTION_BAD) {
        const QString why = QString::fromUtf8(PQerrorMessage(conn)).simplified();
        return failed(conn, optionsAreMalformed(text), why);
    }
    // The server's refusals come with their SQLSTATE.
    PQsetErrorVerbosity(conn, PQERRORS_VERBOSE);
    const int timeout = timeoutSeconds(conn);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout);
    PostgresPollingStatusType polled = PGRES_POLLING_WRITING;
    while (polled != PGRES_POLLING_OK && polled != PGRES_POLLING_FAILED) {
        if (stop.stop_requested())
            return failed(conn, false, QStringLiteral("stopped before it was connected"));
        if (timeout > 0 && std::chrono::steady_clock::now() >= deadline)
            return failed(conn, false, QStringLiteral("no answer within %1 s").arg(timeout));
        pollfd socket{PQsocket(conn), static_cast<short>(polled == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        if (::poll(&socket, 1, SLICE_MS) == 0)
            continue;
        polled = PQconnectPoll(conn);
    }
    if (polled == PGRES_POLLING_FAILED) {
        const PostgresError error = ParsePostgresError(QString::fromUtf8(PQerrorMessage(conn)));
        return failed(conn, PostgresRefuses(error.sqlState) || PQconnectionNeedsPassword(conn), error.message);
    }
    PQsetErrorVerbosity(conn, PQERRORS_DEFAULT);
    return {conn, false, {}};
}
