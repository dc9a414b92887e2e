// Solar panel tables; see SolarPanel.h.

#include "tools/SolarPanel.h"

#include "app/DataStore.h"
#include "app/EditPointStage.h"
#include "app/StartValues.h"
#include "dxf/DxfStore.h"
#include "platform/kernel/GlobalMemory.h"
#include "sections/LineProfile.h"
#include "tin/TinHeight.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

// Lays out a table on four corners and eight posts from one plan position, then turns the stored
// layout into survey points with TIN lines or into drawing polylines. LayoutSolarPanel has to
// succeed first, since both output functions read its coordinates from the slot in g_SolarPanels
// without recomputing or checking them. They do not depend on each other, but the point output
// also writes the new point numbers back into the slot. Slots count from 1, and g_SolarPanelCount
// is only read here, so raising it is left to the caller.
stSolarPanel g_SolarPanels[SOLAR_PANEL_LIMIT + 1];
int32_t g_SolarPanelCount = 0;

namespace {

constexpr int32_t TRI_LINE_ROOM = 1000;         // the line store is raised to count + this
constexpr int32_t VECTOR_COLOUR = 8;
constexpr int32_t VECTOR_LAYER = -999;

// The fourteen lines: start, end and the third point on both sides, as indices
// into the table's points (0-3 the corners, 4 + 2k the top and 5 + 2k the foot
// of post k + 1).
constexpr int T(int post) { return 4 + 2 * (post - 1); }
// Post 1 gives T = 4 and F = 5, post 8 gives 18 and 19, the last of the 20 entries in numbers.
constexpr int F(int post) { return 5 + 2 * (post - 1); }
// Two lines per bay between neighbouring posts of a row, six bays in all. Posts 4 and 5 end
// different rows, so no line joins them.
constexpr int kLines[14][3] = {
    {0, 1, 2},          {2, 3, 0},          {T(1), F(1), T(2)}, {F(2), T(2), F(1)}, {T(2), F(2), T(3)},
    {F(3), T(3), F(2)}, {T(3), F(3), T(4)}, {F(4), T(4), F(3)}, {F(5), T(5), T(6)}, {T(6), F(6), F(5)},
    {F(6), T(6), T(7)}, {T(7), F(7), F(6)}, {F(7), T(7), T(8)}, {T(8), F(8), F(7)},
};

} // namespace

// Fills slot index, which is not range-checked, from corner (a, b): X grows towards the back, Y
// along the width. When it returns SOLAR_OFF_TIN the slot already has its number and plan
// positions, but top and corner heights are not set.
int LayoutSolarPanel(double a, double b, int32_t index)
{
    stSolarPanel& p = g_SolarPanels[index];
    // The slot's own record counts too: a table dropped there keeps its number
    // in it, and the next table does not take that number again.
    int32_t highest = 0;
    for (int32_t i = 1; i <= std::max(g_SolarPanelCount, index) && i <= SOLAR_PANEL_LIMIT; ++i)
        highest = std::max(highest, g_SolarPanels[i].number);
    // Gaps are not refilled: numbers 1, 2 and 5 give 6.
    p.number = highest + 1;

    const double right = b + SOLAR_WIDTH, back = a + SOLAR_DEPTH;
    const double cornerXY[SOLAR_CORNERS][2] = {{a, b}, {a, right}, {back, right}, {back, b}};
    for (int c = 0; c < SOLAR_CORNERS; ++c) p.corners[c].X = cornerXY[c][0], p.corners[c].Y = cornerXY[c][1];
    double columns[4] = {b + SOLAR_SIDE_EDGE};
    for (int k = 1; k < 4; ++k) columns[k] = columns[k - 1] + SOLAR_COLUMN_GAPS[k - 1];
    for (int k = 0; k < SOLAR_POSTS; ++k) {
        // k 0-3 is the front row and 4-7 the back row; k % 4 picks the column, so post k + 4
        // stands straight behind post k.
        p.posts[k].X = a + SOLAR_FRONT_EDGE + (k < 4 ? 0 : SOLAR_ROW_GAP);
        p.posts[k].Y = columns[k % 4];
    }

    // Ground of every post; a post off the TIN stands as high as the nearest post on it.
    bool onTin[SOLAR_POSTS] = {};
    bool any = false;
    for (int k = 0; k < SOLAR_POSTS; ++k) {
        double z = 0;
        onTin[k] = g_TriLines && TinFindTriangleZ(p.posts[k].X, p.posts[k].Y, g_RndPoints, g_TriLines,
                                                  g_TriLineCount, &z, nullptr) != 0;
        if (onTin[k]) p.posts[k].groundZ = z, any = true;
    }
    // Past this point at least one post has a ground height, so the search below finds a donor for
    // each of the others.
    if (!any) return SOLAR_OFF_TIN;
    for (int k = 0; k < SOLAR_POSTS; ++k) {
        if (onTin[k]) continue;
        double best = std::numeric_limits<double>::max();
        for (int j = 0; j < SOLAR_POSTS; ++j) {
            const double d = std::hypot(p.posts[j].X - p.posts[k].X, p.posts[j].Y - p.posts[k].Y);
            // Only posts with onTin set lend their height, so a borrowed height is never passed
            // on. At equal distance the lower index wins.
            if (onTin[j] && d < best) best = d, p.posts[k].groundZ = p.posts[j].groundZ;
        }
    }

    // The highest ground along the front edge and under the back posts.
    std::vector<stProfileSegment> segments;
    if (CollectTinProfileSegments(a, b, a, right, &segments) <= 0 || segments.empty()) return SOLAR_OFF_TIN;
    double front = -std::numeric_limits<double>::max();
    for (const stProfileSegment& s : segments) front = std::max({front, s.entryZ, s.exitZ});
    double backGround = -std::numeric_limits<double>::max();
    for (int k = 4; k < SOLAR_POSTS; ++k) backGround = std::max(backGround, p.posts[k].groundZ);
    // All posts share one level top, measured from the lower of the two maxima; equal heights
    // count from the front. With front 10 and back 12 it is 10 + SOLAR_POST_ABOVE_FRONT.
    const double top = backGround >= front ? front + SOLAR_POST_ABOVE_FRONT : backGround + SOLAR_POST_ABOVE_BACK;

    for (stSolarPost& post : p.posts) post.topZ = top;
    p.corners[0].Z = p.corners[1].Z = top + SOLAR_FACE_FRONT_ABOVE_TOP;
    p.corners[2].Z = p.corners[3].Z = top + SOLAR_FACE_BACK_ABOVE_TOP;
    return SOLAR_LAID_OUT;
}

