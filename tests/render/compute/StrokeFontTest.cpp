// Stroke font: the code-stream decoder and the Shift-JIS walk on hand-built
// glyphs, the measure, the Shift-JIS to JIS X 0208 tables against iconv, the
// text direction, and what must hold for the generated glyph data and the
// single-byte segment table. Pure functions; no render target.

#include "render/StrokeFont.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Segs = std::vector<std::array<int32_t, 4>>;

Segs ToSegs(const stStrokeSeg* segs, int n)
{
    Segs out;
    for (int i = 0; i < n; ++i) out.push_back({segs[i].x1, segs[i].y1, segs[i].x2, segs[i].y2});
    return out;
}

Segs RunCodes(const std::vector<uint8_t>& codes)
{
    stStrokeSeg segs[STROKE_MAX_GLYPH_SEGMENTS];
    return ToSegs(segs, RunStrokeCodes(codes.data(), segs));
}

// Index slot of a JIS X 0208 character.
constexpr int Jis(int row, int col)
{
    return row * 128 + col;
}

const Segs kCapitalA = {{0, 3, 7, 28}, {7, 28, 14, 3}, {3, 12, 11, 12}};

// Three glyphs: 'A' coded as in the font's own capital A, 表 (JIS row 0x49, column 0x3D) as
// one horizontal stroke and あ (row 0x24, column 0x22: trail byte above 0x9E) as one vertical.
struct TinyFont {
    std::vector<int32_t> index = std::vector<int32_t>(STROKE_INDEX_SIZE, 0);
    std::vector<uint8_t> codes = {
        STROKE_GLYPH_END,                                            // offset 0: no glyph
        0x00, 0x23, 0x87, 0x7C, 0x8E, 0x63, 0x03, 0x2C, 0x4B, 0xFF,  // 1: A
        0x02, 0x30, 0x5C, 0xFF,                                      // 11: (2,16)-(28,16)
        0x05, 0x24, 0x7B, 0xFF,                                      // 15: (5,4)-(5,27)
    };
    TinyFont()
    {
        index['A'] = 1;
        index[Jis(0x49, 0x3D)] = 11;
        index[Jis(0x24, 0x22)] = 15;
    }
};

// ---- Code stream ------------------------------------------------------------------

struct RunCase {
    const char* name;
    std::vector<uint8_t> codes;
    Segs segs;
};

TEST(RunStrokeCodes, Operations)
{
    const RunCase cases[] = {
        {"capital A: polyline of two slants, then a horizontal",
         {0x00, 0x23, 0x87, 0x7C, 0x8E, 0x63, 0x03, 0x2C, 0x4B, 0xFF},
         kCapitalA},
        {"vertical chain keeps x", {0x04, 0x22, 0x7A, 0x6F, 0xFF}, {{4, 2, 4, 26}, {4, 26, 4, 15}}},
        {"horizontal chain", {0x01, 0x25, 0x49, 0x43, 0xFF}, {{1, 5, 9, 5}, {9, 5, 3, 5}}},
        {"home resets x and y", {0x05, 0x2A, 0xC0, 0x63, 0xFF}, {{0, 0, 0, 3}}},
        {"101 and 111 bytes do nothing", {0x05, 0x2A, 0xA7, 0xE1, 0xFE, 0x49, 0xFF}, {{5, 10, 9, 10}}},
        {"empty glyph", {0xFF}, {}},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunCodes(c.codes), c.segs);
    }
}

TEST(RunStrokeCodes, StopsWritingAtTheBufferSize)
{
    std::vector<uint8_t> codes(STROKE_MAX_GLYPH_SEGMENTS + 100, STROKE_OP_HLINE | 1);
    for (size_t i = 0; i < codes.size(); i += 2) codes[i] = STROKE_OP_HLINE | 2;
    codes.push_back(STROKE_GLYPH_END);
    std::vector<stStrokeSeg> buf(STROKE_MAX_GLYPH_SEGMENTS + 1, stStrokeSeg{-7, -7, -7, -7});
    EXPECT_EQ(RunStrokeCodes(codes.data(), buf.data()), STROKE_MAX_GLYPH_SEGMENTS);
    EXPECT_EQ(buf.back().x1, -7);
}

