// The map-import commands headless: files chosen, the options asked once with
// the zone the first file suggests, every file read under the data, the view
// refitted; a cancel reads nothing.
#include "tests/frame/ProgramFixture.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "alignment/RouteSettings.h"
#include "app/Geodesy.h"
#include "dxf/DxfLayers.h"
#include "contour/ContourState.h"
#include "contour/SliceAreaDlg.h"
#include "contour/SliceContours.h"
#include "dxf/DxfStore.h"
#include "frame/MainFrm.h"
#include "mesh/MeshTextImport.h"
#include "tests/support/SteppingClock.h"
#include "tests/support/Utf8.h"
#include "tests/xml/MapStoreTestSupport.h"
#include "ui/HtfInput.h"
#include "ui/Progress.h"
#include "ui/Set19.h"
#include "xml/TsAsBuiltImportRun.h"

#include <cstdio>
#include <cstring>
#include <functional>

namespace {

constexpr int IDC_ZONE_LABEL = 1865, IDC_START = 1793, IDC_STOP = 1878;
constexpr UINT WM_LOOK = WM_USER + 1;

// What a message posted before a long read saw when the read let it run.
struct stReadSeen {
    bool ran = false, frameEnabled = true;
    int lower = 0, upper = 0, pos = 0;
    int barWidth = 0, room = 0;   // the bar and the pane's width from the bar's left edge
    std::string pane;
};
stReadSeen g_seen;

LRESULT CALLBACK LookProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != WM_LOOK) return DefWindowProc(hwnd, msg, wParam, lParam);
    g_seen.ran = true;
    g_seen.frameEnabled = AfxGetMainWnd()->IsWindowEnabled() != FALSE;
    if (CProgressBar* bar = g_ActiveProgressBar) {
        bar->GetRange(g_seen.lower, g_seen.upper);
        g_seen.pos = bar->GetPos();
        CRect pane;
        g_StatusBar->GetItemRect(0, &pane);
        g_seen.barWidth = bar->m_Rect.Width();
        g_seen.room = pane.right - bar->m_Rect.left;
    }
    g_seen.pane = g_StatusBar->GetPaneText(0);
    return 0;
}

