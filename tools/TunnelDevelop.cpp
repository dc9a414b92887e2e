// Tunnel development; see TunnelDevelop.h.

#include "tools/TunnelDevelop.h"

#include "app/DataStore.h"
#include "app/UnsavedParts.h"
#include "points/BlockDelete.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

constexpr double MIN_PLAN_AXIS = 1e-5;       // base points closer in plan develop nothing
constexpr double ON_AXIS2 = 1e-8;            // squared distance of a point on the two-point axis
constexpr double ON_SEGMENT2 = 1e-12;        // the same for the segments of the polyline axis
constexpr double TINY_LENGTH = 1e-12;
constexpr double TINY_MITRE = 1e-9;
constexpr int32_t PROGRESS_STEP = 65536;     // points between progress calls
constexpr int64_t GRID_MAX_CELLS = 1 << 22;  // cells of the nearest-entry grid at most
constexpr int32_t ALREADY_DOUBLE_FACTOR = 5; // lines per point beyond which a TIN is double-sided
constexpr int32_t TRI_LINE_SPARE = 32;

std::vector<double> g_Backup;   // (count + 1) x {X, Y, Z}; record 0 unused
int32_t g_BackupCount = 0;

struct V2 {
    double x, y;   // X northing, Y easting
};
V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
V2 operator*(double k, V2 a) { return {k * a.x, k * a.y}; }
double Dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
double Cross(V2 a, V2 b) { return a.x * b.y - a.y * b.x; }
double Length(V2 a) { return std::sqrt(Dot(a, a)); }
V2 Normal(V2 u) { return {-u.y, u.x}; }   // left of u; cross(u, Normal(u)) = |u|^2

void MarkOnAxis(stRndPoint& p)
{
    if (p.flag1 == 0) p.flag1 = TUNNEL_INVALID_MARK;
}

void Report(TunnelProgress progress, void* context, int32_t done, int32_t total)
{
    if (progress && (done % PROGRESS_STEP == 0 || done == total)) progress(done, total, context);
}

// The axis frame of the two-point developments: unit axis a, horizontal side s
// (left of the axis in plan) and up vector v, all {X, Y, Z}.
struct AxisFrame {
    double a[3], s[3], v[3];
};