// ---- Decoding a string ------------------------------------------------------------

struct DecodeCase {
    const char* name;
    const char* text;
    int result;
    int bytes;  // the cursor moves this far
    Segs segs;  // when decoded
    int advance;
};

TEST(DecodeStrokeGlyph, OneCharacter)
{
    const DecodeCase cases[] = {
        {"single-byte glyph", "AB", STROKE_GLYPH_DECODED, 1, kCapitalA, 16},
        {"double-byte glyph, first row of the pair", "表", STROKE_GLYPH_DECODED, 2, {{2, 16, 28, 16}}, 30},
        {"double-byte glyph, second row of the pair", "あ", STROKE_GLYPH_DECODED, 2, {{5, 4, 5, 27}}, 30},
        {"single-byte without glyph", "BA", STROKE_NO_GLYPH, 1, {}, 0},
        {"double-byte without glyph", "漢A", STROKE_NO_GLYPH, 2, {}, 0},
        {"end of text", "", STROKE_TEXT_END, 0, {}, 0},
        {"lead byte before the end", "\x95", STROKE_TEXT_END, 0, {}, 0},
        {"no text", nullptr, STROKE_TEXT_END, 0, {}, 0},
    };
    const TinyFont font;
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        stStrokeSeg segs[STROKE_MAX_GLYPH_SEGMENTS];
        stStrokeCursor cur{c.text, 77, 99};  // values of an earlier glyph
        EXPECT_EQ(DecodeStrokeGlyphWith(&cur, segs, font.index.data(), font.codes.data()), c.result);
        EXPECT_EQ(cur.text, c.text + c.bytes);
        if (c.result == STROKE_GLYPH_DECODED) {
            EXPECT_EQ(ToSegs(segs, cur.segCount), c.segs);
            EXPECT_EQ(cur.advance, c.advance);
        } else {
            EXPECT_EQ(cur.segCount, 77);
            EXPECT_EQ(cur.advance, 99);
        }
    }
}

struct MeasureCase {
    const char* name;
    const char* text;
    int count;
    int advance;
};

TEST(MeasureStrokeText, BuiltInFont)
{
    const MeasureCase cases[] = {
        {"three letters", "ABC", 3, 48},
        {"two double-byte characters", "表示", 2, 60},
        {"half-width katakana are single-byte", "ｱｲ", 2, 32},
        {"mixed", "No.3 断面", 7, 16 * 5 + 60},
        {"lead byte at the end is left out", "AB\x95", 2, 32},
        {"characters without glyph count nothing", "A\x7F\x80" "B", 2, 32},
        {"empty", "", 0, 0},
    };
    for (const MeasureCase& c : cases) {
        SCOPED_TRACE(c.name);
        stStrokeCursor cur{c.text, 5, 5};
        EXPECT_EQ(MeasureStrokeText(&cur), c.count);
        EXPECT_EQ(cur.advance, c.advance);
        EXPECT_EQ(cur.text, c.text);
    }
}

// ---- Shift-JIS to JIS X 0208 ------------------------------------------------------

