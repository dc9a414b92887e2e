// The arithmetic of the tower profile window; see TowerView.h.

#include "tools/TowerView.h"

#include "app/PlaneGeometry.h"
#include "app/EditPoint.h"
#include "app/TextHelpers.h"
#include "sections/QdnSection.h"
#include "tin/TinHeight.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns the shared profile store g_QdnSection into what the tower window and the overlay need: a
// sorted ground line, extents, ground heights, screen mapping, label steps, clearances and the
// report text. Entries are numbered from 1 and come in two forms, a polyline on the right side
// alone or separate segments with their second points on the left side. The functions that read
// the store therefore check its form. The touch tests work on ground and cable by chainage,
// whereas the lowest clearance projects plan positions onto the line first.
constexpr double LABEL_FACTORS[] = {1, 2, 5, 10, 20, 50};
constexpr double SCREEN_LIMIT = 1e9;   // screen offsets beyond this are clamped before the int conversion

} // namespace

int32_t TowerEntryCount()
{
    // A negative count reads as no entries, and a count over the store's limit is cut so that
    // loops stay inside the arrays.
    return std::clamp(g_QdnSection.right.count, 0, QDN_SIDE_POINT_LIMIT);
}

bool TowerSegmentForm()
{
    // The left count holds the negated right count as the mark of segment form, for example 12 and
    // -12. The test for a positive count keeps an empty store, where both are 0, from passing as
    // segments.
    return g_QdnSection.right.count > 0 && g_QdnSection.left.count == -g_QdnSection.right.count;
}

namespace {

int ToScreen(double v)
{
    // The comparisons are negated so that a NaN also takes this branch; converting a NaN or an
    // out-of-range double to int is undefined.
    if (!(v > -SCREEN_LIMIT)) return static_cast<int>(-SCREEN_LIMIT);
    if (!(v < SCREEN_LIMIT)) return static_cast<int>(SCREEN_LIMIT);
    return static_cast<int>(v);
}

double Interpolate(double c0, double z0, double c1, double z1, double c)
{
    // Equal chainages would divide by zero, so the first height stands. A chainage outside c0..c1
    // extrapolates. From (10, 5) to (20, 7), chainage 15 gives 6.
    return c1 == c0 ? z0 : z0 + (z1 - z0) * (c - c0) / (c1 - c0);
}

// Calls take(g) with the ground elevation of every segment-form entry whose
// two chainages differ and enclose chainage h.
template <class Take>
void EnclosingPieces(double h, Take take)
{
    const stQdnSection& q = g_QdnSection;
    for (int32_t i = 1, n = TowerEntryCount(); i <= n; ++i) {
        const double c0 = q.right.distance[i], c1 = q.left.distance[i];
        // Both bounds are inclusive, so a chainage on the joint of two segments is passed to take
        // once for each.
        if (c0 == c1 || h < std::min(c0, c1) || h > std::max(c0, c1)) continue;
        take(Interpolate(c0, q.right.height[i], c1, q.left.height[i], h));
    }
}

bool Below(double x1, double y1, double x2, double y2, double px, double py)
{
    // The piece must run from smaller to larger x, or right would no longer mean below. A point
    // within the tolerance band, or a classification that does not finish, counts as not below.
    int side = SIDE_ON;
    return ClassifyPointSide(x1, y1, x2, y2, px, py, TOWER_CLEAR_BAND, &side) == GEO_DONE && side == SIDE_RIGHT;
}

bool Above(double x1, double y1, double x2, double y2, double px, double py)
{
    int side = SIDE_ON;
    return ClassifyPointSide(x1, y1, x2, y2, px, py, TOWER_CLEAR_BAND, &side) == GEO_DONE && side == SIDE_LEFT;
}

} // namespace

// ---- The profile store ------------------------------------------------------------------------

