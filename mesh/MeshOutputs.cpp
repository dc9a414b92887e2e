#include "mesh/MeshOutputs.h"

#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "app/DocFileShared.h"
#include "app/Geodesy.h"
#include "app/PlaneGeometry.h"
#include "app/TextHelpers.h"
#include "mesh/MeshGridText.h"
#include "mesh/MeshLattice.h"
#include "platform/kernel/Clock.h"
#include "tin/LineTriangleIndex.h"
#include "tin/TinCrossings.h"
#include "app/Report.h"
#include "app/ViewRequests.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/SaveSet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// bytes as the new file of target in set (mode "wt" or "wb"); false, and the
// set failed, when they cannot be written whole.
bool WriteSetFile(CSaveSet& set, const char* target, const char* mode, const void* bytes, size_t size)
{
    const char* temp = set.Add(target);
    FILE* fp = temp ? kfopen(temp, mode) : nullptr;
    bool written = fp && std::fwrite(bytes, 1, size, fp) == size;
    if (fp) written = std::fclose(fp) == 0 && written;
    if (!written) set.Fail();
    return written;
}

void ShowCannotWrite(const char* path)
{
    std::string text = path;
    text += "に書き込めませんでした。";
    ReportMessage(text.c_str(), MB_OK | MB_ICONERROR);
}

// Tells that path was not written, and why.
void ShowNothingWritten(const char* path, const char* why)
{
    std::string text = path;
    text += "\n\n";
    text += why;
    text += "ファイルは書き込んでいません。";
    ReportMessage(text.c_str(), MB_OK | MB_ICONINFORMATION);
}

// "%3d-%3d" of column and row, unpadded when that is too wide for the point
// file's name columns, empty when even that is: a cut name would name another node.
void MeshNodeName(int32_t col, int32_t row, char* out, size_t size)
{
    for (const char* format : {"%3d-%3d", "%d-%d"})
        if (std::snprintf(out, size, format, col, row) <= RND_NAME_CHARS) return;
    out[0] = '\0';
}

}   // namespace

std::string MeshNodesRndText(const stMeshCell* cells, int32_t cols, int32_t rows, bool withMissing)
{
    std::string out;
    for (int k = 0; k < 5; ++k) {
        out += DOC_ASTERISK_LINE;
        out += '\n';
    }
    const int64_t count = static_cast<int64_t>(cols) * rows;
    for (int64_t i = 1; cells && i <= count; ++i) {
        const stMeshCell& n = cells[i];
        if (!withMissing && n.ZFlag == 0) continue;
        char name[32];
        MeshNodeName(n.Col, n.Row, name, sizeof(name));
        // A node without elevation holds the missing-node rule's value, no height: it
        // gets the first flag, as a missing value of a mesh text does, so a TIN made
        // from the points leaves it out and the elevation range does not count it.
        stRndPoint p{};
        std::memcpy(p.name, name, std::min(std::strlen(name), sizeof(p.name) - 1));
        p.X = n.X;
        p.Y = n.Y;
        p.Z = n.Z;
        p.flag1 = static_cast<int16_t>(n.ZFlag == 0 ? 1 : 0);
        p.flag3 = 3;
        char line[RND_LINE_BYTES];
        if (!FormatRndLine(&p, line)) return {};   // a number wider than its columns
        out.append(line, RND_LINE_CHARS).append(1, '\n');
    }
    return out;
}

bool MeshGridIsRectangular(const stMeshCell* cells, int32_t cols, int32_t rows)
{
    if (!cells || cols < 2 || rows < 2) return false;
    const stMeshCell &a = cells[1], &b = cells[2], &c = cells[cols + 1], &d = cells[cols + 2];
    const double d1 = std::hypot(d.X - a.X, d.Y - a.Y), d2 = std::hypot(c.X - b.X, c.Y - b.Y);
    if (!(d2 > 0.0)) return false;
    const double ratio = d1 / d2;
    return std::fabs(ratio * ratio - 1.0) <= 0.01;
}