bool MakeFrame(const double* p1, const double* p2, AxisFrame* f)
{
    const double g[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    if (std::hypot(g[0], g[1]) <= MIN_PLAN_AXIS) return false;
    const double len = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
    for (int i = 0; i < 3; ++i) f->a[i] = g[i] / len;
    const double h2 = f->a[0] * f->a[0] + f->a[1] * f->a[1];
    const double u = 1.0 / std::sqrt(h2);
    f->s[0] = -u * f->a[1], f->s[1] = u * f->a[0], f->s[2] = 0;
    f->v[0] = -u * f->a[0] * f->a[2], f->v[1] = -u * f->a[1] * f->a[2], f->v[2] = u * h2;
    return true;
}

double Dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Nearest axis entry in plan (lowest index on a tie) through a uniform grid of
// the entries: rings of cells around the query's cell until no unseen cell can
// hold a nearer entry.
class CAxisGrid {
public:
    CAxisGrid(const stTunnelAxisEntry* axis, int32_t m) : m_Axis(axis)
    {
        double x0 = axis[0].x, x1 = x0, y0 = axis[0].y, y1 = y0, path = 0;
        for (int32_t i = 1; i < m; ++i) {
            x0 = std::min(x0, axis[i].x), x1 = std::max(x1, axis[i].x);
            y0 = std::min(y0, axis[i].y), y1 = std::max(y1, axis[i].y);
            path += std::hypot(axis[i].x - axis[i - 1].x, axis[i].y - axis[i - 1].y);
        }
        const double w = x1 - x0, h = y1 - y0;
        m_Cell = std::max({2.0 * path / std::max(m - 1, 1), std::sqrt(w * h / static_cast<double>(GRID_MAX_CELLS)),
                           std::max(w, h) / 4096.0, TINY_LENGTH});
        m_X0 = x0, m_Y0 = y0;
        m_Nx = static_cast<int32_t>(w / m_Cell) + 1;
        m_Ny = static_cast<int32_t>(h / m_Cell) + 1;
        m_Start.assign(static_cast<size_t>(m_Nx) * m_Ny + 1, 0);
        for (int32_t i = 0; i < m; ++i) ++m_Start[CellOf(axis[i].x, axis[i].y) + 1];
        for (size_t c = 1; c < m_Start.size(); ++c) m_Start[c] += m_Start[c - 1];
        m_Items.resize(static_cast<size_t>(m));
        std::vector<int32_t> fill(m_Start.begin(), m_Start.end() - 1);
        for (int32_t i = 0; i < m; ++i) m_Items[static_cast<size_t>(fill[CellOf(axis[i].x, axis[i].y)]++)] = i;
    }

    int32_t Nearest(double x, double y) const
    {
        const int32_t cx = Index((x - m_X0) / m_Cell, m_Nx);
        const int32_t cy = Index((y - m_Y0) / m_Cell, m_Ny);
        double best = std::numeric_limits<double>::infinity();
        int32_t found = -1;
        for (int32_t r = 0;; ++r) {
            for (int32_t gx = cx - r; gx <= cx + r; ++gx) {
                if (gx < 0 || gx >= m_Nx) continue;
                const bool edgeColumn = gx == cx - r || gx == cx + r;
                for (int32_t gy = cy - r; gy <= cy + r; gy += edgeColumn ? 1 : 2 * r) {
                    if (gy >= 0 && gy < m_Ny) Scan(static_cast<size_t>(gx) * m_Ny + gy, x, y, &best, &found);
                    if (r == 0) break;
                }
            }
            // The cells not yet seen lie beyond the square of rings 0..r.
            double bound = std::numeric_limits<double>::infinity();
            if (cx - r > 0) bound = std::min(bound, std::max(0.0, x - (m_X0 + (cx - r) * m_Cell)));
            if (cx + r < m_Nx - 1) bound = std::min(bound, std::max(0.0, m_X0 + (cx + r + 1) * m_Cell - x));
            if (cy - r > 0) bound = std::min(bound, std::max(0.0, y - (m_Y0 + (cy - r) * m_Cell)));
            if (cy + r < m_Ny - 1) bound = std::min(bound, std::max(0.0, m_Y0 + (cy + r + 1) * m_Cell - y));
            if (!std::isfinite(bound) || best < bound * bound) return found;
        }
    }

private:
    // Cell index of a coordinate in cell units, kept inside 0..n-1 (also far away or NaN).
    static int32_t Index(double c, int32_t n)
    {
        return c >= 0 ? static_cast<int32_t>(std::min(std::floor(c), static_cast<double>(n - 1))) : 0;
    }
    size_t CellOf(double x, double y) const
    {
        return static_cast<size_t>(Index((x - m_X0) / m_Cell, m_Nx)) * m_Ny + Index((y - m_Y0) / m_Cell, m_Ny);
    }
    void Scan(size_t cell, double x, double y, double* best, int32_t* found) const
    {
        for (int32_t k = m_Start[cell]; k < m_Start[cell + 1]; ++k) {
            const int32_t i = m_Items[static_cast<size_t>(k)];
            const double dx = m_Axis[i].x - x, dy = m_Axis[i].y - y, d2 = dx * dx + dy * dy;
            if (d2 < *best || (d2 == *best && i < *found)) *best = d2, *found = i;
        }
    }

    const stTunnelAxisEntry* m_Axis;
    double m_X0 = 0, m_Y0 = 0, m_Cell = 1;
    int32_t m_Nx = 1, m_Ny = 1;
    std::vector<int32_t> m_Start;
    std::vector<int32_t> m_Items;
};

// The cut line at entry j for segment k: the mitre of the corner, or the
// perpendicular at the ends and where the mitre is undefined, oriented so that
// cross(u_k, c) >= 0.
V2 CutLine(const std::vector<V2>& u, int32_t j, int32_t k, int32_t m)
{
    V2 c = Normal(u[static_cast<size_t>(k)]);
    if (j > 0 && j < m - 1) {
        const V2 mitre = u[static_cast<size_t>(j)] - u[static_cast<size_t>(j - 1)];
        const double len = Length(mitre);
        if (len > TINY_MITRE) c = (1.0 / len) * mitre;
    }
    if (Cross(u[static_cast<size_t>(k)], c) < 0) c = -1.0 * c;
    return c;
}

// What placing a point on axis segment k takes, the same for all its points:
// its cut lines at both ends (CutLine) with their crosses with the segment's
// direction, placeable only when the segment has a length and both crosses
// are above TINY_LENGTH; and the straightened segment in 3D with the entries'
// elevations: its start s0 and first elevation z0, plan direction h, unit axis
// a inclined by the elevations and the up vector square to it.
struct SegmentFrame {
    V2 cs, ce;
    double crossS = 0, crossE = 0;
    bool placeable = false;
    V2 s0, h;
    double z0 = 0;
    double a[3] = {0, 0, 0}, up[3] = {0, 0, 0};
};

SegmentFrame MakeSegmentFrame(const std::vector<V2>& u, const std::vector<double>& len,
                              const std::vector<V2>& straight, const stTunnelAxisEntry* axis, int32_t k, int32_t m)
{
    SegmentFrame f;
    const V2 uk = u[static_cast<size_t>(k)];
    f.cs = CutLine(u, k, k, m), f.ce = CutLine(u, k + 1, k, m);
    f.crossS = Cross(uk, f.cs), f.crossE = Cross(uk, f.ce);
    f.placeable = !(len[static_cast<size_t>(k)] < TINY_LENGTH || f.crossS <= TINY_LENGTH || f.crossE <= TINY_LENGTH);
    f.s0 = straight[static_cast<size_t>(k)];
    const V2 s1 = straight[static_cast<size_t>(k + 1)];
    f.z0 = axis[k].z;
    const double dz = axis[k + 1].z - f.z0;
    const V2 hv = s1 - f.s0;
    const double plan = Length(hv);
    f.h = (1.0 / plan) * hv;
    const double L3 = std::sqrt(plan * plan + dz * dz);
    f.a[0] = hv.x / L3, f.a[1] = hv.y / L3, f.a[2] = dz / L3;
    f.up[0] = -f.h.x * f.a[2], f.up[1] = -f.h.y * f.a[2], f.up[2] = plan / L3;
    return f;
}

} // namespace

