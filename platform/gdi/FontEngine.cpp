// Fonts through fontconfig and FreeType.
//
// Face map: "ＭＳ ゴシック" (MS Gothic) -> IPAGothic; "ＭＳ Ｐゴシック" (MS PGothic) and
// "MS UI Gothic" -> IPAPGothic; "ＭＳ 明朝" -> IPAMincho; "ＭＳ Ｐ明朝" -> IPAPMincho;
// the IPA names themselves stay; any other face -> IPAGothic when fixed pitch
// is asked for, else IPAPGothic.
//
// Sizes: a negative lfHeight is the em (character) height in pixels; a
// positive one is the cell height, ascent plus descent, taken from the font's
// Windows ascent and descent (OS/2 usWinAscent, usWinDescent); 0 means 12
// pixels of em. A weight of 600 or more is drawn as simulated bold (each glyph
// widened by one pixel, one pixel more advance), lfItalic as a 0.2 shear, and
// lfEscapement turns the baseline counterclockwise. Glyphs are hinted for a
// monochrome target and rendered without antialiasing.

#include "FontEngine.h"

#include "platform/text/Cp932.h"
#include "platform/text/Mbcs.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <numbers>
#include <set>
#include <strings.h>

namespace gdi {

namespace {

constexpr int kDefaultEm = 12;

// Result of a family lookup. An empty path means no file was found, and index picks the face
// inside a font collection.
struct FamilyFile {
    std::string path;
    int index = 0;
    std::string found;   // the family fontconfig gave
};

FT_Library Library()
{
    // The lambda runs once, on the first call. A failed start is remembered as null and not
    // retried, so RealizeFont tests the result before it opens a face.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            std::fprintf(stderr, "gdi: FreeType could not start; text is measured but not drawn\n");
            return static_cast<FT_Library>(nullptr);
        }
        return l;
    }();
    return lib;
}

std::map<std::string, std::string>& FileOverrides()
{
    static auto& m = *new std::map<std::string, std::string>;
    return m;
}

std::map<std::string, std::unique_ptr<RealFont>>& Fonts()
{
    // The map is allocated with new and never deleted, so no RealFont destructor runs at program
    // exit. Entries leave only through SetFamilyFontFile.
    static auto& fonts = *new std::map<std::string, std::unique_ptr<RealFont>>;
    return fonts;
}

// Messages that share a key share one report: insert().second is true only the first time, so
// later texts under the same key are dropped.
void ReportOnce(const std::string& key, const std::string& message)
{
    static std::set<std::string> reported;
    if (reported.insert(key).second) std::fprintf(stderr, "gdi: %s\n", message.c_str());
}

// The font file fontconfig chooses for a family; path empty when none.
FamilyFile LookupFamily(const std::string& family)
{
    // Overrides come before the cache, so a file set or withdrawn by SetFamilyFontFile counts at
    // the next lookup although the cache is never cleared.
    auto ov = FileOverrides().find(family);
    if (ov != FileOverrides().end()) return {ov->second, 0, family};
    static std::map<std::string, FamilyFile> cache;
    auto it = cache.find(family);
    if (it != cache.end()) return it->second;

    FamilyFile ff;
    static bool fcReady = FcInit() == FcTrue;
    if (fcReady) {
        FcPattern* pat = FcPatternCreate();
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        // Both substitution steps have to run before FcFontMatch, which expects a completed
        // pattern. The match is the nearest installed font, not necessarily the family asked for,
        // hence the name check below.
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pat, &res);
        if (match) {
            FcChar8* file = nullptr;
            int index = 0;
            // The file string belongs to the match pattern, so it is copied into ff before
            // FcPatternDestroy.
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
                ff.path = reinterpret_cast<const char*>(file);
                if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) ff.index = index;
            }
            bool exact = false;
            FcChar8* name = nullptr;
            // A font may carry several family names, for instance in different languages. The
            // first is kept for the report; a match on any of them counts as the requested family.
            for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
                if (i == 0) ff.found = reinterpret_cast<const char*>(name);
                if (strcasecmp(reinterpret_cast<const char*>(name), family.c_str()) == 0) exact = true;
            }
            if (exact) ff.found = family;
            else if (!ff.path.empty())
                ReportOnce(family, "font family \"" + family + "\" is not installed; drawing it with \"" + ff.found +
                                       "\" (" + ff.path + ")");
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pat);
    }
    if (ff.path.empty())
        ReportOnce(family, "no font file for family \"" + family + "\"; its text is measured but not drawn");
    // Failed lookups are cached too, so fontconfig is asked once per family.
    cache[family] = ff;
    return ff;
}

bool IsHalfWidth(uint32_t cp) { return cp < 0x80 || (cp >= 0xFF61 && cp <= 0xFF9F); }

