// Routines every point reader shares: appending with growth, progress, names,
// line fields, colour digits, intensity classes and the centimetre rounding;
// the column layouts and the settings the import dialog keeps for the run.

#include "exchange/ImportAppend.h"
#include "exchange/ImportTestSwitches.h"

#include "app/Report.h"
#include "app/TextHelpers.h"
#include "platform/fs/Path.h"
#include "platform/text/Mbcs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Gives the point readers room in the shared point array, progress display and record filling, and
// runs the passes over new points. Records are added through CPointAppender, which grows
// g_RndPoints and keeps an end mark behind the last point. StoreParsedPoint parks raw colour and
// intensity in each record's work slots; WriteColourNames and AssignIntensityClasses later turn
// them into name characters, so both must run while the slots still hold those values. The globals
// at the end keep the import settings for the program run.
constexpr int PROGRESS_WIDTH_PERCENT = 40;
constexpr int NAME_TAKE_BYTES = 11;          // bytes of a name text looked at
constexpr int NAME_KEEP_BYTES = 8;           // bytes a point name keeps
constexpr int CLASS_CHAR_AT = 7;             // the eighth name character
constexpr char CLASS_ALL_EQUAL = 'Z';
constexpr int CLASS_LOWEST = 32;             // ' '
constexpr int CLASS_HIGHEST = 126;           // '~'
constexpr int CLASS_BUCKETS = 1000;
constexpr float CLASS_BUCKET_SCALE = 999.3f;
constexpr float CLASS_BUCKET_WIDTH = 0.001f;
constexpr double CLASS_SPAN = 95.3;
constexpr int CLASS_TRIM_DIVISOR = 20;       // 5 % cut off at each end
constexpr double CM_HALF = 0.500000001;      // lifts the halves that binary fractions lose
constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

constexpr size_t PREFAULT_MIN_BYTES = size_t{32} << 20;   // smaller growths fault in as they are written
constexpr size_t PREFAULT_STEP = 4096;                    // one write per small page

bool IsColourName(const stRndPoint& p) { return p.name[0] == '#'; }

// The pages of records [from, to) are faulted in by every core at once: the
// first write of fresh memory costs the system far more than the parse that
// fills it, and the cores share that work. The records lie beyond the old
// capacity, which a growth zero-fills, so writing zero changes nothing.
void PrefaultRecords(stRndPoint* points, int32_t from, int32_t to)
{
    if (!points || to <= from) return;
    char* begin = reinterpret_cast<char*>(points + from);
    const size_t bytes = static_cast<size_t>(to - from) * sizeof(stRndPoint);
    if (bytes < PREFAULT_MIN_BYTES) return;
    // The division leaves out a partial last page; it faults in at its first ordinary write.
    const int64_t pages = static_cast<int64_t>(bytes / PREFAULT_STEP);
#pragma omp parallel for schedule(static)
    for (int64_t i = 0; i < pages; ++i) {
        // The volatile access keeps the compiler from dropping a store whose value is never read.
        volatile char* p = begin + i * static_cast<int64_t>(PREFAULT_STEP);
        *p = 0;
    }
}

double RoundCm(double v)
{
    // For 1.005 the product is 100.49999999999999; adding plain 0.5 would truncate to 100, while
    // CM_HALF gives 101 and so 1.01. Working on the magnitude makes -1.005 come out as -1.01.
    const double r = std::trunc(std::fabs(v) * 100.0 + CM_HALF) / 100.0;
    return v < 0 ? -r : r;
}

} // namespace

stImportTimings* g_ImportTimings = nullptr;

namespace {
int32_t g_SimulatedPointLimit = 0;   // 0: none
}

void SimulateImportPointLimit(int32_t limit) { g_SimulatedPointLimit = limit; }

// Readers have to ask here instead of using IMPORT_POINT_LIMIT, or a simulated limit would not
// reach them.
int32_t ImportPointLimit() { return g_SimulatedPointLimit > 0 ? g_SimulatedPointLimit : IMPORT_POINT_LIMIT; }

