// The earthwork list's section stores, settings and totals, and the walks that
// compute areas and volumes and match plan points with ground points.

#include "sections/EarthworkStore.h"

#include "alignment/AlignmentRecords.h"
#include "app/PlaneGeometry.h"
#include "sections/SectionRecords.h"
#include "sections/SectionStore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// Keeps the ground and plan records of the earthwork list and works out cut and fill from them.
// Ground and plan records of the same number form one station, and the walks reach both through
// stDoryoStationTables. CalcDoryoSectionAreas turns each side into offset and height lines, gets
// the areas, averages them with the station before, and leaves the figures in the plan record, the
// sums in the totals and its outcome in g_DoryoComputed. AdjustDoryoSectionPoints marks plan
// points that lie on the ground and can move points together; since that changes the lines, areas
// that are to include the moves must be calculated afterwards.
double g_DoryoDiversionRate = 1.0;
double g_DoryoAreaError = 0.1;
int32_t g_DoryoAreaDecimals = 1;
int32_t g_DoryoMeanAreaDecimals = 1;
int32_t g_DoryoVolumeDecimals = 1;
int32_t g_DoryoDistanceDecimals = 2;

std::string g_DoryoGroundPath;
std::string g_DoryoDesignPath;
uint8_t g_DoryoRouteFromSection2 = 0;
double g_DoryoHeightRange = DORYO_DEFAULT_RANGE;
int32_t g_DoryoComputed = DORYO_NOT_COMPUTED;

double g_DoryoCutTotal = 0.0;
double g_DoryoFillTotal = 0.0;
double g_DoryoDiverted = 0.0;
double g_DoryoSurplus = 0.0;
int32_t g_DoryoPastGroundCount = 0;
std::string g_DoryoFirstPastGround;
int32_t g_DoryoNoCentreGroundCount = 0;
std::string g_DoryoFirstNoCentreGround;

CMemVector g_DoryoStations(RSN_STATION_BYTES);
int32_t g_DoryoStationCount = 0;
int32_t g_DoryoStationCapacity = 0;

CMemVector g_DoryoGroundStore(ODN_RECORD_BYTES);
int32_t g_DoryoGroundCapacity = 0;
int32_t g_DoryoSectionCount = 0;
int32_t g_DoryoGroundExtra = 0;

CMemVector g_DoryoDesignStore(ODN_SFT_RECORD_BYTES);
int32_t g_DoryoDesignCapacity = 0;
int32_t g_DoryoDesignExtra = 0;