// Case-insensitive equality for ASCII names only; double-byte names compare
// byte for byte.
bool SameName(const char* given, const char* known)
{
    // A CP932 trail byte can be an ASCII letter: 83 53 and 83 73 are different characters, yet
    // ignoring case would make them equal. One high byte in the known name therefore selects the
    // exact comparison.
    for (const char* p = known; *p; ++p)
        if (static_cast<unsigned char>(*p) >= 0x80) return std::strcmp(given, known) == 0;
    return strcasecmp(given, known) == 0;
}

FT_Face AsFace(void* f) { return static_cast<FT_Face>(f); }

}  // namespace

std::string MapFaceToFamily(const LOGFONTA& lf)
{
    const char* face = lf.lfFaceName;
    struct Entry {
        const char* face;
        const char* family;
    };
    static const Entry kMap[] = {
        {"ＭＳ ゴシック", "IPAGothic"},   {"MS Gothic", "IPAGothic"},
        {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"MS PGothic", "IPAPGothic"}, {"MS UI Gothic", "IPAPGothic"},
        {"ＭＳ 明朝", "IPAMincho"},       {"MS Mincho", "IPAMincho"},
        {"ＭＳ Ｐ明朝", "IPAPMincho"},     {"MS PMincho", "IPAPMincho"},
        {"IPAGothic", "IPAGothic"},      {"IPAPGothic", "IPAPGothic"},
        {"IPAMincho", "IPAMincho"},      {"IPAPMincho", "IPAPMincho"},
    };
    for (const Entry& e : kMap)
        if (SameName(face, e.face)) return e.family;
    // The low two bits of lfPitchAndFamily hold the pitch; the rest is the family class and is
    // masked off.
    return (lf.lfPitchAndFamily & 0x03) == FIXED_PITCH ? "IPAGothic" : "IPAPGothic";
}

void SetFamilyFontFile(const std::string& family, const std::string& path)
{
    if (path.empty()) FileOverrides().erase(family);
    else FileOverrides()[family] = path;
    // Fonts of the family are made again from the file now chosen.
    auto& fonts = Fonts();
    for (auto it = fonts.begin(); it != fonts.end();) {
        // The "|" ends the family part of the key, so a family whose name merely begins with this
        // one is not hit. Erasing destroys the RealFont, so pointers RealizeFont returned for this
        // family must not be used afterwards.
        if (it->first.compare(0, family.size() + 1, family + "|") == 0) it = fonts.erase(it);
        else ++it;
    }
}

RealFont::~RealFont()
{
    if (m_face) FT_Done_Face(AsFace(m_face));
}

