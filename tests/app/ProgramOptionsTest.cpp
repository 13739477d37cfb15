#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace {

struct Answer {
    int status;
    QByteArray out;
};

// The program run with no display at all: what it prints and how it ends.
Answer runWithoutDisplay(const QStringList& arguments)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(variable));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VORNAK_PROGRAM), arguments);
    EXPECT_TRUE(program.waitForFinished(30000));
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1, program.readAllStandardOutput()};
}

TEST(ProgramOptions, VersionAndHelpAnswerWithoutAWindow)
{
    for (const char* option : {"--version", "-v"}) {
        const Answer answer = runWithoutDisplay({QLatin1String(option)});
        EXPECT_EQ(answer.status, 0) << option;
        EXPECT_EQ(answer.out, "vornak " VORNAK_VERSION "\n") << option;
    }
    const Answer help = runWithoutDisplay({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: ")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("--version"));
}

} // namespace
