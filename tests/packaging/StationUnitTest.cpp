#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "support/ProgramRun.h"

namespace {

const QString UNIT = QStringLiteral(VORNAK_PACKAGING "/vornak-station.service");

// The service as a Debian 12 system holds it: the system's units, the unit installed
// beside them and the program in /usr/bin.
class StationUnit : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        const QString units = root.filePath(QStringLiteral("lib/systemd/system"));
        ASSERT_TRUE(QDir().mkpath(units) && QDir().mkpath(root.filePath(QStringLiteral("usr/bin"))));
        const ProgramRun copied = RunProgram(QStringLiteral("cp"), QStringList{"-a", "/lib/systemd/system/.", units});
        ASSERT_EQ(copied.status, 0) << "the system's units (package systemd): " << copied.err.toStdString();
        ASSERT_TRUE(QFile::copy(UNIT, units + QStringLiteral("/vornak-station.service")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VORNAK_DECODE), root.filePath(QStringLiteral("usr/bin/vornak-decode"))));
    }

    QTemporaryDir root;
};

// Every directive known and well formed, the program there, the dependencies found.
TEST_F(StationUnit, VerifiesClean)
{
    const ProgramRun verified = RunProgram(QStringLiteral("systemd-analyze"),
                             QStringList{"verify", "--man=no", "--root=" + root.path(), "vornak-station.service"});
    EXPECT_EQ(verified.status, 0) << verified.err.toStdString();
    EXPECT_EQ(verified.err, QString());
    EXPECT_EQ(verified.out, QByteArray());
}

// A network daemon hardened as one: systemd rates its exposure 2.0 or lower, "OK".
TEST_F(StationUnit, ExposureIsRatedOk)
{
    const ProgramRun rated = RunProgram(QStringLiteral("systemd-analyze"), QStringList{"security", "--offline=true", "--threshold=20", UNIT});
    const QString output = QString::fromUtf8(rated.out) + rated.err;
    EXPECT_EQ(rated.status, 0) << output.toStdString();
    const QRegularExpressionMatch overall =
        QRegularExpression(QStringLiteral("Overall exposure level for vornak-station.service: (\\d+\\.\\d) (\\w+)")).match(output);
    ASSERT_TRUE(overall.hasMatch()) << output.toStdString();
    EXPECT_LE(overall.captured(1).toDouble(), 2.0) << output.toStdString();
    EXPECT_EQ(overall.captured(2), QStringLiteral("OK"));
}

} // namespace
