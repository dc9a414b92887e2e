/*
 * Turns the document's data into DXF drawings by three routes: the vector records, the TIN with
 * contour lines and outline, and the TIN triangles whose slope lies in a range. A route opens the
 * writer's single output, sends its entities one at a time and stops at the first call that fails,
 * abandoning the output; otherwise it closes the output, which puts the drawing in place. The
 * writer holds one output at a time, so two exports cannot be interleaved. Points, TIN lines and
 * vector records are counted from 1, and the globals that hold them must stay unchanged while an
 * export runs.
 */
#include "exchange/DxfExports.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "contour/ContourFiles.h"
#include "contour/ContourState.h"
#include "dxf/DxfGeoref.h"
#include "dxf/DxfStore.h"
#include "exchange/DxfWriter.h"
#include "platform/fs/FileStream.h"
#include "platform/kernel/GlobalMemory.h"
#include "tin/LineTriangleIndex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

stDxfExportSettings g_DxfExportSettings;
int32_t g_DxfContourEntity = DXF_CONTOUR_LINE;
int32_t g_DxfDrawingCoords = 0;
int32_t g_Dxf2D = 0;
int32_t g_DxfLayerPerLevel = 0;
int32_t g_DxfLevelInMm = 0;
char g_DxfOutPath[MAX_PATH] = "";

