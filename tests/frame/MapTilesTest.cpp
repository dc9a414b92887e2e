// The map-tile commands and the tile layer over a recording provider: what the
// program passes to each entry point, what it relies on, and what it draws.

#include "background/BackImage.h"
#include "background/MapTiles.h"
#include "platform/kernel/GlobalMemory.h"
#include "render/RenderTarget.h"
#include "render/ViewProjection.h"
#include "tests/frame/ProgramFixture.h"
#include "tests/support/Utf8.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

namespace {

// One recorded call of the request entry. The window keeps the order minimum northing, minimum
// easting, maximum northing, maximum easting, the same as TileViewWindow and g_TileRequestRect, so
// tests compare them element by element.
struct stRequestCall {
    int32_t zone, datum, level, kind;
    double window[4];
    int32_t width, height;
};

// The recording provider: its answers are set by each test.
struct FakeProvider {
    // Entry names for which FakeLookup answers null, as a library without that export would.
    std::set<std::string> missing;
    // A selectResult of 1 means the dialog was confirmed; with any other value FakeSelect leaves
    // the caller's outputs untouched.
    int32_t selectResult = 1, selectZone = 9, sizeCode = 102;
    int32_t columns = 3, rows = 2;
    bool fillFails = false;
    uint32_t tileColor = 0x00336699;
    int32_t records = 0;               // tiles delivered per frame
    std::vector<std::string> calls;
    std::vector<stRequestCall> requests;
    int32_t getCount = 0;
    HWND startFrame = nullptr;
    int32_t filledWidth = 0, filledHeight = 0;
    std::vector<uint32_t> pixels = std::vector<uint32_t>(TILE_SIDE * TILE_SIDE, 0);
    // Red, so a record drawn although one of its ready fields is 0 would show up in the sampled
    // pixels.
    std::vector<uint32_t> skippedPixels = std::vector<uint32_t>(TILE_SIDE * TILE_SIDE, 0x00FF0000);
    double tileWindow[4] = {};         // where the delivered tiles lie
};
// The entries are plain functions without a context argument, so they reach the test's state
// through this pointer. They don't check it for null; it must be set while any of them can be
// called.
FakeProvider* g_Fake = nullptr;

void FakeStop(int32_t)
{
    g_Fake->calls.push_back("stop");
}
void FakeStart(HWND frame, HWND)
{
    g_Fake->calls.push_back("start");
    g_Fake->startFrame = frame;
}
// Splits a window into corner points of (northing, easting). For {0, 10, 5, 20} the south-west
// corner is (0, 10) and the north-east corner is (5, 20).
void Corners(const double* w, double* sw, double* se, double* nw, double* ne)
{
    sw[0] = w[0], sw[1] = w[1];
    se[0] = w[0], se[1] = w[3];
    nw[0] = w[2], nw[1] = w[1];
    ne[0] = w[2], ne[1] = w[3];
}
// Fills at most count records and returns how many were filled, so a test may offer more tiles
// than the program has room for. The records point into the fake's vectors, which must not be
// resized while a frame is drawn.
int32_t FakeGet(int32_t count, stTileRecord* recs)
{
    g_Fake->calls.push_back("get");
    g_Fake->getCount = count;
    const int32_t n = std::min(count, g_Fake->records);
    for (int32_t i = 0; i < n; ++i) {
        stTileRecord& r = recs[i];
        Corners(g_Fake->tileWindow, r.sw, r.se, r.nw, r.ne);
        // Every record after the first lacks one of its two ready fields.
        const bool skipped = i > 0;
        // Record 0 gets 1 in both fields. Record 1 gets ready1 = 0 and ready2 = 1, record 2 the
        // reverse, so a program that checked just one field would draw some of the skipped tiles.
        r.ready1 = skipped && i % 2 ? 0 : 1;
        r.ready2 = skipped && i % 2 == 0 ? 0 : 1;
        r.pixels = reinterpret_cast<const uint8_t*>(skipped ? g_Fake->skippedPixels.data() : g_Fake->pixels.data());
    }
    return n;
}
void FakeRequest(int32_t zone, int32_t datum, int32_t level, int32_t kind, double minN, double minE, double maxN,
                 double maxE, int32_t w, int32_t h)
{
    g_Fake->calls.push_back("request");
    g_Fake->requests.push_back({zone, datum, level, kind, {minN, minE, maxN, maxE}, w, h});
}
// Answers with the test's grid and an area larger than the window asked for. The margin lets a
// test tell whether the image is placed by the returned area or by the requested window.
void FakeAreaCode(int32_t, int32_t, int32_t, double minN, double minE, double maxN, double maxE, int32_t, int32_t,
                  stTileArea* area)
{
    g_Fake->calls.push_back("area");
    area->columns = g_Fake->columns;
    area->rows = g_Fake->rows;
    // The area reaches 10 m beyond the window on every side.
    const double w[4] = {minN - 10, minE - 10, maxN + 10, maxE + 10};
    Corners(w, area->sw, area->se, area->nw, area->ne);
}
int32_t FakeSelect(int32_t* zone, int32_t*, int32_t*, int32_t* size)
{
    // The two forms are logged under different names, because a null size pointer means the caller
    // doesn't ask for an image size.
    g_Fake->calls.push_back(size ? "select+size" : "select");
    if (g_Fake->selectResult == 1) {
        *zone = g_Fake->selectZone;
        if (size) *size = g_Fake->sizeCode;
    }
    return g_Fake->selectResult;
}
// Writes a single pixel into the buffer, which the program must have allocated before the call.
// The size is recorded ahead of the failure branch, so it is known for a failed fill too.
void FakeFill(int32_t, HWND, stTileArea* area, stTileProgress*)
{
    g_Fake->calls.push_back("fill");
    g_Fake->filledWidth = area->width;
    g_Fake->filledHeight = area->height;
    if (g_Fake->fillFails) {
        // Failure is reported through the area, since the entry has no return value; the pixels
        // stay as they were.
        area->failed = 1;
        return;
    }
    static_cast<uint32_t*>(area->pixels)[0] = g_Fake->tileColor;
}
void FakeInfo()
{
    g_Fake->calls.push_back("info");
}
void FakeDrawStatus(int32_t on)
{
    g_Fake->calls.push_back(on ? "status 1" : "status 0");
}

// Stands in for the lookup of exports by name. The casts to void* drop the signatures, so the
// compiler can't notice a fake whose parameters differ from what the program calls; the two must
// be kept in step by hand.
void* FakeLookup(const char* name)
{
    if (g_Fake->missing.count(name)) return nullptr;
    const std::pair<const char*, void*> entries[] = {
        {"StopGSILoadthread", reinterpret_cast<void*>(&FakeStop)},
        {"StartGSILoadthread", reinterpret_cast<void*>(&FakeStart)},
        {"GSILoadtreadTileGet", reinterpret_cast<void*>(&FakeGet)},
        {"GSILoadtreadTileReq", reinterpret_cast<void*>(&FakeRequest)},
        {"SetLoadTileCode", reinterpret_cast<void*>(&FakeAreaCode)},
        {"DatumSel19", reinterpret_cast<void*>(&FakeSelect)},
        {"GetTILMOSAPrgbar", reinterpret_cast<void*>(&FakeFill)},
        {"GSIInfoMessage", reinterpret_cast<void*>(&FakeInfo)},
        {"GSIDrawStatus", reinterpret_cast<void*>(&FakeDrawStatus)},
    };
    for (const auto& e : entries)
        if (std::strcmp(e.first, name) == 0) return e.second;
    return nullptr;
}

// Runs the program with the fake provider bound in place of a real library. The lookup has to be
// installed before StartOnDemo, because the provider is already expected to be loaded when that
// returns.
class MapTiles : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        g_Fake = &fake;
        g_TileProviderLookup = FakeLookup;
        g_PlaneZone = 0;
        g_View3D = 0;
    }
    void TearDown() override
    {
        // The program is shut down and the library unloaded while g_Fake and the lookup are still
        // set, so a provider call made on the way out finds its state. Both are cleared last.
        ProgramTest::TearDown();
        UnloadTileLibrary();
        FreeBackgroundImages();
        if (g_MainImageBits) GlobalFree(g_MainImageBits);
        // The handle and the descriptor are globals that outlive the fixture; resetting both keeps
        // the next test from starting with a freed main image.
        g_MainImageBits = nullptr;
        g_MainImage = stBackImage{};
        g_TileProviderLookup = nullptr;
        g_Fake = nullptr;
    }
    // The program on the demo site, in the plan view.
    bool StartOnDemo()
    {
        const bool started = Start({CopyDemo().c_str()});
        // Set again after Start, so the tests begin in the plan view whatever view starting the
        // program leaves behind.
        g_View3D = 0;
        return started;
    }
    bool Has(const char* call) const { return std::find(fake.calls.begin(), fake.calls.end(), call) != fake.calls.end(); }
    // Marks everything for redrawing and paints at once: UpdateWindow sends the paint message
    // directly, so the pixels and recorded calls can be checked as soon as this returns.
    void Paint()
    {
        g_RedrawFlags = -1;
        g_MainView->Invalidate();
        g_MainView->UpdateWindow();
    }
    uint32_t PixelAt(int x, int y) const
    {
        // The stride counts pixels here, not bytes, as it indexes 32-bit elements. The mask drops
        // the top byte so that colours compare as plain RGB. Coordinates aren't checked and must
        // lie inside the target.
        return g_RenderTarget.pixels[static_cast<size_t>(y) * g_RenderTarget.stride + x] & 0xFFFFFF;
    }
    // A member, so each test gets a fresh provider with the default answers.
    FakeProvider fake;
};

} // namespace

