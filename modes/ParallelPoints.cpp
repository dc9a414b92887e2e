// The base line of the parallel tool, picked point by point, and the points
// made along the line parallel to it.

#include "app/StoreEdits.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/PointHeight.h"
#include "app/PlaneGeometry.h"
#include "app/StartValues.h"
#include "app/EditPoint.h"
#include "modes/ModeBase.h"
#include "app/PickLists.h"
#include "platform/afx/Afx.h"
#include "platform/res/Resources.h"
#include "render/Picking.h"
#include "tin/TinHeight.h"
#include "app/UnsavedParts.h"
#include "app/ViewRequests.h"
#include "ui/PointInputSettings.h"
#include "ui/Progress.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr UINT IDS_CONFIRM_KEEP = 5390;          // "よろしいですか"
constexpr UINT IDS_NO_POINT_MEMORY = 5394;       // "ランダムデータのメモリ確保に失敗しました。"
constexpr int32_t REDRAW_PICK_ADDED = 1;         // g_RedrawFlags after a pick was added
constexpr int32_t REDRAW_PICK_TAKEN_BACK = 5;
constexpr double OFFSET_TOL = 0.001;             // OffsetSegment tolerance of the offset line
constexpr double STATION_END_TOL = 0.001;        // stations this close to a segment end make no point

// The points of the base line, or none when g_PickList2 names a point that
// does not exist.
std::vector<int32_t> BaseLine()
{
    const int32_t m = g_PickList2[0];
    if (m < 2 || m > PICK_LIST2_ENTRIES - 2 || !g_RndPoints) return {};
    std::vector<int32_t> base(g_PickList2 + 1, g_PickList2 + 1 + m);
    for (int32_t p : base)
        if (p < 1 || p > g_RndCount) return {};
    return base;
}

struct NewPoint {
    double X, Y, Z;
    bool chain;   // one of the offset vertices that form g_PickList
};

// The new points of one call, computed before any is stored, so that the
// array grows once and a failure leaves the store as it was.
class CParallelPlan {
public:
    CParallelPlan(int zMethod, double dz, double z, double slope) : m_ZMethod(zMethod), m_Dz(dz), m_Z(z), m_Slope(slope) {}

    // Elevation of an offset vertex at (X, Y) from its base point's elevation, for an offset a.
    // A base point without a height (zb NaN) gives NaN, no height, unless the TIN gives one.
    double VertexZ(double X, double Y, double zb, double a) const
    {
        switch (m_ZMethod) {
        case PARALLEL_Z_GIVEN: return m_Z;
        case PARALLEL_Z_TIN: return TinZ(X, Y, zb + m_Dz);
        case PARALLEL_Z_SLOPE: return std::fabs(a) * m_Slope / 100.0 + zb;
        default: return zb + m_Dz;
        }
    }
    // Elevation of a point between two vertices, lerp interpolated between theirs.
    double StationZ(double X, double Y, double lerp) const
    {
        if (m_ZMethod == PARALLEL_Z_GIVEN) return m_Z;
        if (m_ZMethod == PARALLEL_Z_TIN) return TinZ(X, Y, lerp);
        return lerp;
    }
    // False once more than PARALLEL_MAX_NEW_POINTS would be made.
    bool Add(double X, double Y, double Z, bool chain)
    {
        if (static_cast<int32_t>(m_Points.size()) >= PARALLEL_MAX_NEW_POINTS) return false;
        m_Points.push_back({X, Y, Z, chain});
        return true;
    }
    const std::vector<NewPoint>& Points() const { return m_Points; }

private:
    static double TinZ(double X, double Y, double outside)
    {
        double z = outside;
        TinFindTriangleZ(X, Y, g_RndPoints, g_TriLines, g_TriLineCount, &z, nullptr);
        return z;
    }

    int m_ZMethod;
    double m_Dz, m_Z, m_Slope;
    std::vector<NewPoint> m_Points;
};