namespace {

// v rounded half away from zero to 0.01 (the tiny addend keeps 0.125-like values
// that are stored a hair below their decimal from rounding down).
double RoundCm(double v)
{
    const double sign = v < 0 ? -1.0 : 1.0;
    // For example 1.005 times 100 is stored as 100.49999999999999; with the addend it passes 101
    // and gives 1.01, where a plain 0.5 could leave it at 1.00. The sign is taken off first, so
    // -1.005 gives -1.01.
    return sign * std::trunc(std::fabs(v) * 100.0 + 0.500000001) / 100.0;
}

int32_t ClampToInt32(double v)
{
    // Only NaN differs from itself. It has to be caught here because it passes both range tests
    // below, and casting it, or a value out of range, to an integer is undefined.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

}   // namespace

// ---- Vector store ---------------------------------------------------------------

int WriteVectorVerticesDxf(const char* path, int32_t withZ, uint8_t roundCm, const stDxfVertex* v, int32_t count)
{
    // An element is written as a polyline exactly when it has a third vertex.
    std::vector<uint8_t> many(static_cast<size_t>(std::max(count, 0)) + 2, 0);
    // The first vertex must already know whether to begin a LINE or a POLYLINE, so the elements
    // are measured in a pass of their own. With FIRST at 4 and CONTINUE at 5 and 6, record 5 is
    // not beyond start + 1 but record 6 is, so many[4] becomes 1.
    int32_t start = 0;
    for (int32_t i = 1; i <= count; ++i) {
        if (v[i].kind == DXF_KIND_FIRST) start = i;
        else if (v[i].kind == DXF_KIND_CONTINUE && start > 0 && i > start + 1) many[start] = 1;
    }

    if (DxfOpen(path, 0) != 0) return -1;
    // Reads one record's coordinates as they are to be written. Both ends of a LINE and the
    // vertices of a POLYLINE go through it, so they are flattened and rounded alike.
    auto at = [&](int32_t i, double* x, double* y, double* z) {
        *x = v[i].X;
        *y = v[i].Y;
        *z = withZ ? v[i].Z : 0.0;
        if (roundCm) {
            *x = RoundCm(*x);
            *y = RoundCm(*y);
            *z = RoundCm(*z);
        }
    };
    const int32_t is3D = withZ ? 1 : 0;
    int result = 0;
    for (int32_t i = 1; i <= count && result == 0; ++i) {
        const stDxfVertex& r = v[i];
        // The test of i against count comes first, so the record after the last one is not read.
        const bool nextContinues = i < count && v[i + 1].kind == DXF_KIND_CONTINUE;
        const int32_t colour = r.colour < 0 ? -r.colour : r.colour;
        double x, y, z;
        at(i, &x, &y, &z);
        switch (r.kind) {
        case DXF_KIND_FIRST:
            // A FIRST record with no continuation has no extent and is dropped; for a two-vertex
            // element the LINE is written here at once, with its second end read ahead from record
            // i + 1.
            if (!nextContinues) break;   // a lone vertex
            if (!many[i]) {
                double x2, y2, z2;
                at(i + 1, &x2, &y2, &z2);
                result = DxfWriteLineNamed(x, y, z, x2, y2, z2, colour, r.layer);
            } else {
                result = DxfWritePolylineNamed(0, 0, 0, colour, r.layer, is3D);
                if (result == 0) result = DxfWriteVertexNamed(x, y, z, r.layer, 0, is3D);
            }
            break;
        case DXF_KIND_CONTINUE:
            // This vertex went out as the second end of the LINE when its FIRST record was
            // handled. Without the test a VERTEX would follow that has no POLYLINE to belong to.
            if (i > 1 && v[i - 1].kind == DXF_KIND_FIRST && !many[i - 1]) break;   // end of a LINE
            // The last vertex is the one whose next record does not continue the element; its flag
            // makes the writer add the SEQEND that ends the polyline.
            result = DxfWriteVertexNamed(x, y, z, r.layer, nextContinues ? 0 : 1, is3D);
            break;
        case DXF_KIND_POINT:
            result = DxfWritePoint(x, y, z, colour, r.layer);
            break;
        case DXF_KIND_TEXT: {
            // The length is bounded by the array, so a text that fills it without a terminator is
            // still read within the record.
            const size_t len = strnlen(r.text, sizeof r.text);
            if (len == 0) break;
            double height = r.textHeight, angle = r.textAngle;
            // Only height and angle are converted; the position goes out as stored. With a scale
            // of 2 and a rotation of 30 degrees, a text of height 1.5 at 45 degrees is written
            // with height 3 at 15 degrees.
            if (g_DxfGeoref.inForce) {
                height *= g_DxfGeoref.scale;
                angle -= g_DxfGeoref.rotationDeg;
            }
            result = DxfWriteTextNamed(x, y, z, angle, height, std::string_view(r.text, len), colour, r.layer);
            break;
        }
        default:
            break;
        }
    }
    // The loop ends at the first failed entity, and the output is dropped instead of being closed,
    // so a partial drawing is not put in place.
    if (result != 0) {
        DxfAbandon();
        return -1;
    }
    if (DxfClose() != 0) return -1;
    // This comes after the close has succeeded, because a failed export must leave the
    // georeference file as it was.
    kremove(DxiPathOf(path).c_str());
    return 0;
}

int WriteVectorDataDxf(const char* path, int32_t withZ, uint8_t roundCm)
{
    // The store is a global memory block, so the pointer holds only between GlobalLock and
    // GlobalUnlock. An empty store, or a lock that fails, is passed on as count 0 and still gives
    // a drawing, one without entities.
    const auto* v = g_DxfVertexCount > 0 ? static_cast<const stDxfVertex*>(GlobalLock(g_DxfVertices)) : nullptr;
    const int result = WriteVectorVerticesDxf(path, withZ, roundCm, v, v ? g_DxfVertexCount : 0);
    if (v) GlobalUnlock(g_DxfVertices);
    return result;
}

// ---- 3D DXF export: rules ---------------------------------------------------------

int32_t* DxfStoredSetting(stDxfExportSettings& s, int line)
{
    int32_t* const fields[DXF_SETTINGS_STORED] = {
        &s.mainContourLayer, &s.mainContourColour, &s.indexContourLayer, &s.indexContourColour,
        &s.existingLayer,    &s.existingColour,    &s.planLayer,         &s.planColour,
        &s.slopeLayer,       &s.slopeColour,       &s.waterLayer,        &s.waterColour,
        &s.buildingLayer,    &s.buildingColour,    &s.outlineLayer,      &s.outlineColour};
    return line >= 0 && line < DXF_SETTINGS_STORED ? fields[line] : nullptr;
}

// Only the first two characters count, and case matters: "_C12" is a road centre, "_c" is ground.
// The second character is read only after an underscore, so an empty name ends at the first test
// and a lone "_" falls to the default.
int PointNameKind(const char* name)
{
    if (name[0] != '_') return NAME_KIND_GROUND;
    switch (name[1]) {
    case 'C': return NAME_KIND_ROAD_CENTRE;
    case 'F': return NAME_KIND_ROAD;
    case 'N': return NAME_KIND_SLOPE;
    case 'W': return NAME_KIND_WATER;
    case 'H': return NAME_KIND_STRUCTURE;
    default: return NAME_KIND_GROUND;
    }
}

// The first rule that applies wins: any ground corner; all road; any road centre;
// any structure; any water; otherwise slope.
void TriangleLayer(const stDxfExportSettings& s, int k1, int k2, int k3, int32_t* layer, int32_t* colour)
{
    // The order of the tests below decides mixed triangles. Road, road and water corners give the
    // water layer, road, road and slope corners the slope layer, and a single ground corner
    // outweighs everything else.
    auto any = [&](int k) { return k1 == k || k2 == k || k3 == k; };
    if (any(NAME_KIND_GROUND)) *layer = s.existingLayer, *colour = s.existingColour;
    else if ((k1 == NAME_KIND_ROAD && k2 == NAME_KIND_ROAD && k3 == NAME_KIND_ROAD) || any(NAME_KIND_ROAD_CENTRE))
        *layer = s.planLayer, *colour = s.planColour;
    else if (any(NAME_KIND_STRUCTURE)) *layer = s.buildingLayer, *colour = s.buildingColour;
    else if (any(NAME_KIND_WATER)) *layer = s.waterLayer, *colour = s.waterColour;
    else *layer = s.slopeLayer, *colour = s.slopeColour;
}

int32_t LevelLayer(double level, bool inMm)
{
    // Truncation goes towards zero, so 12.0 and 12.7 share layer 12, and levels between -1 and 1
    // share layer 0.
    if (!inMm) return ClampToInt32(std::trunc(level));
    const double sign = level < 0 ? -1.0 : 1.0;
    // Millimetres are rounded, not cut, so that a level stored a hair low keeps its number: 12.345
    // gives layer 12345 and -0.5 gives -500. Levels beyond the 32-bit range all land on its end
    // value.
    return ClampToInt32(sign * std::trunc(std::fabs(level) * 1000.0 + 0.5));
}

// ---- 3D DXF export: the file ---------------------------------------------------------

namespace {

// The default of zero in every axis means no shift, which is what an export in survey coordinates
// uses.
struct stOrigin {
    double x = 0, y = 0, z = 0;
};

bool IsPoint(int32_t i) { return i >= 1 && i <= g_RndCount; }

// Outline entries to write: 1..n, and n + 1 when it repeats entry 1 (closed).
int32_t OutlineEntries()
{
    // Entry 0 holds the count, and the clamp bounds how far the list is read. With 4, 7, 9, 12, 5,
    // 7 the entry after the counted four repeats the first, so the result is 5 and the outline
    // closes on point 7.
    if (!g_BndList) return 0;
    const int32_t n = std::clamp(g_BndList[0], 0, BND_LIST_MAX_POINTS);
    return n >= 1 && g_BndList[n + 1] == g_BndList[1] ? n + 1 : n;
}

// The drawing origin: the smallest X, Y and Z (each on its own) of the TIN lines'
// start points; without TIN lines, of the points that are written (contour
// points at their levels, outline points).
stOrigin DrawingOrigin(bool contours, bool outline)
{
    // Starting from infinity lets the first point taken set all three minima, and leaves a mark
    // when none was taken.
    constexpr double INF = std::numeric_limits<double>::infinity();
    double mx = INF, my = INF, mz = INF;
    auto take = [&](double x, double y, double z) {
        mx = std::min(mx, x);
        my = std::min(my, y);
        mz = std::min(mz, z);
    };
    // The TIN lines are used whether or not the TIN itself is exported, so a contours-only drawing
    // gets the same origin as a TIN drawing of the same data.
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        const int32_t s = TriPoint(g_TriLines[i].start);
        if (IsPoint(s)) take(g_RndPoints[s].X, g_RndPoints[s].Y, g_RndPoints[s].Z);
    }
    if (g_TriLineCount <= 0) {
        if (outline) {
            for (int32_t k = 1, n = OutlineEntries(); k <= n; ++k)
                if (IsPoint(g_BndList[k])) take(g_RndPoints[g_BndList[k]].X, g_RndPoints[g_BndList[k]].Y,
                                                g_RndPoints[g_BndList[k]].Z);
        }
        // The contour work file is read through once here for its extent and again when the
        // contours are written. If it cannot be opened it adds nothing to the origin.
        CContourPartReader reader;
        if (contours && reader.Open(g_ContourTempPath1)) {
            double level;
            std::vector<double> x, y;
            while (reader.Next(&level, x, y))
                for (size_t k = 0; k < x.size(); ++k) take(x[k], y[k], level);
        }
    }
    // With no point taken the shift is zero. An infinite origin would turn coordinates into values
    // that are not finite, and the writer refuses those.
    if (mx == INF) return {};
    return {mx, my, mz};
}

// Writes the selected parts into the output the caller has already opened. Coordinates pass
// through X, Y and Z on the way out, so the shift to the origin and the flattening happen in one
// place. The settings are held by reference and must outlive the object; opening, closing and
// abandoning stay with the caller.
class CTinContourDxf {
public:
    CTinContourDxf(const stDxfExportSettings& s, int32_t contourEntity, bool twoD, stOrigin origin)
        : m_s(s), m_entity(contourEntity), m_2D(twoD), m_is3D(twoD ? 0 : 1), m_o(origin) {}