bool WriteMeshRandomPoints(const char* path, bool withMissing)
{
    CMeshCellLock lock(g_MeshCellsMem);
    const stMeshCell* cells = lock.Get();
    const int64_t count = static_cast<int64_t>(g_MeshCols) * g_MeshRows;
    // Without a node to write, the files of that name stay as they were.
    if (!cells || count <= 0 || lock.Held() <= count) {
        ShowNothingWritten(path, "メッシュ点がありません。");
        return false;
    }
    if (!withMissing && std::none_of(cells + 1, cells + count + 1, [](const stMeshCell& n) { return n.ZFlag != 0; })) {
        ShowNothingWritten(path, "標高の求まったメッシュ点がありません。");
        return false;
    }
    const std::string text = MeshNodesRndText(cells, g_MeshCols, g_MeshRows, withMissing);
    if (text.empty()) {
        ShowCannotWrite(path);
        return false;
    }
    // The points and their TIN (or no TIN) are put in place together or not at
    // all: files of those names stay as they were when anything fails.
    CSaveSet set;
    if (!WriteSetFile(set, path, "wt", text.data(), text.size())) {
        ShowCannotWrite(path);
        return false;
    }
    char triPath[MAX_PATH];
    CompanionPath(path, ".TRI", triPath);
    if (!withMissing || !MeshGridIsRectangular(cells, g_MeshCols, g_MeshRows)) {
        set.Remove(triPath);
    } else {
        // A node without elevation holds no height: no line or triangle uses it.
        std::vector<stTriLine> lines = MeshNodeTinLines(g_MeshCols, g_MeshRows);
        DropLinesOfUnusedPoints(&lines, [cells](int32_t node) { return cells[node].ZFlag == 0; });
        std::vector<int32_t> words = {0, 0, static_cast<int32_t>(lines.size()), TRI_HEADER_LAST};
        for (const stTriLine& l : lines) words.insert(words.end(), {l.start, l.end, l.left, l.right});
        if (!WriteSetFile(set, triPath, "wb", words.data(), words.size() * sizeof(int32_t))) {
            ShowCannotWrite(triPath);
            return false;
        }
    }
    if (!set.Commit()) {
        ShowCannotWrite(*set.FailedTarget() ? set.FailedTarget() : path);
        return false;
    }
    return true;
}

// ---- The cut-and-fill table --------------------------------------------------------------

std::string MeshVolumeTableHeader(char sep, bool areas)
{
    static constexpr const char* names[] = {"縦番号", "横番号", "Ｘ座標", "Ｙ座標", "現況標高",
                                            "計画標高", "現況平均標高", "計画平均標高", "切土量", "盛土量"};
    constexpr size_t FILL_COLUMN = std::size(names) - 1;
    std::string out;
    for (size_t i = 0; i < std::size(names); ++i) {
        if (i > 0) out += sep;
        out += areas && i == FILL_COLUMN ? "面積" : names[i];
    }
    return out + '\n';
}

std::string MeshVolumeTableLine(const stMeshCell& n, char sep)
{
    // A node without a current elevation holds the missing-node rule's 0, and
    // without a plan one a copy of that: neither is an elevation, the field stays empty.
    const bool current = n.ZFlag != 0, plan = current || n.PlanFlag != 0;
    std::string out;
    char text[512];
    auto append = [&](int len) { out.append(text, static_cast<size_t>(std::clamp<int>(len, 0, sizeof(text) - 1))); };
    // Values that round to zero from below are written without a sign.
    auto mm = [](double v) { return NoNegativeZero(v, 3); };
    append(std::snprintf(text, sizeof(text), "%d%c%d%c%.3f%c%.3f%c", n.Col, sep, n.Row, sep, mm(n.X), sep, mm(n.Y),
                         sep));
    if (current) append(std::snprintf(text, sizeof(text), "%.3f", mm(n.Z)));
    out += sep;
    if (plan) append(std::snprintf(text, sizeof(text), "%.3f", mm(n.PlanZ)));
    out += sep;
    append(std::snprintf(text, sizeof(text), "%.3f%c%.3f%c%.3f%c%.3f\n", mm(n.AvgZ), sep, mm(n.AvgPlanZ), sep,
                         mm(n.Cut), sep, mm(n.Fill)));
    return out;
}

std::string MeshVolumeTableText(const stMeshCell* cells, int32_t cols, int32_t rows, bool perNode, char sep,
                                bool areas)
{
    std::string out = MeshVolumeTableHeader(sep, areas);
    const int32_t lastCol = MeshVolumeTableLast(cols, perNode), lastRow = MeshVolumeTableLast(rows, perNode);
    for (int32_t r = 1; cells && r <= lastRow; ++r)
        for (int32_t c = 1; c <= lastCol; ++c)
            out += MeshVolumeTableLine(cells[c + static_cast<int64_t>(r - 1) * cols], sep);
    return out;
}

// ---- The staggered lattice as random points ------------------------------------------------

