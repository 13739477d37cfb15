/*
 * Checks TimeTicks, which takes a UTC span in milliseconds, a pixel width, a text-measuring
 * function and a spacing, and returns ticks that each carry a label, a UTC time and an optional
 * date. Text is measured at a fixed 7 px per character, so expected gaps can be worked out by
 * hand. Each tick gap is turned into pixels with the span's pixels per millisecond. The tests pin
 * the first labels for spans from seconds to years, sweep many spans and widths for overlap, and
 * check where dates are attached.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include "ui/history/TimeTicks.h"

namespace {

// Parses an ISO 8601 UTC string into milliseconds since the epoch, the unit TimeTicks takes and
// returns.
qint64 at(const char* utc)
{
    return QDateTime::fromString(QLatin1String(utc), Qt::ISODate).toMSecsSinceEpoch();
}

// Every character 7 pixels wide.
double width(const QString& text)
{
    return 7.0 * static_cast<double>(text.size());
}

// One span to label: its ends, the width, the first three labels expected and the date on the
// first tick, empty where the labels are already dates.
struct Case {
    const char* name;
    const char* from;
    const char* to;
    double pixels;
    QStringList firstLabels;
    QString firstDate;
};

TEST(TimeTicks, LabelsFitTheSpanFromSecondsToYears)
{
    const std::vector<Case> cases{
        {"half a minute: seconds", "2024-03-05T10:00:00Z", "2024-03-05T10:00:30Z", 800,
         {"10:00:00", "10:00:05", "10:00:10"}, "2024-03-05"},
        {"a pass: minutes", "2024-03-05T10:00:00Z", "2024-03-05T10:12:00Z", 800, {"10:00", "10:01", "10:02"}, "2024-03-05"},
        {"a day: hours", "2024-03-05T00:00:00Z", "2024-03-06T00:00:00Z", 800, {"00:00", "02:00", "04:00"}, "2024-03-05"},
        {"a month: weeks from Monday", "2024-03-01T00:00:00Z", "2024-03-31T00:00:00Z", 800,
         {"2024-03-04", "2024-03-11", "2024-03-18"}, {}},
        {"ten days: days", "2024-03-01T00:00:00Z", "2024-03-11T00:00:00Z", 1000, {"2024-03-01", "2024-03-02", "2024-03-03"}, {}},
        {"a year: months", "2024-01-01T00:00:00Z", "2025-01-01T00:00:00Z", 800, {"2024-01", "2024-03", "2024-05"}, {}},
        {"ten years: years", "2015-06-01T00:00:00Z", "2025-06-01T00:00:00Z", 800, {"2016", "2017", "2018"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TimeTick> ticks = TimeTicks(at(c.from), at(c.to), c.pixels, width, 16);
        ASSERT_GE(ticks.size(), 3u);
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(ticks[static_cast<std::size_t>(n)].label, c.firstLabels[n]);
        EXPECT_EQ(ticks.front().date, c.firstDate);
        // The labels never overlap: neighbouring ticks stand at least a label and the
        // spacing apart.
        const double pxPerMs = c.pixels / static_cast<double>(at(c.to) - at(c.from));
        // The gap must hold the later label plus the 16 px spacing. For example, hours over a day
        // on 800 px give 2 h × 800 / 86400000 ≈ 66.7 px, against 5 × 7 + 16 = 51 px for "02:00".
        for (std::size_t n = 1; n < ticks.size(); ++n)
            EXPECT_GE(static_cast<double>(ticks[n].utcMs - ticks[n - 1].utcMs) * pxPerMs, width(ticks[n].label) + 16);
    }
}

// At any span from a second to eight thousand years (a station's wrong clock) and at any
// width, every label, centred on its tick, stands clear of the next.
TEST(TimeTicks, LabelsNeverOverlapAtAnySpan)
{
    constexpr qint64 SECOND = 1000;
    constexpr qint64 DAY = 86400 * SECOND;
    const qint64 start = at("2000-01-01T00:00:00Z");
    std::vector<std::pair<qint64, qint64>> spans;
    // Each span starts 12345 ms past midnight, so its start lies on no round boundary.
    for (const qint64 length : {SECOND, 10 * SECOND, 60 * SECOND, 600 * SECOND, 3600 * SECOND, 6 * 3600 * SECOND, DAY, 3 * DAY,
                                10 * DAY, 30 * DAY, 100 * DAY, 365 * DAY, 3 * 365 * DAY, 10 * 365 * DAY, 30 * 365 * DAY,
                                100 * 365 * DAY})
        spans.push_back({start + 12345, start + 12345 + length});
    spans.push_back({start, at("9999-12-31T22:59:59Z")});
    for (const auto& [from, to] : spans) {
        for (const double pixels : {200.0, 500.0, 900.0, 1600.0}) {
            SCOPED_TRACE(QStringLiteral("%1 ms on %2 px").arg(to - from).arg(pixels).toStdString());
            const std::vector<TimeTick> ticks = TimeTicks(from, to, pixels, width, 16);
            ASSERT_FALSE(ticks.empty());
            const double pxPerMs = pixels / static_cast<double>(to - from);
            // Labels centred on their ticks each reach half their width toward the other, so the
            // gap must hold the mean of both widths plus the spacing.
            for (std::size_t n = 1; n < ticks.size(); ++n)
                EXPECT_GE(static_cast<double>(ticks[n].utcMs - ticks[n - 1].utcMs) * pxPerMs,
                          (width(ticks[n].label) + width(ticks[n - 1].label)) / 2 + 16)
                    << ticks[n - 1].label.toStdString() << " " << ticks[n].label.toStdString();
        }
    }
}

TEST(TimeTicks, NamesTheDateWhereItChanges)
{
    const std::vector<TimeTick> ticks = TimeTicks(at("2024-03-05T20:00:00Z"), at("2024-03-06T04:00:00Z"), 800, width, 16);
    QStringList dates;
    for (const TimeTick& tick : ticks) {
        if (!tick.date.isEmpty())
            dates << tick.label + ' ' + tick.date;
    }
    // From 20:00 to 04:00 the date is named on the first tick and again at midnight, and on no
    // tick between.
    EXPECT_EQ(dates, (QStringList{"20:00 2024-03-05", "00:00 2024-03-06"}));
}

} // namespace
