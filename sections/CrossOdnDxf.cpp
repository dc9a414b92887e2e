#include "sections/CrossOdnDxf.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "app/PlaneGeometry.h"
#include "app/TextHelpers.h"
#include "contour/ContourFiles.h"
#include "contour/ContourState.h"
#include "exchange/DxfExports.h"
#include "exchange/DxfWriter.h"
#include "sections/SectionStore.h"
#include "sections/SectionView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr int SECTION_AC = 1, SECTION_BD = 2, SECTION_LR = 3, SECTION_AXIS2 = 4;
constexpr int32_t FRAME_SIDES = 8;
constexpr size_t LABELS_PER_PART = 63;
constexpr double LABEL_LIFT = 0.2;          // sheet: the height label above its datum line
constexpr double CENTRE_MARK_HALF = 1.0;    // sheet: the centre mark's half length
constexpr int LEVEL_LABEL_MAX_DECIMALS = 3; // index contour labels: to the millimetre

// One point of a section's ground line.
struct stLinePoint {
    double offset, height, x, y;
};

// A station's ground line from the outermost left point through the centre to
// the outermost right point, and its end names. A side without points ends at
// the centre. A centre without ground (OdnCentreHasGround) holds the
// placeholder height: it is kept as the band's datum but drawn as no vertex.
struct stSectionLine {
    std::vector<stLinePoint> points;
    size_t centre = 0;                   // index of the centre point
    bool centreHasGround = true;
    bool hasLeft = false, hasRight = false;
    std::string_view leftName, rightName;

    const stLinePoint& Left() const { return points.front(); }
    const stLinePoint& Right() const { return points.back(); }
    const stLinePoint& Centre() const { return points[centre]; }
    // The highest (or lowest) height of the line, the centre counted only when asked.
    double Extreme(bool highest, bool withCentre) const
    {
        double e = withCentre ? Centre().height : (highest ? -HUGE_VAL : HUGE_VAL);
        for (size_t k = 0; k < points.size(); ++k)
            if (k != centre) e = highest ? std::max(e, points[k].height) : std::min(e, points[k].height);
        return e;
    }
};

std::string_view NameOf(const char* name) { return {name, strnlen(name, ODN_NAME_BYTES)}; }

stSectionLine LineOf(const stOdnStation* s)
{
    stSectionLine line;
    const int32_t left = OdnRowsHeld(s, s->leftCount), right = OdnRowsHeld(s, s->rightCount);
    line.points.reserve(static_cast<size_t>(left) + static_cast<size_t>(right) + 1);
    for (int32_t k = left; k >= 1; --k) {
        const stOdnPoint* p = OdnRow(s, k);
        line.points.push_back({p->leftOffset, p->leftHeight, p->leftX, p->leftY});
    }
    line.centre = line.points.size();
    line.points.push_back({0.0, s->groundHeight, s->centreX, s->centreY});
    for (int32_t k = 1; k <= right; ++k) {
        const stOdnPoint* p = OdnRow(s, k);
        line.points.push_back({p->rightOffset, p->rightHeight, p->rightX, p->rightY});
    }
    line.centreHasGround = OdnCentreHasGround(*s);
    line.hasLeft = left > 0;
    line.hasRight = right > 0;
    if (line.hasLeft) line.leftName = NameOf(OdnRow(s, left)->leftName);
    if (line.hasRight) line.rightName = NameOf(OdnRow(s, right)->rightName);
    return line;
}

// Station n when it was computed and its records lie in the block.
const stOdnStation* ComputedStation(void* block, int32_t n)
{
    return n >= 1 && n <= g_OdnCount ? GetOdnRecord(block, n) : nullptr;
}

struct stPoint3 {
    double x, y, z;
};

// A POLYLINE of two or more vertices, every vertex on the style's layer.
void WritePolyline(const std::vector<stPoint3>& vertices, const stCrossOdnDxfStyle& style, int32_t is3D)
{
    if (vertices.size() < 2) return;
    DxfWritePolyline(0.0, 0.0, 0.0, style.colour, style.layer, is3D);
    for (size_t k = 0; k < vertices.size(); ++k)
        DxfWriteVertex(vertices[k].x, vertices[k].y, vertices[k].z, style.layer, k + 1 == vertices.size() ? 1 : 0,
                       is3D);
}

