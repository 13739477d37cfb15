#pragma once

#include <optional>
#include <string_view>

// Numbers in fixed columns of an element line, as NORAD writes them: blanks around a number
// are allowed, anything else in its columns makes it none. Columns count from 1, both ends
// included, and must lie within the line.

// "-.00002182", "179.78495062", " 34.2682"
std::optional<double> DecimalInColumns(std::string_view line, int first, int last);
// Digits after an implied point: "1859667" is 0.1859667.
std::optional<double> FractionInColumns(std::string_view line, int first, int last);
// A fraction with an implied point and a power of ten: " 28098-4" is 0.28098e-4.
std::optional<double> ExponentInColumns(std::string_view line, int first, int last);
// " 4753", "00005"
std::optional<int> WholeInColumns(std::string_view line, int first, int last);
