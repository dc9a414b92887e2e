// The scene drawing of the main view: the redraw word, the drag rule and the
// order of the layers.

#include "Scene.h"

#include "ColorTable.h"
#include "MergedPlanLayers.h"
#include "ParallelLayers.h"
#include "Raster.h"
#include "RenderTarget.h"
#include "SceneLayers.h"
#include "SliceLayer.h"
#include "SurfacePass.h"
#include "TinOwners.h"
#include "ViewHistory.h"
#include "ViewProjection.h"
#include "ViewState.h"
#include "alignment/IpPoints.h"
#include "app/DataStore.h"
#include "app/PointHeight.h"
#include "app/StartValues.h"
#include "background/BackImage.h"
#include "render/BackImageDraw.h"
#include "contour/ContourState.h"
#include "contour/ElevColorParams.h"
#include "dxf/DxfStore.h"
#include "mesh/MeshModel.h"
#include "app/PickLists.h"
#include "platform/gdi/Gdi.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/user/WinUser.h"
#include "sections/SectionState.h"
#include "tin/TinHoles.h"
#include "tools/TextFlags.h"
#include "app/Feedback.h"

#include <algorithm>
#include <cfenv>
#include <cstring>
#include <iterator>
#include <cmath>
#include <memory>
#include <omp.h>
#include <new>