// Returns the cached font for this description or builds it: map the face, find and open a file,
// scale its metrics to pixels. The result is never null and stays owned by Fonts(). Without a
// usable file the metrics come from built-in proportions and m_face stays null, so text can still
// be measured.
RealFont* RealizeFont(const LOGFONTA& lf)
{
    const std::string family = MapFaceToFamily(lf);
    const bool bold = lf.lfWeight >= FW_SEMIBOLD;
    char key[200];
    // The key holds the mapped family, not the face name, so "MS Gothic" and "IPAGothic" share one
    // font. The family must come first because SetFamilyFontFile matches on that prefix.
    std::snprintf(key, sizeof(key), "%s|%ld|%ld|%d|%d|%d|%d|%ld", family.c_str(), long(lf.lfHeight), long(lf.lfWidth),
                  bold, lf.lfItalic != 0, lf.lfUnderline != 0, lf.lfStrikeOut != 0, long(lf.lfEscapement));
    auto& slot = Fonts()[key];
    if (slot) return slot.get();
    slot = std::make_unique<RealFont>();
    RealFont& f = *slot;
    f.family = family;
    f.weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : lf.lfWeight;
    f.bold = bold;
    f.italic = lf.lfItalic != 0;
    f.underline = lf.lfUnderline != 0;
    f.strikeOut = lf.lfStrikeOut != 0;
    f.escapement = lf.lfEscapement;
    f.fixedPitch = family == "IPAGothic" || family == "IPAMincho";

    FT_Face face = nullptr;
    const FamilyFile ff = LookupFamily(family);
    if (!ff.path.empty() && Library()) {
        if (FT_New_Face(Library(), ff.path.c_str(), ff.index, &face) != 0) {
            face = nullptr;
            ReportOnce(ff.path, "cannot read font file " + ff.path + "; text in \"" + family +
                                    "\" is measured but not drawn");
        } else if (!ff.found.empty()) {
            f.family = ff.found;
        }
    }

    // Windows ascent and descent in font units.
    double upem = 1000, winAsc = 880, winDesc = 120, avg = 500, maxAdv = 1000, lineGap = 0;
    // Font units with y pointing up, so a negative underline position lies below the baseline.
    double ulPos = -100, ulThick = 50, strikePos = 300;
    if (face) {
        upem = face->units_per_EM;
        winAsc = face->ascender;
        winDesc = -face->descender;
        maxAdv = face->max_advance_width;
        ulPos = face->underline_position;
        ulThick = face->underline_thickness;
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
            // If both Windows values are zero, the face's own ascender and descender stay in use,
            // which keeps cell from becoming zero here.
            if (os2->usWinAscent + os2->usWinDescent > 0) {
                winAsc = os2->usWinAscent;
                winDesc = os2->usWinDescent;
            }
            if (os2->xAvgCharWidth > 0) avg = os2->xAvgCharWidth;
            strikePos = os2->yStrikeoutPosition;
        }
        // The line gap is what the hhea line spacing exceeds the Windows cell by. Descender is
        // negative, so subtracting it adds: 900 + 200 + 100 against a cell of 1000 leaves 200.
        if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA)))
            lineGap = std::max(0.0, (hhea->Ascender - hhea->Descender + hhea->Line_Gap) - (winAsc + winDesc));
    } else {
        avg = upem / 2;
    }
    const double cell = winAsc + winDesc;
    // With winAsc 900, winDesc 300 and upem 1000, lfHeight 24 gives ascent 18, descent 6 and em
    // 20. Descent is the remainder, so rounding never changes the requested cell height.
    if (lf.lfHeight > 0) {
        f.ascent = static_cast<int>(std::lround(lf.lfHeight * winAsc / cell));
        f.descent = lf.lfHeight - f.ascent;
        f.m_em = std::max(1, static_cast<int>(std::lround(lf.lfHeight * upem / cell)));
    } else {
        // With the same font, lfHeight -20 gives em 20, ascent 18 and descent 6, so a height of 24
        // and an internal leading of 4.
        f.m_em = lf.lfHeight < 0 ? -lf.lfHeight : kDefaultEm;
        f.ascent = static_cast<int>(std::lround(f.m_em * winAsc / upem));
        f.descent = static_cast<int>(std::lround(f.m_em * winDesc / upem));
    }
    const double scale = f.m_em / upem;
    // lfWidth asks for an average character width, so the horizontal em is scaled to reach it:
    // width 10 with avg 500 and upem 1000 gives 20. Otherwise both axes use the same em.
    const int xem = lf.lfWidth > 0 ? std::max(1, static_cast<int>(std::lround(lf.lfWidth * upem / avg))) : f.m_em;
    const double xscale = xem / upem;
    f.height = f.ascent + f.descent;
    f.internalLeading = std::max(0, f.height - f.m_em);
    f.externalLeading = static_cast<int>(std::lround(lineGap * scale));
    f.aveCharWidth = std::max(1, static_cast<int>(std::lround(avg * xscale))) + (bold ? 1 : 0);
    f.maxCharWidth = std::max(1, static_cast<int>(std::lround(maxAdv * xscale))) + (bold ? 1 : 0);
    // The sign is turned so that the position counts pixels below the baseline. At least 1 keeps
    // the line off the baseline in small fonts.
    f.underlinePos = std::max(1, static_cast<int>(std::lround(-ulPos * scale)));
    f.underlineThickness = std::max(1, static_cast<int>(std::lround(ulThick * scale)));
    f.strikeOutPos = std::max(1, static_cast<int>(std::lround(strikePos * scale)));
    if (face) {
        // The size is set once here; Advance and Glyph load characters at it without setting it
        // again. From the next line on, the RealFont owns the face and its destructor releases it.
        FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(xem), static_cast<FT_UInt>(f.m_em));
        f.m_face = face;
        f.hasOutlines = true;
    }
    return &f;
}

// Gives the unrotated advance in whole pixels, cached per character. If there is no face or the
// character fails to load, the guess of half or a full em stands.
int RealFont::Advance(uint32_t cp)
{
    auto it = m_advances.find(cp);
    if (it != m_advances.end()) return it->second;
    int adv = IsHalfWidth(cp) ? m_em / 2 : m_em;
    if (m_face) {
        FT_Face face = AsFace(m_face);
        // Glyph leaves its rotation or shear set on the shared face, so it is cleared before
        // measuring.
        FT_Set_Transform(face, nullptr, nullptr);
        if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) == 0)
            adv = static_cast<int>((face->glyph->advance.x + 32) >> 6);
    }
    if (bold) ++adv;
    m_advances[cp] = adv;
    return adv;
}

