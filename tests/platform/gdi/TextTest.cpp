// Text through FreeType: the face map, extents and metrics of the IPA fonts,
// where text lands for each alignment, DrawText's line breaking of Japanese
// text, prefixes and ellipses, opaque and clipped output, turned text, and a
// font file that cannot be read. Checked through the text log and extents,
// never glyph bits (they differ from Windows anyway).

#include "GdiTestKit.h"

#include "platform/gdi/FontEngine.h"
#include "platform/gdi/TextLog.h"
#include "platform/text/Cp932.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The colour of an untouched canvas. It is also the text colour on the one-bit target, whose paper
// is black.
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

// A negative height asks for the size of the characters, a positive one for the whole cell. The
// angle is in tenths of a degree and is passed twice, so the letters turn together with the line
// they stand on.
HFONT MakeFont(int height, const char* face, int escapement = 0)
{
    return CreateFont(height, 0, escapement, escapement, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
}

// The right edge is exclusive, so the difference is the number of pixel columns.
int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

TEST(FontMap, WindowsFacesMapToTheIpaFamilies)
{
    struct Case {
        const char* face;
        // Decides only when the face name gives no match: the empty name with a fixed pitch must
        // still lead to the fixed-width family.
        BYTE pitch;
        const char* family;
    };
    // One name appears in two spellings of upper and lower case, because the lookup must ignore
    // case. MS Sans Serif, which is not a Japanese face, must also reach a family that can draw
    // Japanese.
    const Case cases[] = {
        {"ＭＳ ゴシック", DEFAULT_PITCH, "IPAGothic"},    {"ＭＳ Ｐゴシック", DEFAULT_PITCH, "IPAPGothic"},
        {"MS UI Gothic", DEFAULT_PITCH, "IPAPGothic"}, {"ms ui gothic", DEFAULT_PITCH, "IPAPGothic"},
        {"ＭＳ 明朝", DEFAULT_PITCH, "IPAMincho"},        {"ＭＳ Ｐ明朝", DEFAULT_PITCH, "IPAPMincho"},
        {"MS Sans Serif", DEFAULT_PITCH, "IPAPGothic"}, {"", FIXED_PITCH, "IPAGothic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        // Zeroed, so that the name and the pitch are the only things that differ between cases.
        // The longest name takes 15 bytes in CP932 and fits the 32-byte field.
        LOGFONT lf{};
        std::strcpy(lf.lfFaceName, c.face);
        lf.lfPitchAndFamily = c.pitch;
        EXPECT_EQ(gdi::MapFaceToFamily(lf), c.family);
    }
}

TEST(TextExtent, JapaneseAtTwelvePixelsInIpaGothic)
{
    DibCanvas canvas(64, 32);
    Selected font(canvas.dc, MakeFont(-12, "ＭＳ ゴシック"));
    SIZE size{};
    // The length counts bytes and not characters: six bytes are three characters. At 12 pixels
    // each they should take about 36, which the limits of 24 and 40 enclose.
    ASSERT_TRUE(GetTextExtentPoint32(canvas.dc, "縦倍率", 6, &size));
    EXPECT_GT(size.cx, 24);   // wider than two characters
    EXPECT_LE(size.cx, 40);
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(canvas.dc, &tm));
    // The height of an extent is that of the font's cell and does not depend on which characters
    // are measured.
    EXPECT_EQ(size.cy, tm.tmHeight);
    EXPECT_GE(tm.tmHeight, 12);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    EXPECT_GT(tm.tmAveCharWidth, 0);
    EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    // A positive height asks for the whole cell.
    Selected cell(canvas.dc, MakeFont(20, "ＭＳ ゴシック"));
    GetTextMetrics(canvas.dc, &tm);
    EXPECT_EQ(tm.tmHeight, 20);
}

TEST(TextLog, RecordsCp932TextFontAndPlace)
{
    // The log is opened before the drawing, so that the TextOut below is recorded.
    ScopedTextLog log;
    DibCanvas canvas(80, 40);
    Selected font(canvas.dc, MakeFont(-12, "ＭＳ ゴシック"));
    TextOut(canvas.dc, 5, 7, "縦倍率", 6);
    const std::vector<TextLogEntry> entries = TextLogEntries();
    // One TextOut must give one entry. The assertion also guards the access to the first entry
    // below.
    ASSERT_EQ(entries.size(), 1u);
    const TextLogEntry& e = entries[0];
    EXPECT_EQ(e.text, "縦倍率");
    EXPECT_EQ(e.text.size(), 6u);   // CP932: two bytes a character
    // The log keeps the name the caller asked for next to the family it was mapped to, so either
    // can be checked.
    EXPECT_EQ(e.face, "ＭＳ ゴシック");
    EXPECT_EQ(e.family, "IPAGothic");
    EXPECT_EQ(e.height, -12);
    EXPECT_EQ(e.pos.x, 5);
    EXPECT_EQ(e.pos.y, 7);
    EXPECT_EQ(e.hdc, canvas.dc);
    EXPECT_EQ(e.bitmap, canvas.bitmap);
    // Null here because the text went to a memory bitmap, which the entry names instead.
    EXPECT_EQ(e.surface, nullptr);
    EXPECT_NE(canvas.InkBox(), (RECT{0, 0, 0, 0}));   // and glyphs were drawn
}

TEST(TextOut, AlignmentPlacesTheCellAroundTheReferencePoint)
{
    struct Case {
        const char* name;
        UINT align;
        int dx;   // cell left relative to the point: 0, -width or -width / 2
        int dy;   // cell top: 0, -ascent or -height
    };
    DibCanvas canvas(120, 60);
    Selected font(canvas.dc, MakeFont(-16, "MS UI Gothic"));
    SIZE size{};
    // Measured before the table is built, since the expected offsets are made from this width and
    // the metrics below.
    GetTextExtentPoint32(canvas.dc, "Align", 5, &size);
    TEXTMETRIC tm{};
    GetTextMetrics(canvas.dc, &tm);
    // The halving is integer division towards zero: a width of 35 would give -17, and the drawn
    // cell must round the same way.
    const Case cases[] = {
        {"left top", TA_LEFT | TA_TOP, 0, 0},
        {"right bottom", TA_RIGHT | TA_BOTTOM, -size.cx, -tm.tmHeight},
        {"centre baseline", TA_CENTER | TA_BASELINE, -size.cx / 2, -tm.tmAscent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new log for each case, so entry 0 belongs to the TextOut of that case although canvas
        // and font are shared.
        ScopedTextLog log;
        SetTextAlign(canvas.dc, c.align);
        TextOut(canvas.dc, 60, 30, "Align", 5);
        const TextLogEntry e = TextLogEntries().at(0);
        EXPECT_EQ(e.box.left, 60 + c.dx);
        EXPECT_EQ(e.box.top, 30 + c.dy);
        EXPECT_EQ(Width(e.box), size.cx);
        EXPECT_EQ(Height(e.box), tm.tmHeight);
    }
}

TEST(TextOut, OpaqueModeFillsTheCellTransparentDoesNot)
{
    for (int mode : {OPAQUE, TRANSPARENT}) {
        SCOPED_TRACE(mode == OPAQUE ? "opaque" : "transparent");
        // A new canvas for each mode; otherwise the red cell of the opaque pass would still lie
        // under the transparent one.
        DibCanvas canvas(60, 30);
        Selected font(canvas.dc, MakeFont(-16, "MS UI Gothic"));
        SetBkMode(canvas.dc, mode);
        SetBkColor(canvas.dc, RGB(255, 0, 0));
        SetTextColor(canvas.dc, kBlack);
        TextOut(canvas.dc, 4, 4, "Hi", 2);
        SIZE size{};
        GetTextExtentPoint32(canvas.dc, "Hi", 2, &size);
        // Sorts the pixels of the cell into background, text and anything else.
        int red = 0, black = 0, other = 0;
        for (int y = 4; y < 4 + size.cy; ++y) {
            for (int x = 4; x < 4 + size.cx; ++x) {
                const COLORREF p = canvas.Pixel(x, y);
                (p == RGB(255, 0, 0) ? red : p == kBlack ? black : other)++;
            }
        }
        EXPECT_GT(black, 0);
        EXPECT_EQ(red > 0, mode == OPAQUE);
        // When opaque, each pixel of the cell must be exactly red or black, so smoothed glyph
        // edges with shades in between would fail too. When transparent, the rest is the white
        // canvas showing through.
        EXPECT_EQ(other > 0, mode == TRANSPARENT);
        EXPECT_EQ(canvas.Pixel(3, 3), kWhite);   // nothing outside the cell
    }
}

TEST(ExtTextOut, OpaqueRectangleAndClipping)
{
    DibCanvas canvas(60, 30);
    Selected font(canvas.dc, MakeFont(-20, "MS UI Gothic"));
    SetBkColor(canvas.dc, RGB(0, 0, 255));
    const RECT r = {10, 5, 20, 25};
    // The text starts at x = 5, left of the rectangle, so clipping must cut its front. The opaque
    // flag fills the whole rectangle and not just the cell of the text, so the ink must match the
    // rectangle on all four sides.
    ExtTextOut(canvas.dc, 5, 5, ETO_OPAQUE | ETO_CLIPPED, &r, "WWW", 3, nullptr);
    const RECT ink = canvas.InkBox();
    EXPECT_EQ(ink.left, 10);
    EXPECT_EQ(ink.right, 20);
    EXPECT_EQ(ink.top, 5);
    EXPECT_EQ(ink.bottom, 25);
    EXPECT_EQ(canvas.Pixel(10, 24), RGB(0, 0, 255));
}

TEST(TextOut, TurnedTextRunsUpwards)
{
    ScopedTextLog log;
    DibCanvas canvas(40, 80);
    // 900 tenths are 90 degrees, counterclockwise.
    Selected font(canvas.dc, MakeFont(-12, "ＭＳ ゴシック", 900));
    // The reference point then lies on the bottom of the cell, and the run climbs from y = 70.
    SetTextAlign(canvas.dc, TA_BOTTOM);
    TextOut(canvas.dc, 20, 70, "123.45", 6);
    const TextLogEntry e = TextLogEntries().at(0);
    EXPECT_EQ(e.escapement, 900);
    // The box is that of the turned text, so the length of the run now shows as height.
    EXPECT_GT(Height(e.box), Width(e.box));
    EXPECT_EQ(e.box.bottom, 70);
    const RECT ink = canvas.InkBox();
    EXPECT_GT(Height(ink), Width(ink));
    EXPECT_LE(ink.bottom, 70);
    // One pixel of room for rounding in the turned glyphs.
    EXPECT_GE(ink.top, 70 - Height(e.box) - 1);
}

TEST(TextOut, DrawsOnOneBitTargets)
{
    DibCanvas mask(64, 20, 1, true, kBlack);
    Selected font(mask.dc, MakeFont(-14, "ＭＳ ゴシック"));
    SetTextColor(mask.dc, kWhite);
    // The default background is white like the text, so in opaque mode the cell would become a
    // solid block with no glyphs to see.
    SetBkMode(mask.dc, TRANSPARENT);
    TextOut(mask.dc, 2, 2, "テキスト", 8);
    // The paper is black on this canvas and has to be named, or the untouched area would count as
    // ink.
    const RECT ink = mask.InkBox(kBlack);
    EXPECT_GE(ink.left, 2);
    // Four characters at 14 pixels come to about 56, so a run of more than 30 cannot be just one
    // or two of them.
    EXPECT_GT(Width(ink), 30);
}

// ---- DrawText ---------------------------------------------------------------------------

std::string Joined(const std::vector<TextLogEntry>& entries)
{
    // Puts the lines back together with nothing between them. That equals the source only for text
    // without spaces, since a space at a line break is dropped.
    std::string s;
    for (const auto& e : entries) s += e.text;
    return s;
}

TEST(DrawText, WordBreakSplitsJapaneseBetweenCharactersWithinTheWidth)
{
    const std::string text = "縦断図の表示範囲を変更しました。新しい設定は次回の起動時にも使われます。";
    DibCanvas canvas(200, 200);
    Selected font(canvas.dc, MakeFont(-12, "ＭＳ ゴシック"));
    TEXTMETRIC tm{};
    GetTextMetrics(canvas.dc, &tm);
    // At 12 pixels a character, these widths hold 8, 6 and 3 characters, with 4, 5 and 4 pixels
    // left over.
    for (int width : {100, 77, 40}) {
        SCOPED_TRACE(width);
        RECT calc = {0, 0, width, 0};
        // Only measures and fills in the rectangle, so it may run before the log is opened. The -1
        // means that the text ends at its null byte.
        const int calcHeight = DrawText(canvas.dc, text.c_str(), -1, &calc, DT_WORDBREAK | DT_CALCRECT);
        ScopedTextLog log;
        RECT r = {0, 0, width, 200};
        const int height = DrawText(canvas.dc, text.c_str(), -1, &r, DT_WORDBREAK);
        const std::vector<TextLogEntry> lines = TextLogEntries();
        ASSERT_GT(lines.size(), 1u);
        EXPECT_EQ(Joined(lines), text);   // nothing lost, no character split
        for (size_t i = 0; i < lines.size(); ++i) {
            // The text is CP932, so it is converted to make a failure message readable.
            SCOPED_TRACE(Cp932ToUtf8(lines[i].text));
            EXPECT_LE(Width(lines[i].box), width);
            // A full line falls short by less than one character. One more character may move down
            // so that a full stop does not start the next line: at width 40 that leaves 24 of the
            // usual 36 pixels, above the bound of 4.
            if (i + 1 < lines.size()) EXPECT_GE(Width(lines[i].box), width - 3 * 12);   // filled, but for a kept mark
            EXPECT_EQ(lines[i].pos.y, static_cast<int>(i) * tm.tmHeight);
            // A search from position 0 backwards can match only at the very start, so it returns 0
            // exactly when the line begins with the mark.
            EXPECT_NE(lines[i].text.rfind("。", 0), 0u);   // no line starts with a full stop
        }
        EXPECT_EQ(height, static_cast<int>(lines.size()) * tm.tmHeight);
        // Measuring and drawing must break the text alike, or callers that size a box first would
        // cut off lines.
        EXPECT_EQ(calcHeight, height);
        EXPECT_EQ(Height(calc), height);
        EXPECT_LE(Width(calc), width);
    }
}

TEST(DrawText, WordBreakAtSpacesKeepsLongWordsWhole)
{
    DibCanvas canvas(200, 100);
    Selected font(canvas.dc, MakeFont(-12, "ＭＳ ゴシック"));   // 6 pixels a single-byte character
    ScopedTextLog log;
    RECT r = {0, 0, 40, 100};
    DrawText(canvas.dc, "ab cd efghijklmn op", -1, &r, DT_WORDBREAK);
    std::vector<std::string> lines;
    for (const auto& e : TextLogEntries()) lines.push_back(e.text);
    // "ab cd" takes 30 of the 40 pixels. The long word needs 60 and is left to run over instead of
    // being split. The spaces at the two breaks belong to neither line.
    EXPECT_EQ(lines, (std::vector<std::string>{"ab cd", "efghijklmn", "op"}));
}

TEST(DrawText, SingleLinePlacementAndCalcRect)
{
    DibCanvas canvas(200, 60);
    Selected font(canvas.dc, MakeFont(-12, "ＭＳ Ｐゴシック"));
    SIZE size{};
    GetTextExtentPoint32(canvas.dc, "縦倍率", 6, &size);
    struct Case {
        const char* name;
        UINT format;
        int x, y;
    };
    // The rectangle is 180 x 40 and starts at (10, 5). With a text 36 pixels wide, the centred
    // case would start at 10 + 144 / 2 = 82.
    const Case cases[] = {
        {"left top", DT_SINGLELINE, 10, 5},
        {"centred", DT_SINGLELINE | DT_CENTER | DT_VCENTER, 10 + (180 - size.cx) / 2, 5 + (40 - size.cy) / 2},
        {"right bottom", DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, 190 - size.cx, 45 - size.cy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTextLog log;
        RECT r = {10, 5, 190, 45};
        DrawText(canvas.dc, "縦倍率", -1, &r, c.format);
        const TextLogEntry e = TextLogEntries().at(0);
        EXPECT_EQ(e.pos.x, c.x);
        EXPECT_EQ(e.pos.y, c.y);
    }
    RECT calc = {10, 5, 190, 45};
    DrawText(canvas.dc, "縦倍率", -1, &calc, DT_SINGLELINE | DT_CALCRECT);
    // Left and top stay as they were; only right and bottom move to fit the text.
    EXPECT_EQ(calc.right, 10 + size.cx);
    EXPECT_EQ(calc.bottom, 5 + size.cy);
}

TEST(DrawText, PrefixesAndEllipsis)
{
    DibCanvas canvas(200, 40);
    Selected font(canvas.dc, MakeFont(-12, "MS UI Gothic"));
    struct Case {
        const char* name;
        const char* text;
        UINT format;
        int width;
        // Left empty where the exact text depends on the glyph widths; the test then checks only
        // the form of the result.
        std::string shown;
    };
    // A single & marks the next letter and vanishes, while && stands for one real &. With
    // DT_NOPREFIX both pass through unchanged.
    const Case cases[] = {
        {"prefix removed", "&Open && Save", DT_SINGLELINE, 200, "Open & Save"},
        {"no prefix", "&Open && Save", DT_SINGLELINE | DT_NOPREFIX, 200, "&Open && Save"},
        {"double-byte after prefix", "表示(&V)", DT_SINGLELINE, 200, "表示(V)"},
        {"end ellipsis", "abcdefghijklmnopqrstuvwxyz", DT_SINGLELINE | DT_END_ELLIPSIS, 60, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTextLog log;
        RECT r = {0, 0, c.width, 40};
        DrawText(canvas.dc, c.text, -1, &r, c.format);
        const TextLogEntry e = TextLogEntries().at(0);
        if (!c.shown.empty()) {
            EXPECT_EQ(e.text, c.shown);
        } else {
            EXPECT_EQ(e.text.substr(e.text.size() - 3), "...");
            EXPECT_LE(Width(e.box), c.width);
            // Three dots and at least two letters, so the text was shortened and not simply
            // replaced by the mark.
            EXPECT_GT(e.text.size(), 4u);
        }
    }
}

// The log tells what a reader sees of a clipped run: a right-aligned number
// too wide for its rectangle loses its front, and only the characters wholly
// inside the clip count as seen.
TEST(TextLog, VisibleTextIsWhatTheClipLeaves)
{
    DibCanvas canvas(200, 40);
    Selected font(canvas.dc, MakeFont(-12, "MS UI Gothic"));
    const char* number = " -123456.78901";
    SIZE size{};
    // Measured first, so that each case's width can be set against the real width of the number.
    GetTextExtentPoint32(canvas.dc, number, static_cast<int>(std::strlen(number)), &size);
    struct Case {
        const char* name;
        int width;
        UINT format;
        bool whole;
    };
    const Case cases[] = {
        {"room enough", size.cx + 4, DT_RIGHT, true},
        {"cut at the front", size.cx / 2, DT_RIGHT, false},
        {"cut and marked", size.cx / 2, DT_RIGHT | DT_END_ELLIPSIS, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTextLog log;
        RECT r = {10, 0, 10 + c.width, 40};
        DrawText(canvas.dc, number, -1, &r, c.format | DT_SINGLELINE | DT_VCENTER);
        const TextLogEntry e = TextLogEntries().at(0);
        // The clip comes from the rectangle passed to DrawText, as the test sets none on the
        // context.
        EXPECT_EQ(e.clip.left, r.left);
        EXPECT_EQ(e.clip.right, r.right);
        if (c.whole) {
            EXPECT_EQ(e.visible, number);
        } else if (c.format & DT_END_ELLIPSIS) {
            // The text was shortened to fit before it was drawn, so the clip takes nothing more
            // away and both strings agree.
            EXPECT_EQ(e.visible, e.text);
            EXPECT_EQ(e.visible.substr(e.visible.size() - 3), "...");
        } else {
            // Must hold before the next line, which subtracts the two unsigned lengths. What
            // remains has to be the tail of the number, because right alignment pushes the front
            // out of the rectangle.
            ASSERT_LT(e.visible.size(), e.text.size());
            EXPECT_EQ(e.text.substr(e.text.size() - e.visible.size()), e.visible) << "the end stays";
        }
    }
}

TEST(Fonts, UnreadableFontFileStillMeasuresAndSaysSo)
{
    // Starts before the path is set, so the message is caught whether it comes then or when the
    // font is first used.
    testing::internal::CaptureStderr();
    // The family that MS UI Gothic maps to, so the font made below meets the missing file.
    SetFontFileForFamily("IPAPGothic", "/nonexistent/terrava-test-font.ttf");
    {
        ScopedTextLog log;
        DibCanvas canvas(60, 20);
        Selected font(canvas.dc, MakeFont(-12, "MS UI Gothic"));
        SIZE size{};
        ASSERT_TRUE(GetTextExtentPoint32(canvas.dc, "ab表", 4, &size));
        // With no font to ask, widths come from the em of 12 pixels: half for a single-byte
        // character, a whole one for a double-byte one, 24 together. The 4 passed above counts
        // bytes for three characters.
        EXPECT_EQ(size.cx, 6 + 6 + 12);   // half an em, half an em, an em
        EXPECT_GT(size.cy, 0);
        // The call still succeeds and is still logged, so checks that read the text log work
        // without a font file.
        EXPECT_TRUE(TextOut(canvas.dc, 2, 2, "ab表", 4));
        EXPECT_EQ(TextLogEntries().size(), 1u);
        EXPECT_EQ(canvas.InkBox(), (RECT{0, 0, 0, 0}));   // nothing to draw with
    }
    // Takes the bad path back, as the setting is not tied to a canvas and would outlast this test.
    // The block above has ended by then, so its font and canvas are gone.
    SetFontFileForFamily("IPAPGothic", nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    // The message must name the file, so that whoever reads it knows which font is missing.
    EXPECT_NE(err.find("terrava-test-font.ttf"), std::string::npos) << err;
}

}  // namespace