namespace {

// The settings of the last successful calculation.
stEarthworkRounding s_ComputedWith;

constexpr int32_t GROUND_SIDE_LIMIT = 199998;   // rows of one ground side a work line can take
constexpr double PLAN_END_LENGTHENING = 0.01;
constexpr double SHORT_SEGMENT = 0.001;
constexpr double NEAR_LINE_TOL = 0.001;
// Slack for comparing offsets and heights, so that rounding does not push a point at the very end
// of a range outside it.
constexpr double RANGE_SLACK = 0.001;

// Capacity of a store as its records allow (a store may have fewer records
// than its capacity says after a failed resize).
int32_t UsableCapacity(const CMemVector& store, int32_t capacity)
{
    if (!store.Block()) return 0;
    // A negative capacity is raised to 0 before the cast; as an unsigned number it would be huge
    // and the store's count would win.
    return static_cast<int32_t>(std::min<uint64_t>(static_cast<uint64_t>(std::max(capacity, 0)), store.Count()));
}

// Rows 1..count of a side that its records hold; -1 for a negative count or
// one past the records (a damaged station).
int32_t CheckedRows(int32_t count, int32_t extra, size_t headerBytes, size_t rowBytes, size_t recordBytes)
{
    if (count < 0) return -1;
    return RowsWithRoom(count, extra, headerBytes, rowBytes, recordBytes) == count ? count : -1;
}
int32_t GroundRows(const stOdnStation* s, int32_t count)
{
    return CheckedRows(count, s->extraRecords, ODN_HEADER_BYTES, ODN_ROW_BYTES, ODN_RECORD_BYTES);
}
int32_t DesignRows(const stOdnSftStation* s, int32_t count)
{
    return CheckedRows(count, s->extraRecords, ODN_SFT_HEADER_BYTES, ODN_SFT_ROW_BYTES, ODN_SFT_RECORD_BYTES);
}

// One side of a ground station and of its plan record, read and written
// through the side's fields.
struct Side {
    double stOdnPoint::*groundOffset;
    double stOdnPoint::*groundHeight;
    double stOdnSftPoint::*planOffset;
    double stOdnSftPoint::*planHeight;
    int32_t stOdnSftPoint::*mark;
    int32_t stOdnStation::*groundCount;
    int32_t stOdnSftStation::*planCount;
};
// The members are filled by position and several share one type, so swapping an offset with a
// height would still compile. Keep the order of Side's fields, here and in RIGHT.
constexpr Side LEFT{&stOdnPoint::leftOffset,  &stOdnPoint::leftHeight,  &stOdnSftPoint::leftOffset,
                    &stOdnSftPoint::leftHeight, &stOdnSftPoint::leftMark, &stOdnStation::leftCount,
                    &stOdnSftStation::leftCount};
constexpr Side RIGHT{&stOdnPoint::rightOffset,  &stOdnPoint::rightHeight,  &stOdnSftPoint::rightOffset,
                     &stOdnSftPoint::rightHeight, &stOdnSftPoint::rightMark, &stOdnStation::rightCount,
                     &stOdnSftStation::rightCount};

// Ground line of a side: the centre, then its rows. false when the side is too
// long or damaged.
bool GroundLine(const stOdnStation* g, const Side& side, std::vector<stOffsetHeight>* line)
{
    const int32_t count = g->*side.groundCount;
    if (count > GROUND_SIDE_LIMIT || GroundRows(g, count) < 0) return false;
    // The line holds at least the centre even when the side has no rows. PlanPastGround's
    // ground.back() and the centre height set in CalcDoryoSectionAreas rely on that first element.
    line->assign(1, {0.0, g->groundHeight});
    for (int32_t r = 1; r <= count; ++r) line->push_back({OdnRow(g, r)->*side.groundOffset, OdnRow(g, r)->*side.groundHeight});
    return true;
}

// Plan line of a side: the centre first when the station flag is 0, then its
// rows, the last segment lengthened outward so that a line ending on the ground
// surely meets it.
bool PlanLine(stOdnSftStation* p, const Side& side, std::vector<stOffsetHeight>* line)
{
    const int32_t count = p->*side.planCount;
    if (count > EARTHWORK_LINE_LIMIT || DesignRows(p, count) < 0) return false;
    line->clear();
    // With any other flag the line starts at its first row, and it is empty when the side has no
    // rows.
    if (p->stationFlag == 0) line->push_back({0.0, p->centreHeight});
    for (int32_t r = 1; r <= count; ++r)
        line->push_back({OdnSftRow(p, r)->*side.planOffset, OdnSftRow(p, r)->*side.planHeight});
    // A single point has no direction to lengthen in.
    if (line->size() > 1) {
        stOffsetHeight& b = line->back();
        const stOffsetHeight& a = (*line)[line->size() - 2];
        const double len = std::hypot(b.offset - a.offset, b.height - a.height);
        // Guards the division below: a last segment of almost no length has no dependable
        // direction, so it stays as it is.
        if (len > SHORT_SEGMENT) {
            // A last segment from (5, 10) to (8, 14) is 5 long, so its end moves by 3/5 and 4/5 of
            // 0.01, to (8.006, 14.008).
            b.offset += (b.offset - a.offset) / len * PLAN_END_LENGTHENING;
            b.height += (b.height - a.height) / len * PLAN_END_LENGTHENING;
        }
    }
    return true;
}

// A side whose plan line (as PlanLine gives it, lengthened) ends farther out
// than its ground line: the part beyond has no ground to be measured against.
bool PlanPastGround(const std::vector<stOffsetHeight>& ground, const std::vector<stOffsetHeight>& plan)
{
    // The lengthening is allowed for, so a plan ending exactly where the ground ends does not
    // count. With ground to 12.000, a level plan to 12.000 arrives here as 12.010 and stays under
    // the limit of 12.011; one to 12.005 arrives as 12.015 and counts. Absolute values let one
    // test serve both sides.
    return plan.size() > 1 &&
           std::fabs(plan.back().offset) > std::fabs(ground.back().offset) + PLAN_END_LENGTHENING + RANGE_SLACK;
}

void PublishTotals(const stEarthworkTotals& t)
{
    g_DoryoCutTotal = t.cutVolume;
    g_DoryoFillTotal = t.fillVolume;
    g_DoryoDiverted = t.reusedVolume;
    g_DoryoSurplus = t.balance;
}

// (px, py) near the segment (between or at its ends), with its distance and foot.
bool NearSegment(double x1, double y1, double x2, double y2, double px, double py, double* dist, double* fx,
                 double* fy)
{
    // Starts as outside, so the point is not accepted unless the call sets a position. The
    // distance is only handed back: callers compare it with their own tolerance.
    int pos = SEG_POS_OUTSIDE;
    const int rc = DistPointToSegment(x1, y1, x2, y2, px, py, NEAR_LINE_TOL, dist, fx, fy, &pos);
    return rc != GEO_DEGENERATE && rc != GEO_PARALLEL_SUBSTEP && pos != SEG_POS_OUTSIDE;
}

// Marks the plan points of one side in three passes whose order matters: points on a ground point
// get its row number, those still at 0 are tried against the ground segments and get -1, and the
// last pass uses both kinds of mark to find plan segments along the ground, marked -2 at their
// first point. x is the matching distance; with move set, matched points are also brought
// together.
void AdjustSide(stOdnStation* g, stOdnSftStation* p, const Side& side, double x, bool move)
{
    const int32_t gCount = GroundRows(g, g->*side.groundCount);
    const int32_t pCount = DesignRows(p, p->*side.planCount);
    // If either side's count is damaged, the whole side is left alone, old marks included.
    if (gCount < 0 || pCount < 0) return;
    auto gp = [&](int32_t j) -> stOdnPoint& { return *OdnRow(g, j); };
    auto pp = [&](int32_t i) -> stOdnSftPoint& { return *OdnSftRow(p, i); };

    // Plan points on a ground point (or the centre).
    for (int32_t i = 1; i <= pCount; ++i) {
        stOdnSftPoint& q = pp(i);
        const double qo = q.*side.planOffset, qh = q.*side.planHeight;
        q.*side.mark = 0;
        // A point on the centre is marked 1, the same number as ground row 1. The loop below can
        // still replace it with the row of a ground point within reach.
        if (std::fabs(qo) < x && std::hypot(qo, qh - g->groundHeight) <= x) {
            q.*side.mark = 1;
            if (move) p->centreHeight = qh;
        }
        for (int32_t j = 1; j <= gCount; ++j) {
            stOdnPoint& r = gp(j);
            // The first row within x is taken, not the nearest one, because the loop stops at its
            // first match.
            if (std::hypot(r.*side.groundOffset - qo, r.*side.groundHeight - qh) > x) continue;
            q.*side.mark = j;
            if (move) {
                // Here the ground point moves onto the plan point. In the next pass it is the
                // other way round: the plan point moves to its foot on the ground segment. Later
                // plan points of this loop are compared with the moved ground.
                r.*side.groundOffset = qo;
                r.*side.groundHeight = qh;
            }
            break;
        }
    }
    // Plan points on a ground segment.
    for (int32_t i = 1; i <= pCount; ++i) {
        stOdnSftPoint& q = pp(i);
        if (q.*side.mark != 0) continue;
        for (int32_t j = 2; j <= gCount; ++j) {
            double d = 0.0, fx = 0.0, fy = 0.0;
            if (!NearSegment(gp(j - 1).*side.groundOffset, gp(j - 1).*side.groundHeight, gp(j).*side.groundOffset,
                             gp(j).*side.groundHeight, q.*side.planOffset, q.*side.planHeight, &d, &fx, &fy) ||
                d > x)
                continue;
            q.*side.mark = -1;
            if (move) {
                q.*side.planOffset = fx;
                q.*side.planHeight = fy;
            }
            break;
        }
    }
    // Plan segments between matched points that run along the ground.
    for (int32_t i = 1; i < pCount; ++i) {
        stOdnSftPoint& a = pp(i);
        const stOdnSftPoint& b = pp(i + 1);
        // abs makes the -1 of a segment match count as 1. No -2 is read here: only the first point
        // of a pair is overwritten, and the following step starts from the next point.
        const int32_t ma = std::abs(a.*side.mark), mb = std::abs(b.*side.mark);
        if (ma == 0 || mb == 0 || ma == mb || ma - mb == 1) continue;
        bool far = false;
        for (int32_t j = 2; j <= gCount; ++j) {
            stOdnPoint& r = gp(j);
            double d = 0.0, fx = 0.0, fy = 0.0;
            // Ground rows whose foot falls outside the plan segment have no say in whether it runs
            // along the ground.
            if (!NearSegment(a.*side.planOffset, a.*side.planHeight, b.*side.planOffset, b.*side.planHeight,
                             r.*side.groundOffset, r.*side.groundHeight, &d, &fx, &fy))
                continue;
            if (d > x) {
                // One ground row opposite the segment but farther away than x is enough to keep
                // the mark of the first point as it was.
                far = true;
            } else if (move) {
                r.*side.groundOffset = fx;
                r.*side.groundHeight = fy;
            }
        }
        if (!far) a.*side.mark = -2;
    }
}

}   // namespace

