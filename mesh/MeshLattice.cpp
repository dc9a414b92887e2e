/*
 * Relates the triangles of a TIN to the mesh frame: it drops those wholly beyond one side, marks
 * which staggered lattice nodes the rest cover, and finds the triangle and height at a point. A
 * triangle is named by the number of a TIN line, and a flag array indexed by that number says
 * which ones take part. Build sorts the flagged triangles into cells and keeps the frame, so it
 * has to run before Find, with the same lines and flags. The free functions at the end run all
 * this on the document's arrays through one shared search object, which also remembers the last
 * triangle hit.
 */
#include "mesh/MeshLattice.h"

#include "app/DataStore.h"
#include "platform/gdi/Gdi.h"
#include "tin/TinHeight.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int PIXEL_LIT = 128;           // a channel at least this bright is lit
constexpr double CELL_RANGE = 200.0;     // cell coordinates beyond are as far as any

// Frame coordinates of the ends of the four sides, in order.
void FrameCorners(const stLatticeFrame& f, double xs[5], double ys[5])
{
    // The walk's direction decides the sign of the side test in DropOutside; the fifth corner
    // repeats the first so that side s can read corner s + 1.
    const double us[5] = {0.0, f.width, f.width, 0.0, 0.0}, vs[5] = {0.0, 0.0, f.length, f.length, 0.0};
    for (int i = 0; i < 5; ++i) MeshFramePoint(f.axes, us[i], vs[i], &xs[i], &ys[i]);
}

bool Lit(COLORREF c)
{
    return GetRValue(c) >= PIXEL_LIT || GetGValue(c) >= PIXEL_LIT || GetBValue(c) >= PIXEL_LIT;
}

// A bitmap with a memory device context over it, released at the end.
class CMonoRaster {
public:
    CMonoRaster()
    {
        // Any step may fail; m_oldBitmap is set only when the context and the bitmap both exist
        // and the selection worked, and Dc() gives null otherwise.
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateBitmap(LATTICE_RASTER_SIDE, LATTICE_RASTER_SIDE, 1, 1, nullptr);
        if (m_dc && m_bitmap) m_oldBitmap = SelectObject(m_dc, m_bitmap);
    }
    ~CMonoRaster()
    {
        // The bitmap must leave the context first: GDI does not delete one that is still selected.
        if (m_dc && m_oldBitmap) SelectObject(m_dc, m_oldBitmap);
        if (m_bitmap) DeleteObject(m_bitmap);
        if (m_dc) DeleteDC(m_dc);
    }
    // A copy would release the same handles twice.
    CMonoRaster(const CMonoRaster&) = delete;
    CMonoRaster& operator=(const CMonoRaster&) = delete;
    HDC Dc() const { return m_oldBitmap ? m_dc : nullptr; }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
};

} // namespace

stLatticeFrame CurrentLatticeFrame()
{
    stLatticeFrame f;
    f.axes = MeshAxes();
    f.length = g_MeshLength;
    f.width = g_MeshWidth;
    f.pitchL = g_MeshPitchL;
    f.pitchW = g_MeshPitchW;
    return f;
}

CFrameTriangleSearch::CFrameTriangleSearch(const stRndPoint* points, int32_t pointCount, const stTriLine* lines,
                                           int32_t lineCount)
    : m_Points(points), m_PointCount(pointCount), m_Lines(lines), m_LineCount(lineCount)
{
}

bool CFrameTriangleSearch::Corners(int32_t line, const stRndPoint** a, const stRndPoint** b,
                                   const stRndPoint** c) const
{
    // A line stands for the triangle of its start, its end and the point on its right. Points
    // count from 1; when an index falls outside 1..m_PointCount there is no triangle and the
    // outputs stay unset.
    const stTriLine& l = m_Lines[line];
    const int32_t ia = TriPoint(l.start), ib = TriPoint(l.end), ic = TriPoint(l.right);
    if (ia < 1 || ia > m_PointCount || ib < 1 || ib > m_PointCount || ic < 1 || ic > m_PointCount) return false;
    *a = &m_Points[ia];
    *b = &m_Points[ib];
    *c = &m_Points[ic];
    return true;
}

bool CFrameTriangleSearch::Holds(int32_t line, double x, double y, double* z) const
{
    const stRndPoint *a, *b, *c;
    return Corners(line, &a, &b, &c) &&
           InterpolateTriangleZ(a->X, a->Y, a->Z, b->X, b->Y, b->Z, c->X, c->Y, c->Z, x, y, z) != 0;
}

