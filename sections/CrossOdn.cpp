/*
 * Turns a centre, a direction and a width into an eight-pointed star held in the shared station
 * array and IP table, and later reads the computed sections back. LayCrossOdnAlignment comes
 * first; once the section calculation has filled the section block, NameCrossOdnSectionEnds writes
 * the end names into it, CollectCrossOdnEnds copies the ends out and FormatCrossOdnEnds turns them
 * into text. Order ties the steps together: the left and right labels of stations 1 to 4 must
 * match the pairs in NAMES.
 */
#include "sections/CrossOdn.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "alignment/RouteText.h"
#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/Report.h"
#include "app/UnsavedParts.h"
#include "platform/base/CString.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"
#include "tin/TinHeight.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

double g_CrossOdnWidth = 30.0;
double g_CrossOdnAngle = 0.0;
int32_t g_CrossOdnMode = 0;

namespace {

constexpr UINT IDS_NO_ROUTE_MEMORY = 5797;
constexpr int32_t STATION_ROOM = 10, STATION_GROWTH = 50;
constexpr int RADIAL = RADIAL_SECTION_LABELS;
// Index k is the direction in steps of 45 degrees from the star's angle: even entries lie on the
// axes, odd ones on the diagonals, and the opposite of k is (k + 4) % 8, so C at 1 faces A at 5.
const char* const LABELS[RADIAL] = {"L", "C", "(+)", "D", "R", "A", "(-)", "B"};
constexpr int32_t KIND_DIAGONAL = 2, KIND_AXIS = 1, KIND_AXIS2 = 40, KIND_SIDE = -2;
constexpr int32_t CURVE_RADIAL = -2, CURVE_CLOSING = -3, TURN_NONE = 3;

struct stStar {
    double x[RADIAL], y[RADIAL];
};

// Fills station i from the centre or corner given; left and right are indices into the star. The
// record is cleared first so that no field of an earlier alignment survives.
void SetStation(int32_t i, int32_t kind, int32_t number, double cx, double cy, int left, int right, const stStar& s,
                double height)
{
    stRsnStation& st = g_RsnStations[i];
    st = stRsnStation{};
    st.kind = kind;
    st.number = number;
    st.x = cx;
    st.y = cy;
    st.leftX = s.x[left];
    st.leftY = s.y[left];
    st.rightX = s.x[right];
    st.rightY = s.y[right];
    st.profileHeight = height;
}

// The outer row of one side of section n: position and height, and its name.
struct stEnd {
    double x = 0, y = 0, h = 0;
    const char* name = "";
};

} // namespace

int32_t LayCrossOdnAlignment(double cx, double cy, double angle, double width, int square, int32_t option)
{
    // Room for the star's stations whatever the array held before.
    const int32_t need = std::max(g_RsnStationCount, CROSS_ODN_STATIONS + 2) + STATION_ROOM;
    // With no stations yet, need is 12 + 10 = 22 and the array grows to 72. The failure exit has
    // to stay ahead of every write to the layout's settings.
    if (!g_RsnStations || g_RsnStationCapacity < need) {
        const int32_t grown = need + STATION_GROWTH;
        if (ResizeRsnArray(grown) != 0 || !g_RsnStations) {
            ReportMessage(IDS_NO_ROUTE_MEMORY, MB_OK | MB_ICONERROR);
            return 0;
        }
        g_RsnStationCapacity = grown;
    }
    const double h = width / 2;
    stStar star;
    for (int k = 0; k < RADIAL; ++k) {
        // With width 30 the axis points lie 15 from the centre and the square's corners 15 *
        // 1.4142 = 21.213, so at angle 0 the point k = 1 is (cx + 15, cy + 15).
        const double a = (angle + 45.0 * k) * std::numbers::pi / 180.0;
        const double r = (k % 2 == 1 && square) ? h * std::numbers::sqrt2 : h;
        star.x[k] = cx + r * std::cos(a);
        star.y[k] = cy + r * std::sin(a);
        g_RadialSectionLabels[k] = LABELS[k];
    }
    // The angle and the option travel in the start chainage and the start number.
    // CCrossOdn::FillFromAlignment reads them back from there, so both places must change
    // together.
    g_RsnCalcMode = RSN_CALC_CROSS_SHAPED;
    g_StationPitch[0] = width;
    g_OdnWidth[0] = g_OdnWidth[1] = h;
    g_RsnStartChainage = angle;
    g_RsnStartNumber = option;
    // One height serves all stations and IP records: the ground under the centre, or the highest
    // point's height when there are no triangles to ask.
    double z = g_RndZMax;
    if (g_TriLines && g_RndPoints && g_TriLineCount > 0)
        TinFindTriangleZ(cx, cy, g_RndPoints, g_TriLines, g_TriLineCount, &z, nullptr);

    int32_t i = 0;
    SetStation(++i, KIND_DIAGONAL, 1, cx, cy, 1, 5, star, z);
    SetStation(++i, KIND_DIAGONAL, 4, cx, cy, 7, 3, star, z);
    if (option) {
        SetStation(++i, KIND_AXIS, 3, cx, cy, 0, 4, star, z);
        SetStation(++i, KIND_AXIS2, 4, cx, cy, 6, 2, star, z);
    }
    // A side's station stands on its first point, which is also its left end; k = 7 wraps round
    // and runs from point 0 to point 1.
    for (int k = 0; k < RADIAL; ++k) {
        const int a = (k + 1) % RADIAL, b = (k + 2) % RADIAL;   // C->(+), (+)->D, ..., L->C
        SetStation(++i, KIND_SIDE, 0, star.x[a], star.y[a], a, b, star, z);
    }
    g_RsnStationCount = i;
    // The ninth record repeats point 0 to close the ring, without a name and with its own curve
    // type.
    for (int r = 1; r <= 9; ++r) {
        stIpPoint& p = g_IpPoints[r];
        p = stIpPoint{};
        const int k = r <= RADIAL ? r - 1 : 0;
        if (r <= RADIAL) std::snprintf(p.name, sizeof p.name, "%s", LABELS[k]);
        p.x = star.x[k];
        p.y = star.y[k];
        p.z = z;
        p.a1 = r == 1 ? -1.0 : 0.0;
        p.curveType = r <= RADIAL ? CURVE_RADIAL : CURVE_CLOSING;
        p.turnSide = TURN_NONE;
    }
    g_IpCount = 9;
    MarkModified(DATA_PART_ALIGNMENT);
    return -1;
}