namespace {

constexpr int MARKER_SMALLEST = 7;            // a smaller marker size is taken as unset
constexpr int MARKER_UNSET = 9;
constexpr int OWNER_SPARE = 16;               // owner bytes beyond the last line
constexpr int PAL_BUSY_MARKED = 249;          // points during a long calculation: with state bits
constexpr int PAL_BUSY_PLAIN = 255;           //                                   without
constexpr uint32_t UNPLACED_LABEL_COLOR = 0xFF4040;
constexpr double UNPLACED_LABEL_HEIGHT = 0.02;  // of the image's diagonal
constexpr char UNPLACED_LABEL[] = "画像座標未設定";
constexpr char PREPARING_MESSAGE[] = "表示準備中 ";
constexpr int PREPARING_BAR_PERCENT = 40;

bool KeyDown(int vk)
{
    return GetAsyncKeyState(vk) < 0;
}

bool PointsLoaded()
{
    return g_RndValid && g_RndCount > 0 && g_RndPoints;
}

// No points, no alignment, station or drawing record and no mesh frame.
bool NothingLoaded()
{
    return !PointsLoaded() && g_IpCount <= 0 && g_RsnStationCount <= 0 && g_OtherRsnStationCount <= 0 &&
           g_OtherIpCount <= 0 && g_DxfVertexCount <= 0 && !g_MeshValid;
}

bool ImageLoaded()
{
    return g_MainImage.source != 0;
}

bool ImageShown()
{
    return g_ShowBackImage && ImageLoaded();
}

void FillTarget(stRenderTarget* t, uint32_t color)
{
    if (!t->pixels) return;
#pragma omp parallel for schedule(static)
    for (int y = 0; y < t->height; ++y) std::fill_n(t->pixels + static_cast<size_t>(y) * t->stride, t->width, color);
}

// ---- The main image as texture ---------------------------------------------------------

// Locks the main image's pixels into g_MainImageTexture for this frame.
bool LockMainImageTexture()
{
    return ImageLoaded() && LockMainImageView(&g_MainImageTexture);
}

void UnlockMainImageTexture(bool locked)
{
    if (locked) GlobalUnlock(g_MainImageBits);
    g_MainImageTexture = stTextureDesc{};
}

// "画像座標未設定" over an image that is shown but not placed: at the middle of
// its first two corners, raised by half the text height; the height 0.02 of
// the distance from the first to the fourth corner.
void DrawUnplacedImageLabel()
{
    const double* a = g_MainImage.cornerNW;
    const double* b = g_MainImage.cornerNE;
    const double* d = g_MainImage.cornerSE;
    const double H = UNPLACED_LABEL_HEIGHT * std::hypot(d[0] - a[0], d[1] - a[1]);
    const double east = (a[0] + b[0]) / 2.0, north = (a[1] + b[1]) / 2.0 + H / 2.0;
    if (!g_View3D)
        DrawWorldText(UNPLACED_LABEL, UNPLACED_LABEL_COLOR, east, north, H, 0.0, 0.0, 0.5);
    else if (g_MainImageMode)
        DrawWorldText3D(UNPLACED_LABEL, UNPLACED_LABEL_COLOR, east, north, g_ViewCenterZ, H, 0.0, 0.0);
}

// ---- Outline and pick chains -------------------------------------------------------------

// Segments entry k -> k + 1 for k = 1..count, up to the first following entry
// that names no point.
void DrawChain(const int32_t* list, int32_t capacity, uint32_t color)
{
    const int32_t count = list[0];
    if (count < 2 || list[1] < 1 || list[1] > g_RndCount) return;
    const stViewProj* vp = &g_ViewProj;
    for (int32_t k = 1; k <= count && k + 1 < capacity; ++k) {
        const int32_t next = list[k + 1];
        if (next < 1 || next > g_RndCount) break;
        const stRndPoint &a = g_RndPoints[list[k]], &b = g_RndPoints[next];
        POINT p1, p2;
        const int r = vp->is3D ? ClipProjectSegment3DPts(vp, &a.X, &b.X, &p1, &p2)
                               : ClipProjectSegment2D(vp, &a.X, &b.X, &p1, &p2);
        if (r != 0) continue;
        const stFrameLine line{p1.x, p1.y, p2.x, p2.y, color};
        DrawTargetLine(&g_RenderTarget, &line);
    }
}

void DrawChains()
{
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    if (!g_RndPoints) return;
    const uint32_t* pal = g_DisplayPixelColors;
    if (g_ShowRnd && g_BndList) DrawChain(g_BndList, BND_LIST_ENTRIES, pal[PAL_OUTLINE]);
    DrawChain(g_PickList, PICK_LIST_ENTRIES, pal[PAL_RND_PICK1]);
    DrawChain(g_PickList2, PICK_LIST2_ENTRIES, pal[PAL_RND_PICK2]);
}

// ---- Labels --------------------------------------------------------------------------------

void DrawLabelLayers(int32_t word, bool held, int pointsSwitch, bool textFlags3D)
{
    stViewProj* vp = &g_ViewProj;
    vp->markerSize = vp->markerSizes[0];
    const RECT clip{g_RenderTarget.clipLeft, g_RenderTarget.clipTop, g_RenderTarget.clipRight,
                    g_RenderTarget.clipBottom};
    SetupViewProjection(vp, VIEW_MODE_SCREEN, &clip);
    const bool drawn3D = g_PointsDrawn3D != 0;
    const bool named = g_ShowPointNames || g_ShowElevations;
    if ((word & REDRAW_LABELS) && !held && !(g_ShowRnd && !named && !drawn3D)) {
        if (named || !drawn3D) DrawPointsAndLabels(drawn3D ? 1 : 0);
    } else if (pointsSwitch && !drawn3D && !g_ProgressHwnd && g_RndPoints) {
        if (!DrawPointsMerged()) DrawPointsParallel();
    }
    if (g_ShowTextFlags) DrawTextFlags(textFlags3D ? 1 : 0);
    DrawAlignmentLayer(held ? 1 : 0);
    if (g_MeshElevValid) DrawMeshLayer();
}

// ---- Line layers and marks ---------------------------------------------------------------------

void DrawLineLayers(int32_t word, bool held, const uint8_t* owners)
{
    g_LineLayersDrawn = 0;
    if ((word & REDRAW_LINE_LAYERS) && !held) {
        g_LineLayersDrawn = -1;
        if (g_ShowSimpleContours && g_TriValid && g_SimpleContourInterval > 0.0) DrawSimpleContoursParallel(owners);
        if ((g_ElevColorParams.SlopeLineFlags & 1) && g_TriValid) DrawSlopeArrows(owners);
        if (g_ShowContours && g_ContourValid) DrawContourFileLines();
        if (g_ShowSliceContours && g_SliceContourValid) DrawSliceContours();
    }
    if (g_ShowSections && g_View3D == 1) {
        g_ViewProj.markerSize = g_ViewProj.markerSizes[3];
        SetupViewProjection(&g_ViewProj, VIEW_MODE_CENTRED);
        DrawSections3D();
    }
    if (g_View3D) DrawOrientationGizmo();
    DrawViewMarks();
    if (!g_View3D && g_TileShown && g_TileGridShown) DrawMapTileGrid();
}

// R14: points as single pixels while a long calculation runs.
void DrawBusyPoints()
{
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    if (!g_RndPoints) return;
    const uint32_t marked = g_DisplayPixelColors[PAL_BUSY_MARKED], plain = g_DisplayPixelColors[PAL_BUSY_PLAIN];
    for (int32_t i = 1; i <= g_RndCount; ++i) {
        POINT s;
        if ((g_View3D && RndPointWithoutHeight(g_RndPoints[i])) || ProjectPoint(&g_ViewProj, &g_RndPoints[i].X, &s) != 0)
            continue;
        PutTargetPoint(&g_RenderTarget, s.x, s.y, g_RndPoints[i].state ? marked : plain, POINT_SIZE_1);
    }
}

// The pass kind: a TIN with slope lines needs only the owner bytes (-1); the
// surface is drawn (1) for the image in 3D, the colouring when no button is
// held, and in 3D also for depth-sorted points or the colouring while a button
// is held (then without a TIN only the depth buffer is prepared: *raisedBySort).
int SurfacePassKind(bool held, bool* raisedBySort)
{
    const bool is3D = g_View3D != 0;
    const bool image = ImageShown();
    int f = 0;
    if (g_TriValid) {
        f = g_ElevColorParams.SlopeLineFlags ? -1 : 0;
        if (g_MainImageBits && image && is3D) f = 1;
        if (!held && g_ShowElevColor) f = 1;
    }
    *raisedBySort = false;
    if (is3D && (g_RndDepthSort || image || g_ShowElevColor)) {
        *raisedBySort = f != 1;
        f = 1;
    }
    return f;
}

using OwnerBytes = std::unique_ptr<uint8_t[]>;

// One owner byte per TIN line; null when it cannot be had.
OwnerBytes BuildOwners()
{
    OwnerBytes o(new (std::nothrow) uint8_t[static_cast<size_t>(std::max(g_TriLineCount, 0)) + OWNER_SPARE]());
    std::unique_ptr<CScaledFeedback> part;
    if (g_FrameProgress)
        part = std::make_unique<CScaledFeedback>(*g_FrameProgress, FRAME_PROGRESS_OWNERS, FRAME_PROGRESS_OWNERS_SPAN,
                                                 TIN_OWNER_STEPS);
    if (o && !FillTinOwnerBytes(o.get(), part.get())) o.reset();
    ResetTinEdgeMarks();
    return o;
}

// The full rebuild R1..R16; false when it ends early (no depth buffers, or
// nothing loaded) and the frame goes to its last step.
bool Rebuild(int32_t word, bool held, int pointsSwitch, OwnerBytes* owners, bool* textFlags3D)
{
    const bool is3D = g_View3D != 0;
    const bool image = ImageShown();
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    FillTarget(&g_RenderTarget, g_DisplayPixelColors[PAL_BACKGROUND]);
    g_PointsDrawn3D = 0;
    if (!is3D && g_TileShown) DrawMapTiles(0);
    const bool locked = LockMainImageTexture();
    if (image) {
        if (!is3D) DrawBackgroundImages();
        if (g_MainImage.placeState == BACK_IMAGE_UNPLACED) DrawUnplacedImageLabel();
    }
    if (!is3D && g_TileShown && g_TileGridShown) DrawMapTileGrid();

    bool raisedBySort = false;
    const int f = SurfacePassKind(held, &raisedBySort);
    const int w = image || g_ShowElevColor ? SURFACE_DEPTH_FULL
                  : raisedBySort           ? SURFACE_DEPTH_POINTS
                                           : SURFACE_DEPTH_NONE;
    if (f != 0 && g_TriValid) *owners = BuildOwners();

    if (!(g_ShowElevColor && g_ElevColorParams.ColorScheme == ELEV_SCHEME_CLASSES && !g_DataModified))
        g_ElevColorParams.UseVertexColors &= 1;
    if (g_ShowGrid) DrawCoordinateGrid(is3D ? 1 : 0);

    stSurfacePassResult pass{true, false, false};
    if (f == 1) pass = DrawTinSurfacePass(owners->get(), w, pointsSwitch);
    UnlockMainImageTexture(locked);
    if (!pass.depthReady) return false;
    *textFlags3D = pass.flagsDrawn3D;

    if (g_ProgressHwnd) DrawBusyPoints();
    SetupViewProjection(&g_ViewProj, VIEW_MODE_CENTRED);
    if ((word & REDRAW_EDGES) && g_ShowTri && g_TriValid && !pass.edgesDrawn && !DrawTinEdgesMerged())
        DrawTinEdgesParallel();
    return !NothingLoaded();
}

}  // namespace