// Gives a nameless station a name for messages from its number: station 7 becomes "No.7".
std::string DoryoStationName(const stOdnStation* g, int32_t j)
{
    std::string name(g->name, strnlen(g->name, ODN_NAME_BYTES));
    return name.empty() ? "No." + std::to_string(j) : name;
}

// Gives the height at which the ground line crosses the centre. Where the centre is no ground
// point it is interpolated between the first rows of the two sides, so both sides need at least
// one sound row. When that fails, the answer is false and *height holds the record's own centre
// height.
bool DoryoCentreGroundHeight(const stOdnStation* g, double* height)
{
    *height = g->groundHeight;
    if (OdnCentreHasGround(*g)) return true;
    if (GroundRows(g, g->leftCount) < 1 || GroundRows(g, g->rightCount) < 1) return false;
    const stOdnPoint* first = OdnRow(g, 1);
    // Left offsets are negative here. With a left point at -2.0, height 10.0, and a right one at
    // 3.0, height 11.0, the span is 5.0 and the height at offset 0 is 10.0 + 1.0 * 2.0 / 5.0 =
    // 10.4. Points almost above each other would divide by nearly nothing, so their mean height is
    // taken.
    const double span = first->rightOffset - first->leftOffset;
    *height = span > SHORT_SEGMENT
                  ? first->leftHeight + (first->rightHeight - first->leftHeight) * (0.0 - first->leftOffset) / span
                  : (first->leftHeight + first->rightHeight) / 2.0;
    return true;
}