HWND LookWindow()
{
    static const bool registered = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = LookProc;
        wc.lpszClassName = "ReadLook";
        return RegisterClass(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    return CreateWindowEx(0, "ReadLook", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

class MapImportCommandsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        DiscardDxfStore();
        ASSERT_TRUE(WriteFileBytes(data.File("a.htf"), "%COORDSYSTEM BLSECOND\n%LINE 2 111 2 100\n504000 154800\n"
                                                          "504010 154810\n"));
        ASSERT_TRUE(WriteFileBytes(data.File("b.htf"), "%COORDSYSTEM BLDEGREE\n%POINT 300 1 Hut\n140.01 43.01\n"));
    }
    // a.MEM: a numeric map of six points (two rows of three heights).
    void WriteNumericMap()
    {
        std::string mem = "      25000        20000030020380900140383003813001404320";
        mem.resize(225, ' ');
        mem += "11\n      001    1    2    3\n      002    4    5    6\n";
        ASSERT_TRUE(WriteFileBytes(data.File("a.MEM"), mem));
    }
    void TearDown() override
    {
        DiscardDxfStore();
        ProgramTest::TearDown();
    }
};

TEST_F(MapImportCommandsTest, HtfFilesAreReadWithTheOptionsOfTheFirst)
{
    ASSERT_TRUE(Start());
    g_PlaneZone = 2;
    std::string zoneShown;
    ui.OnModal(CHTF_inp::IDD, [&](DialogDriver& d) {
        zoneShown = d.Text(IDC_ZONE_LABEL);
        d.SetText(CHTF_inp::kLayerIds[1], "44");
        d.Click(IDC_START);
    });
    g_ViewElevation = 0.5;
    ui.NextFileDialog({data.File("a.htf"), data.File("b.htf")});
    Command(ID_HTF_IMPORT);
    ASSERT_FALSE(ui.FileDialogs().empty());
    EXPECT_EQ(ui.FileDialogs().back().title, "HTFファイル読込");
    EXPECT_EQ(zoneShown, "[ 11 ]");
    EXPECT_EQ(g_PlaneZone, 11);
    ASSERT_EQ(g_DxfVertexCount, 3);
    const auto* v = static_cast<const stDxfVertex*>(GlobalLock(g_DxfVertices));
    EXPECT_EQ(v[1].layer, 44);   // 計曲線 as typed
    EXPECT_EQ(v[3].kind, DXF_KIND_TEXT);
    EXPECT_STREQ(v[3].text, "Hut");
    GlobalUnlock(g_DxfVertices);
    EXPECT_EQ(g_ShowBackDxf, 1);
    EXPECT_DOUBLE_EQ(g_ViewElevation, -0.2);
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST_F(MapImportCommandsTest, HtfOptionsCancelledReadNothing)
{
    ASSERT_TRUE(Start());
    ui.OnModal(CHTF_inp::IDD, [](DialogDriver& d) { d.Click(IDC_STOP); });
    g_ViewElevation = 0.5;
    ui.NextFileDialog({data.File("a.htf")});
    Command(ID_HTF_IMPORT);
    EXPECT_EQ(g_DxfVertexCount, 0);
    EXPECT_DOUBLE_EQ(g_ViewElevation, 0.5);

    // No file chosen: nothing asked, the view refitted all the same.
    ui.NextFileDialogCancel();
    Command(ID_HTF_IMPORT);
    EXPECT_EQ(g_DxfVertexCount, 0);
    EXPECT_DOUBLE_EQ(g_ViewElevation, -0.2);
    EXPECT_TRUE(ui.Problems().empty());
}

TEST_F(MapImportCommandsTest, GsiXmlFilesCountInTheStatusBar)
{
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Dataset>\n";
    ASSERT_TRUE(WriteFileBytes(data.File("1.xml"), head + "<RdEdg>\n<gml:posList>\n43.0 141.3\n43.01 141.31\n"
                                                          "</gml:posList>\n</RdEdg>\n</Dataset>\n"));
    // Files without features: each says so, which shows the pane while it is read.
    ASSERT_TRUE(WriteFileBytes(data.File("2.xml"), head + "</Dataset>\n"));
    ASSERT_TRUE(WriteFileBytes(data.File("3.xml"), head + "</Dataset>\n"));
    ASSERT_TRUE(Start());
    std::vector<std::string> panes;
    const auto pane = [] { return std::string(g_StatusBar->GetPaneText(0)); };
    ui.OnModal(CXML_inp::IDD, [&](DialogDriver& d) {
        panes.push_back(pane());
        EXPECT_EQ(d.Text(IDC_ZONE_LABEL), "[ 12 ]");
        d.Click(IDC_START);
    });
    ui.OnMessageBox([&](const MessageBoxRecord&) { panes.push_back(pane()); });
    ui.NextFileDialog({data.File("1.xml"), data.File("2.xml"), data.File("3.xml")});
    g_ViewElevation = 0.5;
    Command(ID_GSI_XML_IMPORT);
    EXPECT_EQ(ui.FileDialogs().back().title, "XMLファイル読込");
    EXPECT_EQ(panes, (std::vector<std::string>{"  1/3", "  2/3", "  3/3"}));
    EXPECT_EQ(pane(), "");
    EXPECT_EQ(g_DxfVertexCount, 2);
    EXPECT_EQ(g_PlaneZone, 12);
    EXPECT_DOUBLE_EQ(g_ViewElevation, -0.2);

    // The options cancelled: nothing read, the view kept, the pane emptied.
    ui.OnMessageBox({});
    DiscardDxfStore();
    ui.OnModal(CXML_inp::IDD, [](DialogDriver& d) { d.Click(IDC_STOP); });
    ui.NextFileDialog({data.File("1.xml")});
    g_ViewElevation = 0.5;
    Command(ID_GSI_XML_IMPORT);
    EXPECT_EQ(g_DxfVertexCount, 0);
    EXPECT_DOUBLE_EQ(g_ViewElevation, 0.5);
    EXPECT_EQ(pane(), "");
}

TEST_F(MapImportCommandsTest, NumericMapAsksOnlyWhenPointsAreLoaded)
{
    WriteNumericMap();
    ASSERT_TRUE(Start());
    // Without points: the file dialog, then only the reader's own question.
    ui.NextFileDialog({data.File("a.MEM")});
    ui.AnswerMessageBoxes({IDNO});
    Command(ID_NUMERIC_MAP_READ);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"公共座標系に変換しますか？"));
    EXPECT_EQ(g_RndCount, 6);
    EXPECT_EQ(g_TriLineCount, 9);
    EXPECT_NE(g_DataModified, 0);
    EXPECT_NE(g_RndValid, 0);

    // With points: Cancel keeps them and opens no file dialog.
    const size_t dialogs = ui.FileDialogs().size();
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDCANCEL});
    Command(ID_NUMERIC_MAP_READ);
    EXPECT_EQ(ui.FileDialogs().size(), dialogs);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"現在読み込んでいるデータは破棄されますがよろしいですか"));
    EXPECT_EQ(g_RndCount, 6);
}