int32_t NameCrossOdnSectionEnds(int32_t option)
{
    COdnBlockLock lock(g_OdnBlockMem);
    if (!lock.Block()) return 0;
    static const char* const NAMES[4][2] = {{"C", "A"}, {"B", "D"}, {"L", "R"}, {"(-)", "(+)"}};
    const int32_t sections = option ? 4 : 2;
    for (int32_t n = 1; n <= sections && n <= g_OdnCount; ++n) {
        stOdnStation* s = GetOdnRecord(lock.Block(), n);
        if (!s) continue;
        // Rows count from 1, so the number held is also the index of the last one. A side without
        // rows gets no name.
        if (const int32_t l = OdnRowsHeld(s, s->leftCount); l > 0) {
            stOdnPoint* p = OdnRow(s, l);
            p->leftNamed = 1;
            std::snprintf(p->leftName, sizeof p->leftName, "%s", NAMES[n - 1][0]);
        }
        if (const int32_t r = OdnRowsHeld(s, s->rightCount); r > 0) {
            stOdnPoint* p = OdnRow(s, r);
            p->rightNamed = 1;
            std::snprintf(p->rightName, sizeof p->rightName, "%s", NAMES[n - 1][1]);
        }
    }
    return -1;
}

bool CollectCrossOdnEnds(int32_t option, std::vector<stCrossOdnEnd>* ends, std::string* why)
{
    ends->clear();
    // The number tells what is missing: 1 the block, 2 section 1, and n + 1 for section n, so a
    // missing section 4 reads 5. Both pointers must be valid.
    const auto fail = [why, ends](int n) {
        ends->clear();
        char text[64];
        std::snprintf(text, sizeof text, "メモリー異常です %d", n);
        *why = text;
        return false;
    };
    COdnBlockLock lock(g_OdnBlockMem);
    if (!lock.Block()) return fail(1);
    const stOdnStation* first = g_OdnCount >= 1 ? GetOdnRecord(lock.Block(), 1) : nullptr;
    if (!first) return fail(2);
    const auto row = [ends](double x, double y, double h, const char* name, bool hasHeight = true) {
        ends->push_back({x, y, h, name, hasHeight});
    };
    // A centre no ground lies under holds a placeholder height.
    row(first->centreX, first->centreY, first->groundHeight, "Center", OdnCentreHasGround(*first));
    const int32_t sections = option ? 4 : 2;
    for (int32_t n = 1; n <= sections; ++n) {
        const stOdnStation* s = n <= g_OdnCount ? GetOdnRecord(lock.Block(), n) : nullptr;
        if (!s) return fail(n + 1);
        for (bool left : {true, false}) {
            const int32_t r = OdnRowsHeld(s, left ? s->leftCount : s->rightCount);
            const stOdnPoint* p = OdnRow(s, r);
            const char* name = r > 0 ? (left ? p->leftName : p->rightName) : "";
            // The length is bounded so that a name filling its whole field without a terminator is
            // not read past its end.
            const std::string named(name, strnlen(name, ODN_NAME_BYTES));
            if (r > 0)
                row(left ? p->leftX : p->rightX, left ? p->leftY : p->rightY, left ? p->leftHeight : p->rightHeight,
                    named.c_str());
            else
                row(s->centreX, s->centreY, s->groundHeight, "", OdnCentreHasGround(*s));
        }
    }
    return true;
}

bool FormatCrossOdnEnds(int32_t option, bool csv, std::string* out, std::string* why)
{
    out->clear();
    std::vector<stCrossOdnEnd> ends;
    if (!CollectCrossOdnEnds(option, &ends, why)) return false;
    const char sep = csv ? ',' : '\t';
    *out += csv ? "X,Y,H,点名,\n" : "X\tY\tH\t点名\n";
    // Each row closes with a separator too: C at (1, 2) with height 3 gives 1.0000,2.0000,3.000,C,
    // in CSV.
    for (const stCrossOdnEnd& e : ends) {
        // A comma in a name would split its field: written full-width, as the route records write names.
        const std::string name = csv ? CommaFreeName(e.name) : e.name;
        // An end without ground leaves H empty: a reader takes it as no height, not as 0.
        const std::string h = e.hasHeight ? StringPrintf("%.3f", e.h) : std::string();
        *out += StringPrintf("%.4f%c%.4f%c%s%c%s%c\n", e.x, sep, e.y, sep, h.c_str(), sep, name.c_str(), sep);
    }
    return true;
}
