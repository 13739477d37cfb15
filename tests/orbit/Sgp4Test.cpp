#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "orbit/PythonSgp4States.h"
#include "orbit/Sgp4.h"

namespace {

std::string fixture(const char* name)
{
    std::ifstream file(std::string(VORNAK_FIXTURES "/orbit/") + name);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The near-Earth sets of the model's verification file: an eccentric orbit, ordinary ones,
// perigees under 220 km (simplified drag), sets whose eccentricity runs out of range and
// satellites that decay, at the steps the file names.
TEST(OrbitSgp4, GivesTheVerificationStatesOfTheRevisedModel)
{
    const std::vector<PythonSgp4States> sets = ReadPythonSgp4States(fixture("verification-states.txt"));
    ASSERT_FALSE(sets.empty()) << "no states in tests/fixtures/orbit/verification-states.txt";
    ExpectSameAsPythonSgp4(sets);
}

TleSet circularSet(double revolutionsPerDay, double eccentricity)
{
    TleSet set;
    set.inclinationDeg = 51.6;
    set.eccentricity = eccentricity;
    set.meanMotionRevPerDay = revolutionsPerDay;
    return set;
}

// A set the model cannot take gives its fault at every time, and no state.
TEST(OrbitSgp4, RefusesASetItCannotPropagate)
{
    const struct {
        TleSet set;
        Sgp4Fault fault;
    } cases[] = {
        {circularSet(2.0056, 0.001), Sgp4Fault::DeepSpace},
        {circularSet(15.5, 1.0), Sgp4Fault::Eccentricity},
        {circularSet(15.5, -0.1), Sgp4Fault::Eccentricity},
        {circularSet(0, 0.001), Sgp4Fault::MeanMotion},
    };
    for (const auto& c : cases) {
        const Sgp4 model(c.set);
        EXPECT_EQ(model.InitFault(), c.fault) << Sgp4FaultText(c.fault);
        for (const double minutes : {-60.0, 0.0, 60.0}) {
            const Sgp4State state = model.Propagate(minutes);
            EXPECT_EQ(state.fault, c.fault) << Sgp4FaultText(c.fault);
            EXPECT_EQ(Norm(state.teme.position), 0) << Sgp4FaultText(c.fault);
        }
    }
}

// A circular orbit at 15.5 revolutions a day stays near its radius (~6790 km) and speed.
TEST(OrbitSgp4, KeepsACircularOrbitOnItsRadius)
{
    const Sgp4 model(circularSet(15.5, 0.0001));
    ASSERT_EQ(model.InitFault(), Sgp4Fault::None);
    for (double minutes = 0; minutes <= 1440; minutes += 37) {
        const Sgp4State state = model.Propagate(minutes);
        ASSERT_EQ(state.fault, Sgp4Fault::None);
        EXPECT_NEAR(Norm(state.teme.position), 6790, 15) << minutes;
        EXPECT_NEAR(Norm(state.teme.velocity), 7.66, 0.02) << minutes;
        EXPECT_NEAR(Dot(state.teme.position, state.teme.velocity) / Norm(state.teme.position), 0, 0.01) << minutes;
    }
}

} // namespace
