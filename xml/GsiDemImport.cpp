// Survey-authority DEM XML into the random points, line by line.

#include "xml/GsiDemImport.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/Geodesy.h"
#include "exchange/TextLineSource.h"
#include "platform/fs/FileApi.h"
#include "platform/res/Resources.h"
#include "ui/Progress.h"
#include "ui/ProgressPacer.h"
#include "ui/Set19.h"
#include "xml/DemGrid.h"
#include "xml/MapStore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr UINT IDS_NO_MEMORY = 5387;        // "メモリ不足で読み込めません"
constexpr UINT IDS_POINT_MEMORY = 5405;     // "ランダム点データのメモリ確保に失敗しました。"
constexpr int32_t GROW_STEP = 100000;       // points added when the array runs full
constexpr int32_t GROW_MARGIN = 50;         // free records that make it grow
constexpr int32_t GRID_ROOM = 100;          // beyond a grid's values
constexpr int64_t POINTS_PER_KIB = 70;      // the sizing estimate
// The most points the array can index (records 0 and count + 1 included).
constexpr int64_t POINT_LIMIT = std::numeric_limits<int32_t>::max() - GROW_STEP - GRID_ROOM;
constexpr char NO_DATA_NAME[] = "_W";

// Capacity to at least n records; false (capacity as it was) when it cannot grow.
bool EnsureCapacity(int64_t n)
{
    if (n <= g_RndCapacity) return true;
    if (n > POINT_LIMIT) return false;
    const int32_t old = g_RndCapacity;
    if (ResizeRndArray(int32_t(n)) != 0) {
        ResizeRndArray(old);
        return false;
    }
    g_RndCapacity = int32_t(n);
    return true;
}

// Room for at least n records, growing by half the capacity at least so that
// many files read one after another do not copy the array each time (the exact
// need is tried when the larger block cannot be had).
bool GrowTo(int64_t n)
{
    if (n <= g_RndCapacity) return true;
    const int64_t generous = std::min(POINT_LIMIT, std::max(n, int64_t(g_RndCapacity) + g_RndCapacity / 2));
    return EnsureCapacity(generous) || EnsureCapacity(n);
}

class CDemReader {
public:
    CDemReader(bool scan, CTextLineSource& src) : m_scan(scan), m_src(src)
    {
        InitEllipsoidByKey(&m_ell, DatumEllipsoidKey(g_DatumChoice));
    }
    // False once the reading ends (the scan found its corner, or the points cannot grow).
    bool Line(const char* text, size_t length);

    bool done = false;
    bool outOfMemory = false;
    bool tooLarge = false;
    const int32_t first = g_RndCount + 1;

private:
    bool Value(const char* text, bool tuple);
    void Place(int32_t from);

    const bool m_scan;
    CTextLineSource& m_src;
    stEllipsoid m_ell{};
    stDemGrid m_grid;
    bool m_tuple = false;
    bool m_inGrid = false;
    int64_t m_row = 1, m_col = 1;
};

// Points from index from to the last take the cells from the current row and column on.
void CDemReader::Place(int32_t from)
{
    for (int32_t i = from; i <= g_RndCount; ++i) {
        m_grid.Point(m_row, m_col, &g_RndPoints[i].X, &g_RndPoints[i].Y);
        if (++m_col > m_grid.nx) m_col = 1, ++m_row;
    }
}

bool CDemReader::Value(const char* text, bool tuple)
{
    if (m_scan) return true;
    if (g_RndCapacity - (int64_t(g_RndCount) + 1) < GROW_MARGIN &&
        !GrowTo(int64_t(g_RndCapacity) + GROW_STEP)) {
        outOfMemory = true;
        return false;
    }
    double z = std::strtod(text, nullptr);
    if (!std::isfinite(z)) z = 0;
    const bool noData = tuple ? z < 0 : z < -9000;
    stRndPoint& p = g_RndPoints[++g_RndCount];
    p = stRndPoint{};
    if (m_grid.ready) {
        m_grid.Point(m_row, m_col, &p.X, &p.Y);
        if (++m_col > m_grid.nx) m_col = 1, ++m_row;
    }
    p.Z = noData ? 0 : z;
    p.flag3 = 3;
    if (noData) {
        std::memcpy(p.name, NO_DATA_NAME, sizeof NO_DATA_NAME);
        p.flag1 = 1;   // no elevation: kept out of the TIN
    }
    return true;
}