    double X(double x) const { return x - m_o.x; }
    double Y(double y) const { return y - m_o.y; }
    // In 2D the result is exactly 0, not the elevation less the origin.
    double Z(double z) const { return m_2D ? 0.0 : z - m_o.z; }

    int Tin()
    {
        std::vector<uint8_t> owners;
        if (m_s.tinAsFace) {
            // Lines are numbered from 1, so the flags need at least one element more than the line
            // count. A flag marks the line that owns a triangle, which keeps a triangle shared by
            // three lines from being written three times.
            owners.assign(static_cast<size_t>(g_TriLineCount) + 16, 0);
            if (!BuildLineTriangleIndex(g_TriLines, g_TriLineCount, g_RndCount, nullptr, nullptr, owners.data()))
                std::fill(owners.begin(), owners.end(), 0);
        }
        for (int32_t i = 1; i <= g_TriLineCount; ++i) {
            const stTriLine& l = g_TriLines[i];
            const int32_t a = std::abs(TriPoint(l.start)), b = std::abs(TriPoint(l.end));
            if (!IsPoint(a) || !IsPoint(b)) continue;
            // A line with no triangle on its right gets corner 0, which IsPoint rejects.
            const int32_t c = l.right == TRI_NO_SIDE ? 0 : std::abs(l.right);
            if (m_s.tinAsFace && (!owners[i] || !IsPoint(c))) continue;
            const stRndPoint& p = g_RndPoints[a];
            const stRndPoint& q = g_RndPoints[b];
            int32_t layer, colour;
            // In LINE mode such an edge line is still written. Its missing corner counts as
            // ground, and ground wins in TriangleLayer, so it lands on the existing-ground layer.
            const int kc = IsPoint(c) ? PointNameKind(g_RndPoints[c].name) : NAME_KIND_GROUND;
            TriangleLayer(m_s, PointNameKind(p.name), PointNameKind(q.name), kc, &layer, &colour);
            int r;
            if (!m_s.tinAsFace) {
                r = DxfWriteLine(X(p.X), Y(p.Y), Z(p.Z), X(q.X), Y(q.Y), Z(q.Z), colour, layer);
            } else {
                const stRndPoint& t = g_RndPoints[c];
                // A 3DFACE takes four corners; the first one is repeated to make a triangle.
                r = DxfWrite3DFace(X(p.X), Y(p.Y), Z(p.Z), X(q.X), Y(q.Y), Z(q.Z), X(t.X), Y(t.Y), Z(t.Z), X(p.X),
                                   Y(p.Y), Z(p.Z), colour, layer);
            }
            if (r != 0) return -1;
        }
        return 0;
    }

