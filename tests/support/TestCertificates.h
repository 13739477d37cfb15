/*
 * Runs three openssl steps in order, each starting only if the one before succeeded: make the
 * authority, make the server's key and request, then sign that request. Made() reports whether all
 * three succeeded. Every file has a fixed name in one temporary folder, which goes away with the
 * object.
 */
#pragma once

#include <QDebug>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// A certificate authority of the test's own and a server certificate it signed for
// 127.0.0.1, made with the openssl command in a folder of their own.
class TestCertificates {
public:
    TestCertificates()
    {
        // The authority's key and certificate must exist before the server's request can be
        // signed; && stops at the first failing step and leaves made_ false.
        made_ = openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Test CA",
                         "-keyout", Path("ca.key"), "-out", CaFile()})
                && openssl({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", KeyFile(),
                            "-out", Path("server.csr")})
                && openssl({"x509", "-req", "-in", Path("server.csr"), "-CA", CaFile(), "-CAkey", Path("ca.key"),
                            "-CAcreateserial", "-days", "2", "-extfile", extensions(), "-out", CertificateFile()});
    }

    bool Made() const { return made_; }
    QString Path(const char* name) const { return folder_.filePath(QLatin1String(name)); }
    QString CaFile() const { return Path("ca.crt"); }
    QString CertificateFile() const { return Path("server.crt"); }
    QString KeyFile() const { return Path("server.key"); }

private:
    bool openssl(const QStringList& arguments) const
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("openssl"), arguments);
        // A step counts as done only if openssl finishes within 60 seconds, exits normally and
        // returns 0.
        const bool done = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        if (!done)
            qWarning().noquote() << "openssl" << arguments.join(u' ') << "failed:" << process.readAll();
        return done;
    }
    // The server's address as a name its clients check it by.
    QString extensions() const
    {
        const QString path = Path("server.ext");
        QFile file(path);
        // The path is returned even when the file could not be written.
        if (file.open(QIODevice::WriteOnly))
            file.write("subjectAltName = IP:127.0.0.1\n");
        return path;
    }

    QTemporaryDir folder_;
    bool made_ = false;
};
