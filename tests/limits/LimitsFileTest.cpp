#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "limits/LimitsFile.h"

namespace {

constexpr int MODE = 0;
constexpr int VOLTS = 1;
constexpr int BATTERY_TEMP = 6;

int fieldNamed(const char* section)
{
    return FieldOfSection(QString::fromLatin1(section));
}

// Every line the program cannot use is named with its number and why; the rest applies.
TEST(LimitsFile, ALineThatCannotBeUsedIsNamedAndTheRestApplies)
{
    const Limits limits = ParseLimits("# limits\n"
                                      "stray=1\n"
                                      "[battery_volt]\n"
                                      "red_low = 6.6\n"
                                      "yellow_low=6.5\n"
                                      "yellow_high=nan\n"
                                      "red_high=9.0\n"
                                      "persistence=3\n"
                                      "colour=red\n"
                                      "[no_such_field]\n"
                                      "red_low=1\n"
                                      "[operation_mode]\n"
                                      "red=safe\n"
                                      "yellow=INIT, RECOVERY\n"
                                      "red_low=1\n"
                                      "[error_obc]\r\n"
                                      "red=ERROR,BROKEN\r\n"
                                      "enabled=maybe\r\n"
                                      "[battery_temp]\n"
                                      "red=HOT\n"
                                      "persistence=0\n"
                                      "just words\n",
                                      QStringLiteral("vornak-limits.ini"));
    const FieldLimits& volts = limits.fields[VOLTS];
    EXPECT_EQ(volts.redLow, 6.6);
    EXPECT_EQ(volts.yellowLow, std::nullopt) << "out of order: below red_low";
    EXPECT_EQ(volts.yellowHigh, std::nullopt);
    EXPECT_EQ(volts.redHigh, 9.0);
    EXPECT_EQ(volts.persistence, 3);
    const FieldLimits& mode = limits.fields[MODE];
    EXPECT_EQ(mode.redWords, QStringList{QStringLiteral("SAFE")});
    EXPECT_EQ(mode.yellowWords, (QStringList{QStringLiteral("INIT"), QStringLiteral("RECOVERY")}));
    EXPECT_FALSE(limits.fields[static_cast<std::size_t>(fieldNamed("error_obc"))].Judges());
    EXPECT_FALSE(limits.fields[BATTERY_TEMP].Judges());

    QStringList problems;
    for (const LimitsProblem& problem : limits.problems)
        problems << problem.Text();
    EXPECT_EQ(problems, (QStringList{
        "vornak-limits.ini, line 2: a key before any [field]",
        "vornak-limits.ini, line 5: yellow_low=6.5 is out of order: red_low <= yellow_low <= yellow_high <= red_high",
        "vornak-limits.ini, line 6: yellow_high is not a number: nan",
        "vornak-limits.ini, line 9: no such key: colour",
        "vornak-limits.ini, line 10: no field is called [no_such_field]; its lines are passed over",
        "vornak-limits.ini, line 15: Operation Mode is shown as words: it takes red= and yellow= lists of SAFE,INIT,NOMINAL,RECOVERY",
        "vornak-limits.ini, line 17: BROKEN is none of Error OBC's words (NO,ERROR)",
        "vornak-limits.ini, line 18: enabled is YES or NO: maybe",
        "vornak-limits.ini, line 20: Battery Temp is a number: it takes red_low, yellow_low, yellow_high and red_high",
        "vornak-limits.ini, line 21: persistence is a number of records, 1 or more: 0",
        "vornak-limits.ini, line 22: neither a [field], a key=value nor a comment",
    }));
}

// The file made on first use needs no knowledge of the satellite: the mode's SAFE is red and
// RECOVERY yellow, every error flag's ERROR red, and the battery's examples are comments.
TEST(LimitsFile, TheDefaultsJudgeTheModeAndTheErrorFlagsOnly)
{
    const Limits limits = ParseLimits(DefaultLimitsText(), QStringLiteral("default"));
    EXPECT_TRUE(limits.problems.isEmpty()) << limits.problems.front().Text().toStdString();
    EXPECT_EQ(limits.fields[MODE].redWords, QStringList{QStringLiteral("SAFE")});
    EXPECT_EQ(limits.fields[MODE].yellowWords, QStringList{QStringLiteral("RECOVERY")});
    int errorFlags = 0;
    for (int field = 0; field < FIELD_COUNT; ++field) {
        const FieldLimits& set = limits.fields[static_cast<std::size_t>(field)];
        if (set.redWords == QStringList{QStringLiteral("ERROR")}) {
            ++errorFlags;
        } else if (field != MODE) {
            EXPECT_FALSE(set.Judges()) << FieldCaption(field).toStdString();
        }
    }
    EXPECT_EQ(errorFlags, 6);
    EXPECT_TRUE(DefaultLimitsText().contains("# red_low=6.6"));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("conf/vornak-limits.ini"));
    QString why;
    ASSERT_TRUE(MakeLimitsFileIfMissing(path, why)) << why.toStdString();
    QFile made(path);
    ASSERT_TRUE(made.open(QIODevice::ReadWrite));
    EXPECT_EQ(made.readAll(), DefaultLimitsText());
    made.write("# mine\n");
    made.close();
    ASSERT_TRUE(MakeLimitsFileIfMissing(path, why));
    EXPECT_TRUE(ReadLimits(path).fields[MODE].Judges());
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    EXPECT_TRUE(made.readAll().endsWith("# mine\n")) << "an existing file is left as it is";
}

// Edited limits are written into the file as it was: comments, sections and their order
// stay, keys change in place, unset keys go, new ones join their section, new sections the end.
TEST(LimitsFile, EditsKeepCommentsAndOrder)
{
    const QByteArray original = "# team limits\r\n"
                                "[battery_volt]\r\n"
                                "# the battery's own\r\n"
                                "red_low=6.6\r\n"
                                "red_high=9\r\n"
                                "\r\n"
                                "[operation_mode]\r\n"
                                "red=SAFE\r\n";
    FieldLimitSet fields = ParseLimits(original, {}).fields;
    fields[VOLTS].redLow = 6.5;
    fields[VOLTS].redHigh.reset();
    fields[VOLTS].persistence = 2;
    fields[MODE].enabled = false;
    fields[BATTERY_TEMP].yellowHigh = 40;
    const QByteArray edited = LimitsTextWith(original, fields);
    EXPECT_EQ(edited.toStdString(), "# team limits\r\n"
                                    "[battery_volt]\r\n"
                                    "# the battery's own\r\n"
                                    "red_low=6.5\r\n"
                                    "persistence=2\r\n"
                                    "\r\n"
                                    "[operation_mode]\r\n"
                                    "red=SAFE\r\n"
                                    "enabled=NO\r\n"
                                    "\r\n"
                                    "[battery_temp]\r\n"
                                    "yellow_high=40\r\n");
    const Limits back = ParseLimits(edited, {});
    EXPECT_TRUE(back.problems.isEmpty());
    EXPECT_EQ(back.fields, fields);
}

} // namespace
