#include <cmath>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "orbit/IssSet.h"
#include "support/EventLoop.h"
#include "support/ManualClock.h"
#include "ui/history/EclipseColumns.h"
#include "ui/history/HistoryChart.h"
#include "ui/history/HistoryFieldChooser.h"
#include "ui/history/HistoryOrbit.h"
#include "ui/history/HistoryWindow.h"
#include "ui/history/LastPassSpan.h"
#include "history/HistoryArchive.h"

namespace {

constexpr int VOLTS = 1;  // Battery Volt
constexpr qint64 MINUTE_MS = 60000;
const int BETA = OrbitFieldNumber(OrbitField::BetaAngle);
const int ELEVATION = OrbitFieldNumber(OrbitField::Elevation);
const Geodetic BERLIN{52.52, 13.40, 0.034};

// Beacons every 30 s for five hours from half an hour after the ISS set's epoch; now is
// six hours after it.
class HistoryOrbitTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(archive(file, pass(epochMs + 30 * MINUTE_MS, 600, 10))); }

    std::unique_ptr<HistoryWindow> open(int field = VOLTS)
    {
        auto window = std::make_unique<HistoryWindow>(ArchiveTargetNamed(file), nullptr, field, pointLocale(), clock);
        window->resize(1000, 600);
        window->show();
        EXPECT_TRUE(runEventLoopUntil([&] { return !window->IsReading(); }, PATIENCE_MS));
        return window;
    }

    static void setOrbit(HistoryWindow& window, std::optional<Geodetic> station)
    {
        window.SetOrbit(OrbitContext{std::make_shared<const Orbit>(std::vector<TleSet>{IssSet()}), station}, 10);
        EXPECT_TRUE(runEventLoopUntil([&] { return !window.ShownOrbit().IsWorking(); }, PATIENCE_MS));
    }

    static void paint(HistoryWindow& window) { window.Chart().grab(); }

    static bool anyShade(const std::vector<std::vector<ShadeRun>>& lanes)
    {
        return std::any_of(lanes.begin(), lanes.end(), [](const std::vector<ShadeRun>& lane) { return !lane.empty(); });
    }

    const qint64 epochMs = static_cast<qint64>(IssSet().epochMs);
    QTemporaryDir folder;
    QString file = folder.filePath(QStringLiteral("archive.sqlite"));
    ManualClock clock{QDateTime::fromMSecsSinceEpoch(epochMs + 360 * MINUTE_MS, Qt::UTC)};
};

// Without an element set the chooser offers the telemetry alone and no lane is shaded; with
// one, the orbit's fields are offered (the look angles only with a station), every lane is
// shaded where the satellite is in eclipse, and an orbit field charts the orbit's values at
// each record's instant.
TEST_F(HistoryOrbitTest, OrbitFieldsAndEclipsesComeWithTheSets)
{
    const auto window = open();
    const HistoryFieldChooser& chooser = window->FieldChooser();
    for (int field = FIRST_ORBIT_FIELD; field < FIRST_ORBIT_FIELD + ORBIT_FIELD_COUNT; ++field)
        EXPECT_FALSE(chooser.IsOffered(field)) << field;
    window->ChooseFields({VOLTS, BETA});
    paint(*window);
    EXPECT_EQ(window->Chart().Fields(), QList<int>{VOLTS});
    EXPECT_FALSE(anyShade(window->Chart().DrawnEclipses()));

    setOrbit(*window, std::nullopt);
    EXPECT_TRUE(chooser.IsOffered(BETA));
    EXPECT_FALSE(chooser.IsOffered(ELEVATION));
    EXPECT_FALSE(chooser.IsOffered(OrbitFieldNumber(OrbitField::Range)));
    setOrbit(*window, BERLIN);
    for (int field = FIRST_ORBIT_FIELD; field < FIRST_ORBIT_FIELD + ORBIT_FIELD_COUNT; ++field)
        EXPECT_TRUE(chooser.IsOffered(field)) << field;

    window->ChooseFields({VOLTS, BETA, ELEVATION});
    paint(*window);
    const HistoryChart& chart = window->Chart();
    ASSERT_EQ(chart.DrawnEclipses().size(), 3u);
    for (const std::vector<ShadeRun>& lane : chart.DrawnEclipses())
        EXPECT_GE(lane.size(), 3u) << "five hours hold three eclipses at least";
    ASSERT_EQ(chart.DrawnPoints().size(), 3u);
    const Orbit orbit({IssSet()});
    for (const auto& [lane, field] : {std::pair{1, OrbitField::BetaAngle}, {2, OrbitField::Elevation}}) {
        ASSERT_FALSE(chart.DrawnPoints()[lane].empty());
        for (const ReducedPoint& point : chart.DrawnPoints()[lane])
            EXPECT_DOUBLE_EQ(point.value, OrbitFieldValue(field, *orbit.PointAt(static_cast<double>(point.utcMs), BERLIN)));
    }
    EXPECT_TRUE(window->DescribeRecord(0).contains(QStringLiteral("\nBeta Angle: "))) << window->DescribeRecord(0).toStdString();

    // The station gone: its look angles are no longer offered nor charted.
    setOrbit(*window, std::nullopt);
    EXPECT_EQ(window->Chart().Fields(), (QList<int>{VOLTS, BETA}));
}

