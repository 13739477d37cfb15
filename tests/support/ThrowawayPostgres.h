#pragma once

#include <algorithm>
#include <optional>

#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// One connection to a PostgreSQL server, for what a test does beside the code it tests:
// making databases, holding locks, ending sessions, reading what was written.
class PostgresSession {
public:
    explicit PostgresSession(const QString& uri) : conn_(PQconnectdb(uri.toUtf8().constData())) {}
    ~PostgresSession() { PQfinish(conn_); }
    PostgresSession(const PostgresSession&) = delete;
    PostgresSession& operator=(const PostgresSession&) = delete;

    bool IsOpen() const { return PQstatus(conn_) == CONNECTION_OK; }
    QString Error() const { return QString::fromUtf8(PQerrorMessage(conn_)).simplified(); }

    // Runs the statements; false when one failed.
    bool Run(const QString& sql)
    {
        PGresult* result = PQexec(conn_, sql.toUtf8().constData());
        const bool ran = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
        PQclear(result);
        return ran;
    }

    // The first column of every row, as text (NULL as an empty text); none when it failed.
    std::optional<QStringList> Column(const QString& sql)
    {
        PGresult* result = PQexec(conn_, sql.toUtf8().constData());
        std::optional<QStringList> column;
        if (PQresultStatus(result) == PGRES_TUPLES_OK) {
            column.emplace();
            for (int row = 0; row < PQntuples(result); ++row)
                *column << QString::fromUtf8(PQgetvalue(result, row, 0));
        }
        PQclear(result);
        return column;
    }

    // The first row's first value as text; an empty text when there is none.
    QString Value(const QString& sql)
    {
        const std::optional<QStringList> column = Column(sql);
        return column && !column->isEmpty() ? column->front() : QString();
    }

private:
    PGconn* conn_;
};

// A PostgreSQL server of a test's own: a new cluster in a temporary folder, made by initdb
// and run by pg_ctl from Debian's postgresql package, listening on a Unix socket in that
// folder and on no TCP port. As root, the server runs as the postgres system user, as
// initdb refuses root. Stop() and Start() take it away and bring it back, as an
// administrator would; Problem() says why there is none.
class ThrowawayPostgres {
public:
    ThrowawayPostgres()
    {
        if (findPrograms() && makeFolder() && initialise())
            Start();
    }
    ~ThrowawayPostgres()
    {
        if (running_)
            pgCtl({QStringLiteral("stop"), QStringLiteral("-m"), QStringLiteral("immediate")});
    }
    ThrowawayPostgres(const ThrowawayPostgres&) = delete;
    ThrowawayPostgres& operator=(const ThrowawayPostgres&) = delete;

    const QString& Problem() const { return problem_; }
    QString SocketFolder() const { return folder_.path(); }

    // postgresql://USER@/DATABASE?host=FOLDER
    QString Uri(const QString& database, const QString& user = QStringLiteral("postgres")) const
    {
        return QStringLiteral("postgresql://%1@/%2?host=%3").arg(user, database, SocketFolder());
    }

    // pg_ctl waits until the server takes connections, or has ended every session.
    bool Start()
    {
        running_ = pgCtl({QStringLiteral("start"), QStringLiteral("-l"), logPath()});
        if (!running_)
            problem_ = QStringLiteral("the server did not start: %1").arg(QString::fromLocal8Bit(ServerLog()));
        return running_;
    }
    bool Stop()
    {
        running_ = !pgCtl({QStringLiteral("stop"), QStringLiteral("-m"), QStringLiteral("fast")});
        return !running_;
    }

    // From the next Start on, listens on TCP at `address` (port 5432) too, and lets everyone
    // in from there. The server listens in the network namespace of the thread that starts it.
    bool ListenOn(const QString& address)
    {
        QFile settings(QDir(dataPath()).filePath(QStringLiteral("postgresql.conf")));
        QFile rules(QDir(dataPath()).filePath(QStringLiteral("pg_hba.conf")));
        return settings.open(QIODevice::Append)
            && settings.write(QStringLiteral("\nlisten_addresses = '%1'\n").arg(address).toUtf8()) > 0
            && rules.open(QIODevice::Append) && rules.write("host all all 0.0.0.0/0 trust\n") > 0;
    }

