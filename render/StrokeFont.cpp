// Stroke font decoding: the code-stream interpreter, the Shift-JIS walk over a
// glyph index, the text measure, the single-byte segment table and the text
// direction of a style.
#include "StrokeFont.h"

#include <cmath>
#include <cstring>

namespace {

// Lead bytes 0x81-0x9F cover JIS rows 0x21-0x5E two by two, lead bytes 0xE0-0xEF
// rows 0x5F-0x7E.
constexpr std::array<uint8_t, 256> MakeLeadRows()
{
    std::array<uint8_t, 256> rows{};
    for (int b = 0x81; b <= 0x9F; ++b) rows[b] = static_cast<uint8_t>(0x21 + 2 * (b - 0x81));
    for (int b = 0xE0; b <= 0xEF; ++b) rows[b] = static_cast<uint8_t>(0x5F + 2 * (b - 0xE0));
    return rows;
}

// Trail bytes 0x40-0x7E and 0x80-0x9E give the columns of the first row of the
// pair, 0x9F-0xFC those of the second.
constexpr std::array<uint8_t, 256> MakeTrailCols()
{
    std::array<uint8_t, 256> cols{};
    for (int b = 0x40; b <= 0x7E; ++b) cols[b] = static_cast<uint8_t>(b - 0x1F);
    for (int b = 0x80; b <= 0x9E; ++b) cols[b] = static_cast<uint8_t>(b - 0x20);
    for (int b = 0x9F; b <= 0xFC; ++b) cols[b] = static_cast<uint8_t>(b - 0x7E);
    return cols;
}

// Glyph index and advance of the character at p, and the bytes it takes; bytes
// is 0 where the text ends (no text, the zero, or a lead byte the zero follows).
struct CharCode {
    int index;
    int advance;
    int bytes;
};

CharCode ReadCharCode(const char* p)
{
    if (p == nullptr || p[0] == '\0') return {0, 0, 0};
    const auto lead = static_cast<unsigned char>(p[0]);
    const int row = g_SjisLeadRow[lead];
    if (row == 0) return {lead, STROKE_ADVANCE_SINGLE, 1};
    const auto trail = static_cast<unsigned char>(p[1]);
    if (trail == 0) return {0, 0, 0};
    return {(row + (trail > 0x9E ? 1 : 0)) * 128 + g_SjisTrailCol[trail], STROKE_ADVANCE_DOUBLE, 2};
}

}  // namespace

const std::array<uint8_t, 256> g_SjisLeadRow = MakeLeadRows();
const std::array<uint8_t, 256> g_SjisTrailCol = MakeTrailCols();

stStrokeSeg g_StrokeSegPool[STROKE_POOL_SEGMENTS];
int32_t g_StrokeSegCount[256];
int32_t g_StrokeSegStart[256];

// ---- Decoding -----------------------------------------------------------------

int RunStrokeCodes(const uint8_t* codes, stStrokeSeg* segs)
{
    int n = 0;
    int startX = 0, curX = 0, y = 0;
    const auto emit = [&](int x1, int y1, int x2, int y2) {
        if (n < STROKE_MAX_GLYPH_SEGMENTS) segs[n++] = {x1, y1, x2, y2};
    };
    for (; *codes != STROKE_GLYPH_END; ++codes) {
        const int v = *codes & STROKE_VALUE_MASK;
        switch (*codes & STROKE_OP_MASK) {
        case STROKE_OP_START_X:
            startX = curX = v;
            break;
        case STROKE_OP_SET_Y:
            y = v;
            break;
        case STROKE_OP_HLINE:
            emit(startX, y, v, y);
            startX = curX = v;
            break;
        case STROKE_OP_LINE_Y:
            emit(startX, y, curX, v);
            y = v;
            startX = curX;
            break;
        case STROKE_OP_NEXT_X:
            startX = curX;
            curX = v;
            break;
        case STROKE_OP_HOME:
            startX = curX = y = 0;
            break;
        default:  // STROKE_OP_NOTHING and the other bytes with the top bits 111
            break;
        }
    }
    return n;
}

int DecodeStrokeGlyphWith(stStrokeCursor* cur, stStrokeSeg* segs, const int32_t* glyphIndex,
                          const uint8_t* glyphCodes)
{
    const CharCode ch = ReadCharCode(cur->text);
    if (ch.bytes == 0) return STROKE_TEXT_END;
    cur->text += ch.bytes;
    const int32_t offset = glyphIndex[ch.index];
    if (offset == 0) return STROKE_NO_GLYPH;
    cur->segCount = RunStrokeCodes(glyphCodes + offset, segs);
    cur->advance = ch.advance;
    return STROKE_GLYPH_DECODED;
}

int DecodeStrokeGlyph(stStrokeCursor* cur, stStrokeSeg* segs)
{
    return DecodeStrokeGlyphWith(cur, segs, g_StrokeGlyphIndex, g_StrokeGlyphCodes);
}

int MeasureStrokeTextWith(stStrokeCursor* cur, const int32_t* glyphIndex)
{
    int count = 0;
    int32_t total = 0;
    const char* p = cur->text;
    for (CharCode ch = ReadCharCode(p); ch.bytes != 0; ch = ReadCharCode(p)) {
        p += ch.bytes;
        if (glyphIndex[ch.index] == 0) continue;
        ++count;
        total += ch.advance;
    }
    cur->advance = total;
    return count;
}

int MeasureStrokeText(stStrokeCursor* cur)
{
    return MeasureStrokeTextWith(cur, g_StrokeGlyphIndex);
}

// ---- Single-byte segment table ----------------------------------------------

void BuildStrokeGlyphTableWith(const int32_t* glyphIndex, const uint8_t* glyphCodes, stStrokeSeg* pool,
                               int poolSize, int32_t* segCount, int32_t* segStart)
{
    stStrokeSeg glyph[STROKE_MAX_GLYPH_SEGMENTS];
    int used = 0;
    segCount[0] = segStart[0] = 0;
    for (int b = 1; b < 256; ++b) {
        segCount[b] = segStart[b] = 0;
        if (g_SjisLeadRow[b] != 0 || glyphIndex[b] == 0) continue;
        // Decoded aside first, so a glyph that does not fit never touches the pool.
        const int n = RunStrokeCodes(glyphCodes + glyphIndex[b], glyph);
        if (n == 0 || n > poolSize - used) continue;
        std::memcpy(pool + used, glyph, n * sizeof(stStrokeSeg));
        segStart[b] = used;
        segCount[b] = n;
        used += n;
    }
}

void BuildStrokeGlyphTable()
{
    BuildStrokeGlyphTableWith(g_StrokeGlyphIndex, g_StrokeGlyphCodes, g_StrokeSegPool, STROKE_POOL_SEGMENTS,
                              g_StrokeSegCount, g_StrokeSegStart);
}

// ---- Text style ---------------------------------------------------------------

void SetStrokeTextDirection(stStrokeTextStyle* style, double dx, double dy)
{
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0) {
        style->rot[0] = 1.0f;
        style->rot[1] = 0.0f;
        style->rot[2] = 0.0f;
        style->rot[3] = 1.0f;
        return;
    }
    const double s = (dx < 0.0 ? -1.0 : 1.0) / length;
    style->rot[0] = static_cast<float>(dx * s);
    style->rot[1] = static_cast<float>(dy * s);
    style->rot[2] = static_cast<float>(-dy * s);
    style->rot[3] = static_cast<float>(dx * s);
}
