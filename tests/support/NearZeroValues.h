#pragma once
// Coordinates a hair from zero and the text each shows with four and with three
// decimals: a value that prints as zero shows no minus, one that rounds away
// from zero keeps its sign. Shared by the tests of the displays of coordinates.

#include <string>

struct stNearZeroValue {
    double value;
    const char* fourDecimals;
    const char* threeDecimals;
};

inline constexpr stNearZeroValue NEAR_ZERO_VALUES[] = {
    {-0.00004, "0.0000", "0.000"},       {-0.0004, "-0.0004", "0.000"},   {-0.00049, "-0.0005", "0.000"},
    {-0.00005001, "-0.0001", "0.000"},   {-0.0005001, "-0.0005", "-0.001"}, {0.00004, "0.0000", "0.000"},
};

// text without the blanks it is padded with.
inline std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}