// The slice contours of the old ground go with it, and with them the areas and
// volumes the level table found on them; its levels, flags and range stay.
TEST_F(MapImportCommandsTest, ANewGroundKeepsTheSliceLevelsButNotTheOldGroundsAreas)
{
    WriteNumericMap();
    ASSERT_TRUE(Start());
    ResetSliceLevels();
    for (double level : {2.0, 4.0}) ASSERT_TRUE(AppendSliceLevel(level, 1, 120.5));
    g_SliceLevels[2].meanArea = 110.25, g_SliceLevels[2].layerVolume = 220.5, g_SliceLevels[2].cumulativeVolume = 220.5;
    g_SliceLevels[1].remainingVolume = g_SliceLevels[1].capacityAboveLwl = 220.5;
    g_SliceTotalVolume = 220.5;
    g_SliceStartRow = 1, g_SliceEndRow = 2;
    stSliceContourData ring;
    ring.level = 2.0, ring.area = 120.5, ring.attribute = SLICE_ATTR_GROUND, ring.quantityUse = SLICE_USE_VALID;
    ring.points = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
    ASSERT_EQ(AppendSliceContour(ring), 0);
    g_SliceContourValid = -1;

    ui.NextFileDialog({data.File("a.MEM")});
    ui.AnswerMessageBoxes({IDNO});
    Command(ID_NUMERIC_MAP_READ);
    ASSERT_EQ(g_RndCount, 6);
    EXPECT_FALSE(SliceContoursExist());
    ASSERT_EQ(g_SliceLevelCount, 2);
    EXPECT_EQ(g_SliceLevels[1].level, 2.0);
    EXPECT_EQ(g_SliceLevels[2].level, 4.0);
    EXPECT_EQ(g_SliceLevels[2].levelFlag, 1);
    EXPECT_EQ(g_SliceEndRow, 2);
    for (int32_t i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        const stSliceLevel& r = g_SliceLevels[i];
        for (double v : {r.area, r.meanArea, r.layerVolume, r.remainingVolume, r.capacityAboveLwl, r.cumulativeVolume})
            EXPECT_EQ(v, 0.0);
    }
    EXPECT_EQ(g_SliceTotalVolume, 0.0);
    ResetSliceLevels();
}