    // 1 when the work file could not be opened, -1 when writing failed or the
    // work file is damaged.
    int Contours()
    {
        CContourPartReader reader;
        // Failure to open is kept apart from a write error, because the caller can still finish
        // the drawing with the TIN and the outline.
        if (!reader.Open(g_ContourTempPath1)) return 1;
        double level;
        std::vector<double> x, y;
        while (reader.Next(&level, x, y)) {
            const bool index = IsIndexContourLevel(level, g_ContourIndexInterval);
            int32_t layer = index ? m_s.indexContourLayer : m_s.mainContourLayer;
            const int32_t colour = index ? m_s.indexContourColour : m_s.mainContourColour;
            // Only the layer is replaced; the colour still tells index from main contours. The
            // layer comes from the unshifted level, so it shows the true elevation even in a 2D or
            // shifted drawing.
            if (g_DxfLayerPerLevel == 1) layer = LevelLayer(level, g_DxfLevelInMm == 1);
            const double z = Z(level);
            if (Polyline(x, y, z, colour, layer) != 0) return -1;
        }
        return reader.Check().Sound() ? 0 : -1;   // a damaged work file is no export
    }

    int Outline()
    {
        const int32_t n = OutlineEntries();
        if (DxfWritePolyline(0, 0, 0, m_s.outlineColour, m_s.outlineLayer, m_is3D) != 0) return -1;
        for (int32_t k = 1; k <= n; ++k) {
            const int32_t i = g_BndList[k];
            // Unlike a TIN line, a bad entry cannot be skipped: the POLYLINE has been begun, and
            // if the last entry were left out no vertex would carry the flag that writes SEQEND.
            if (!IsPoint(i)) return -1;
            const stRndPoint& p = g_RndPoints[i];
            if (DxfWriteVertex(X(p.X), Y(p.Y), Z(p.Z), m_s.outlineLayer, k == n ? 1 : 0, m_is3D) != 0) return -1;
        }
        return 0;
    }

private:
    int Polyline(const std::vector<double>& x, const std::vector<double>& y, double z, int32_t colour, int32_t layer)
    {
        const size_t n = x.size();
        if (n == 0) return 0;
        switch (m_entity) {
        case DXF_CONTOUR_LINE:
            // n points give n - 1 separate lines, so a contour of one point writes nothing.
            for (size_t k = 1; k < n; ++k)
                if (DxfWriteLine(X(x[k - 1]), Y(y[k - 1]), z, X(x[k]), Y(y[k]), z, colour, layer) != 0) return -1;
            return 0;
        case DXF_CONTOUR_POLYLINE:
            if (DxfWritePolyline(0, 0, 0, colour, layer, m_is3D) != 0) return -1;
            for (size_t k = 0; k < n; ++k)
                if (DxfWriteVertex(X(x[k]), Y(y[k]), z, layer, k + 1 == n ? 1 : 0, m_is3D) != 0) return -1;
            return 0;
        default:
            // The head call carries the first vertex and the total count, and the call for the
            // last vertex ends the entity. With n = 1 there is no such call, so DxfEndLwPolyline
            // has to end it.
            if (DxfWriteLwPolyline(X(x[0]), Y(y[0]), z, colour, layer, static_cast<int32_t>(n), DXF_LW_HEAD,
                                   m_is3D) != 0)
                return -1;
            for (size_t k = 1; k < n; ++k)
                if (DxfWriteLwPolyline(X(x[k]), Y(y[k]), z, colour, layer, static_cast<int32_t>(n),
                                       k + 1 == n ? DXF_LW_LAST : DXF_LW_VERTEX, m_is3D) != 0)
                    return -1;
            return n == 1 ? DxfEndLwPolyline() : 0;
        }
    }