// Points at every pitch along the path v, the station running on over the
// segment ends; none within STATION_END_TOL of an end.
bool AddStationPoints(CParallelPlan& plan, const std::vector<double>& vx, const std::vector<double>& vy,
                      const std::vector<double>& vz, double pitch)
{
    double station = pitch, start = 0.0;
    for (size_t k = 0; k + 1 < vx.size(); ++k) {
        const double dx = vx[k + 1] - vx[k], dy = vy[k + 1] - vy[k];
        const double length = std::sqrt(dx * dx + dy * dy);
        for (; station < start + length; station += pitch) {
            const double t = station - start;
            if (t <= STATION_END_TOL || t >= length - STATION_END_TOL) continue;
            const double f = t / length;
            const double X = vx[k] + dx * f, Y = vy[k] + dy * f;
            if (!plan.Add(X, Y, plan.StationZ(X, Y, vz[k] + (vz[k + 1] - vz[k]) * f), false)) return false;
        }
        start += length;
    }
    return true;
}

// The planned points behind the last one, counted at once, with the new-point
// name and flags (a point with no height, NaN, is stored without one); the
// offset vertices also into g_PickList. Returns how many have no height.
int32_t StorePoints(const std::vector<NewPoint>& points)
{
    int32_t withoutHeight = 0;
    for (const NewPoint& np : points) {
        const int32_t n = g_RndCount + 1;
        stRndPoint& p = g_RndPoints[n];
        ClearRndPoint(&p);
        p.X = np.X;
        p.Y = np.Y;
        if (!SetNewPointHeight(p, np.Z, g_NewPointFlag1)) ++withoutHeight;
        std::memcpy(p.name, g_NewPointName, sizeof(p.name));
        p.flag3 = g_NewPointFlag3;
        g_RndCount = n;
        if (np.chain && g_PickList[0] < PICK_LIST_ENTRIES - 2) {
            const int32_t k = ++g_PickList[0];
            g_PickList[k] = n;
            g_PickList[k + 1] = 0;
            p.state |= RND_STATE_PICK1;
        }
    }
    WriteRndEndRecord(g_RndPoints, g_RndCount);
    if (!points.empty()) MarkModified(DATA_PART_POINTS);
    return withoutHeight;
}

} // namespace

void PickPolylinePoint(unsigned flags, int x, int y)
{
    if (g_ProgressHwnd || (flags & (MK_SHIFT | MK_CONTROL)) || GetKeyState(VK_MENU) < 0) return;
    const int32_t p = PickNearestPoint(x, y, MODE_PICK_RADIUS2);
    if (p == 0) return;
    const int32_t n = g_PickList2[0];
    if (g_RndPoints[p].state & RND_STATE_PICK2) {
        if (n > 0 && g_PickList2[n] == p) {
            g_RedrawFlags = REDRAW_PICK_TAKEN_BACK;
            const int32_t saved = g_RndEditMode;
            g_RndEditMode = RND_EDIT_PICK2_CHAINS[0];   // the take-back of the g_PickList2 chains
            const int32_t tri = g_TriEditMode;
            g_TriEditMode = 0;
            StepBackPick();
            g_RndEditMode = saved;
            g_TriEditMode = tri;
        }
        return;
    }
    if (n >= PICK_LIST2_ENTRIES - 2) return;
    g_RedrawFlags = REDRAW_PICK_ADDED;
    if (n == 0) g_PickPointA = p;
    g_PickList2[0] = n + 1;
    g_PickList2[n + 1] = p;
    g_PickList2[n + 2] = 0;
    g_RndPoints[p].state |= RND_STATE_PICK2;
}

