#include "orbit/Tle.h"

#include <cstdio>
#include <optional>

#include "core/time/CivilTime.h"
#include "orbit/TleColumns.h"

namespace {

constexpr std::size_t LINE_LENGTH = 69;
constexpr double DEEP_SPACE_MINUTES = 225;
constexpr double MS_PER_DAY = 86400000;

struct TextLine {
    int number = 0;  // 0 for no line
    std::string_view text;
};

// The lines with text, without their ends and trailing blanks, numbered from 1.
std::vector<TextLine> linesOf(std::string_view text)
{
    std::vector<TextLine> lines;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++number;
        // Trims trailing blanks and the CR of CRLF; a line left empty is dropped but has used its
        // number, so "a\r\n\n b" gives {1, "a"} and {3, " b"}, leading blank kept.
        const std::size_t last = line.find_last_not_of(" \t\r");
        if (last != std::string_view::npos)
            lines.push_back({number, line.substr(0, last + 1)});
    }
    return lines;
}

bool isElementLine(std::string_view line, char number)
{
    return line.size() >= 2 && line[0] == number && line[1] == ' ';
}

// A line of an element line's length with a line number in column 1, whichever number.
bool looksLikeElementLine(std::string_view line)
{
    // Catches a set line with a wrong line number, such as "3 ...", so it is reported rather than
    // taken as a name.
    return line.size() == LINE_LENGTH && line[0] >= '0' && line[0] <= '9' && line[1] == ' ';
}

std::string numberText(const char* format, double value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Reads one element line's fields, naming each that is not a number as a problem of its line.
class FieldReader {
public:
    using Reading = std::optional<double> (*)(std::string_view line, int first, int last);

    // Holds references to the line and the problem list, so it must not outlive either; setOf
    // keeps both alive for its whole scope.
    FieldReader(const TextLine& line, std::vector<TleProblem>& problems)
        : line_(line)
        , problems_(problems)
    {
    }

    double Number(int first, int last, const char* what, Reading reading)
    {
        const std::optional<double> value = reading(line_.text, first, last);
        if (!value)
            notANumber(first, last, what);
        // A bad field reads as 0 so reading goes on and every bad field of the line is reported;
        // callers look at the problem count, not at these values.
        return value.value_or(0);
    }

    int Whole(int first, int last, const char* what)
    {
        const std::optional<int> value = WholeInColumns(line_.text, first, last);
        if (!value)
            notANumber(first, last, what);
        return value.value_or(0);
    }

private:
    void notANumber(int first, int last, const char* what)
    {
        // The columns lie within the line because setOf has checked its length to be 69 before any
        // field is read.
        const std::string_view text = line_.text.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
        problems_.push_back({line_.number, std::string(what) + " (columns " + std::to_string(first) + "-" + std::to_string(last) +
                                               ") is not a number: \"" + std::string(text) + "\""});
    }

    const TextLine& line_;
    std::vector<TleProblem>& problems_;
};

void checkLength(const TextLine& line, std::vector<TleProblem>& problems)
{
    if (line.text.size() != LINE_LENGTH)
        problems.push_back({line.number, "has " + std::to_string(line.text.size()) + " characters, not 69"});
}

// Column 69 holds the sum of the digits before it, with each '-' counting 1, modulo 10.
void checkChecksum(const TextLine& line, std::vector<TleProblem>& problems)
{
    int sum = 0;
    // Only columns 1 to 68 count; letters, blanks, '+' and '.' add nothing. Digits summing to 123
    // need a '3' in column 69.
    for (const char c : line.text.substr(0, LINE_LENGTH - 1))
        sum += c == '-' ? 1 : (c >= '0' && c <= '9') ? c - '0' : 0;
    const char given = line.text[LINE_LENGTH - 1];
    if (given != static_cast<char>('0' + sum % 10))
        problems.push_back({line.number, std::string("checksum is '") + given + "', the line's digits make " + std::to_string(sum % 10)});
}

// Years 57 to 99 are the 1900s: the first satellite flew in 1957.
int fullYear(int twoDigits)
{
    // 57 gives 1957; 56 gives 2056.
    return twoDigits >= 57 ? 1900 + twoDigits : 2000 + twoDigits;
}

std::optional<TleSet> setOf(std::string_view name, const TextLine& line1, const TextLine& line2, std::vector<TleProblem>& problems)
{
    const std::size_t before = problems.size();
    checkLength(line1, problems);
    checkLength(line2, problems);
    // A line of another length is read no further: the checksum and the fields index up to column
    // 69.
    if (problems.size() != before)
        return std::nullopt;
    checkChecksum(line1, problems);
    // A bad checksum does not stop reading, so its problem is reported together with any bad
    // fields; the count check below still drops the set.
    checkChecksum(line2, problems);

    TleSet set;
    FieldReader first(line1, problems);
    set.catalogueNumber = first.Whole(3, 7, "catalogue number");
    const int year = fullYear(first.Whole(19, 20, "epoch year"));
    const double day = first.Number(21, 32, "epoch day", DecimalInColumns);
    set.meanMotionDot = first.Number(34, 43, "first derivative of mean motion", DecimalInColumns);
    set.meanMotionDDot = first.Number(45, 52, "second derivative of mean motion", ExponentInColumns);
    set.bstar = first.Number(54, 61, "B*", ExponentInColumns);
    FieldReader second(line2, problems);
    const int catalogueOfLine2 = second.Whole(3, 7, "catalogue number");
    set.inclinationDeg = second.Number(9, 16, "inclination", DecimalInColumns);
    set.raanDeg = second.Number(18, 25, "right ascension of the ascending node", DecimalInColumns);
    set.eccentricity = second.Number(27, 33, "eccentricity", FractionInColumns);
    set.argumentOfPerigeeDeg = second.Number(35, 42, "argument of perigee", DecimalInColumns);
    set.meanAnomalyDeg = second.Number(44, 51, "mean anomaly", DecimalInColumns);
    set.meanMotionRevPerDay = second.Number(53, 63, "mean motion", DecimalInColumns);
    set.revolutionNumber = second.Whole(64, 68, "revolution number");
    if (problems.size() != before)
        return std::nullopt;

    // Checks that need the read values; any problem they add drops the set at the next count
    // check.
    if (catalogueOfLine2 != set.catalogueNumber)
        problems.push_back({line2.number, "catalogue number " + std::to_string(catalogueOfLine2) + " differs from line 1's " +
                                              std::to_string(set.catalogueNumber)});
    const int daysInYear = IsCivilDate(year, 2, 29) ? 366 : 365;
    // Day 1.0 is the year's first midnight; in 2024 the day must be below 367, in 2023 below 366.
    if (day < 1 || day >= daysInYear + 1)
        problems.push_back({line1.number, "epoch day " + numberText("%.8f", day) + " is not a day of " + std::to_string(year)});
    if (set.meanMotionRevPerDay <= 0)
        problems.push_back({line2.number, "mean motion is not above 0 revolutions a day"});
    else if (const double period = 1440 / set.meanMotionRevPerDay; period >= DEEP_SPACE_MINUTES)
        problems.push_back({line2.number, "a period of " + numberText("%.1f", period) +
                                              " minutes is a deep-space orbit; VORNAK flies in low Earth orbit, under 225 minutes"});
    if (problems.size() != before)
        return std::nullopt;

    set.name = name;
    set.line1 = line1.text;
    set.line2 = line2.text;
    // Day 1.5 is 43,200,000 ms after the year's start; the day's fraction is kept, down to parts
    // of a millisecond.
    set.epochMs = static_cast<double>(DaysFromCivil(year, 1, 1)) * MS_PER_DAY + (day - 1) * MS_PER_DAY;
    return set;
}

// Space-Track starts the name line of its three-line form with "0 ".
std::string_view nameOf(const TextLine& line)
{
    std::string_view name = line.text;
    if (name.starts_with("0 "))
        name.remove_prefix(2);
    return name;
}

} // namespace