// Every JIS X 0208 character of CP932 lands where iconv's EUC-JP puts it (EUC-JP
// is the JIS code with the top bits set). Lead bytes 0x87, 0xED and 0xEE hold
// vendor characters outside JIS X 0208, some of them repeats of row 2.
TEST(SjisTables, AgreeWithIconv)
{
    iconv_t cd = iconv_open("EUC-JP", "CP932");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    int compared = 0;
    for (int lead = 0x81; lead <= 0xEF; ++lead) {
        if ((lead > 0x9F && lead < 0xE0) || lead == 0x87 || lead == 0xED || lead == 0xEE) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            unsigned char out[8];
            char* src = in;
            char* dst = reinterpret_cast<char*>(out);
            size_t inLeft = 2, outLeft = sizeof(out);
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &src, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1)) continue;
            if (sizeof(out) - outLeft != 2 || out[0] < 0xA1 || out[1] < 0xA1) continue;  // not JIS X 0208
            const int jis = Jis(out[0] - 0x80, out[1] - 0x80);
            const int ours = Jis(g_SjisLeadRow[lead] + (trail > 0x9E ? 1 : 0), g_SjisTrailCol[trail]);
            EXPECT_EQ(ours, jis) << std::hex << "CP932 " << lead << " " << trail;
            ++compared;
        }
    }
    iconv_close(cd);
    EXPECT_GT(compared, 6800);  // iconv knew the whole set
}

TEST(SjisTables, OnlyLeadBytesHaveARow)
{
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF);
        EXPECT_EQ(g_SjisLeadRow[b] != 0, lead);
    }
}

// ---- Text direction ---------------------------------------------------------------

struct DirectionCase {
    const char* name;
    double dx, dy;
    float rot[4];
};

TEST(SetStrokeTextDirection, Rotation)
{
    const DirectionCase cases[] = {
        {"leftward reads left to right", -1, 0, {1, 0, 0, 1}},
        {"zero vector", 0, 0, {1, 0, 0, 1}},
        {"normalised", 3, 4, {0.6f, 0.8f, -0.8f, 0.6f}},
        {"left and down turned round", -3, 4, {0.6f, -0.8f, 0.8f, 0.6f}},
        {"straight up the screen", 0, -2, {0, -1, 1, 0}},
    };
    for (const DirectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        stStrokeTextStyle style{};
        SetStrokeTextDirection(&style, c.dx, c.dy);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(style.rot[i], c.rot[i], 1e-6) << i;
    }
}

// ---- Generated glyph data -----------------------------------------------------------

// Index slots that must have a glyph: printable ASCII, half-width katakana,
// hiragana, katakana and the level-1 kanji.
std::vector<int> RequiredSlots()
{
    std::vector<int> slots;
    const auto range = [&](int first, int last) {
        for (int i = first; i <= last; ++i) slots.push_back(i);
    };
    range(0x20, 0x7E);
    range(0xA1, 0xDF);
    range(Jis(0x24, 0x21), Jis(0x24, 0x73));
    range(Jis(0x25, 0x21), Jis(0x25, 0x76));
    for (int row = 0x30; row <= 0x4E; ++row) range(Jis(row, 0x21), Jis(row, 0x7E));
    range(Jis(0x4F, 0x21), Jis(0x4F, 0x53));
    return slots;
}

TEST(StrokeGlyphData, CoversTheRequiredCharacters)
{
    for (int slot : RequiredSlots()) {
        SCOPED_TRACE(slot);
        EXPECT_NE(g_StrokeGlyphIndex[slot], 0);
    }
}

TEST(StrokeGlyphData, EveryGlyphEndsAndStaysOnTheGrid)
{
    stStrokeSeg segs[STROKE_MAX_GLYPH_SEGMENTS];
    const auto onGrid = [](int32_t v) { return v >= 0 && v < STROKE_GRID; };
    for (int slot = 0; slot < STROKE_INDEX_SIZE; ++slot) {
        const int32_t offset = g_StrokeGlyphIndex[slot];
        if (offset == 0) continue;
        SCOPED_TRACE(slot);
        ASSERT_GT(offset, 0);
        ASSERT_LT(offset, g_StrokeGlyphCodeBytes);
        const void* end = std::memchr(g_StrokeGlyphCodes + offset, STROKE_GLYPH_END, g_StrokeGlyphCodeBytes - offset);
        ASSERT_NE(end, nullptr);
        // Each segment takes at least one byte, so the buffer cannot overflow unnoticed.
        ASSERT_LE(static_cast<const uint8_t*>(end) - (g_StrokeGlyphCodes + offset), STROKE_MAX_GLYPH_SEGMENTS);
        const int n = RunStrokeCodes(g_StrokeGlyphCodes + offset, segs);
        for (int i = 0; i < n; ++i) {
            const stStrokeSeg& s = segs[i];
            EXPECT_TRUE(onGrid(s.x1) && onGrid(s.y1) && onGrid(s.x2) && onGrid(s.y2)) << "segment " << i;
            EXPECT_FALSE(s.x1 == s.x2 && s.y1 == s.y2) << "zero-length segment " << i;
        }
        const bool blank = slot == ' ' || slot == Jis(0x21, 0x21);  // the spaces
        EXPECT_EQ(n == 0, blank);
    }
}

