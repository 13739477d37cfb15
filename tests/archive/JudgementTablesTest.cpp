#include <QTemporaryDir>

#include "archive/SqliteArchive.h"
#include "archive/TeamOutbox.h"
#include "archive/EachArchive.h"
#include "core/FieldColumns.h"
#include "limits/LimitsFile.h"

namespace {

const int BATTERY = FieldOfSection(QStringLiteral("battery_volt"));

// An alarm on the battery's voltage from frame `first` to `last`, ended at `end` where given.
AlarmRow alarmOf(int first, int last, Severity severity, double worst, std::optional<int> end = std::nullopt)
{
    AlarmRow alarm;
    alarm.field = BATTERY;
    alarm.severity = severity;
    alarm.limit = severity == Severity::Red ? QStringLiteral("red_low") : QStringLiteral("yellow_low");
    alarm.threshold = severity == Severity::Red ? 6.6 : 6.9;
    alarm.worstValue = worst;
    alarm.startMs = T0_MS + first * 1000;
    alarm.firstFrame = numberedFrame(first);
    alarm.lastFrame = numberedFrame(last);
    if (end) {
        alarm.endMs = T0_MS + *end * 1000;
        alarm.endFrame = numberedFrame(*end);
    }
    return alarm;
}

TelemetryEvent eventAt(int n, TelemetryEvent::Kind kind, const QString& detail)
{
    TelemetryEvent event;
    event.kind = kind;
    event.at.rxMs = T0_MS + n * 1000;
    event.at.frame = numberedFrame(n);
    TelemetryRecord record;
    record.frame = event.at.frame;
    event.at.obcMs = RecordMark::Of(record).obcMs;
    event.detail = detail;
    return event;
}

ArchiveEntry recordAt(int n, Judgements judged = {})
{
    ArchiveEntry entry = entryOf(numberedFrame(n), QStringLiteral("DL1ABC"), T0_MS + n * 1000);
    entry.judged = std::move(judged);
    return entry;
}

std::vector<ArchiveEntry> records(int from, int to)
{
    std::vector<ArchiveEntry> batch;
    for (int n = from; n <= to; ++n)
        batch.push_back(recordAt(n));
    return batch;
}

// "field severity start-end worst ack" for each alarm, then "kind instant detail" for each event.
std::string described(const Judgements& judged)
{
    QStringList lines;
    for (const AlarmRow& alarm : judged.alarms) {
        const auto second = [](const std::optional<qint64>& ms) { return ms ? QString::number((*ms - T0_MS) / 1000) : QStringLiteral("-"); };
        lines << QStringLiteral("%1 %2 %3-%4 %5 %6 %7")
                     .arg(FieldColumns().at(static_cast<std::size_t>(alarm.field)), SeverityName(alarm.severity), second(alarm.startMs),
                          second(alarm.endMs))
                     .arg(alarm.worstValue)
                     .arg(alarm.limit, alarm.acknowledgedBy.isEmpty() ? QStringLiteral("-") : alarm.acknowledgedBy);
    }
    for (const TelemetryEvent& event : judged.events)
        lines << QStringLiteral("%1 %2 %3").arg(EventKindName(event.kind)).arg((*event.at.rxMs - T0_MS) / 1000).arg(event.detail);
    return lines.join(QStringLiteral("\n")).toStdString();
}

// The same behaviour from the station's SQLite file and the team's PostgreSQL database.
class JudgementTablesTest : public EachArchiveTest {
protected:
    std::string read(const TimeRange& range = {})
    {
        Judgements judged;
        QString why;
        EXPECT_TRUE(archive->ReadJudgements(range, judged, why)) << why.toStdString();
        return described(judged);
    }
};

// An alarm is one row from its start to its end, brought to where it stands by each record
// that changes it; a red one stays red and an ended one stays ended, whatever comes late.
TEST_P(JudgementTablesTest, AlarmsAndEventsAreKeptWithTheirRecordsAsTheyStand)
{
    write(records(1, 3));
    write({recordAt(4, {{alarmOf(4, 4, Severity::Yellow, 6.8)}, {eventAt(4, TelemetryEvent::Kind::ObcRestart, "on-board clock fell back 86400 s")}}),
           recordAt(5, {{alarmOf(4, 5, Severity::Red, 6.4)}, {}})});
    EXPECT_EQ(read(), "battery_volt red 4-- 6.4 red_low -\nobc_restart 4 on-board clock fell back 86400 s");
    write({recordAt(6), recordAt(7, {{alarmOf(4, 6, Severity::Red, 6.4, 7)}, {}})});
    write({recordAt(8, {{alarmOf(4, 5, Severity::Yellow, 6.4)}, {eventAt(4, TelemetryEvent::Kind::ObcRestart, "again")}})});
    EXPECT_EQ(read(), "battery_volt red 4-7 6.4 red_low -\nobc_restart 4 on-board clock fell back 86400 s")
        << "a late, milder state neither turns it yellow nor opens it again; an event is kept once";

    const AlarmRow stranger = alarmOf(50, 50, Severity::Red, 1);
    write({recordAt(9, {{stranger}, {eventAt(60, TelemetryEvent::Kind::ModeChange, "NOMINAL to SAFE")}})});
    EXPECT_EQ(read(), "battery_volt red 4-7 6.4 red_low -\nobc_restart 4 on-board clock fell back 86400 s")
        << "what names a frame not archived is left out";
}

TEST_P(JudgementTablesTest, ARangeHoldsTheAlarmsStandingWithinItAndItsEvents)
{
    write(records(1, 30));
    QString why;
    ASSERT_TRUE(archive->WriteJudgements({{alarmOf(2, 4, Severity::Yellow, 6.8, 5), alarmOf(10, 19, Severity::Red, 6.1, 20),
                                           alarmOf(25, 30, Severity::Yellow, 6.7)},
                                          {eventAt(3, TelemetryEvent::Kind::ModeChange, "NOMINAL to SAFE"),
                                           eventAt(12, TelemetryEvent::Kind::ReceptionGap, "nothing received for 13 h")}},
                                         false, why))
        << why.toStdString();
    const auto at = [](int second) { return std::optional(T0_MS + second * 1000); };
    EXPECT_EQ(read({at(11), at(26)}), "battery_volt red 10-20 6.1 red_low -\nbattery_volt yellow 25-- 6.7 yellow_low -\n"
                                      "reception_gap 12 nothing received for 13 h");
    EXPECT_EQ(read({at(5), at(10)}), "battery_volt yellow 2-5 6.8 yellow_low -") << "an alarm ending at the range's start stands in it";
    EXPECT_EQ(read({std::nullopt, at(3)}), "battery_volt yellow 2-5 6.8 yellow_low -");
    EXPECT_EQ(read({at(31), std::nullopt}), "battery_volt yellow 25-- 6.7 yellow_low -") << "one still standing reaches on";
}

// An acknowledgement stays with its alarm; replacing the judgements after the limits changed
// keeps it where the same alarm is found again, within one transaction.
TEST_P(JudgementTablesTest, AcknowledgementsAndReplacement)
{
    write(records(1, 10));
    QString why;
    ASSERT_TRUE(archive->WriteJudgements({{alarmOf(2, 3, Severity::Red, 6.2, 4), alarmOf(6, 7, Severity::Yellow, 6.8, 8)}, {}}, false, why));
    ASSERT_TRUE(archive->Acknowledge(BATTERY, numberedFrame(2), T0_MS + 100000, QStringLiteral("DL1ABC"), why)) << why.toStdString();
    EXPECT_EQ(read(), "battery_volt red 2-4 6.2 red_low DL1ABC\nbattery_volt yellow 6-8 6.8 yellow_low -");
    Judgements back;
    ASSERT_TRUE(archive->ReadJudgements({}, back, why));
    EXPECT_EQ(back.alarms.front().acknowledgedMs, T0_MS + 100000);
    EXPECT_EQ(back.alarms.front().firstFrame, numberedFrame(2));
    EXPECT_EQ(back.alarms.front().endFrame, numberedFrame(4));

    AlarmRow kept = alarmOf(2, 3, Severity::Red, 6.2, 4);
    kept.acknowledgedMs = T0_MS + 100000;
    kept.acknowledgedBy = QStringLiteral("DL1ABC");
    ASSERT_TRUE(archive->WriteJudgements({{kept, alarmOf(9, 9, Severity::Yellow, 6.85)}, {}}, true, why)) << why.toStdString();
    EXPECT_EQ(read(), "battery_volt red 2-4 6.2 red_low DL1ABC\nbattery_volt yellow 9-- 6.85 yellow_low -");
}

INSTANTIATE_TEST_SUITE_P(BothArchives, JudgementTablesTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return std::string(info.param); });

