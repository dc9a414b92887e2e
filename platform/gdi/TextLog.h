#pragma once
// A record of every text run drawn, for tests: which target, where, what CP932
// text, in which font. Glyph pixels differ from Windows, so tests check this
// record and the measured extents instead of glyph bits. Off until switched on;
// while on, entries pile up until cleared.

#include "platform/base/Win32Types.h"

#include <string>
#include <vector>

struct Surface;

struct TextLogEntry {
    HDC hdc = nullptr;
    Surface* surface = nullptr;   // the surface drawn on, or null
    HBITMAP bitmap = nullptr;     // the bitmap drawn on by a memory context, or null
    POINT pos{};                  // device position of the text cell's top-left corner
    RECT box{};                   // device bounds of the text cell (rotated when turned)
    std::string text;             // CP932 bytes as shown ('&' prefixes removed)
    RECT clip{};                  // device bounds the run was clipped to (its box without a target)
    std::string visible;          // the characters lying wholly inside clip: what a reader sees
    std::string face;             // face name asked for (CP932)
    std::string family;           // font family drawn with
    int height = 0;               // lfHeight asked for
    int cellHeight = 0;           // height of the cell in pixels (tmHeight)
    int escapement = 0;           // tenths of a degree
    COLORREF color = 0;           // text colour
};

void SetTextLogEnabled(bool on);
bool TextLogEnabled();
std::vector<TextLogEntry> TextLogEntries();
void ClearTextLog();

// Clears and switches the log on for a scope; off and cleared again after.
class ScopedTextLog {
public:
    ScopedTextLog()
    {
        ClearTextLog();
        SetTextLogEnabled(true);
    }
    ~ScopedTextLog()
    {
        SetTextLogEnabled(false);
        ClearTextLog();
    }
    ScopedTextLog(const ScopedTextLog&) = delete;
    ScopedTextLog& operator=(const ScopedTextLog&) = delete;
};

// Draws a font family from a given font file instead of the one fontconfig
// finds (a path that cannot be read leaves the family measuring only); an
// empty path restores the normal lookup.
void SetFontFileForFamily(const char* family, const char* path);
