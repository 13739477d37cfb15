#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "core/FieldTable.h"
#include "support/EventLoop.h"
#include "support/Fixtures.h"
#include "support/KissBeacons.h"

namespace {

// vornak-decode with `input` on its standard input and `locale` as LC_ALL; its output.
QByteArray decoded(const QStringList& arguments, const QByteArray& input = {}, const char* locale = "C")
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QLatin1String(locale));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VORNAK_DECODE), arguments);
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(PATIENCE_MS));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// "-" reads standard input as the same bytes in a file would be read.
TEST(StandardInput, ReadsAsTheSameBytesInAFile)
{
    const struct {
        const char* file;
        QStringList arguments;
    } cases[] = {
        {"decode-pass.kss", {"-"}},
        {"decode-export.csv", {"--format", "satnogs", "-"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decoded(c.arguments, fileBytes(fixture(c.file))), decoded({fixture(c.file)})) << c.file;
}

// A SatNOGS export on a pipe or FIFO, as a shell hands it, reads as the same bytes in a
// file: such a path has no end to read back from.
TEST(SatnogsPipes, ReadAsTheSameBytesInAFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList scripts = {
        QStringLiteral(R"("$DECODER" --format satnogs <(cat "$EXPORT"))"),
        QStringLiteral(R"(mkfifo "$FOLDER/export.csv" && { cat "$EXPORT" > "$FOLDER/export.csv" & } && "$DECODER" "$FOLDER/export.csv")"),
    };
    const QByteArray fromFile = decoded({fixture("decode-export.csv")});
    ASSERT_GT(fromFile.count('\n'), 1);
    for (const QString& script : scripts) {
        QProcess shell;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DECODER"), QStringLiteral(VORNAK_DECODE));
        environment.insert(QStringLiteral("EXPORT"), fixture("decode-export.csv"));
        environment.insert(QStringLiteral("FOLDER"), dir.path());
        shell.setProcessEnvironment(environment);
        shell.start(QStringLiteral("bash"), {"-c", script});
        ASSERT_TRUE(shell.waitForFinished(PATIENCE_MS)) << script.toStdString();
        EXPECT_EQ(shell.exitCode(), 0) << script.toStdString() << ": " << shell.readAllStandardError().toStdString();
        EXPECT_EQ(shell.readAllStandardOutput(), fromFile) << script.toStdString();
    }
}

// A KISS stream on a pipe is decoded and written as it arrives, not after its end.
TEST(StandardInput, AKissStreamIsWrittenAsItArrives)
{
    QProcess process;
    process.start(QStringLiteral(VORNAK_DECODE), {QStringLiteral("-")});
    ASSERT_TRUE(process.waitForStarted());
    process.write(kissBeacon(makeBeacon({{36, 1}})) + kissBeacon(makeBeacon({{36, 2}})));
    QByteArray table;
    ASSERT_TRUE(runEventLoopUntil([&] { return (table += process.readAllStandardOutput()).count('\n') == 3; }, PATIENCE_MS))
        << "two records while the pipe is still open";
    process.write(kissBeacon(makeBeacon({{36, 3}})));
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(PATIENCE_MS));
    table += process.readAllStandardOutput();
    EXPECT_EQ(table.count('\n'), 4);
}

QList<QByteArray> linesOf(const QByteArray& text, const char* end)
{
    QList<QByteArray> lines = text.split('\n');
    lines.removeLast();
    for (QByteArray& line : lines) {
        if (QByteArray(end) == "\r\n")
            line.chop(1);
    }
    return lines;
}

// JSON Lines parsed back: one object per record, "time" and then every caption in table
// order, each number with the digits of its CSV cell and a decimal point.
TEST(JsonLines, HoldTheCsvTablesValuesAsNumbers)
{
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        const QStringList files{fixture("decode-pass.kss"), fixture("decode-export.csv")};
        const QList<QByteArray> table = linesOf(decoded(files, {}, locale), "\r\n");
        const QList<QByteArray> objects = linesOf(decoded(QStringList{"--output-format", "jsonl"} + files, {}, locale), "\n");
        ASSERT_EQ(objects.size(), table.size() - 1);
        ASSERT_GT(objects.size(), 3);
        const char decimal = QByteArray(locale) == "C" ? '.' : ',';
        bool sawDecimal = false;
        for (qsizetype r = 0; r < objects.size(); ++r) {
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(objects[r], &error);
            ASSERT_EQ(error.error, QJsonParseError::NoError) << objects[r].toStdString();
            const QJsonObject object = document.object();
            const QList<QByteArray> cells = table[r + 1].split(';');
            EXPECT_EQ(object.value(QStringLiteral("time")).toString().toUtf8(), cells[0]);
            EXPECT_EQ(object.keys().size(), 1 + FIELD_COUNT);
            for (int k = 0; k < FIELD_COUNT; ++k) {
                const QJsonValue value = object.value(FieldCaption(k));
                ASSERT_TRUE(value.isDouble()) << k;
                QByteArray cell = cells[k + 1];
                sawDecimal |= cell.contains(decimal);
                cell.replace(decimal, '.');
                const QByteArray key = '"' + FieldCaption(k).toUtf8() + "\":";
                const qsizetype at = objects[r].indexOf(key) + key.size();
                const qsizetype end = objects[r].indexOf(k + 1 < FIELD_COUNT ? ',' : '}', at);
                EXPECT_EQ(objects[r].mid(at, end - at), cell) << FieldCaption(k).toStdString();
            }
        }
        EXPECT_TRUE(sawDecimal) << "some values have decimals";
    }
}

// A reception time from a stranger's file with quotes, backslashes, control characters and
// letters beyond ASCII stays valid JSON and reads back as it was.
TEST(JsonLines, EscapeWhatJsonCannotHoldPlain)
{
    const QByteArray time = QByteArray("\"x\\y\t\x01 \xE9 </b>").leftJustified(19, '9');  // Latin-1
    const QByteArray line = time + '|' + beaconBytes(makeBeacon()).toHex() + "\n";
    const QByteArray object = decoded({"--output-format", "jsonl", "--format", "satnogs", "-"}, line);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(object, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << object.toStdString();
    EXPECT_EQ(document.object().value(QStringLiteral("time")).toString(), QString::fromLatin1(time));
}

} // namespace