// ---- Two-point developments -----------------------------------------------------------------

int DevelopTunnelCylinder(stRndPoint* pts, int32_t count, const double* p1, const double* p2, double width,
                          bool flip, TunnelProgress progress, void* context)
{
    AxisFrame f;
    if (!MakeFrame(p1, p2, &f)) return TUNNEL_DEGENERATE;
    const double k = (flip ? -width : width) / M_PI;
    for (int32_t i = 1; i <= count; ++i) {
        stRndPoint& p = pts[i];
        const double d[3] = {p.X - p1[0], p.Y - p1[1], p.Z - p1[2]};
        const double A = Dot3(d, f.a);
        const double B = Dot3(d, d) - A * A;
        if (B < ON_AXIS2) {
            MarkOnAxis(p);
        } else {
            const double r[3] = {d[0] - A * f.a[0], d[1] - A * f.a[1], d[2] - A * f.a[2]};
            const double lateral = std::atan2(Dot3(r, f.s), Dot3(r, f.v)) * k;
            p.X = p1[0] + A * f.a[0] + lateral * f.s[0];
            p.Y = p1[1] + A * f.a[1] + lateral * f.s[1];
            p.Z = p1[2] + std::sqrt(B);
        }
        Report(progress, context, i, count);
    }
    return TUNNEL_DONE;
}

int DevelopTunnelSphere(stRndPoint* pts, int32_t count, const double* p1, const double* p2, double width, bool flip,
                        double sphereScale, TunnelProgress progress, void* context)
{
    AxisFrame f;
    if (!MakeFrame(p1, p2, &f)) return TUNNEL_DEGENERATE;
    const double w = flip ? -width : width;
    for (int32_t i = 1; i <= count; ++i) {
        stRndPoint& p = pts[i];
        const double d[3] = {p.X - p1[0], p.Y - p1[1], p.Z - p1[2]};
        const double A = Dot3(d, f.a);
        const double B = Dot3(d, d) - A * A;
        if (B < ON_AXIS2) {
            MarkOnAxis(p);
        } else {
            const double F = std::atan2(Dot3(d, f.s), A), I = std::atan2(Dot3(d, f.v), A);
            p.Y = p1[1] + F * w;
            p.X = p1[0] + I * sphereScale;
            p.Z = p1[2] + std::sqrt(B);
        }
        Report(progress, context, i, count);
    }
    return TUNNEL_DONE;
}

// ---- Polyline axis ----------------------------------------------------------------------------

