// What the surface exports share (run object, surface kinds, header clock) and
// the binary STL writer.

#include "exchange/SurfaceExport.h"

#include "app/BusyWindows.h"
#include "app/DataStore.h"
#include "app/Feedback.h"
#include "app/Report.h"
#include "app/StartValues.h"
#include "app/ViewRequests.h"
#include "contour/ElevColorParams.h"
#include "exchange/ExportFile.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/FileStream.h"
#include "platform/res/Resources.h"
#include "render/PointColors.h"
#include "tin/LineTriangleIndex.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <new>

namespace {

constexpr UINT IDS_NO_MEMORY_1 = 5385;   // "メモリ確保に失敗しました。(1)"
constexpr char OPEN_FAILED[] = "ファイル '%s' を書き込み用に開けませんでした。";
constexpr char NOT_WRITTEN[] = "ファイル '%s' を書き終えられなかったため、削除しました。";
constexpr char STL_BAR_TEXT[] = "STLファイル保存中... ";
constexpr char STL_ROUNDED[] =
    "ファイル '%s' を保存しました。\nSTL は座標を 32 ビット浮動小数点で持つため、"
    "この位置の座標は最大 %.3f m 丸められています。\n座標を正しく渡すには OBJ 形式か DirectX 形式をお使いください。";
constexpr double STL_ROUNDING_SHOWN = 0.0005;   // metres: from here a coordinate no longer reads the same to the mm
constexpr int BAR_PERCENT = 40;
constexpr size_t SINK_BYTES = size_t{1} << 20;
constexpr size_t PRINTF_ROOM = 1024;

constexpr size_t STL_HEADER_BYTES = 80;
constexpr size_t STL_FACET_BYTES = 50;

bool s_TimeFixed = false;
std::tm s_FixedTime{};

struct Vec3 {
    double x, y, z;
};

// File axes: x easting, y northing, z elevation.
inline Vec3 FileAxes(const stRndPoint& p, double z) { return {p.Y, p.X, z}; }

inline void PutFloat(unsigned char* at, double v)
{
    const float f = static_cast<float>(v);
    std::memcpy(at, &f, 4);
}

// One 50-byte facet: unit normal of (v2 - v1) x (v3 - v1), the corners, attribute 0.
inline void PutFacet(unsigned char* at, const Vec3& a, const Vec3& b, const Vec3& c)
{
    static constexpr double UP[3] = {0.0, 0.0, 1.0};
    const double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const double w[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
    double n[3];
    UnitCross(u, w, UP, n);
    const double v[12] = {n[0], n[1], n[2], a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z};
    for (int k = 0; k < 12; ++k) PutFloat(at + 4 * k, v[k]);
    at[48] = 0;
    at[49] = 0;
}

inline bool IsPointNumber(int32_t i, int32_t count) { return i >= 1 && i <= count; }

inline double FloatRounding(double v) { return std::fabs(static_cast<double>(static_cast<float>(v)) - v); }
inline double FloatRounding(const stRndPoint& p) { return std::max({FloatRounding(p.X), FloatRounding(p.Y), FloatRounding(p.Z)}); }

// A wall needs an outline line with two real end points; a damaged line gets none.
inline bool HasWall(const stTriLine& line, int32_t pointCount, bool walls)
{
    return walls && line.left == TRI_NO_SIDE && IsPointNumber(TriPoint(line.start), pointCount) &&
           IsPointNumber(TriPoint(line.end), pointCount);
}

} // namespace

// ---- Surface kinds and levels ----------------------------------------------

int SurfaceKind(const stRndPoint& a, const stRndPoint& b, const stRndPoint& c)
{
    return ClassColorIndex(PointClass(a.name) | PointClass(b.name) | PointClass(c.name));
}

uint32_t SurfaceKindColor(int kind)
{
    if (kind < 0 || kind >= SURFACE_KINDS) kind = SURFACE_GROUND;
    return g_ElevColorParams.BirdsEyeColors[kind] & 0xFFFFFFu;
}

double DataZMin() { return g_ElevColorParams.DataMinZ; }
double DataZMax() { return g_ElevColorParams.DataMaxZ; }

std::tm ExportLocalTime()
{
    if (s_TimeFixed) return s_FixedTime;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

void SetExportLocalTimeForTesting(const std::tm* fixed)
{
    s_TimeFixed = fixed != nullptr;
    if (fixed) s_FixedTime = *fixed;
}

// ---- Buffered output -------------------------------------------------------

CExportSink::CExportSink(FILE* fp) : m_fp(fp), m_buffer(SINK_BYTES) {}

bool CExportSink::Flush()
{
    if (m_used > 0 && !m_failed && std::fwrite(m_buffer.data(), 1, m_used, m_fp) != m_used) m_failed = true;
    m_used = 0;
    return !m_failed;
}

char* CExportSink::Reserve(size_t n)
{
    if (m_buffer.size() - m_used < n) {
        Flush();
        if (m_buffer.size() < n) m_buffer.resize(n);
    }
    return m_buffer.data() + m_used;
}

void CExportSink::Put(const void* bytes, size_t n)
{
    std::memcpy(Reserve(n), bytes, n);
    m_used += n;
}

void CExportSink::Printf(const char* format, ...)
{
    char* at = Reserve(PRINTF_ROOM);
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(at, PRINTF_ROOM, format, args);
    va_end(args);
    if (n < 0) {
        m_failed = true;
        return;
    }
    if (static_cast<size_t>(n) >= PRINTF_ROOM) {
        // A line longer than the room (a long file name): print it again into room enough.
        at = Reserve(static_cast<size_t>(n) + 1);
        va_start(args, format);
        std::vsnprintf(at, static_cast<size_t>(n) + 1, format, args);
        va_end(args);
    }
    m_used += static_cast<size_t>(n);
}

// ---- The run of one export -------------------------------------------------

void EndExportProgress()
{
    ShowWaitCursor(false);
    LockMainFrame(false);
    ShowStatusText("");
}

CSurfaceExportRun::CSurfaceExportRun(const char* path, const char* mode, SurfaceExportBar bar) : m_makeBar(bar)
{
    std::snprintf(m_path, sizeof(m_path), "%s", path);
    // Written beside the target and put in place by Finish: a run that fails
    // or is cancelled leaves an earlier file of the name as it was.
    m_file = std::make_unique<CExportFile>();
    if (m_file->Open(path, mode)) m_fp = m_file->Stream();
    if (!m_fp) {
        m_file.reset();
        CString text;
        text.Format(OPEN_FAILED, path);
        ReportMessage(text, MB_OK | MB_ICONERROR);
        return;
    }
    m_sink = std::make_unique<CExportSink>(m_fp);
}

CSurfaceExportRun::~CSurfaceExportRun()
{
    if (m_fp) CloseAndRemove();
    m_bar.reset();
    m_owners.reset();
    if (m_busy) EndExportProgress();
}

bool CSurfaceExportRun::Begin(const char* barText, uint64_t maximum)
{
    m_busy = true;
    ShowWaitCursor(true);
    LockMainFrame(true);
    const int32_t lines = g_TriLineCount > 0 ? g_TriLineCount : 0;
    m_owners.reset(new (std::nothrow) uint8_t[static_cast<size_t>(lines) + 16]);
    // The flags are only trusted when they were built: without its work memory
    // the index writes nothing, and stale bytes would make up triangles.
    if (!m_owners || (lines > 0 && !BuildLineTriangleIndex(g_TriLines, lines, g_RndCount, nullptr, nullptr,
                                                           m_owners.get()))) {
        m_owners.reset();
        ReportMessage(LoadStringOrEmpty(IDS_NO_MEMORY_1), MB_OK | MB_ICONERROR);
        return false;
    }
    if (lines == 0) m_owners[0] = 0;
    if (m_makeBar) m_bar = m_makeBar(barText, BAR_PERCENT, maximum);
    return true;
}

bool CSurfaceExportRun::Tick(uint64_t position) { return m_bar && m_bar->Tick(position); }

bool CSurfaceExportRun::EscapeHeld() const { return m_bar && m_bar->AbortKey(VK_ESCAPE); }

void CSurfaceExportRun::CloseAndRemove()
{
    m_fp = nullptr;
    m_file.reset();
}

void CSurfaceExportRun::Discard()
{
    if (m_fp) CloseAndRemove();
}

int CSurfaceExportRun::Finish()
{
    if (!m_fp) return -1;
    const bool flushed = m_sink->Flush();
    m_fp = nullptr;
    if (flushed && m_file->Close()) {
        m_file.reset();
        return 1;
    }
    m_file.reset();
    CString text;
    text.Format(NOT_WRITTEN, m_path);
    ReportMessage(text, MB_OK | MB_ICONERROR);
    return -1;
}

// ---- STL ---------------------------------------------------------------------

int StlLineFacets(const stRndPoint* points, int32_t pointCount, const stTriLine& line, bool owner, bool walls,
                  double base, unsigned char* out)
{
    int n = 0;
    const int32_t s = TriPoint(line.start), e = TriPoint(line.end);
    if (owner) {
        const stRndPoint& a = points[s];
        const stRndPoint& b = points[e];
        const stRndPoint& c = points[TriPoint(line.right)];
        PutFacet(out, FileAxes(a, a.Z), FileAxes(b, b.Z), FileAxes(c, c.Z));
        ++n;
    }
    if (HasWall(line, pointCount, walls)) {
        const stRndPoint& sp = points[s];
        const stRndPoint& ep = points[e];
        const Vec3 S = FileAxes(sp, sp.Z), E = FileAxes(ep, ep.Z);
        const Vec3 S0 = FileAxes(sp, base), E0 = FileAxes(ep, base);
        PutFacet(out + STL_FACET_BYTES * n++, S, S0, E);
        PutFacet(out + STL_FACET_BYTES * n++, E0, E, S0);
    }
    return n;
}

uint32_t StlBlockFacets(const stRndPoint* points, int32_t pointCount, const stTriLine* lines, const uint8_t* owners,
                        int32_t first, int32_t last, bool walls, double base, int threads, unsigned char* out)
{
    const int32_t n = last - first + 1;
    if (n <= 0) return 0;
    // Each line's first facet number, then every line writes its own facets there.
    thread_local std::vector<uint32_t> start;
    start.resize(static_cast<size_t>(n) + 1);
    start[0] = 0;
    for (int32_t k = 0; k < n; ++k) {
        start[k + 1] = start[k] + (owners[first + k] ? 1u : 0u) + (HasWall(lines[first + k], pointCount, walls) ? 2u : 0u);
    }
    const uint32_t* at = start.data();
#pragma omp parallel for num_threads(threads) schedule(static) if (threads > 1)
    for (int32_t k = 0; k < n; ++k)
        StlLineFacets(points, pointCount, lines[first + k], owners[first + k] != 0, walls, base,
                      out + STL_FACET_BYTES * at[k]);
    return start[n];
}

int WriteStlSurface(const char* path, int walls, SurfaceExportBar bar)
{
    if (!g_RndValid || !g_TriValid) return 0;
    CSurfaceExportRun run(path, "wb", bar);
    if (!run.Ok()) return -1;
    const int32_t lines = g_TriLineCount > 0 ? g_TriLineCount : 0;
    if (!run.Begin(STL_BAR_TEXT, static_cast<uint64_t>(lines))) return -1;

    char header[STL_HEADER_BYTES] = {};
    const std::tm t = ExportLocalTime();
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "%Y/%m/%d %H:%M:%S", &t);
    std::snprintf(header, sizeof(header), "# STL file Generated by Terrava (%s)", stamp);
    CExportSink& out = run.Out();
    out.Put(header, sizeof(header));
    const uint32_t provisional = static_cast<uint32_t>(lines);
    out.Put(&provisional, 4);

    const double base = WallBaseLevel(DataZMin(), DataZMax());
    const uint8_t* owners = run.Owners();
    const stRndPoint* points = g_RndPoints;
    const stTriLine* tri = g_TriLines;
    uint32_t facets = 0;
    // One thread: the pass is bound by memory, and on a machine busy with other
    // work a team waiting for its slowest member at every block costs far more
    // than it saves (measured: 4 threads several times slower under load).
    const int threads = 1;
    for (int32_t first = 1; first <= lines; first += STL_BLOCK_LINES) {
        const int32_t last = std::min(lines, first + STL_BLOCK_LINES - 1);
        auto* at = reinterpret_cast<unsigned char*>(out.Reserve(3 * STL_FACET_BYTES * static_cast<size_t>(last - first + 1)));
        const uint32_t n = StlBlockFacets(points, g_RndCount, tri, owners, first, last, walls != 0, base, threads, at);
        out.Commit(STL_FACET_BYTES * n);
        facets += n;
        run.Tick(static_cast<uint64_t>(last));
    }
    if (!out.Flush()) return run.Finish();
    // The real count replaces the provisional one.
    if (std::fseek(out.File(), static_cast<long>(STL_HEADER_BYTES), SEEK_SET) != 0) out.Fail();
    out.Put(&facets, 4);
    const int result = run.Finish();
    // Survey coordinates are far from 0: a float holds them to centimetres or
    // worse, which the user is told rather than left to find in the other program.
    const double rounding = result == 1 ? StlLargestRounding(points, g_RndCount, tri, owners, lines, walls != 0, base) : 0;
    if (rounding >= STL_ROUNDING_SHOWN) {
        CString text;
        text.Format(STL_ROUNDED, path, rounding);
        ReportMessage(text, MB_OK | MB_ICONWARNING);
    }
    return result;
}

double StlLargestRounding(const stRndPoint* points, int32_t pointCount, const stTriLine* lines, const uint8_t* owners,
                          int32_t lineCount, bool walls, double base)
{
    double worst = 0;
    for (int32_t i = 1; i <= lineCount; ++i) {
        const stTriLine& line = lines[i];
        const bool wall = HasWall(line, pointCount, walls);
        if (!owners[i] && !wall) continue;
        worst = std::max({worst, FloatRounding(points[TriPoint(line.start)]), FloatRounding(points[TriPoint(line.end)])});
        if (owners[i]) worst = std::max(worst, FloatRounding(points[TriPoint(line.right)]));
        if (wall) worst = std::max(worst, FloatRounding(base));
    }
    return worst;
}
