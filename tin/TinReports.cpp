#include "tin/TinReports.h"

#include "app/BusyWindows.h"
#include "app/DataStore.h"
#include "app/PlaneGeometry.h"
#include "app/Report.h"
#include "app/TextHelpers.h"
#include "exchange/ExportFile.h"
#include "platform/base/CString.h"
#include "platform/res/Resources.h"
#include "tin/LineTriangleIndex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

constexpr UINT IDS_VOLUME_TITLE = 5000;         // "---  体積計算表  ---"
constexpr UINT IDS_SURFACE_TITLE = 5001;        // "---  表面積計算表  ---"
constexpr UINT IDS_HORIZONTAL_TITLE = 5002;     // "---  水平面積計算表  ---"
constexpr UINT IDS_VOLUME_TOTALS = 5003;        // "    CA体積 =%%.%dlf ..."
constexpr UINT IDS_AREA_TOTAL = 5011;           // "    合計 =%%15.%dlf"
constexpr UINT IDS_SURFACE_HEADING = 5097;
constexpr UINT IDS_HORIZONTAL_HEADING = 5098;
constexpr UINT IDS_VOLUME_HEADING = 5099;
constexpr UINT IDS_FILE_NOT_CREATED = 5336;     // "ファイルが作成できませんでした。"
constexpr UINT IDS_NO_MEMORY = 5386;            // "メモリ不足で実行できません。"

constexpr int PROGRESS_BAR_PERCENT = 40;
constexpr int MAX_DECIMALS = 15;                // wider requests are written with this many
constexpr double AREA_TOL = 1e-6;               // plan area routine: shorter bases and heights
constexpr double PLANE_TOL = 0.001;             // datum plane and side crossings
constexpr double PLANE_PARALLEL_TOL = 1e-6;
constexpr double SIDE_POSITION_TOL = 0.001;     // a crossing this near a side lies on it
constexpr double BOWTIE_TOL = 1e-5;

// List formats; "%%" templates take the number of decimals. The name has
// LIST_NAME_COLUMNS columns.
constexpr int LIST_NAME_COLUMNS = 8;
constexpr const char* VOLUME_POINT_FORMAT = "%8s %12.3lf %12.3lf %12.3lf %12.3lf\n";
constexpr const char* AREA_POINT_FORMAT = "%8s %12.3lf %12.3lf %12.3lf\n";
constexpr const char* VOLUME_LINE_TEMPLATE =
    "                                                             %%12.%dlf %%12.%dlf\n";
constexpr const char* AREA_LINE_TEMPLATE = "                                              %%15.%dlf\n";
// Written under the totals when they differ from the sum of the listed rows: the
// totals sum the triangles' values before their rounding to the list's decimals.
constexpr char UNROUNDED_TOTALS_NOTE[] = "    （合計は各三角形の値を丸める前に足したものです）\n";
constexpr const char* VOLUME_SEPARATOR =
    "--------------------------------------------------------------------------------------\n";
constexpr const char* AREA_SEPARATOR =
    "----------------------------------------------------------------------------------------\n";

// A "%%...%d..." template with every %d replaced by the decimals.
std::string FillDecimals(const char* tmpl, int decimals)
{
    char buf[512];
    std::snprintf(buf, sizeof(buf), tmpl, decimals, decimals, decimals);
    return buf;
}

struct Polygon {
    double x[8], y[8], z[8];
    int n = 0;
    void Add(double px, double py, double pz)
    {
        if (n == 8) return;
        x[n] = px;
        y[n] = py;
        z[n] = pz;
        ++n;
    }
};

double PlanArea(const double* x, const double* y, int n)
{
    double xs[9], ys[9];
    for (int k = 0; k < n; ++k) {
        xs[k] = x[k];
        ys[k] = y[k];
    }
    xs[n] = x[0];
    ys[n] = y[0];
    double area = 0.0;
    int flag = 1;
    SumTrapezoidArea(xs, ys, n + 1, &area, &flag);
    return area;
}