namespace {

constexpr DWORD LATTICE_STATUS_MS = 100;
constexpr double LATTICE_MASK_MAX_BYTES = 1u << 30;

// The lattice of the current frame and the coverage of the TIN over it.
class CLatticeWriter {
public:
    explicit CLatticeWriter(const stLatticeRndOptions& options) : m_options(options) {}
    bool Prepare();
    int Write(const char* path);

private:
    bool InArea(double x, double y) const
    {
        return m_areaX.empty() ||
               TestPointInPolygon(m_areaX.data(), m_areaY.data(), static_cast<int>(m_areaX.size()), x, y, 1) !=
                   POLY_OUTSIDE;
    }
    // Runs one pass; false when the user cancelled.
    bool Pass(int pass, double missingZ);
    void WriteLine(double x, double y, double z, bool filled);
    void ShowProgress(int pass, int32_t row, bool force);

    stLatticeRndOptions m_options;
    stLatticeFrame m_frame;
    double m_rowStep = 0.0, m_oddOffset = 0.0;
    int32_t m_rows = 0, m_stride = 0;
    std::vector<double> m_areaX, m_areaY;
    std::vector<uint8_t> m_flags, m_mask;
    std::vector<stFrameBucket> m_cells;
    std::vector<int32_t> m_list;
    FILE* m_fp = nullptr;
    bool m_writeFailed = false;
    int64_t m_written = 0, m_missing = 0;
    double m_lowest = 0.0, m_highest = 0.0;
    DWORD m_lastStatus = 0;
};

bool CLatticeWriter::Prepare()
{
    m_frame = CurrentLatticeFrame();
    const stLatticeFrame& f = m_frame;
    m_rowStep = f.pitchL * MESH_STAGGER_FACTOR;
    m_oddOffset = f.pitchW / 2.0;
    if (!(f.pitchL > 0.0 && f.pitchW > 0.0 && f.length >= 0.0 && f.width >= 0.0)) return false;
    const double rows = MeshWholePitches(f.length, m_rowStep) + 1.0, stride = MeshWholePitches(f.width, f.pitchW) + 3.0;
    if (!((rows + 1.0) * stride <= LATTICE_MASK_MAX_BYTES)) return false;
    m_rows = static_cast<int32_t>(rows);
    m_stride = static_cast<int32_t>(stride);
    for (int32_t k = 1; k <= g_MeshAreaPolyCount && k <= MESH_AREA_MAX_POINTS; ++k) {
        m_areaX.push_back(g_MeshAreaPoly[k].x);
        m_areaY.push_back(g_MeshAreaPoly[k].y);
    }
    const int32_t lines = g_TriLines ? std::max<int32_t>(g_TriLineCount, 0) : 0;
    try {
        m_flags.assign(static_cast<size_t>(lines) + 1, 0);
        m_mask.assign(static_cast<size_t>(m_rows + 1) * static_cast<size_t>(m_stride), 0);
        m_cells.assign(LATTICE_BUCKET_CELLS, stFrameBucket{0, 0});
    } catch (const std::bad_alloc&) {
        return false;
    }
    ShowStatusText("Creating triangle list...");
    if (lines > 0 && !BuildLineTriangleIndex(g_TriLines, lines, g_RndCount, nullptr, nullptr, m_flags.data()))
        return false;
    m_flags[0] = 0;
    ResetFrameTriangleSearch();
    DropTrianglesOutsideFrame(m_flags.data());
    ShowStatusText("Marking outsid points...");
    if (!RasterizeTrianglesToLattice(m_flags.data(), m_mask.data(), m_stride, m_rows + 1)) return false;
    const size_t flagged = static_cast<size_t>(std::count_if(m_flags.begin(), m_flags.end(), [](uint8_t b) { return b != 0; }));
    try {
        m_list.assign(flagged + 2, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    BuildFrameTriangleBuckets(m_cells.data(), m_list.data(), m_flags.data());
    return true;
}

void CLatticeWriter::WriteLine(double x, double y, double z, bool filled)
{
    // The flags at their columns (a flag of two characters written in one column
    // moved flag3 off its own); a number wider than its columns is not written.
    // A filled point holds the missing-node rule's value, no height of the
    // ground: the invalid first flag keeps it out of a TIN made from the file,
    // as for a missing mesh node, and 1 as the second flag tells it from the rest.
    std::string line;
    if (!FormatRndTextLine(line, "", x, y, z, filled ? 1 : m_options.flag1, filled ? 1 : 0, m_options.flag3))
        m_writeFailed = true;
    line += '\n';
    if (std::fwrite(line.data(), 1, line.size(), m_fp) != line.size()) m_writeFailed = true;
    ++m_written;
}

void CLatticeWriter::ShowProgress(int pass, int32_t row, bool force)
{
    const DWORD now = GetTickCount();
    if (!force && now - m_lastStatus < LATTICE_STATUS_MS) return;
    m_lastStatus = now;
    char text[128];
    std::snprintf(text, sizeof(text), "RND file writing... %lld (pass%d %d:%d)", static_cast<long long>(m_written),
                  pass, row, m_rows);
    ShowStatusText(text);
}

bool CLatticeWriter::Pass(int pass, double missingZ)
{
    const stLatticeFrame& f = m_frame;
    for (int32_t i = 0; i < m_rows && !m_writeFailed; ++i) {
        const double v = i * m_rowStep;
        if (v > f.length + MESH_NODE_SNAP) break;
        ShowProgress(pass, i, i == 0);
        if (m_options.cancel && m_options.cancel()) {
            ShowStatusText("Break by ESC");
            if (m_options.awaitRelease) m_options.awaitRelease();
            return false;
        }
        const double offset = (i % 2) ? m_oddOffset : 0.0;
        for (int32_t j = 0; j + 2 < m_stride; ++j) {
            const double u = j * f.pitchW + offset;
            if (u > f.width + MESH_NODE_SNAP) break;
            double x = 0.0, y = 0.0;
            MeshFramePoint(f.axes, u, v, &x, &y);
            if (!InArea(x, y)) continue;
            uint8_t& covered = m_mask[static_cast<size_t>(i) * static_cast<size_t>(m_stride) + static_cast<size_t>(j)];
            if (pass == 2) {
                if (!covered) WriteLine(x, y, missingZ, true);
                continue;
            }
            double z = 0.0;
            if (covered && FindFrameTriangleZ(m_cells.data(), m_list.data(), m_flags.data(), x, y, &z) != 0) {
                z = RoundAsPrinted(z, 3);   // the value its "%.3f" text reads back as
                m_lowest = m_written == 0 ? z : std::min(m_lowest, z);
                m_highest = m_written == 0 ? z : std::max(m_highest, z);
                WriteLine(x, y, z, false);
                continue;
            }
            covered = 0;
            ++m_missing;
        }
    }
    return true;
}

int CLatticeWriter::Write(const char* path)
{
    // The file and the removal of its TIN are put in place together, and only
    // when the file was written whole: a failure leaves both as they were.
    CSaveSet set;
    const char* temp = set.Add(path);
    m_fp = temp ? kfopen(temp, "wt") : nullptr;
    if (!m_fp) return LATTICE_RND_CANNOT_WRITE;
    char zone[32];
    if (g_PlaneZone >= 1)
        std::snprintf(zone, sizeof(zone), "BL%2d\n", static_cast<int>(g_PlaneZone));
    else
        std::snprintf(zone, sizeof(zone), "%s\n", DOC_ASTERISK_LINE);
    std::string head = zone;
    for (int k = 0; k < 4; ++k) head += std::string(DOC_ASTERISK_LINE) + '\n';
    m_writeFailed = std::fputs(head.c_str(), m_fp) < 0;
    bool cancelled = !Pass(1, 0.0);
    if (!cancelled && m_missing > 0) {
        // The lowest or highest written elevation needs a written point.
        const bool known = g_MeshMissingRule == MESH_MISSING_GIVEN || m_written > 0;
        const double z = g_MeshMissingRule == MESH_MISSING_LOWEST    ? m_lowest
                         : g_MeshMissingRule == MESH_MISSING_HIGHEST ? m_highest
                                                                     : g_MeshMissingElev;
        if (known) cancelled = !Pass(2, z);
    }
    const bool closed = std::fclose(m_fp) == 0;
    m_fp = nullptr;
    // A lattice cut short is no lattice: the set goes uncommitted.
    if (cancelled) return LATTICE_RND_CANCELLED;
    if (m_writeFailed || !closed) return LATTICE_RND_CANNOT_WRITE;
    // No point written: the set goes uncommitted, so a file of that name and the
    // TIN beside it stay as they were.
    if (m_written == 0) {
        ShowStatusText("No RND point written");
        return m_missing > 0 ? LATTICE_RND_NONE_ON_TIN : LATTICE_RND_NONE_IN_AREA;
    }
    char triPath[MAX_PATH];
    CompanionPath(path, ".tri", triPath);
    set.Remove(triPath);
    if (!set.Commit()) return LATTICE_RND_CANNOT_WRITE;
    char text[96];
    std::snprintf(text, sizeof(text), "%lld RND points file created", static_cast<long long>(m_written));
    ShowStatusText(text);
    return LATTICE_RND_DONE;
}

}   // namespace

int WriteTriangleArrayRnd(const char* path, const stLatticeRndOptions& options)
{
    if (!path || std::strlen(path) < 4) return LATTICE_RND_BAD_PATH;
    CLatticeWriter writer(options);
    if (!writer.Prepare()) return LATTICE_RND_NO_MEMORY;
    return writer.Write(path);
}