// Appends 20 points, then 14 lines naming them. A false return leaves the points added so far in
// the store, without lines.
bool SolarPanelToPointsAndTin(int32_t index)
{
    stSolarPanel& p = g_SolarPanels[index];
    int32_t numbers[4 + 2 * SOLAR_POSTS] = {};
    const auto append = [](double X, double Y, double Z, const char* name) -> int32_t {
        // Staging supplies the index of the new record; its content is then cleared and replaced
        // by the table's own values.
        PlaceEditPointAtPixel(0, 0);
        const int32_t i = StageEditPoint();
        if (i < 1) return 0;
        stRndPoint& r = g_RndPoints[i];
        ClearRndPoint(&r);
        r.X = X, r.Y = Y, r.Z = Z;
        r.flag1 = 1;
        std::strncpy(r.name, name, RND_NAME_BYTES - 1);
        g_RndCount = i;
        WriteRndEndRecord(g_RndPoints, g_RndCount);
        return i;
    };
    for (int c = 0; c < SOLAR_CORNERS; ++c) {
        stSolarCorner& k = p.corners[c];
        if (!(k.point = numbers[c] = append(k.X, k.Y, k.Z, "_F"))) return false;
    }
    for (int k = 0; k < SOLAR_POSTS; ++k) {
        stSolarPost& post = p.posts[k];
        if (!(post.topPoint = numbers[T(k + 1)] = append(post.X, post.Y, post.topZ, "_N"))) return false;
        if (!(post.footPoint = numbers[F(k + 1)] = append(post.X, post.Y, post.groundZ, "_N"))) return false;
    }
    if (g_TriLineCapacity < g_TriLineCount + TRI_LINE_ROOM) {
        const int32_t need = g_TriLineCount + TRI_LINE_ROOM;
        if (ResizeTriLineArray(need) != 0 || !g_TriLines) return false;
        // Raised only after the resize succeeded, so the capacity never claims room that was not
        // obtained.
        g_TriLineCapacity = need;
    }
    for (const auto& l : kLines) {
        stTriLine& line = g_TriLines[++g_TriLineCount];
        // Points are stored negated, the mark that readers of the lines strip by taking the
        // absolute value.
        line.start = -numbers[l[0]];
        line.end = -numbers[l[1]];
        line.left = line.right = -numbers[l[2]];
        line.flag = 0;
    }
    WriteTriLineEndRecord(g_TriLines, g_TriLineCount);
    return true;
}

bool SolarPanelToVectorData(int32_t index, bool (*makeRoom)())
{
    constexpr int32_t RECORDS = 5 + 2 * SOLAR_POSTS;
    // Runs before the lock, so v points into the block as it stands after any growth. It must
    // leave 21 free records after g_DxfVertexCount, because add does not check.
    if (!makeRoom()) return false;
    auto* v = static_cast<stDxfVertex*>(GlobalLock(g_DxfVertices));
    if (!v) return false;
    const stSolarPanel& p = g_SolarPanels[index];
    int32_t n = g_DxfVertexCount;
    const auto add = [&](double X, double Y, double Z, uint8_t kind) {
        stDxfVertex& r = v[++n];
        r = stDxfVertex{};
        r.kind = kind;
        r.X = r.origX = X;
        r.Y = r.origY = Y;
        r.Z = Z;
        r.colour = VECTOR_COLOUR;
        r.layer = VECTOR_LAYER;
    };
    // Five records for four corners: c = 4 wraps to corner 0 and closes the outline.
    for (int c = 0; c <= SOLAR_CORNERS; ++c) {
        const stSolarCorner& k = p.corners[c % SOLAR_CORNERS];
        add(k.X, k.Y, k.Z, c == 0 ? DXF_KIND_FIRST : DXF_KIND_CONTINUE);
    }
    for (const stSolarPost& post : p.posts) {
        add(post.X, post.Y, post.topZ, DXF_KIND_FIRST);
        add(post.X, post.Y, post.groundZ, DXF_KIND_CONTINUE);
    }
    GlobalUnlock(g_DxfVertices);
    static_assert(RECORDS == 21);
    g_DxfVertexCount = n;
    g_DxfElementCount = n;
    g_DxfGeoref.dxfLoaded = 1;
    g_ShowBackDxf = 1;
    return true;
}