TEST_F(MapTiles, AProviderMissingARequiredEntryIsRefusedButTheStatusEntryMayLack)
{
    struct Case { const char* missing; bool loads; };
    // The order matters: the optional entry comes last, which leaves the provider loaded without
    // its status function for the frame drawn after the loop.
    const Case cases[] = {{"GetTILMOSAPrgbar", false}, {"StopGSILoadthread", false}, {"GSIDrawStatus", true}};
    ASSERT_TRUE(StartOnDemo());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        fake.missing = {c.missing};
        ui.ClearMessageBoxes();
        // An answer is queued just for the refused cases, where a message box is expected.
        if (!c.loads) ui.AnswerMessageBoxes({IDOK});
        EXPECT_EQ(LoadTileLibrary(), c.loads);
        EXPECT_EQ(TileLibraryLoaded(), c.loads);
        if (c.loads) {
            EXPECT_TRUE(ui.MessageBoxes().empty());
            EXPECT_EQ(g_TileCalls.drawStatus, nullptr);
        } else {
            ASSERT_EQ(ui.MessageBoxes().size(), 1u);
            EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"TILMOSA.dllのバージョンが正しくありません"));
            // Starting the program had bound a complete provider, so this also shows that a
            // refused load doesn't keep the earlier functions.
            EXPECT_EQ(g_TileCalls.fill, nullptr);
        }
    }
    // Without the status entry a frame with the layer on still draws and requests.
    Command(ID_MAP_TILES_SHOW);
    ASSERT_EQ(g_TileShown, 1);
    // Switching the layer on makes provider calls of its own; they are dropped so that the checks
    // below see those of the frame alone.
    fake.calls.clear();
    Paint();
    EXPECT_TRUE(Has("get"));
    EXPECT_TRUE(Has("request"));
}

