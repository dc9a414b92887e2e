#include "mesh/MeshText.h"

#include "alignment/RouteText.h"
#include "app/TextHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// Kept free below the 32-bit limit, so a grid that MeshGridRecords accepts can have this many
// records added and still be counted in an int32_t.
constexpr int64_t NODE_SPARE_RECORDS = 64;   // the node array's records beyond count + count / 2

// The attribute has the compiler check the arguments, from the third parameter on, against the
// format in the second.
void Appendf(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Appendf(std::string& text, const char* format, ...)
{
    char line[640];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    // vsnprintf returns the length the whole text would need, which may exceed the buffer; the
    // minimum keeps append within the 639 characters really there. A negative result adds nothing.
    if (n > 0) text.append(line, std::min(static_cast<size_t>(n), sizeof(line) - 1));
}

// The key may stand anywhere in the line, so "PLANLINE,3" is found by "PLANLINE".
bool Holds(std::string_view line, const char* key) { return line.find(key) != std::string_view::npos; }
bool IsBlankText(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }
std::string_view TrimBlanks(std::string_view line)
{
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    // For "  a b " first is 2 and the last non-blank is 4, so 3 characters are kept: "a b". The
    // all-blank case has to leave before this, as npos would spoil the sum.
    return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

constexpr char NO_HEADER_TEXT[] = "見出しの行（6 行目）の前でファイルが終わっています。";
constexpr char TOO_FEW_VALUES_TEXT[] = "値が足りません。";
constexpr char NEGATIVE_COUNT_TEXT[] = "列数・行数が負です。";
constexpr char GRID_TOO_LARGE_TEXT[] = "列数×行数が扱える範囲を超えているか、1 未満です。";
constexpr char BAD_PITCH_TEXT[] = "メッシュピッチが 0 以下です。";
constexpr char BAD_SIZE_TEXT[] = "メッシュの長さ・幅が負です。";
constexpr char NODE_OUT_OF_RANGE_TEXT[] = "節点の列・行番号がメッシュの範囲外です。";
constexpr char NODE_TWICE_TEXT[] = "同じ節点の行が２度あります。";
constexpr char NODES_MISSING_TEXT[] = "節点の行が列数×行数より少ないところでファイルが終わっています（途中で切れています）。";
constexpr char BLOCK_COUNT_TEXT[] = "件数が負か、続く行の数を超えています。";
constexpr char NO_BLOCK_COUNT_TEXT[] = "件数の行の前でファイルが終わっています（途中で切れています）。";
constexpr char AREA_COUNT_TEXT[] = "点数が負か、31 点を超えているか、続く行の数を超えています。";
constexpr char PLAN_COUNT_TEXT[] = "PLANLINE が 1000 件を超えています。";

// The kinds of the fields of each line, one character a field: 'd' a finite
// number, 'i' a 32-bit integer.
constexpr char HEADER_FIELDS[] = "dddddddiii";
constexpr char MSH_NODE_FIELDS[] = "dddiii";
// The eight numbers fill v[0] to v[7], so the integers start at v[8], the position ReadMvoText
// hands to ReadNodeInts.
constexpr char MVO_NODE_FIELDS[] = "ddddddddiiii";
constexpr char OUTLINE_FIELDS[] = "ddddiii";
constexpr char COUNT_FIELD[] = "i";
constexpr char AREA_POINT_FIELDS[] = "dd";
// Size of every value buffer here; it must not fall below the longest kind string, now the 12
// fields of a volume node.
constexpr int LINE_VALUES_MAX = 16;

stFileCheck Bad(eFileDamage damage, size_t lineIndex, const char* detail)
{
    return {damage, static_cast<int64_t>(lineIndex) + 1, detail};
}

// The fields of a line (of index lineIndex) by kinds (ReadCommaFields).
bool LineFields(std::string_view line, size_t lineIndex, const char* kinds, double* values, stFileCheck* why)
{
    *why = ReadCommaFields(line.data(), line.data() + line.size(), static_cast<int64_t>(lineIndex) + 1, kinds, values);
    return why->Sound();
}

// A count line at lines[at] with the records after it; at moves past them. The
// count must be 0 or more and no more than the lines that follow.
stFileCheck ReadBlock(const std::vector<std::string_view>& lines, size_t* at, stMeshBlockRead* block)
{
    // There is no count line to name, so the last line of the text is named instead.
    if (*at >= lines.size()) return Bad(FILE_TRUNCATED, lines.size() - 1, NO_BLOCK_COUNT_TEXT);
    stFileCheck why;
    double v[LINE_VALUES_MAX];
    if (!LineFields(lines[*at], *at, COUNT_FIELD, v, &why)) return why;
    const auto n = static_cast<int32_t>(v[0]);
    // With 20 lines and the count at index 15, four lines follow, so 4 passes and 5 is refused.
    // The negative test comes first because the cast would make such a count huge. This bound is
    // what keeps lines[*at] valid in the loop.
    if (n < 0 || static_cast<size_t>(n) > lines.size() - *at - 1) return Bad(FILE_BAD_COUNT, *at, BLOCK_COUNT_TEXT);
    ++*at;
    for (int32_t k = 0; k < n; ++k, ++*at) {
        if (!LineFields(lines[*at], *at, OUTLINE_FIELDS, v, &why)) return why;
        stMeshOutlinePt p{};
        p.X = v[0];
        p.Y = v[1];
        p.Z = p.PlanZ = v[2];
        p.Dist = v[3];
        p.Col = static_cast<int32_t>(v[4]);
        p.Row = static_cast<int32_t>(v[5]);
        p.Kind = static_cast<int32_t>(v[6]);
        block->records.push_back(p);
    }
    return {};
}

// A node line's integers (Col, Row and the flags from first on) and its index.
void ReadNodeInts(const double* v, int first, int flags, int32_t cols, stMeshNodeRead* n)
{
    n->cell.Col = static_cast<int32_t>(v[first]);
    n->cell.Row = static_cast<int32_t>(v[first + 1]);
    n->cell.ZFlag = static_cast<int32_t>(v[first + 2]);
    // Only the volume layout has a fourth integer. For a mesh file v[first + 3] was never filled,
    // and PlanFlag keeps its 0.
    if (flags > 1) n->cell.PlanFlag = static_cast<int32_t>(v[first + 3]);
    // With 4 columns, column 3 of row 2 gives 3 + 1 x 4 = 7. The index is computed before the
    // place is checked, so it may be used only after CheckNodePlace has passed.
    n->index = n->cell.Col + (static_cast<int64_t>(n->cell.Row) - 1) * cols;
}

// A node's place checked against the grid and the nodes seen before it.
stFileCheck CheckNodePlace(const stMeshNodeRead& n, int32_t cols, int32_t rows, size_t lineIndex,
                           std::vector<bool>* seen)
{
    // Column and row are tested apart because the index alone hides an error: with 4 columns,
    // column 5 of row 1 gives 5, the same as column 1 of row 2. It also keeps the access to seen
    // in range.
    if (n.cell.Col < 1 || n.cell.Col > cols || n.cell.Row < 1 || n.cell.Row > rows)
        return Bad(FILE_BAD_INDEX, lineIndex, NODE_OUT_OF_RANGE_TEXT);
    if ((*seen)[static_cast<size_t>(n.index)]) return Bad(FILE_BAD_INDEX, lineIndex, NODE_TWICE_TEXT);
    (*seen)[static_cast<size_t>(n.index)] = true;
    return {};
}

// The grid's records with elevations, or a refusal of the header line.
stFileCheck GridRecords(const stMeshHeader& h, int64_t* records)
{
    *records = MeshGridRecords(h.cols, h.rows);
    return *records < 0 ? Bad(FILE_BAD_COUNT, MESH_FILE_HEADER_LINES, GRID_TOO_LARGE_TEXT) : stFileCheck{};
}

// A value written "%.3f": one that rounds to zero from below without a sign.
double Mm(double v) { return NoNegativeZero(v, 3); }

} // namespace

// ---- Making the texts -------------------------------------------------------------------

void AppendMeshHeader(std::string& text, const stMeshHeader& h)
{
    AppendMvoHeader(text, h, false);
}

void AppendMvoHeader(std::string& text, const stMeshHeader& h, bool nodeVolumes)
{
    for (int i = 1; i < MESH_FILE_HEADER_LINES; ++i) Appendf(text, "%s\n", MESH_STARS);
    Appendf(text, "%s\n", nodeVolumes ? MVO_NODE_VOLUMES_MARK : MESH_STARS);
    // The frame as it reads back: a length a hair below a whole number of pitches
    // written rounded up would give one more column when the mesh is made again.
    Appendf(text, "%s,%s,%s,%s,%s,%s,%s,%d,%d,%d\n", ExactDecimalText(h.originX, 3).c_str(),
            ExactDecimalText(h.originY, 3).c_str(), ExactDecimalText(h.rotation, 7).c_str(),
            ExactDecimalText(h.length, 3).c_str(), ExactDecimalText(h.width, 3).c_str(),
            ExactDecimalText(h.pitchL, 3).c_str(), ExactDecimalText(h.pitchW, 3).c_str(), h.elevValid, h.cols, h.rows);
}

void AppendMshNodeLine(std::string& text, const stMeshCell& c)
{
    // The six values must keep the order of MSH_NODE_FIELDS. Mm makes -0.0004 come out as "0.000",
    // not "-0.000".
    Appendf(text, "%.3f,%.3f,%.3f,%d,%d,%d\n", Mm(c.X), Mm(c.Y), Mm(c.Z), c.Col, c.Row, c.ZFlag);
}

void AppendMvoNodeLine(std::string& text, const stMeshCell& c)
{
    // The order must match MVO_NODE_FIELDS and the v[] positions in ReadMvoText; swapping two
    // numbers would still parse, but into the wrong fields.
    Appendf(text, "%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%d,%d,%d,%d\n", Mm(c.X), Mm(c.Y), Mm(c.Z),
            Mm(c.PlanZ), Mm(c.AvgZ), Mm(c.AvgPlanZ), Mm(c.Cut), Mm(c.Fill), c.Col, c.Row, c.ZFlag, c.PlanFlag);
}

void AppendOutlineBlock(std::string& text, const char* key, const stMeshOutlinePt* records, int32_t count)
{
    if (key) Appendf(text, "%s\n", key);
    // Written even for 0 records, since ReadBlock needs a count line after the key.
    Appendf(text, "%d\n", count);
    for (int32_t i = 0; i < count; ++i) {
        const stMeshOutlinePt& p = records[i];
        // PlanZ is not written; a record read back gets Z in its place.
        Appendf(text, "%.3f,%.3f,%.3f,%.3f,%d,%d,%d\n", Mm(p.X), Mm(p.Y), Mm(p.Z), Mm(p.Dist), p.Col, p.Row, p.Kind);
    }
}

std::string MakeMboText(const stMeshAreaPt* points, int32_t count)
{
    std::string text;
    for (int i = 0; i < MESH_FILE_HEADER_LINES; ++i) Appendf(text, "%s\n", MESH_STARS);
    Appendf(text, "%d\n", count);
    // The points count from 1: points[0] is not written and the array must reach points[count].
    // ReadMboText returns them from 0.
    for (int32_t i = 1; i <= count; ++i) Appendf(text, "%.3f,%.3f\n", Mm(points[i].x), Mm(points[i].y));
    return text;
}

// ---- Reading the texts --------------------------------------------------------------------

int64_t MeshGridRecords(int32_t cols, int32_t rows)
{
    if (cols < 1 || rows < 1) return -1;
    // Widened before multiplying, as 100000 x 100000 would overflow 32 bits.
    const int64_t records = MeshRecordsFor(int64_t{cols} * rows);
    return records > std::numeric_limits<int32_t>::max() - NODE_SPARE_RECORDS ? -1 : records;
}

stFileCheck ReadMeshHeader(const std::vector<std::string_view>& lines, stMeshHeader* out)
{
    if (lines.size() <= MESH_FILE_HEADER_LINES)
        return {FILE_TRUNCATED, static_cast<int64_t>(lines.size()), NO_HEADER_TEXT};
    double v[LINE_VALUES_MAX];
    stFileCheck why;
    if (!LineFields(lines[MESH_FILE_HEADER_LINES], MESH_FILE_HEADER_LINES, HEADER_FIELDS, v, &why)) return why;
    // Filled apart from out, which keeps its old content when a check below refuses.
    stMeshHeader h;
    h.originX = v[0];
    h.originY = v[1];
    h.rotation = v[2];
    h.length = v[3];
    h.width = v[4];
    h.pitchL = v[5];
    h.pitchW = v[6];
    h.elevValid = static_cast<int32_t>(v[7]);
    h.cols = static_cast<int32_t>(v[8]);
    h.rows = static_cast<int32_t>(v[9]);
    if (h.length < 0 || h.width < 0) return Bad(FILE_BAD_VALUE, MESH_FILE_HEADER_LINES, BAD_SIZE_TEXT);
    if (!(h.pitchL > 0) || !(h.pitchW > 0)) return Bad(FILE_BAD_VALUE, MESH_FILE_HEADER_LINES, BAD_PITCH_TEXT);
    // Zero columns or rows pass here, so a mesh without elevations can have them; with elevations
    // GridRecords refuses them.
    if (h.cols < 0 || h.rows < 0) return Bad(FILE_BAD_COUNT, MESH_FILE_HEADER_LINES, NEGATIVE_COUNT_TEXT);
    *out = h;
    return {};
}

stFileCheck ReadMshText(std::string_view text, stMshRead* out)
{
    *out = stMshRead{};
    const std::vector<std::string_view> lines = SplitTextLines(text);
    stFileCheck check = ReadMeshHeader(lines, &out->header);
    // Without elevations the read ends here as sound, with no nodes, and later lines are not
    // looked at.
    if (!check.Sound() || out->header.elevValid == 0) return check;
    int64_t records = 0;
    if (!(check = GridRecords(out->header, &records)).Sound()) return check;
    const int32_t cols = out->header.cols, rows = out->header.rows;
    const int64_t count = int64_t{cols} * rows;
    // ReadMeshHeader has made sure of at least six lines, so lines.size() - at cannot wrap below
    // zero.
    size_t at = MESH_FILE_HEADER_LINES + 1;
    // A grid that more lines than the file has would need is cut short.
    if (count > static_cast<int64_t>(lines.size() - at))
        return Bad(FILE_TRUNCATED, lines.size() - 1, NODES_MISSING_TEXT);
    // One more than the nodes because the index starts at 1; entry 0 stays unused. The test above
    // has already bounded the size by the number of lines.
    std::vector<bool> seen(static_cast<size_t>(count) + 1);
    double v[LINE_VALUES_MAX];
    for (; at < lines.size() && !Holds(lines[at], MESH_OUTLINE_KEY); ++at) {
        if (IsBlankText(lines[at])) continue;
        if (!LineFields(lines[at], at, MSH_NODE_FIELDS, v, &check)) return check;
        stMeshNodeRead n;
        ReadNodeInts(v, 3, 1, cols, &n);
        if (!(check = CheckNodePlace(n, cols, rows, at, &seen)).Sound()) return check;
        n.cell.X = v[0];
        n.cell.Y = v[1];
        n.cell.Z = n.cell.PlanZ = v[2];
        out->nodes.push_back(n);
    }
    // Nodes outside the grid or given twice were refused above, so an equal number means each node
    // came exactly once. A 2 x 3 grid with five node lines stops here.
    if (static_cast<int64_t>(out->nodes.size()) != count) return Bad(FILE_TRUNCATED, at - 1, NODES_MISSING_TEXT);
    // A text that ends after its nodes is accepted, with hasOutline left false.
    if (at == lines.size()) return {};
    out->hasOutline = true;
    ++at;
    return ReadBlock(lines, &at, &out->outline);
}

stFileCheck ReadMboText(std::string_view text, std::vector<stMeshAreaPt>* points)
{
    // Emptied first and filled only at the end, so a refusal leaves no points.
    points->clear();
    const std::vector<std::string_view> lines = SplitTextLines(text);
    if (lines.size() <= MESH_FILE_HEADER_LINES) return Bad(FILE_TRUNCATED, lines.size(), NO_BLOCK_COUNT_TEXT);
    double v[LINE_VALUES_MAX];
    stFileCheck why;
    if (!LineFields(lines[MESH_FILE_HEADER_LINES], MESH_FILE_HEADER_LINES, COUNT_FIELD, v, &why)) return why;
    const auto n = static_cast<int32_t>(v[0]);
    if (n < 0 || n > MESH_AREA_MAX_POINTS || static_cast<size_t>(n) > lines.size() - MESH_FILE_HEADER_LINES - 1)
        return Bad(FILE_BAD_COUNT, MESH_FILE_HEADER_LINES, AREA_COUNT_TEXT);
    std::vector<stMeshAreaPt> read;
    for (int32_t i = 1; i <= n; ++i) {
        const size_t at = MESH_FILE_HEADER_LINES + static_cast<size_t>(i);
        if (!LineFields(lines[at], at, AREA_POINT_FIELDS, v, &why)) return why;
        read.push_back({v[0], v[1], 0.0});
    }
    *points = std::move(read);
    return {};
}

stFileCheck ReadMvoText(std::string_view text, stMvoRead* out)
{
    *out = stMvoRead{};
    const std::vector<std::string_view> lines = SplitTextLines(text);
    stFileCheck check = ReadMeshHeader(lines, &out->header);
    if (!check.Sound() || out->header.elevValid == 0) return check;
    // Compared as a whole line, blanks at the ends aside, and not by Holds. The sound header
    // guarantees that the fifth line exists.
    out->nodeVolumes = TrimBlanks(lines[MESH_FILE_HEADER_LINES - 1]) == MVO_NODE_VOLUMES_MARK;
    int64_t records = 0;
    if (!(check = GridRecords(out->header, &records)).Sound()) return check;
    const int32_t cols = out->header.cols, rows = out->header.rows;
    const int64_t count = int64_t{cols} * rows;
    size_t at = MESH_FILE_HEADER_LINES + 1;
    if (count > static_cast<int64_t>(lines.size() - at))
        return Bad(FILE_TRUNCATED, lines.size() - 1, NODES_MISSING_TEXT);
    std::vector<bool> seen(static_cast<size_t>(count) + 1);
    double v[LINE_VALUES_MAX];
    for (; at < lines.size(); ++at) {
        const std::string_view line = lines[at];
        // Tested before the fields are read, as a key line has no node layout. Blank lines are not
        // passed over here, unlike in ReadMshText.
        if (Holds(line, MESH_OUTLINE_KEY) || Holds(line, MESH_PLANLINE_KEY)) break;
        if (!LineFields(lines[at], at, MVO_NODE_FIELDS, v, &check)) return check;
        stMeshNodeRead n;
        ReadNodeInts(v, 8, 2, cols, &n);
        if (!(check = CheckNodePlace(n, cols, rows, at, &seen)).Sound()) return check;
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
    if (static_cast<int64_t>(out->nodes.size()) != count) return Bad(FILE_TRUNCATED, at - 1, NODES_MISSING_TEXT);
    // The nodes may also have ended at the end of the text or at a PLANLINE, which is left for the
    // loop below.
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
        // Tested before the block is read, so the list cannot grow past its limit.
        if (out->plans.size() >= MESH_PLAN_LIST_SIZE) return Bad(FILE_BAD_COUNT, at, PLAN_COUNT_TEXT);
        stMeshBlockRead block;
        // "PLANLINE,<number>": the number is the text after the first comma.
        const std::string_view line = lines[at];
        // In "PLANLINE,12" the comma is at 8, so the text from 9 on, "12", is read as the number.
        const size_t comma = line.find(',');
        if (comma == std::string_view::npos) return Bad(FILE_TRUNCATED, at, TOO_FEW_VALUES_TEXT);
        if (!LineFields(line.substr(comma + 1), at, COUNT_FIELD, v, &check)) return check;
        block.number = static_cast<int32_t>(v[0]);
        // Steps to the count line. ReadBlock then leaves at just after its records, where the
        // search for the next key goes on.
        ++at;
        if (!(check = ReadBlock(lines, &at, &block)).Sound()) return check;
        out->plans.push_back(std::move(block));
    }
    return {};
}