int32_t g_RedrawViewMoveOnly = 0;
int32_t g_LineLayersDrawn = 0;
int32_t g_PointsDrawn3D = 0;
stTextureDesc g_MainImageTexture;

ProgressFeedback* g_FrameProgress = nullptr;

namespace {

// What a frame drawn ahead shows: the view, the switches and the colouring,
// the arrays and the target's size. The view's next full frame keeps that
// picture when all of it is the same then.
struct stFrameState {
    double view[8];
    int32_t counts[8];
    const void* arrays[2];
    stElevColorParams colouring;
};

stFrameState CurrentFrameState()
{
    stFrameState f;
    std::memset(&f, 0, sizeof f);
    const double view[] = {g_ViewCenterX, g_ViewCenterY, g_ViewCenterZ, g_ViewScale,
                           g_ViewAzimuth, g_ViewElevation, g_ViewRoll,  g_HeightScale};
    std::copy(std::begin(view), std::end(view), f.view);
    const int32_t counts[] = {g_View3D,       g_SideView, g_RenderTarget.width, g_RenderTarget.height,
                              g_RndCount,     g_TriLineCount, g_ShowRnd | g_ShowTri << 2 | g_ShowElevColor << 4,
                              g_ShowGrid | g_ShowPointNames << 2 | g_ShowElevations << 4 | g_ShowSimpleContours << 6};
    std::copy(std::begin(counts), std::end(counts), f.counts);
    f.arrays[0] = g_RndPoints;
    f.arrays[1] = g_TriLines;
    f.colouring = g_ElevColorParams;
    return f;
}

bool SameFrameState(const stFrameState& a, const stFrameState& b)
{
    return std::memcmp(a.view, b.view, sizeof a.view) == 0 && std::memcmp(a.counts, b.counts, sizeof a.counts) == 0 &&
           a.arrays[0] == b.arrays[0] && a.arrays[1] == b.arrays[1] &&
           std::memcmp(&a.colouring, &b.colouring, sizeof a.colouring) == 0;
}

// The frame drawn ahead, until a frame takes it or draws anew.
bool g_PreparedFrameKept = false;
stFrameState g_PreparedFrame;

}  // namespace