bool ResetDoryoSectionData()
{
    // Released and made anew: every header of the new records is blank.
    g_DoryoStations.Resize(RSN_STATION_BYTES, 0);
    g_DoryoStationCount = g_DoryoStationCapacity = 0;
    g_DoryoGroundStore.Resize(ODN_RECORD_BYTES, 0);
    g_DoryoDesignStore.Resize(ODN_SFT_RECORD_BYTES, 0);
    // At least one plan record is asked for, even when g_OdnSftCapacity is 0 or less.
    const int32_t designRecords = std::max(g_OdnSftCapacity, 1);
    const bool ground = g_DoryoGroundStore.Resize(ODN_RECORD_BYTES, DORYO_START_CAPACITY) == 1;
    const bool design = g_DoryoDesignStore.Resize(ODN_SFT_RECORD_BYTES, static_cast<uint64_t>(designRecords)) == 1;
    // A capacity is recorded only for a store that got its records; 0 makes the lookups refuse
    // every station number. The rest is reset even then, and the return value reports the failure.
    g_DoryoGroundCapacity = ground ? DORYO_START_CAPACITY : 0;
    g_DoryoDesignCapacity = design ? designRecords : 0;
    g_DoryoSectionCount = g_DoryoGroundExtra = g_DoryoDesignExtra = 0;
    g_DoryoHeightRange = DORYO_DEFAULT_RANGE;
    g_DoryoGroundPath.clear();
    g_DoryoDesignPath.clear();
    g_DoryoRouteFromSection2 = 0;
    g_DoryoComputed = DORYO_NOT_COMPUTED;
    PublishTotals({});
    g_DoryoPastGroundCount = 0;
    g_DoryoFirstPastGround.clear();
    g_DoryoNoCentreGroundCount = 0;
    g_DoryoFirstNoCentreGround.clear();
    return ground && design;
}