// Renders a character once and caches the bitmap, which the font owns. Null means there is no
// face. A character that fails to load or render is cached as an untouched GlyphBitmap, so it is
// not tried again.
const GlyphBitmap* RealFont::Glyph(uint32_t cp)
{
    if (!m_face) return nullptr;
    auto it = m_glyphs.find(cp);
    if (it != m_glyphs.end()) return it->second.get();
    FT_Face face = AsFace(m_face);
    // lfEscapement counts tenths of a degree: 900 is 90 degrees.
    const double angle = escapement / 10.0 * std::numbers::pi / 180.0;
    const bool plain = escapement == 0 && !italic;
    if (plain) {
        FT_Set_Transform(face, nullptr, nullptr);
    } else {
        // Rotation times shear, in FreeType's y-up axes.
        const double c = std::cos(angle), s = std::sin(angle), k = italic ? 0.2 : 0.0;
        // Entries are 16.16 fixed point, where 65536 is 1.0. Italic without rotation gives xx = yy
        // = 65536, yx = 0 and xy = 13107, moving points right by a fifth of their height.
        FT_Matrix m;
        m.xx = static_cast<FT_Fixed>(std::lround(c * 65536));
        m.xy = static_cast<FT_Fixed>(std::lround((c * k - s) * 65536));
        m.yx = static_cast<FT_Fixed>(std::lround(s * 65536));
        m.yy = static_cast<FT_Fixed>(std::lround((s * k + c) * 65536));
        FT_Set_Transform(face, &m, nullptr);
    }
    auto g = std::make_unique<GlyphBitmap>();
    // The glyph slot belongs to the face and is overwritten by the next load, so everything needed
    // is copied into g.
    if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) == 0 &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) == 0) {
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        g->left = slot->bitmap_left;
        g->top = slot->bitmap_top;
        g->width = static_cast<int>(bm.width) + (bold ? 1 : 0);
        g->height = static_cast<int>(bm.rows);
        // Rows are packed to whole bytes. The width already includes the bold column, so an
        // 8-pixel glyph becomes 9 wide with 2 bytes per row, leaving room for the x + 1 write
        // below.
        g->pitch = (g->width + 7) / 8;
        g->bits.assign(static_cast<size_t>(g->pitch) * g->height, 0);
        for (int y = 0; y < g->height; ++y) {
            const uint8_t* in = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
            uint8_t* out = g->bits.data() + static_cast<size_t>(y) * g->pitch;
            for (int x = 0; x < static_cast<int>(bm.width); ++x) {
                // The leftmost pixel is the highest bit: x = 10 is byte 1, mask 0x20.
                if (!((in[x >> 3] >> (7 - (x & 7))) & 1)) continue;
                out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
                if (bold) out[(x + 1) >> 3] |= static_cast<uint8_t>(0x80 >> ((x + 1) & 7));
            }
        }
        g->advX = slot->advance.x;
        // FreeType's y points up, while advY grows downward.
        g->advY = -slot->advance.y;
        // Unrotated upright text takes its step from Advance, so drawing and measuring agree; that
        // value already includes the bold pixel. The call may reload the glyph slot, so it comes
        // after the copying.
        if (plain) g->advX = int64_t(Advance(cp)) * 64;
        else if (bold) {
            // The extra bold pixel follows the baseline: at 90 degrees it adds nothing to advX and
            // takes 64 from advY.
            g->advX += static_cast<int64_t>(std::lround(64 * std::cos(angle)));
            g->advY -= static_cast<int64_t>(std::lround(64 * std::sin(angle)));
        }
    }
    // Taken before the move, which leaves g empty.
    const GlyphBitmap* out = g.get();
    m_glyphs[cp] = std::move(g);
    return out;
}

// Splits CP932 text into characters, with offset, bytes and cps running in parallel. A single-byte
// letter followed by a double-byte character gives offsets 0 and 1, and bytes 1 and 2.
TextChars DecodeText(std::string_view cp932)
{
    TextChars t;
    const auto* p = reinterpret_cast<const unsigned char*>(cp932.data());
    const size_t n = cp932.size();
    for (size_t i = 0; i < n;) {
        // Character boundaries as the CP932 converter steps: a lead byte joins
        // only a valid trail byte.
        const int len = (i + 1 < n && IsSjisLeadByte(p[i]) && IsSjisTrailByte(p[i + 1])) ? 2 : 1;
        t.offset.push_back(static_cast<int>(i));
        t.bytes.push_back(len);
        i += static_cast<size_t>(len);
    }
    const std::u16string u = Cp932ToUtf16(cp932);
    // The converted text is used directly only if it has one UTF-16 unit per character. Otherwise
    // each character is converted alone, keeping its first unit or U+FFFD when nothing comes back,
    // so that cps stays as long as offset.
    if (u.size() == t.offset.size()) {
        t.cps.assign(u.begin(), u.end());
    } else {
        for (size_t k = 0; k < t.offset.size(); ++k) {
            const std::u16string one = Cp932ToUtf16(cp932.substr(static_cast<size_t>(t.offset[k]), t.bytes[k]));
            t.cps.push_back(one.empty() ? 0xFFFD : one[0]);
        }
    }
    return t;
}

}  // namespace gdi