// Prism over triangle (i, j, k) of the polygon: mean height over DL times plan area.
double Prism(const Polygon& p, int i, int j, int k, double DL)
{
    const double x[3] = {p.x[i], p.x[j], p.x[k]}, y[3] = {p.y[i], p.y[j], p.y[k]};
    return (p.z[i] + p.z[j] + p.z[k] - 3.0 * DL) * PlanArea(x, y, 3) / 3.0;
}

// Prisms of a part of a cut triangle. Four points whose sides 1-4 and 2-3 cross
// are a bow-tie: points 3 and 4 change places first.
double PolygonVolume(Polygon p, double DL)
{
    if (p.n < 3) return 0.0;
    if (p.n == 3) return (p.z[0] + p.z[1] + p.z[2] - 3.0 * DL) * PlanArea(p.x, p.y, 3) / 3.0;
    if (p.n == 4) {
        double cx, cy;
        int miss = 1;
        IntersectSegments(p.x[0], p.y[0], p.x[3], p.y[3], p.x[1], p.y[1], p.x[2], p.y[2], 0, BOWTIE_TOL, BOWTIE_TOL,
                          &cx, &cy, &miss);
        if (miss == 0) {
            std::swap(p.x[2], p.x[3]);
            std::swap(p.y[2], p.y[3]);
            std::swap(p.z[2], p.z[3]);
        }
    }
    double v = 0.0;
    for (int k = 1; k + 1 < p.n; ++k) v += Prism(p, 0, k, k + 1, DL);
    return v;
}

// The plane z = DL as a x + b y + c z + d = 0.
bool DatumPlane(double DL, double plane[4])
{
    const double x[3] = {0.0, 1.0, 0.0}, y[3] = {0.0, 0.0, 1.0}, z[3] = {DL, DL, DL};
    return CalcTrianglePlane(x, y, z, PLANE_TOL, PLANE_PARALLEL_TOL, &plane[0], &plane[1], &plane[2], &plane[3]) ==
           GEO_DONE;
}

bool VolumeAtLevel(const double x[3], const double y[3], const double z[3], double DL, const double plane[4],
                   double* area, double* above, double* below)
{
    *area = *above = *below = 0.0;
    double a = 0.0;
    if (CalcTriangleArea2D(x[0], y[0], x[1], y[1], x[2], y[2], AREA_TOL, &a) != GEO_DONE) return false;
    *area = a;
    int up = 0, down = 0;
    for (int k = 0; k < 3; ++k) {
        up += z[k] > DL;
        down += z[k] < DL;
    }
    if (!up || !down) {
        const double v = (z[0] + z[1] + z[2] - 3.0 * DL) * a / 3.0;
        (v < 0.0 ? *below : *above) = v;
        return true;
    }
    // Cut along z = DL: the vertices on each side in the order start, end, right
    // apex, then the crossings of the sides start-end, end-apex, apex-start.
    Polygon upper, lower;
    for (int k = 0; k < 3; ++k) {
        if (z[k] > DL) upper.Add(x[k], y[k], z[k]);
        if (z[k] < DL) lower.Add(x[k], y[k], z[k]);
    }
    for (int k = 0; k < 3; ++k) {
        const int n = (k + 1) % 3;
        // A side with both ends on one side of the level is met by its line only
        // outside the side, though within SIDE_POSITION_TOL of an end when that end
        // lies a hair off the level: such a crossing would add a false corner.
        if ((z[k] > DL && z[n] > DL) || (z[k] < DL && z[n] < DL)) continue;
        const double p1[3] = {x[k], y[k], z[k]}, p2[3] = {x[n], y[n], z[n]};
        double hit[3];
        if (IntersectLineWithPlane(p1, p2, plane, PLANE_TOL, PLANE_PARALLEL_TOL, hit) != GEO_DONE) continue;
        double dist, footX, footY;
        int position = SEG_POS_OUTSIDE;
        DistPointToSegment(x[k], y[k], x[n], y[n], hit[0], hit[1], SIDE_POSITION_TOL, &dist, &footX, &footY,
                           &position);
        if (position == SEG_POS_OUTSIDE) continue;
        upper.Add(hit[0], hit[1], hit[2]);
        lower.Add(hit[0], hit[1], hit[2]);
    }
    *above = PolygonVolume(upper, DL);
    *below = PolygonVolume(lower, DL);
    return true;
}