TEST_F(MapImportCommandsTest, DemFilesReplaceTheDataOnlyWhenRead)
{
    ASSERT_TRUE(WriteFileBytes(data.File("dem.xml"), GsiDemText(3, 2, {"1", "2", "3", "4", "5", "6"})));
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    ASSERT_EQ(g_RndCount, DEMO_POINTS);
    const std::vector<stRndPoint> demo(g_RndPoints + 1, g_RndPoints + 1 + DEMO_POINTS);
    // A count of TIN lines to see it kept (the lines themselves are not read).
    const int32_t lines = g_TriLineCount = 3;
    const auto demoKept = [&] {
        EXPECT_EQ(g_RndCount, DEMO_POINTS);
        EXPECT_EQ(g_TriLineCount, lines);
        EXPECT_EQ(0, std::memcmp(demo.data(), g_RndPoints + 1, demo.size() * sizeof(stRndPoint)));
        EXPECT_EQ(g_BndList[0], DEMO_OUTLINE);
    };

    // Cancel at the question: no file dialog.
    const size_t dialogs = ui.FileDialogs().size();
    ui.AnswerMessageBoxes({IDCANCEL});
    Command(ID_GSI_DEM_IMPORT);
    EXPECT_EQ(ui.FileDialogs().size(), dialogs);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"現在読み込んでいるデータは破棄されますがよろしいですか"));
    demoKept();

    // The zone not confirmed: the file was read over nothing, the data are as they were.
    ui.AnswerMessageBoxes({IDOK});
    ui.OnModal(CSet_19::IDD, [](DialogDriver& d) { d.Close(); });
    ui.NextFileDialog({data.File("dem.xml")});
    Command(ID_GSI_DEM_IMPORT);
    demoKept();
    EXPECT_EQ(std::string(g_StatusBar->GetPaneText(0)), "");

    // Read: the points replace the data; the outline, the TIN and the drawing are
    // gone, and the closing question names the parts of the point file that changed.
    MarkUnmodified(DATA_PARTS_ALL);
    ui.AnswerMessageBoxes({IDOK});
    ui.OnModal(CSet_19::IDD, [](DialogDriver& d) { d.Click(IDOK); });
    ui.NextFileDialog({data.File("dem.xml")});
    g_ViewElevation = 0.5;
    Command(ID_GSI_DEM_IMPORT);
    EXPECT_EQ(ui.FileDialogs().back().title, "XMLファイル読込");
    ASSERT_EQ(g_RndCount, 6);
    EXPECT_DOUBLE_EQ(g_RndPoints[6].Z, 6);
    EXPECT_EQ(g_TriLineCount, 0);
    EXPECT_EQ(g_BndList[0], 0);
    EXPECT_EQ(g_DxfVertexCount, 0);
    EXPECT_EQ(ModifiedParts(), static_cast<uint32_t>(DATA_PART_POINTS | DATA_PART_OUTLINE | DATA_PART_TIN));
    EXPECT_EQ(g_PlaneZone, 9);
    EXPECT_DOUBLE_EQ(g_ViewElevation, -0.2);
    EXPECT_TRUE(AfxGetMainWnd()->IsWindowEnabled());

    // Without points, and nothing unsaved, nothing is asked.
    g_RndCount = 0;
    MarkUnmodified(DATA_PARTS_ALL);
    ui.ClearMessageBoxes();
    ui.NextFileDialogCancel();
    Command(ID_GSI_DEM_IMPORT);
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

// The DEM reads, the numeric map and the mesh text replace the point set (the
// DEM the drawing too): after the discard is confirmed, their unsaved changes are asked about,
// Cancel keeping everything and opening no file dialog. Without points the
// drawing alone is asked about. A change no part names goes with the point
// set: it is asked about as before New or Open (named: null).
TEST_F(MapImportCommandsTest, ReadsThatReplaceTheDataAskAboutItsUnsavedChangesFirst)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    const struct {
        UINT command;
        uint32_t unsaved;
        bool points;
        const char8_t* named;
    } cases[] = {
        {ID_GSI_DEM_IMPORT, DATA_PART_TIN, true, u8"三角網"},
        {ID_GSI_DEM_FILE_IMPORT, DATA_PART_POINTS, true, u8"ランダムデータ"},
        {ID_NUMERIC_MAP_READ, DATA_PART_OUTLINE, true, u8"外周"},
        {ID_MESH_TEXT_IMPORT, DATA_PART_TIN, true, u8"三角網"},
        {ID_GSI_DEM_IMPORT, DATA_PART_DRAWINGS, false, u8"作成したDXFデータ"},
        {ID_GSI_DEM_IMPORT, 0, true, nullptr},
        {ID_GSI_DEM_FILE_IMPORT, 0, true, nullptr},
        {ID_NUMERIC_MAP_READ, 0, true, nullptr},
        {ID_MESH_TEXT_IMPORT, 0, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << ' ' << (c.named ? U8(c.named) : "unnamed"));
        const int32_t points = c.points ? DEMO_POINTS : 0;
        g_RndCount = points;
        MarkUnmodified(DATA_PARTS_ALL);
        MarkModified(c.unsaved);
        g_MainDoc->SetModifiedFlag(c.named == nullptr);
        const size_t dialogs = ui.FileDialogs().size();
        ui.ClearMessageBoxes();
        if (c.points) ui.AnswerMessageBoxes({IDOK, IDCANCEL});
        else ui.AnswerMessageBoxes({IDCANCEL});
        Command(c.command);
        EXPECT_EQ(ui.FileDialogs().size(), dialogs);
        ASSERT_EQ(ui.MessageBoxes().size(), c.points ? 2u : 1u);
        const std::string& asked = ui.MessageBoxes().back().text;
        if (c.named) EXPECT_NE(asked.find(U8(u8"保存されていないデータ: ") + U8(c.named)), std::string::npos);
        else EXPECT_EQ(asked, U8(u8"site.RND への変更を保存しますか?"));
        EXPECT_EQ(g_RndCount, points);
        EXPECT_EQ(ModifiedParts(), c.unsaved);
    }
    g_MainDoc->SetModifiedFlag(FALSE);
    g_RndCount = DEMO_POINTS;
    MarkUnmodified(DATA_PARTS_ALL);
}

