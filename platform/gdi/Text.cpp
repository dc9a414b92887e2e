// Text output and measuring: TextOut, ExtTextOut, extents and metrics, and the
// text log.
//
// A run is laid out along its baseline in text space (u along the baseline, v
// downwards) from the reference point the alignment names, then turned by the
// font's escapement onto the device. Glyphs are drawn in the text colour
// whatever the mixing mode; in OPAQUE mode the cell (advance width by ascent
// plus descent) is first filled with the background colour. Advances are whole
// pixels per character plus the character extra, or the caller's dx values.

#include "GdiInternal.h"
#include "Scan.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/TextLog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace gdi {

namespace {

// Process-wide state behind the text log functions. DrawTextRun feeds it through Record, which
// appends only while enabled is true. Switching the log off leaves the entries in place;
// ClearTextLog is what drops them.
struct TextLogState {
    bool enabled = false;
    std::vector<TextLogEntry> entries;
};
TextLogState& Log()
{
    // Allocated on first use and never deleted, so the log stays usable while other static objects
    // are being destroyed at exit.
    static auto& s = *new TextLogState;
    return s;
}

// Null text counts as length 0 whatever the caller passed. MeasureRun depends on this, because it
// replaces null with "" and would otherwise read length bytes from it.
int TextLength(const char* text, int length)
{
    if (!text) return 0;
    return length < 0 ? static_cast<int>(std::strlen(text)) : length;
}

// Advances of each character: dx per byte when given, else the font's.
std::vector<int> Advances(RealFont& font, const TextChars& chars, const INT* dx, int extra)
{
    std::vector<int> adv(chars.size());
    for (size_t i = 0; i < chars.size(); ++i) {
        if (dx) {
            // dx has one entry per byte, so a two-byte character takes the sum of both its
            // entries: dx {6, 6, 8} over one two-byte and one single-byte character gives 12 and
            // 8. The character extra is not added to widths the caller supplies.
            adv[i] = dx[chars.offset[i]] + (chars.bytes[i] == 2 ? dx[chars.offset[i] + 1] : 0);
        } else {
            adv[i] = font.Advance(chars.cps[i]) + extra;
        }
    }
    return adv;
}

// Text space to device: (u, v) from the reference point, turned by angle.
struct TextFrame {
    // The defaults are the unturned frame. Device y grows downwards, hence the minus in Y: a
    // positive angle turns the line counter-clockwise. At 90 degrees (c = 0, s = 1), u = 10 lands
    // 10 pixels above the reference point and v = 10 lands 10 pixels to its right.
    double ox = 0, oy = 0, c = 1, s = 0;
    double X(double u, double v) const { return ox + u * c + v * s; }
    double Y(double u, double v) const { return oy - u * s + v * c; }
    bool Straight() const { return s == 0 && c == 1; }
};

// The text-space rectangle [u0, u1) x [v0, v1) as a device region.
RegionData TextRect(const TextFrame& f, double u0, double u1, double v0, double v1)
{
    if (f.Straight()) {
        // Each edge is rounded by itself rather than rounding a width, so two rectangles sharing a
        // u or v value meet without a gap or an overlap.
        return RegionData::FromRect(static_cast<int>(std::lround(f.X(u0, 0))), static_cast<int>(std::lround(f.Y(0, v0))),
                                    static_cast<int>(std::lround(f.X(u1, 0))), static_cast<int>(std::lround(f.Y(0, v1))));
    }
    // The corners go round the outline in order; swapping two of them would make the quad cross
    // itself.
    const std::vector<FixPoint> quad = {ToFix(f.X(u0, v0), f.Y(u0, v0)), ToFix(f.X(u1, v0), f.Y(u1, v0)),
                                        ToFix(f.X(u1, v1), f.Y(u1, v1)), ToFix(f.X(u0, v1), f.Y(u0, v1))};
    return PolygonRegion(quad, {4}, true);
}

// Paints a one-bit glyph whose origin sits at the device pen position. Rows are pitch bytes apart,
// with the leftmost pixel in the top bit of each byte. top counts upwards from the baseline, so it
// is subtracted from penY.
void DrawGlyph(SpanPainter& painter, const GlyphBitmap& g, int penX, int penY, const Paint& ink)
{
    const int x0 = penX + g.left, y0 = penY - g.top;
    for (int row = 0; row < g.height; ++row) {
        const uint8_t* bits = g.bits.data() + static_cast<size_t>(row) * g.pitch;
        int x = 0;
        // Each pass skips clear bits, then gathers set ones into a single span: the byte 0x3C
        // (00111100) gives one span covering x 2 up to, not including, 6. Testing x against width
        // first keeps padding bits at the end of a row from being drawn.
        while (x < g.width) {
            while (x < g.width && !((bits[x >> 3] >> (7 - (x & 7))) & 1)) ++x;
            const int start = x;
            while (x < g.width && ((bits[x >> 3] >> (7 - (x & 7))) & 1)) ++x;
            if (x > start) painter.Span(y0 + row, x0 + start, x0 + x, ink);
        }
    }
}

// The characters of a run whose cells lie wholly inside clip along the line:
// what a reader sees of it. Turned text is kept whole.
std::string VisibleText(const std::string& text, const TextChars& chars, const std::vector<int>& adv,
                        const TextFrame& f, double u0, const RECT& clip)
{
    if (!f.Straight()) return text;
    std::string out;
    double u = u0;
    for (size_t i = 0; i < chars.size(); ++i) {
        const double x0 = f.X(u, 0), x1 = f.X(u + adv[i], 0);
        // Only left and right are compared, never top and bottom. With a clip from 0 to 20 and
        // three advances of 8 starting at 0, the cells end at 8, 16 and 24, so the third character
        // is left out.
        if (x0 >= clip.left && x1 <= clip.right)
            out.append(text, static_cast<size_t>(chars.offset[i]), static_cast<size_t>(chars.bytes[i]));
        u += adv[i];
    }
    return out;
}

// Adds one log entry for a run that spans u0 to u1 and vTop to vBottom in text space. A null clip
// means there was nothing to clip against: the entry's clip becomes its own box and the whole text
// counts as visible. The shared log is touched here without locking, so the caller must hold
// GDI_LOCK.
void Record(DcObj& dc, const std::string& text, const RealFont& font, const TextFrame& f, double u0, double u1,
            double vTop, double vBottom, const RECT* clip, const TextChars& chars, const std::vector<int>& adv)
{
    TextLogState& log = Log();
    if (!log.enabled || text.empty()) return;
    TextLogEntry e;
    e.hdc = HandleOf<HDC>(&dc);
    e.surface = dc.memory ? nullptr : dc.surface;
    e.bitmap = dc.memory ? HandleOf<HBITMAP>(dc.st.bitmap.get()) : nullptr;
    // pos is the cell's own top-left corner after turning, which need not be the corner of box.
    // With top alignment at 90 degrees, pos is the reference point while box.top lies a full run
    // width above it.
    e.pos = {static_cast<LONG>(std::lround(f.X(u0, vTop))), static_cast<LONG>(std::lround(f.Y(u0, vTop)))};
    double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
    // All four corners are needed, because once the text is turned any of them can be the
    // outermost.
    for (double u : {u0, u1}) {
        for (double v : {vTop, vBottom}) {
            minX = std::min(minX, f.X(u, v));
            maxX = std::max(maxX, f.X(u, v));
            minY = std::min(minY, f.Y(u, v));
            maxY = std::max(maxY, f.Y(u, v));
        }
    }
    e.box = {static_cast<LONG>(std::lround(minX)), static_cast<LONG>(std::lround(minY)),
             static_cast<LONG>(std::lround(maxX)), static_cast<LONG>(std::lround(maxY))};
    e.text = text;
    if (clip) {
        e.clip = *clip;
        e.visible = VisibleText(text, chars, adv, f, u0, *clip);
    } else {
        e.clip = e.box;
        e.visible = text;
    }
    const LOGFONTA& lf = dc.st.font->lf;
    // The length is bounded because a face name may fill the whole LF_FACESIZE array with no
    // terminator.
    e.face.assign(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    e.family = font.family;
    e.height = lf.lfHeight;
    e.cellHeight = font.height;
    e.escapement = font.escapement;
    e.color = dc.st.textColor;
    log.entries.push_back(std::move(e));
}

RealFont& FontOf(DcObj& dc) { return *RealizeFont(dc.st.font->lf); }

// Width of a text run in the context's font, characters and extra spacing.
int MeasureRun(DcObj& dc, const char* text, int length, int maxExtent, int* fit, int* dx)
{
    RealFont& font = FontOf(dc);
    const TextChars chars = DecodeText(std::string_view(text ? text : "", static_cast<size_t>(length)));
    const std::vector<int> adv = Advances(font, chars, nullptr, dc.st.charExtra);
    int width = 0;
    if (fit) *fit = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        width += adv[i];
        if (fit && width <= maxExtent) *fit = chars.offset[i] + chars.bytes[i];
        if (dx)
            for (int b = 0; b < chars.bytes[i]; ++b) dx[chars.offset[i] + b] = width;
    }
    return width;
}

}  // namespace