std::vector<stGroundPoint> TowerGroundLine()
{
    const stQdnSection& q = g_QdnSection;
    const int32_t n = TowerEntryCount();
    const bool segments = TowerSegmentForm();
    std::vector<stGroundPoint> all;
    all.reserve(static_cast<size_t>(n) * (segments ? 2 : 1));
    for (int32_t i = 1; i <= n; ++i) {
        all.push_back({q.right.distance[i], q.right.height[i]});
        if (segments) all.push_back({q.left.distance[i], q.left.height[i]});
    }
    std::sort(all.begin(), all.end(), [](const stGroundPoint& a, const stGroundPoint& b) { return a.c < b.c; });
    std::vector<stGroundPoint> kept;
    kept.reserve(all.size());
    // The distance is measured from the last kept point, not from the previous one: of 5.0000,
    // 5.0006 and 5.0012 the second goes and the third stays.
    for (const stGroundPoint& p : all)
        if (kept.empty() || p.c - kept.back().c > TOWER_GROUND_MERGE) kept.push_back(p);
    return kept;
}

bool TowerProfileExtent(stProfileExtent* e)
{
    const stQdnSection& q = g_QdnSection;
    const int32_t n = TowerEntryCount();
    // On false the caller's extent is left as it was.
    if (n < 2) return false;
    *e = {q.right.distance[1], q.right.distance[1], q.right.height[1], q.right.height[1],
          q.right.x[1], q.right.y[1], q.right.x[1], q.right.y[1]};
    const bool segments = TowerSegmentForm();
    for (int side = 0; side < (segments ? 2 : 1); ++side) {
        const stQdnSide& s = side == 0 ? q.right : q.left;
        for (int32_t i = 1; i <= n; ++i) {
            if (s.distance[i] < e->minC) e->minC = s.distance[i], e->minX = s.x[i], e->minY = s.y[i];
            if (s.distance[i] > e->maxC) e->maxC = s.distance[i], e->maxX = s.x[i], e->maxY = s.y[i];
            e->minZ = std::min(e->minZ, s.height[i]);
            e->maxZ = std::max(e->maxZ, s.height[i]);
        }
    }
    return true;
}

void ProfileHeightAt(double X, double Y, double* z)
{
    const stQdnSection& q = g_QdnSection;
    const int32_t n = TowerEntryCount();
    if (n < 1) {
        if (TinInterpolateZ(X, Y)) *z = g_EditPoint.Z;
        return;
    }
    const stQdnSide& r = q.right;
    const double ux = r.x[n] - r.x[1], uy = r.y[n] - r.y[1];
    const double len = std::hypot(ux, uy);
    // The plan point is projected onto the direction from the first to the last entry, and the
    // first entry's chainage is added. With entries from (0, 0) at chainage -5 to (30, 0), the
    // point (12, 3) gives 7. If both ends coincide, the first chainage is used.
    const double h = r.distance[1] + (len > 0 ? ((X - r.x[1]) * ux + (Y - r.y[1]) * uy) / len : 0.0);
    if (!TowerSegmentForm()) {
        if (n == 1) {
            *z = r.height[1];
            return;
        }
        // The search expects rising chainages and stops at n - 1, so that i + 1 is a valid entry.
        // Before the first and beyond the last entry the end piece is extrapolated.
        int32_t i = 1;
        while (i < n - 1 && h > r.distance[i + 1]) ++i;
        *z = Interpolate(r.distance[i], r.height[i], r.distance[i + 1], r.height[i + 1], h);
        return;
    }
    bool found = false;
    double best = 0;
    // Where segments overlap, the highest ground wins whatever their order in the store.
    EnclosingPieces(h, [&](double g) {
        if (!found || g > best) best = g, found = true;
    });
    if (found) *z = best;
}

// ---- The picture ------------------------------------------------------------------------------

int stTowerScale::X(double c) const { return centreX + ToScreen((c - centreC - panC) * s); }
// Screen rows grow downwards while elevation grows upwards, hence the subtraction. Z() reverses
// this mapping, apart from the fraction of a pixel cut off here.
int stTowerScale::Y(double z) const { return centreY - ToScreen((z - centreZ - panZ) * s * exaggeration); }
double stTowerScale::C(int x) const { return (x - centreX) / s + panC + centreC; }
double stTowerScale::Z(int y) const { return (centreY - y) / s / exaggeration + panZ + centreZ; }