TEST_F(MapImportCommandsTest, OneDemFileBuildsOutlineAndTinOrKeepsTheData)
{
    ASSERT_TRUE(WriteFileBytes(data.File("dem.xml"), GsiDemText(3, 2, {"12.5", "20", "31", "44", "50", "61.5"})));
    ASSERT_TRUE(WriteFileBytes(data.File("empty.xml"), ""));
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    ASSERT_EQ(g_RndCount, DEMO_POINTS);
    const std::vector<stRndPoint> demo(g_RndPoints + 1, g_RndPoints + 1 + DEMO_POINTS);
    const int32_t lines = g_TriLineCount, zone = g_PlaneZone = 4;
    MarkUnmodified(DATA_PARTS_ALL);   // the zone as the file held it

    // Cancel at the question: no file dialog. A file without mesh data: the message, and the data as they were.
    const size_t dialogs = ui.FileDialogs().size();
    ui.AnswerMessageBoxes({IDCANCEL});
    Command(ID_GSI_DEM_FILE_IMPORT);
    EXPECT_EQ(ui.FileDialogs().size(), dialogs);
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDOK, IDOK});
    ui.NextFileDialog({data.File("empty.xml")});
    Command(ID_GSI_DEM_FILE_IMPORT);
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(ui.MessageBoxes()[1].text, "Not Mesh Data");
    EXPECT_EQ(ui.FileDialogs().back().title, "XMLファイル読込");
    ASSERT_EQ(g_RndCount, DEMO_POINTS);
    EXPECT_EQ(0, std::memcmp(demo.data(), g_RndPoints + 1, demo.size() * sizeof(stRndPoint)));
    EXPECT_EQ(g_TriLineCount, lines);
    EXPECT_EQ(g_BndList[0], DEMO_OUTLINE);
    EXPECT_EQ(g_PlaneZone, zone);
    EXPECT_TRUE(AfxGetMainWnd()->IsWindowEnabled());

    // Read: the points replace the data, a 50 m outline round all six and a TIN inside it, the 3D view.
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDOK});
    ui.NextFileDialog({data.File("dem.xml")});
    Command(ID_GSI_DEM_FILE_IMPORT);
    ASSERT_EQ(g_RndCount, 6);
    EXPECT_EQ(g_PlaneZone, 9);
    EXPECT_EQ(g_BndList[0], 6);
    EXPECT_NE(g_TriValid, 0);
    EXPECT_GT(g_TriLineCount, 0);
    EXPECT_GE(g_TriLineCapacity, 4 * g_RndCount);
    EXPECT_EQ(g_View3D, 1);
    EXPECT_DOUBLE_EQ(g_ContourLow, 12);
    EXPECT_DOUBLE_EQ(g_ContourHigh, 61);
    EXPECT_DOUBLE_EQ(g_ContourInterval, 10);
    EXPECT_DOUBLE_EQ(g_ContourIndexInterval, 50);
    EXPECT_EQ(g_DxfVertexCount, 0);
    EXPECT_TRUE(AfxGetMainWnd()->IsWindowEnabled());
}

