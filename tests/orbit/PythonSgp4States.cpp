/*
 * Runs python3-sgp4 as an oracle and checks the project's SGP4 against it. PythonSgp4 feeds input
 * text to the oracle script and returns what it prints. ReadPythonSgp4States splits that text into
 * element sets with their propagated steps. ExpectSameAsPythonSgp4 parses each set's two lines
 * again, propagates them to every step's minutes, and compares fault codes and states.
 */
#include "orbit/PythonSgp4States.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "orbit/Sgp4.h"

namespace {

// Debian's interpreter, which python3-sgp4 installs for; another python3 on the PATH may lack it.
constexpr const char* DEBIAN_PYTHON = "/usr/bin/python3";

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

std::string PythonSgp4(const std::string& input, const std::string& options)
{
    // mkstemp replaces the six X's with a name no other file has and opens it. The descriptor is
    // closed and the file is written again by path, then given to the script as its standard
    // input.
    char path[] = "/tmp/vornak-orbit-sets-XXXXXX";
    const int file = mkstemp(path);
    EXPECT_GE(file, 0) << "no temporary file";
    if (file < 0)
        return {};
    close(file);
    std::ofstream(path) << input;
    // VORNAK_ORBIT_ORACLE has to be a string literal, since it is joined to its neighbours at
    // compile time. 2>&1 brings the script's errors into output, so a failed run shows them in the
    // failure message.
    const std::string command = std::string(DEBIAN_PYTHON) + " " VORNAK_ORBIT_ORACLE " " + options + " < " + path + " 2>&1";
    std::string output;
    FILE* python = popen(command.c_str(), "r");
    EXPECT_NE(python, nullptr) << command;
    if (!python)
        return {};
    char buffer[4096];
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, python)) > 0;)
        output.append(buffer, read);
    const int status = pclose(python);
    std::remove(path);
    EXPECT_EQ(status, 0) << "python3-sgp4 did not run (install it: apt-get install python3-sgp4, or "
                            "scripts/install-deps.sh --tests): "
                         << output;
    return status == 0 ? output : std::string{};
}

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
            EXPECT_TRUE(n.size() == 8 || n.size() == 5) << line;
            // Eight numbers are minutes, error code, position and velocity; five have no velocity,
            // which keeps its default.
            if (n.size() == 8)
                sets.back().steps.push_back({n[0], static_cast<int>(n[1]), {{n[2], n[3], n[4]}, {n[5], n[6], n[7]}}});
            else if (n.size() == 5)
                sets.back().steps.push_back({n[0], static_cast<int>(n[1]), {{n[2], n[3], n[4]}, {}}});
        }
    }
    return sets;
}

double ExpectSameAsPythonSgp4(const std::vector<PythonSgp4States>& sets)
{
    double largest = 0;
    for (const PythonSgp4States& set : sets) {
        const TleParse parse = ParseTle(set.line1 + "\n" + set.line2);
        // The message reads problems.front(), but it is only built when the expectation fails,
        // that is, when there is a problem.
        EXPECT_TRUE(parse.problems.empty()) << parse.problems.front().Text();
        if (parse.sets.size() != 1)
            continue;
        const Sgp4 model(parse.sets.front());
        for (const PythonSgp4Step& step : set.steps) {
            SCOPED_TRACE(set.line1.substr(2, 5) + " at " + std::to_string(step.minutes) + " minutes");
            const Sgp4State state = model.Propagate(step.minutes);
            EXPECT_EQ(static_cast<int>(state.fault), step.error) << Sgp4FaultText(state.fault);
            // A nan position marks a step where python3-sgp4 gave no state, so only its error code
            // is compared.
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
