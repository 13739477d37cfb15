#pragma once

#include <cctype>
#include <string>
#include <string_view>

#include "orbit/Tle.h"

// An element set like the ISS's, its epoch 2024-03-01 12:00 UTC.
inline const std::string ISS_LINES = "1 25544U 98067A   24061.50000000  .00016717  00000-0  30183-3 0  9998\n"
                                     "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.49815308443217\n";

inline TleSet IssSet()
{
    return ParseTle(ISS_LINES).sets.at(0);
}

// `line` with `text` written from `column` on and its checksum made right again.
inline std::string Edited(std::string line, int column, std::string_view text)
{
    line.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    int sum = 0;
    for (std::size_t i = 0; i < 68; ++i)
        sum += line[i] == '-' ? 1 : std::isdigit(static_cast<unsigned char>(line[i])) ? line[i] - '0' : 0;
    line[68] = static_cast<char>('0' + sum % 10);
    return line;
}

// The lines of the ISS-like set with its epoch moved to `epoch` ("24062.25000000": the year's
// last two digits, then the day of the year and its fraction).
inline std::string IssLinesAt(std::string_view epoch)
{
    const std::size_t end = ISS_LINES.find('\n');
    return Edited(ISS_LINES.substr(0, end), 19, epoch) + "\n" + ISS_LINES.substr(end + 1);
}