    const stDxfExportSettings& m_s;
    int32_t m_entity;
    bool m_2D;
    int32_t m_is3D;
    stOrigin m_o;
};

}   // namespace

int WriteTinContourDxf(bool* contoursLeftOut)
{
    if (contoursLeftOut) *contoursLeftOut = false;
    const stDxfExportSettings& s = g_DxfExportSettings;
    // A part counts as selected only when its switch is on and its data is there. The contours are
    // judged by the switch alone, since the state of their work file shows only when it is read.
    const bool tin = s.tinOn == 1 && g_RndPoints && g_TriLines && g_TriLineCount > 0;
    const bool outline = s.outlineOn == 1 && g_RndPoints && OutlineEntries() >= 2;
    const bool contours = s.contoursOn == 1;
    if (!tin && !contours && !outline) return DXF_EXPORT_FAILED;

    int32_t entity = g_DxfContourEntity;
    // The outline is written as POLYLINE, so the contours change to the same entity when both are
    // selected. LWPOLYLINE, and with it the full head, is therefore used only when no outline is
    // written.
    if (outline && entity == DXF_CONTOUR_LWPOLYLINE) entity = DXF_CONTOUR_POLYLINE;
    const stOrigin origin = g_DxfDrawingCoords == 1 ? DrawingOrigin(contours, outline) : stOrigin{};
    if (DxfOpen(g_DxfOutPath, entity == DXF_CONTOUR_LWPOLYLINE ? 1 : 0) != 0) return DXF_EXPORT_FAILED;

    CTinContourDxf file(s, entity, g_Dxf2D == 1, origin);
    bool leftOut = false;
    // The parts follow one another in the order TIN, contours, outline, and each one runs only if
    // those before it succeeded.
    int result = tin ? file.Tin() : 0;
    if (result == 0 && contours) {
        const int r = file.Contours();
        leftOut = r == 1;
        result = r < 0 ? -1 : 0;
    }
    if (result == 0 && outline) result = file.Outline();
    // A file with nothing but the contours that could not be read is no export.
    if (result != 0 || (leftOut && !tin && !outline)) {
        DxfAbandon();
        if (contoursLeftOut) *contoursLeftOut = leftOut;
        return DXF_EXPORT_FAILED;
    }
    if (DxfClose() != 0) return DXF_EXPORT_FAILED;
    if (contoursLeftOut) *contoursLeftOut = leftOut;
    return DXF_EXPORT_WRITTEN;
}