double TowerPixelsPerMetre(int width, int height, double extentC, double extentZ, double zoom)
{
    // An extent of zero or less puts no bound on the scale, so the other direction decides; if
    // both are missing, the infinite result falls back to 1. A picture of 800 x 400 over 100 m and
    // 20 m at zoom 1 gives min(8, 20) x 1.2 = 9.6.
    const double byC = extentC > 0 ? width / extentC : HUGE_VAL;
    const double byZ = extentZ > 0 ? height / extentZ : HUGE_VAL;
    const double s = std::min(byC, byZ) * 1.2 * zoom;
    return std::isfinite(s) && s > 0 ? s : 1.0;
}

double TowerLabelStep(double metres, double grid)
{
    // Written negated so that a NaN grid is refused too.
    if (!(grid >= TOWER_MIN_GRID)) return 0;
    // For 300 m and a 5 m grid the factors 1 and 2 leave 60 and 30 labels, 5 leaves 12, so the
    // step is 25.
    for (double f : LABEL_FACTORS)
        if (metres / (grid * f) <= TOWER_MAX_LABELS) return grid * f;
    return 0;
}

double TowerGridLineCount(double from, double to, double step)
{
    if (!(step > 0)) return 0;
    // From 3 to 21 by 5 this is 4 - 1 + 1 = 4 lines: 5, 10, 15 and 20. The count stays a double
    // because a tiny step could exceed an int.
    return std::floor(to / step) - std::ceil(from / step) + 1;
}

// ---- Clearance --------------------------------------------------------------------------------

bool TowerCableTouchesGround(const std::vector<stGroundPoint>& ground, const std::vector<stSagPoint>& cable)
{
    std::vector<stSagPoint> samples(cable);
    std::sort(samples.begin(), samples.end(), [](const stSagPoint& a, const stSagPoint& b) { return a.X < b.X; });
    // Samples under a ground segment.
    size_t j = 0;
    // Both lists are sorted, so j only moves forward. A piece takes samples from its start up to,
    // but not including, its end; the height comparison skips the side test for samples above both
    // ends.
    for (size_t i = 0; i + 1 < ground.size(); ++i) {
        const stGroundPoint &a = ground[i], &b = ground[i + 1];
        while (j < samples.size() && samples[j].X < a.c) ++j;
        for (size_t k = j; k < samples.size() && samples[k].X < b.c; ++k)
            if (samples[k].Z <= std::max(a.z, b.z) && Below(a.c, a.z, b.c, b.z, samples[k].X, samples[k].Z))
                return true;
    }
    // Ground points over a cable piece.
    size_t g = 0;
    // The second pass finds a ground peak standing between two samples, which the first pass
    // misses because it looks only at the samples themselves.
    for (size_t i = 0; i + 1 < samples.size(); ++i) {
        const stSagPoint &a = samples[i], &b = samples[i + 1];
        while (g < ground.size() && ground[g].c < a.X) ++g;
        for (size_t k = g; k < ground.size() && ground[k].c < b.X; ++k)
            if (ground[k].z >= std::min(a.Z, b.Z) && Above(a.X, a.Z, b.X, b.Z, ground[k].c, ground[k].z))
                return true;
    }
    return false;
}

bool TowerChordTouchesGround(const std::vector<stGroundPoint>& ground, double cS, double tS, double cE, double tE)
{
    // Above() needs the chord from left to right; the tops are swapped along with their chainages.
    if (cE < cS) std::swap(cS, cE), std::swap(tS, tE);
    for (const stGroundPoint& p : ground)
        if (p.c > cS && p.c < cE && p.z >= std::min(tS, tE) && Above(cS, tS, cE, tE, p.c, p.z)) return true;
    return false;
}