// A section's ground line as polylines of the vertex of each point: one through
// the centre, or, when the centre has no ground, one on either side of it.
template <typename Vertex>
void WriteSectionLine(const stSectionLine& line, const stCrossOdnDxfStyle& style, int32_t is3D, Vertex vertex)
{
    std::vector<stPoint3> vertices;
    vertices.reserve(line.points.size());
    for (size_t k = 0; k < line.points.size(); ++k) {
        if (k == line.centre && !line.centreHasGround) {
            WritePolyline(vertices, style, is3D);
            vertices.clear();
            continue;
        }
        vertices.push_back(vertex(line.points[k]));
    }
    WritePolyline(vertices, style, is3D);
}

void WriteText(double x, double y, double z, std::string_view text, double h, const stCrossOdnDxfStyle& style)
{
    if (!text.empty()) DxfWriteText(x, y, z, 0.0, h, text, style.colour, style.layer);
}

// The result of a drawing the DXF writer holds open: closed and put in place.
int Close() { return DxfClose() == 0 ? CROSS_DXF_WRITTEN : CROSS_DXF_NOT_WRITTEN; }

// A drawing that lacks a station it needs: dropped, so no half drawing is left.
int Incomplete()
{
    DxfAbandon();
    return CROSS_DXF_INCOMPLETE;
}

// ---- Section sheet ----------------------------------------------------------------------
//
// Sheet points go to the writer as (up, across): its first coordinate becomes
// the drawing's y, the second its x.

class CSectionSheet {
public:
    explicit CSectionSheet(double textHeight) : m_h(textHeight) {}

    // The ground line with heights above centreHeight shifted up by band, and its end names.
    void Section(const stSectionLine& line, double band, const stCrossOdnDxfStyle& style) const
    {
        const double p = line.Centre().height;
        WriteSectionLine(line, style, 0,
                         [&](const stLinePoint& q) { return stPoint3{q.height - p + band, q.offset, 0.0}; });
        // The left name ends about where the line begins.
        if (line.hasLeft) {
            const double width = static_cast<double>(line.leftName.size()) * m_h;
            WriteText(line.Left().height - p + band, line.Left().offset - width, 0.0, line.leftName, m_h, style);
        }
        if (line.hasRight)
            WriteText(line.Right().height - p + band, line.Right().offset + 0.5 * m_h, 0.0, line.rightName, m_h,
                      style);
    }

    // Centre mark, dashed datum line from left to right and the label of the centre height.
    void Marks(double band, double centreHeight, double left, double right, const stCrossOdnDxfOptions& o) const
    {
        DxfWriteLine(band + CENTRE_MARK_HALF, 0.0, 0.0, band - CENTRE_MARK_HALF, 0.0, 0.0, o.centre.colour,
                     o.centre.layer);
        DxfWriteHiddenLine(band, left, 0.0, band, right, 0.0, o.datum.colour, o.datum.layer);
        char label[400];
        std::snprintf(label, sizeof label, "H=%.3f", NoNegativeZero(centreHeight, 3));
        const double width = static_cast<double>(std::strlen(label)) * m_h;
        WriteText(band + LABEL_LIFT, right - width, 0.0, label, m_h, o.datum);
    }

    // Room between two bands: the part of the lower band above its centre
    // height and the part of the upper band below its own.
    double Gap(double above) const { return std::trunc(above * 1.5 + 2.0 * m_h); }

private:
    double m_h;
};

// ---- Plan ----------------------------------------------------------------------------

class CPlan {
public:
    explicit CPlan(const stCrossOdnDxfOptions& o)
        : m_o(o), m_is3D(o.is3D == 1 ? 1 : 0), m_decimals(std::clamp(o.decimals, 0, 3)) {}

    double Z(double z) const { return m_is3D ? z : 0.0; }