    // Who may come in over TCP from now on: everyone ("trust"), or no one ("reject"); the
    // sessions already in are ended when no one may. Unix sockets stay open to all.
    bool LetInOverTcp(bool letIn)
    {
        QFile rules(QDir(dataPath()).filePath(QStringLiteral("pg_hba.conf")));
        const QByteArray method = letIn ? "trust" : "reject";
        if (!rules.open(QIODevice::WriteOnly | QIODevice::Truncate) || rules.write("local all all trust\nhost all all 0.0.0.0/0 " + method + "\n") < 0)
            return false;
        rules.close();
        if (!pgCtl({QStringLiteral("reload")}))
            return false;
        PostgresSession admin(Uri(QStringLiteral("postgres")));
        return letIn || admin.Run(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE client_addr IS NOT NULL"));
    }

    // A new database, owned by `owner` (a role made first where it is not the superuser).
    bool CreateDatabase(const QString& name, const QString& owner = QStringLiteral("postgres"))
    {
        PostgresSession admin(Uri(QStringLiteral("postgres")));
        return admin.Run(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(name, owner));
    }

    // A role that logs in only with its password (scram-sha-256), and a database of its own
    // of the same name; everyone else comes in without one. Restarts the server, so that
    // the rule holds once this returns.
    bool AddPasswordRole(const QString& role, const QString& password)
    {
        {
            PostgresSession admin(Uri(QStringLiteral("postgres")));
            if (!admin.Run(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(role, password)))
                return false;
        }
        QFile rules(QDir(dataPath()).filePath(QStringLiteral("pg_hba.conf")));
        if (!rules.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || rules.write(QStringLiteral("local all %1 scram-sha-256\nlocal all all trust\n").arg(role).toUtf8()) < 0)
            return false;
        rules.close();
        return CreateDatabase(role, role) && Stop() && Start();
    }

    // The end of the server's log, for a failing test's message.
    QByteArray ServerLog() const
    {
        QFile log(logPath());
        return log.open(QIODevice::ReadOnly) ? log.readAll().right(2000) : QByteArray();
    }

private:
    QString dataPath() const { return QDir(SocketFolder()).filePath(QStringLiteral("data")); }
    QString logPath() const { return QDir(SocketFolder()).filePath(QStringLiteral("server.log")); }
    static bool isRoot() { return ::geteuid() == 0; }

    // The newest PostgreSQL installed as Debian installs it.
    bool findPrograms()
    {
        QDir versions(QStringLiteral("/usr/lib/postgresql"));
        QStringList names = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCollator numeric;
        numeric.setNumericMode(true);
        std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) { return numeric.compare(a, b) > 0; });
        for (const QString& version : names) {
            const QString bin = versions.filePath(version + QStringLiteral("/bin"));
            if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/pg_ctl"))) {
                bin_ = bin;
                return true;
            }
        }
        problem_ = QStringLiteral("no PostgreSQL server is installed (Debian's postgresql package)");
        return false;
    }

    // In /tmp, whatever TMPDIR says: the socket's path must stay short, and the postgres
    // user must reach it.
    bool makeFolder()
    {
        if (!folder_.isValid()) {
            problem_ = QStringLiteral("no temporary folder for the server");
            return false;
        }
        if (!isRoot())
            return true;
        const passwd* postgres = ::getpwnam("postgres");
        if (!postgres || ::chown(QFile::encodeName(SocketFolder()).constData(), postgres->pw_uid, postgres->pw_gid) != 0) {
            problem_ = QStringLiteral("no postgres system user to run the server as");
            return false;
        }
        return true;
    }

    bool initialise()
    {
        QString output;
        if (!run(QStringLiteral("initdb"), {QStringLiteral("-D"), dataPath(), QStringLiteral("-E"), QStringLiteral("UTF8"),
                                            QStringLiteral("--locale=C"), QStringLiteral("-A"), QStringLiteral("trust"),
                                            QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("--no-sync")},
                 output)) {
            problem_ = QStringLiteral("initdb failed: %1").arg(output);
            return false;
        }
        QFile settings(QDir(dataPath()).filePath(QStringLiteral("postgresql.conf")));
        const QString lines = QStringLiteral("\nlisten_addresses = ''\nunix_socket_directories = '%1'\n"
                                             "max_connections = 40\nshared_buffers = 32MB\n").arg(SocketFolder());
        if (!settings.open(QIODevice::Append) || settings.write(lines.toUtf8()) < 0) {
            problem_ = QStringLiteral("cannot write the server's settings");
            return false;
        }
        return true;
    }

    bool pgCtl(QStringList arguments)
    {
        arguments << QStringLiteral("-D") << dataPath() << QStringLiteral("-w") << QStringLiteral("-t") << QStringLiteral("120");
        QString output;
        return run(QStringLiteral("pg_ctl"), arguments, output);
    }

    // One of the server's programs, as the postgres user where we are root.
    bool run(const QString& program, const QStringList& arguments, QString& output) const
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        const QString path = bin_ + u'/' + program;
        if (isRoot())
            process.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), path} + arguments);
        else
            process.start(path, arguments);
        const bool finished = process.waitForFinished(180000);
        output = QString::fromLocal8Bit(process.readAll()).simplified();
        return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    QTemporaryDir folder_{QStringLiteral("/tmp/vornak-pg-XXXXXX")};
    QString bin_;
    QString problem_;
    bool running_ = false;
};
