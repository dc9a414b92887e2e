// The alignment layer: the other alignments' stations and IPs, the current
// alignment's stations with their cross-section lines, and its IPs, with names.

#include "SceneLayers.h"

#include "ColorTable.h"
#include "LayerDraw.h"
#include "RenderTarget.h"
#include "Scene.h"
#include "StrokeFont.h"
#include "ViewProjection.h"
#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/StartValues.h"
#include "sections/SectionState.h"

#include <cstdio>
#include <cstring>

namespace {

// A name whose projected size is below this is left out, while its point is still plotted.
constexpr int NAME_MIN_SIZE = 5;
constexpr int STATION_NAME_RAISE = 3;     // pixels above the point
constexpr int IP_NAME_DROP = -11;         // pixels below the point

// Bundles what one pass over the layer shares, so the drawing functions need pass just positions,
// colours and texts. It borrows both pointers, which must outlive it.
struct AlignmentDraw {
    const stViewProj* vp;
    const uint32_t* pal;
    bool names;

    // Plots the point when visible and names it raise pixels above (y up).
    void Mark(double X, double Y, double Z, uint32_t color, const char* name, int raise) const
    {
        int x, y, s;
        // A point that does not project gets neither dot nor name, and x, y and s are not used.
        if (!ProjectWorldPoint(vp, X, Y, Z, &x, &y, &s)) return;
        PutTargetPoint(&g_RenderTarget, x, y, color, g_RndDotSize);
        if (!names || s < NAME_MIN_SIZE || !name[0]) return;
        const int n = static_cast<int>(std::strlen(name));
        // The label position is an offset from the screen centre with y up, hence the subtraction
        // in x and the reversed one in y. Half the text length is taken off to centre it: three
        // characters at size 8 start 12 pixels left of the point.
        DrawStrokeLabel(name, x - vp->screenCenterX - s * n / 2, vp->screenCenterY - y + raise, s, 3 * s / 4, color,
                        vp->screenCenterX, vp->screenCenterY);
    }
    void Line(double X1, double Y1, double Z1, double X2, double Y2, double Z2, uint32_t color) const
    {
        DrawWorldSegment(vp, X1, Y1, Z1, X2, Y2, Z2, color);
    }
    // The cross-section line of a station as its two halves from the centre.
    void SectionLine(const stRsnStation& st, double Z, uint32_t color) const
    {
        // Both halves take the same Z, so the section line is level even when the station uses its
        // own height.
        Line(st.x, st.y, Z, st.leftX, st.leftY, Z, color);
        Line(st.x, st.y, Z, st.rightX, st.rightY, Z, color);
    }
};

// "%s%d" with the number when it is not 0; the name is cut at its field.
void IpName(const stIpPoint& ip, char* out, size_t size)
{
    // The name may fill its field without a terminator, so the length is bounded here and passed
    // as the precision. The name "IP" with number 3 gives "IP3", and with number 0 just "IP".
    const int len = static_cast<int>(strnlen(ip.name, IP_NAME_BYTES));
    if (ip.number != 0)
        std::snprintf(out, size, "%.*s%d", len, ip.name, ip.number);
    else
        std::snprintf(out, size, "%.*s", len, ip.name);
}

void StationName(const stRsnStation& st, char* out, size_t size)
{
    std::snprintf(out, size, "%.*s", static_cast<int>(strnlen(st.name, RSN_NAME_BYTES)), st.name);
}

// Draws all at the one height e. The tables hold several alignments one after another, divided by
// separator records, and both loops count from 1.
void DrawOtherAlignments(const AlignmentDraw& d, double e)
{
    const uint32_t stationColor = d.pal[PAL_ALIGNMENT + 1], ipColor = d.pal[PAL_ALIGNMENT + 2];
    char name[64];
    const stRsnStation* st = g_OtherRsnStations;
    for (int32_t i = 1; st && i <= g_OtherRsnStationCount; ++i) {
        // A separator has no position to show. Skipping it here and testing the previous record
        // below keeps the last station of one alignment from being joined to the first of the
        // next.
        if (st[i].kind == RSN_KIND_SEPARATOR) continue;
        StationName(st[i], name, sizeof name);
        d.Mark(st[i].x, st[i].y, e, stationColor, name, STATION_NAME_RAISE);
        if (g_ShowOtherOdnLines) d.SectionLine(st[i], e, stationColor);
        if (i > 1 && st[i - 1].kind != RSN_KIND_SEPARATOR)
            d.Line(st[i - 1].x, st[i - 1].y, e, st[i].x, st[i].y, e, stationColor);
    }
    const stIpPoint* ip = g_OtherIpPoints;
    // A larger stored count is cut to IP_TABLE_SIZE, so the loop does not go past that index.
    const int32_t count = g_OtherIpCount < IP_TABLE_SIZE ? g_OtherIpCount : IP_TABLE_SIZE;
    for (int32_t i = 1; i <= count; ++i) {
        if (ip[i].number == IP_SEPARATOR) continue;
        IpName(ip[i], name, sizeof name);
        d.Mark(ip[i].x, ip[i].y, e, ipColor, name, IP_NAME_DROP);
        if (i > 1 && ip[i - 1].number != IP_SEPARATOR) d.Line(ip[i - 1].x, ip[i - 1].y, e, ip[i].x, ip[i].y, e, ipColor);
    }
}

// With ownHeights, stations are marked at their profile height and IPs at their own z; otherwise
// the marks lie at e. There is no separator test, unlike in the tables of the other alignments.
void DrawCurrentAlignment(const AlignmentDraw& d, double e, bool ownHeights)
{
    char name[64];
    const stRsnStation* st = g_RsnStations;
    for (int32_t i = 1; st && i <= g_RsnStationCount; ++i) {
        const uint32_t color = d.pal[StationColorEntry(st[i].kind)];
        const double z = ownHeights ? st[i].profileHeight : e;
        StationName(st[i], name, sizeof name);
        d.Mark(st[i].x, st[i].y, z, color, name, STATION_NAME_RAISE);
        if (g_ShowOwnOdnLines) d.SectionLine(st[i], z, color);
        // A station of kind RSN_KIND_SECTION gets no line from the station before it, though it is
        // marked and named like the rest.
        if (i > 1 && st[i].kind != RSN_KIND_SECTION)
            d.Line(st[i - 1].x, st[i - 1].y, st[i - 1].profileHeight, st[i].x, st[i].y, st[i].profileHeight,
                   d.pal[PAL_ALIGNMENT]);
    }
    const int32_t count = g_IpCount < IP_TABLE_SIZE ? g_IpCount : IP_TABLE_SIZE;
    for (int32_t i = 1; i <= count; ++i) {
        const stIpPoint& ip = g_IpPoints[i];
        const double z = ownHeights ? ip.z : e;
        IpName(ip, name, sizeof name);
        d.Mark(ip.x, ip.y, z, d.pal[PAL_IP], name, IP_NAME_DROP);
        if (i > 1) {
            const stIpPoint& prev = g_IpPoints[i - 1];
            d.Line(prev.x, prev.y, ownHeights ? prev.z : e, ip.x, ip.y, z, d.pal[PAL_IP]);
        }
    }
}

}  // namespace

