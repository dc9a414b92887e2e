// The alignment file commands as a user gives them: saving an alignment set and
// opening it again, other routes read once per route and cleared, route SIMA
// out and back, the section SIMA files and the text reports, the set beside the
// start-up data, what a point file or a failed save does to the alignment, and
// the section calculation commands with their dialogs (and the cross-section
// command toggling the quick-section window when only quick sections exist).
// Headless, scripted file dialogs, private program and data folders.

#include "tests/frame/ProgramFixture.h"
#include "tests/frame/TurnAlignment.h"

#include "alignment/IpPoints.h"
#include "alignment/RouteSettings.h"
#include "alignment/StationCalc.h"
#include "app/UnsavedParts.h"
#include "exchange/LandXmlTreeDlg.h"
#include "modes/ToolWindows.h"
#include "sections/QdnSection.h"
#include "sections/QuickSectionWindow.h"
#include "sections/SectionCalcDlgs.h"
#include "sections/SectionState.h"
#include "contour/ContourState.h"
#include "sections/SectionStore.h"
#include "tests/support/Utf8.h"

#include <filesystem>

namespace {

constexpr UINT ID_SAVE_ALG = 2269;

class RouteCommandsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        g_IpCount = g_RsnStationCount = g_OtherIpCount = g_OtherRsnStationCount = 0;
        g_SectionsComputed = 0;
    }
    void MakeAlignment() { MakeTurnAlignment(); }
    // One section on station 2 with a point either side.
    void MakeSection()
    {
        COdnBlockLock lock(g_OdnBlockMem);
        auto* s = reinterpret_cast<stOdnStation*>(static_cast<uint8_t*>(lock.Block()) + ODN_RECORD_BYTES);
        s->number = 1;
        std::snprintf(s->name, sizeof(s->name), "%s", g_RsnStations[2].name);
        s->chainage = g_RsnStations[2].chainage;
        s->groundHeight = 12.0;
        s->leftCount = s->rightCount = 1;
        OdnRow(s, 1)->leftOffset = -5.0;
        OdnRow(s, 1)->leftHeight = 11.0;
        OdnRow(s, 1)->rightOffset = 5.0;
        OdnRow(s, 1)->rightHeight = 13.0;
        g_OdnCount = 1;
        g_SectionsComputed = 1;
    }
    bool Exists(const std::string& name) { return std::filesystem::exists(data.File(name)); }
    std::vector<std::string> BoxTexts()
    {
        std::vector<std::string> texts;
        for (const MessageBoxRecord& b : ui.MessageBoxes()) texts.push_back(b.text);
        return texts;
    }
};

} // namespace

TEST_F(RouteCommandsTest, SaveTheAlignmentSetAndOpenItAgain)
{
    const std::string points = CopyDemo();
    ASSERT_TRUE(Start({points.c_str()}));
    EXPECT_FALSE(ui.QueryCmdUI(g_MainDoc, ID_SAVE_ALG).enabled);
    MakeAlignment();
    MakeSection();
    const int32_t stations = g_RsnStationCount;
    EXPECT_TRUE(ui.QueryCmdUI(g_MainDoc, ID_SAVE_ALG).enabled);

    ui.ClearMessageBoxes();
    ui.NextFileDialog({data.File("road.ALG")});
    Command(ID_SAVE_ALG);
    ASSERT_FALSE(ui.FileDialogs().empty());
    EXPECT_EQ(ui.FileDialogs().back().title, "路線ファイルの選択");
    EXPECT_EQ(ui.FileDialogs().back().fileName, "No_Name");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    for (const char* name : {"road.ALG", "road.RSN", "road.YSO", "road.RUT", "road.ODN", "road.JDN"})
        EXPECT_TRUE(Exists(name)) << name;
    EXPECT_FALSE(Exists("road.ALG.saving"));
    EXPECT_STREQ(g_DefaultSaveName, "road");

    // Opened again through 縦横断データ読込: the set replaces the alignment, the points stay.
    g_IpCount = g_RsnStationCount = 0;
    ClearSectionData();
    ui.NextFileDialog({data.File("road.ALG")});
    Command(ID_ROUTE_READ);
    EXPECT_EQ(ui.FileDialogs().back().title, "路線ファイルの選択 (LandXML は中心線形のみ)");
    EXPECT_EQ(g_IpCount, 3);
    EXPECT_EQ(g_RsnStationCount, stations);
    EXPECT_EQ(g_IpPoints[2].curveType, CURVE_SIMPLE);   // from the curve-element file
    EXPECT_EQ(g_SectionsComputed, 1);
    EXPECT_EQ(g_OdnCount, 1);
    EXPECT_EQ(g_RndCount, DEMO_POINTS);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});

    // A LandXML path goes through its content tree: a file that cannot be read
    // says so there and loads nothing; a cancel changes nothing.
    ui.OnModal(122, [&](DialogDriver& d) {
        if (g_LandXmlScanThread)
            g_LandXmlScanThread->WaitForScan();
        ui.Pump();
        d.Click(IDCANCEL);
    });
    ui.NextFileDialog({data.File("road.xml")});
    Command(ID_ROUTE_READ);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    ui.NextFileDialogCancel();
    Command(ID_ROUTE_READ);
    EXPECT_EQ(g_IpCount, 3);

    // A point file replaces the sections of the alignment.
    ASSERT_NE(app.OpenDocumentFile(points.c_str()), nullptr);
    ui.Pump();
    EXPECT_EQ(g_SectionsComputed, 0);
    EXPECT_EQ(g_OdnCount, 0);
    EXPECT_EQ(g_IpCount, 0);
}