TEST_F(MapTiles, TheLayerGoesOnAndOffAndTheDialogDecidesWhetherAnythingChanges)
{
    ASSERT_TRUE(StartOnDemo());
    ASSERT_TRUE(TileLibraryLoaded());
    // Cancelled, then confirmed without a zone: nothing changes.
    for (int32_t result : {0, 1}) {
        fake.selectResult = result;
        // Zone 0 counts as no zone chosen, so even a confirmed dialog must leave the layer off.
        fake.selectZone = 0;
        Command(ID_MAP_TILES_SHOW);
        EXPECT_EQ(g_TileShown, 0);
        EXPECT_FALSE(Has("start"));
    }
    fake.selectResult = 1;
    fake.selectZone = 9;
    Command(ID_MAP_TILES_SHOW);
    EXPECT_EQ(g_TileShown, 1);
    EXPECT_EQ(g_PlaneZone, 9);
    EXPECT_EQ(fake.startFrame, app.m_pMainWnd->m_hWnd);
    ASSERT_FALSE(fake.requests.empty());
    // The reference points into the vector and is good until another request is recorded, which
    // may move the elements.
    const stRequestCall& r = fake.requests.back();
    EXPECT_EQ(r.zone, 9);
    EXPECT_EQ(r.datum, 1);
    EXPECT_EQ(r.level, 18);
    EXPECT_EQ(r.kind, 1);
    EXPECT_EQ(r.width, g_ViewProj.screenWidth);
    EXPECT_EQ(r.height, g_ViewProj.screenHeight);
    double w[4];
    TileViewWindow(w);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(r.window[i], w[i]);
    // Comparing with TileViewWindow wouldn't reveal minimum and maximum swapped in that function
    // itself, so the order is checked separately.
    EXPECT_LT(r.window[0], r.window[2]);
    EXPECT_LT(r.window[1], r.window[3]);

    // Choosing again, cancelled: the layer stays as it was, the loader runs on.
    fake.calls.clear();
    fake.selectResult = 0;
    Command(ID_MAP_TILES_RESET);
    EXPECT_EQ(g_TileShown, 1);
    // The loader may be stopped only once the new choice is confirmed; stopping it before the
    // dialog would leave a cancelled choice without tiles.
    EXPECT_FALSE(Has("stop"));
    fake.selectResult = 1;
    Command(ID_MAP_TILES_RESET);
    EXPECT_EQ(g_TileShown, 1);
    EXPECT_TRUE(Has("stop"));
    EXPECT_TRUE(Has("start"));

    fake.calls.clear();
    Command(ID_MAP_TILES_SHOW);
    EXPECT_EQ(g_TileShown, 0);
    EXPECT_TRUE(Has("stop"));
    // The same command switches the layer off, and then it must not open the selection dialog.
    EXPECT_FALSE(Has("select"));
}

