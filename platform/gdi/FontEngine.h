#pragma once
// Fonts realised with fontconfig and FreeType: the face map from Windows face
// names to the IPA fonts, metrics in the Windows sense and monochrome glyph
// bitmaps. A family that cannot be found is reported once on stderr and
// replaced by fontconfig's choice; with no font file at all a font still
// measures (half an em for single-byte characters, an em for the others) and
// draws nothing. Internal to the drawing module; callers hold the GDI lock.

#include "GdiTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gdi {

struct GlyphBitmap {
    int left = 0;     // from the pen position to the first column
    int top = 0;      // from the pen position up to the first row
    int width = 0;
    int height = 0;
    int pitch = 0;    // bytes per row, leftmost pixel in the top bit
    std::vector<uint8_t> bits;
    int64_t advX = 0; // pen movement in 1/64 pixel, device axes (y down)
    int64_t advY = 0;
};

class RealFont {
public:
    ~RealFont();
    // Windows metrics, in pixels.
    int height = 0, ascent = 0, descent = 0, internalLeading = 0, externalLeading = 0;
    int aveCharWidth = 0, maxCharWidth = 0, weight = FW_NORMAL;
    int underlinePos = 0, underlineThickness = 1, strikeOutPos = 0;   // below / above the baseline
    bool italic = false, underline = false, strikeOut = false, fixedPitch = false, bold = false;
    int escapement = 0;        // tenths of a degree
    std::string family;        // the family drawn with
    bool hasOutlines = false;  // false: measuring only

    // Advance of a character along the baseline, in pixels.
    int Advance(uint32_t cp);
    // The glyph at the font's rotation; null when there is nothing to draw.
    const GlyphBitmap* Glyph(uint32_t cp);

private:
    friend RealFont* RealizeFont(const LOGFONTA& lf);
    void* m_face = nullptr;    // FT_Face
    int m_em = 0;
    std::unordered_map<uint32_t, int> m_advances;
    std::unordered_map<uint32_t, std::unique_ptr<GlyphBitmap>> m_glyphs;
};

// The realised font for a logical font (cached; never null).
RealFont* RealizeFont(const LOGFONTA& lf);
// The family a face name maps to ("IPAPGothic", ...).
std::string MapFaceToFamily(const LOGFONTA& lf);

// Text as characters: code points with the byte offset and length of each
// character in the CP932 text. Converted once per call.
struct TextChars {
    std::vector<uint32_t> cps;
    std::vector<int> offset;
    std::vector<int> bytes;
    size_t size() const { return cps.size(); }
};
TextChars DecodeText(std::string_view cp932);

// Test and set-up hook: draw a family from a given font file (an empty path
// forgets the choice). Fonts of the family are realised again afterwards.
void SetFamilyFontFile(const std::string& family, const std::string& path);

}  // namespace gdi