void TickFrameProgress(uint64_t first, uint64_t span, int64_t done, int64_t total)
{
    if (g_FrameProgress && omp_get_thread_num() == 0 && total > 0)
        CScaledFeedback(*g_FrameProgress, first, span, static_cast<uint64_t>(total)).Tick(static_cast<uint64_t>(done));
}

void PrepareSceneForNewData()
{
    bool raisedBySort = false;
    if (!g_TriValid || !g_TriLines || g_TriLineCount <= 0 || !g_RenderTarget.pixels ||
        SurfacePassKind(false, &raisedBySort) == 0)
        return;
    const std::unique_ptr<ProgressFeedback> progress =
        StartBarFeedback(PREPARING_MESSAGE, PREPARING_BAR_PERCENT, FRAME_PROGRESS_STEPS);
    progress->ShowNow(0);
    g_FrameProgress = progress.get();
    g_RedrawFlags = REDRAW_ALL;
    const stFrameState before = CurrentFrameState();
    const bool drawn = DrawScene(nullptr, nullptr) != 0;
    g_FrameProgress = nullptr;
    progress->ShowNow(FRAME_PROGRESS_STEPS);
    // The view's frame keeps the picture when nothing changed while it was drawn
    // (messages ran between its steps) and nothing changes until then.
    g_PreparedFrame = CurrentFrameState();
    g_PreparedFrameKept = drawn && SameFrameState(before, g_PreparedFrame);
    g_RedrawFlags = REDRAW_ALL;
}