TEST_F(MapTiles, InThe3DViewTheUserIsAskedForThePlanView)
{
    ASSERT_TRUE(StartOnDemo());
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        // Reset by hand, because the first pass leaves the layer on and the command would switch
        // it off in the second.
        g_TileShown = 0;
        g_View3D = 1;
        ui.ClearMessageBoxes();
        ui.AnswerMessageBoxes({answer});
        Command(ID_MAP_TILES_SHOW);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"地理院タイルは平面表示時のみ利用できます。\n平面表示にしますか ?"));
        // Declining the plan view doesn't cancel the command: the layer goes on with either
        // answer, and just the view differs.
        EXPECT_EQ(g_TileShown, 1);
        EXPECT_EQ(g_View3D, answer == IDYES ? 0 : 1);
    }
}

TEST_F(MapTiles, AFrameDrawsTheReadyTilesWithTheirAttributionAndRequestsItsWindow)
{
    ASSERT_TRUE(StartOnDemo());
    Command(ID_MAP_TILES_SHOW);
    ASSERT_EQ(g_TileShown, 1);
    // The background image is hidden so that the sampled pixels come from the tile layer.
    g_ShowBackImage = 0;
    // Every delivered tile spans the whole view, so a wrongly drawn later record would cover the
    // first one at the sampled points.
    TileViewWindow(fake.tileWindow);
    std::fill(fake.pixels.begin(), fake.pixels.end(), 0x00336699);
    fake.records = 200;
    fake.calls.clear();
    fake.requests.clear();
    Paint();
    EXPECT_EQ(fake.getCount, TILE_RECORDS_PER_FRAME);
    EXPECT_TRUE(Has("status 1"));
    // The first record covers the view; the others, each without one of the
    // two fields, are skipped (they would have painted it red).
    const int w = g_ViewProj.screenWidth, h = g_ViewProj.screenHeight;
    EXPECT_EQ(PixelAt(w / 4, h / 4), 0x336699u);
    EXPECT_EQ(PixelAt(w / 2, h / 4), 0x336699u);
    // Counts pixels of the attribution's colour in a box 330 wide and 50 high near the lower right
    // corner. A low threshold is used instead of exact pixels, as the glyph shapes depend on the
    // font.
    int light = 0;
    for (int y = h - 70; y < h - 20; ++y)
        for (int x = w - 330; x < w; ++x) light += PixelAt(x, y) == 0xC1FFC1 ? 1 : 0;
    EXPECT_GT(light, 20);
    ASSERT_FALSE(fake.requests.empty());
    double win[4];
    TileViewWindow(win);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(fake.requests.back().window[i], win[i]);

    // Nothing ready: no tile, but the attribution and the request all the same.
    fake.records = 0;
    fake.requests.clear();
    Paint();
    // The earlier tile colour must be gone, which shows that the frame was really repainted.
    EXPECT_NE(PixelAt(w / 4, h / 4), 0x336699u);
    EXPECT_FALSE(fake.requests.empty());
    // In the 3D view nothing of the layer is drawn and nothing is asked.
    g_View3D = 1;
    fake.calls.clear();
    Paint();
    EXPECT_FALSE(Has("get"));
    g_View3D = 0;
}

