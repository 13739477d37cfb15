/*
 * Tests the alarm timeline. SpansInColumns turns alarm spans in milliseconds into runs of chart
 * columns, merging neighbours and keeping the worse severity. AlarmTimeline, filled once by Set
 * from the judged alarms and events, gives each field's spans in time order. It also steps Next or
 * Previous among the spans of a chosen set of fields.
 */
#include <gtest/gtest.h>

#include "ui/history/AlarmTimeline.h"

namespace {

// Two field numbers under which the alarms below are filed and looked up.
constexpr int VOLTS = 1;
constexpr int TEMP = 6;

// Fills only what the timeline reads. An empty endMs means the alarm still stands and becomes
// AlarmSpan::STANDING.
AlarmRow alarm(int field, qint64 startMs, std::optional<qint64> endMs, Severity severity)
{
    AlarmRow row;
    row.field = field;
    row.startMs = startMs;
    row.endMs = endMs;
    row.severity = severity;
    return row;
}

// Writes spans as "from-to" plus R or Y, separated by spaces, so a whole case compares as one
// string. Any severity other than red reads as Y.
std::string columns(const std::vector<ColumnSpan>& spans)
{
    std::string text;
    for (const ColumnSpan& span : spans)
        text += (text.empty() ? "" : " ") + std::to_string(span.fromColumn) + "-" + std::to_string(span.toColumn)
                + (span.severity == Severity::Red ? "R" : "Y");
    return text;
}

// A view of 0..1000 ms over 100 columns: 10 ms a column, records up to 900 ms.
TEST(AlarmTimeline, SpansLandInTheirColumnsMergedClippedAndWorst)
{
    // Traced with 10 ms a column: 105..250 ms covers columns 10 to 25. 880..1500 ms is cut at
    // column 90, the last record, not the view's end. 100..102 and 104..106 ms both fall in column
    // 10, so they merge into one run that keeps red.
    const struct {
        const char* what;
        std::vector<AlarmSpan> spans;
        std::string drawn;
    } cases[]{
        {"one inside", {{105, 250, Severity::Yellow}}, "10-25Y"},
        {"cut at the view's start and the last record", {{-500, 55, Severity::Red}, {880, 1500, Severity::Yellow}}, "0-5R 88-90Y"},
        {"outside the view", {{-500, -1, Severity::Red}, {1000, 2000, Severity::Red}}, ""},
        {"a standing alarm reaches the last record", {{500, AlarmSpan::STANDING, Severity::Red}}, "50-90R"},
        {"within one column, merged, the worse kept", {{100, 102, Severity::Yellow}, {104, 106, Severity::Red}}, "10-10R"},
        {"touching columns merge", {{100, 119, Severity::Yellow}, {120, 150, Severity::Yellow}}, "10-15Y"},
        {"a column apart stay apart", {{100, 119, Severity::Yellow}, {130, 150, Severity::Red}}, "10-11Y 13-15R"},
        {"many short ones over a few columns", [] {
             std::vector<AlarmSpan> many;
             for (qint64 ms = 300; ms < 400; ms += 2)
                 many.push_back({ms, ms + 1, Severity::Yellow});
             return many;
         }(),
         "30-39Y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(columns(SpansInColumns(c.spans, 0, 1000, 100, 900)), c.drawn) << c.what;
}

TEST(AlarmTimeline, NextAndPreviousFollowTheChosenFieldsInTimeOrder)
{
    Judgements judged;
    // The alarms are given out of time order and spread over two fields, so Set must sort them per
    // field. The restart event carries only its instant.
    judged.alarms = {alarm(VOLTS, 5000, 6000, Severity::Red), alarm(TEMP, 3000, std::nullopt, Severity::Yellow),
                     alarm(VOLTS, 1000, 2000, Severity::Yellow), alarm(TEMP, 8000, 9000, Severity::Red)};
    TelemetryEvent restart;
    restart.at.rxMs = 4000;
    judged.events = {restart};
    AlarmTimeline timeline;
    timeline.Set(judged);

    ASSERT_EQ(timeline.Of(VOLTS).size(), 2u);
    EXPECT_EQ(timeline.Of(VOLTS).front().fromMs, 1000) << "in time order";
    EXPECT_EQ(timeline.Of(TEMP).front().toMs, AlarmSpan::STANDING);
    ASSERT_EQ(timeline.Events().size(), 1u);

    // -1 stands for no span found.
    const auto start = [](const std::optional<AlarmSpan>& span) { return span ? span->fromMs : -1; };
    // Next takes the earliest span starting strictly after the instant, among the listed fields
    // only. From 5000 with VOLTS alone, nothing follows.
    EXPECT_EQ(start(timeline.Next({VOLTS}, 0)), 1000);
    EXPECT_EQ(start(timeline.Next({VOLTS}, 1000)), 5000) << "after, not at";
    EXPECT_EQ(start(timeline.Next({VOLTS, TEMP}, 1000)), 3000);
    EXPECT_EQ(start(timeline.Next({VOLTS, TEMP}, 5000)), 8000);
    EXPECT_EQ(start(timeline.Next({VOLTS}, 5000)), -1);
    // Previous looks strictly before. From 8000 over both fields the latest start is the volts
    // alarm at 5000; over TEMP alone it is the standing alarm at 3000.
    EXPECT_EQ(start(timeline.Previous({VOLTS, TEMP}, 8000)), 5000);
    EXPECT_EQ(start(timeline.Previous({TEMP}, 8000)), 3000);
    EXPECT_EQ(start(timeline.Previous({VOLTS}, 1000)), -1);
    EXPECT_TRUE(timeline.HasAlarms({TEMP}));
    // A field with no alarms gives false.
    EXPECT_FALSE(timeline.HasAlarms({0}));
}

} // namespace