TEST_F(RouteCommandsTest, ACompanionThatCannotBeWrittenFailsTheSave)
{
    ASSERT_TRUE(Start());
    MakeAlignment();
    std::filesystem::create_directory(data.File("road.RSN"));
    const bool hadAlg = std::filesystem::exists(data.File("road.ALG"));
    g_MainDoc->SetModifiedFlag(TRUE);
    ui.ClearMessageBoxes();
    EXPECT_FALSE(g_MainDoc->OnSaveDocument(data.File("road.ALG").c_str()));
    EXPECT_TRUE(g_MainDoc->IsModified());
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find("road.RSN"), std::string::npos);
    // The set is saved whole or not at all: no alignment file beside the old files.
    EXPECT_EQ(std::filesystem::exists(data.File("road.ALG")), hadAlg);
    EXPECT_FALSE(std::filesystem::exists(data.File("road.YSO")));
}

TEST_F(RouteCommandsTest, OtherRoutesAreReadOncePerRouteAndCleared)
{
    ASSERT_TRUE(Start());
    MakeAlignment();
    const int32_t stations = g_RsnStationCount;
    ui.NextFileDialog({data.File("a.ALG")});
    Command(ID_SAVE_ALG);
    ui.NextFileDialog({data.File("b.ALG")});
    Command(ID_SAVE_ALG);
    EXPECT_FALSE(ui.QueryCmdUI(g_MainFrame, ID_ROUTE_CLEAR_OTHER).enabled);

    ui.ClearMessageBoxes();
    ui.NextFileDialog({data.File("a.ALG"), data.File("a.RSN"), data.File("b.RSN")});
    Command(ID_ROUTE_READ_OTHER);
    EXPECT_TRUE(ui.FileDialogs().back().multiSelect);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    EXPECT_EQ(g_OtherIpCount, 2 * (3 + 1));
    EXPECT_EQ(g_OtherRsnStationCount, 2 * (stations + 1));
    EXPECT_EQ(g_OtherRsnStations[stations + 1].kind, RSN_KIND_SEPARATOR);
    EXPECT_TRUE(ui.QueryCmdUI(g_MainFrame, ID_ROUTE_CLEAR_OTHER).enabled);

    ui.AnswerMessageBoxes({IDNO});
    Command(ID_ROUTE_CLEAR_OTHER);
    EXPECT_EQ(g_OtherIpCount, 8);
    ui.AnswerMessageBoxes({IDYES});
    Command(ID_ROUTE_CLEAR_OTHER);
    EXPECT_EQ(g_OtherIpCount, 0);
    EXPECT_EQ(g_OtherRsnStationCount, 0);
}

