#include "orbit/PythonSgp4States.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include <gtest/gtest.h>

#include "orbit/Sgp4.h"

namespace {

constexpr double POSITION_KM = 1e-3;
constexpr double VELOCITY_KM_S = 1e-6;

// strtod, as streams read no "nan", which the script writes for a step without a state.
std::vector<double> numbersOf(const std::string& line)
{
    std::istringstream words(line);
    std::vector<double> numbers;
    for (std::string word; words >> word;)
        numbers.push_back(std::strtod(word.c_str(), nullptr));
    return numbers;
}

} // namespace

std::vector<PythonSgp4States> ReadPythonSgp4States(std::string_view text)
{
    std::vector<PythonSgp4States> sets;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line.starts_with('#'))
            continue;
        if (line.starts_with("1 ")) {
            sets.push_back({line, {}, {}});
        } else if (line.starts_with("2 ")) {
            sets.back().line2 = line;
        } else {
            const std::vector<double> n = numbersOf(line);
            EXPECT_EQ(n.size(), 8u) << line;
            if (n.size() == 8)
                sets.back().steps.push_back({n[0], static_cast<int>(n[1]), {{n[2], n[3], n[4]}, {n[5], n[6], n[7]}}});
        }
    }
    return sets;
}

double ExpectSameAsPythonSgp4(const std::vector<PythonSgp4States>& sets)
{
    double largest = 0;
    for (const PythonSgp4States& set : sets) {
        const TleParse parse = ParseTle(set.line1 + "\n" + set.line2);
        EXPECT_TRUE(parse.problems.empty()) << parse.problems.front().Text();
        if (parse.sets.size() != 1)
            continue;
        const Sgp4 model(parse.sets.front());
        for (const PythonSgp4Step& step : set.steps) {
            SCOPED_TRACE(set.line1.substr(2, 5) + " at " + std::to_string(step.minutes) + " minutes");
            const Sgp4State state = model.Propagate(step.minutes);
            EXPECT_EQ(static_cast<int>(state.fault), step.error) << Sgp4FaultText(state.fault);
            if (!std::isfinite(step.teme.position.x))
                continue;
            const double position = Norm(state.teme.position - step.teme.position);
            EXPECT_LT(position, POSITION_KM);
            EXPECT_LT(Norm(state.teme.velocity - step.teme.velocity), VELOCITY_KM_S);
            largest = std::max(largest, position);
        }
    }
    return largest;
}