// The DEM read clears the contours of the old ground: a save over the data set
// then removes its contour files, so that the next open shows no contour lines
// at heights the new ground does not have.
TEST_F(MapImportCommandsTest, ASaveAfterADemReadLeavesNoContourFilesOfTheOldGround)
{
    ASSERT_TRUE(WriteFileBytes(data.File("dem.xml"), GsiDemText(3, 2, {"12.5", "20", "31", "44", "50", "61.5"})));
    // Contour files of the old ground beside the data set.
    const std::string demo = CopyDemo();
    const std::string base = demo.substr(0, demo.size() - 4);
    ASSERT_TRUE(WriteFileBytes(base + ".CT1", "old contours"));
    ASSERT_TRUE(WriteFileBytes(base + ".CT2", "old levels"));
    ASSERT_TRUE(Start({demo.c_str()}));

    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDOK});
    ui.NextFileDialog({data.File("dem.xml")});
    Command(ID_GSI_DEM_FILE_IMPORT);
    ASSERT_EQ(g_RndCount, 6);
    EXPECT_EQ(g_ContourValid, 0);
    ui.ClearMessageBoxes();
    ASSERT_TRUE(g_MainDoc->DoFileSave());
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_FALSE(std::filesystem::exists(base + ".CT1"));
    EXPECT_FALSE(std::filesystem::exists(base + ".CT2"));

    ASSERT_TRUE(app.OpenDocumentFile(demo.c_str()));
    ui.Pump();
    EXPECT_EQ(g_RndCount, 6);
    EXPECT_EQ(g_ContourValid, 0);
}

// The other reads that replace the ground (the numeric map, the mesh text, a
// SIMA file opened) leave no contours of the old ground either: neither those
// held, nor the contour files of the name the data set is saved under, which
// the next open would draw over the new ground.
TEST_F(MapImportCommandsTest, ASaveAfterOtherReadsOfNewGroundLeavesNoContoursOfTheOldGround)
{
    WriteNumericMap();
    ASSERT_TRUE(WriteFileBytes(data.File("grid.txt"),
                               "Ox=100.000\tOy=200.000\tRotate=0.0000000\tl_len=20.000\tw_len=10.000\t"
                               "l_pich=10.000\tw_pich=10.000\t\n11.5\t12.5\t13.5\t\n21.5\t22.5\t23.5\t\n"));
    const std::string sima = data.File("survey.sim");
    ASSERT_TRUE(WriteFileBytes(sima, "A00,\r\nA01,1,P1,100.0,200.0,4.0,\r\nA01,2,P2,101.0,201.0,5.0,\r\n"
                                     "A01,3,P3,100.0,202.0,6.0,\r\n"));
    const struct {
        const char* name;
        const char* dataSet;   // the copy of the demo site open before the read
        const char* savedAs;   // the base name a plain save writes after it
        int32_t points;        // of the new ground
        std::function<void()> read;
    } cases[] = {
        {"numeric map", "map", "map", 6,
         [&] {
             ui.AnswerMessageBoxes({IDOK, IDNO});
             ui.NextFileDialog({data.File("a.MEM")});
             Command(ID_NUMERIC_MAP_READ);
         }},
        {"mesh text", "grid", "grid", 6,
         [&] {
             ui.AnswerMessageBoxes({IDOK});
             ui.NextFileDialog({data.File("grid.txt")});
             ui.OnModal(CMeshCsvInp::IDD, [](DialogDriver& d) { d.Click(CMeshCsvInp::IDC_START); });
             Command(ID_MESH_TEXT_IMPORT);
         }},
        {"SIMA file opened", "before", "survey", 3,
         [&] {
             ui.AnswerMessageBoxes({IDNO});
             EXPECT_EQ(app.OpenDocumentFile(sima.c_str()), nullptr);
         }},
    };
    ASSERT_TRUE(Start());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string demo = CopyDemo(c.dataSet);
        const std::string saved = data.File(c.savedAs);
        for (const std::string& base : {data.File(c.dataSet), saved}) {
            ASSERT_TRUE(WriteFileBytes(base + ".CT1", "old contours"));
            ASSERT_TRUE(WriteFileBytes(base + ".CT2", "old levels"));
        }
        MarkUnmodified(DATA_PARTS_ALL);
        g_MainDoc->SetModifiedFlag(FALSE);
        ASSERT_TRUE(app.OpenDocumentFile(demo.c_str()));
        ui.Pump();
        ASSERT_NE(g_ContourValid, 0);   // the old ground's contours are held
        ui.ClearMessageBoxes();
        c.read();
        ASSERT_EQ(g_RndCount, c.points);
        EXPECT_EQ(g_ContourValid, 0);
        ui.ClearMessageBoxes();
        ASSERT_TRUE(g_MainDoc->DoFileSave());
        EXPECT_EQ(std::string(g_MainDoc->GetPathName().GetString()), saved + ".RND");
        EXPECT_FALSE(std::filesystem::exists(saved + ".CT1"));
        EXPECT_FALSE(std::filesystem::exists(saved + ".CT2"));

        MarkUnmodified(DATA_PARTS_ALL);
        g_MainDoc->SetModifiedFlag(FALSE);
        ASSERT_TRUE(app.OpenDocumentFile((saved + ".RND").c_str()));
        ui.Pump();
        EXPECT_EQ(g_RndCount, c.points);
        EXPECT_EQ(g_ContourValid, 0);
    }
}