TEST_F(RouteCommandsTest, SimaAndTextExports)
{
    ASSERT_TRUE(Start());
    EXPECT_FALSE(ui.QueryCmdUI(g_MainFrame, ID_ROUTE_SIMA_WRITE).enabled);
    EXPECT_FALSE(ui.QueryCmdUI(g_MainFrame, ID_JDN_SIMA_WRITE).enabled);
    EXPECT_FALSE(ui.QueryCmdUI(g_MainFrame, ID_STATION_TEXT).enabled);
    MakeAlignment();
    MakeSection();
    EXPECT_TRUE(ui.QueryCmdUI(g_MainFrame, ID_ROUTE_SIMA_WRITE).enabled);
    EXPECT_TRUE(ui.QueryCmdUI(g_MainFrame, ID_ODN_SIMA_WRITE).enabled);
    EXPECT_TRUE(ui.QueryCmdUI(g_MainFrame, ID_STATION_TEXT).enabled);

    const struct {
        UINT id;
        const char* file;
        const char* title;
        const char* ext;
    } exports[] = {
        {ID_ROUTE_SIMA_WRITE, "route.SIM", "路線SIMAファイル名設定", "SIM"},
        {ID_JDN_SIMA_WRITE, "jdn.SIM", "縦断SIMAファイル名設定", "SIM"},
        {ID_ODN_SIMA_WRITE, "odn.SIM", "横断SIMAファイル名設定", "SIM"},
        {ID_CURVE_ELEMENT_TEXT, "curve.TXT", "曲線要素テキストファイル名設定", "TXT"},
        {ID_STATION_TEXT, "stations.TXT", "路線測点テキストファイル名設定", "TXT"},
    };
    ui.ClearMessageBoxes();
    for (const auto& e : exports) {
        SCOPED_TRACE(e.file);
        ui.NextFileDialog({data.File(e.file)});
        Command(e.id);
        EXPECT_FALSE(ui.FileDialogs().back().open);
        EXPECT_EQ(ui.FileDialogs().back().title, e.title);
        EXPECT_EQ(ui.FileDialogs().back().defaultExt, e.ext);
        EXPECT_TRUE(Exists(e.file));
    }
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});

    // The route comes back through 路線SIMA読込, its points as unused random points.
    g_IpCount = g_RsnStationCount = 0;
    MarkUnmodified(DATA_PARTS_ALL);
    ui.NextFileDialog({data.File("route.SIM")});
    Command(ID_ROUTE_SIMA_READ);
    // The points it adds are unsaved beside the alignment: a save of the alignment does not write them.
    EXPECT_EQ(ModifiedParts(), static_cast<uint32_t>(DATA_PART_POINTS | DATA_PART_ALIGNMENT));
    EXPECT_EQ(ui.FileDialogs().back().title, "SIMA路線データ読み込み");
    EXPECT_EQ(g_IpCount, 3);
    EXPECT_NEAR(g_IpPoints[2].radius, 100.0, 1e-9);
    EXPECT_GT(g_RsnStationCount, 10);
    EXPECT_GT(g_RndCount, 30);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
}

TEST_F(RouteCommandsTest, TheAlignmentSetBesideTheStartUpDataOpensWithIt)
{
    // The set is made by a first program run, then placed in the program folder
    // under the name of the data the program starts with.
    ASSERT_TRUE(Start());
    MakeAlignment();
    ui.NextFileDialog({programFolder.File("site.ALG")});
    Command(ID_SAVE_ALG);
    ASSERT_TRUE(std::filesystem::exists(programFolder.File("site.RSN")));
    app.m_pMainWnd->DestroyWindow();
    app.m_pMainWnd = nullptr;
    g_IpCount = g_RsnStationCount = 0;

    const std::string points = CopyDemo();
    ASSERT_TRUE(Start({points.c_str()}));
    EXPECT_EQ(g_IpCount, 3);
    EXPECT_GT(g_RsnStationCount, 10);
    EXPECT_EQ(g_RndCount, DEMO_POINTS);
}

// ---- The section calculation commands ----------------------------------------------------

constexpr UINT ID_JODN_CALC_CMD = 2405, ID_CONTOUR_SECTIONS_CMD = 2251;

