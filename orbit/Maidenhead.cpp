#include "orbit/Maidenhead.h"

namespace {

// Each pair of characters divides the square before it: fields A-R, squares 0-9,
// subsquares A-X, extended squares 0-9; longitude first, then latitude.
constexpr int DIVISIONS[] = {18, 10, 24, 10};

// The character's place among the pair's divisions; none where it is not one of them.
std::optional<int> indexOf(char c, std::size_t pair)
{
    const bool letters = pair % 2 == 0;
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    const int index = letters ? upper - 'A' : c - '0';
    if (index < 0 || index >= DIVISIONS[pair])
        return std::nullopt;
    return index;
}

} // namespace

std::optional<Geodetic> MaidenheadCentre(std::string_view locator)
{
    if (locator.empty() || locator.size() % 2 != 0 || locator.size() > 8)
        return std::nullopt;
    double longitude = -180;
    double latitude = -90;
    double width = 360;
    double height = 180;
    for (std::size_t pair = 0; pair < locator.size() / 2; ++pair) {
        const std::optional<int> east = indexOf(locator[2 * pair], pair);
        const std::optional<int> north = indexOf(locator[2 * pair + 1], pair);
        if (!east || !north)
            return std::nullopt;
        width /= DIVISIONS[pair];
        height /= DIVISIONS[pair];
        longitude += *east * width;
        latitude += *north * height;
    }
    return Geodetic{latitude + height / 2, longitude + width / 2, 0};
}
