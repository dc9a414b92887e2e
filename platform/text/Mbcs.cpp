/*
 * Walks CP932 text forward one character at a time, because a trail byte can equal an ASCII letter
 * or a lead byte and cannot be told apart on its own. The searches and case changes step with
 * MbcsNext, while the boundary test and the comparison keep their own byte index.
 */
#include "Mbcs.h"

#include <cstring>

namespace {
inline unsigned char U(char c) { return static_cast<unsigned char>(c); }
inline int FoldAscii(unsigned c) { return (c >= 'A' && c <= 'Z') ? static_cast<int>(c + 32) : static_cast<int>(c); }
} // namespace

const char* MbcsNext(const char* p)
{
    if (*p == '\0') return p;
    return p + MbcsCharLen(p);
}

char* MbcsNext(char* p) { return const_cast<char*>(MbcsNext(static_cast<const char*>(p))); }

unsigned MbcsCharAt(const char* p)
{
    if (MbcsCharLen(p) == 2) return (U(p[0]) << 8) | U(p[1]);
    return U(p[0]);
}

// In 82 A0 41, pos 1 is no boundary, since the walk jumps from 0 to 2; pos 2 is one.
bool MbcsIsBoundary(const char* text, size_t pos)
{
    size_t i = 0;
    while (text[i] != '\0' && i < pos) i += MbcsCharLen(text + i);
    return i <= pos;   // beyond pos: the walk stepped over it inside a character
}

const char* MbcsFindChar(const char* text, char c)
{
    for (const char* p = text; *p; p = MbcsNext(p))
        if (*p == c && MbcsCharLen(p) == 1) return p;
    return c == '\0' ? text + std::strlen(text) : nullptr;
}

// A backward byte search could stop at the 5C inside 83 5C, so the text is walked from the start
// and the latest match kept. Searching for '\0' gives null here, unlike in MbcsFindChar.
const char* MbcsFindLastChar(const char* text, char c)
{
    const char* found = nullptr;
    for (const char* p = text; *p; p = MbcsNext(p))
        if (*p == c && MbcsCharLen(p) == 1) found = p;
    return found;
}

const char* MbcsFindString(const char* text, const char* pattern)
{
    const size_t n = std::strlen(pattern);
    if (n == 0) return text;
    for (const char* p = text; *p; p = MbcsNext(p))
        if (std::strncmp(p, pattern, n) == 0) return p;
    return nullptr;
}

// Letters fold to lower case, so '_' (95) sorts before 'A' (compared as 97). A lead byte that is
// the last one within the limit is compared as a single byte.
int MbcsCompareNoCaseN(const char* a, const char* b, size_t bytes)
{
    size_t i = 0;
    while (i < bytes) {
        unsigned ca = U(a[i]), cb = U(b[i]);
        if (IsSjisLeadByte(ca) && a[i + 1] != '\0' && i + 1 < bytes) {
            // Double-byte characters compare by code, lead then trail.
            if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
            unsigned ta = U(a[i + 1]), tb = U(b[i + 1]);
            if (ta != tb) return static_cast<int>(ta) - static_cast<int>(tb);
            i += 2;
            continue;
        }
        int fa = FoldAscii(ca), fb = FoldAscii(cb);
        if (fa != fb) return fa - fb;
        if (ca == 0) return 0;
        ++i;
    }
    return 0;
}

int MbcsCompareNoCase(const char* a, const char* b)
{
    // The largest size_t acts as no limit; the comparison ends at a difference or the terminator.
    return MbcsCompareNoCaseN(a, b, static_cast<size_t>(-1));
}

// Changing a letter keeps its length of one byte, so the walk stays in step while it edits.
void MbcsMakeUpper(char* text)
{
    for (char* p = text; *p; p = MbcsNext(p))
        if (MbcsCharLen(p) == 1 && *p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 32);
}

void MbcsMakeLower(char* text)
{
    for (char* p = text; *p; p = MbcsNext(p))
        if (MbcsCharLen(p) == 1 && *p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p + 32);
}
