// The TIN surface pass of the scene: edges with depth, colouring and shading,
// points with depth, water.

#include "SurfacePass.h"

#include "ColorTable.h"
#include "DataExtents.h"
#include "ElevColorTable.h"
#include "ParallelLayers.h"
#include "PointColors.h"
#include "Raster.h"
#include "RenderTarget.h"
#include "Scene.h"
#include "SceneLayers.h"
#include "TinOwners.h"
#include "ViewProjection.h"
#include "ViewState.h"
#include "app/DataStore.h"
#include "app/StartValues.h"
#include "background/BackImage.h"
#include "contour/ElevColorParams.h"
#include "tools/TextFlags.h"
#include "tools/WaterDivide.h"
#include "tin/WorkBlock.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

namespace {

constexpr double DEG = std::numbers::pi / 180.0;
constexpr double BIAS_EPSILON = 1e-9;
constexpr double WATER_DEPTH_STEP = 1e-5;    // plan view: depth per metre above the water level, in data sizes
constexpr double ROW_BELOW = 247.499, ROW_ABOVE = 247.501;
constexpr int NAME_INTENSITY_OFFSET = 32;
constexpr int NAME_INTENSITY_MAX = 94;
constexpr double SLOPE_ROW_OFFSET = 0.49;
constexpr float SLOPE_ROW_MAX = 239.0f;
constexpr double SLOPE_LIMIT_MIN = 0.001;    // degrees
constexpr int WATER_SQUARE_CORNERS = 4;
constexpr int32_t FRAME_PROGRESS_LINES_MASK = (1 << 16) - 1;   // lines listed between two progress ticks

float FlagAsFloat(int32_t flag)
{
    float f;
    std::memcpy(&f, &flag, sizeof f);
    return f;
}

int32_t FloatAsFlag(float f)
{
    int32_t v;
    std::memcpy(&v, &f, sizeof v);
    return v;
}

// Written only when it changes: every frame sets every point's, mostly to what it was.
void SetWork(stRndPoint& p, int slot, float f)
{
    if (const int32_t v = FloatAsFlag(f); p.work[slot] != v) p.work[slot] = v;
}

void SetBias(stRasterContext* ctx, double b)
{
    ctx->depthBias = b;
    std::fill(ctx->biasVec, ctx->biasVec + 4, static_cast<float>(b));
    ctx->biasOn = std::fabs(b) < BIAS_EPSILON ? 0 : 1;
}

void ClearBias(stRasterContext* ctx)
{
    SetBias(ctx, 0.0);
}

void UseSpans(stRasterContext* ctx, SpanRoutine a, SpanRoutine b)
{
    ctx->spanA = a;
    ctx->spanB = b;
}

void UseTexture(stRasterContext* ctx, const stTextureDesc* t)
{
    ctx->texData = t ? t->pixels : nullptr;
    if (!t) return;
    ctx->texPalette = t->palette;
    ctx->texBits = t->bitsPerPixel;
    ctx->texWidth = static_cast<uint32_t>(t->width);
    ctx->texHeight = static_cast<uint32_t>(t->height);
    ctx->texStride = t->stride;
}

// The blending spans mark the pixels they blended in the fourth byte.
void ClearBlendMarks(stRenderTarget* t)
{
    for (int y = 0; y < t->height; ++y) {
        uint32_t* row = t->pixels + static_cast<size_t>(y) * t->stride;
        for (int x = 0; x < t->width; ++x) row[x] &= 0x00FFFFFFu;
    }
}

// The corners of the triangle on the right of a line, or false when one of them
// is no point.
bool TriangleOf(const stTriLine& l, int32_t points, int32_t* c)
{
    if (l.right == TRI_NO_SIDE) return false;
    c[0] = TriPoint(l.start);
    c[1] = TriPoint(l.end);
    c[2] = TriPoint(l.right);
    // 1..points, as one unsigned comparison each.
    const auto inRange = [points](int32_t k) { return static_cast<uint32_t>(k) - 1u < static_cast<uint32_t>(points); };
    return inRange(c[0]) & inRange(c[1]) & inRange(c[2]);
}

// What the surface reads of a point's state and attribute bits, two bytes a
// point: the attribute bits, and FRAME_MARK_NO_TIN for a point not drawn in the TIN.
constexpr uint16_t FRAME_MARK_NO_TIN = 0x100;

uint16_t FrameMark(const stRndPoint& p)
{
    return static_cast<uint16_t>(p.attr | (p.state & RND_STATE_NO_TIN ? FRAME_MARK_NO_TIN : 0));
}

// A triangle the surface leaves out: a corner not drawn in the TIN, or, with the
// attribute exclusion on, corners that share an attribute bit.
bool Excluded(const uint16_t* marks, const int32_t* c, bool attrExclusion)
{
    const uint16_t a = marks[c[0]], b = marks[c[1]], d = marks[c[2]];
    if ((a | b | d) & FRAME_MARK_NO_TIN) return true;
    return attrExclusion && (a & b & d & 0xFF) != 0;
}

// Line i's triangle as the surface draws it: its owner byte set, its corners
// points (into c) and not left out.
bool DrawnTriangle(const uint8_t* owners, const stTriLine* lines, int32_t i, int32_t points, const uint16_t* marks,
                   bool attrExclusion, int32_t* c)
{
    return owners[i] && TriangleOf(lines[i], points, c) && !Excluded(marks, c, attrExclusion);
}

// Vertices of the frame: 3D through the camera; plan at one depth that makes the
// rasteriser's perspective division give the plan scale.
struct VertexMaker {
    const stViewProj* vp;
    const stRasterContext* ctx;
    bool is3D;
    double z0;            // plan depth
    double waterStep;     // plan: depth per metre above the water level
    double level;         // water level
    double cX, cY;