// Shared drawing path of TextOutA and ExtTextOutA. x, y and rect are logical coordinates.
// underlineChar is an index in characters, not bytes, and -1 means none. The current position
// moves and the run is logged even when the canvas cannot be drawn on, and the result is TRUE in
// that case too.
BOOL DrawTextRun(DcObj& dc, int x, int y, UINT options, const RECT* rect, const char* text, int length,
                 const INT* dx, int underlineChar)
{
    Canvas c(dc);
    RealFont& font = FontOf(dc);
    const std::string str(text ? text : "", static_cast<size_t>(std::max(length, 0)));
    const TextChars chars = DecodeText(str);
    const std::vector<int> adv = Advances(font, chars, dx, dc.st.charExtra);
    int width = 0;
    for (int a : adv) width += a;

    const UINT align = dc.st.textAlign;
    if (align & TA_UPDATECP) {
        x = dc.st.cur.x;
        y = dc.st.cur.y;
    }
    // The alignment values overlap in bits: TA_CENTER contains TA_RIGHT, and TA_BASELINE contains
    // TA_BOTTOM. Each group is therefore masked out whole and compared for equality; testing
    // single bits would mistake centred for right-aligned.
    const UINT horz = align & TA_CENTER, vert = align & TA_BASELINE;
    const double u0 = horz == TA_RIGHT ? -width : horz == TA_CENTER ? -(width / 2) : 0;
    // base is how far the baseline lies below the reference point. With ascent 13 and descent 3,
    // top alignment gives 13 (cell 0 to 16), bottom gives -3 (cell -16 to 0) and baseline gives 0
    // (cell -13 to 3).
    const double base = vert == TA_BASELINE ? 0 : vert == TA_BOTTOM ? -font.descent : font.ascent;
    // x and y already hold the old position, so moving it here does not shift this run. Centred
    // text leaves the position where it was.
    if (align & TA_UPDATECP) {
        if (horz == TA_LEFT) dc.st.cur.x += width;
        else if (horz == TA_RIGHT) dc.st.cur.x -= width;
    }
    const POINT ref = dc.ToDevice(x, y);
    TextFrame f;
    f.ox = ref.x;
    f.oy = ref.y;
    const double angle = font.escapement / 10.0 * std::numbers::pi / 180.0;
    // Without escapement the frame keeps its exact defaults, which Straight() tests by equality.
    if (font.escapement != 0) {
        f.c = std::cos(angle);
        f.s = std::sin(angle);
    }
    const double vTop = base - font.ascent, vBottom = base + font.descent;
    if (!c.Ok()) {
        // Nothing is drawn: a context without a target keeps the run whole in the
        // log, an empty clip shows none of it.
        const RECT none{};
        Record(dc, str, font, f, u0, u0 + width, vTop, vBottom, c.clip ? &none : nullptr, chars, adv);
        return TRUE;
    }

    // A copy, so that narrowing it for ETO_CLIPPED lasts for this call only.
    RegionData clip = *c.clip;
    RECT devRect{};
    if (rect) {
        devRect = *rect;
        OffsetRect(&devRect, dc.OffsetX(), dc.OffsetY());
    }
    // This comes before the empty-run return below, so a call with no text still fills the
    // rectangle.
    if ((options & ETO_OPAQUE) && rect)
        FillDeviceRect(c.v, clip, devRect, SolidPaint(c.v, dc.st.bkColor, R2_COPYPEN));
    if ((options & ETO_CLIPPED) && rect) clip = RegionData::Combine(clip, RegionData::FromRect(devRect), RegionData::Op::And);
    const RECT clipBox = clip.Box();
    Record(dc, str, font, f, u0, u0 + width, vTop, vBottom, &clipBox, chars, adv);
    if (chars.size() == 0) return TRUE;

    // Skipped when the opaque rectangle was painted, so parts of the cell outside that rectangle
    // then get no background.
    if (dc.st.bkMode == OPAQUE && !((options & ETO_OPAQUE) && rect))
        FillRegion(c.v, clip, TextRect(f, u0, u0 + width, vTop, vBottom), SolidPaint(c.v, dc.st.bkColor, R2_COPYPEN));

    const Paint ink = SolidPaint(c.v, dc.st.textColor, R2_COPYPEN);
    SpanPainter painter(c.v, clip);
    // True when the pen must follow the whole-pixel advances: the caller's dx, a character extra,
    // or unturned text. Otherwise the pen moves by each glyph's own advance vector.
    const bool ownAdvances = dx || dc.st.charExtra != 0 || font.escapement == 0;
    // The pen is kept in 1/64 pixel so that fractions add up along a turned line. Adding 32 before
    // the shift rounds to the nearest pixel: 10.5 is 672, and (672 + 32) >> 6 is 11.
    int64_t penX = std::llround(f.X(u0, base) * 64), penY = std::llround(f.Y(u0, base) * 64);
    double along = u0;
    for (size_t i = 0; i < chars.size(); ++i) {
        if (const GlyphBitmap* g = font.Glyph(chars.cps[i]))
            DrawGlyph(painter, *g, static_cast<int>((penX + 32) >> 6), static_cast<int>((penY + 32) >> 6), ink);
        if (ownAdvances || !font.Glyph(chars.cps[i])) {
            along += adv[i];
            penX = std::llround(f.X(along, base) * 64);
            penY = std::llround(f.Y(along, base) * 64);
        } else {
            const GlyphBitmap* g = font.Glyph(chars.cps[i]);
            penX += g->advX;
            penY += g->advY;
        }
    }

    // Underline (whole run, or one character for a '&' prefix) and strike-out.
    auto lineUnder = [&](double a, double b, double v, int thickness) {
        FillRegion(c.v, clip, TextRect(f, a, b, v, v + thickness), ink);
    };
    // underlinePos is measured down from the baseline and strikeOutPos up from it; both lines
    // share the underline's thickness.
    if (font.underline) lineUnder(u0, u0 + width, base + font.underlinePos, font.underlineThickness);
    if (font.strikeOut) lineUnder(u0, u0 + width, base - font.strikeOutPos, font.underlineThickness);
    if (underlineChar >= 0 && underlineChar < static_cast<int>(chars.size()) && !font.underline) {
        double a = u0;
        // The advances before the marked character give its left edge: with advances 8, 8 and 10,
        // index 2 is underlined from u0 + 16 to u0 + 26.
        for (int i = 0; i < underlineChar; ++i) a += adv[i];
        lineUnder(a, a + adv[underlineChar], base + font.underlinePos, font.underlineThickness);
    }
    return TRUE;
}

}  // namespace gdi

