#include "points/PointTable.h"

#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "app/PointHeight.h"
#include "app/TextHelpers.h"
#include "platform/base/Win32Types.h"
#include "platform/res/Resources.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr UINT IDS_HEAD_NUMBER = 5118;      // " Ｎｏ\t"
constexpr UINT IDS_HEAD_X = 5053;           // "      Ｘ座標"
constexpr UINT IDS_HEAD_Y = 5054;           // "      Ｙ座標"
constexpr UINT IDS_HEAD_Z = 5049;           // "        標高\t"
constexpr UINT IDS_HEAD_NAME = 5693;        // "点名"
constexpr int FIELD_WIDTH = 12;
constexpr int DECIMALS = 3;
constexpr double SCALE = 1000.0;            // 10^DECIMALS
constexpr double FAST_LIMIT = 4.0e15;       // scaled values below this are exact integers

// ---- Numbers as printf writes them ----------------------------------------------------------

// "%12.3f" of x into out; returns the bytes. The scaled value is rounded by
// hand where that is sure to agree with printf (the exact binary value is not
// within rounding error of a half); anything else goes to snprintf.
int FormatCoordinate(double x, char* out)
{
    const double y = std::fabs(x) * SCALE;
    if (std::isfinite(y) && y < FAST_LIMIT) {
        const double whole = std::floor(y);
        const double frac = y - whole;
        const double doubt = y * 1e-15 + 1e-12;
        if (std::fabs(frac - 0.5) > doubt) {
            uint64_t v = static_cast<uint64_t>(whole) + (frac > 0.5 ? 1 : 0);
            char digits[24];
            int n = 0;
            do {
                digits[n++] = static_cast<char>('0' + v % 10);
                v /= 10;
            } while (v != 0 || n <= DECIMALS);
            const bool negative = std::signbit(x);
            const int length = n + 1 + (negative ? 1 : 0);
            int w = 0;
            for (int pad = length; pad < FIELD_WIDTH; ++pad) out[w++] = ' ';
            if (negative) out[w++] = '-';
            for (int k = n - 1; k >= 0; --k) {
                out[w++] = digits[k];
                if (k == DECIMALS) out[w++] = '.';
            }
            return w;
        }
    }
    char buffer[POINT_TABLE_LINE_MAX / 4];
    const int n = std::snprintf(buffer, sizeof(buffer), "%12.3f", x);
    const int kept = std::clamp(n, 0, static_cast<int>(sizeof(buffer)) - 1);
    std::memcpy(out, buffer, static_cast<size_t>(kept));
    return kept;
}