    void Make(stRasterVertex* v, double X, double Y, double Z) const
    {
        if (is3D) {
            v->x = Y;
            v->y = Z;
            v->z = X;
            TransformToCamera(vp, v);
        } else {
            v->x = Y - cY;
            v->y = X - cX;
            v->z = z0 - (Z - level) * waterStep;
        }
        ProjectRasterVertex(ctx, v);
    }
};

VertexMaker MakeVertexMaker(const stRasterContext* ctx, bool waterDepth)
{
    const stViewProj* vp = &g_ViewProj;
    const stElevColorParams& p = g_ElevColorParams;
    VertexMaker m{vp, ctx, vp->is3D != 0, ctx->rasterFocal / vp->scale, 0.0, p.WaterLevel, g_ViewCenterX,
                  g_ViewCenterY};
    if (waterDepth) m.waterStep = vp->dataSize / vp->scale * WATER_DEPTH_STEP;
    return m;
}

// An array kept from frame to frame in large pages: fresh memory for every
// frame would cost its pages, and the first frame of a large TIN would take its
// hundreds of megabytes a small page at a time.
template <class T>
class CKeptFrameArray {
public:
    // Room for n entries (the last frame's, or zero); false without memory.
    bool Fit(size_t n)
    {
        if (n <= m_size) return true;
        const size_t bytes = n * sizeof(T);
        auto block = std::make_unique<CWorkBlock<uint8_t>>(LargePageBlockBytes(bytes));
        if (!*block) return false;
        m_block = std::move(block);
        m_data = reinterpret_cast<T*>(LargePageStart(m_block->Data(), bytes));
        m_size = n;
        return true;
    }
    T* data() const { return m_data; }

private:
    std::unique_ptr<CWorkBlock<uint8_t>> m_block;
    T* m_data = nullptr;
    size_t m_size = 0;
};

// Every point through the frame's vertex maker once (parallel), so that the
// triangle and edge loops read the results: its frame vertex, its raster row
// and its marks, each in an array of its own.
CKeptFrameArray<stFrameVertex>& FrameVertices()
{
    static CKeptFrameArray<stFrameVertex> vertices;
    return vertices;
}

// Each point's raster row (off the screen too; FRAME_ROW_NEAR when nearer than
// the near plane), so that the lists of the bands read four bytes a corner.
constexpr int32_t FRAME_ROW_NEAR = INT32_MIN;
CKeptFrameArray<int32_t>& FrameRows()
{
    static CKeptFrameArray<int32_t> rows;
    return rows;
}

CKeptFrameArray<uint16_t>& FrameMarks()
{
    static CKeptFrameArray<uint16_t> marks;
    return marks;
}

// std::lround of a value within +-1e9: the integer part, and a step away from
// zero when the rest is a half or more (the rest is exact).
int32_t RoundHalfAway(double v)
{
    const auto t = static_cast<int32_t>(v);
    const double rest = v - static_cast<double>(t);
    return t + (rest >= 0.5) - (rest <= -0.5);
}

// What the shading of a triangle reads of a point (position and attribute
// bits), folded into one word for the points' fingerprint.
uint64_t ShadeWord(const stRndPoint& p)
{
    const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
    return bits(p.X) ^ std::rotl(bits(p.Y), 21) ^ std::rotl(bits(p.Z), 42) ^ p.attr;
}

// The elevation texture's row of a point, by the colouring parameters.
struct PointRows {
    const stElevColorParams* p;
    double S, U;   // rows a metre above and below the centre elevation
    float Of(const stRndPoint& pt) const { return ElevationTextureRow(pt, *p, S, U); }
};

PointRows RowsOf(const stElevColorParams& p)
{
    const double above = p.HighElev - p.CentreElev, below = p.CentreElev - p.LowElev;
    return {&p, above != 0.0 ? TEX_ROW_HALF_BANDS / above : 0.0, below != 0.0 ? TEX_ROW_HALF_BANDS / below : 0.0};
}

constexpr int32_t FRAME_CHUNK = 1 << 16;   // points a chunk of the projection; fixed, so the fingerprint is too
constexpr int FRAME_HASH_LANES = 4;

// The frame's arrays for points 1..n; the fingerprint of what the shading
// reads of the points into *fingerprint. With texRows, each point's texture row
// becomes its texture place too (one pass over the points instead of two).
bool ProjectFramePoints(const VertexMaker& maker, uint64_t* fingerprint, const PointRows* texRows)
{
    CKeptFrameArray<stFrameVertex>& fv = FrameVertices();
    CKeptFrameArray<int32_t>& fr = FrameRows();
    CKeptFrameArray<uint16_t>& fm = FrameMarks();
    const int32_t n = g_RndCount;
    const int32_t chunks = (n + FRAME_CHUNK - 1) / FRAME_CHUNK;
    const size_t entries = static_cast<size_t>(std::max(n, 0)) + 1;
    if (!fv.Fit(entries) || !fr.Fit(entries) || !fm.Fit(entries)) return false;
    std::vector<uint64_t> part;
    try {
        part.resize(static_cast<size_t>(chunks));
    } catch (const std::bad_alloc&) {
        return false;
    }
    stRndPoint* pts = g_RndPoints;
    stFrameVertex* out = fv.data();
    int32_t* rows = fr.data();
    uint16_t* marks = fm.data();
    const stRasterContext* ctx = maker.ctx;
    const double F = ctx->rasterFocal;
    const int cy = ctx->rasterCenterY;
    std::atomic<int32_t> chunksDone{0};
#pragma omp parallel for schedule(static)
    for (int32_t c = 0; c < chunks; ++c) {
        // FRAME_HASH_LANES chains, point i in chain i % FRAME_HASH_LANES: one chain
        // would wait on its multiplication at every point.
        uint64_t h[FRAME_HASH_LANES];
        for (int k = 0; k < FRAME_HASH_LANES; ++k) h[k] = static_cast<uint64_t>(c) * FRAME_HASH_LANES + k + 1;
        const int32_t last = std::min(n, (c + 1) * FRAME_CHUNK);
        for (int32_t i = c * FRAME_CHUNK + 1; i <= last; ++i) {
            stRasterVertex v;   // what MakeFrameVertex reads and the maker does not always set
            v.rhw = v.u = v.v = 0.0f;
            v.color = 0;
            if (texRows) {
                v.v = texRows->Of(pts[i]);
                SetWork(pts[i], RND_WORK_TEX_U, 0.0f);
                SetWork(pts[i], RND_WORK_TEX_V, v.v);
            }
            maker.Make(&v, pts[i].X, pts[i].Y, pts[i].Z);
            out[i] = MakeFrameVertex(ctx, v);
            rows[i] = v.code & RASTER_CODE_NEAR ? FRAME_ROW_NEAR : RoundHalfAway(std::clamp(v.py * F, -1e9, 1e9)) + cy;
            marks[i] = FrameMark(pts[i]);
            uint64_t& chain = h[i % FRAME_HASH_LANES];
            chain = MixFingerprint(chain, ShadeWord(pts[i]));
        }
        uint64_t all = h[0];
        for (int k = 1; k < FRAME_HASH_LANES; ++k) all = MixFingerprint(all, h[k]);
        part[static_cast<size_t>(c)] = all;
        TickFrameProgress(FRAME_PROGRESS_POINTS, FRAME_PROGRESS_POINTS_SPAN, chunksDone.fetch_add(1) + 1, chunks);
    }
    uint64_t h = static_cast<uint64_t>(n);
    for (const uint64_t p : part) h = MixFingerprint(h, p);
    *fingerprint = h;
    return true;
}

// ---- Shade levels kept between frames ------------------------------------------------------
// The shade levels depend on the TIN, the points' positions and attribute bits
// and the light, not on the view: while none of them changes, a frame copies
// the owner bytes the last shading left instead of shading every triangle
// again. (The slope scheme also writes the lines' flag fields, which every
// frame resets: it shades every frame.)

CKeptBytes& KeptShadeLevels()
{
    static CKeptBytes kept;
    return kept;
}

uint64_t ShadeKey(uint64_t tin, uint64_t points, const stElevColorParams& p)
{
    uint64_t h = MixFingerprint(tin, points);
    h = MixFingerprint(h, std::bit_cast<uint64_t>(p.LightAzimuth));
    h = MixFingerprint(h, std::bit_cast<uint64_t>(p.LightAltitude));
    h = MixFingerprint(h, static_cast<uint64_t>(p.HideHoles != 0));
    return MixFingerprint(h, (static_cast<uint64_t>(static_cast<uint32_t>(g_TriLineCount)) << 32) |
                                 static_cast<uint32_t>(g_RndCount));
}

// ShadeTriangles on the document's TIN, or the kept result of the same shading.
void ShadeFrameTriangles(uint8_t* owners, uint64_t pointsFingerprint, const stElevColorParams& p)
{
    const size_t bytes = static_cast<size_t>(g_TriLineCount) + 1;
    const uint64_t tin = KeptTinFingerprint();
    const bool keep = tin != 0 && p.ColorScheme != ELEV_SCHEME_SLOPE && p.Shading;
    CKeptBytes& kept = KeptShadeLevels();
    const uint64_t key = keep ? ShadeKey(tin, pointsFingerprint, p) : 0;
    if (keep && kept.CopyIf(key, owners, bytes)) return;
    kept.Forget();
    ShadeTriangles(owners, g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, p);
    if (!keep) return;
    try {
        kept.Keep(key, std::vector<uint8_t>(owners, owners + bytes));
    } catch (const std::bad_alloc&) {
        // Not kept: the next frame shades again.
    }
}

// ---- Bands of rows -----------------------------------------------------------------------
// The triangle and line loops run once per band of raster rows, the threads
// taking the bands in turns. Each band has its own context and span records and
// writes only its own rows, in the order of the whole loop, so every pixel ends
// as one drawing of the whole loop would leave it, whatever the number of
// threads or bands.

constexpr int MIN_BAND_ROWS = 16;
constexpr int BAND_ROW_MARGIN = 1;      // rounding of a vertex's row
constexpr int BANDS_PER_THREAD = 4;     // bands of the triangle walks, taken in turns
constexpr int MAX_BANDS = 254;          // bands the triangle walks list their lines for
constexpr size_t PREFETCH_AHEAD = 8;    // triangles of a band's list between asking for a corner and drawing it

// False when the primitive of these points lies outside the band: the rows of
// its corners (those off the screen too) with the margin miss the band's rows.
// A corner nearer than the near plane puts it in every band.
bool InBand(const stRasterContext* c, const int32_t* rows, std::initializer_list<int32_t> corners)
{
    if (!c->rowBand) return true;
    int64_t lo = INT64_MAX, hi = INT64_MIN;
    for (const int32_t k : corners) {
        if (rows[k] == FRAME_ROW_NEAR) return true;
        lo = std::min<int64_t>(lo, rows[k]);
        hi = std::max<int64_t>(hi, rows[k]);
    }
    return hi + BAND_ROW_MARGIN >= c->rowFirst && lo - BAND_ROW_MARGIN <= c->rowLast;
}

// The bands a frame is drawn in: one a thread (perThread more where the threads
// take them in turns), each at least MIN_BAND_ROWS rows.
int BandCount(const stRasterContext* ctx, int perThread = 1)
{
    return std::clamp(omp_get_max_threads() * perThread, 1, std::max(1, ctx->rasterHeight / MIN_BAND_ROWS));
}

// First and last raster row of band b of `bands`.
int BandFirstRow(int rows, int b, int bands) { return static_cast<int>(int64_t{rows} * b / bands); }
int BandLastRow(int rows, int b, int bands) { return static_cast<int>(int64_t{rows} * (b + 1) / bands) - 1; }

// draw(context, band) runs once per band of `bands` with a context of its own;
// the threads take the bands in turns. Band -1: one drawing of the whole
// frame (a single band, or no memory for the bands' span records).
template <class Draw>
void DrawInBands(stRasterContext* ctx, int bands, Draw draw)
{
    const int rows = ctx->rasterHeight;
    if (bands <= 1) {
        draw(ctx, -1);
        TickFrameProgress(FRAME_PROGRESS_BANDS, FRAME_PROGRESS_BANDS_SPAN, 1, 1);
        return;
    }
    const size_t records = 2 * static_cast<size_t>(-ctx->target->bmi.bmiHeader.biHeight) + 4;
    // Kept from frame to frame: fresh memory for every frame would cost its pages.
    static std::vector<stSpanEnd> own;
    try {
        if (own.size() < records * static_cast<size_t>(bands)) own.resize(records * static_cast<size_t>(bands));
    } catch (const std::bad_alloc&) {
        draw(ctx, -1);
        return;
    }
    std::atomic<int> bandsDone{0};
#pragma omp parallel for schedule(dynamic, 1) num_threads(std::min(bands, omp_get_max_threads()))
    for (int b = 0; b < bands; ++b) {
        stRenderTarget target = *ctx->target;
        target.edgeRecords = own.data() + records * static_cast<size_t>(b);
        stRasterContext c = *ctx;
        c.target = &target;
        c.rowBand = 1;
        c.rowFirst = BandFirstRow(rows, b, bands);
        c.rowLast = BandLastRow(rows, b, bands);
        draw(&c, b);
        TickFrameProgress(FRAME_PROGRESS_BANDS, FRAME_PROGRESS_BANDS_SPAN, bandsDone.fetch_add(1) + 1, bands);
    }
    TickFrameProgress(FRAME_PROGRESS_BANDS, FRAME_PROGRESS_BANDS_SPAN, bands, bands);
}

// The owned triangles of each band, in line order: the lines whose owner byte
// is set, whose corners are points and that the surface does not leave out,
// listed with their corners for every band their corners' rows reach (InBand's
// test with its margin; all bands when a corner lies nearer than the near
// plane, where clipping makes new corners). A corner off the screen but in
// front has its row too: the triangle's clipped part lies within the rows of
// its corners, so a band it does not reach draws nothing of it. Made once for
// the frame in one pass over the lines on all threads, each chunk of lines into
// lists of its own per band, so that a band's thread reads neither the lines
// nor the points' marks again: band b's triangles are those of chunk 0's list
// for b, then chunk 1's, and so on.
struct ListedTriangle {
    int32_t corner[3];
    int32_t line;
};

struct BandLists {
    std::vector<std::vector<ListedTriangle>> lists;   // chunk ch, band b: lists[ch * bands + b]
    int chunks = 0, bands = 0;
};

// Kept from frame to frame: fresh memory for every frame would cost its pages.
BandLists& FrameBandLists()
{
    static BandLists lists;
    return lists;
}

bool ListOwnedTriangles(const stRasterContext* ctx, const uint8_t* owners, bool attrExclusion, int bands,
                        BandLists* out)
{
    const stTriLine* lines = g_TriLines;
    const int32_t count = g_TriLineCount, points = g_RndCount;
    const int32_t* frameRows = FrameRows().data();
    const uint16_t* marks = FrameMarks().data();
    if (bands > MAX_BANDS || count < 1) return false;
    const int rows = ctx->rasterHeight;
    const int chunks = bands;
    // Band b takes a triangle of rows lo..hi when lo - margin <= last[b] and
    // hi + margin >= first[b] (InBand's test): a run of consecutive bands, from
    // the band of row lo - margin to that of row hi + margin (rows before the
    // first band's count as its, rows after the last band's as the last's).
    std::vector<uint8_t> bandOfRow;
    try {
        out->lists.resize(static_cast<size_t>(chunks) * bands);
        bandOfRow.resize(static_cast<size_t>(std::max(rows, 1)));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int b = 0; b < bands; ++b)
        for (int r = BandFirstRow(rows, b, bands); r <= BandLastRow(rows, b, bands); ++r)
            bandOfRow[static_cast<size_t>(r)] = static_cast<uint8_t>(b);
    const auto bandOf = [&](int64_t row) { return bandOfRow[static_cast<size_t>(std::clamp<int64_t>(row, 0, rows - 1))]; };
    out->chunks = chunks;
    out->bands = bands;
    const auto chunkFirst = [&](int c) { return static_cast<int32_t>(1 + int64_t{count} * c / chunks); };
    bool failed = false;
    std::atomic<int64_t> linesListed{0};
#pragma omp parallel for schedule(static, 1) num_threads(std::min(chunks, omp_get_max_threads())) reduction(|| : failed)
    for (int ch = 0; ch < chunks; ++ch) {
        std::vector<ListedTriangle>* list = out->lists.data() + static_cast<size_t>(ch) * bands;
        for (int b = 0; b < bands; ++b) list[b].clear();
        try {
            const int32_t from = chunkFirst(ch), to = chunkFirst(ch + 1);
            for (int32_t i = from; i < to; ++i) {
                ListedTriangle t;
                if (!DrawnTriangle(owners, lines, i, points, marks, attrExclusion, t.corner)) continue;
                t.line = i;
                int lo = INT32_MAX, hi = INT32_MIN;
                bool everywhere = false;
                for (const int32_t k : t.corner) {
                    const int32_t row = frameRows[k];
                    everywhere |= row == FRAME_ROW_NEAR;
                    lo = std::min(lo, row);
                    hi = std::max(hi, row);
                }
                int b0 = 0, b1 = bands - 1;
                if (!everywhere) {
                    const int64_t top = int64_t{lo} - BAND_ROW_MARGIN, bottom = int64_t{hi} + BAND_ROW_MARGIN;
                    if (top > rows - 1 || bottom < 0) continue;
                    b0 = bandOf(top);
                    b1 = bandOf(bottom);
                }
                for (int b = b0; b <= b1; ++b) list[b].push_back(t);
                if (((i - from) & FRAME_PROGRESS_LINES_MASK) == FRAME_PROGRESS_LINES_MASK)
                    TickFrameProgress(FRAME_PROGRESS_LISTS, FRAME_PROGRESS_LISTS_SPAN,
                                      linesListed.fetch_add(FRAME_PROGRESS_LINES_MASK + 1), int64_t{count});
            }
        } catch (const std::bad_alloc&) {
            failed = true;
        }
        TickFrameProgress(FRAME_PROGRESS_LISTS, FRAME_PROGRESS_LISTS_SPAN,
                          linesListed.fetch_add((chunkFirst(ch + 1) - chunkFirst(ch)) & FRAME_PROGRESS_LINES_MASK),
                          int64_t{count});
    }
    TickFrameProgress(FRAME_PROGRESS_LISTS, FRAME_PROGRESS_LISTS_SPAN, count, count);
    return !failed;
}

bool ImageShown()
{
    return g_ShowBackImage && g_MainImage.source != 0;
}

// The triangle walk of the image drape and the colouring: band by band, every
// triangle the owner bytes mark whose corners are points, that reaches the band
// and that the surface does not leave out. The corners' frame vertices come
// with the texture place the pass gave each point; setup(context, line,
// corners, owner, vertices) readies the context and changes the copies'
// texture place or colour, or leaves the triangle out (false); the walk then
// rasterises it. setup runs on every band's thread at once.
template <class Setup>
void DrawOwnedTriangles(stRasterContext* ctx, const uint8_t* owners, bool attrExclusion, Setup setup)
{
    const stFrameVertex* fv = FrameVertices().data();
    const stTriLine* lines = g_TriLines;
    const auto draw = [&, fv](stRasterContext* rc, int32_t i, const int32_t* c) {
        stFrameVertex v[3] = {fv[c[0]], fv[c[1]], fv[c[2]]};
        if (!setup(rc, i, c, owners[i], v)) return;
        RasterizeFrameTriangle(rc, &v[0], &v[1], &v[2]);
    };
    // Several bands a thread, taken in turns: the triangles crowd into some rows.
    const int bands = omp_get_max_threads() > 1 ? BandCount(ctx, BANDS_PER_THREAD) : 1;
    BandLists& lists = FrameBandLists();
    const bool listed = bands > 1 && ListOwnedTriangles(ctx, owners, attrExclusion, bands, &lists);
    const int32_t* rows = FrameRows().data();
    const uint16_t* marks = FrameMarks().data();
    const int32_t count = g_TriLineCount, points = g_RndCount;
    DrawInBands(ctx, listed ? bands : BandCount(ctx), [&](stRasterContext* rc, int band) {
        if (listed && band >= 0) {
            for (int ch = 0; ch < lists.chunks; ++ch) {
                const std::vector<ListedTriangle>& list = lists.lists[static_cast<size_t>(ch) * lists.bands + band];
                const size_t size = list.size();
                for (size_t j = 0; j < size; ++j) {
                    // The corners lie scattered over the points: their memory is asked for ahead.
                    if (j + PREFETCH_AHEAD < size) {
                        const ListedTriangle& t = list[j + PREFETCH_AHEAD];
                        for (const int32_t k : t.corner) __builtin_prefetch(&fv[k]);
                        __builtin_prefetch(&owners[t.line]);
                    }
                    draw(rc, list[j].line, list[j].corner);
                }
            }
        } else {
            for (int32_t i = 1; i <= count; ++i) {
                int32_t c[3];
                if (!DrawnTriangle(owners, lines, i, points, marks, attrExclusion, c) ||
                    (rc->rowBand && !InBand(rc, rows, {c[0], c[1], c[2]})))
                    continue;
                draw(rc, i, c);
            }
        }
    });
}

// ---- Edges ------------------------------------------------------------------------------

void DrawEdgesWithDepth(stRasterContext* ctx, int depthMode)
{
    UseSpans(ctx, DrawSpanFlat, DrawSpanFlat);
    UseTexture(ctx, nullptr);
    if (depthMode == SURFACE_DEPTH_FULL) SetBias(ctx, EDGE_DEPTH_BIAS * g_ViewProj.viewSizeFifth);
    const stFrameVertex* fv = FrameVertices().data();
    const int32_t* rows = FrameRows().data();
    const uint16_t* marks = FrameMarks().data();
    const uint32_t tin = g_DisplayPixelColors[PAL_TIN], hole = g_DisplayPixelColors[PAL_TIN_HOLE];
    // Lines of the shown catchment take the second edge colour too.
    const uint8_t* catchment = WaterDivideMarks(g_TriLines, g_TriLineCount, g_RndPoints, g_RndCount);
    const stTriLine* lines = g_TriLines;
    const int32_t count = g_TriLineCount, points = g_RndCount;
    DrawInBands(ctx, BandCount(ctx), [=](stRasterContext* c, int) {
        for (int32_t i = 1; i <= count; ++i) {
            const stTriLine& l = lines[i];
            const int32_t s = TriPoint(l.start), e = TriPoint(l.end);
            if (s < 1 || s > points || e < 1 || e > points || !InBand(c, rows, {s, e})) continue;
            if ((marks[s] | marks[e]) & FRAME_MARK_NO_TIN) continue;
            c->color = (l.start < 0 || (catchment && catchment[i])) ? hole : tin;
            DrawFrameLine(c, &fv[s], &fv[e]);
        }
    });
    ClearBias(ctx);
}

// ---- Colouring -----------------------------------------------------------------------------

struct Coloring {
    const stElevColorParams& p;
    bool shading;
    bool image;               // the main image lies under the colours: blend
    bool attrExclusion;
    bool classExclusion;
    bool vertexColors;        // colour names give the vertices' colours
};

// Point-class scheme: a flat class colour (or the colours of three colour
// names) per triangle; false when the triangle is left out.
bool SetupClassTriangle(stRasterContext* ctx, const Coloring& k, const stRndPoint* pts, const int32_t* c,
                        uint8_t owner, stFrameVertex* v)
{
    const int shaded = k.shading ? (owner & SHADE_LEVEL_FULL) * 256 : RASTER_UNSHADED;
    const stRndPoint* corner[3] = {&pts[c[0]], &pts[c[1]], &pts[c[2]]};
    if (k.vertexColors && corner[0]->name[0] == '#' && corner[1]->name[0] == '#' && corner[2]->name[0] == '#') {
        for (int j = 0; j < 3; ++j) NameColor(corner[j]->name, &v[j].color);
        const SpanRoutine span = k.image ? DrawSpanGouraudBlend : DrawSpanGouraud;
        UseSpans(ctx, span, span);
        ctx->shadeIndex = shaded;
        return true;
    }
    const int index = ClassColorIndex(PointClass(corner[0]->name) | PointClass(corner[1]->name) |
                                      PointClass(corner[2]->name));
    if (k.classExclusion && index == 0) return false;
    ctx->color = k.p.BirdsEyeColors[index] & 0xFFFFFFu;
    SpanRoutine span;
    if (k.shading)
        span = k.image && !(k.classExclusion && (index == 1 || index == 2)) ? DrawSpanFlatShadedBlend
                                                                             : DrawSpanFlatShaded;
    else
        span = k.image ? DrawSpanFlatBlend : DrawSpanFlat;
    UseSpans(ctx, span, span);
    ctx->shadeIndex = shaded;
    return true;
}

// A point's texture place: into its work fields and its frame vertex.
void SetTexturePlace(stRndPoint& p, stFrameVertex& f, float u, float v)
{
    SetWork(p, RND_WORK_TEX_U, u);
    SetWork(p, RND_WORK_TEX_V, v);
    f.u = u;
    f.v = v;
}

// The texture rows of every point (parallel), as its texture place.
void SetPointRows(const stElevColorParams& p)
{
    const PointRows rows = RowsOf(p);
    stRndPoint* pts = g_RndPoints;
    stFrameVertex* fv = FrameVertices().data();
    const int32_t n = g_RndCount;
#pragma omp parallel for schedule(static)
    for (int32_t i = 1; i <= n; ++i) SetTexturePlace(pts[i], fv[i], 0.0f, rows.Of(pts[i]));
}

// The colouring takes the points' texture rows as their texture places.
bool ColoringByRows(const stElevColorParams& p)
{
    return p.ColorScheme != ELEV_SCHEME_CLASSES && p.ColorScheme != ELEV_SCHEME_SLOPE;
}

// rowsPlaced: the projection of the frame's points gave them their texture rows already.
void DrawColoring(stRasterContext* ctx, const uint8_t* owners, bool rowsPlaced)
{
    const stElevColorParams& p = g_ElevColorParams;
    const Coloring k{p,
                     p.Shading != 0,
                     ImageShown(),
                     p.HideHoles != 0,
                     p.PlannedOnly != 0,
                     p.UseVertexColors != 0};
    const bool classes = p.ColorScheme == ELEV_SCHEME_CLASSES;
    if (k.image) SetBias(ctx, COLOR_OVER_IMAGE_BIAS * g_PickCamera.viewSizeFifth);
    if (k.image) ClearBlendMarks(ctx->target);
    if (classes) {
        UseTexture(ctx, nullptr);
    } else {
        if (p.ColorScheme != ELEV_SCHEME_SLOPE && !rowsPlaced) SetPointRows(p);
        UseTexture(ctx, &g_ElevColorTexture);
        if (k.image)
            UseSpans(ctx, DrawSpanTexAffineBlend, DrawSpanTexPerspBlend);
        else
            UseSpans(ctx, DrawSpanTexAffine, DrawSpanTexPersp);
        ctx->shadeIndex = RASTER_UNSHADED;
    }
    if (p.UseVertexColors == 1 && classes) {
        g_ElevColorParams.UseVertexColors = 3;
        CacheVertexColors(g_RndPoints, g_RndCount);
    }

    const stRndPoint* pts = g_RndPoints;
    const bool slope = p.ColorScheme == ELEV_SCHEME_SLOPE;
    const stTriLine* lines = g_TriLines;
    const auto setup = [&](stRasterContext* rc, int32_t line, const int32_t* c, uint8_t owner, stFrameVertex* v) {
        if (classes) return SetupClassTriangle(rc, k, pts, c, owner, v);
        // Column: the shade level; row: the corner's elevation row, or the slope's.
        const float u = k.shading ? static_cast<float>(SHADE_LEVEL_FULL - owner) : 1.0f;
        for (int j = 0; j < 3; ++j) v[j].u = u;
        if (slope) {
            const float slopeRow = FlagAsFloat(lines[line].flag);
            for (int j = 0; j < 3; ++j) v[j].v = slopeRow;
        }
        return true;
    };
    DrawOwnedTriangles(ctx, owners, k.attrExclusion, setup);
    ClearBias(ctx);
    UseTexture(ctx, nullptr);
}

// ---- Water ---------------------------------------------------------------------------------

void DrawWaterTriangles(stRasterContext* ctx, const uint8_t* owners)
{
    const stElevColorParams& p = g_ElevColorParams;
    ClearBlendMarks(ctx->target);
    UseTexture(ctx, nullptr);
    const SpanRoutine span = p.WaterTransparent ? DrawSpanFlatBlend : DrawSpanFlat;
    UseSpans(ctx, span, span);
    ctx->color = static_cast<uint32_t>(p.StripeColors[ELEV_STRIPE_WATER]) & 0xFFFFFFu;
    const VertexMaker maker = MakeVertexMaker(ctx, false);
    const stRndPoint* pts = g_RndPoints;
    stRasterVertex v[3]{};
    int32_t c[3];
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        if (!owners[i]) continue;
        const stTriLine& l = g_TriLines[i];
        if (l.right >= 0 || !TriangleOf(l, g_RndCount, c)) continue;
        const stRndPoint &a = pts[c[0]], &b = pts[c[1]], &d = pts[c[2]];
        if ((a.attr & b.attr & d.attr) == 0 || ((a.state | b.state | d.state) & RND_STATE_NO_TIN)) continue;
        for (int j = 0; j < 3; ++j) maker.Make(&v[j], pts[c[j]].X, pts[c[j]].Y, p.WaterLevel);
        RasterizeTriangle(ctx, &v[0], &v[1], &v[2]);
    }
}

}  // namespace