void ReportPointLimit(const char* path)
{
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(path, drive, dir, fname, ext);
    CString text;
    text.Format("扱える点数の限界に到達しました (%s%s)\n以降の点は読み込んでいません", fname, ext);
    ReportMessage(text, MB_OK);
}

// ---- Appending ----------------------------------------------------------------------

CPointAppender::CPointAppender() : m_first(g_RndCount + 1) {}

bool CPointAppender::Grow(int64_t capacity)
{
    // The request is cut to the capacity limit, so a true result means that no resize failed, not
    // that the full capacity asked for is there.
    capacity = std::min<int64_t>(capacity, IMPORT_CAPACITY_LIMIT);
    if (capacity <= g_RndCapacity) return true;
    const int32_t old = g_RndCapacity;
    if (g_ImportTimings) ++g_ImportTimings->growths;
    if (ResizeRndArray(static_cast<int32_t>(capacity)) != 0 || !g_RndPoints) {
        g_RndCapacity = old;
        return false;
    }
    g_RndCapacity = static_cast<int32_t>(capacity);
    // Only records from the old capacity on are touched, since those before it may hold points.
    PrefaultRecords(g_RndPoints, old, g_RndCapacity);
    return true;
}

bool CPointAppender::Room(int64_t n, int32_t margin)
{
    if (n < 0) n = 0;
    // Counts record 0 and the end record as well: with 100 points held and 50 wanted, records 0 to
    // 151 are used, which makes 152.
    const int64_t need = static_cast<int64_t>(g_RndCount) + n + 2;
    if (g_RndPoints && need + IMPORT_MIN_FREE <= g_RndCapacity) return true;
    // The margin is the free space beyond the n points; if it is much smaller than
    // IMPORT_MIN_FREE, Add may have to grow the array again before they are all in.
    return Grow(static_cast<int64_t>(g_RndCount) + n + margin);
}

// Growing can replace g_RndPoints, so the returned pointer is good only until the next Add or
// Room. Null means that the point limit was reached or that the array could not grow.
stRndPoint* CPointAppender::Add()
{
    if (g_RndCount >= ImportPointLimit()) return nullptr;
    if (!g_RndPoints || g_RndCapacity - g_RndCount < IMPORT_MIN_FREE) {
        if (!Grow(static_cast<int64_t>(g_RndCapacity) + IMPORT_GROW_STEP)) return nullptr;
    }
    ++g_RndCount;
    stRndPoint* rec = &g_RndPoints[g_RndCount];
    ClearRndPoint(rec);
    // Set on every call, so the array is properly ended wherever a reader stops.
    g_RndPoints[g_RndCount + 1].clipCode = RND_END_MARK;
    return rec;
}

void CPointAppender::Drop()
{
    // Points held before this appender was made cannot be dropped: with 100 of them m_first is
    // 101, and the count stops at 100.
    if (g_RndCount < m_first) return;
    --g_RndCount;
    g_RndPoints[g_RndCount + 1].clipCode = RND_END_MARK;
}

// ---- Progress -----------------------------------------------------------------------

CImportProgress::CImportProgress(const char* caption, uint64_t maximum)
    : m_feedback(StartBarFeedback("", PROGRESS_WIDTH_PERCENT, maximum ? maximum : 1)),
      m_caption(caption ? caption : "")
{
}

void CImportProgress::Step(uint64_t done, int64_t count)
{
    // The text below is built only when Tick returns true, which keeps frequent calls cheap.
    if (!m_feedback->Tick(done)) return;
    char digits[32];
    std::snprintf(digits, sizeof(digits), "%lld ", static_cast<long long>(count));
    InsertThousandsSeparators(digits);
    if (m_caption.IsEmpty()) {
        m_feedback->SetMessage(digits);
        return;
    }
    CString message;
    message.Format("%s %s", m_caption.GetString(), digits);
    m_feedback->SetMessage(message);
}

