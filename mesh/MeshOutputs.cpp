#include "mesh/MeshOutputs.h"

#include "app/DocFileFormats.h"
#include "app/DocFileShared.h"
#include "mesh/MeshGridText.h"
#include "platform/afx/Afx.h"
#include "platform/fs/FileStream.h"
#include "platform/res/Resources.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr UINT IDS_ASK_WITH_MISSING = 5493;

void ShowCannotWrite(const char* path)
{
    std::string text = path;
    text += "に書き込めませんでした。";
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONERROR);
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
        std::snprintf(name, sizeof(name), "%3d-%3d", n.Col, n.Row);
        char line[160];
        const int len =
            std::snprintf(line, sizeof(line), "%-8.8s%16.4f%16.4f%12.3f%3d%3d%3d\n", name, n.X, n.Y, n.Z, 0, 0, 3);
        if (len > 0) out.append(line, static_cast<size_t>(std::min<int>(len, sizeof(line) - 1)));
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

bool WriteMeshRandomPoints(const char* path)
{
    const bool withMissing = AfxMessageBox(LoadStringOrEmpty(IDS_ASK_WITH_MISSING), MB_YESNO | MB_ICONQUESTION) == IDYES;
    CMeshCellLock lock(g_MeshCellsMem);
    const stMeshCell* cells = lock.Get();
    const int64_t count = static_cast<int64_t>(g_MeshCols) * g_MeshRows;
    if (!cells || lock.Held() <= count) return false;
    const std::string text = MeshNodesRndText(cells, g_MeshCols, g_MeshRows, withMissing);
    FILE* fp = kfopen(path, "wt");
    if (!fp) {
        ShowCannotWrite(path);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), fp) == text.size();
    if (std::fclose(fp) != 0 || !written) {
        ShowCannotWrite(path);
        return false;
    }
    char triPath[MAX_PATH];
    CompanionPath(path, ".TRI", triPath);
    kremove(triPath);
    if (!withMissing || !MeshGridIsRectangular(cells, g_MeshCols, g_MeshRows)) return true;
    const std::vector<stTriLine> lines = MeshNodeTinLines(g_MeshCols, g_MeshRows);
    std::vector<int32_t> words = {0, 0, static_cast<int32_t>(lines.size()), TRI_HEADER_LAST};
    for (const stTriLine& l : lines) words.insert(words.end(), {l.start, l.end, l.left, l.right});
    FILE* tri = kfopen(triPath, "wb");
    if (!tri) {
        ShowCannotWrite(triPath);
        return true;
    }
    const bool triWritten = std::fwrite(words.data(), sizeof(int32_t), words.size(), tri) == words.size();
    if (std::fclose(tri) != 0 || !triWritten) {
        kremove(triPath);
        ShowCannotWrite(triPath);
    }
    return true;
}

// ---- The cut-and-fill table --------------------------------------------------------------

std::string MeshVolumeTableHeader(char sep)
{
    static constexpr const char* names[] = {"縦番号", "横番号", "Ｘ座標", "Ｙ座標", "現況標高",
                                            "計画標高", "現況平均標高", "計画平均標高", "切土量", "盛土量"};
    std::string out;
    for (const char* name : names) {
        if (!out.empty()) out += sep;
        out += name;
    }
    return out + '\n';
}

std::string MeshVolumeTableLine(const stMeshCell& n, char sep)
{
    char line[512];
    const char s = sep;
    const int len = std::snprintf(line, sizeof(line), "%d%c%d%c%.3f%c%.3f%c%.3f%c%.3f%c%.3f%c%.3f%c%.3f%c%.3f\n", n.Col,
                                  s, n.Row, s, n.X, s, n.Y, s, n.Z, s, n.PlanZ, s, n.AvgZ, s, n.AvgPlanZ, s, n.Cut, s,
                                  n.Fill);
    return std::string(line, static_cast<size_t>(std::clamp<int>(len, 0, sizeof(line) - 1)));
}

std::string MeshVolumeTableText(const stMeshCell* cells, int32_t cols, int32_t rows, char sep)
{
    std::string out = MeshVolumeTableHeader(sep);
    for (int32_t r = 1; cells && r < rows; ++r)
        for (int32_t c = 1; c < cols; ++c) out += MeshVolumeTableLine(cells[c + static_cast<int64_t>(r - 1) * cols], sep);
    return out;
}