// ---- Per-point and per-triangle values ---------------------------------------------------

float ElevationTextureRow(const stRndPoint& pt, const stElevColorParams& p, double S, double U)
{
    double D, above = ROW_ABOVE;
    if (p.InclinedReference == 1) {
        const double a = -p.PlaneSlope * DEG, c = (90.0 - p.PlaneDirection) * DEG;
        D = std::sin(a) * std::sin(c) * (pt.X - p.PlaneX) + std::sin(a) * std::cos(c) * (pt.Y - p.PlaneY) +
            std::cos(a) * (pt.Z - p.PlaneH);
    } else if (p.UseVertexColors) {
        D = pt.Z - p.CentreElev;
        if (pt.name[0] == '#') {
            const int k = std::clamp(static_cast<uint8_t>(pt.name[INTENSITY_CHAR]) - NAME_INTENSITY_OFFSET, 0,
                                     NAME_INTENSITY_MAX);
            D = k - p.CentreElev;
        }
    } else {
        D = pt.Z - p.CentreElev;
        above = TEX_ROW_CENTRE;
    }
    const double v = D < 0.0 ? D * U + ROW_BELOW : D * S + above;
    return std::clamp(static_cast<float>(v), 0.0f, TEX_ROW_LAST);
}

void ShadeTriangles(uint8_t* owners, const stRndPoint* pts, int32_t points, stTriLine* lines, int32_t count,
                    const stElevColorParams& p)
{
    const double a = p.LightAzimuth * DEG, e = p.LightAltitude * DEG;
    const double L[3] = {std::cos(a) * std::cos(e), std::sin(a) * std::cos(e),
                         std::sqrt(std::max(0.0, 1.0 - std::cos(e) * std::cos(e)))};
    const bool slope = p.ColorScheme == ELEV_SCHEME_SLOPE;
    const bool shading = p.Shading != 0;
    const double limit = std::max(p.MaxSlopeAngle, SLOPE_LIMIT_MIN);
    const bool attrExclusion = p.HideHoles != 0;
#pragma omp parallel for schedule(static)
    for (int32_t i = 1; i <= count; ++i) {
        if (!owners[i]) continue;
        int32_t c[3];
        if (!TriangleOf(lines[i], points, c)) continue;
        const stRndPoint &P1 = pts[c[0]], &P2 = pts[c[1]], &P3 = pts[c[2]];
        if (attrExclusion && (P1.attr & P2.attr & P3.attr)) continue;
        const double u[3] = {P3.X - P1.X, P3.Y - P1.Y, P3.Z - P1.Z};
        const double w[3] = {P2.X - P1.X, P2.Y - P1.Y, P2.Z - P1.Z};
        double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A triangle without area counts as level.
        if (len > 0.0) {
            for (double& x : n) x /= len;
        } else {
            n[0] = n[1] = 0.0;
            n[2] = 1.0;
        }
        if (slope) {
            const double deg = std::acos(std::min(1.0, std::fabs(n[2]))) / DEG;
            const float row = std::min(static_cast<float>(deg * ELEV_TABLE_BAND_ROWS / limit - SLOPE_ROW_OFFSET),
                                       SLOPE_ROW_MAX) +
                              ELEV_TABLE_BAND_FIRST;
            lines[i].flag = FloatAsFlag(row);
        }
        if (shading) {
            const double d = std::max(n[0] * L[0] + n[1] * L[1] + n[2] * L[2], SHADE_LIGHT_FLOOR);
            owners[i] = static_cast<uint8_t>(d * SHADE_LEVEL_SCALE);
        }
    }
}