    // Section n: its ground line (3D) or the two lines of its route station (2D),
    // the end names and, when asked, the heights (the centre's with section 1).
    void Section(int32_t n, const stSectionLine& line, const stCrossOdnDxfStyle& style) const
    {
        if (m_is3D) {
            Line3D(line, style);
        } else {
            const stRsnStation& st = g_RsnStations[n];
            DxfWriteLine(st.x, st.y, 0.0, st.leftX, st.leftY, 0.0, style.colour, style.layer);
            DxfWriteLine(st.x, st.y, 0.0, st.rightX, st.rightY, 0.0, style.colour, style.layer);
        }
        const double h = m_o.textHeight;
        if (line.hasLeft) WriteText(line.Left().x, line.Left().y, Z(line.Left().height), line.leftName, h, style);
        if (line.hasRight)
            WriteText(line.Right().x, line.Right().y, Z(line.Right().height), line.rightName, h, style);
        if (m_o.heights != 1) return;
        if (n == SECTION_AC && line.centreHasGround) Height(line.Centre(), style);
        if (line.hasLeft) Height(line.Left(), style);
        if (line.hasRight) Height(line.Right(), style);
    }

    void Line3D(const stSectionLine& line, const stCrossOdnDxfStyle& style) const
    {
        WriteSectionLine(line, style, 1, [](const stLinePoint& q) { return stPoint3{q.x, q.y, q.height}; });
    }

    // The frame's outline through the IP points.
    void FrameLines() const
    {
        const int32_t n = std::min(g_IpCount, static_cast<int32_t>(IP_TABLE_SIZE));
        for (int32_t i = 1; i < n; ++i)
            DxfWriteLine(g_IpPoints[i].x, g_IpPoints[i].y, 0.0, g_IpPoints[i + 1].x, g_IpPoints[i + 1].y, 0.0,
                         m_o.frame.colour, m_o.frame.layer);
    }

    // The contour lines inside the frame's corners (IP points 2, 4, 6, 8).
    // False when the work file is damaged.
    bool Contours(stFileCheck* damage)
    {
        if (g_IpCount < 8) return true;
        for (int k = 0; k < 5; ++k) {
            const int i = 2 + 2 * (k % 4);
            m_clipX[k] = g_IpPoints[i].x;
            m_clipY[k] = g_IpPoints[i].y;
        }
        CContourPartReader reader;
        if (!g_ContourTempPath1[0] || !reader.Open(g_ContourTempPath1)) return true;
        double level;
        std::vector<double> x, y;
        while (reader.Next(&level, x, y)) ContourPart(level, x, y);
        if (reader.Check().Sound()) return true;
        if (damage) *damage = reader.Check();
        return false;
    }

private:
    void Height(const stLinePoint& p, const stCrossOdnDxfStyle& style) const
    {
        char text[400];
        std::snprintf(text, sizeof text, "%.*f", m_decimals, NoNegativeZero(p.height, m_decimals));
        const double h = m_o.textHeight;
        const double width = static_cast<double>(std::strlen(text)) * h;
        WriteText(p.x - h, p.y - width * 0.25, Z(p.height), text, h, style);
    }

    int Where(double x, double y) const { return TestPointInPolygon(m_clipX, m_clipY, 5, x, y, 1); }

    // The crossing of the segment from (x1, y1) towards (x2, y2) with the frame's sides.
    bool Crossing(double x1, double y1, double x2, double y2, double* cx, double* cy) const
    {
        double lx, ly;
        return IntersectSegmentWithPolyline(m_clipX, m_clipY, 4, x1, y1, x2, y2, cx, cy, &lx, &ly) > 0;
    }

    // The piece of the segment inside the frame when it enters and leaves it
    // between its ends, from the crossing nearer its start.
    template <typename Label>
    void Across(double x1, double y1, double x2, double y2, double z, const stCrossOdnDxfStyle& style,
                Label& label) const
    {
        double ax, ay, bx, by;
        if (IntersectSegmentWithPolyline(m_clipX, m_clipY, 4, x1, y1, x2, y2, &ax, &ay, &bx, &by) < 2) return;
        if (std::hypot(bx - ax, by - ay) <= GEO_LENGTH_TOL) return;   // through a corner only
        if (std::hypot(bx - x1, by - y1) < std::hypot(ax - x1, ay - y1)) {
            std::swap(ax, bx);
            std::swap(ay, by);
        }
        WritePolyline({{ax, ay, z}, {bx, by, z}}, style, m_is3D);
        label(ax, ay);
        label(bx, by);
    }

