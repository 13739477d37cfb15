#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include "support/Fixtures.h"

namespace {

// Every sample and fixture decodes to exactly the bytes it always did: the digests in
// decoded-outputs.sha256 were taken from the decoder's table and JSON Lines, in the C locale
// and in one with a decimal comma, file by file and all the files in one run.
TEST(DecodedOutputs, EverySampleAndFixtureDecodesToTheSameBytes)
{
    const QStringList inputs = {
        QStringLiteral(VORNAK_SAMPLES "/2022-01-26_vornak.kss"), QStringLiteral(VORNAK_SAMPLES "/pass-numeric-timestamps.kss"),
        QStringLiteral(VORNAK_SAMPLES "/satnogs-export.csv"),    fixture(QStringLiteral("decode-pass.kss")),
        fixture(QStringLiteral("decode-export.csv")),            fixture(QStringLiteral("all-bytes.kss")),
        fixture(QStringLiteral("all-bytes.csv")),
    };
    const QList<QByteArray> expected = fileBytes(fixture(QStringLiteral("decoded-outputs.sha256"))).trimmed().split('\n');
    ASSERT_EQ(expected.size(), 32);
    for (const QByteArray& line : expected) {
        // "<sha256>  <locale> <format> <file name, or all-inputs>"
        const QList<QByteArray> parts = line.simplified().split(' ');
        ASSERT_EQ(parts.size(), 4) << line.toStdString();
        SCOPED_TRACE(line.toStdString());
        QStringList arguments = {QStringLiteral("--output-format"), QString::fromLatin1(parts[2])};
        for (const QString& input : inputs) {
            if (parts[3] == "all-inputs" || input.endsWith(u'/' + QString::fromLatin1(parts[3])))
                arguments << input;
        }
        ASSERT_GT(arguments.size(), 2);
        QProcess decoder;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(parts[1]));
        decoder.setProcessEnvironment(environment);
        decoder.start(QStringLiteral(VORNAK_DECODE), arguments);
        ASSERT_TRUE(decoder.waitForFinished(30000));
        EXPECT_EQ(decoder.exitCode(), 0) << decoder.readAllStandardError().toStdString();
        EXPECT_EQ(QCryptographicHash::hash(decoder.readAllStandardOutput(), QCryptographicHash::Sha256).toHex(), parts[0]);
    }
}

} // namespace