// Sets up the shared projection first, since the marks and lines below all read it, then draws the
// other alignments before the current one so that the current one ends on top.
int DrawAlignmentLayer(uint8_t dragging)
{
    stViewProj* vp = &g_ViewProj;
    vp->markerSize = vp->markerSizes[3];
    // Copied because the rectangle lies inside the record that SetupViewProjection is given along
    // with it.
    const RECT clip = vp->viewportRect;
    SetupViewProjection(vp, VIEW_MODE_SCREEN, &clip);
    // This switch covers station names as well as IP names; leaving them out while dragging spares
    // the label drawing.
    const AlignmentDraw d{vp, g_DisplayPixelColors,
                          (g_RedrawFlags & REDRAW_LABELS) && g_ShowIpNames && !dragging};
    const double e = g_RndZMax;
    // A 3D view with sections shown suppresses both parts of the layer, whatever their own
    // switches say.
    const bool sectionsIn3D = vp->is3D && g_ShowSections;
    if (!sectionsIn3D && g_ShowOtherAlignments) DrawOtherAlignments(d, e);
    if (sectionsIn3D || !g_ShowAlignment) return 0;
    DrawCurrentAlignment(d, e, g_RsnCalcMode == RSN_CALC_CROSS_SHAPED);
    return 0;
}