using namespace gdi;

// ---- Text log ------------------------------------------------------------------

void SetTextLogEnabled(bool on)
{
    GDI_LOCK;
    Log().enabled = on;
}

bool TextLogEnabled()
{
    GDI_LOCK;
    return Log().enabled;
}

std::vector<TextLogEntry> TextLogEntries()
{
    GDI_LOCK;
    // Returned by value and copied under the lock, so the caller's list is unaffected by later
    // drawing or clearing.
    return Log().entries;
}

void ClearTextLog()
{
    GDI_LOCK;
    Log().entries.clear();
}

// Null for either argument is passed on as an empty string, so a null path restores the normal
// lookup.
void SetFontFileForFamily(const char* family, const char* path)
{
    GDI_LOCK;
    SetFamilyFontFile(family ? family : "", path ? path : "");
}

// ---- Output and measuring ----------------------------------------------------------

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int length)
{
    GDI_LOCK;
    DcObj* dc = FindDc(hdc);
    // A negative length is refused here; it is not taken as a request to measure the string.
    if (!dc || length < 0) return FALSE;
    return DrawTextRun(*dc, x, y, 0, nullptr, text, length, nullptr, -1);
}

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const INT* dx)
{
    GDI_LOCK;
    DcObj* dc = FindDc(hdc);
    if (!dc) return FALSE;
    return DrawTextRun(*dc, x, y, options, rect, text, static_cast<int>(length), dx, -1);
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int length, SIZE* size)
{
    GDI_LOCK;
    DcObj* dc = FindDc(hdc);
    if (!dc || !size || length < 0) return FALSE;
    size->cx = MeasureRun(*dc, text, TextLength(text, length), 0, nullptr, nullptr);
    // The height is that of the font's cell and does not depend on the text, so an empty string
    // measures 0 wide but a full cell high.
    size->cy = FontOf(*dc).height;
    return TRUE;
}