    // One part: each run of points inside or on the frame becomes a polyline,
    // extended to the frame where it enters or leaves, and so does the piece of
    // a segment that crosses the frame between two outside points; an index
    // contour is labelled where it crosses or touches the frame.
    void ContourPart(double level, const std::vector<double>& x, const std::vector<double>& y)
    {
        const bool index = IsIndexContourLevel(level, g_ContourIndexInterval);
        const stCrossOdnDxfStyle& style = index ? m_o.indexContour : m_o.mainContour;
        const double z = Z(level);
        const size_t n = x.size();
        m_where.resize(n);
        for (size_t i = 0; i < n; ++i) m_where[i] = Where(x[i], y[i]);
        std::vector<stPoint3> run;
        std::vector<std::pair<double, double>> labels;
        const auto label = [&](double lx, double ly) {
            if (index && labels.size() < LABELS_PER_PART) labels.emplace_back(lx, ly);
        };
        bool open = false;
        for (size_t i = 0; i < n; ++i) {
            if (m_where[i] == POLY_OUTSIDE) {
                open = false;
                // A segment between two outside points may still cut across the frame.
                if (i + 1 < n && m_where[i + 1] == POLY_OUTSIDE) Across(x[i], y[i], x[i + 1], y[i + 1], z, style, label);
                continue;
            }
            const bool inside = m_where[i] == POLY_INSIDE;
            double cx, cy;
            if (!open) {
                open = true;
                run.clear();
                if (inside && i > 0 && m_where[i - 1] == POLY_OUTSIDE && Crossing(x[i], y[i], x[i - 1], y[i - 1], &cx, &cy)) {
                    run.push_back({cx, cy, z});
                    label(cx, cy);
                }
            }
            run.push_back({x[i], y[i], z});
            if (!inside) label(x[i], y[i]);
            const bool leaves = i + 1 < n && m_where[i + 1] == POLY_OUTSIDE;
            if (leaves) {
                if (!inside) {
                    run.push_back({x[i], y[i], z});
                } else if (Crossing(x[i], y[i], x[i + 1], y[i + 1], &cx, &cy)) {
                    run.push_back({cx, cy, z});
                    label(cx, cy);
                }
            }
            if (leaves || i + 1 == n) {
                WritePolyline(run, style, m_is3D);
                open = false;
            }
        }
        if (labels.empty()) return;
        const double h = m_o.textHeight;
        const std::string text = LevelLabel(level);
        const double width = static_cast<double>(text.size()) * h;
        for (const auto& [lx, ly] : labels) {
            const double tx = Where(lx + h, ly) == POLY_INSIDE ? lx - h : lx;
            const double ty = Where(lx, ly + width) == POLY_INSIDE ? ly - 0.5 * width : ly;
            WriteText(tx, ty, z, text.c_str(), h, style);
        }
    }

    // The level as three decimals show it, without the zeros that end them: a
    // level 0.125 apart from the next is labelled 10.125, 12.001 is not "12", and
    // a level a hair below zero is "0", not "-0".
    static std::string LevelLabel(double level)
    {
        return FormatGridInterval(NoNegativeZero(level, LEVEL_LABEL_MAX_DECIMALS)).GetString();
    }

    const stCrossOdnDxfOptions& m_o;
    int32_t m_is3D;
    int m_decimals;
    double m_clipX[5] = {}, m_clipY[5] = {};
    std::vector<int> m_where;
};

} // namespace