TEST_F(MapImportCommandsTest, RoadFilesGoToTheirReaderByExtension)
{
    const std::string track = "<gpx><trk><name>ACTIVE LOG</name><trkseg><trkpt lat=\"36.0\" lon=\"139.83\"><ele>5</ele>"
                              "</trkpt><trkpt lat=\"36.001\" lon=\"139.83\"><ele>6</ele></trkpt></trkseg></trk></gpx>\n";
    for (const char* name : {"t.gpx", "t.GPX", "t.Gpx"}) ASSERT_TRUE(WriteFileBytes(data.File(name), track));
    ASSERT_TRUE(WriteFileBytes(data.File("road.xml"), "<IntermediatePnts>\n<IntermediatePnt Name=\"No.0\" x=\"1\" y=\"2\" "
                                                      "CumulativeDist=\"0\"/>\n</IntermediatePnts>\n"));
    ASSERT_TRUE(Start());
    g_DatumChoice = 0;
    for (const char* name : {"t.gpx", "t.GPX", "t.Gpx"}) {
        SCOPED_TRACE(name);
        int zoneShown = 0;
        ui.OnModal(CSet_19::IDD, [&](DialogDriver& d) {
            zoneShown = 1;
            d.Click(IDOK);
        });
        ui.AnswerMessageBoxes({IDNO});
        g_PlaneZone = 3;
        // The alignment read before counts as saved: the read asks nothing about it.
        MarkUnmodified(DATA_PARTS_ALL);
        ui.NextFileDialog({data.File(name)});
        Command(ID_ROAD_GM_IMPORT);
        EXPECT_EQ(zoneShown, 1);
        EXPECT_EQ(g_PlaneZone, 9);
        EXPECT_EQ(g_DatumChoice, 1);   // the world datum comes checked
        EXPECT_EQ(g_RsnStationCount, 2);
        EXPECT_EQ(ui.FileDialogs().back().title, "XMLファイル読込");
    }
    // The zone dialog closed: nothing read, the zone as it was, no view reset.
    g_RsnStationCount = 0;
    g_ViewElevation = 0.5;
    ui.OnModal(CSet_19::IDD, [](DialogDriver& d) { d.Close(); });
    ui.NextFileDialog({data.File("t.gpx")});
    g_PlaneZone = 3;
    MarkUnmodified(DATA_PARTS_ALL);
    Command(ID_ROAD_GM_IMPORT);
    EXPECT_EQ(g_RsnStationCount, 0);
    EXPECT_EQ(g_PlaneZone, 3);
    EXPECT_DOUBLE_EQ(g_ViewElevation, 0.5);

    ui.AnswerMessageBoxes({IDNO});
    ui.NextFileDialog({data.File("road.xml")});
    MarkUnmodified(DATA_PARTS_ALL);
    Command(ID_ROAD_GM_IMPORT);
    ASSERT_EQ(g_RsnStationCount, 1);
    EXPECT_STREQ(g_RsnStations[1].name, "No.0");
    EXPECT_DOUBLE_EQ(g_ViewElevation, -0.2);

    // Cancelled: the view is refitted all the same.
    g_ViewElevation = 0.5;
    ui.NextFileDialogCancel();
    Command(ID_ROAD_GM_IMPORT);
    EXPECT_DOUBLE_EQ(g_ViewElevation, -0.2);
    EXPECT_EQ(g_RsnStationCount, 1);
}