TEST_F(RouteCommandsTest, WithoutAUsableTinTheSectionsComeFromTheRandomPoints)
{
    const std::string points = CopyDemo();
    ASSERT_TRUE(Start({points.c_str()}));
    MakeAlignment();
    g_TriLineCount = 3;   // a single triangle
    ui.OnModal(2040, [](DialogDriver&) { ADD_FAILURE() << "the TIN dialog opened"; });
    ui.OnModal(2080, [](DialogDriver& d) { d.PressEscape(); });
    ui.ClearMessageBoxes();
    Command(ID_JODN_CALC_CMD);
    EXPECT_EQ(g_SectionsComputed, 0);
    EXPECT_TRUE(ui.MessageBoxes().empty());

    // Computed and saved: the answer yes goes on to the section-data save.
    ui.OnModal(2080, [](DialogDriver& d) { d.Click(IDOK); });
    ui.AnswerMessageBoxes({IDYES});
    ui.NextFileDialogCancel();
    Command(ID_JODN_CALC_CMD);
    EXPECT_NE(g_SectionsComputed, 0);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"縦横断計算終了。\n計算結果を保存しますか"));
    ASSERT_EQ(ui.FileDialogs().size(), 1u);
    EXPECT_EQ(ui.FileDialogs()[0].title, "路線ファイルの選択");
}

TEST_F(RouteCommandsTest, CancelledSectionDialogIn3DShowsTheSectionsAndSavesNothing)
{
    ASSERT_TRUE(Start());
    MakeAlignment();
    MakeSection();
    g_TriLineCount = 10;
    g_TriValid = 1;
    g_View3D = 1;
    g_ShowSections = 0;
    ui.OnModal(2040, [](DialogDriver& d) {
        EXPECT_TRUE(d.IsVisible(2198));
        d.Click(IDCANCEL);
    });
    ui.ClearMessageBoxes();
    Command(ID_JODN_CALC_CMD);
    g_View3D = 0;
    EXPECT_EQ(g_ShowSections, -1);
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_TRUE(ui.FileDialogs().empty());
}

TEST_F(RouteCommandsTest, QuickSectionsAreSavedWithTheAlignmentUnderTheChosenName)
{
    const std::string points = CopyDemo();
    ASSERT_TRUE(Start({points.c_str()}));
    Command(ID_TIN_CALC);
    ASSERT_GE(g_TriLineCount, 4);
    MakeAlignment();
    ui.OnModal(2040, [](DialogDriver& d) { d.Click(2198); });
    ui.AnswerMessageBoxes({IDYES});
    ui.NextFileDialog({data.File("site.SIM")});
    ui.ClearMessageBoxes();
    Command(ID_JODN_CALC_CMD);
    EXPECT_EQ(g_QdnCount, g_RsnStationCount);
    ASSERT_EQ(ui.FileDialogs().size(), 1u);
    EXPECT_EQ(ui.FileDialogs()[0].title, "簡易断面ファイル名設定");
    EXPECT_EQ(ui.FileDialogs()[0].defaultExt, "QDN");
    for (const char* file : {"site.QDN", "site.ALG", "site.YSO", "site.RSN"}) EXPECT_TRUE(Exists(file)) << file;
    EXPECT_STREQ(g_DefaultSaveName, "site");
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"縦横断計算終了。\n計算結果を保存しますか"));
    // With only quick sections the cross-section command closes their window and opens it again.
    ASSERT_EQ(g_SectionsComputed, 0);
    ASSERT_NE(g_QuickOdnDlg, nullptr);
    Command(ID_CROSS_SECTION_WINDOW);
    ui.Pump();
    EXPECT_EQ(g_QuickOdnDlg, nullptr);
    Command(ID_CROSS_SECTION_WINDOW);
    ui.Pump();
    ASSERT_NE(g_QuickOdnDlg, nullptr);
    EXPECT_TRUE(static_cast<CQuickOdnDlg*>(g_QuickOdnDlg)->Browsing());
    EXPECT_EQ(g_OudanDlg, nullptr);

    // A point file read replaces the alignment, and the quick sections cut
    // along it go too: none is shown or saved with the next alignment.
    ui.AnswerMessageBoxes({IDNO, IDNO, IDNO});
    ASSERT_NE(app.OpenDocumentFile(points.c_str()), nullptr);
    ui.Pump();
    EXPECT_EQ(g_QdnCount, 0);
    EXPECT_FALSE(ui.QueryCmdUI(g_MainFrame, ID_CROSS_SECTION_WINDOW).enabled);
    MakeAlignment();
    ui.NextFileDialog({data.File("next.ALG")});
    Command(ID_SAVE_ALG);
    EXPECT_TRUE(Exists("next.ALG"));
    EXPECT_FALSE(Exists("next.QDN"));
}