std::string TleProblem::Text() const
{
    return "line " + std::to_string(line) + ": " + why;
}

TleParse ParseTle(std::string_view text)
{
    TleParse parse;
    std::vector<TleProblem>& problems = parse.problems;
    TextLine name;
    TextLine first;
    for (const TextLine& line : linesOf(text)) {
        if (first.number && isElementLine(line.text, '2')) {
            if (std::optional<TleSet> set = setOf(nameOf(name), first, line, problems))
                parse.sets.push_back(std::move(*set));
            first = {};
            name = {};
            continue;
        }
        if (first.number) {
            problems.push_back({first.number, "element line 1 without a line 2 after it"});
            first = {};
            name = {};
        }
        if (isElementLine(line.text, '1')) {
            first = line;
        } else if (isElementLine(line.text, '2')) {
            problems.push_back({line.number, "element line 2 without a line 1 before it"});
            name = {};
        } else if (looksLikeElementLine(line.text)) {
            problems.push_back({line.number, std::string("the line number is '") + line.text[0] + "', not 1 or 2"});
            name = {};
        } else {
            // Two name lines in a row: the earlier one had no set.
            if (name.number)
                problems.push_back({name.number, "a name line with no element set after it"});
            name = line;
        }
    }
    // Text that ends with a line still pending reports it as well.
    if (first.number)
        problems.push_back({first.number, "element line 1 without a line 2 after it"});
    if (name.number)
        problems.push_back({name.number, "a name line with no element set after it"});
    return parse;
}