// Zoomed in on one eclipse, its band of full shade runs from the column of its start to
// that of its end.
TEST_F(HistoryOrbitTest, AnEclipsesBandSpansItsColumns)
{
    const auto window = open();
    setOrbit(*window, BERLIN);
    const std::vector<Eclipse> eclipses = EclipsesBetween(Orbit({IssSet()}), static_cast<double>(epochMs), static_cast<double>(epochMs) + 4 * 3600000.0);
    ASSERT_GE(eclipses.size(), 2u);
    const Eclipse& eclipse = eclipses[1];
    window->ChooseRange(HistoryRange::Between, {static_cast<qint64>(eclipse.startMs) - 20 * MINUTE_MS,
                                                static_cast<qint64>(eclipse.endMs) + 20 * MINUTE_MS});
    ASSERT_TRUE(runEventLoopUntil([&] { return !window->ShownOrbit().IsWorking(); }, PATIENCE_MS));
    paint(*window);
    const HistoryChart& chart = window->Chart();
    ASSERT_EQ(chart.DrawnEclipses().size(), 1u);
    const std::vector<ShadeRun>& runs = chart.DrawnEclipses()[0];
    const auto full = std::find_if(runs.begin(), runs.end(), [](const ShadeRun& run) { return run.shade == ShadeRun::SHADE_STEPS; });
    ASSERT_NE(full, runs.end());
    const int columns = static_cast<int>(chart.PlotArea().width());
    const double perColumn = static_cast<double>(chart.ViewToMs() - chart.ViewFromMs()) / columns;
    EXPECT_NEAR(full->fromColumn, (eclipse.startMs - static_cast<double>(chart.ViewFromMs())) / perColumn, 1.5);
    EXPECT_NEAR(full->toColumn + 1, (eclipse.endMs - static_cast<double>(chart.ViewFromMs())) / perColumn, 1.5);
}

// One against another: the battery's voltage against the beta angle, a point per record.
TEST_F(HistoryOrbitTest, AnOrbitFieldPlotsAgainstATelemetryField)
{
    const auto window = open();
    setOrbit(*window, BERLIN);
    window->ShowOneAgainstAnother(true);
    window->ChooseFields({VOLTS, BETA});
    paint(*window);
    EXPECT_GT(window->Chart().DrawnDots(), 10);
}

// The last pass is the orbit's last over the station before now where both are known, and
// the receptions' last run where either is not.
TEST_F(HistoryOrbitTest, LastPassComesFromTheOrbitWhereItCan)
{
    const auto window = open();
    const qint64 now = clock.NowUtc().toMSecsSinceEpoch();
    window->ChooseRange(HistoryRange::LastPass);
    const TimeSpan byRecords = SpanOfRange(HistoryRange::LastPass, now, window->Records().Times(), {});
    EXPECT_EQ(window->Chart().RangeFromMs(), byRecords.fromMs);

    setOrbit(*window, BERLIN);
    const std::vector<Pass> passes = PassesOver(Orbit({IssSet()}), BERLIN, static_cast<double>(now - LAST_PASS_SEARCH_MS),
                                                static_cast<double>(now), 10);
    ASSERT_FALSE(passes.empty());
    const Pass& last = passes.back();
    EXPECT_LT(last.losMs, static_cast<double>(now));
    const HistoryChart& chart = window->Chart();
    EXPECT_LE(chart.RangeFromMs(), last.aosMs);
    EXPECT_GE(chart.RangeToMs(), last.losMs);
    EXPECT_LT(chart.RangeToMs() - chart.RangeFromMs(), (last.losMs - last.aosMs) * 1.2);

    setOrbit(*window, std::nullopt);
    EXPECT_EQ(window->Chart().RangeFromMs(), byRecords.fromMs);
}

TEST(EclipseShadeInColumns, ShadesEachColumnByItsShareOfShadow)
{
    const auto e = [](double from, double to) { return Eclipse{from, to}; };
    // A view of 10 columns of 100 ms each.
    const struct {
        const char* name;
        std::vector<Eclipse> eclipses;
        std::vector<ShadeRun> expected;
    } cases[] = {
        {"none", {}, {}},
        {"whole columns", {e(200, 500)}, {{2, 4, 8}}},
        {"half a column either side", {e(150, 550)}, {{1, 1, 4}, {2, 4, 8}, {5, 5, 4}}},
        {"cut at the view's ends", {e(-500, 100), e(900, 5000)}, {{0, 0, 8}, {9, 9, 8}}},
        {"two in one column", {e(300, 325), e(350, 375)}, {{3, 3, 4}}},
        {"too short to shade", {e(300, 303)}, {}},
        {"outside the view", {e(-300, -100), e(1000, 1200)}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EclipseShadeInColumns(c.eclipses, 0, 1000, 10), c.expected) << c.name;
}

} // namespace
