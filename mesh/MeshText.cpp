#include "mesh/MeshText.h"

#include "alignment/RouteText.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

namespace {

constexpr int NODE_VALUES_MSH = 6;
constexpr int NODE_VALUES_MVO = 12;
constexpr int OUTLINE_VALUES = 7;
constexpr int LINE_VALUES_MAX = 16;
constexpr int64_t NODE_SPARE_RECORDS = 64;   // the node array's records beyond count + count / 2

void Appendf(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Appendf(std::string& text, const char* format, ...)
{
    char line[640];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (n > 0) text.append(line, std::min(static_cast<size_t>(n), sizeof(line) - 1));
}

bool Holds(std::string_view line, const char* key) { return line.find(key) != std::string_view::npos; }
bool IsBlankText(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// An integer value: truncated; false beyond 32 bits.
bool ToInt(double v, int32_t* out)
{
    const double t = std::trunc(v);
    if (!(t >= std::numeric_limits<int32_t>::min() && t <= std::numeric_limits<int32_t>::max())) return false;
    *out = static_cast<int32_t>(t);
    return true;
}

bool AllFinite(const double* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

constexpr char NO_HEADER_TEXT[] = "見出しの行（6 行目）の前でファイルが終わっています。";
constexpr char NOT_A_NUMBER_TEXT[] = "数値でない値があります。";
constexpr char TOO_FEW_VALUES_TEXT[] = "値が足りません。";
constexpr char NEGATIVE_COUNT_TEXT[] = "列数・行数が負です。";
constexpr char GRID_TOO_LARGE_TEXT[] = "列数×行数が扱える範囲を超えているか、1 未満です。";
constexpr char BAD_PITCH_TEXT[] = "メッシュピッチが 0 以下です。";
constexpr char BAD_SIZE_TEXT[] = "メッシュの長さ・幅が負です。";
constexpr char NODE_OUT_OF_RANGE_TEXT[] = "節点の列・行番号がメッシュの範囲外です。";
constexpr char NODE_TWICE_TEXT[] = "同じ節点の行が２度あります。";
constexpr char NODES_MISSING_TEXT[] = "節点の行が列数×行数より少ないところでファイルが終わっています（途中で切れています）。";
constexpr char BLOCK_COUNT_TEXT[] = "件数が負か、続く行の数を超えています。";
constexpr char AREA_COUNT_TEXT[] = "点数が負か、31 点を超えているか、続く行の数を超えています。";
constexpr char PLAN_COUNT_TEXT[] = "PLANLINE が 1000 件を超えています。";

stFileCheck Bad(eFileDamage damage, size_t lineIndex, const char* detail)
{
    return {damage, static_cast<int64_t>(lineIndex) + 1, detail};
}

// The values of line lineIndex, at least `least` of them: false with the refusal.
bool LineValues(const std::vector<std::string_view>& lines, size_t lineIndex, double* values, int max, int least,
                int* n, stFileCheck* why)
{
    *why = {};
    *n = MeshLineValues(lines[lineIndex], values, max);
    if (*n < 0) *why = Bad(FILE_BAD_VALUE, lineIndex, NOT_A_NUMBER_TEXT);
    else if (*n < least) *why = Bad(FILE_TRUNCATED, lineIndex, TOO_FEW_VALUES_TEXT);
    return why->Sound();
}

// A count line at lines[at] (0 when the text ends there) with the records after
// it; at moves past them. The count must be 0 or more and no more than the lines
// that follow.
stFileCheck ReadBlock(const std::vector<std::string_view>& lines, size_t* at, stMeshBlockRead* block)
{
    int32_t n = 0;
    stFileCheck why;
    if (*at < lines.size()) {
        double v = 0;
        int got = 0;
        if (!LineValues(lines, *at, &v, 1, 1, &got, &why)) return why;
        if (!ToInt(v, &n)) return Bad(FILE_BAD_VALUE, *at, NOT_A_NUMBER_TEXT);
        if (n < 0 || static_cast<size_t>(n) > lines.size() - *at - 1) return Bad(FILE_BAD_COUNT, *at, BLOCK_COUNT_TEXT);
        ++*at;
    }
    for (int32_t k = 0; k < n; ++k, ++*at) {
        double v[OUTLINE_VALUES];
        int got = 0;
        if (!LineValues(lines, *at, v, OUTLINE_VALUES, OUTLINE_VALUES, &got, &why)) return why;
        stMeshOutlinePt p{};
        if (!ToInt(v[4], &p.Col) || !ToInt(v[5], &p.Row) || !ToInt(v[6], &p.Kind))
            return Bad(FILE_BAD_VALUE, *at, NOT_A_NUMBER_TEXT);
        p.X = v[0];
        p.Y = v[1];
        p.Z = p.PlanZ = v[2];
        p.Dist = v[3];
        block->records.push_back(p);
    }
    return {};
}

// A node line's integers (Col, Row and the flags from first on) and index.
bool ReadNodeInts(const double* v, int first, int flags, int32_t cols, stMeshNodeRead* n)
{
    int32_t ints[4] = {};
    for (int i = 0; i < 2 + flags; ++i)
        if (!ToInt(v[first + i], &ints[i])) return false;
    n->cell.Col = ints[0];
    n->cell.Row = ints[1];
    n->cell.ZFlag = ints[2];
    if (flags > 1) n->cell.PlanFlag = ints[3];
    n->index = n->cell.Col + (static_cast<int64_t>(n->cell.Row) - 1) * cols;
    return AllFinite(v, first);
}

// The grid's records with elevations, or a refusal of the header line.
stFileCheck GridRecords(const stMeshHeaderRead& h, int64_t* records)
{
    *records = MeshGridRecords(h.h.cols, h.h.rows);
    return *records < 0 ? Bad(FILE_BAD_COUNT, MESH_FILE_HEADER_LINES, GRID_TOO_LARGE_TEXT) : stFileCheck{};
}

} // namespace

// ---- Making the texts -------------------------------------------------------------------

void AppendMeshHeader(std::string& text, const stMeshHeader& h)
{
    for (int i = 0; i < MESH_FILE_HEADER_LINES; ++i) Appendf(text, "%s\n", MESH_STARS);
    Appendf(text, "%.3f,%.3f,%.7f,%.3f,%.3f,%.3f,%.3f,%d,%d,%d\n", h.originX, h.originY, h.rotation, h.length,
            h.width, h.pitchL, h.pitchW, h.elevValid, h.cols, h.rows);
}

void AppendMshNodeLine(std::string& text, const stMeshCell& c)
{
    Appendf(text, "%.3f,%.3f,%.3f,%d,%d,%d\n", c.X, c.Y, c.Z, c.Col, c.Row, c.ZFlag);
}

void AppendMvoNodeLine(std::string& text, const stMeshCell& c)
{
    Appendf(text, "%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%d,%d,%d,%d\n", c.X, c.Y, c.Z, c.PlanZ, c.AvgZ, c.AvgPlanZ,
            c.Cut, c.Fill, c.Col, c.Row, c.ZFlag, c.PlanFlag);
}

void AppendOutlineBlock(std::string& text, const char* key, const stMeshOutlinePt* records, int32_t count)
{
    if (key) Appendf(text, "%s\n", key);
    Appendf(text, "%d\n", count);
    for (int32_t i = 0; i < count; ++i) {
        const stMeshOutlinePt& p = records[i];
        Appendf(text, "%.3f,%.3f,%.3f,%.3f,%d,%d,%d\n", p.X, p.Y, p.Z, p.Dist, p.Col, p.Row, p.Kind);
    }
}

std::string MakeMboText(const stMeshAreaPt* points, int32_t count)
{
    std::string text;
    for (int i = 0; i < MESH_FILE_HEADER_LINES; ++i) Appendf(text, "%s\n", MESH_STARS);
    Appendf(text, "%d\n", count);
    for (int32_t i = 1; i <= count; ++i) Appendf(text, "%.3f,%.3f\n", points[i].x, points[i].y);
    return text;
}

// ---- Reading the texts --------------------------------------------------------------------

int MeshLineValues(std::string_view line, double* values, int max)
{
    int n = 0;
    size_t at = 0;
    while (at <= line.size() && n < max) {
        size_t end = line.find(',', at);
        if (end == std::string_view::npos) end = line.size();
        if (end > at && !ParseNumberField(line.data() + at, line.data() + end, &values[n++])) return -1;
        at = end + 1;
    }
    return n;
}

int64_t MeshGridRecords(int32_t cols, int32_t rows)
{
    if (cols < 1 || rows < 1) return -1;
    const int64_t records = MeshRecordsFor(int64_t{cols} * rows);
    return records > std::numeric_limits<int32_t>::max() - NODE_SPARE_RECORDS ? -1 : records;
}

stFileCheck ReadMeshHeader(const std::vector<std::string_view>& lines, const stMeshHeader& base, stMeshHeaderRead* out)
{
    out->h = base;
    std::fill(std::begin(out->present), std::end(out->present), false);
    if (lines.size() <= MESH_FILE_HEADER_LINES)
        return {FILE_TRUNCATED, static_cast<int64_t>(lines.size()), NO_HEADER_TEXT};
    double v[MESH_HEADER_VALUES];
    const int n = MeshLineValues(lines[MESH_FILE_HEADER_LINES], v, MESH_HEADER_VALUES);
    if (n < 0) return Bad(FILE_BAD_VALUE, MESH_FILE_HEADER_LINES, NOT_A_NUMBER_TEXT);
    double* doubles[7] = {&out->h.originX, &out->h.originY, &out->h.rotation, &out->h.length,
                          &out->h.width, &out->h.pitchL, &out->h.pitchW};
    int32_t* ints[3] = {&out->h.elevValid, &out->h.cols, &out->h.rows};
    for (int i = 0; i < n; ++i) {
        out->present[i] = true;
        if (i < 7) *doubles[i] = v[i];
        else if (!ToInt(v[i], ints[i - 7])) return Bad(FILE_BAD_VALUE, MESH_FILE_HEADER_LINES, NOT_A_NUMBER_TEXT);
    }
    const stMeshHeader& h = out->h;
    if ((out->present[3] && h.length < 0) || (out->present[4] && h.width < 0))
        return Bad(FILE_BAD_VALUE, MESH_FILE_HEADER_LINES, BAD_SIZE_TEXT);
    if ((out->present[5] && !(h.pitchL > 0)) || (out->present[6] && !(h.pitchW > 0)))
        return Bad(FILE_BAD_VALUE, MESH_FILE_HEADER_LINES, BAD_PITCH_TEXT);
    if (h.cols < 0 || h.rows < 0) return Bad(FILE_BAD_COUNT, MESH_FILE_HEADER_LINES, NEGATIVE_COUNT_TEXT);
    return {};
}

stFileCheck ReadMshText(std::string_view text, const stMeshHeader& base, stMshRead* out)
{
    *out = stMshRead{};
    const std::vector<std::string_view> lines = SplitTextLines(text);
    stFileCheck check = ReadMeshHeader(lines, base, &out->header);
    if (!check.Sound() || out->header.h.elevValid == 0) return check;
    int64_t records = 0;
    if (!(check = GridRecords(out->header, &records)).Sound()) return check;
    const int32_t cols = out->header.h.cols, rows = out->header.h.rows;
    const int64_t count = int64_t{cols} * rows;
    size_t at = MESH_FILE_HEADER_LINES + 1;
    // A grid that more lines than the file has would need is cut short.
    if (count > static_cast<int64_t>(lines.size() - at))
        return Bad(FILE_TRUNCATED, lines.size() - 1, NODES_MISSING_TEXT);
    std::vector<bool> seen(static_cast<size_t>(count) + 1);
    for (; at < lines.size() && !Holds(lines[at], MESH_OUTLINE_KEY); ++at) {
        if (IsBlankText(lines[at])) continue;
        double v[NODE_VALUES_MSH];
        int got = 0;
        if (!LineValues(lines, at, v, NODE_VALUES_MSH, NODE_VALUES_MSH, &got, &check)) return check;
        stMeshNodeRead n;
        if (!ReadNodeInts(v, 3, 1, cols, &n)) return Bad(FILE_BAD_VALUE, at, NOT_A_NUMBER_TEXT);
        if (n.cell.Col < 1 || n.cell.Col > cols || n.cell.Row < 1 || n.cell.Row > rows)
            return Bad(FILE_BAD_INDEX, at, NODE_OUT_OF_RANGE_TEXT);
        if (seen[static_cast<size_t>(n.index)]) return Bad(FILE_BAD_INDEX, at, NODE_TWICE_TEXT);
        seen[static_cast<size_t>(n.index)] = true;
        n.cell.X = v[0];
        n.cell.Y = v[1];
        n.cell.Z = n.cell.PlanZ = v[2];
        out->nodes.push_back(n);
    }
    if (static_cast<int64_t>(out->nodes.size()) != count) return Bad(FILE_TRUNCATED, at - 1, NODES_MISSING_TEXT);
    if (at == lines.size()) return {};
    out->hasOutline = true;
    ++at;
    return ReadBlock(lines, &at, &out->outline);
}

stFileCheck ReadMboText(std::string_view text, std::vector<stMeshAreaPt>* points)
{
    points->clear();
    const std::vector<std::string_view> lines = SplitTextLines(text);
    if (lines.size() <= MESH_FILE_HEADER_LINES) return {};
    double v[2] = {0, 0};
    int32_t n = 0;
    int got = 0;
    stFileCheck why;
    if (!LineValues(lines, MESH_FILE_HEADER_LINES, v, 1, 0, &got, &why)) return why;
    if (!ToInt(v[0], &n)) return Bad(FILE_BAD_VALUE, MESH_FILE_HEADER_LINES, NOT_A_NUMBER_TEXT);
    if (n < 0 || n > MESH_AREA_MAX_POINTS || static_cast<size_t>(n) > lines.size() - MESH_FILE_HEADER_LINES - 1)
        return Bad(FILE_BAD_COUNT, MESH_FILE_HEADER_LINES, AREA_COUNT_TEXT);
    for (int32_t i = 1; i <= n; ++i) {
        const size_t at = MESH_FILE_HEADER_LINES + static_cast<size_t>(i);
        if (!LineValues(lines, at, v, 2, 2, &got, &why)) return why;
        points->push_back({v[0], v[1], 0.0});
    }
    return {};
}

stFileCheck ReadMvoText(std::string_view text, const stMeshHeader& base, stMvoRead* out)
{
    *out = stMvoRead{};
    const std::vector<std::string_view> lines = SplitTextLines(text);
    stFileCheck check = ReadMeshHeader(lines, base, &out->header);
    if (!check.Sound() || out->header.h.elevValid == 0) return check;
    int64_t records = 0;
    if (!(check = GridRecords(out->header, &records)).Sound()) return check;
    size_t at = MESH_FILE_HEADER_LINES + 1;
    for (; at < lines.size(); ++at) {
        const std::string_view line = lines[at];
        if (Holds(line, MESH_OUTLINE_KEY) || Holds(line, MESH_PLANLINE_KEY)) break;
        double v[NODE_VALUES_MVO];
        const int got = MeshLineValues(line, v, NODE_VALUES_MVO);
        if (got < 0) return Bad(FILE_BAD_VALUE, at, NOT_A_NUMBER_TEXT);
        if (got < NODE_VALUES_MVO) {
            out->shortLine = true;
            break;
        }
        stMeshNodeRead n;
        if (!ReadNodeInts(v, 8, 2, out->header.h.cols, &n)) return Bad(FILE_BAD_VALUE, at, NOT_A_NUMBER_TEXT);
        if (n.index < 1 || n.index > records) break;
        stMeshCell& c = n.cell;
        c.X = v[0];
        c.Y = v[1];
        c.Z = v[2];
        c.PlanZ = v[3];
        c.AvgZ = v[4];
        c.AvgPlanZ = v[5];
        c.Cut = v[6];
        c.Fill = v[7];
        out->nodes.push_back(n);
    }
    if (at < lines.size() && Holds(lines[at], MESH_OUTLINE_KEY)) {
        out->hasOutline = true;
        ++at;
        if (!(check = ReadBlock(lines, &at, &out->outline)).Sound()) return check;
    }
    // The rest: PLANLINE blocks; every other line is passed over.
    for (; at < lines.size();) {
        if (!Holds(lines[at], MESH_PLANLINE_KEY)) {
            ++at;
            continue;
        }
        if (out->plans.size() >= MESH_PLAN_LIST_SIZE) return Bad(FILE_BAD_COUNT, at, PLAN_COUNT_TEXT);
        stMeshBlockRead block;
        const std::string_view line = lines[at];
        const size_t comma = line.find(',');
        double number = 0;
        if (comma != std::string_view::npos && MeshLineValues(line.substr(comma + 1), &number, 1) < 0)
            return Bad(FILE_BAD_VALUE, at, NOT_A_NUMBER_TEXT);
        if (!ToInt(number, &block.number)) return Bad(FILE_BAD_VALUE, at, NOT_A_NUMBER_TEXT);
        ++at;
        if (!(check = ReadBlock(lines, &at, &block)).Sound()) return check;
        out->plans.push_back(std::move(block));
    }
    return {};
}