// The owner flags of the lines: which triangles count.
struct ReportTriangles {
    std::unique_ptr<uint8_t[]> owners;
    explicit operator bool() const { return static_cast<bool>(owners); }
};

// Corners of line i's triangle when it counts in a report: with holesOnly only
// a triangle in a hole (not ground by IsGroundTriangle).
bool ReportTriangle(const stRndPoint* points, int32_t pointCount, const stTriLine* lines, int32_t i,
                    const ReportTriangles& triangles, int holesOnly, const stRndPoint* corner[3])
{
    if (!triangles.owners[i]) return false;
    const stTriLine& l = lines[i];
    const int32_t v[3] = {l.start, l.end, l.right};
    for (int k = 0; k < 3; ++k) {
        const int32_t p = TriPoint(v[k]);
        if (v[k] == TRI_NO_SIDE || p < 1 || p > pointCount) return false;
        corner[k] = &points[p];
    }
    return !holesOnly || !IsGroundTriangle(l, pointCount);
}

void Coordinates(const stRndPoint* corner[3], double x[3], double y[3], double z[3])
{
    for (int k = 0; k < 3; ++k) {
        x[k] = corner[k]->X;
        y[k] = corner[k]->Y;
        z[k] = corner[k]->Z;
    }
}

ReportTriangles FindReportTriangles(const stTriLine* lines, int32_t lineCount, int32_t pointCount)
{
    ReportTriangles t;
    t.owners.reset(new (std::nothrow) uint8_t[std::max(lineCount, 0) + 16]);
    if (!t || !BuildLineTriangleIndex(lines, lineCount, pointCount, nullptr, nullptr, t.owners.get())) return {};
    return t;
}

// The state of the document while a report runs: the progress bar in the status
// bar, the wait cursor and the main window disabled; all undone at the end.
std::unique_ptr<ProgressFeedback> StartReportBusy(uint64_t maximum)
{
    std::unique_ptr<ProgressFeedback> busy =
        StartLockedBarFeedback("", PROGRESS_BAR_PERCENT, maximum, BAR_COLOR_DEFAULT, g_ProgressHwnd);
    // A progress window opened for the report shows before the first triangles.
    if (g_ProgressHwnd) busy->ShowNow();
    return busy;
}

// Opens the list file in out when one is wanted; null (and failed set) when it
// cannot be. The list is written beside a file of that name, which it replaces
// only when the report is done and the list written whole.
FILE* OpenList(int32_t writeList, const char* path, CExportFile* out, bool* failed)
{
    *failed = false;
    if (!writeList) return nullptr;
    *failed = !out->Open(path, "wt");
    return out->Stream();
}

// Puts the list in place when the report is done and shows what went wrong;
// the report's result.
int FinishReport(int result, CExportFile* out, bool openFailed, const char* path)
{
    if (out->Stream() && result == TIN_REPORT_DONE && !out->Close()) result = TIN_REPORT_LIST_FAILED;
    if (openFailed && result == TIN_REPORT_DONE) result = TIN_REPORT_LIST_FAILED;
    if (result == TIN_REPORT_NO_MEMORY) {
        ReportMessage(LoadStringOrEmpty(IDS_NO_MEMORY), MB_ICONERROR);
    } else if (result == TIN_REPORT_LIST_FAILED) {
        CString text;
        text.Format("%s\n%s", LoadStringOrEmpty(IDS_FILE_NOT_CREATED), path ? path : "");
        ReportMessage(text, MB_ICONERROR);
    }
    return result;
}