int DevelopTunnelAlongAxis(stRndPoint* pts, int32_t count, const stTunnelAxisEntry* axis, int32_t axisCount,
                           double width, bool flip, TunnelProgress progress, void* context)
{
    const int32_t m = std::min(axisCount, TUNNEL_AXIS_MAX);
    if (m < 2) return TUNNEL_DEGENERATE;
    std::vector<V2> u, straight;
    std::vector<double> len;
    std::vector<int32_t> segment;
    std::vector<SegmentFrame> frames;
    try {
        u.resize(static_cast<size_t>(m));
        len.resize(static_cast<size_t>(m));
        straight.resize(static_cast<size_t>(m));
        segment.resize(static_cast<size_t>(count) + 1);
        frames.reserve(static_cast<size_t>(m - 1));
    } catch (const std::bad_alloc&) {
        return TUNNEL_NO_MEMORY;
    }
    auto E = [&](int32_t k) { return V2{axis[k].x, axis[k].y}; };
    for (int32_t k = 0; k + 1 < m; ++k) {
        const V2 d = E(k + 1) - E(k);
        len[static_cast<size_t>(k)] = Length(d);
        u[static_cast<size_t>(k)] = len[static_cast<size_t>(k)] < TINY_LENGTH ? V2{0, 0} : (1.0 / len[static_cast<size_t>(k)]) * d;
    }
    u[static_cast<size_t>(m - 1)] = u[static_cast<size_t>(m - 2)];
    len[static_cast<size_t>(m - 1)] = len[static_cast<size_t>(m - 2)];
    if (len[0] < TINY_LENGTH) return TUNNEL_DEGENERATE;   // no direction to lay the axis out in
    straight[0] = E(0), straight[1] = E(1);
    for (int32_t k = 2; k < m; ++k) straight[static_cast<size_t>(k)] = straight[static_cast<size_t>(k - 1)] + len[static_cast<size_t>(k - 1)] * u[0];

    // Segment of every point: that of its nearest entry, or the one before at an
    // inner entry when the point lies behind the corner's bisector.
    const CAxisGrid grid(axis, m);
    for (int32_t i = 1; i <= count; ++i) {
        const V2 p{pts[i].X, pts[i].Y};
        const int32_t n = grid.Nearest(p.x, p.y);
        int32_t s = std::clamp(n, 0, m - 2);   // n is -1 only for a point with no finite place
        if (n >= 1 && n <= m - 2 && Dot(p - E(n), u[static_cast<size_t>(n)] + u[static_cast<size_t>(n - 1)]) < 0) s = n - 1;
        segment[static_cast<size_t>(i)] = s;
        Report(progress, context, i, 2 * count);
    }

    // Straightening (plan) and the cylinder about the straightened axis, point by point.
    for (int32_t s = 0; s + 1 < m; ++s) frames.push_back(MakeSegmentFrame(u, len, straight, axis, s, m));
    const V2 n0 = Normal(u[0]);
    const double k = (flip ? -width : width) / M_PI;
    for (int32_t i = 1; i <= count; ++i) {
        stRndPoint& pt = pts[i];
        const int32_t s = segment[static_cast<size_t>(i)];
        const SegmentFrame& f = frames[static_cast<size_t>(s)];
        const V2 us = u[static_cast<size_t>(s)];
        if (!f.placeable) {
            MarkOnAxis(pt);   // a segment without a direction: the point cannot be placed
            Report(progress, context, count + i, 2 * count);
            continue;
        }
        const V2 p{pt.X, pt.Y};
        const double e = Cross(us, p - E(s));
        const V2 S = E(s) + (e / f.crossS) * f.cs;
        const V2 Ee = E(s + 1) + (e / f.crossE) * f.ce;
        const double span = Length(Ee - S);
        const double t = span > TINY_LENGTH ? Dot(p - S, us) * len[static_cast<size_t>(s)] / span : Dot(p - S, us);
        const V2 q = f.s0 + t * u[0] + e * n0;

        // The cylinder about straightened segment s, in 3D with the entries'
        // elevations, as the two-point cylinder about it: the point's foot square
        // to the inclined axis, its angle from the up direction square to the
        // axis, and as elevation its distance from the axis over the first
        // entry's elevation (one base for the whole sheet, as the two-point
        // cylinder's first base point).
        const V2 s0 = f.s0, h = f.h;
        const double* a = f.a;
        const double* up = f.up;
        const double dP[3] = {q.x - s0.x, q.y - s0.y, pt.Z - f.z0};
        const double along = Dot3(dP, a);
        const double B = Dot3(dP, dP) - along * along;
        if (B < ON_SEGMENT2) {
            pt.X = q.x, pt.Y = q.y;
            MarkOnAxis(pt);
        } else {
            const double r[3] = {dP[0] - along * a[0], dP[1] - along * a[1], dP[2] - along * a[2]};
            const double lateral = std::atan2(r[0] * -h.y + r[1] * h.x, Dot3(r, up)) * k;
            pt.X = s0.x + along * a[0] - lateral * h.y;
            pt.Y = s0.y + along * a[1] + lateral * h.x;
            pt.Z = axis[0].z + std::sqrt(B);
        }
        Report(progress, context, count + i, 2 * count);
    }
    return TUNNEL_DONE;
}

// ---- Backup -----------------------------------------------------------------------------------

bool TunnelBackupHeld() { return !g_Backup.empty(); }