BOOL GetTextExtentPointA(HDC hdc, LPCSTR text, int length, SIZE* size)
{
    return GetTextExtentPoint32A(hdc, text, length, size);
}

// fit, dx and size may each be null. size receives the extent of the whole string, even when only
// part of it fits in maxExtent.
BOOL GetTextExtentExPointA(HDC hdc, LPCSTR text, int length, int maxExtent, int* fit, int* dx, SIZE* size)
{
    GDI_LOCK;
    DcObj* dc = FindDc(hdc);
    if (!dc || length < 0) return FALSE;
    const int width = MeasureRun(*dc, text, TextLength(text, length), maxExtent, fit, dx);
    if (size) *size = {width, FontOf(*dc).height};
    return TRUE;
}

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* tm)
{
    GDI_LOCK;
    DcObj* dc = FindDc(hdc);
    if (!dc || !tm) return FALSE;
    const RealFont& font = FontOf(*dc);
    *tm = {};
    tm->tmHeight = font.height;
    tm->tmAscent = font.ascent;
    tm->tmDescent = font.descent;
    tm->tmInternalLeading = font.internalLeading;
    tm->tmExternalLeading = font.externalLeading;
    tm->tmAveCharWidth = font.aveCharWidth;
    tm->tmMaxCharWidth = font.maxCharWidth;
    tm->tmWeight = font.weight;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    // The character range, default and break characters below are fixed values, the same for every
    // font, as is the character set.
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFC;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = font.italic ? 1 : 0;
    tm->tmUnderlined = font.underline ? 1 : 0;
    tm->tmStruckOut = font.strikeOut ? 1 : 0;
    // TMPF_FIXED_PITCH set means variable pitch, as on Windows.
    tm->tmPitchAndFamily = static_cast<BYTE>((font.fixedPitch ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE |
                                             (font.fixedPitch ? FF_MODERN : FF_SWISS));
    tm->tmCharSet = SHIFTJIS_CHARSET;
    return TRUE;
}

int GetTextFaceA(HDC hdc, int count, LPSTR face)
{
    GDI_LOCK;
    DcObj* dc = FindDc(hdc);
    if (!dc) return 0;
    // The name asked for in the LOGFONT, not the family actually drawn with, which the text log
    // records separately.
    const char* name = dc->st.font->lf.lfFaceName;
    const int len = static_cast<int>(strnlen(name, LF_FACESIZE));
    // Both this size query and the copy below count the terminator. For a five-letter name, a null
    // buffer returns 6, while a count of 4 copies three letters plus the terminator and returns 4.
    if (!face) return len + 1;
    if (count <= 0) return 0;
    const int n = std::min(len, count - 1);
    std::memcpy(face, name, static_cast<size_t>(n));
    face[n] = '\0';
    return n + 1;
}

// widths must have room for last - first + 1 entries, with first's width at index 0. The context's
// character extra is included, since MeasureRun adds it.
BOOL GetCharWidth32A(HDC hdc, UINT first, UINT last, INT* widths)
{
    GDI_LOCK;
    DcObj* dc = FindDc(hdc);
    if (!dc || !widths || last < first) return FALSE;
    for (UINT code = first; code <= last; ++code) {
        char bytes[2];
        int n = 0;
        // Codes above 0xFF are two-byte characters with the lead byte in the high half: 0x82A0 is
        // measured as the bytes 0x82, 0xA0.
        if (code > 0xFF) bytes[n++] = static_cast<char>(code >> 8);
        bytes[n++] = static_cast<char>(code & 0xFF);
        widths[code - first] = MeasureRun(*dc, bytes, n, 0, nullptr, nullptr);
    }
    return TRUE;
}