// A point's name for its list columns: a name of more bytes is cut before a
// double-byte character that would not fit whole.
std::string ListName(const stRndPoint& p)
{
    return SjisCut(std::string_view(p.name, strnlen(p.name, RND_NAME_BYTES)), LIST_NAME_COLUMNS);
}

} // namespace

// ---- One triangle ------------------------------------------------------------

bool TriangleVolumeAtLevel(const double x[3], const double y[3], const double z[3], double DL, double* area,
                           double* above, double* below)
{
    double plane[4];
    if (!DatumPlane(DL, plane)) {
        *area = *above = *below = 0.0;
        return false;
    }
    return VolumeAtLevel(x, y, z, DL, plane, area, above, below);
}

bool TriangleArea(const double x[3], const double y[3], const double z[3], int surface, double* area)
{
    *area = 0.0;
    double side[3];
    for (int k = 0; k < 3; ++k) {
        const int n = (k + 1) % 3;
        const double dz = surface == TIN_AREA_SURFACE ? z[n] - z[k] : 0.0;
        side[k] = std::sqrt((x[n] - x[k]) * (x[n] - x[k]) + (y[n] - y[k]) * (y[n] - y[k]) + dz * dz);
    }
    const double s = (side[0] + side[1] + side[2]) / 2.0;
    const double q = s * (s - side[0]) * (s - side[1]) * (s - side[2]);
    if (!(q > 0.0)) return false;
    *area = std::sqrt(q);
    return true;
}

// True when a total written with the given decimals differs from the sum of the
// listed rows, each as written with them.
bool TotalDiffersFromRows(double total, double listedRows, int decimals)
{
    return std::fabs(RoundAsPrinted(total, decimals) - listedRows) > 0.5 * std::pow(10.0, -decimals);
}

// ---- Reports on any TIN ----------------------------------------------------------

int TinVolumeReport(const stRndPoint* points, int32_t pointCount, const stTriLine* lines, int32_t lineCount,
                    int holesOnly, int decimals, FILE* list, double DL, double* above, double* below,
                    ProgressFeedback* pace)
{
    *above = *below = 0.0;
    const ReportTriangles triangles = FindReportTriangles(lines, lineCount, pointCount);
    double plane[4];
    if (!triangles || !DatumPlane(DL, plane)) return TIN_REPORT_NO_MEMORY;
    decimals = std::clamp(decimals, 0, MAX_DECIMALS);
    const std::string lineFormat = FillDecimals(VOLUME_LINE_TEMPLATE, decimals);
    if (list) {
        std::fputs("\n", list);
        std::fputs(LoadStringOrEmpty(IDS_VOLUME_TITLE), list);
        std::fprintf(list, "  DL=%.3lf\n", DL);
        std::fputs("\n", list);
        std::fputs(LoadStringOrEmpty(IDS_VOLUME_HEADING), list);
    }
    double listedRows = 0.0;
    for (int32_t i = 1; i <= lineCount; ++i) {
        if (pace) pace->Tick(static_cast<uint64_t>(i));
        const stRndPoint* corner[3];
        if (!ReportTriangle(points, pointCount, lines, i, triangles, holesOnly, corner)) continue;
        double x[3], y[3], z[3], area, up, down;
        Coordinates(corner, x, y, z);
        if (!VolumeAtLevel(x, y, z, DL, plane, &area, &up, &down)) continue;
        *above += up;
        *below += down;
        if (!list) continue;
        for (const stRndPoint* p : corner)
            std::fprintf(list, VOLUME_POINT_FORMAT, ListName(*p).c_str(), p->X, p->Y, p->Z, p->Z - DL);
        std::fprintf(list, lineFormat.c_str(), area, NoNegativeZero(up + down, decimals));
        listedRows += RoundAsPrinted(up + down, decimals);
    }
    if (list) {
        std::fputs(VOLUME_SEPARATOR, list);
        // Sums that round to nothing are written as 0, not -0.000: above and below
        // a level through a balanced TIN differ by rounding alone.
        std::fprintf(list, FillDecimals(LoadStringOrEmpty(IDS_VOLUME_TOTALS), decimals).c_str(),
                     NoNegativeZero(*above, decimals), NoNegativeZero(*below, decimals),
                     NoNegativeZero(*above + *below, decimals));
        if (TotalDiffersFromRows(*above + *below, listedRows, decimals)) std::fputs(UNROUNDED_TOTALS_NOTE, list);
        if (std::ferror(list)) return TIN_REPORT_LIST_FAILED;
    }
    return TIN_REPORT_DONE;
}