// Alarms of records kept for an unreachable team archive reach it with their records, as
// they stand by then, and are forgotten here once there.
TEST(TeamOutboxJudgements, FollowTheirRecordsToTheTeamArchive)
{
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("station.sqlite"));
    SqliteArchive station(local);
    QString why;
    ASSERT_TRUE(station.Open(why));
    ASSERT_TRUE(station.KeepForTeam(QStringLiteral("team"), std::vector{recordAt(1), recordAt(2, {{alarmOf(2, 2, Severity::Yellow, 6.8)}, {}})}, why));
    ASSERT_TRUE(station.KeepForTeam(QStringLiteral("team"),
                                    std::vector{recordAt(3, {{alarmOf(2, 2, Severity::Yellow, 6.8, 3)},
                                                             {eventAt(3, TelemetryEvent::Kind::ModeChange, "SAFE to NOMINAL")}})},
                                    why));

    SqliteArchive team(dir.filePath(QStringLiteral("team.sqlite")));
    ASSERT_TRUE(team.Open(why));
    TeamOutbox outbox(local, {});
    const TeamOutbox::Copy copy = outbox.CopyTo(team, {}, why);
    ASSERT_EQ(copy.end, TeamOutbox::Copy::End::Done) << why.toStdString();
    EXPECT_EQ(copy.copied, 3);
    Judgements judged;
    ASSERT_TRUE(team.ReadJudgements({}, judged, why));
    EXPECT_EQ(described(judged), "battery_volt yellow 2-3 6.8 yellow_low -\nmode_change 3 SAFE to NOMINAL");
    Judgements left;
    ASSERT_TRUE(station.ReadJudgementOutbox(left, why));
    EXPECT_TRUE(left.Empty());
    Judgements own;
    ASSERT_TRUE(station.ReadJudgements({}, own, why));
    EXPECT_EQ(described(own), described(judged)) << "the station keeps its own";
}

} // namespace
