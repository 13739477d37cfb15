/*
 * Checks that MaidenheadCentre turns a 2-, 4-, 6- or 8-character locator, in either case, into the
 * centre of the square it names at zero altitude, and refuses any other text. It also checks that
 * ObserverStation takes a station's place from the locator that ends an observer name after a
 * hyphen.
 */
#include <gtest/gtest.h>

#include "orbit/Maidenhead.h"
#include "orbit/ReceptionOrbit.h"

namespace {

TEST(OrbitMaidenhead, GivesTheCentreOfTheSquare)
{
    // Each locator with the centre it must give. For JO62qm, J and O put the field's corner at 0°
    // E 50° N, and the square's 6 and 2 add 12° and 2°. The subsquare's q and m add 16 × 5′ and 12
    // × 2.5′, and half a subsquare more gives 13.375° and 52.5208333°.
    const struct {
        const char* locator;
        Geodetic centre;
    } cases[] = {
        {"JO", {55, 10, 0}},
        {"JO62", {52.5, 13, 0}},
        {"JO62qm", {52.5208333333, 13.375, 0}},  // Berlin
        {"JO62rm", {52.5208333333, 13.4583333333, 0}},
        {"jo62QM", {52.5208333333, 13.375, 0}},
        {"JO62qm47", {52.53125, 13.3708333333, 0}},
        {"AA00aa", {-89.9791666667, -179.9583333333, 0}},
        {"RR99xx", {89.9791666667, 179.9583333333, 0}},
        {"RR99xx99", {89.9979166667, 179.9958333333, 0}},
        {"FN31pr", {41.7291666667, -72.7083333333, 0}},  // ARRL, Newington
        {"QF56od", {-33.8541666667, 151.2083333333, 0}},  // Sydney
    };
    for (const auto& c : cases) {
        const std::optional<Geodetic> centre = MaidenheadCentre(c.locator);
        ASSERT_TRUE(centre) << c.locator;
        EXPECT_NEAR(centre->latitudeDeg, c.centre.latitudeDeg, 1e-9) << c.locator;
        EXPECT_NEAR(centre->longitudeDeg, c.centre.longitudeDeg, 1e-9) << c.locator;
        EXPECT_EQ(centre->altitudeKm, 0) << c.locator;
    }
}

TEST(OrbitMaidenhead, RefusesAnythingElse)
{
    // Refused: wrong lengths, a field letter past R, a subsquare letter past x, a digit where a
    // letter belongs or the reverse, and any space.
    for (const char* locator : {"", "J", "JO6", "JO62q", "JO62qm4", "JO62qm475", "JO62qm47aa", "SA", "JS",
                                "J062", "JOA2", "JO6A", "JO62ym", "JO62qy", "JO62q1", "JO62qmA7", "JO62qm4x", "JO 62qm",
                                " JO62", "JO62qm "})
        EXPECT_FALSE(MaidenheadCentre(locator)) << '"' << locator << '"';
}

TEST(OrbitMaidenhead, PlacesASatnogsObserverAtItsLocator)
{
    const std::optional<Geodetic> observer = ObserverStation("DL1ABC-JO62rm");
    ASSERT_TRUE(observer);
    EXPECT_NEAR(observer->latitudeDeg, 52.5208333333, 1e-9);
    EXPECT_NEAR(observer->longitudeDeg, 13.4583333333, 1e-9);
    const std::optional<Geodetic> withSsid = ObserverStation("N0CALL-7-FN31pr");
    ASSERT_TRUE(withSsid);
    EXPECT_NEAR(withSsid->latitudeDeg, 41.7291666667, 1e-9);
    // No hyphen, nothing after it, or a locator that does not parse gives no place.
    for (const char* unplaced : {"", "DL1ABC", "DL1ABC-", "DL1ABC-JO62r", "JO62rm"})
        EXPECT_FALSE(ObserverStation(unplaced)) << '"' << unplaced << '"';
}

} // namespace