// ---- Single-byte segment table ----------------------------------------------------

TEST(BuildStrokeGlyphTable, HoldsEverySingleByteGlyph)
{
    BuildStrokeGlyphTable();
    stStrokeSeg segs[STROKE_MAX_GLYPH_SEGMENTS];
    for (int b = 1; b < 256; ++b) {
        SCOPED_TRACE(b);
        const bool lead = g_SjisLeadRow[b] != 0;
        const int32_t offset = g_StrokeGlyphIndex[b];
        const int n = (lead || offset == 0) ? 0 : RunStrokeCodes(g_StrokeGlyphCodes + offset, segs);
        ASSERT_EQ(g_StrokeSegCount[b], n);
        const bool printable = (b > ' ' && b < 0x7F) || (b >= 0xA1 && b <= 0xDF);
        EXPECT_TRUE(n > 0 || !printable);
        if (n > 0) {
            EXPECT_EQ(ToSegs(g_StrokeSegPool + g_StrokeSegStart[b], n), ToSegs(segs, n));
            EXPECT_LE(g_StrokeSegStart[b] + n, STROKE_POOL_SEGMENTS);
        }
    }
}

// Glyphs of 500 segments for 'A'-'D' and 400 for 'E': the fourth no longer fits
// the pool of 1900, the fifth fills it exactly.
TEST(BuildStrokeGlyphTable, SkipsGlyphsThePoolCannotHold)
{
    std::vector<int32_t> index(STROKE_INDEX_SIZE, 0);
    std::vector<uint8_t> codes{STROKE_GLYPH_END};
    const auto addGlyph = [&](int b, int segments) {
        index[b] = static_cast<int32_t>(codes.size());
        for (int i = 0; i < segments; ++i) codes.push_back(STROKE_OP_HLINE | (i % 2 == 0 ? 9 : 0));
        codes.push_back(STROKE_GLYPH_END);
    };
    addGlyph('A', 500);
    addGlyph('B', 500);
    addGlyph('C', 500);
    addGlyph('D', 500);
    addGlyph('E', 400);
    addGlyph(0x95, 3);  // a lead byte is never a single-byte glyph
    std::vector<stStrokeSeg> pool(STROKE_POOL_SEGMENTS + 1, stStrokeSeg{-7, -7, -7, -7});
    int32_t count[256], start[256];
    BuildStrokeGlyphTableWith(index.data(), codes.data(), pool.data(), STROKE_POOL_SEGMENTS, count, start);

    const struct {
        int b, count, start;
    } expected[] = {{'A', 500, 0},    {'B', 500, 500}, {'C', 500, 1000}, {'D', 0, 0},
                    {'E', 400, 1500}, {' ', 0, 0},     {0x95, 0, 0}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.b);
        EXPECT_EQ(count[e.b], e.count);
        EXPECT_EQ(start[e.b], e.start);
    }
    EXPECT_EQ(pool[STROKE_POOL_SEGMENTS].x1, -7);
    EXPECT_EQ((std::array<int32_t, 4>{pool[1899].x1, pool[1899].y1, pool[1899].x2, pool[1899].y2}),
              (std::array<int32_t, 4>{9, 0, 0, 0}));
}

}  // namespace
