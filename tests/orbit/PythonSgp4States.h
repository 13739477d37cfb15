#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "orbit/Vec3.h"

// The output of tests/orbit/python_sgp4_states.py: Debian's python3-sgp4 as the oracle.

struct PythonSgp4Step {
    double minutes = 0;
    int error = 0;
    StateVector teme;
};

struct PythonSgp4States {
    std::string line1;
    std::string line2;
    std::vector<PythonSgp4Step> steps;
};

// What tests/orbit/python_sgp4_states.py writes, given `options`, for `input`; empty, and the
// test failed, where it cannot run.
std::string PythonSgp4(const std::string& input, const std::string& options = {});

// Lines starting with # are passed over; steps written with --positions have no velocity.
std::vector<PythonSgp4States> ReadPythonSgp4States(std::string_view text);

// Propagates each set with the project's SGP4 at the script's steps and expects the same
// error code and, where python3-sgp4 gives a state, one within 1 m and 1 mm/s of it.
// Returns the largest position difference, in km.
double ExpectSameAsPythonSgp4(const std::vector<PythonSgp4States>& sets);