// Extra records are kept out of the station numbers: with 100 usable records and 4 extra ones,
// stations run from 1 to 96. The tables are built from groundCapacity and designCapacity, and
// members are initialised in the order of their declaration, so the class must declare the
// capacities before the tables.
stDoryoStationTables::stDoryoStationTables()
    : groundCapacity(UsableCapacity(g_DoryoGroundStore, g_DoryoGroundCapacity)),
      designCapacity(UsableCapacity(g_DoryoDesignStore, g_DoryoDesignCapacity)),
      ground(g_DoryoGroundStore.Block(), std::max(groundCapacity - g_DoryoGroundExtra, 0), groundCapacity),
      design(g_DoryoDesignStore.Block(), std::max(designCapacity - g_DoryoDesignExtra, 0), designCapacity)
{
}

// For a single lookup: it builds an index over the first n stations on each call, so a walk over
// all stations should use stDoryoStationTables. A number outside 1 to capacity less the extra
// records gives null.
stOdnStation* GetDoryoGroundRecord(int32_t n)
{
    const int32_t capacity = UsableCapacity(g_DoryoGroundStore, g_DoryoGroundCapacity);
    if (n < 1 || n > capacity - g_DoryoGroundExtra) return nullptr;
    return COdnIndexTable<stOdnStation>(g_DoryoGroundStore.Block(), n, capacity).Station(n);
}

stOdnSftStation* GetDoryoDesignRecord(int32_t n)
{
    const int32_t capacity = UsableCapacity(g_DoryoDesignStore, g_DoryoDesignCapacity);
    if (n < 1 || n > capacity - g_DoryoDesignExtra) return nullptr;
    return COdnIndexTable<stOdnSftStation>(g_DoryoDesignStore.Block(), n, capacity).Station(n);
}

void CalcDoryoHeightRange()
{
    g_DoryoHeightRange = DORYO_DEFAULT_RANGE;
    const int32_t capacity = UsableCapacity(g_DoryoGroundStore, g_DoryoGroundCapacity);
    if (capacity <= 0 || g_DoryoSectionCount < 1) return;
    const COdnIndexTable<stOdnStation> ground(g_DoryoGroundStore.Block(), capacity - g_DoryoGroundExtra, capacity);
    const stOdnStation* first = ground.Station(1);
    if (!first) return;
    // The first centre counts when it is ground; a placeholder height is none.
    const bool centre = OdnCentreHasGround(*first);
    // The infinite start values give way to the first real height. If none follows, high - low is
    // minus infinity and the test at the end keeps the default.
    double low = centre ? first->groundHeight : HUGE_VAL, high = centre ? first->groundHeight : -HUGE_VAL;
    for (int32_t j = 1; j <= g_DoryoSectionCount; ++j) {
        const stOdnStation* g = ground.Station(j);
        if (!g) continue;
        // A damaged side counts as having no rows, so it is passed over and the other side still
        // contributes.
        const int32_t left = std::max(GroundRows(g, g->leftCount), 0);
        const int32_t right = std::max(GroundRows(g, g->rightCount), 0);
        // One row record carries a left and a right point. Past the end of the shorter side its
        // half of the row is not read, as it holds no point of that side.
        for (int32_t r = 1; r <= std::max(left, right); ++r) {
            const stOdnPoint* p = OdnRow(g, r);
            if (r <= left) {
                low = std::min(low, p->leftHeight);
                high = std::max(high, p->leftHeight);
            }
            if (r <= right) {
                low = std::min(low, p->rightHeight);
                high = std::max(high, p->rightHeight);
            }
        }
    }
    if (high - low >= 0.001) g_DoryoHeightRange = high - low;
}