int WriteCrossOdnSectionDxf(const char* path, const stCrossOdnDxfOptions& options)
{
    COdnBlockLock lock(g_OdnBlockMem);
    if (!lock.Block()) return CROSS_DXF_NO_SECTIONS;
    if (DxfOpenR12(path) != 0) return CROSS_DXF_NOT_WRITTEN;
    const CSectionSheet sheet(options.textHeight);

    const stOdnStation* s1 = ComputedStation(lock.Block(), SECTION_AC);
    if (!s1) return Incomplete();
    const stSectionLine ac = LineOf(s1);
    sheet.Section(ac, 0.0, options.ac);
    const stOdnStation* s2 = ComputedStation(lock.Block(), SECTION_BD);
    if (!s2) return Incomplete();
    const stSectionLine bd = LineOf(s2);
    sheet.Section(bd, 0.0, options.bd);

    // The datum lines run from the farther left end of the diagonal sections to
    // the farthest right end drawn so far.
    const double left = std::fabs(ac.Left().offset) >= std::fabs(bd.Left().offset) ? ac.Left().offset
                                                                                  : bd.Left().offset;
    double right = std::max(ac.Right().offset, bd.Right().offset);
    const double p2 = bd.Centre().height;
    sheet.Marks(0.0, p2, left, right, options);
    if (!options.axes) return Close();

    const stOdnStation* s3 = ComputedStation(lock.Block(), SECTION_LR);
    if (!s3) return Incomplete();
    const stSectionLine lr = LineOf(s3);
    const double p3 = lr.Centre().height;
    const double hMax12 = std::max(ac.Extreme(true, true), bd.Extreme(true, false));
    const double k3 = sheet.Gap(hMax12 - p2) + options.textHeight + sheet.Gap(p3 - lr.Extreme(false, true));
    sheet.Section(lr, k3, options.lr);
    right = std::max(right, lr.Right().offset);
    sheet.Marks(k3, p3, left, right, options);

    const stOdnStation* s4 = ComputedStation(lock.Block(), SECTION_AXIS2);
    if (!s4) return Incomplete();
    const stSectionLine axis2 = LineOf(s4);
    const double p4 = axis2.Centre().height;
    const double k4 = k3 + sheet.Gap(lr.Extreme(true, true) - p3) + sheet.Gap(p4 - axis2.Extreme(false, true));
    sheet.Section(axis2, k4, options.axis2);
    right = std::max(right, axis2.Right().offset);
    sheet.Marks(k4, p4, left, right, options);
    return Close();
}

int WriteCrossOdnPlanDxf(const char* path, const stCrossOdnDxfOptions& options, stFileCheck* contourDamage)
{
    CPlan plan(options);
    {
        COdnBlockLock lock(g_OdnBlockMem);
        if (!lock.Block()) return CROSS_DXF_NO_SECTIONS;
        if ((options.is3D == 1 ? DxfOpenR12(path) : DxfOpen(path, 0)) != 0) return CROSS_DXF_NOT_WRITTEN;

        const stCrossOdnDxfStyle* styles[] = {&options.ac, &options.bd, &options.lr, &options.axis2};
        const int32_t sections = options.axes ? SECTION_AXIS2 : SECTION_BD;
        for (int32_t n = 1; n <= sections; ++n) {
            const stOdnStation* s = ComputedStation(lock.Block(), n);
            // The flat drawing takes the section's lines from its route station.
            if (!s || (options.is3D != 1 && (!g_RsnStations || n > g_RsnStationCount))) return Incomplete();
            plan.Section(n, LineOf(s), *styles[n - 1]);
        }
        if (options.is3D == 1) {
            // The eight frame sides follow the sections; all of them are needed.
            const int32_t last = std::max(g_OdnCount, sections + FRAME_SIDES);
            for (int32_t n = sections + 1; n <= last; ++n) {
                const stOdnStation* s = ComputedStation(lock.Block(), n);
                if (!s) return Incomplete();
                plan.Line3D(LineOf(s), options.frame);
            }
        } else {
            plan.FrameLines();
        }
    }
    if (options.contours == 1 && !plan.Contours(contourDamage)) {
        DxfAbandon();
        return CROSS_DXF_CONTOURS_DAMAGED;
    }
    return Close();
}