// "%4d" of n.
int FormatNumber(int32_t n, char* out)
{
    char digits[12];
    int count = 0;
    const bool negative = n < 0;
    uint32_t v = negative ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    do {
        digits[count++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    int w = 0;
    for (int pad = count + (negative ? 1 : 0); pad < POINT_TABLE_NUMBER_MIN_DIGITS; ++pad) out[w++] = ' ';
    if (negative) out[w++] = '-';
    while (count > 0) out[w++] = digits[--count];
    return w;
}

// ---- Pasted text --------------------------------------------------------------------------------

constexpr char TABLE_FIELDS_PAST_NAME_TEXT[] = "点名の後ろにも値があります（列がずれています）。";

struct Span {
    const char* begin;
    const char* end;
};

Span Trimmed(Span s)
{
    while (s.begin < s.end && (*s.begin == ' ' || *s.begin == '\t')) ++s.begin;
    while (s.end > s.begin && (s.end[-1] == ' ' || s.end[-1] == '\t')) --s.end;
    return s;
}

// Whether a field that is no number begins like one: a bad number, where other
// text is a heading.
bool LooksNumeric(Span s) { return BeginsLikeNumber(s.begin, s.end); }

std::vector<Span> SplitTabs(Span line)
{
    std::vector<Span> fields;
    const char* start = line.begin;
    for (const char* p = line.begin; p < line.end; ++p) {
        if (*p == '\t') {
            fields.push_back({start, p});
            start = p + 1;
        }
    }
    fields.push_back({start, line.end});
    return fields;
}

bool IsProgramHeading(const std::vector<Span>& fields)
{
    const std::string heading = PointTableHeading();
    const size_t tab = heading.find('\t');
    const Span first = Trimmed(fields[0]);
    const Span want = Trimmed({heading.data(), heading.data() + tab});
    return static_cast<size_t>(first.end - first.begin) == static_cast<size_t>(want.end - want.begin) &&
           std::equal(first.begin, first.end, want.begin);
}

void SetName(stRndPoint& p, Span field)
{
    const Span t = Trimmed(field);
    char name[RND_NAME_BYTES] = {};
    const size_t n = std::min(static_cast<size_t>(t.end - t.begin), sizeof(name) - 1);
    std::memcpy(name, t.begin, n);
    TruncateSjisString(name, POINT_TABLE_NAME_BYTES);
    std::memcpy(p.name, name, sizeof(p.name));
}
} // namespace

// ---- Text of the table ------------------------------------------------------------------------------

std::string PointTableHeading()
{
    std::string heading;
    for (UINT id : {IDS_HEAD_NUMBER, IDS_HEAD_X, IDS_HEAD_Y, IDS_HEAD_Z, IDS_HEAD_NAME}) {
        heading += LoadStringOrEmpty(id);
        if (heading.empty() || heading.back() != '\t') heading += '\t';
    }
    heading += '\n';
    return heading;
}

int PointTableLineReserve(int32_t count)
{
    char digits[16];
    const int n = std::snprintf(digits, sizeof(digits), "%04d", static_cast<int>(count));
    return std::max(n, POINT_TABLE_NUMBER_MIN_DIGITS) + POINT_TABLE_LINE_EXTRA;
}

int FormatPointTableLine(int32_t number, const stRndPoint& p, char* out)
{
    int w = FormatNumber(number, out);
    for (double v : {p.X, p.Y}) {
        out[w++] = '\t';
        w += FormatCoordinate(v, out + w);
    }
    // A point out of the TIN at 0 is one read without a height: its Z column
    // stays empty, so the table pasted back gives it again without a height,
    // not as ground at 0 (the table has no flag column).
    out[w++] = '\t';
    if (!RndPointWithoutHeight(p)) w += FormatCoordinate(p.Z, out + w);
    out[w++] = '\t';
    const size_t name = strnlen(p.name, sizeof(p.name));
    std::memcpy(out + w, p.name, name);
    w += static_cast<int>(name);
    out[w++] = '\n';
    return w;
}

std::vector<stRndPoint> ParsePointTableText(const char* text, size_t length, stFileCheck* fault)
{
    std::vector<stRndPoint> points;
    if (!text) return points;
    const char* end = text + strnlen(text, length);
    // A byte-order mark before the first line belongs to no field.
    size_t whole = static_cast<size_t>(end - text);
    SkipUtf8Mark(1, &text, &whole);
    bool firstLine = true, numberFirst = false;
    int64_t number = 0;
    Span s{text, text};
    for (const char* next = text; NextTextLine(&next, end, &s.begin, &s.end);) {
        ++number;
        if (Trimmed(s).begin == Trimmed(s).end) continue;
        const std::vector<Span> fields = SplitTabs(s);
        const bool headingPlace = firstLine;
        if (firstLine) {
            firstLine = false;
            if (IsProgramHeading(fields)) {
                numberFirst = true;
                continue;
            }
        }
        const size_t base = numberFirst ? 1 : 0;
        auto field = [&](size_t k) -> Span { return base + k < fields.size() ? fields[base + k] : Span{s.end, s.end}; };
        stRndPoint p;
        ClearRndPoint(&p);
        // X and Y are there; an empty or missing Z is no height (Z 0 with the
        // first flag, which keeps the point out of the TIN), a missing flag 0.
        bool noZ = false;
        eNumberFault f = ReadNumberField(field(0).begin, field(0).end, &p.X);
        // A heading: a first line whose X is text. One whose Y is a number is a
        // point line with a bad X (digits of another script), not passed over.
        double y = 0.0;
        if (headingPlace && f == NUMBER_NOT_NUMBER && !LooksNumeric(field(0)) &&
            ReadNumberField(field(1).begin, field(1).end, &y) != NUMBER_OK)
            continue;
        if (f == NUMBER_OK) f = ReadNumberField(field(1).begin, field(1).end, &p.Y);
        if (f == NUMBER_OK) {
            f = ReadNumberField(field(2).begin, field(2).end, &p.Z);
            if (f == NUMBER_EMPTY) f = NUMBER_OK, p.Z = 0, noZ = true;
        }
        // The program's table: its number is a whole number or empty, and no
        // field past the name holds text (the columns would be moved).
        if (numberFirst && f == NUMBER_OK) {
            int32_t pointNumber = 0;
            f = ReadIntegerField(fields[0].begin, fields[0].end, INT32_MIN, INT32_MAX, &pointNumber);
            if (f == NUMBER_EMPTY) f = NUMBER_OK;
            for (size_t k = 5; f == NUMBER_OK && k < fields.size(); ++k)
                if (Trimmed(fields[k]).begin != Trimmed(fields[k]).end) {
                    if (fault) *fault = {FILE_BAD_VALUE, number, TABLE_FIELDS_PAST_NAME_TEXT};
                    return {};
                }
        }
        SetName(p, field(3));
        int32_t flagValue = 0;
        for (auto [k, flag] : {std::pair{size_t{4}, &p.flag1}, std::pair{size_t{5}, &p.flag3}}) {
            if (numberFirst || f != NUMBER_OK) break;
            f = ReadIntegerField(field(k).begin, field(k).end, int32_t{INT16_MIN}, int32_t{INT16_MAX}, &flagValue);
            if (f == NUMBER_EMPTY) f = NUMBER_OK, flagValue = 0;
            *flag = static_cast<int16_t>(flagValue);
        }
        if (f != NUMBER_OK) {
            if (fault) *fault = NumberDamage(number, f);
            return {};
        }
        if (noZ) p.flag1 = 1;
        points.push_back(p);
    }
    return points;
}