stEarthworkRounding DoryoRounding()
{
    stEarthworkRounding r;
    r.areaTolerance = g_DoryoAreaError;
    r.areaDecimals = g_DoryoAreaDecimals;
    r.meanDecimals = g_DoryoMeanAreaDecimals;
    r.volumeDecimals = g_DoryoVolumeDecimals;
    r.distanceDecimals = g_DoryoDistanceDecimals;
    r.reuseFactor = g_DoryoDiversionRate;
    return r;
}

// Returns the state it also stores in g_DoryoComputed. Totals are cleared at the start and
// published after each station, so when a later station fails they hold the sum up to that point,
// and the state is what tells a finished result from a broken-off one.
int32_t CalcDoryoSectionAreas()
{
    const stDoryoStationTables st;
    if (!st.Present()) return g_DoryoComputed = DORYO_STORE_MISSING;

    const stEarthworkRounding rounding = DoryoRounding();
    stEarthworkTotals totals;
    PublishTotals(totals);
    g_DoryoPastGroundCount = 0;
    g_DoryoFirstPastGround.clear();
    g_DoryoNoCentreGroundCount = 0;
    g_DoryoFirstNoCentreGround.clear();
    std::vector<stOffsetHeight> gl, gr, pl, pr;
    stEarthworkStation previous;
    bool first = true;
    for (int32_t j = 1; j <= g_DoryoSectionCount; ++j) {
        const stOdnStation* g = st.ground.Station(j);
        stOdnSftStation* p = st.design.Station(j);
        // A number without both records adds nothing, and previous stays at the last station that
        // was calculated.
        if (!g || !p) continue;
        stCutFillAreas a;
        if (!GroundLine(g, LEFT, &gl) || !GroundLine(g, RIGHT, &gr) || !PlanLine(p, LEFT, &pl) ||
            !PlanLine(p, RIGHT, &pr))
            return g_DoryoComputed = DORYO_FAILED;
        // A centre without ground holds a placeholder height, no ground point:
        // the ground runs straight from the first point of one side to the first
        // of the other, and both lines start at that line's height.
        if (!OdnCentreHasGround(*g)) {
            if (g_DoryoNoCentreGroundCount++ == 0) g_DoryoFirstNoCentreGround = DoryoStationName(g, j);
            double centre = 0.0;
            if (!DoryoCentreGroundHeight(g, &centre)) {
                // Replaces the name of the first such station with the one that stopped the
                // calculation.
                g_DoryoFirstNoCentreGround = DoryoStationName(g, j);
                return g_DoryoComputed = DORYO_NO_CENTRE_GROUND;
            }
            // Both sides start from the same height; otherwise the ground would have a step at the
            // centre.
            gl[0].height = gr[0].height = centre;
        }
        if (!CalcCutFillAreas(gl, gr, pl, pr, rounding, &a)) return g_DoryoComputed = DORYO_FAILED;
        // Such a station is counted once, even if both sides run past, and its areas are still
        // used.
        if (PlanPastGround(gl, pl) || PlanPastGround(gr, pr)) {
            if (g_DoryoPastGroundCount++ == 0) g_DoryoFirstPastGround = DoryoStationName(g, j);
        }
        // The tolerance works on each side by itself before the sum: with 0.1, a left cut of 0.08
        // and a right cut of 0.08 give 0, not 0.16.
        for (double* sum : {&a.leftCut, &a.rightCut, &a.leftFill, &a.rightFill})
            if (*sum < rounding.areaTolerance) *sum = 0.0;
        stEarthworkStation s;
        s.distance = g->distance;
        s.CA = RoundedTo(a.leftCut + a.rightCut, rounding.areaDecimals);
        s.BA = RoundedTo(a.leftFill + a.rightFill, rounding.areaDecimals);
        // The first calculated station has none before it to average with.
        if (!first) CalcAverageEndStation(previous, &s, rounding);
        // FormatSd2Text reads these values by position, so this order is part of the ".SD2"
        // layout.
        const double values[6] = {s.CA, s.MCA, s.CV, s.BA, s.MBA, s.BV};
        std::memcpy(p->values, values, sizeof values);
        AddEarthworkStation(s, rounding, &totals);
        PublishTotals(totals);
        previous = s;
        first = false;
    }
    // Kept only after a full walk, so that DoryoNeedsCalculation compares the present settings
    // with those behind the finished figures.
    s_ComputedWith = rounding;
    return g_DoryoComputed = DORYO_COMPUTED;
}