int32_t FloatSlot(float v)
{
    // The bit pattern is kept, not a converted number, so fractions, infinities and NaN come back
    // unchanged through SlotFloat.
    int32_t s;
    std::memcpy(&s, &v, sizeof(s));
    return s;
}

float SlotFloat(int32_t slot)
{
    float v;
    std::memcpy(&v, &slot, sizeof(v));
    return v;
}

// Digits 1 to 4 give 0.1 down to 0.0001; any other number gives 0.00001.
stAddedError::stAddedError(int32_t digits) : step(digits >= 1 && digits <= 4 ? std::pow(0.1, digits) : 0.00001) {}

// The shift alternates between two sizes, so equal points read one after the other come apart.
// With three digits, k = 1 adds 0.001 to x and 0.002 to y, and k = 2 adds 0.002 and 0.003.
void stAddedError::Apply(double* x, double* y)
{
    *x += step * k;
    *y += step * (k + 1);
    k = k == 1 ? 2 : 1;
}

void StoreParsedPoint(const stParsedPoint& p, double z, int16_t plotMode, stRndPoint* rec)
{
    rec->X = p.x;
    rec->Y = p.y;
    rec->Z = z;
    if (p.hasColour)
        std::memcpy(rec->name, "#FFFFFFz", 9);
    else
        CutImportName(p.name, p.nameLength, rec->name);
    // Colours wait here at the depth in which they were read. Until the later passes a coloured
    // point bears the placeholder "#FFFFFFz": WriteColourNames replaces its six digits and
    // AssignIntensityClasses its eighth character.
    rec->work[IMPORT_WORK_GREEN] = p.green;
    rec->work[IMPORT_WORK_BLUE] = p.blue;
    rec->work[IMPORT_WORK_RED] = p.red;
    // The stored name decides, not hasColour; a record whose name does not begin with '#' gets the
    // smallest int32 value instead of an intensity.
    rec->work[IMPORT_WORK_INTENSITY] = IsColourName(*rec) ? p.intensity : std::numeric_limits<int32_t>::min();
    rec->work[IMPORT_WORK_INTENSITY_F] = FloatSlot(p.intensityF);
    rec->flag1 = p.flag1;
    rec->flag2 = p.flag2;
    // A negative flag3 means that the point brought none of its own, so the plot mode of the
    // import is used.
    rec->flag3 = p.flag3 >= 0 ? p.flag3 : plotMode;
}

// ---- Colour names -------------------------------------------------------------------

void WriteColourNames(int32_t* colourBits, int32_t first, int32_t last)
{
    if (first < 1 || last < 1 || first > g_RndCount || last > g_RndCount || *colourBits == 0) return;
    int shift = 0;
    // Finds the shift that brings the deepest colour value into 8 bits: 65280 takes 8 steps to
    // reach 255. One shift serves the whole range, so the points keep their relative brightness.
    // The caller's variable itself is reduced, so a second call with it would shift nothing.
    while (static_cast<uint32_t>(*colourBits) >= 256) {
        *colourBits = static_cast<int32_t>(static_cast<uint32_t>(*colourBits) >> 1);
        ++shift;
    }
    const int32_t lo = std::min(first, last), hi = std::max(first, last);
    for (int32_t i = lo; i <= hi; ++i) {
        stRndPoint& p = g_RndPoints[i];
        if (!IsColourName(p)) continue;
        // The mask cuts off bits above the eighth, so colourBits has to cover the largest colour
        // value in the range.
        const auto byte = [shift](int32_t v) { return static_cast<uint8_t>((static_cast<uint32_t>(v) >> shift) & 0xFF); };
        WriteRgbName(byte(p.work[IMPORT_WORK_RED]), byte(p.work[IMPORT_WORK_GREEN]), byte(p.work[IMPORT_WORK_BLUE]),
                     p.name);
    }
}