stTowerClearance TowerLowestClearance(const std::vector<stSagPoint>& cable, double limit)
{
    stTowerClearance low;
    // Starting from the limit means a sample sets found only when its clearance is strictly
    // smaller than that.
    low.clearance = limit;
    const stQdnSection& q = g_QdnSection;
    const stQdnSide& r = q.right;
    const int32_t n = TowerEntryCount();
    if (n < 2) return low;
    const bool segments = TowerSegmentForm();
    double ux = r.x[n] - r.x[1], uy = r.y[n] - r.y[1];
    const double len = std::hypot(ux, uy);
    if (len > 0) ux /= len, uy /= len;
    // In polyline form k carries over from one sample to the next and never goes back, so the
    // cable has to come in order of rising chainage.
    int32_t k = 1;
    for (const stSagPoint& p : cable) {
        const double h = r.distance[1] + (p.X - r.x[1]) * ux + (p.Y - r.y[1]) * uy;
        const auto take = [&](double g) {
            const double clearance = p.Z - g;
            // Kept apart from the minimum, so that contact with the ground is known whichever
            // sample ends up lowest.
            if (clearance < 0) low.below = true;
            if (clearance < low.clearance) low.clearance = clearance, low.X = p.X, low.Y = p.Y, low.ground = g, low.found = true;
        };
        if (segments) {
            EnclosingPieces(h, take);
        } else {
            while (h > r.distance[k + 1] && k + 1 < n) ++k;
            take(Interpolate(r.distance[k], r.height[k], r.distance[k + 1], r.height[k + 1], h));
        }
    }
    return low;
}

CString TowerClearanceLabel(const stTowerClearance& low)
{
    CString text;
    // A clearance of exactly zero gets no label either.
    if (low.found && low.clearance > 0) text.Format("LH=%+.2f", low.clearance);
    return text;
}

// A span of 250 m gives a step of 2 m, and one of 60 m gives 1 m.
double TowerOverlayStep(double span) { return std::max(1.0, std::floor(0.01 * span)); }

// ---- Report -----------------------------------------------------------------------------------

CString TowerReportText(const stTowerReport& r)
{
    const char* const in = "    ";
    CString text;
    // Every number as the window shows it: a value that rounds to zero has no sign.
    const auto shown = [](double v) { return NoNegativeZero(v, 3); };
    // H is rounded after the subtraction, so it can differ in the last digit from the printed
    // heights: a top of 10.0004 over 2.0006 prints 10.000 and 2.001, but H is 8.000.
    const auto tower = [&](const char* title, double X, double Y, double Z, double top) {
        text.AppendFormat("%s\r\n%sX : %.3f\r\n%sY : %.3f\r\n%sZ : %.3f (%s)\r\n%s    %.3f (%s)\r\n%sH : %.3f\r\n\r\n",
                          title, in, shown(X), in, shown(Y), in, shown(Z), "基点", in, shown(top), "頂点", in,
                          shown(top - Z));
    };
    tower("[ S 地点 ]", r.sX, r.sY, r.sZ, r.sTop);
    tower("[ E 地点 ]", r.eX, r.eY, r.eZ, r.eTop);
    text.AppendFormat("%s\r\n%s%.3f m\r\n\r\n", "[ 距離 ]", in, shown(r.span));
    text.AppendFormat("%s\r\n%s%s %%\r\n\r\n", "[ 勾配 ]", in, GradeText(r.eZ - r.sZ, r.span).GetString());
    text.AppendFormat("%s\r\n", "[ 曲線要素]");
    text.AppendFormat("%s%s%.3f\r\n", in, "係数 : ", shown(r.coefficient));
    text.AppendFormat("%s%s%.3f m\r\n\r\n", in, "実長 : ", shown(r.length));
    text.AppendFormat("%s\r\n", "[ 構成点 (x,y,z) ]");
    for (const stSagPoint& p : r.points)
        text.AppendFormat("%s%.3f  %.3f  %.3f\r\n", in, shown(p.X), shown(p.Y), shown(p.Z));
    return text;
}