void CFrameTriangleSearch::DropOutside(const stLatticeFrame& frame, uint8_t* flags) const
{
    double xs[5], ys[5];
    FrameCorners(frame, xs, ys);
    for (int32_t i = 1; i <= m_LineCount; ++i) {
        const stRndPoint *a, *b, *c;
        if (!flags[i] || !Corners(i, &a, &b, &c)) continue;
        // A triangle goes only when all three corners lie beyond the same side, so one that merely
        // passes near a frame corner may stay. The test is a cross product: for an unrotated frame
        // at (0, 0) with width 100, a corner at X = -5 gives -500 on the first side, which is
        // outside; a corner on the side gives 0 and is not.
        for (int s = 0; s < 4; ++s) {
            const double px = xs[s], py = ys[s], qx = xs[s + 1], qy = ys[s + 1];
            auto outside = [&](const stRndPoint* v) { return (v->Y - py) * (px - qx) + (v->X - px) * (qy - py) < 0.0; };
            if (outside(a) && outside(b) && outside(c)) {
                flags[i] = 0;
                break;
            }
        }
    }
}

bool CFrameTriangleSearch::Rasterize(const stLatticeFrame& frame, const uint8_t* flags, uint8_t* mask,
                                     int32_t stride, int32_t rowLimit) const
{
    // Cleared before anything can fail, so a false return leaves a mask of zeros.
    std::memset(mask, 0, static_cast<size_t>(stride) * static_cast<size_t>(rowLimit));
    CMonoRaster raster;
    const HDC dc = raster.Dc();
    if (!dc) return false;
    PatBlt(dc, 0, 0, LATTICE_RASTER_SIDE, LATTICE_RASTER_SIDE, BLACKNESS);
    // The outline is drawn white as well as the inside, so nodes on an edge count as covered and a
    // sliver still leaves a trace.
    const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(WHITE_PEN));
    const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SetPolyFillMode(dc, ALTERNATE);
    // Each axis has its own scale, with room for two pitches besides the extent: width 180 and
    // pitch 10 make 200 across the span, so u = 180 lands at nine tenths of it.
    const double sx = LATTICE_RASTER_SPAN / (2.0 * frame.pitchW + frame.width);
    const double sy = LATTICE_RASTER_SPAN / (2.0 * frame.pitchL + frame.length);
    auto pixel = [&](double u, double v) {
        // Held before the cast, since a triangle may reach far beyond the frame and LONG has 32
        // bits.
        return POINT{static_cast<LONG>(std::clamp(u * sx, -1e6, 1e6)) + LATTICE_RASTER_INSET,
                     static_cast<LONG>(std::clamp(v * sy, -1e6, 1e6)) + LATTICE_RASTER_INSET};
    };
    for (int32_t i = 1; i <= m_LineCount; ++i) {
        const stRndPoint* corner[3];
        if (!flags[i] || !Corners(i, &corner[0], &corner[1], &corner[2])) continue;
        POINT pts[3];
        for (int k = 0; k < 3; ++k) {
            double u, v;
            MeshFrameCoords(frame.axes, corner[k]->X, corner[k]->Y, &u, &v);
            pts[k] = pixel(u, v);
        }
        Polygon(dc, pts, 3);
    }
    const double rowStep = frame.pitchL * MESH_STAGGER_FACTOR;
    // Odd rows are shifted by half a pitch: with pitch 10, even rows have nodes at 0, 10, 20 and
    // odd rows at 5, 15, 25. The snap allowance keeps a node on the far edge when rounding puts it
    // slightly past. stride and rowLimit bound the mask, whatever the frame's size.
    for (int32_t i = 0; i < rowLimit && i * rowStep <= frame.length + MESH_NODE_SNAP; ++i) {
        const double shift = (i & 1) ? frame.pitchW / 2.0 : 0.0;
        const double v = i * rowStep;
        for (int32_t j = 0; j < stride && j * frame.pitchW + shift <= frame.width + MESH_NODE_SNAP; ++j) {
            const POINT p = pixel(j * frame.pitchW + shift, v);
            mask[static_cast<size_t>(i) * stride + j] = Lit(GetPixel(dc, p.x, p.y)) ? 1 : 0;
        }
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    return true;
}

void CFrameTriangleSearch::CellOf(double x, double y, double* row, double* col) const
{
    // Fractional cell coordinates, running from 0 to LATTICE_BUCKET_INNER across the frame;
    // callers add 1, which leaves a border of cells for what lies before it. The clamp makes the
    // later cast to int valid but lets a NaN through, as 0 / 0 from an empty extent would give,
    // hence the two tests below.
    double u, v;
    MeshFrameCoords(m_Frame.axes, x, y, &u, &v);
    *row = std::clamp(v * LATTICE_BUCKET_INNER / m_Frame.length, -CELL_RANGE, CELL_RANGE);
    *col = std::clamp(u * LATTICE_BUCKET_INNER / m_Frame.width, -CELL_RANGE, CELL_RANGE);
    if (std::isnan(*row)) *row = 0.0;
    if (std::isnan(*col)) *col = 0.0;
}

