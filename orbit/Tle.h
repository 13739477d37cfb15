#pragma once

#include <string>
#include <string_view>
#include <vector>

// One two-line element set: its lines as given and the mean elements in the lines' units
// (degrees, revolutions a day), at its epoch.
struct TleSet {
    std::string name;  // the line before line 1 in the three-line form; empty without one
    std::string line1;
    std::string line2;
    int catalogueNumber = 0;
    double epochMs = 0;  // since 1970 UTC, with the fraction of a millisecond the day gives
    double meanMotionDot = 0;   // revolutions a day², as line 1 gives it (half the derivative)
    double meanMotionDDot = 0;  // revolutions a day³ (a sixth of the second derivative)
    double bstar = 0;           // drag term, per Earth radius
    double inclinationDeg = 0;
    double raanDeg = 0;
    double eccentricity = 0;
    double argumentOfPerigeeDeg = 0;
    double meanAnomalyDeg = 0;
    double meanMotionRevPerDay = 0;
    int revolutionNumber = 0;
};

// A line of the text that gave no set, and why.
struct TleProblem {
    int line = 0;  // from 1, in the whole text
    std::string why;

    // "line 4: ..."
    std::string Text() const;
};

struct TleParse {
    std::vector<TleSet> sets;
    std::vector<TleProblem> problems;
};

// Every element set in `text`, each two lines of 69 characters, optionally after a name
// line ("ISS (ZARYA)", or "0 ISS (ZARYA)" as Space-Track writes it). Line ends may be LF or
// CRLF; trailing blanks and blank lines are passed over. A set with any problem is left out,
// and so is one of a deep-space orbit (a period of 225 minutes or more): VORNAK flies in low
// Earth orbit and SGP4 here has no deep-space terms.
TleParse ParseTle(std::string_view text);
