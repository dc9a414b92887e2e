#pragma once
// Double-byte character helpers for CP932 text. A lead byte is 0x81-0x9F or
// 0xE0-0xFC; a trail byte is 0x40-0xFC except 0x7F. A lead byte followed by the
// terminating zero counts as one (broken) character, so a walk never runs past
// the end.

#include <cstddef>

constexpr bool IsSjisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
constexpr bool IsSjisTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// Start of the character after the one at p (p itself at the terminating zero).
const char* MbcsNext(const char* p);
char* MbcsNext(char* p);
// Character code at p: the byte, or lead << 8 | trail for a double-byte character.
unsigned MbcsCharAt(const char* p);
// Bytes of the character at p: 2 for a complete double-byte character, else 1.
inline size_t MbcsCharLen(const char* p)
{
    return (IsSjisLeadByte(static_cast<unsigned char>(p[0])) && p[1] != '\0') ? 2 : 1;
}
// True when offset pos of text lies on a character boundary (a walk from the
// start meets it); pos at or beyond the end counts as a boundary.
bool MbcsIsBoundary(const char* text, size_t pos);

// First and last occurrence of a single-byte character, never matching a trail
// byte; null when absent.
const char* MbcsFindChar(const char* text, char c);
const char* MbcsFindLastChar(const char* text, char c);
// First occurrence of pattern starting on a character boundary, or null.
const char* MbcsFindString(const char* text, const char* pattern);

// Compare without regard to the case of ASCII letters; double-byte characters
// compare by code. Result as strcmp.
int MbcsCompareNoCase(const char* a, const char* b);
int MbcsCompareNoCaseN(const char* a, const char* b, size_t bytes);
// Case change of the ASCII letters in place, leaving double-byte characters
// (whose trail bytes can look like letters) alone.
void MbcsMakeUpper(char* text);
void MbcsMakeLower(char* text);
