/*
 * Checks ParseTle against NORAD's two-line element format. Each field is read from its fixed
 * columns with its implied decimal points and exponents, and the two-digit epoch year and day of
 * year become UTC milliseconds. It covers names and Space-Track's "0 " name lines, and a problem
 * text naming the line and the reason for every line that gives no set, while the sets around it
 * are still read. Cases come from lines changed with Edited; each changed line must still pass its
 * checksum, since only the problem a case is about is expected.
 */
#include <gtest/gtest.h>

#include "core/time/CivilTime.h"
#include "orbit/IssSet.h"
#include "orbit/Tle.h"

namespace {

const std::string LINE1 = "1 00005U 58002B   00179.78495062  .00000023  00000-0  28098-4 0  4753";
const std::string LINE2 = "2 00005  34.2682 348.7242 1859667 331.7664  19.3264 10.82419157413667";
const std::string ISS1 = "1 25544U 98067A   24061.50000000  .00016717  00000-0  30183-3 0  9998";
const std::string ISS2 = "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.49815308443217";

std::vector<std::string> problemTexts(const TleParse& parse)
{
    std::vector<std::string> texts;
    for (const TleProblem& problem : parse.problems)
        texts.push_back(problem.Text());
    return texts;
}

// The cast truncates to whole milliseconds before formatting, so the 86399999.136 ms of
// 24001.99999999 reads as .999.
std::string utcText(double epochMs)
{
    return CivilUtcText(static_cast<qint64>(epochMs), ' ', false).toStdString();
}

TEST(OrbitTle, ReadsEveryElementInItsColumns)
{
    const TleParse parse = ParseTle(LINE1 + "\n" + LINE2 + "\n");
    ASSERT_TRUE(parse.problems.empty()) << parse.problems.front().Text();
    ASSERT_EQ(parse.sets.size(), 1u);
    const TleSet& set = parse.sets.front();
    EXPECT_EQ(set.name, "");
    EXPECT_EQ(set.line1, LINE1);
    EXPECT_EQ(set.line2, LINE2);
    EXPECT_EQ(set.catalogueNumber, 5);
    // Day 179.78495062 of 2000: 27 June, 0.78495062 × 86400 s = 18:50:19.733568.
    EXPECT_NEAR(set.epochMs, 962131819733.568, 0.001);
    EXPECT_DOUBLE_EQ(set.meanMotionDot, 0.00000023);
    // "00000-0" is 0.00000 × 10^0. The mantissa's decimal point is implied before its digits, as
    // in B*'s "28098-4", which is 0.28098 × 10^-4.
    EXPECT_DOUBLE_EQ(set.meanMotionDDot, 0);
    EXPECT_DOUBLE_EQ(set.bstar, 0.28098e-4);
    EXPECT_DOUBLE_EQ(set.inclinationDeg, 34.2682);
    EXPECT_DOUBLE_EQ(set.raanDeg, 348.7242);
    // The seven digits of the eccentricity follow an implied decimal point: 1859667 is 0.1859667.
    EXPECT_DOUBLE_EQ(set.eccentricity, 0.1859667);
    EXPECT_DOUBLE_EQ(set.argumentOfPerigeeDeg, 331.7664);
    EXPECT_DOUBLE_EQ(set.meanAnomalyDeg, 19.3264);
    EXPECT_DOUBLE_EQ(set.meanMotionRevPerDay, 10.82419157);
    // Columns 64-68 hold 41366; the 7 after them, in column 69, is the checksum.
    EXPECT_EQ(set.revolutionNumber, 41366);
}

// Signs on the derivatives, B* and their exponents, each where NORAD puts it.
TEST(OrbitTle, ReadsSignsAndExponents)
{
    // From column 34, "-.00002182" fills 34-43, "-12345-5" fills 45-52 and "-11606+2" fills 54-61,
    // each with its sign in its first column.
    const std::string line1 = Edited(LINE1, 34, "-.00002182 -12345-5 -11606+2");
    const TleParse parse = ParseTle(line1 + "\n" + LINE2);
    ASSERT_EQ(parse.sets.size(), 1u) << problemTexts(parse).front();
    EXPECT_DOUBLE_EQ(parse.sets.front().meanMotionDot, -0.00002182);
    EXPECT_DOUBLE_EQ(parse.sets.front().meanMotionDDot, -0.12345e-5);
    EXPECT_DOUBLE_EQ(parse.sets.front().bstar, -0.11606e2);
}

// Two-digit years: 57 to 99 are the 1900s, the rest the 2000s; a leap year has a day 366.
TEST(OrbitTle, TakesTheEpochYearAndDay)
{
    // 56060 is day 60 of leap year 2056: 31 days of January and 29 of February, so 29 February.
    // 00366.25 is the last day of leap year 2000, a quarter of the way in.
    const struct {
        const char* columns19To32;
        const char* utc;
    } cases[] = {
        {"57001.00000000", "1957-01-01 00:00:00.000"},
        {"99365.50000000", "1999-12-31 12:00:00.000"},
        {"00366.25000000", "2000-12-31 06:00:00.000"},
        {"56060.00000000", "2056-02-29 00:00:00.000"},
        {"24001.99999999", "2024-01-01 23:59:59.999"},
    };
    for (const auto& c : cases) {
        const TleParse parse = ParseTle(Edited(LINE1, 19, c.columns19To32) + "\n" + LINE2);
        ASSERT_EQ(parse.sets.size(), 1u) << c.columns19To32 << ": " << problemTexts(parse).front();
        EXPECT_EQ(utcText(parse.sets.front().epochMs), c.utc) << c.columns19To32;
    }
}

// Names before line 1, "0 " of Space-Track's three-line form, CRLF, trailing blanks and
// blank lines between sets.
TEST(OrbitTle, ReadsSeveralSetsWithAndWithoutNames)
{
    // Three sets. The ISS set is named by the line before it, with its trailing blanks dropped.
    // VANGUARD 1 is named by a "0 " line with the prefix removed. The set between them, after a
    // blank line, has no name.
    const std::string text = "ISS (ZARYA)   \r\n" + ISS1 + "\r\n" + ISS2 + "  \r\n\r\n" + LINE1 + "\n" + LINE2 + "\n" +
        "0 VANGUARD 1\n" + LINE1 + "\n" + LINE2;
    const TleParse parse = ParseTle(text);
    EXPECT_TRUE(parse.problems.empty()) << problemTexts(parse).front();
    ASSERT_EQ(parse.sets.size(), 3u);
    EXPECT_EQ(parse.sets[0].name, "ISS (ZARYA)");
    EXPECT_EQ(parse.sets[0].catalogueNumber, 25544);
    EXPECT_EQ(parse.sets[0].line2, ISS2);
    EXPECT_EQ(utcText(parse.sets[0].epochMs), "2024-03-01 12:00:00.000");
    EXPECT_EQ(parse.sets[1].name, "");
    EXPECT_EQ(parse.sets[1].catalogueNumber, 5);
    EXPECT_EQ(parse.sets[2].name, "VANGUARD 1");
}

// Each line that gives no set is named with its number and why; the sets around it are read.
TEST(OrbitTle, NamesEachBadLineAndReadsTheRest)
{
    // Each case's text is followed by the ISS set, which must be the only set read. The problems
    // must be exactly the texts given, in order.
    const struct {
        const char* fault;
        std::string text;
        std::vector<std::string> problems;
    } cases[] = {
        {"checksum of line 1", LINE1.substr(0, 68) + "4\n" + LINE2, {"line 1: checksum is '4', the line's digits make 3"}},
        {"checksum of line 2", "NAME\n" + LINE1 + "\n" + LINE2.substr(0, 68) + "0",
         {"line 3: checksum is '0', the line's digits make 7"}},
        {"checksum of a letter", LINE1.substr(0, 68) + "x\n" + LINE2, {"line 1: checksum is 'x', the line's digits make 3"}},
        {"short line 1", LINE1.substr(0, 68) + "\n" + LINE2, {"line 1: has 68 characters, not 69"}},
        {"long line 2", LINE1 + "\n" + LINE2 + "0", {"line 2: has 70 characters, not 69"}},
        {"line number 3", LINE1 + "\n3" + LINE2.substr(1),
         {"line 1: element line 1 without a line 2 after it", "line 2: the line number is '3', not 1 or 2"}},
        {"lines swapped", LINE2 + "\n" + LINE1,
         {"line 1: element line 2 without a line 1 before it", "line 2: element line 1 without a line 2 after it"}},
        {"two names", "LONELY\n\nNAME", {"line 1: a name line with no element set after it"}},
        {"catalogue numbers differ", LINE1 + "\n" + Edited(LINE2, 3, "00006"), {"line 2: catalogue number 6 differs from line 1's 5"}},
        {"day 366 of a common year", Edited(LINE1, 19, "01366.50000000") + "\n" + LINE2,
         {"line 1: epoch day 366.50000000 is not a day of 2001"}},
        {"day 0", Edited(LINE1, 19, "01000.50000000") + "\n" + LINE2, {"line 1: epoch day 0.50000000 is not a day of 2001"}},
        {"no mean motion", LINE1 + "\n" + Edited(LINE2, 53, " 0.00000000"), {"line 2: mean motion is not above 0 revolutions a day"}},
    };
    for (const auto& c : cases) {
        const TleParse parse = ParseTle(c.text + "\n" + ISS1 + "\n" + ISS2);
        EXPECT_EQ(problemTexts(parse), c.problems) << c.fault;
        ASSERT_FALSE(parse.sets.empty()) << c.fault;
        EXPECT_EQ(parse.sets.back().catalogueNumber, 25544) << c.fault << ": the set after it is read";
        EXPECT_EQ(parse.sets.size(), 1u) << c.fault << ": the bad set is left out";
    }
    // A name on the last line, with nothing after it, is a problem of its own.
    EXPECT_EQ(problemTexts(ParseTle(ISS1 + "\n" + ISS2 + "\nLAST\n")),
              std::vector<std::string>{"line 3: a name line with no element set after it"});
}

// Every field is read from its own columns only, and only as a number.
TEST(OrbitTle, NamesAFieldThatIsNotANumber)
{
    // Each case changes one field, so the only problem is that field's, with its 1-based inclusive
    // columns and its text as written. Blanks, inf, a comma, a second point, an exponent in a
    // plain number and a leading point in the eccentricity are all refused.
    const struct {
        std::string line1;
        std::string line2;
        const char* problem;
    } cases[] = {
        {Edited(LINE1, 3, "0000x"), LINE2, "line 1: catalogue number (columns 3-7) is not a number: \"0000x\""},
        {Edited(LINE1, 19, "0a"), LINE2, "line 1: epoch year (columns 19-20) is not a number: \"0a\""},
        {Edited(LINE1, 21, "179.7849506x"), LINE2, "line 1: epoch day (columns 21-32) is not a number: \"179.7849506x\""},
        {Edited(LINE1, 21, "179.78.95062"), LINE2, "line 1: epoch day (columns 21-32) is not a number: \"179.78.95062\""},
        {Edited(LINE1, 34, " .0000002x"), LINE2, "line 1: first derivative of mean motion (columns 34-43) is not a number: \" .0000002x\""},
        {Edited(LINE1, 34, "   inf    "), LINE2, "line 1: first derivative of mean motion (columns 34-43) is not a number: \"   inf    \""},
        {Edited(LINE1, 45, " 00000 0"), LINE2, "line 1: second derivative of mean motion (columns 45-52) is not a number: \" 00000 0\""},
        {Edited(LINE1, 54, " 2.098-4"), LINE2, "line 1: B* (columns 54-61) is not a number: \" 2.098-4\""},
        {Edited(LINE1, 54, "        "), LINE2, "line 1: B* (columns 54-61) is not a number: \"        \""},
        {LINE1, Edited(LINE2, 3, "0O005"), "line 2: catalogue number (columns 3-7) is not a number: \"0O005\""},
        {LINE1, Edited(LINE2, 9, " 34.26x2"), "line 2: inclination (columns 9-16) is not a number: \" 34.26x2\""},
        {LINE1, Edited(LINE2, 18, "348,7242"), "line 2: right ascension of the ascending node (columns 18-25) is not a number: \"348,7242\""},
        {LINE1, Edited(LINE2, 27, "18596a7"), "line 2: eccentricity (columns 27-33) is not a number: \"18596a7\""},
        {LINE1, Edited(LINE2, 27, ".185966"), "line 2: eccentricity (columns 27-33) is not a number: \".185966\""},
        {LINE1, Edited(LINE2, 35, "331.7e64"), "line 2: argument of perigee (columns 35-42) is not a number: \"331.7e64\""},
        {LINE1, Edited(LINE2, 44, " 19.32-4"), "line 2: mean anomaly (columns 44-51) is not a number: \" 19.32-4\""},
        {LINE1, Edited(LINE2, 53, "10.8241915x"), "line 2: mean motion (columns 53-63) is not a number: \"10.8241915x\""},
        {LINE1, Edited(LINE2, 64, "4136+"), "line 2: revolution number (columns 64-68) is not a number: \"4136+\""},
    };
    for (const auto& c : cases) {
        const TleParse parse = ParseTle(c.line1 + "\n" + c.line2);
        EXPECT_TRUE(parse.sets.empty()) << c.problem;
        EXPECT_EQ(problemTexts(parse), std::vector<std::string>{c.problem});
    }
}

// SGP4 here has no deep-space terms: a period of 225 minutes or more is refused.
TEST(OrbitTle, RefusesADeepSpaceOrbit)
{
    // The period is 1440 / mean motion minutes. 1440 / 6.4 = 225 exactly is refused, 1440 / 6.401
    // ≈ 224.96 passes, and GPS's 1440 / 2.0056173 ≈ 717.98 prints as 718.0.
    const struct {
        const char* meanMotion;
        bool refused;
    } cases[] = {
        {" 2.00561730", true},   // GPS, 718 minutes
        {" 6.40000000", true},   // 225 minutes exactly
        {" 6.40100000", false},  // just under 225 minutes
    };
    for (const auto& c : cases) {
        const TleParse parse = ParseTle(LINE1 + "\n" + Edited(LINE2, 53, c.meanMotion));
        EXPECT_EQ(parse.sets.empty(), c.refused) << c.meanMotion;
        EXPECT_EQ(parse.problems.size(), c.refused ? 1u : 0u) << c.meanMotion;
    }
    const TleParse gps = ParseTle(LINE1 + "\n" + Edited(LINE2, 53, " 2.00561730"));
    EXPECT_EQ(problemTexts(gps), std::vector<std::string>{"line 2: a period of 718.0 minutes is a deep-space orbit; VORNAK flies "
                                                          "in low Earth orbit, under 225 minutes"});
}

} // namespace