void CFrameTriangleSearch::Build(const stLatticeFrame& frame, stFrameBucket* cells, int32_t* list,
                                 const uint8_t* flags)
{
    // A counting sort in three passes: count per cell, give each cell its stretch of list, then
    // fill. The counts are added to without being cleared, so cells must come in zeroed.
    m_Frame = frame;
    auto cellOf = [&](int32_t line) {
        const stRndPoint *a, *b, *c;
        if (!Corners(line, &a, &b, &c)) return -1;
        double row, col;
        // Each triangle is filed once, under its centroid, even if it spreads over several cells;
        // one centred outside the grid goes to the nearest border cell.
        CellOf((a->X + b->X + c->X) / 3.0, (a->Y + b->Y + c->Y) / 3.0, &row, &col);
        const int r = std::clamp(static_cast<int>(row) + 1, 0, LATTICE_BUCKET_SIDE - 1);
        const int k = std::clamp(static_cast<int>(col) + 1, 0, LATTICE_BUCKET_SIDE - 1);
        return r * LATTICE_BUCKET_SIDE + k;
    };
    for (int32_t i = 1; i <= m_LineCount; ++i) {
        const int cell = flags[i] ? cellOf(i) : -1;
        if (cell >= 0) ++cells[cell].count;
    }
    // Counts of 2, 0 and 3 give first = 1 and 3 for the two filled cells, and next ends at 6.
    // Entry 0 of list stays unused. The counts restart at 0 to serve as fill positions in the last
    // pass.
    int32_t next = 1;
    for (int k = 0; k < LATTICE_BUCKET_CELLS; ++k) {
        if (cells[k].count == 0) continue;
        cells[k].first = next;
        next += cells[k].count;
        cells[k].count = 0;
    }
    for (int32_t i = 1; i <= m_LineCount; ++i) {
        const int cell = flags[i] ? cellOf(i) : -1;
        if (cell < 0) continue;
        list[cells[cell].first + cells[cell].count] = i;
        ++cells[cell].count;
    }
}

int32_t CFrameTriangleSearch::Find(const stFrameBucket* cells, const int32_t* list, const uint8_t* flags, double x,
                                   double y, double* z)
{
    // Neighbouring queries often fall in the same triangle, so the last hit is tried first; the
    // range check covers a line array that has since become shorter.
    if (m_Last > 0 && m_Last <= m_LineCount && Holds(m_Last, x, y, z)) return m_Last;
    double row, col;
    CellOf(x, y, &row, &col);
    const int r = static_cast<int>(row) + 1, c = static_cast<int>(col) + 1;
    // Searches square rings around the point's own cell, nearest first, since the triangle holding
    // the point may be filed under a neighbour.
    for (int k = 0; k <= LATTICE_RING_MAX; ++k) {
        for (int i = r - k; i <= r + k; ++i) {
            if (i < 0 || i >= LATTICE_BUCKET_SIDE) continue;
            const bool edgeRow = i == r - k || i == r + k;
            // Only the ring's rim is visited: for k = 2 and c = 5 the top and bottom rows take
            // columns 3 to 7, the rows between just 3 and 7.
            for (int j = c - k; j <= c + k; j += (edgeRow || k == 0) ? 1 : 2 * k) {
                if (j < 0 || j >= LATTICE_BUCKET_SIDE) continue;
                const stFrameBucket& b = cells[i * LATTICE_BUCKET_SIDE + j];
                for (int32_t t = b.first; t < b.first + b.count; ++t) {
                    if (Holds(list[t], x, y, z)) return m_Last = list[t];
                }
            }
        }
    }
    // A long triangle can hold the point while its centroid lies beyond the last ring, so every
    // flagged one is tried before answering 0.
    for (int32_t i = 1; i <= m_LineCount; ++i)
        if (flags[i] && Holds(i, x, y, z)) return m_Last = i;
    m_Last = 0;
    return 0;
}

// ---- On the document's TIN ------------------------------------------------------------------

namespace {
CFrameTriangleSearch g_FrameSearch(nullptr, 0, nullptr, 0);

// The program's search state over the document's arrays as they stand now.
CFrameTriangleSearch& DocumentSearch()
{
    // Bound again at each call, because the document's arrays and counts are globals that change
    // between calls.
    g_FrameSearch.Rebind(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount);
    return g_FrameSearch;
}
} // namespace

void DropTrianglesOutsideFrame(uint8_t* flags) { DocumentSearch().DropOutside(CurrentLatticeFrame(), flags); }

bool RasterizeTrianglesToLattice(const uint8_t* flags, uint8_t* mask, int32_t stride, int32_t rowLimit)
{
    // False means that no drawing surface could be made; the mask is then all zeros.
    return DocumentSearch().Rasterize(CurrentLatticeFrame(), flags, mask, stride, rowLimit);
}

void BuildFrameTriangleBuckets(stFrameBucket* cells, int32_t* list, const uint8_t* flags)
{
    // The frame is copied here, so a later change to the frame globals reaches FindFrameTriangleZ
    // only after another build.
    DocumentSearch().Build(CurrentLatticeFrame(), cells, list, flags);
}

int32_t FindFrameTriangleZ(const stFrameBucket* cells, const int32_t* list, const uint8_t* flags, double x, double y,
                           double* z)
{
    return DocumentSearch().Find(cells, list, flags, x, y, z);
}

void ResetFrameTriangleSearch() { g_FrameSearch.Reset(); }