void CacheVertexColors(stRndPoint* points, int32_t count)
{
#pragma omp parallel for schedule(static)
    for (int32_t i = 1; i <= count; ++i)
        if (points[i].name[0] == '#') CacheNameColor(points[i].name);
}

// ---- Water plane ---------------------------------------------------------------------------

void DrawWaterPlane()
{
    stRasterContext* ctx = &g_Raster;
    const stElevColorParams& p = g_ElevColorParams;
    ctx->color = static_cast<uint32_t>(p.StripeColors[ELEV_STRIPE_WATER]) & 0xFFFFFFu;
    const SpanRoutine span = p.WaterTransparent ? DrawSpanFlatBlend : DrawSpanFlat;
    UseSpans(ctx, span, span);
    UseTexture(ctx, nullptr);
    const double h = g_DataSize / 2.0, cx = g_DataCenterX, cy = g_DataCenterY;
    const double corner[WATER_SQUARE_CORNERS][2] = {
        {cx - h, cy - h}, {cx - h, cy + h}, {cx + h, cy + h}, {cx + h, cy - h}};
    const VertexMaker maker = MakeVertexMaker(ctx, false);
    // 3D: the fan's apex lies under the eye, so that the plane reaches the viewer;
    // plan: the square's centre.
    const bool is3D = g_ViewProj.is3D != 0;
    const double apexX = is3D ? g_PickCamera.eyeX : cx, apexY = is3D ? g_PickCamera.eyeY : cy;
    stRasterVertex v[3]{};
    for (int k = 0; k < WATER_SQUARE_CORNERS; ++k) {
        const double* a = corner[k];
        const double* b = corner[(k + 1) % WATER_SQUARE_CORNERS];
        for (int winding = 0; winding < 2; ++winding) {
            const double* first = winding ? b : a;
            const double* second = winding ? a : b;
            maker.Make(&v[0], first[0], first[1], p.WaterLevel);
            maker.Make(&v[1], second[0], second[1], p.WaterLevel);
            maker.Make(&v[2], apexX, apexY, p.WaterLevel);
            RasterizeTriangle(ctx, &v[0], &v[1], &v[2]);
        }
    }
}