TEST_F(MapTiles, ConvertingBuildsTheImageOfTheProvidersGridAndKeepsThePlacedOneBelow)
{
    ASSERT_TRUE(StartOnDemo());
    // A placed image is the main image.
    stBackImage& m = g_MainImage;
    m = stBackImage{};
    // Four pixels of 4 bytes make a stride of 16, and four such rows make the 64 bytes allocated
    // below.
    m.width = m.height = 4;
    m.stride = 16;
    // Image corners are (easting, northing), the reverse of the tile corners: the north-west
    // corner is easting 0, northing 4.
    const double nw[2] = {0, 4}, ne[2] = {4, 4}, sw[2] = {0, 0}, se[2] = {4, 0};
    std::memcpy(m.cornerNW, nw, sizeof(nw));
    std::memcpy(m.cornerNE, ne, sizeof(ne));
    std::memcpy(m.cornerSW, sw, sizeof(sw));
    std::memcpy(m.cornerSE, se, sizeof(se));
    m.sideTop = m.sideBottom = m.sideLeft = m.sideRight = 4;
    PrepareImageMapping(&m);
    m.placeState = BACK_IMAGE_PLACED;
    m.source = m.overlayMode = 1;
    g_MainImageBits = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 64);
    std::snprintf(g_MainImagePath, sizeof(g_MainImagePath), "old.tif");
    // Kept to show that the same handle moves to the background slot, rather than a copy of it.
    const HGLOBAL oldBits = g_MainImageBits;

    // The layer is off: the scale stays and nothing is requested before the image.
    const double scale = g_ViewScale;
    // With 256-pixel tiles, 30 columns give a width of 7680 and 20 rows a height of 5120, the
    // sizes expected below.
    fake.columns = 30;
    fake.rows = 20;
    fake.sizeCode = 102;
    // Declines the offer to save, the one message box a successful conversion shows.
    ui.AnswerMessageBoxes({IDNO});
    Command(ID_MAP_TILES_TO_IMAGE);
    EXPECT_DOUBLE_EQ(g_ViewScale, scale);
    EXPECT_FALSE(Has("request"));
    EXPECT_TRUE(Has("select+size"));
    EXPECT_EQ(fake.filledWidth, 7680);
    EXPECT_EQ(fake.filledHeight, 5120);
    ASSERT_EQ(g_MainImage.width, 7680);
    EXPECT_EQ(g_MainImage.height, 5120);
    EXPECT_EQ(g_MainImage.stride, 7680 * 4);
    EXPECT_EQ(g_MainImage.source, g_TileImageKind + TILE_SOURCE_BASE);
    EXPECT_EQ(g_MainImage.placeState, BACK_IMAGE_PLACED);
    // The area's NW corner (northing, easting) as the image's (easting, northing).
    EXPECT_DOUBLE_EQ(g_MainImage.cornerNW[0], g_TileRequestRect[1] - 10);
    EXPECT_DOUBLE_EQ(g_MainImage.cornerNW[1], g_TileRequestRect[2] + 10);
    // Slot 0 shares its handle with the main image, while the image placed before moves down to
    // slot 1 with its name, and its overlay mode changes from 1 to 4.
    EXPECT_EQ(g_BackImageBits[0], g_MainImageBits);
    EXPECT_EQ(g_BackImageBits[1], oldBits);
    EXPECT_EQ(g_BackImages[1].overlayMode, 4);
    EXPECT_STREQ(g_BackImageNames[1], "old.tif");
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"背景画像をファイルに保存しますか？"));

    // With the layer on the view zooms out for the grid, asks again for the
    // requested window, and comes back to its scale; a failed fill keeps the
    // image and asks nothing.
    Command(ID_MAP_TILES_SHOW);
    fake.calls.clear();
    fake.requests.clear();
    fake.fillFails = true;
    fake.columns = 3;
    fake.rows = 2;
    ui.ClearMessageBoxes();
    const HGLOBAL tileBits = g_MainImageBits;
    Command(ID_MAP_TILES_TO_IMAGE);
    EXPECT_DOUBLE_EQ(g_ViewScale, scale);
    // Zooming may cause requests for other windows as well, so it is enough that one of them
    // matches the requested window exactly.
    const auto sameWindow = [](const stRequestCall& r) {
        return std::equal(r.window, r.window + 4, g_TileRequestRect);
    };
    EXPECT_TRUE(std::any_of(fake.requests.begin(), fake.requests.end(), sameWindow));
    EXPECT_EQ(g_MainImageBits, tileBits);
    EXPECT_EQ(g_BackImageBits[1], oldBits);
    EXPECT_TRUE(ui.MessageBoxes().empty());
    // The grid flag must be cleared on the failure path too, or the grid would stay on the screen.
    EXPECT_EQ(g_TileGridShown, 0);

    // Saving an image from tiles shows the provider's notice first.
    fake.calls.clear();
    // Cancelling the file dialog keeps the test from writing a file; the notice is expected even
    // so.
    ui.NextFileDialogCancel();
    Command(ID_BACK_IMAGE_SAVE);
    EXPECT_TRUE(Has("info"));
}