bool DoryoNeedsCalculation()
{
    if (g_DoryoComputed != DORYO_COMPUTED) return true;
    const stEarthworkRounding now = DoryoRounding();
    // Exact comparison of the doubles is right here: both sides are plain copies of the settings,
    // not results of arithmetic.
    return now.areaTolerance != s_ComputedWith.areaTolerance || now.areaDecimals != s_ComputedWith.areaDecimals ||
           now.meanDecimals != s_ComputedWith.meanDecimals || now.volumeDecimals != s_ComputedWith.volumeDecimals ||
           now.distanceDecimals != s_ComputedWith.distanceDecimals || now.reuseFactor != s_ComputedWith.reuseFactor;
}

stEarthworkRounding DoryoResultRounding()
{
    return g_DoryoComputed == DORYO_COMPUTED ? s_ComputedWith : DoryoRounding();
}

// Matches both sides of every station that has a ground and a plan record. With move 0 only the
// marks change; otherwise ground and plan points, and the plan's centre height, can change too.
void AdjustDoryoSectionPoints(double tolerance, int move)
{
    const stDoryoStationTables st;
    if (!st.Present()) return;
    for (int32_t j = 1; j <= g_DoryoSectionCount; ++j) {
        stOdnStation* g = st.ground.Station(j);
        stOdnSftStation* p = st.design.Station(j);
        if (!g || !p) continue;
        AdjustSide(g, p, LEFT, tolerance, move != 0);
        AdjustSide(g, p, RIGHT, tolerance, move != 0);
    }
}

// Follows the ground line outward from the centre and returns the first crossing with the given
// segment. side 0 is left, any other value right. *offset and *height are written only when the
// answer is 1.
int IntersectOdnSideLine(int side, double x0, double y0, double x1, double y1, const stOdnStation* station,
                         double* offset, double* height)
{
    if (!station) return 0;
    const Side& s = side == 0 ? LEFT : RIGHT;
    const int32_t count = GroundRows(station, station->*s.groundCount);
    double ao = 0.0, ah = 0.0;
    // The walk starts at the height CalcDoryoSectionAreas uses, so for a centre without ground the
    // crossing is sought on the same straight line between the two sides. A damaged side has a
    // count of -1, and the loop does not run.
    DoryoCentreGroundHeight(station, &ah);
    for (int32_t r = 1; r <= count; ++r) {
        const double bo = OdnRow(station, r)->*s.groundOffset, bh = OdnRow(station, r)->*s.groundHeight;
        double cx = 0.0, cy = 0.0;
        auto within = [&](double v, double a, double b) {
            return v >= std::min(a, b) - RANGE_SLACK && v <= std::max(a, b) + RANGE_SLACK;
        };
        // Widened offset ranges that do not meet cannot hold a crossing.
        const bool apart = std::max(x0, x1) + RANGE_SLACK < std::min(ao, bo) - RANGE_SLACK ||
                           std::max(ao, bo) + RANGE_SLACK < std::min(x0, x1) - RANGE_SLACK;
        // The crossing is that of two endless lines, so it must lie within both segments, in
        // offset and in height. The slack also lets a vertical segment pass, whose offset range
        // has no width: at offset 5, a crossing at 5.0004 is accepted.
        if (!apart && IntersectLines(x0, y0, x1, y1, ao, ah, bo, bh, &cx, &cy) == GEO_DONE && within(cx, x0, x1) &&
            within(cy, y0, y1) && within(cx, ao, bo) && within(cy, ah, bh)) {
            *offset = cx;
            *height = cy;
            return 1;
        }
        // The end of this ground segment is the start of the next one.
        ao = bo;
        ah = bh;
    }
    return 0;
}
