#pragma once
// The checks of the writer sweeps: a file written from awkward values (plane
// coordinates at and beyond the plane extents, a negative zero, thirds, values
// that round up one more digit) and read back with this program's own reader
// of the format must give every value as the program holds it to the format's
// decimals, and its text must hold no negative zero, "nan" or "inf".

#include "tests/support/ReaderMutations.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>

namespace writer_sweep {

// What is wrong with the numbers of a written text: a negative zero (a minus
// before nothing but zeros), "nan" or "inf" in any case. Empty when nothing.
inline std::string BadNumberText(const std::string& text)
{
    for (const reader_mutations::Place& at : reader_mutations::NumberPlaces(text)) {
        const std::string number = text.substr(at.begin, at.end - at.begin);
        if (number[0] == '-' && number.find_first_of("123456789") == std::string::npos)
            return "line " + std::to_string(at.line) + ": " + number;
    }
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* word : {"nan", "inf"})
        if (lower.find(word) != std::string::npos) return word;
    return {};
}

// The value read back is the value held to decimals places.
inline void ExpectHeld(double read, double held, int decimals, const char* what)
{
    const double step = std::pow(10.0, -decimals);
    EXPECT_LE(std::fabs(read - held), step / 2 * (1 + 1e-9) + std::fabs(held) * 1e-15)
        << what << ": held " << held << ", read " << read;
}

// Eight bytes of double-byte (CP932) characters: "アイウエ" in full-width katakana.
constexpr char KANA8[] = "\x83\x41\x83\x43\x83\x45\x83\x47";

} // namespace writer_sweep