bool AddParallelPoints(double offset, int method, int divisions, double spacing, int zMethod, double dz, double z,
                       double slope, int both)
{
    const std::vector<int32_t> base = BaseLine();
    if (base.empty()) return false;
    const size_t m = base.size();
    // A height by difference or gradient needs every base point's height.
    if (zMethod == PARALLEL_Z_DIFFERENCE || zMethod == PARALLEL_Z_SLOPE) {
        std::vector<int32_t> numbered(1, static_cast<int32_t>(m));
        numbered.insert(numbered.end(), base.begin(), base.end());
        if (const int32_t k = FirstPointWithoutHeight(g_RndPoints, g_RndCount, numbered.data(), numbered[0])) {
            AfxMessageBox(NoHeightToBuildOnText("", k, "指定標高 か 三角網から計算").c_str(), MB_OK | MB_ICONINFORMATION);
            return false;
        }
    }
    std::vector<double> bx(m), by(m), bz(m);
    double length = 0.0;
    for (size_t k = 0; k < m; ++k) {
        const stRndPoint& p = g_RndPoints[base[k]];
        bx[k] = p.X;
        by[k] = p.Y;
        // NaN for a point without a height: the points made from it get none.
        bz[k] = RndPointWithoutHeight(p) ? std::numeric_limits<double>::quiet_NaN() : p.Z;
        if (k > 0) length += std::hypot(bx[k] - bx[k - 1], by[k] - by[k - 1]);
    }
    double pitch = method == PARALLEL_DIVISIONS ? length / (divisions + 1.0) : method == PARALLEL_SPACING ? spacing : 0.0;
    if (!(pitch >= PARALLEL_MIN_OFFSET)) pitch = 0.0;
    const bool twoSides = both == 1 && std::fabs(offset) > PARALLEL_MIN_OFFSET;
    const double passes[2] = {twoSides ? std::fabs(offset) : offset, -std::fabs(offset)};
    const int passCount = twoSides ? 2 : 1;

    // The offset line of each pass; more points than PARALLEL_MAX_NEW_POINTS are
    // refused before any is computed.
    struct Pass {
        double a;
        std::vector<double> x, y;
        bool shifted;
    };
    std::vector<Pass> runs;
    double expected = 0.0;
    for (int pass = 0; pass < passCount; ++pass) {
        Pass r{passes[pass], bx, by, std::fabs(passes[pass]) >= PARALLEL_MIN_OFFSET};
        // The offset sense of OffsetSegment is mirrored on the map (X north, Y east).
        if (r.shifted) OffsetPolyline(bx.data(), by.data(), static_cast<int>(m), -r.a, OFFSET_TOL, r.x.data(), r.y.data());
        expected += r.shifted ? static_cast<double>(m) : 0.0;
        for (size_t k = 0; pitch > 0.0 && k + 1 < m; ++k)
            expected += std::hypot(r.x[k + 1] - r.x[k], r.y[k + 1] - r.y[k]) / pitch + 1.0;
        runs.push_back(std::move(r));
    }
    CParallelPlan plan(zMethod, dz, z, slope);
    bool ok = expected <= PARALLEL_MAX_NEW_POINTS;
    for (size_t pass = 0; pass < runs.size() && ok; ++pass) {
        const Pass& r = runs[pass];
        std::vector<double> vz(m);
        for (size_t k = 0; k < m; ++k) vz[k] = plan.VertexZ(r.x[k], r.y[k], bz[k], r.a);
        for (size_t k = 0; r.shifted && k < m && ok; ++k) ok = plan.Add(r.x[k], r.y[k], vz[k], both == 0);
        if (ok && pitch > 0.0) ok = AddStationPoints(plan, r.x, r.y, vz, pitch);
    }
    const auto added = static_cast<int32_t>(plan.Points().size());
    if (!ok || EnsureRndRoomFor(added) != 0) {
        AfxMessageBox(IDS_NO_POINT_MEMORY, MB_OK | MB_ICONERROR);
        return false;
    }
    ClearPointSelection();
    const int32_t firstNew = g_RndCount + 1;
    const int32_t withoutHeight = StorePoints(plan.Points());
    g_TakeBackCount = -added;
    if (added == 0) return false;
    RedrawMainViewFull();
    const std::string question = MadeWithoutHeightNote(withoutHeight) + LoadStringOrEmpty(IDS_CONFIRM_KEEP);
    if (AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES) return true;
    // No: the points go again, with the end mark behind the kept ones; nothing is
    // left to take back.
    g_RndCount = firstNew - 1;
    WriteRndEndRecord(g_RndPoints, g_RndCount);
    g_TakeBackCount = 0;
    ClearPointSelection();
    RedrawMainViewFull();
    return false;
}