bool PreparedFrameKept()
{
    return g_PreparedFrameKept;
}

void ForgetPreparedFrame()
{
    g_PreparedFrameKept = false;
}

int DrawScene(HWND hwnd, HDC hdc)
{
    // The frame drawn ahead for new data serves once, if nothing changed since.
    const bool prepared = g_PreparedFrameKept && g_RedrawFlags == REDRAW_ALL && !g_FrameProgress &&
                          SameFrameState(g_PreparedFrame, CurrentFrameState());
    g_PreparedFrameKept = false;
    if (prepared) {
        g_RedrawViewMoveOnly = 0;
        return 1;
    }
    stViewProj* vp = &g_ViewProj;
    if (vp->markerSize < MARKER_SMALLEST) vp->markerSize = MARKER_UNSET;
    const bool held = KeyDown(VK_LBUTTON) || KeyDown(VK_RBUTTON) || KeyDown(VK_XBUTTON1);
    // What earlier frames kept of the data serves a frame that only moves the view.
    if (!g_RedrawViewMoveOnly && g_RedrawFlags != REDRAW_KEEP) ForgetMergedPlanLayers();
    g_RedrawViewMoveOnly = 0;
    const int rounding = std::fegetround();
    std::fesetround(FE_TONEAREST);

    int pointsSwitch = g_ShowRnd;
    if (held && !g_ShowTri && !g_ShowRnd && !g_ShowMesh && !g_ShowSections)
        pointsSwitch = !g_View3D && ImageShown() ? 0 : -1;

    if (NothingLoaded() && !ImageShown() && !g_TileShown) {
        if (hwnd && hdc) {
            RECT r;
            GetClientRect(hwnd, &r);
            FillRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        }
        FillTarget(&g_RenderTarget, g_DisplayPixelColors[PAL_BACKGROUND]);
        LoadViewIntoProjection();
        std::fesetround(rounding);
        return 0;
    }

    BuildShadeTables();
    if (!g_ProjectionLoaded) g_RedrawFlags = REDRAW_ALL;
    LoadViewIntoProjection();

    const int32_t word = g_RedrawFlags;
    OwnerBytes owners;
    if (word == REDRAW_CHAINS) {
        DrawChains();
    } else if (word != REDRAW_KEEP) {
        PushViewHistory();
        ApplyViewToProjection(0);
        if (word == REDRAW_LABELS) {
            DrawLabelLayers(word, false, pointsSwitch, false);
        } else {
            bool textFlags3D = false;
            if (Rebuild(word, held, pointsSwitch, &owners, &textFlags3D)) {
                if (word & REDRAW_CHAINS) DrawChains();
                DrawLabelLayers(word, held, pointsSwitch, textFlags3D);
                DrawLineLayers(word, held, owners.get());
            }
        }
    }
    if (g_ShowBackDxf) DrawBackgroundDxf();
    std::fesetround(rounding);
    return 1;
}