// The viewer-folder dialog offers the conversion beside the image save while a
// provider is bound; chosen there, the frame converts and saves, and the
// background box then names the saved image.
TEST_F(MapTiles, TheViewerFolderDialogTurnsTheTilesIntoTheImageItOffers)
{
    constexpr int IDC_BACKGROUND = 1085, IDC_SAVE_BACKGROUND = 1052;
    ASSERT_TRUE(StartOnDemo());
    Command(ID_MAP_TILES_SHOW);
    ASSERT_EQ(g_TileShown, 1);
    const std::string saved = data.File("tiles.BMP");
    bool shown = false;
    // The handler is registered before the command, since the modal dialog holds the command until
    // it is closed. An ASSERT inside it leaves just the handler, not the test.
    ui.OnModal(2583, [&](DialogDriver& d) {
        shown = true;
        EXPECT_TRUE(d.IsVisible(IDC_SAVE_BACKGROUND));
        EXPECT_EQ(d.Text(IDC_BACKGROUND), U8(u8"背景画像"));
        // The menu choice, the answer and the file name are queued ahead of the click, because the
        // click runs the conversion and the saving before it returns.
        ui.NextPopupChoice(ID_MAP_TILES_TO_IMAGE);
        ui.AnswerMessageBoxes({IDYES});   // save the image made of the tiles
        ui.NextFileDialog({saved});
        d.Click(IDC_SAVE_BACKGROUND);
        ASSERT_FALSE(ui.Popups().empty());
        EXPECT_EQ(ui.Popups().back().ids, (std::vector<UINT>{ID_BACK_IMAGE_SAVE, ID_MAP_TILES_TO_IMAGE}));
        // No main image exists yet, so saving is greyed while converting is offered.
        EXPECT_EQ(ui.Popups().back().grayed, (std::vector<UINT>{ID_BACK_IMAGE_SAVE}));
        EXPECT_TRUE(Has("fill"));
        EXPECT_EQ(g_MainImage.source, g_TileImageKind + TILE_SOURCE_BASE);
        EXPECT_EQ(d.Text(IDC_BACKGROUND), U8(u8"背景画像 [ 主画像 : tiles.BMP ]"));
        EXPECT_EQ(d.Check(IDC_BACKGROUND), BST_CHECKED);
        // Once the image has a file there is nothing left to save, and the button disappears.
        EXPECT_FALSE(d.IsVisible(IDC_SAVE_BACKGROUND));
        d.Click(IDCANCEL);
    });
    Command(ID_VIEWER_FOLDER);
    // Without this flag the test would pass if the dialog never opened, as none of the checks
    // inside would run.
    ASSERT_TRUE(shown);
    EXPECT_TRUE(std::filesystem::exists(saved));

    // Without a provider the item is grey and choosing it converts nothing.
    UnloadTileLibrary();
    fake.calls.clear();
    std::filesystem::remove(saved);
    // An image without a path counts as unsaved, which brings the save button back for the second
    // round.
    g_MainImagePath[0] = '\0';
    ui.OnModal(2583, [&](DialogDriver& d) {
        ui.NextPopupChoice(ID_MAP_TILES_TO_IMAGE);
        d.Click(IDC_SAVE_BACKGROUND);
        ASSERT_FALSE(ui.Popups().empty());
        EXPECT_EQ(ui.Popups().back().grayed, (std::vector<UINT>{ID_MAP_TILES_TO_IMAGE}));
        d.Click(IDCANCEL);
    });
    Command(ID_VIEWER_FOLDER);
    EXPECT_FALSE(Has("fill"));
    EXPECT_FALSE(std::filesystem::exists(saved));
}