int TinAreaReport(const stRndPoint* points, int32_t pointCount, const stTriLine* lines, int32_t lineCount,
                  int holesOnly, int decimals, int surface, FILE* list, double* total, ProgressFeedback* pace)
{
    *total = 0.0;
    const ReportTriangles triangles = FindReportTriangles(lines, lineCount, pointCount);
    if (!triangles) return TIN_REPORT_NO_MEMORY;
    decimals = std::clamp(decimals, 0, MAX_DECIMALS);
    const std::string lineFormat = FillDecimals(AREA_LINE_TEMPLATE, decimals);
    const bool slope = surface == TIN_AREA_SURFACE;
    double listedRows = 0.0;
    if (list) {
        std::fputs("\n", list);
        std::fputs(LoadStringOrEmpty(slope ? IDS_SURFACE_TITLE : IDS_HORIZONTAL_TITLE), list);
        std::fputs("\n", list);
        std::fputs(LoadStringOrEmpty(slope ? IDS_SURFACE_HEADING : IDS_HORIZONTAL_HEADING), list);
    }
    for (int32_t i = 1; i <= lineCount; ++i) {
        if (pace) pace->Tick(static_cast<uint64_t>(i));
        const stRndPoint* corner[3];
        if (!ReportTriangle(points, pointCount, lines, i, triangles, holesOnly, corner)) continue;
        double x[3], y[3], z[3], area;
        Coordinates(corner, x, y, z);
        if (!TriangleArea(x, y, z, surface, &area)) continue;
        *total += area;
        if (!list) continue;
        for (const stRndPoint* p : corner) std::fprintf(list, AREA_POINT_FORMAT, ListName(*p).c_str(), p->X, p->Y, p->Z);
        std::fprintf(list, lineFormat.c_str(), area);
        listedRows += RoundAsPrinted(area, decimals);
    }
    if (list) {
        std::fputs(AREA_SEPARATOR, list);
        std::fprintf(list, FillDecimals(LoadStringOrEmpty(IDS_AREA_TOTAL), decimals).c_str(), *total);
        if (TotalDiffersFromRows(*total, listedRows, decimals)) std::fputs(UNROUNDED_TOTALS_NOTE, list);
        if (std::ferror(list)) return TIN_REPORT_LIST_FAILED;
    }
    return TIN_REPORT_DONE;
}

// ---- Reports on the document's TIN -----------------------------------------------

int CalcTinVolumeReport(int32_t holesOnly, int32_t decimals, int32_t writeList, const char* path, double DL,
                        double* above, double* below)
{
    bool openFailed = false;
    CExportFile out;
    FILE* list = OpenList(writeList, path, &out, &openFailed);
    int result;
    {
        const auto busy = StartReportBusy(static_cast<uint64_t>(std::max(g_TriLineCount, 0)));
        result = TinVolumeReport(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, holesOnly, decimals, list, DL,
                                 above, below, busy.get());
    }
    return FinishReport(result, &out, openFailed, path);
}

int CalcTinAreaReport(int32_t holesOnly, int32_t decimals, int32_t surface, int32_t writeList, const char* path,
                      double* total)
{
    bool openFailed = false;
    CExportFile out;
    FILE* list = OpenList(writeList, path, &out, &openFailed);
    int result;
    {
        const auto busy = StartReportBusy(static_cast<uint64_t>(std::max(g_TriLineCount, 0)));
        result = TinAreaReport(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, holesOnly, decimals, surface,
                               list, total, busy.get());
    }
    return FinishReport(result, &out, openFailed, path);
}