bool CDemReader::Line(const char* text, size_t length)
{
    const char* lt = static_cast<const char*>(std::memchr(text, '<', length));
    if (!lt) {
        if (!m_tuple) return true;
        const char* comma = static_cast<const char*>(std::memchr(text, ',', length));
        return comma ? Value(comma + 1, true) : true;
    }
    const std::string line(text, length);
    if (line.find("<mesh") != std::string::npos) {
        m_inGrid = true;
        m_row = m_col = 1;
        return true;
    }
    if (line.find("<gml:tupleList>") != std::string::npos) {
        m_tuple = true;
        // Values may follow the tag on its own line.
        const size_t comma = line.find(',');
        return comma != std::string::npos ? Value(line.c_str() + comma + 1, true) : true;
    }
    if (line.find("</gml:tupleList>") != std::string::npos) {
        m_tuple = false;
        return true;
    }
    if (m_tuple && line.find(',') != std::string::npos) return Value(line.c_str() + line.find(',') + 1, true);
    if (line.find("<alti>") != std::string::npos) {
        if (!m_inGrid) return true;
        const std::string value = MapTagText(line, "<alti>");
        return Value(value.c_str(), false);
    }
    int64_t startCol = 0, startRow = 0;
    switch (ReadDemGridTag(line, m_src, &m_grid, &startCol, &startRow)) {
    case DEM_TAG_NONE:
    case DEM_TAG_READ: return true;
    case DEM_TAG_SOUTH_WEST:
        if (m_scan) {
            GuessPlaneZone(m_grid.south, m_grid.west, &g_PlaneZone);
            done = true;
        }
        return !done;
    case DEM_TAG_RANGE: {
        if (m_scan) return true;
        const int64_t nx = m_grid.highCol - m_grid.lowCol + 1, ny = m_grid.highRow - m_grid.lowRow + 1;
        // The size is checked before anything is allocated for it.
        if (nx < 1 || ny < 1 || nx > POINT_LIMIT || ny > POINT_LIMIT / nx) {
            tooLarge = true;
            return false;
        }
        m_grid.Compute(m_ell, PlaneZoneOrGuess(m_grid.south, m_grid.west));
        if (!GrowTo(int64_t(g_RndCount) + nx * ny + GRID_ROOM)) {
            if (int64_t(g_RndCount) + nx * ny + GRID_ROOM > POINT_LIMIT) tooLarge = true;
            else outOfMemory = true;
            return false;
        }
        // Values read before the grid was known take their cells now.
        m_row = m_col = 1;
        Place(first);
        return true;
    }
    case DEM_TAG_START:
        // The values of this file so far move to their places from the start cell on.
        m_col = startCol + 1, m_row = startRow + 1;
        if (m_grid.ready) Place(first);
        return true;
    }
    return true;
}

void Report(const char* path, const std::string& what, UINT icon) { ReportMapFile(path, what.c_str(), icon); }

} // namespace