TEST_F(MapTiles, WhileAnImageIsBuiltTheTileAreaIsDrawnAsAGridWithTheRequestedWindow)
{
    ASSERT_TRUE(StartOnDemo());
    Command(ID_MAP_TILES_SHOW);
    ASSERT_EQ(g_TileShown, 1);
    Paint();
    const int w = g_ViewProj.screenWidth, h = g_ViewProj.screenHeight;
    const double s = g_ViewProj.scale;
    double view[4];
    TileViewWindow(view);
    // The area 60 pixels inside the view in two columns and one row; the
    // requested window 30 pixels inside.
    const double in60[4] = {view[0] + 60 / s, view[1] + 60 / s, view[2] - 60 / s, view[3] - 60 / s};
    g_TileArea = stTileArea{};
    g_TileArea.columns = 2;
    g_TileArea.rows = 1;
    const double sw[2] = {in60[0], in60[1]}, se[2] = {in60[0], in60[3]}, nw[2] = {in60[2], in60[1]},
                 ne[2] = {in60[2], in60[3]};
    std::memcpy(g_TileArea.sw, sw, sizeof(sw));
    std::memcpy(g_TileArea.se, se, sizeof(se));
    std::memcpy(g_TileArea.nw, nw, sizeof(nw));
    std::memcpy(g_TileArea.ne, ne, sizeof(ne));
    const double in30[4] = {view[0] + 30 / s, view[1] + 30 / s, view[2] - 30 / s, view[3] - 30 / s};
    std::memcpy(g_TileRequestRect, in30, sizeof(in30));
    // Looks two pixels to either side, for vertical lines whose position may be rounded; rowNear
    // does the same up and down for horizontal ones.
    const auto colourNear = [&](int x, int y, uint32_t c) {
        for (int dx = -2; dx <= 2; ++dx)
            if (PixelAt(x + dx, y) == c) return true;
        return false;
    };
    const auto rowNear = [&](int x, int y, uint32_t c) {
        for (int dy = -2; dy <= 2; ++dy)
            if (PixelAt(x, y + dy) == c) return true;
        return false;
    };
    // The pass without the grid proves that these colours don't come from anything else in the
    // frame.
    for (int grid : {0, 1}) {
        SCOPED_TRACE(grid);
        g_TileGridShown = grid;
        Paint();
        const bool on = grid == 1;
        EXPECT_EQ(colourNear(60, h / 2, 0xFF0000), on);
        // Two columns need a dividing line halfway between x = 60 and x = w - 60, which is w / 2.
        // With a single row no horizontal grid line runs through h / 2.
        EXPECT_EQ(colourNear(w / 2, h / 2, 0xFF0000), on);
        EXPECT_EQ(colourNear(w - 60, h / 2, 0xFF0000), on);
        // Sampled at a third of the width, clear of the vertical lines, so that a match must come
        // from the horizontal edge.
        EXPECT_EQ(rowNear(w / 3, 60, 0xFF0000), on);
        EXPECT_EQ(colourNear(30, h / 2, 0x3CC800), on);
        EXPECT_EQ(rowNear(w / 3, h - 30, 0x3CC800), on);
    }
    g_TileGridShown = 0;
}
