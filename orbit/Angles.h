/*
 * Degree and radian conversions, and a full turn in radians.
 */
#pragma once

#include <numbers>

constexpr double TWO_PI = 2 * std::numbers::pi;

constexpr double Radians(double degrees)
{
    return degrees * (std::numbers::pi / 180);
}

constexpr double Degrees(double radians)
{
    return radians * (180 / std::numbers::pi);
}