TEST_F(RouteCommandsTest, ContourSectionsWithoutTheWorkFileSayItAndSaveNothing)
{
    ASSERT_TRUE(Start());
    MakeAlignment();
    g_ContourValid = 1;
    EXPECT_TRUE(ui.QueryCmdUI(app.m_pMainWnd, ID_CONTOUR_SECTIONS_CMD).enabled);
    std::snprintf(g_ContourTempPath1, MAX_PATH, "%s", data.File("missing.tmp").c_str());
    g_DataModified = 0;
    ui.OnModal(2040, [](DialogDriver& d) {
        EXPECT_FALSE(d.IsVisible(2198));
        d.Click(2177);
    });
    ui.ClearMessageBoxes();
    Command(ID_CONTOUR_SECTIONS_CMD);
    g_ContourValid = 0;
    g_ContourTempPath1[0] = '\0';
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"等高線データファイルが見つかりません。"));
    EXPECT_EQ(g_DataModified, -1);
    EXPECT_TRUE(ui.FileDialogs().empty());
}

// 縦横断データランダム出力: the choices dialog first (中止 asks for no file), then
// the file; the outline choice is offered only for a closed outline.
TEST_F(RouteCommandsTest, SectionsAsRandomPointsAskTheChoicesFirst)
{
    ASSERT_TRUE(Start());
    EXPECT_FALSE(ui.QueryCmdUI(g_MainFrame, ID_JODN_RND_WRITE).enabled);
    MakeAlignment();
    MakeSection();
    {
        // Placed across the alignment, its two points 5 m either side.
        COdnBlockLock lock(g_OdnBlockMem);
        auto* s = reinterpret_cast<stOdnStation*>(static_cast<uint8_t*>(lock.Block()) + ODN_RECORD_BYTES);
        s->centreX = 50.0;
        s->leftUnitY = -1.0;
        s->rightUnitY = 1.0;
        OdnRow(s, 1)->leftX = OdnRow(s, 1)->rightX = 50.0;
        OdnRow(s, 1)->leftY = -5.0;
        OdnRow(s, 1)->rightY = 5.0;
    }
    EXPECT_TRUE(ui.QueryCmdUI(g_MainFrame, ID_JODN_RND_WRITE).enabled);

    ui.OnModal(CJDN_RND_OUT::IDD, [](DialogDriver& d) { d.Click(1878); });
    Command(ID_JODN_RND_WRITE);
    EXPECT_TRUE(ui.FileDialogs().empty());

    const struct {
        const char* file;
        bool longitudinalOnly;
    } runs[] = {{"all.RND", false}, {"centre.RND", true}};
    for (const auto& run : runs) {
        ui.OnModal(CJDN_RND_OUT::IDD, [&](DialogDriver& d) {
            EXPECT_EQ(d.Check(1124), BST_CHECKED);
            EXPECT_FALSE(d.IsEnabled(1131));
            if (run.longitudinalOnly) d.Click(1125);
            d.Click(1793);
        });
        ui.NextFileDialog({data.File(run.file)});
        Command(ID_JODN_RND_WRITE);
        ASSERT_FALSE(ui.FileDialogs().empty());
        EXPECT_EQ(ui.FileDialogs().back().title, "縦横断ランダムファイル名設定");
        EXPECT_EQ(ui.FileDialogs().back().defaultExt, "RND");
        EXPECT_TRUE(Exists(run.file));
    }
    EXPECT_LT(std::filesystem::file_size(data.File("centre.RND")), std::filesystem::file_size(data.File("all.RND")));

    // A closed outline of three points offers the choice.
    ASSERT_NE(g_BndList, nullptr);
    const int32_t closed[] = {3, 1, 2, 3, 1};
    std::copy(std::begin(closed), std::end(closed), g_BndList);
    ui.OnModal(CJDN_RND_OUT::IDD, [](DialogDriver& d) {
        EXPECT_TRUE(d.IsEnabled(1131));
        d.PressEscape();
    });
    Command(ID_JODN_RND_WRITE);
    // On and off again leaves it off; 開始 ends with IDOK.
    CJDN_RND_OUT options;
    ui.OnModal(CJDN_RND_OUT::IDD, [](DialogDriver& d) {
        d.Click(1131);
        d.Click(1131);
        d.Click(1793);
    });
    EXPECT_EQ(options.DoModal(), IDOK);
    EXPECT_EQ(options.m_SkipOutside, 0);
    g_BndList[0] = 0;
}