// ---- Triangles of a slope range -------------------------------------------------

namespace {

// Squared tangent of slope up to which a triangle counts as level: relative to
// its own normal, so that a triangle of a centimetre (scanned ground) has the
// slope of any triangle of its shape.
constexpr double LEVEL_TAN2 = 1e-20;
constexpr double RAD_TO_DEG = 57.29577951;
constexpr double UPRIGHT_DEGREES = 90.0;

// The map's slope classes hold their lower end and not their upper one, so
// that ranges which meet share no triangle; a range up to upright holds the
// upright ones, and a range of one slope that slope's triangles.
bool InSlopeRange(double slope, double minDeg, double maxDeg)
{
    // The negated comparison also turns away a NaN slope. When classes of 10 to 20 and 20 to 30
    // meet, a slope of exactly 20 fails the strict test in the first and is held by the second.
    if (!(slope >= minDeg) || slope > maxDeg) return false;
    return slope < maxDeg || minDeg == maxDeg || maxDeg >= UPRIGHT_DEGREES;
}

} // namespace

// The slope is the angle between the triangle's normal and the vertical. For P1 (0,0,0), P2
// (0,1,0) and P3 (1,0,1) the normal is (-1,0,1), so the horizontal and vertical parts are both 1
// and the slope is 45 degrees. On false, the output value is left untouched.
bool TriangleSlopeDegrees(const stRndPoint& p1, const stRndPoint& p2, const stRndPoint& p3, double* degrees)
{
    const double aX = p3.X - p1.X, aY = p3.Y - p1.Y, aZ = p3.Z - p1.Z;
    const double bX = p2.X - p1.X, bY = p2.Y - p1.Y, bZ = p2.Z - p1.Z;
    const double nx = aY * bZ - aZ * bY, ny = aZ * bX - aX * bZ, nz = aX * bY - aY * bX;
    if (nz < 0.0) return false;
    // A triangle without area has a zero normal; the level test takes equality, so it gets slope
    // 0.
    const double h2 = nx * nx + ny * ny;
    // atan2 gives 90 for an upright triangle (nz 0) where h / nz has no value.
    *degrees = h2 <= LEVEL_TAN2 * nz * nz ? 0.0 : std::atan2(std::sqrt(h2), nz) * RAD_TO_DEG;
    return true;
}

int WriteSlopeTrianglesDxf(const char* path, double minDeg, double maxDeg, int32_t layer, int32_t colour)
{
    // Each triangle once: the flags of the lines that own one.
    const int32_t lines = g_TriLines && g_RndPoints ? std::max(g_TriLineCount, 0) : 0;
    // The flags start at zero. They are allocated and filled before the output is opened, so
    // running out of memory starts no drawing.
    std::unique_ptr<uint8_t[]> owners(new (std::nothrow) uint8_t[static_cast<size_t>(lines) + 16]());
    if (!owners ||
        (lines > 0 && !BuildLineTriangleIndex(g_TriLines, lines, g_RndCount, nullptr, nullptr, owners.get())))
        return SLOPE_DXF_NO_MEMORY;
    if (DxfOpen(path, 0) != 0) return SLOPE_DXF_NOT_WRITTEN;
    for (int32_t i = 1; i <= lines; ++i) {
        if (!owners[i]) continue;
        const stTriLine& l = g_TriLines[i];
        const stRndPoint& p1 = g_RndPoints[TriPoint(l.start)];
        const stRndPoint& p2 = g_RndPoints[TriPoint(l.end)];
        const stRndPoint& p3 = g_RndPoints[TriPoint(l.right)];
        double slope = 0.0;
        // A triangle that faces down is passed over like one outside the range. Neither is an
        // error, so a drawing without faces still counts as written.
        if (!TriangleSlopeDegrees(p1, p2, p3, &slope) || !InSlopeRange(slope, minDeg, maxDeg)) continue;
        if (DxfWrite3DFace(p1.X, p1.Y, p1.Z, p2.X, p2.Y, p2.Z, p3.X, p3.Y, p3.Z, p1.X, p1.Y, p1.Z, colour, layer) != 0) {
            DxfAbandon();
            return SLOPE_DXF_NOT_WRITTEN;
        }
    }
    return DxfClose() == 0 ? SLOPE_DXF_WRITTEN : SLOPE_DXF_NOT_WRITTEN;
}
