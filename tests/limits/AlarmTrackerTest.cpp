/*
 * Drives AlarmTracker with built beacons and checks the alarm changes it reports, and the JSON
 * lines that AlarmLine and EventLine write for them. Record n is received n minutes after T0, so a
 * change's first, last and end marks can be read back as record indexes. run feeds a list of
 * values for one field through a fresh tracker and renders each change with describe. The other
 * tests call Take directly, to change limits between records and to check the line format.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "limits/AlarmLines.h"
#include "limits/AlarmTracker.h"
#include "support/Beacons.h"

namespace {

constexpr int MODE = 0;   // Operation Mode: SAFE, INIT, NOMINAL, RECOVERY
constexpr int VOLTS = 1;  // Battery Volt, (byte 37 + 60) / 20
constexpr qint64 T0 = 1740800000000;  // 2025-03-01 03:33:20 UTC

// Record n of a run: its battery voltage and mode, received n minutes after T0.
TelemetryRecord record(int n, double volts, int mode = 2)
{
    // Voltage is stored as volts × 20 − 60, the inverse of the field's rule: 6.45 V becomes 69,
    // which reads back as (69 + 60) / 20 = 6.45. Byte 33 carries n, which the expected obc_time
    // below shows as n seconds on the on-board clock.
    TelemetryRecord made = recordOf(makeBeacon({{36, static_cast<std::uint8_t>(mode)},
                                                {37, static_cast<std::uint8_t>(std::lround(volts * 20 - 60))},
                                                {33, static_cast<std::uint8_t>(n)}}));
    made.reception = Reception({}, T0 + 60000LL * n);
    return made;
}

// The changes as "start red red_low 6.5 @1-3": state, severity, limit, worst value and the
// records of the alarm's first, last (and for an end, first back inside) reception.
QString describe(const AlarmChange& change)
{
    // Turns a mark's reception time back into its record index; for example, T0 + 180000 ms gives
    // 3.
    const auto n = [](const RecordMark& mark) { return QString::number((*mark.rxMs - T0) / 60000); };
    QString text = QStringLiteral("%1 %2 %3 %4 @%5-%6")
                       .arg(AlarmStateName(change.state), SeverityName(change.severity), change.crossing.limit)
                       .arg(change.worstValue)
                       .arg(n(change.first), n(change.last));
    if (change.end)
        text += u'>' + n(*change.end);
    return text;
}

QStringList run(int field, const FieldLimits& limits, const std::vector<double>& values)
{
    FieldLimitSet set{};
    set[static_cast<std::size_t>(field)] = limits;
    AlarmTracker tracker(set);
    QStringList changes;
    for (std::size_t n = 0; n < values.size(); ++n) {
        // A MODE run reads its values as modes with the voltage held at 7.5; any other field reads
        // them as volts, with the mode at 2.
        const TelemetryRecord r = field == MODE ? record(static_cast<int>(n), 7.5, static_cast<int>(values[n]))
                                                : record(static_cast<int>(n), values[n]);
        for (const AlarmChange& change : tracker.Take(r))
            changes << describe(change);
    }
    return changes;
}

FieldLimits limits(std::optional<double> redLow, std::optional<double> yellowLow, std::optional<double> yellowHigh,
                   std::optional<double> redHigh, int persistence = 1)
{
    FieldLimits made;
    made.redLow = redLow;
    made.yellowLow = yellowLow;
    made.yellowHigh = yellowHigh;
    made.redHigh = redHigh;
    made.persistence = persistence;
    return made;
}

TEST(AlarmTracker, AlarmsStartAndEndAsTheLimitsSay)
{
    // With MODE values 2, 3, 3, 0, 2, the RECOVERY records start a yellow alarm and SAFE at record
    // 3 makes it worse and red. describe prints the raw mode number.
    FieldLimits words;
    words.redWords = {QStringLiteral("SAFE")};
    words.yellowWords = {QStringLiteral("INIT"), QStringLiteral("RECOVERY")};
    // 6.0 V would cross this red low limit, so the empty result comes from enabled being false
    // alone.
    FieldLimits disabled = limits(6.6, std::nullopt, std::nullopt, std::nullopt);
    disabled.enabled = false;
    // With persistence 3, an end waits for three records in a row back inside, just as a start
    // waits for three outside. After record 6's 7.0 comes 6.5 again, so the end waits for records
    // 8 to 10 and names 8.
    const struct {
        const char* what;
        int field;
        FieldLimits limits;
        std::vector<double> values;
        QStringList changes;
    } cases[] = {
        {"red low alone", VOLTS, limits(6.6, {}, {}, {}), {7.0, 6.5, 6.4, 7.0, 6.6},
         {"start red red_low 6.5 @1-1", "end red red_low 6.4 @1-2>3"}},
        {"exactly on a limit is inside", VOLTS, limits(6.6, {}, {}, 8.0), {6.6, 8.0, 6.6}, {}},
        {"yellow low alone", VOLTS, limits({}, 7.0, {}, {}), {7.5, 6.95, 7.5}, {"start yellow yellow_low 6.95 @1-1", "end yellow yellow_low 6.95 @1-1>2"}},
        {"yellow high alone", VOLTS, limits({}, {}, 8.5, {}), {8.6, 8.4}, {"start yellow yellow_high 8.6 @0-0", "end yellow yellow_high 8.6 @0-0>1"}},
        {"red high alone", VOLTS, limits({}, {}, {}, 9.0), {9.05, 9.0}, {"start red red_high 9.05 @0-0", "end red red_high 9.05 @0-0>1"}},
        {"persistence: a short dip is no alarm", VOLTS, limits(6.6, {}, {}, {}, 3), {6.5, 6.5, 7.0, 6.5, 6.4, 6.5, 7.0, 6.5, 7.0, 7.0, 7.0},
         {"start red red_low 6.4 @3-5", "end red red_low 6.4 @3-7>8"}},
        {"red outranks yellow: a yellow alarm grows red", VOLTS, limits(6.6, 7.0, {}, {}), {6.9, 6.5, 6.9, 7.2},
         {"start yellow yellow_low 6.9 @0-0", "worse red red_low 6.5 @0-1", "end red red_low 6.5 @0-2>3"}},
        {"a red run that starts the alarm starts it red", VOLTS, limits(6.6, 7.0, {}, {}, 2), {6.5, 6.4, 7.5, 7.5},
         {"start red red_low 6.4 @0-1", "end red red_low 6.4 @0-1>2"}},
        {"words", MODE, words, {2, 3, 3, 0, 2}, {"start yellow yellow 3 @1-1", "worse red red 0 @1-3", "end red red 0 @1-3>4"}},
        {"disabled", VOLTS, disabled, {6.0, 6.0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(c.field, c.limits, c.values), c.changes);
    }
}

// A standing alarm ends even when its limits are taken away, once the field is back inside.
TEST(AlarmTracker, NewLimitsApplyFromTheNextRecord)
{
    FieldLimitSet set{};
    set[VOLTS] = limits(6.6, {}, {}, {});
    AlarmTracker tracker(set);
    EXPECT_EQ(tracker.Take(record(0, 6.5)).size(), 1u);
    ASSERT_EQ(tracker.Standing().size(), 1u);
    // Once the limits are cleared, the 6.5 V record has no limit left to be outside of, so it ends
    // the alarm.
    tracker.SetLimits({});
    const std::vector<AlarmChange> ended = tracker.Take(record(1, 6.5));
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended.front().state, AlarmChange::State::End);
    EXPECT_TRUE(tracker.Standing().empty());
    EXPECT_TRUE(tracker.Take(record(2, 6.0)).empty());
}

TEST(AlarmLines, AreOneJsonObjectALineWithTheKindFirst)
{
    FieldLimitSet set{};
    set[VOLTS] = limits(6.6, {}, {}, {});
    set[MODE].redWords = {QStringLiteral("SAFE")};
    AlarmTracker tracker(set);
    QByteArray lines;
    // Record 0 starts the voltage alarm, record 1 ends it and starts the SAFE alarm, and record 2
    // ends that one. Within record 1 the mode start comes out before the voltage end.
    for (const auto& [n, volts, mode] : {std::tuple{0, 6.45, 2}, {1, 7.0, 0}, {2, 7.0, 2}})
        for (const AlarmChange& change : tracker.Take(record(n, volts, mode)))
            lines += AlarmLine(change);
    TelemetryEvent restart{TelemetryEvent::Kind::ObcRestart, RecordMark::Of(record(3, 7)), QStringLiteral("on-board clock fell back 86400 s")};
    // Moving reception to T0 + 500 ms makes rx_time show milliseconds, while obc_time still comes
    // from record 3.
    restart.at.rxMs = T0 + 500;
    lines += EventLine(restart);
    // A word limit's line gives the mode text as its value and has no threshold. An end line adds
    // start_time, the reception of the alarm's first record.
    EXPECT_EQ(lines.toStdString(),
              "{\"kind\":\"alarm\",\"state\":\"start\",\"field\":\"battery_volt\",\"severity\":\"red\",\"value\":6.45,"
              "\"limit\":\"red_low\",\"threshold\":6.6,\"rx_time\":\"2025-03-01T03:33:20Z\",\"obc_time\":\"2000-01-01T00:00:00Z\"}\n"
              "{\"kind\":\"alarm\",\"state\":\"start\",\"field\":\"operation_mode\",\"severity\":\"red\",\"value\":\"SAFE\","
              "\"limit\":\"red\",\"rx_time\":\"2025-03-01T03:34:20Z\",\"obc_time\":\"2000-01-01T00:00:01Z\"}\n"
              "{\"kind\":\"alarm\",\"state\":\"end\",\"field\":\"battery_volt\",\"severity\":\"red\",\"value\":6.45,"
              "\"limit\":\"red_low\",\"threshold\":6.6,\"rx_time\":\"2025-03-01T03:34:20Z\",\"obc_time\":\"2000-01-01T00:00:01Z\","
              "\"start_time\":\"2025-03-01T03:33:20Z\"}\n"
              "{\"kind\":\"alarm\",\"state\":\"end\",\"field\":\"operation_mode\",\"severity\":\"red\",\"value\":\"SAFE\","
              "\"limit\":\"red\",\"rx_time\":\"2025-03-01T03:35:20Z\",\"obc_time\":\"2000-01-01T00:00:02Z\","
              "\"start_time\":\"2025-03-01T03:34:20Z\"}\n"
              "{\"kind\":\"event\",\"event\":\"obc_restart\",\"rx_time\":\"2025-03-01T03:33:20.500Z\","
              "\"obc_time\":\"2000-01-01T00:00:03Z\",\"detail\":\"on-board clock fell back 86400 s\"}\n");
}

} // namespace