int32_t TunnelBackupCount() { return g_BackupCount; }

bool TakeTunnelBackup()
{
    if (TunnelBackupHeld() || !g_RndPoints) return false;
    try {
        g_Backup.resize(static_cast<size_t>(g_RndCount + 1) * 3);
    } catch (const std::bad_alloc&) {
        g_Backup.clear();
        return false;
    }
    for (int32_t i = 1; i <= g_RndCount; ++i) {
        double* b = &g_Backup[static_cast<size_t>(i) * 3];
        b[0] = g_RndPoints[i].X, b[1] = g_RndPoints[i].Y, b[2] = g_RndPoints[i].Z;
    }
    g_BackupCount = g_RndCount;
    g_TunnelUnfolded = 1;
    return true;
}

int32_t RestoreTunnelBackup()
{
    if (!TunnelBackupHeld()) return -1;
    // With points gone since the backup the records no longer line up with it:
    // nothing is put back (the caller says the points could not be restored).
    const int32_t n = g_RndPoints && g_RndCount >= g_BackupCount ? g_BackupCount : 0;
    for (int32_t i = 1; i <= n; ++i) {
        const double* b = &g_Backup[static_cast<size_t>(i) * 3];
        g_RndPoints[i].X = b[0], g_RndPoints[i].Y = b[1], g_RndPoints[i].Z = b[2];
    }
    const int32_t added = std::max(0, g_RndCount - g_BackupCount);
    FreeTunnelBackup();
    return added;
}

void FreeTunnelBackup()
{
    g_Backup.clear();
    g_Backup.shrink_to_fit();
    g_BackupCount = 0;
    g_TunnelUnfolded = 0;
}

int DevelopTunnelPoints(const stTunnelRequest& r, TunnelProgress progress, void* context)
{
    if (TunnelBackupHeld()) return TUNNEL_ALREADY;
    if (!TakeTunnelBackup()) return TUNNEL_NO_MEMORY;
    int result = TUNNEL_DEGENERATE;
    switch (r.kind) {
    case TUNNEL_CYLINDER:
        result = DevelopTunnelCylinder(g_RndPoints, g_RndCount, r.p1, r.p2, r.width, r.flip, progress, context);
        break;
    case TUNNEL_SPHERE:
        result = DevelopTunnelSphere(g_RndPoints, g_RndCount, r.p1, r.p2, r.width, r.flip, r.sphereScale, progress,
                                     context);
        break;
    case TUNNEL_ALONG_AXIS:
        if (r.axis)
            result = DevelopTunnelAlongAxis(g_RndPoints, g_RndCount, r.axis, r.axisCount, r.width, r.flip, progress,
                                            context);
        break;
    default: break;
    }
    if (result != TUNNEL_DONE) FreeTunnelBackup();
    return result;
}

// ---- Double-siding ----------------------------------------------------------------------------

int DoubleSideTinLines()
{
    const int32_t count = g_TriLineCount;
    if (count < 2 || !g_TriLines || !g_RndPoints) return DOUBLE_SIDE_NOTHING;
    for (int32_t i = 1; i <= g_RndCount; ++i) g_RndPoints[i].work[0] = 0;
    int32_t marked = 0;
    for (int32_t k = 1; k <= count; ++k) {
        for (int32_t end : {TriPoint(g_TriLines[k].start), TriPoint(g_TriLines[k].end)}) {
            if (end < 1 || end > g_RndCount || g_RndPoints[end].work[0]) continue;
            g_RndPoints[end].work[0] = 1;
            ++marked;
        }
    }
    if (static_cast<int64_t>(marked) * ALREADY_DOUBLE_FACTOR < count) return DOUBLE_SIDE_ALREADY;
    if (count > (INT32_MAX - TRI_LINE_SPARE) / 2) return DOUBLE_SIDE_NOTHING;
    const int32_t need = 2 * count + TRI_LINE_SPARE;
    if (g_TriLineCapacity < need) {
        if (ResizeTriLineArray(need) != 0 || !g_TriLines) return DOUBLE_SIDE_NOTHING;
        g_TriLineCapacity = need;
    }
    for (int32_t k = count; k >= 1; --k) {
        const stTriLine line = g_TriLines[k];
        g_TriLines[2 * k - 1] = line;
        stTriLine& back = g_TriLines[2 * k];
        back = line;
        back.start = line.end;
        back.end = line.start;
    }
    g_TriLineCount = 2 * count;
    WriteTriLineEndRecord(g_TriLines, g_TriLineCount);
    MarkModified(DATA_PART_TIN);
    return DOUBLE_SIDE_DONE;
}