void WriteRgbName(uint8_t red, uint8_t green, uint8_t blue, char* name)
{
    // Seven characters are written and neither the class character nor a closing zero is touched;
    // 255, 128, 0 gives "#FF8000".
    name[0] = '#';
    const uint8_t v[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c) {
        name[1 + 2 * c] = HEX_DIGITS[v[c] >> 4];
        name[2 + 2 * c] = HEX_DIGITS[v[c] & 0xF];
    }
}

// ---- Intensity classes ----------------------------------------------------------------

bool AssignIntensityClasses(stRndPoint* points, int32_t first)
{
    if (!points || first < 1 || g_RndCount < 1 || first > g_RndCount) return false;
    // The infinite start values let the first finite intensity set both ends. Values that are not
    // finite stay out of the range, the count and the buckets, and get their class at the end.
    float lo = std::numeric_limits<float>::infinity(), hi = -lo;
    int32_t n = 0;
    for (int32_t i = first; i <= g_RndCount; ++i) {
        if (!IsColourName(points[i])) continue;
        const float v = SlotFloat(points[i].work[IMPORT_WORK_INTENSITY_F]);
        if (!std::isfinite(v)) continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        ++n;
    }
    auto setClass = [](stRndPoint& p, char c) {
        p.name[CLASS_CHAR_AT] = c;
        p.name[CLASS_CHAR_AT + 1] = 0;
    };
    // Also taken when no finite intensity was found, because lo and hi then still hold their start
    // values.
    if (!(hi > lo)) {
        for (int32_t i = first; i <= g_RndCount; ++i)
            if (IsColourName(points[i])) setClass(points[i], CLASS_ALL_EQUAL);
        return true;
    }
    std::vector<int32_t> buckets(CLASS_BUCKETS, 0);
    const float bucketScale = CLASS_BUCKET_SCALE / (hi - lo);
    for (int32_t i = first; i <= g_RndCount; ++i) {
        if (!IsColourName(points[i])) continue;
        const float v = SlotFloat(points[i].work[IMPORT_WORK_INTENSITY_F]);
        if (!std::isfinite(v)) continue;
        // The lowest value falls into bucket 0 and the highest at 999.3, thus into bucket 999; the
        // clamp below keeps the index within the array whatever the float rounding does.
        const float b = (v - lo) * bucketScale;
        const int j = b >= CLASS_BUCKETS - 1 ? CLASS_BUCKETS - 1 : (b > 0 ? static_cast<int>(b) : 0);
        ++buckets[j];
    }
    const int32_t t = n / CLASS_TRIM_DIVISOR;
    const float width = (hi - lo) * CLASS_BUCKET_WIDTH;
    float low = lo, high = hi;
    // Walks up until t points are used up. With 200 points t is 10; buckets of 4, 5 and 3 leave 6,
    // 1 and -2, so low becomes the lower edge of bucket 2. The second loop does the same from the
    // top.
    int32_t r = t;
    for (int j = 0; j < CLASS_BUCKETS; ++j) {
        r -= buckets[j];
        if (r <= 0) {
            low = static_cast<float>(j) * width + lo;
            break;
        }
    }
    r = t;
    for (int j = CLASS_BUCKETS - 1; j >= 0; --j) {
        r -= buckets[j];
        if (r <= 0) {
            high = static_cast<float>(j) * width + lo;
            break;
        }
    }
    // When both walks end in the same bucket, or cross, the full range is used again; otherwise
    // the scale below would divide by zero or turn negative.
    if (low >= high) {
        low = lo;
        high = hi;
    }
    const double scale = CLASS_SPAN / (static_cast<double>(high) - static_cast<double>(low));
    for (int32_t i = first; i <= g_RndCount; ++i) {
        stRndPoint& p = points[i];
        if (!IsColourName(p)) continue;
        const float v = SlotFloat(p.work[IMPORT_WORK_INTENSITY_F]);
        int c;
        // NaN and the infinities are sorted out first, since converting them to int is undefined.
        if (std::isnan(v) || v == -std::numeric_limits<float>::infinity()) {
            c = CLASS_LOWEST;
        } else if (v == std::numeric_limits<float>::infinity()) {
            c = CLASS_HIGHEST;
        } else {
            // With low 0 and high 1, an intensity of 0.5 gives 47.65 + 32 and so class 79, 'O'.
            // Values in the trimmed ends are clamped to ' ' or '~'.
            const double d = (static_cast<double>(v) - low) * scale + CLASS_LOWEST;
            c = d < CLASS_LOWEST ? CLASS_LOWEST : d > CLASS_HIGHEST ? CLASS_HIGHEST : static_cast<int>(d);
        }
        setClass(p, static_cast<char>(c));
    }
    return true;
}

