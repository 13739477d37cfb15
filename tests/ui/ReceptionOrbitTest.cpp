#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QFontMetrics>

#include "orbit/Eclipses.h"
#include "orbit/IssSet.h"
#include "orbit/ReceptionOrbit.h"
#include "ui/RecordView.h"
#include "ui/WindowOrbit.h"
#include "WindowFixture.h"

namespace {

const QByteArray BERLIN = "LATITUDE=52.52\r\nLONGITUDE=13.40\r\nALTITUDE=34\r\n";
const Geodetic BERLIN_PLACE{52.52, 13.40, 0.034};
const char* OBSERVER = "DL1ABC-JO62rm";

// The middle of the first eclipse after the ISS set's epoch, and the middle of the sunlight
// after it: well inside either, by the orbit's own reckoning.
std::pair<qint64, qint64> eclipseAndSunlit()
{
    const TleSet set = IssSet();
    const std::vector<Eclipse> eclipses = EclipsesBetween(Orbit({set}), set.epochMs, set.epochMs + 4 * 3600000.0);
    EXPECT_GE(eclipses.size(), 2u);
    const auto middle = [](double a, double b) { return static_cast<qint64>((a + b) / 2); };
    return {middle(eclipses[0].startMs, eclipses[0].endMs), middle(eclipses[0].endMs, eclipses[1].startMs)};
}

QString orbitLabel(const WindowFixture& f)
{
    return f.child<QLabel>(QStringLiteral("orbitLabel"))->text();
}

void receive(WindowFixture& f, qint64 utcMs, std::optional<QString> station = std::nullopt)
{
    Reception reception(QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), utcMs);
    reception.station = std::move(station);
    f.window->Live().Pipeline().Frame(beaconBytes(makeBeacon({{37, 100}})), reception);
    f.window->View().ShowRecord(f.window->Store().RecordCount());
}

QString elevationText(const std::optional<Geodetic>& station, qint64 utcMs)
{
    const std::optional<OrbitPoint> point = Orbit({IssSet()}).PointAt(static_cast<double>(utcMs), station);
    return QString::number(point->look->elevationDeg, 'f', 1);
}

// Beside the reception time: sunlight and the elevation from the station that received the
// record (this one, or the SatNOGS DB observer named by its locator); the elevation alone
// missing where that station's place is unknown.
TEST(ReceptionOrbit, TellsSunlightAndElevationFromTheReceivingStation)
{
    const auto [eclipse, sunlit] = eclipseAndSunlit();
    const std::optional<Geodetic> observer = ObserverStation(OBSERVER);
    const struct {
        const char* name;
        QByteArray conf;
        qint64 utcMs;
        std::optional<QString> station;
        QString expected;
    } cases[] = {
        {"own station, sunlit", BERLIN, sunlit, std::nullopt, "Sunlit \u00b7 elevation " + elevationText(BERLIN_PLACE, sunlit) + "\u00b0"},
        {"own station, eclipse", BERLIN, eclipse, std::nullopt, "Eclipse \u00b7 elevation " + elevationText(BERLIN_PLACE, eclipse) + "\u00b0"},
        {"observer, sunlit", {}, sunlit, QString(OBSERVER), "Sunlit \u00b7 elevation " + elevationText(observer, sunlit) + "\u00b0"},
        {"no station", {}, sunlit, std::nullopt, "Sunlit"},
        {"observer without a locator", BERLIN, eclipse, QString("someone"), "Eclipse"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowFixture f(c.conf);
        f.window->KnownOrbit().Add({IssSet()});
        receive(f, c.utcMs, c.station);
        EXPECT_EQ(orbitLabel(f), c.expected);
    }
}

// A station's place that cannot be read is told on the status line, and no elevation is shown
// from it; so is a MIN_ELEVATION that is no number.
TEST(ReceptionOrbit, AnUnreadableStationIsToldAndGivesNoElevation)
{
    const auto [eclipse, sunlit] = eclipseAndSunlit();
    WindowFixture f("LATITUDE=north\r\nLONGITUDE=13.40\r\nMIN_ELEVATION=low\r\n");
    EXPECT_TRUE(f.status().contains(QStringLiteral("The station's place is not known: "))) << f.status().toStdString();
    EXPECT_TRUE(f.status().contains(QStringLiteral("MIN_ELEVATION is not a number of degrees: low"))) << f.status().toStdString();
    f.window->KnownOrbit().Add({IssSet()});
    receive(f, eclipse);
    EXPECT_EQ(orbitLabel(f), QStringLiteral("Eclipse"));
}

// Nothing without an element set or a reception instant; the text comes as soon as a set is
// known, and goes with the store's records.
TEST(ReceptionOrbit, ShowsNothingWithoutASetOrAnInstant)
{
    const auto [eclipse, sunlit] = eclipseAndSunlit();
    WindowFixture f(BERLIN);
    receive(f, sunlit);
    EXPECT_TRUE(orbitLabel(f).isEmpty());
    f.window->KnownOrbit().Add({IssSet()});
    EXPECT_TRUE(orbitLabel(f).startsWith(QStringLiteral("Sunlit"))) << orbitLabel(f).toStdString();

    f.decode(makeBeacon({{37, 100}}), QStringLiteral("no time at all"));
    f.window->View().ShowRecord(2);
    EXPECT_TRUE(orbitLabel(f).isEmpty());
    f.window->View().ShowRecord(1);
    f.window->View().Clear();
    EXPECT_TRUE(orbitLabel(f).isEmpty());
}

// The label sits in the grid's last row beside the one field there, above the reception time,
// clear of every other control, and its longest text fits it.
TEST(ReceptionOrbit, LabelFitsBesideTheTimesWithoutOverlap)
{
    WindowFixture f(BERLIN);
    const QLabel* label = f.child<QLabel>(QStringLiteral("orbitLabel"));
    const QRect place = label->geometry();
    for (const QWidget* other : f.window->ClientArea()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other != label && !other->isHidden()) {
            EXPECT_FALSE(place.intersects(other->geometry())) << other->objectName().toStdString();
        }
    }
    const QFontMetrics metrics(label->font());
    EXPECT_LE(metrics.height(), place.height());
    EXPECT_LE(metrics.horizontalAdvance(QStringLiteral("Eclipse \u00b7 elevation -88.8\u00b0")), place.width());
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

} // namespace
