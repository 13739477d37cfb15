/*
 * Reads NORAD's fixed-column number forms from an element line. Each reader cuts its columns and
 * trims their blanks with columns, then checks the characters itself before from_chars converts
 * them, so only plain digits, one point and a leading sign pass. The decimal, implied-point and
 * exponent forms all end in unsignedDecimal.
 */
#include "orbit/TleColumns.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool allDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

std::string_view columns(std::string_view line, int first, int last)
{
    std::string_view text = line.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
    const std::size_t start = text.find_first_not_of(' ');
    // All blank gives an empty view, which every reader refuses.
    if (start == std::string_view::npos)
        return {};
    return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

// The sign a number starts with, taken off it: -1, or 1 for '+' or none.
double takeSign(std::string_view& text)
{
    // Only one sign is taken: "--5" keeps a '-' and fails later.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        const double sign = text.front() == '-' ? -1 : 1;
        text.remove_prefix(1);
        return sign;
    }
    return 1;
}

// Digits with at most one point among them, unsigned: from_chars alone would take "inf",
// "1e5" and hexadecimal too.
std::optional<double> unsignedDecimal(std::string_view text)
{
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    // "." alone, or a bare sign, is no number; "12." and ".5" are.
    if (whole.empty() && fraction.empty())
        return std::nullopt;
    // "1.2.3" fails here, as its fraction "2.3" holds a point.
    if ((!whole.empty() && !allDigits(whole)) || (!fraction.empty() && !allDigits(fraction)))
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> DecimalInColumns(std::string_view line, int first, int last)
{
    std::string_view text = columns(line, first, last);
    const double sign = takeSign(text);
    const std::optional<double> value = unsignedDecimal(text);
    // "-.00002182" gives sign -1, then ".00002182", so -0.00002182; "- 5" fails on the blank after
    // the sign.
    return value ? std::optional(sign * *value) : std::nullopt;
}

std::optional<double> FractionInColumns(std::string_view line, int first, int last)
{
    const std::string_view digits = columns(line, first, last);
    // No sign is allowed here, only digits.
    if (!allDigits(digits))
        return std::nullopt;
    return unsignedDecimal("." + std::string(digits));
}

std::optional<double> ExponentInColumns(std::string_view line, int first, int last)
{
    std::string_view text = columns(line, first, last);
    const double sign = takeSign(text);
    // The number's own sign is already off, so the first '+' or '-' left starts the exponent:
    // "-11606-4" gives mantissa "11606" and exponent "-4", so -0.11606e-4.
    const std::size_t exponentSign = text.find_first_of("+-");
    if (exponentSign == std::string_view::npos)
        return std::nullopt;
    const std::string_view mantissa = text.substr(0, exponentSign);
    std::string_view exponent = text.substr(exponentSign);
    const double exponentSignValue = takeSign(exponent);
    // Both parts must be non-empty runs of digits before either is converted.
    if (!allDigits(mantissa) || !allDigits(exponent))
        return std::nullopt;
    const std::optional<double> fraction = unsignedDecimal("." + std::string(mantissa));
    const std::optional<double> power = unsignedDecimal(exponent);
    return sign * *fraction * std::pow(10.0, exponentSignValue * *power);
}

std::optional<int> WholeInColumns(std::string_view line, int first, int last)
{
    const std::string_view digits = columns(line, first, last);
    int value = 0;
    // Digits only, so no sign; from_chars fails on a value beyond int, so overflowing digits read
    // as none.
    if (!allDigits(digits) || std::from_chars(digits.data(), digits.data() + digits.size(), value).ec != std::errc{})
        return std::nullopt;
    return value;
}