TEST_F(MapImportCommandsTest, AsBuiltFileTellsWhichKindOfAlignmentItHolds)
{
    const std::string head = "<rgm:RoadGm>\n<rgm:Alignment Name=\"A\">\n<rgm:ElementPnts>\n"
                             "<rgm:ElementPnt Name=\"BP\" x=\"1\" y=\"2\"/>\n</rgm:ElementPnts>\n";
    ASSERT_TRUE(WriteFileBytes(data.File("ip.xml"), head + "<rgm:PIs>\n<rgm:PI Name=\"IP1\" x=\"5\" y=\"6\"/>\n"
                                                           "</rgm:PIs>\n</rgm:Alignment>\n</rgm:RoadGm>\n"));
    ASSERT_TRUE(WriteFileBytes(data.File("el.xml"), head + "</rgm:Alignment>\n</rgm:RoadGm>\n"));
    ASSERT_TRUE(Start());
    struct Case { const char* file; const char8_t* starts; int32_t points; };
    for (const Case& c : {Case{"ip.xml", u8"【IP法】", 2}, Case{"el.xml", u8"【要素法】", 3}}) {
        ui.ClearMessageBoxes();
        g_ShowOtherAlignments = 0;
        // The alignment read before counts as saved: the read asks nothing about it.
        MarkUnmodified(DATA_PARTS_ALL);
        ui.NextFileDialog({data.File(c.file)});
        Command(ID_TS_AS_BUILT_IMPORT);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u) << c.file;
        EXPECT_EQ(ui.MessageBoxes()[0].text.rfind(U8(c.starts), 0), 0u) << c.file;
        EXPECT_EQ(g_RndCount, c.points);
        EXPECT_NE(g_RndValid, 0);
        EXPECT_EQ(g_ShowOtherAlignments, c.points == 2 ? 1 : 0);
    }
    // The route name is the file's; later tests expect the start name.
    EXPECT_STREQ(g_DefaultSaveName, "A");
    std::snprintf(g_DefaultSaveName, sizeof g_DefaultSaveName, "%s", "No_Name");
    // Cancelled: nothing said, the view refitted.
    ui.ClearMessageBoxes();
    g_ViewElevation = 0.5;
    ui.NextFileDialogCancel();
    Command(ID_TS_AS_BUILT_IMPORT);
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_DOUBLE_EQ(g_ViewElevation, -0.2);
}

// The reader's own bar and pumping, under a frame with a status bar.
TEST_F(MapImportCommandsTest, AsBuiltReadShowsItsProgressAndLetsMessagesRun)
{
    std::string text = "<tsf:ControlPoints>\n";
    for (int i = 1; i <= 400; ++i)
        text += "<tsf:ControlPoint name=\"P" + std::to_string(i) + "\" x=\"1\" y=\"2\" E=\"3\"/>\n";
    text += "</tsf:ControlPoints>\n";
    ASSERT_TRUE(WriteFileBytes(data.File("many.xml"), text));
    ASSERT_TRUE(Start());
    g_StatusBar->SetPaneText(0, "TS");
    HWND look = LookWindow();
    g_seen = {};
    SteppingClock stepping;   // an update every 111 pieces
    SetClock(&stepping);
    PostMessage(look, WM_LOOK, 0, 0);
    EXPECT_EQ(ImportTsAsBuiltXml(data.File("many.xml").c_str()), 1);
    SetClock(&ui.clock);
    DestroyWindow(look);

    ASSERT_TRUE(g_seen.ran);
    EXPECT_FALSE(g_seen.frameEnabled);   // run by the read's pumping, not afterwards
    EXPECT_EQ(g_seen.pane, "TS");
    EXPECT_EQ(g_seen.lower, 0);
    EXPECT_EQ(g_seen.upper, int(text.size()));
    EXPECT_GT(g_seen.pos, 0);
    EXPECT_LT(g_seen.pos, g_seen.upper);
    ASSERT_GT(g_seen.room, 0);
    EXPECT_NEAR(100.0 * g_seen.barWidth / g_seen.room, 40, 1);
    EXPECT_EQ(g_ActiveProgressBar, nullptr);
    EXPECT_TRUE(AfxGetMainWnd()->IsWindowEnabled());
    EXPECT_EQ(g_RndCount, 400);
    std::snprintf(g_DefaultSaveName, sizeof g_DefaultSaveName, "%s", "No_Name");
}

} // namespace