// ---- The main image on the TIN ----------------------------------------------------------------

// Every point takes the texel of its place in the placed main image; the
// triangles the owner bytes mark are drawn with that texture and, with shading
// on, the owner byte as their shade level.
void DrapeImageOnTin(const uint8_t* owners, const stTextureDesc* texture, int shading)
{
    if (!owners || !texture || !texture->pixels || !g_RndPoints || !g_TriLines) return;
    stRasterContext* ctx = &g_Raster;
    const stBackImage& rec = g_MainImage;
    stRndPoint* pts = g_RndPoints;
    stFrameVertex* fv = FrameVertices().data();
    const int32_t points = g_RndCount;
#pragma omp parallel for schedule(static)
    for (int32_t i = 1; i <= points; ++i) {
        double a = 0.0, b = 0.0;
        WorldToImageUV(rec, pts[i].Y, pts[i].X, &a, &b);
        SetTexturePlace(pts[i], fv[i], static_cast<float>(rec.width * a), static_cast<float>(rec.height * b));
    }
    UseTexture(ctx, texture);
    UseSpans(ctx, DrawSpanTexAffine, DrawSpanTexPersp);
    ctx->shadeIndex = RASTER_UNSHADED;
    ClearBias(ctx);

    const auto setup = [&](stRasterContext* rc, int32_t, const int32_t*, uint8_t owner, stFrameVertex*) {
        rc->shadeIndex = shading ? (owner & SHADE_LEVEL_FULL) * 256 : RASTER_UNSHADED;
        return true;
    };
    DrawOwnedTriangles(ctx, owners, g_ElevColorParams.HideHoles != 0, setup);
    ctx->shadeIndex = RASTER_UNSHADED;
    UseTexture(ctx, nullptr);
}