int ImportGsiDemXml(int32_t scan, const char* path)
{
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    if (CWnd* main = AfxGetMainWnd()) main->EnableWindow(FALSE);
    CTextLineSource src(path);
    if (!src.Opened()) return -1;
    CDemReader reader(scan != 0, src);
    char* text;
    size_t length;
    while (!reader.done && src.Next(&text, &length) && reader.Line(text, length)) {}
    if (scan) return 0;

    const auto drop = [&](const std::string& what, UINT icon) {
        g_RndCount = reader.first - 1;
        if (g_RndPoints) WriteRndEndRecord(g_RndPoints, g_RndCount);
        g_RndValid = g_RndCount > 0 ? -1 : 0;
        Report(path, what, icon);
        return -1;
    };
    if (reader.outOfMemory) return drop(std::string(LoadStringOrEmpty(IDS_NO_MEMORY)) + "\nこのファイルの点は読み込みませんでした。", MB_ICONERROR);
    if (reader.tooLarge) return drop("このファイルの格子は大きすぎて読み込めません。", MB_ICONERROR);
    if (src.Failed()) return drop("を読み込めません。このファイルの点は読み込みませんでした。", MB_ICONERROR);
    if (g_RndPoints) WriteRndEndRecord(g_RndPoints, g_RndCount);
    if (g_RndCount >= reader.first) g_DataModified = -1;
    else Report(path, "このファイルには標高値がありません。", MB_ICONEXCLAMATION);
    g_RndValid = g_RndCount > 0 ? -1 : 0;
    return 0;
}

namespace {

// Wait cursor off and the main window enabled again, on every way out of a batch.
void FinishDemFilesImport(CProgressBar** bar)
{
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    if (CWnd* main = AfxGetMainWnd()) main->EnableWindow(TRUE);
    if (*bar && (*bar)->m_hWnd) (*bar)->DestroyWindow();
    *bar = nullptr;
}

void ShowBarText(CProgressBar& bar, const char* text, int position)
{
    bar.m_strMessage = text;
    bar.Resize();
    bar.SetPos(uint64_t(position));
}

} // namespace

int ImportGsiDemFiles(const std::vector<CString>& paths)
{
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    if (CWnd* main = AfxGetMainWnd()) main->EnableWindow(FALSE);
    const int n = int(paths.size());
    CProgressBar progress("", 40, uint64_t(std::max(n, 1)));
    CProgressBar* bar = &progress;
    const auto finish = [&](int result) {
        FinishDemFilesImport(&bar);
        return result;
    };
    CProgressPacer pace;

    // The array is sized once from the files: 70 points per KiB. Files that
    // cannot be sized count as the average of the others.
    int64_t total = 0;
    int sized = 0;
    for (int i = 0; i < n; ++i) {
        WIN32_FILE_ATTRIBUTE_DATA info{};
        if (GetFileAttributesEx(paths[size_t(i)], GetFileExInfoStandard, &info)) {
            const int64_t size = (int64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
            if (size > 0) total += size, ++sized;
        }
        if (pace.Tick(uint64_t(i))) ShowBarText(progress, "ファイルサイズ 計算中...", i + 1);
    }
    if (sized > 0 && sized < n) total = n * (total / sized);
    const int64_t estimate = int64_t(g_RndCount) + (total / 1024) * POINTS_PER_KIB;
    if (estimate > g_RndCapacity && !EnsureCapacity(std::min(estimate, POINT_LIMIT)))
        AfxMessageBox(LoadStringOrEmpty(IDS_POINT_MEMORY), MB_OK | MB_ICONERROR);

    const int32_t before = g_RndCount;
    char text[64];
    for (int i = 0; i < n; ++i) {
        std::snprintf(text, sizeof text, "  %d/%d", i + 1, n);
        if (i == 0 || pace.Tick(uint64_t(i))) ShowBarText(progress, text, i + 1);
        const char* path = paths[size_t(i)];
        if (i == 0) {
            const int32_t oldZone = g_PlaneZone;
            g_PlaneZone = 0;
            ImportGsiDemXml(DEM_SCAN, path);
            if (g_PlaneZone == 0) {
                g_PlaneZone = oldZone;
                return finish(-1);
            }
            CSet_19 zone(AfxGetMainWnd());
            zone.m_Zone = g_PlaneZone;
            zone.m_ChosenDatum = 1;
            if (zone.DoModal() != IDOK) return finish(-1);
            g_PlaneZone = zone.m_Zone;
            g_DatumChoice = zone.m_ChosenDatum == 1 ? 1 : 0;
        }
        if (ImportGsiDemXml(DEM_READ, path) != 0) break;
    }
    return finish(g_RndCount > before ? 0 : -1);
}
