#include "mesh/MeshText.h"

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

stFileCheck Bad(eFileDamage damage, size_t lineIndex) { return {damage, static_cast<int64_t>(lineIndex) + 1}; }

// A count line at lines[at] (0 when the text ends there) with the records after
// it; at moves past them. The count must be 0 or more and no more than the lines
// that follow.
stFileCheck ReadBlock(const std::vector<std::string_view>& lines, size_t* at, stMeshBlockRead* block)
{
    int32_t n = 0;
    if (*at < lines.size()) {
        double v = 0;
        MeshLineValues(lines[*at], &v, 1);
        if (!std::isfinite(v) || !ToInt(v, &n)) return Bad(FILE_BAD_VALUE, *at);
        if (n < 0 || static_cast<size_t>(n) > lines.size() - *at - 1) return Bad(FILE_BAD_COUNT, *at);
        ++*at;
    }
    for (int32_t k = 0; k < n; ++k, ++*at) {
        double v[OUTLINE_VALUES];
        if (MeshLineValues(lines[*at], v, OUTLINE_VALUES) < OUTLINE_VALUES) continue;
        stMeshOutlinePt p{};
        if (!AllFinite(v, 4) || !ToInt(v[4], &p.Col) || !ToInt(v[5], &p.Row) || !ToInt(v[6], &p.Kind))
            return Bad(FILE_BAD_VALUE, *at);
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
    return *records < 0 ? Bad(FILE_BAD_COUNT, MESH_FILE_HEADER_LINES) : stFileCheck{};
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

std::vector<std::string_view> SplitMeshLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        at = next;
    }
    return lines;
}

int MeshLineValues(std::string_view line, double* values, int max)
{
    int n = 0;
    size_t at = 0;
    while (at <= line.size() && n < max) {
        size_t end = line.find(',', at);
        if (end == std::string_view::npos) end = line.size();
        if (end > at) values[n++] = ParseCoordinateNumber(line.data() + at, line.data() + end);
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
    if (lines.size() <= MESH_FILE_HEADER_LINES) return {};
    double v[MESH_HEADER_VALUES];
    const int n = MeshLineValues(lines[MESH_FILE_HEADER_LINES], v, MESH_HEADER_VALUES);
    double* doubles[7] = {&out->h.originX, &out->h.originY, &out->h.rotation, &out->h.length,
                          &out->h.width, &out->h.pitchL, &out->h.pitchW};
    int32_t* ints[3] = {&out->h.elevValid, &out->h.cols, &out->h.rows};
    for (int i = 0; i < n; ++i) {
        out->present[i] = true;
        if (!std::isfinite(v[i])) return Bad(FILE_BAD_VALUE, MESH_FILE_HEADER_LINES);
        if (i < 7) *doubles[i] = v[i];
        else if (!ToInt(v[i], ints[i - 7])) return Bad(FILE_BAD_VALUE, MESH_FILE_HEADER_LINES);
    }
    if (out->h.cols < 0 || out->h.rows < 0) return Bad(FILE_BAD_COUNT, MESH_FILE_HEADER_LINES);
    return {};
}

stFileCheck ReadMshText(std::string_view text, const stMeshHeader& base, bool asPlan, int64_t planRecords,
                        stMshRead* out)
{
    *out = stMshRead{};
    const std::vector<std::string_view> lines = SplitMeshLines(text);
    stFileCheck check = ReadMeshHeader(lines, base, &out->header);
    if (!check.Sound() || out->header.h.elevValid == 0) return check;
    int64_t records = planRecords;
    if (!asPlan && !(check = GridRecords(out->header, &records)).Sound()) return check;
    size_t at = MESH_FILE_HEADER_LINES + 1;
    bool atOutline = false;
    for (; at < lines.size(); ++at) {
        if (Holds(lines[at], MESH_OUTLINE_KEY)) {
            atOutline = true;
            break;
        }
        double v[NODE_VALUES_MSH];
        if (MeshLineValues(lines[at], v, NODE_VALUES_MSH) < NODE_VALUES_MSH) continue;
        stMeshNodeRead n;
        if (!ReadNodeInts(v, 3, 1, out->header.h.cols, &n)) return Bad(FILE_BAD_VALUE, at);
        n.cell.X = v[0];
        n.cell.Y = v[1];
        n.cell.Z = n.cell.PlanZ = v[2];
        if (n.index < 1 || n.index > records) {
            if (asPlan) break;
            continue;
        }
        out->nodes.push_back(n);
    }
    if (!atOutline) return {};
    out->hasOutline = true;
    ++at;
    return ReadBlock(lines, &at, &out->outline);
}

stFileCheck ReadMboText(std::string_view text, std::vector<stMeshAreaPt>* points)
{
    points->clear();
    const std::vector<std::string_view> lines = SplitMeshLines(text);
    if (lines.size() <= MESH_FILE_HEADER_LINES) return {};
    double v[2] = {0, 0};
    int32_t n = 0;
    MeshLineValues(lines[MESH_FILE_HEADER_LINES], v, 1);
    if (!std::isfinite(v[0]) || !ToInt(v[0], &n)) return Bad(FILE_BAD_VALUE, MESH_FILE_HEADER_LINES);
    if (n < 0 || n > MESH_AREA_MAX_POINTS || static_cast<size_t>(n) > lines.size() - MESH_FILE_HEADER_LINES - 1)
        return Bad(FILE_BAD_COUNT, MESH_FILE_HEADER_LINES);
    for (int32_t i = 1; i <= n; ++i) {
        const size_t at = MESH_FILE_HEADER_LINES + static_cast<size_t>(i);
        if (MeshLineValues(lines[at], v, 2) < 2 || !AllFinite(v, 2)) return Bad(FILE_BAD_VALUE, at);
        points->push_back({v[0], v[1], 0.0});
    }
    return {};
}

stFileCheck ReadMvoText(std::string_view text, const stMeshHeader& base, stMvoRead* out)
{
    *out = stMvoRead{};
    const std::vector<std::string_view> lines = SplitMeshLines(text);
    stFileCheck check = ReadMeshHeader(lines, base, &out->header);
    if (!check.Sound() || out->header.h.elevValid == 0) return check;
    int64_t records = 0;
    if (!(check = GridRecords(out->header, &records)).Sound()) return check;
    size_t at = MESH_FILE_HEADER_LINES + 1;
    for (; at < lines.size(); ++at) {
        const std::string_view line = lines[at];
        if (Holds(line, MESH_OUTLINE_KEY) || Holds(line, MESH_PLANLINE_KEY)) break;
        double v[NODE_VALUES_MVO];
        if (MeshLineValues(line, v, NODE_VALUES_MVO) < NODE_VALUES_MVO) {
            out->shortLine = true;
            break;
        }
        stMeshNodeRead n;
        if (!ReadNodeInts(v, 8, 2, out->header.h.cols, &n)) return Bad(FILE_BAD_VALUE, at);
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
        if (out->plans.size() >= MESH_PLAN_LIST_SIZE) return Bad(FILE_BAD_COUNT, at);
        stMeshBlockRead block;
        const std::string_view line = lines[at];
        const size_t comma = line.find(',');
        double number = 0;
        if (comma != std::string_view::npos) MeshLineValues(line.substr(comma + 1), &number, 1);
        if (!std::isfinite(number) || !ToInt(number, &block.number)) return Bad(FILE_BAD_VALUE, at);
        ++at;
        if (!(check = ReadBlock(lines, &at, &block)).Sound()) return check;
        out->plans.push_back(std::move(block));
    }
    return {};
}