// ---- The pass ------------------------------------------------------------------------------

stSurfacePassResult DrawTinSurfacePass(uint8_t* owners, int depthMode, int pointsShown)
{
    stSurfacePassResult result{false, false, false};
    stRasterContext* ctx = &g_Raster;
    stRenderTarget* target = &g_RenderTarget;
    const stElevColorParams& p = g_ElevColorParams;
    const bool is3D = g_ViewProj.is3D != 0;

    BindRasterContext(ctx, target, g_ViewProj.fovDeg, &g_ViewProj);
    UseSpans(ctx, DrawSpanFlat, DrawSpanFlat);
    ctx->shadeIndex = RASTER_UNSHADED;
    AllocDepthBuffers(target);
    if (target->depthState != TARGET_DEPTH_READY) return result;
    result.depthReady = true;
    ClearBias(ctx);
    const bool image = ImageShown();
    const bool draped = is3D && g_MainImageBits && image;
    const bool coloring = g_ShowElevColor && g_ElevColorBuf;
    // The colouring's texture rows made with the projection, unless the image
    // drape takes the texture places in between.
    const PointRows rows = RowsOf(p);
    const bool rowsPlaced = owners && coloring && ColoringByRows(p) && !draped;
    uint64_t pointsFingerprint = 0;
    const bool framed =
        g_TriLines && g_RndPoints && g_TriLineCount > 0 &&
        ProjectFramePoints(MakeVertexMaker(ctx, p.WaterMode != 0), &pointsFingerprint, rowsPlaced ? &rows : nullptr);
    const bool tin = owners && framed;
    if (tin && (p.Shading || p.ColorScheme == ELEV_SCHEME_SLOPE)) ShadeFrameTriangles(owners, pointsFingerprint, p);

    if (framed && is3D && g_ShowTri && g_TriValid && depthMode != SURFACE_DEPTH_NONE) {
        DrawEdgesWithDepth(ctx, depthMode);
        result.edgesDrawn = true;
    }

    if (tin && draped) DrapeImageOnTin(owners, &g_MainImageTexture, p.Shading);

    if (tin && coloring) DrawColoring(ctx, owners, rowsPlaced);

    if (is3D && depthMode != SURFACE_DEPTH_NONE && pointsShown && g_RndPoints) {
        g_PointsDrawn3D = -1;
        DrawPointsDepthParallel();
    }
    if (is3D && depthMode != SURFACE_DEPTH_NONE && g_ShowTextFlags) result.flagsDrawn3D = DrawTextFlags3D() != 0;
    DrawBackgroundImage3D(g_MainImageBits, &g_MainImage);

    if (image && g_ShowElevColor) {
        ctx->depthBias = WATER_OVER_IMAGE_BIAS * g_PickCamera.viewSizeFifth;
        std::fill(ctx->biasVec, ctx->biasVec + 4, static_cast<float>(ctx->depthBias));
        ctx->biasOn = 1;
    }
    const bool waterShown = g_ShowElevColor || (image && is3D);
    if (p.WaterMode > 0 && waterShown) {
        ClearBlendMarks(target);
        DrawWaterPlane();
    }
    if (tin && p.WaterMode < 0 && waterShown) DrawWaterTriangles(ctx, owners);
    ClearBias(ctx);
    return result;
}