// ---- Centimetres ----------------------------------------------------------------------

void RoundNewPointsToCm(int32_t first)
{
    stRndPoint* pts = g_RndPoints;
    const int32_t last = g_RndCount;
#pragma omp parallel for schedule(static)
    // Points start at record 1. Each pass changes only its own record, so the threads need no
    // lock.
    for (int32_t i = std::max(first, 1); i <= last; ++i) {
        pts[i].X = RoundCm(pts[i].X);
        pts[i].Y = RoundCm(pts[i].Y);
        pts[i].Z = RoundCm(pts[i].Z);
    }
}

// ---- Column layouts -------------------------------------------------------------------

std::vector<stColumnItem> DefaultColumnItems()
{
    return {
        {1, COLUMN_X, "X", "必須"},       {1, COLUMN_Y, "Y", "必須"},        {1, COLUMN_Z, "Z", "必須"},
        {1, COLUMN_I, "I", "受光強度"},   {1, COLUMN_R, "R", "色 (赤)"},     {1, COLUMN_G, "G", "色 (緑)"},
        {1, COLUMN_B, "B", "色 (青)"},    {0, COLUMN_NAME, "点名", ""},
    };
}

stColumnItem SkipColumnItem() { return {1, COLUMN_SKIP, "--", "読み飛ばし"}; }

CString EnabledColumnIds(const std::vector<stColumnItem>& columns)
{
    CString ids;
    for (const stColumnItem& c : columns) {
        if (!c.enabled) continue;
        CString d;
        d.Format("%d", static_cast<int>(c.id));
        ids += d;
    }
    return ids;
}

bool CustomLayoutIsFixed(const std::vector<stColumnItem>& columns, bool invertZ)
{
    // An inverted height goes to the column reader whatever the columns are.
    if (invertZ) return false;
    const CString ids = EnabledColumnIds(columns);
    // The ids are joined in column order without the disabled ones, so enabled ids 1, 2, 3 and 8
    // match "1238", while the same columns in another order do not.
    return ids == "1237456" || ids == "1238";
}

// ---- Settings of the program run --------------------------------------------------------

int32_t g_ImportKind = IMPORT_KIND_TEXT;
int32_t g_ImportKindIndex = 0;
// FillImportOptions passes the swap and the rounding on only for kinds whose table row allows
// them, so a tick left set has no effect on other kinds.
uint8_t g_ImportSwapXY = 0;
uint8_t g_ImportRoundCm = 0;
uint8_t g_ImportSkipHiddenTin = 1;
uint8_t g_ImportReadZeroZ = 0;
uint8_t g_ImportPlotMode = 0;
int32_t g_ImportIntensityLimit = 0;
uint8_t g_ImportIntensityAction = 0;
uint8_t g_ImportAddError = 0;
// This default lies outside 1 to 4, so stAddedError makes it a step of 0.00001.
int32_t g_ImportErrorDigits = 5;
uint8_t g_ImportInvertZ = 0;
