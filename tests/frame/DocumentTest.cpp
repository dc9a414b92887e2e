// The program as a user starts it: the application, its document and view in
// the main frame. Opening, the TIN command, saving and reopening, save as, the
// title, bad files, the repaint after a drag, the lone viewer snapshot of the
// program folder and the exit. Headless, private home and program folders.

#include "tests/frame/ProgramFixture.h"

#include "app/EditState.h"
#include "app/PickLists.h"
#include "contour/ContourState.h"
#include "contour/ElevColorParams.h"
#include "contour/SliceAreaDlg.h"
#include "contour/SliceContours.h"
#include "dxf/DxfGeoref.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/FsTestSwitches.h"
#include "platform/fs/Path.h"
#include "platform/text/Cp932.h"
#include "render/RenderTarget.h"
#include "render/Scene.h"
#include "tests/support/DxfSweepText.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/Utf8.h"
#include "ui/DataClear.h"
#include "app/ViewRequests.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sys/stat.h>

namespace {

constexpr int CLEAR_BOX_POINTS = 1136, CLEAR_BUTTON_RUN = 1467;

class DocumentTest : public ProgramTest {
protected:
    void Open(const std::string& path)
    {
        ASSERT_NE(app.OpenDocumentFile(path.c_str()), nullptr);
        ui.Pump();
    }
    // A save of the set as the user asks for it after a change.
    void SaveChanged()
    {
        g_MainDoc->SetModifiedFlag(TRUE);
        Command(ID_FILE_SAVE);
    }
};

} // namespace

TEST_F(DocumentTest, OpenComputeTinSaveAndReopenKeepThePointsOutlineAndTin)
{
    const std::string path = CopyDemo();
    ASSERT_TRUE(Start({path.c_str()}));
    EXPECT_EQ(g_RndCount, DEMO_POINTS);
    EXPECT_EQ(g_BndList[0], DEMO_OUTLINE);
    EXPECT_EQ(g_TriValid, 0);
    EXPECT_EQ(Title(), U8(u8"3Dビュワー Terrava - site.RND - Vistola"));

    ui.ClearMessageBoxes();
    Command(ID_TIN_CALC);
    ASSERT_EQ(g_TriValid, -1);
    const int32_t lines = g_TriLineCount;
    EXPECT_EQ(lines, 3 * DEMO_POINTS - DEMO_OUTLINE - 3);   // every point is a vertex
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);                // the time it took
    EXPECT_EQ(ui.MessageBoxes()[0].text.rfind(U8(u8"三角網作成終了"), 0), 0u);

    g_DataModified = -1;
    g_MainDoc->SetModifiedFlag(TRUE);
    Command(ID_FILE_SAVE);
    EXPECT_FALSE(g_MainDoc->IsModified());
    EXPECT_EQ(g_DataModified, 0);
    EXPECT_TRUE(PathFileExists(data.File("site.TRI").c_str()));
    EXPECT_FALSE(PathFileExists(data.File("site.RND.saving").c_str()));

    // Reopened, the TIN comes back and the surface is coloured by elevation.
    g_RndCount = 0;
    g_TriLineCount = 0;
    g_TriValid = 0;
    ASSERT_NE(app.OpenDocumentFile(path.c_str()), nullptr);
    ui.Pump();
    EXPECT_EQ(g_RndCount, DEMO_POINTS);
    EXPECT_EQ(g_BndList[0], DEMO_OUTLINE);
    EXPECT_EQ(g_TriLineCount, lines);
    EXPECT_EQ(g_TriValid, -1);
    EXPECT_EQ(g_ShowElevColor, 1);
    EXPECT_EQ(g_ElevColorParams.ColorScheme, 2u);

    // The picture shows the surface: the site's pixels are coloured and shaded.
    RedrawMainViewFull();
    const uint32_t background = g_RenderTarget.pixels[0];
    int coloured = 0, samples = 0;
    std::set<uint32_t> colours;
    for (int y = 0; y < g_RenderTarget.height; y += 4) {
        for (int x = 0; x < g_RenderTarget.width; x += 4, ++samples) {
            const uint32_t pixel = g_RenderTarget.pixels[y * g_RenderTarget.stride + x] & 0xFFFFFF;
            if (pixel == (background & 0xFFFFFF)) continue;
            ++coloured;
            colours.insert(pixel);
        }
    }
    EXPECT_GT(coloured, samples / 10);
    EXPECT_GT(colours.size(), 10u);
}

TEST_F(DocumentTest, AFileNamedAtStartUpIsReadInTheShownWindowWhichDrawsItOnlyWhenRead)
{
    // A damaged TIN beside the points: its refusal comes in the middle of the read.
    const std::string path = CopyDemo();
    std::filesystem::copy_file(TestDataPath("app", "bad/truncated_record.TRI"), data.File("site.TRI"));
    bool shown = false, drewDuringRead = true;
    ui.OnMessageBox([&](const MessageBoxRecord& box) {
        if (box.text.find("site.tri") == std::string::npos) return;
        shown = app.m_pMainWnd && app.m_pMainWnd->IsWindowVisible();
        g_RedrawFlags = REDRAW_ALL;
        g_MainView->InvalidateRect(nullptr, FALSE);
        g_MainView->UpdateWindow();
        drewDuringRead = g_RedrawFlags != REDRAW_ALL;
    });
    ASSERT_TRUE(Start({path.c_str()}));
    ui.OnMessageBox(nullptr);
    const auto refusals = std::count_if(ui.MessageBoxes().begin(), ui.MessageBoxes().end(), [](const MessageBoxRecord& b) {
        return b.text.find("site.tri") != std::string::npos;
    });
    EXPECT_EQ(refusals, 1);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(drewDuringRead);
    // Read: the points without the TIN, drawn in full.
    EXPECT_EQ(g_RndCount, DEMO_POINTS);
    EXPECT_EQ(g_TriValid, 0);
    EXPECT_EQ(g_RedrawFlags, 0);
}

TEST_F(DocumentTest, SaveAsAndUnnamedSaveAskForTheNameAndTitleTheWindow)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(Title(), U8(u8"3Dビュワー Terrava - 配布用データ - Vistola"));
    EXPECT_FALSE(ui.QueryCmdUI(g_MainFrame, ID_FILE_SAVE).enabled);   // nothing to save yet

    const std::string path = CopyDemo();
    ASSERT_NE(app.OpenDocumentFile(path.c_str()), nullptr);
    ui.Pump();
    EXPECT_TRUE(ui.QueryCmdUI(g_MainFrame, ID_FILE_SAVE).enabled);
    ui.NextFileDialog({data.File("copy.RND")});
    Command(ID_FILE_SAVE_AS);
    ASSERT_EQ(ui.FileDialogs().size(), 1u);
    EXPECT_EQ(ui.FileDialogs()[0].fileName, "site.RND");
    EXPECT_EQ(Cp932ToUtf8(ui.FileDialogs()[0].title), U8(u8"ランダムファイルの保存"));
    EXPECT_EQ(ReadFileBytes(data.File("copy.RND")), ReadFileBytes(path));
    EXPECT_EQ(Title(), U8(u8"3Dビュワー Terrava - copy.RND - Vistola"));
    EXPECT_EQ(std::string(g_DataFilePath), data.File("copy.RND"));

    // A document without a name proposes No_Name.RND and takes the chosen name.
    g_MainDoc->m_strPathName.Empty();
    ui.NextFileDialog({data.File("named.RND")});
    Command(ID_FILE_SAVE);
    ASSERT_EQ(ui.FileDialogs().size(), 2u);
    EXPECT_EQ(ui.FileDialogs()[1].fileName, "No_Name.RND");
    EXPECT_EQ(ReadFileBytes(data.File("named.RND")), ReadFileBytes(path));
    EXPECT_EQ(std::string(g_MainDoc->GetPathName()), data.File("named.RND"));
    EXPECT_EQ(Title(), U8(u8"3Dビュワー Terrava - named.RND - Vistola"));

    // Cancelled, nothing is written.
    g_MainDoc->m_strPathName.Empty();
    ui.NextFileDialogCancel();
    Command(ID_FILE_SAVE);
    EXPECT_EQ(std::string(g_MainDoc->GetPathName()), "");
}

TEST_F(DocumentTest, ARefusedFileOrAFailedSaveKeepsWhatTheUserHad)
{
    const std::string path = CopyDemo();
    ASSERT_TRUE(Start({path.c_str()}));
    const std::string title = Title();

    // A point file that is not text is refused before anything changes.
    const std::string bad = data.File("bad.RND");
    ASSERT_TRUE(WriteFileBytes(bad, std::string("**\0\0binary\0", 12)));
    ui.ClearMessageBoxes();
    EXPECT_EQ(app.OpenDocumentFile(bad.c_str()), nullptr);
    ui.Pump();
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(g_RndCount, DEMO_POINTS);
    EXPECT_EQ(g_BndList[0], DEMO_OUTLINE);
    EXPECT_EQ(Title(), title);
    EXPECT_EQ(std::string(g_DataFilePath), path);

    // A save that runs out of disk leaves the file as it was and the document modified.
    const std::string before = ReadFileBytes(path);
    g_MainDoc->SetModifiedFlag(TRUE);
    ui.ClearMessageBoxes();
    SimulateDiskFull(true);
    Command(ID_FILE_SAVE);
    SimulateDiskFull(false);
    EXPECT_FALSE(ui.MessageBoxes().empty());
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_TRUE(g_MainDoc->IsModified());
    EXPECT_FALSE(PathFileExists((path + ".saving").c_str()));

    // The points written but not the TIN beside them: the save does not count.
    ui.ClearMessageBoxes();
    Command(ID_TIN_CALC);
    g_MainDoc->SetModifiedFlag(TRUE);
    ui.ClearMessageBoxes();
    SimulateDiskFullAfterBytes(before.size() + 64);
    EXPECT_FALSE(g_MainDoc->OnSaveDocument(path.c_str()));
    SimulateDiskFull(false);
    EXPECT_FALSE(ui.MessageBoxes().empty());
    EXPECT_TRUE(g_MainDoc->IsModified());
    EXPECT_EQ(g_DataModified, -1);
}

// A save of the points writes the drawing's control points beside the drawing;
// when that file cannot be written the points are saved all the same and the
// user is told which file was not.
TEST_F(DocumentTest, AControlPointFileNotWrittenBesideTheDrawingIsSaid)
{
    const std::string path = CopyDemo();
    ASSERT_TRUE(Start({path.c_str()}));
    const std::string dxi = data.File("plan.DXI");
    std::snprintf(g_DxfFilePath, sizeof g_DxfFilePath, "%s", data.File("plan.DXF").c_str());
    g_DxfGeoref.dxfLoaded = 1;
    g_DxfGeoref.inForce = 1;
    ASSERT_TRUE(std::filesystem::create_directory(dxi));   // a name no file can take
    g_MainDoc->SetModifiedFlag(TRUE);
    ui.ClearMessageBoxes();
    Command(ID_FILE_SAVE);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, dxi + U8(u8"\nに書き込めませんでした。"));
    EXPECT_FALSE(g_MainDoc->IsModified());
    g_DxfGeoref.inForce = g_DxfGeoref.dxfLoaded = 0;
    g_DxfFilePath[0] = '\0';
}

TEST_F(DocumentTest, OnlyAnExtensionStartingWithSimTakesTheSimaRoute)
{
    std::filesystem::create_directory(data.File("survey.SIMPLE"));
    const std::string inFolder = data.File("survey.SIMPLE/site.RND");
    std::filesystem::copy_file(SampleFilePath("demo_site.RND"), inFolder);
    ASSERT_TRUE(Start({inFolder.c_str()}));
    EXPECT_EQ(g_RndCount, DEMO_POINTS);
    const std::string lock = inFolder + ".~lock";
    EXPECT_TRUE(std::filesystem::exists(lock));

    // The SIMA route asks about points without a height, replaces the points and
    // tells the point it left out; the point set it replaced is no longer held.
    const std::string sima = data.File("site.sim");
    ASSERT_TRUE(WriteFileBytes(sima, "A00,\r\nA01,1,P1,100.0,200.0,,\r\nA01,2,P2,101.0,201.0,5.0,\r\n"));
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDNO, IDOK});
    EXPECT_EQ(app.OpenDocumentFile(sima.c_str()), nullptr);
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_NE(ui.MessageBoxes()[1].text.find(U8(u8"標高が 0 か空の行")), std::string::npos);
    EXPECT_EQ(g_RndCount, 1);
    EXPECT_EQ(g_RndPoints[1].flag3, 3);
    EXPECT_FALSE(std::filesystem::exists(lock));

    // A SIMA file that cannot be read is named and replaces nothing.
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDNO, IDYES});
    EXPECT_EQ(app.OpenDocumentFile(data.File("gone.SIM").c_str()), nullptr);
    ASSERT_EQ(ui.MessageBoxes().size(), 3u);   // keep the imported points unsaved, the question, the failure
    EXPECT_NE(ui.MessageBoxes()[2].text.find("gone.SIM"), std::string::npos);
    EXPECT_EQ(g_RndCount, 1);
}

// A SIMA file opened names the data set after it, with ".RND", beside it.
TEST_F(DocumentTest, ASaveAfterASimaOpenAsksBeforeReplacingTheFileOfItsName)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    const std::string sima = data.File("survey.sim");
    ASSERT_TRUE(WriteFileBytes(sima, "A00,\r\nA01,1,P1,100.0,200.0,4.0,\r\nA01,2,P2,101.0,201.0,5.0,\r\n"));
    ui.AnswerMessageBoxes({IDNO});
    EXPECT_EQ(app.OpenDocumentFile(sima.c_str()), nullptr);
    ASSERT_EQ(g_RndCount, 2);
    ASSERT_TRUE(WriteFileBytes(data.File("survey.RND"), "a file the user has\n"));
    ExpectPlainSaveAsksBeforeReplacing(data.File("survey.RND"), "a file the user has\n");
}

// Clearing the points names the data set "No_Name" in the work folder; points
// read after that are saved there by a plain save.
TEST_F(DocumentTest, ASaveAfterThePointsWereClearedAsksBeforeReplacingNoName)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    ui.OnModal(CDataClear::IDD, [](DialogDriver& d) {
        d.Click(CLEAR_BOX_POINTS);
        d.Click(CLEAR_BUTTON_RUN);
    });
    Command(ID_FILE_CLEAR_DATA);
    ASSERT_EQ(g_RndCount, 0);
    const std::string file = data.File("survey.txt");
    ASSERT_TRUE(WriteFileBytes(file, "-31000.5,-10400.25,30\n-31001.5,-10400.25,31\n-31000.5,-10401.25,32\n"));
    ImportTextFile(file);
    ASSERT_EQ(g_RndCount, 3);
    const std::string noName = workFolder.Path() + "/No_Name";
    ASSERT_TRUE(WriteFileBytes(noName, "a file the user has\n"));
    ExpectPlainSaveAsksBeforeReplacing(noName, "a file the user has\n");
}

TEST_F(DocumentTest, ALoneViewerSnapshotOfTheProgramFolderOpensAtStartUp)
{
    // The snapshots are made from the demo site before the program starts.
    InitDocumentData();
    const std::string demo = CopyDemo();
    std::snprintf(g_DataFilePath, sizeof(g_DataFilePath), "%s", demo.c_str());
    ASSERT_EQ(LoadRndDocument(), -1);
    const std::string snapshot = data.File("demo.VEW");
    ASSERT_EQ(WriteVewFile(kfopen(snapshot.c_str(), "wb"), snapshot.c_str()), 0);
    g_RndCount = 0;
    g_RndValid = 0;
    g_DataFilePath[0] = '\0';

    const std::string copy = programFolder.File("one.VEW");
    std::filesystem::copy_file(snapshot, copy);
    ASSERT_TRUE(Start());
    EXPECT_EQ(g_RndCount, DEMO_POINTS);
    EXPECT_EQ(std::string(g_DataFilePath), copy);
}

TEST_F(DocumentTest, TwoViewerSnapshotsInTheProgramFolderOpenNeither)
{
    ASSERT_TRUE(WriteFileBytes(programFolder.File("a.VEW"), "x"));
    ASSERT_TRUE(WriteFileBytes(programFolder.File("b.VEW"), "x"));
    ASSERT_TRUE(Start());
    EXPECT_EQ(g_RndCount, 0);
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

// A name holding a line break (legal on Linux) opens, but is not listed among
// the recent files: the settings file could not keep it, and the list read
// back is the one shown.
TEST_F(DocumentTest, ANameHoldingALineBreakOpensButIsNotListedAmongRecentFiles)
{
    ASSERT_TRUE(Start());
    const std::string plain = CopyDemo("plain");
    const std::string broken = CopyDemo("two\nlines");
    ASSERT_NE(app.OpenDocumentFile(plain.c_str()), nullptr);
    ASSERT_NE(app.OpenDocumentFile(broken.c_str()), nullptr);
    EXPECT_EQ(std::string(g_DataFilePath), broken);
    EXPECT_EQ(g_RndCount, DEMO_POINTS);
    ASSERT_NE(app.m_pRecentFileList, nullptr);
    CRecentFileList& recent = *app.m_pRecentFileList;
    ASSERT_GT(recent.GetSize(), 0);
    EXPECT_EQ(std::string(recent[0]), plain);
    recent.WriteList();
    recent.ReadList();
    ASSERT_GT(recent.GetSize(), 0);
    EXPECT_EQ(std::string(recent[0]), plain);
    for (int i = 0; i < recent.GetSize(); ++i) EXPECT_EQ(std::string(recent[i]).find('\n'), std::string::npos);
}

// Names holding marks that a settings file, a menu or a shell may read as
// something else, and a name near the longest a folder holds (multi-byte), are
// listed as they are, read back from the settings as they were, shown whole
// in the menu, and reopen the file they name.
TEST_F(DocumentTest, RecentFileNamesWithMarksAreKeptShownAndReopenedAsTheyAre)
{
    ASSERT_TRUE(Start());
    const std::string plain = Utf8ToCp932(CopyDemo("plain"));
    std::string longName;
    for (int i = 0; i < 83; ++i) longName += U8(u8"測");   // 249 bytes, with ".RND" 253
    const char* const marks[] = {"a&b", "a&&b", "50%d", "#hash", ";semi", "\"quoted\"", "'single'", "-lead",
                                 " blank ", "x=y", "[group]"};
    std::vector<std::string> names(std::begin(marks), std::end(marks));
    names.push_back(longName);
    // What a menu shows of an item's text: '&' marks the next letter, "&&" is one '&'.
    const auto shown = [](const CString& text) {
        std::string out;
        for (const char* p = text.GetString(); *p; ++p) {
            if (*p == '&' && *++p == '\0') break;
            out += *p;
        }
        return out;
    };
    CRecentFileList& recent = *app.m_pRecentFileList;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = Utf8ToCp932(CopyDemo(name));
        ASSERT_NE(app.OpenDocumentFile(path.c_str()), nullptr);
        ASSERT_NE(app.OpenDocumentFile(plain.c_str()), nullptr);
        recent.WriteList();
        recent.ReadList();
        ASSERT_GE(recent.GetSize(), 2);
        EXPECT_EQ(std::string(recent[1]), path);

        CMenu popup;
        popup.CreatePopupMenu();
        popup.AppendMenu(MF_STRING, ID_FILE_MRU_FILE1, "recent");
        AfxUpdateMenuCmdUI(&popup, app.m_pMainWnd, TRUE);
        CString item;
        popup.GetMenuString(ID_FILE_MRU_FILE1 + 1, item, MF_BYCOMMAND);
        EXPECT_EQ(shown(item), "2 " + path);

        Command(ID_FILE_MRU_FILE1 + 1);
        EXPECT_EQ(std::string(g_DataFilePath), path);
        EXPECT_EQ(g_RndCount, DEMO_POINTS);
    }
}

// A config and data folder the program cannot name (a home folder with 〜,
// which CP932 reads back as ～) are said once at start-up, both named; no
// settings go to the ～ folder of that spelling.
TEST_F(DocumentTest, UserFoldersTheProgramCannotNameAreSaidOnceAtStartUp)
{
    const std::string home = data.File(U8(u8"\u301chome"));
    ScopedEnv config("XDG_CONFIG_HOME", (home + "/.config").c_str());
    ScopedEnv userData("XDG_DATA_HOME", (home + "/.local/share").c_str());
    ui.ClearMessageBoxes();
    ASSERT_TRUE(Start());
    const std::string said = U8(u8"\uff5ehome/.config\n") + data.File(U8(u8"\uff5ehome/.local/share"));
    int shown = 0;
    for (const auto& box : ui.MessageBoxes())
        if (box.text.find(U8(u8"設定と最近使ったファイルは、このフォルダーに保存できません。")) != std::string::npos) {
            ++shown;
            EXPECT_NE(box.text.find(said), std::string::npos) << box.text;
        }
    EXPECT_EQ(shown, 1);
    app.WriteProfileString("Settings", "Probe", "1");
    EXPECT_FALSE(std::filesystem::exists(data.File(U8(u8"\uff5ehome"))));
}

TEST_F(DocumentTest, IdleRepaintsOnceAfterADragWhenHeavyLayersAreShown)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    struct Case {
        const char* name;
        int32_t showRnd, showElevColor;
        bool held;
        bool repaints;
    };
    const Case cases[] = {
        {"points only", 1, 0, false, false},
        {"points hidden", 0, 0, false, true},
        {"elevation colours", 1, 1, false, true},
        {"button still held", 0, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_ShowRnd = c.showRnd;
        g_ShowElevColor = c.showElevColor;
        g_LineLayersDrawn = 0;
        g_RedrawFlags = REDRAW_LABELS;   // left as it is unless the view repaints
        ui.SetKeyDown(VK_LBUTTON, c.held);
        app.OnIdle(0);
        ui.SetKeyDown(VK_LBUTTON, false);
        EXPECT_EQ(g_LineLayersDrawn, c.held ? 0 : -1);
        EXPECT_EQ(g_RedrawFlags, c.repaints ? 0 : REDRAW_LABELS);
    }
}

TEST_F(DocumentTest, ExitAsksForUnsavedChangesAndRemovesTheWorkFiles)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    const std::string workFile = g_ContourTempPath1;
    ASSERT_TRUE(WriteFileBytes(workFile, "contours"));
    g_MainDoc->SetModifiedFlag(TRUE);

    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDCANCEL});
    Command(ID_APP_EXIT);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_TRUE(IsWindow(app.m_pMainWnd->m_hWnd));   // cancelled: still running

    ui.AnswerMessageBoxes({IDNO});
    const HWND frame = app.m_pMainWnd->m_hWnd;
    Command(ID_APP_EXIT);
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_FALSE(PathFileExists(workFile.c_str()));
}

TEST_F(DocumentTest, ATinMadeSinceTheLastSaveIsNeverLostWithoutAQuestion)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    EXPECT_FALSE(g_MainDoc->IsModified()) << "a data set just opened holds nothing unsaved";
    ui.AnswerMessageBoxes({IDOK});
    Command(ID_TIN_CALC);
    ASSERT_NE(g_TriValid, 0);

    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDCANCEL});
    Command(ID_APP_EXIT);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u) << "the TIN is asked about";
    EXPECT_TRUE(IsWindow(app.m_pMainWnd->m_hWnd));

    Command(ID_FILE_SAVE);
    EXPECT_FALSE(g_MainDoc->IsModified());
    ui.ClearMessageBoxes();
    const HWND frame = app.m_pMainWnd->m_hWnd;
    Command(ID_APP_EXIT);
    EXPECT_TRUE(ui.MessageBoxes().empty()) << "saved: nothing to ask";
    EXPECT_FALSE(IsWindow(frame));
}

TEST_F(DocumentTest, VerboseShowsTheBuildStampOnceAndHelpNamesAMissingFile)
{
    ASSERT_TRUE(Start({CopyDemo().c_str(), "-verbose", "-verbose"}));
    int stamps = 0;
    for (const auto& box : ui.MessageBoxes()) stamps += box.text == std::string(CTerravaApp::BuildStamp());
    EXPECT_EQ(stamps, 1);
    EXPECT_NE(std::string(CTerravaApp::BuildStamp()).find("\n2019.2.12 (18:0:13)"), std::string::npos);

    ui.ClearMessageBoxes();
    Command(ID_APP_HELP);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(".pdf  is not exist."), std::string::npos);

    EXPECT_EQ(std::string(HelpFilePath("/opt/t/", "/opt/t/terrava_d")), "/opt/t/terrava.pdf");
    EXPECT_EQ(std::string(HelpFilePath("/opt/t/", "/opt/t/terrava")), "/opt/t/terrava.pdf");
}

TEST_F(DocumentTest, WheelZoomsAboutTheCursorAndAltWheelStepsTheHeightScale)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    const HWND view = g_MainView->m_hWnd;
    auto wheel = [&](short delta, POINT at) {
        ClientToScreen(view, &at);
        SendMessage(view, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), MAKELPARAM(at.x, at.y));
    };

    // Plan view: the world point under the cursor keeps its pixel.
    g_View3D = 0;
    const POINT at{100, 80};
    double X0, Y0, X1, Y1;
    ViewPixelToWorld(at.x, at.y, &X0, &Y0);
    const double scale = g_ViewScale;
    wheel(120, at);
    EXPECT_DOUBLE_EQ(g_ViewScale, scale * 1.2);
    ViewPixelToWorld(at.x, at.y, &X1, &Y1);
    EXPECT_NEAR(X1, X0, 1e-6);
    EXPECT_NEAR(Y1, Y0, 1e-6);
    // At 5000 m a pixel a notch towards the user zooms out no further.
    g_ViewScale = 0.0002;
    wheel(-120, at);
    EXPECT_EQ(g_ViewScale, 0.0002);
    wheel(120, at);
    EXPECT_DOUBLE_EQ(g_ViewScale, 0.0002 * 1.2);

    // Alt + wheel in 3D steps the height exaggeration.
    struct Case {
        double before;
        short delta;
        double after;
    };
    const Case cases[] = {{1.9, 120, 2.0}, {2.0, 120, 2.3}, {4.9, 120, 5.2}, {10.0, -120, 9.0},
                          {0.1, -120, 0.1}, {49.5, 120, 50.0}, {3.0, 0, 3.0}};
    g_View3D = 1;
    ui.SetKeyDown(VK_MENU, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        g_HeightScale = c.before;
        const double viewScale = g_ViewScale;
        wheel(c.delta, at);
        EXPECT_NEAR(g_HeightScale, c.after, 1e-9);
        EXPECT_EQ(g_ViewScale, viewScale);
    }
    ui.SetKeyDown(VK_MENU, false);
    EXPECT_EQ(std::string(g_StatusBar->GetPaneText(0)), "高さ倍率 [ 3.0]");
}

TEST_F(DocumentTest, MiddleButtonResetsTheHeightScaleAndShiftClicksReachTheMode)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    const HWND view = g_MainView->m_hWnd;
    struct Case {
        int view3D;
        bool alt;
        double after;
    };
    for (const Case& c : {Case{1, true, 1.0}, Case{0, true, 2.5}, Case{0, false, 1.0}}) {
        SCOPED_TRACE(c.view3D * 10 + c.alt);
        g_View3D = c.view3D;
        g_HeightScale = 2.5;
        ui.SetKeyDown(VK_MENU, c.alt);
        SendMessage(view, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(50, 50));
        ui.SetKeyDown(VK_MENU, false);
        EXPECT_EQ(g_HeightScale, c.after);
    }

    // In 3D a Shift click still reaches the current mode; a Shift drag rotates instead.
    g_View3D = 1;
    CEventModeParent& modes = g_MainView->m_Modes;
    ui.SetKeyDown(VK_SHIFT, true);
    ASSERT_TRUE(modes.PushOneShotMode(MODE_TRI_CALC));
    SendMessage(view, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(40, 40));
    SendMessage(view, WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(80, 70));
    EXPECT_EQ(modes.FrontModeId(), MODE_TRI_CALC);
    SendMessage(view, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(40, 40));
    SendMessage(view, WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(41, 42));
    EXPECT_EQ(modes.FrontModeId(), 0);
    ui.SetKeyDown(VK_SHIFT, false);
}

// ---- Saves that fail, files that are refused -----------------------------------------------------

namespace {

using FolderFiles = std::map<std::string, std::string>;   // name -> bytes

bool IsLockFile(const std::filesystem::path& p) { return p.extension() == ".~lock"; }

// The files of a folder but the lock of the open data set, which is no part of it.
FolderFiles FilesIn(const TestTempDir& dir)
{
    FolderFiles out;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        if (!IsLockFile(e.path())) out[e.path().filename().string()] = ReadFileBytes(e.path().string());
    return out;
}

void PutFiles(const TestTempDir& dir, const FolderFiles& files)
{
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        if (!IsLockFile(e.path())) std::filesystem::remove(e.path());
    for (const auto& [name, bytes] : files) ASSERT_TRUE(WriteFileBytes(dir.File(name), bytes));
}

} // namespace

TEST_F(DocumentTest, ASaveThatFailsAtAnyWriteOrRenameLeavesTheOldSetOnDisk)
{
    // The old set: points, TIN, outline and contours. The new one changes the
    // points and the TIN, has no outline any more and the same contours.
    const std::string path = CopyDemo();
    ASSERT_TRUE(Start({path.c_str()}));
    Command(ID_TIN_CALC);
    ASSERT_EQ(g_TriValid, -1);
    ASSERT_TRUE(WriteFileBytes(g_ContourTempPath1, std::string(3000, 'c')));
    ASSERT_TRUE(WriteFileBytes(g_ContourTempPath2, std::string(48, 'l')));
    g_ContourValid = -1;
    ASSERT_TRUE(g_MainDoc->OnSaveDocument(path.c_str()));
    const FolderFiles oldSet = FilesIn(data);
    ASSERT_EQ(oldSet.size(), 5u);

    g_RndPoints[1].Z += 1.0;
    g_TriFlag ^= 1;
    g_BndList[0] = 0;
    ASSERT_TRUE(g_MainDoc->OnSaveDocument(path.c_str()));
    const FolderFiles newSet = FilesIn(data);
    ASSERT_EQ(newSet.size(), 4u);
    ASSERT_NE(newSet.at("site.RND"), oldSet.at("site.RND"));
    ASSERT_NE(newSet.at("site.TRI"), oldSet.at("site.TRI"));
    const std::string title = Title();

    // The writes in order: points, TIN, the two contour files, the journal.
    std::vector<uint64_t> writePoints;
    uint64_t written = 0;
    for (const char* name : {"site.RND", "site.TRI", "site.CT1", "site.CT2"}) {
        writePoints.push_back(written);
        writePoints.push_back(written + 1);
        written += newSet.at(name).size();
        writePoints.push_back(written - 1);
    }
    writePoints.push_back(written);
    writePoints.push_back(written + 20);
    struct Injected {
        int64_t diskRoom;   // -1: none
        int rename;         // 0: none
    };
    std::vector<Injected> injected;
    for (uint64_t room : writePoints) injected.push_back({static_cast<int64_t>(room), 0});
    for (int n = 1; n <= 9; ++n) injected.push_back({-1, n});   // 5 backups, 4 files put in place
    for (const Injected& f : injected) {
        SCOPED_TRACE(testing::Message() << "disk room " << f.diskRoom << ", rename " << f.rename);
        PutFiles(data, oldSet);
        g_MainDoc->SetModifiedFlag(TRUE);
        ui.ClearMessageBoxes();
        // The files put back are new files to the document: it asks before it saves over them.
        ui.AnswerMessageBoxes({IDYES});
        if (f.diskRoom >= 0) SimulateDiskFullAfterBytes(static_cast<uint64_t>(f.diskRoom));
        SimulateSaveRenameFailure(f.rename);
        Command(ID_FILE_SAVE);
        SimulateDiskFull(false);
        SimulateSaveRenameFailure(0);
        EXPECT_EQ(FilesIn(data), oldSet);
        ASSERT_EQ(ui.MessageBoxes().size(), 2u);
        EXPECT_EQ(ui.MessageBoxes()[0].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
        EXPECT_TRUE(g_MainDoc->IsModified());
        EXPECT_EQ(Title(), title);
    }
    ui.AnswerMessageBoxes({IDYES});
    Command(ID_FILE_SAVE);
    EXPECT_EQ(FilesIn(data), newSet);
}

TEST_F(DocumentTest, ASaveOverLinksWritesTheFilesTheyNameAndKeepsTheLinks)
{
    // The points and the outline lie in a store; the data folder holds links to them.
    TestTempDir store;
    std::filesystem::copy_file(SampleFilePath("demo_site.RND"), store.File("site.RND"));
    std::filesystem::copy_file(SampleFilePath("demo_site.BND"), store.File("site.BND"));
    std::filesystem::create_symlink(store.File("site.RND"), data.File("site.RND"));
    std::filesystem::create_symlink("../" + std::filesystem::path(store.Path()).filename().string() + "/site.BND",
                                    data.File("site.BND"));
    const std::string path = data.File("site.RND");
    ASSERT_TRUE(Start({path.c_str()}));
    ASSERT_EQ(g_BndList[0], DEMO_OUTLINE);
    Command(ID_TIN_CALC);
    ASSERT_EQ(g_TriValid, -1);
    g_RndPoints[1].Z += 1.0;
    g_BndList[0] = DEMO_OUTLINE - 1;   // the last outline point dropped
    g_BndList[DEMO_OUTLINE] = g_BndList[1];
    g_MainDoc->SetModifiedFlag(TRUE);
    Command(ID_FILE_SAVE);
    EXPECT_FALSE(g_MainDoc->IsModified());

    // The links stay links; the files they name hold the new set; the TIN, new, lies beside the links.
    EXPECT_TRUE(std::filesystem::is_symlink(data.File("site.RND")));
    EXPECT_TRUE(std::filesystem::is_symlink(data.File("site.BND")));
    EXPECT_EQ(FilesIn(store).size(), 2u);
    EXPECT_NE(ReadFileBytes(store.File("site.RND")), ReadFileBytes(SampleFilePath("demo_site.RND")));
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(data.File("site.TRI"))));
    const int32_t lines = g_TriLineCount;
    g_RndCount = g_TriLineCount = g_TriValid = 0;
    ASSERT_NE(app.OpenDocumentFile(path.c_str()), nullptr);
    ui.Pump();
    EXPECT_EQ(g_RndCount, DEMO_POINTS);
    EXPECT_EQ(g_BndList[0], DEMO_OUTLINE - 1);
    EXPECT_EQ(g_TriLineCount, lines);
}

TEST_F(DocumentTest, ARefusedSnapshotLeavesTheDocumentAndTheNextSaveWritesThePointFile)
{
    const std::string path = CopyDemo();
    ASSERT_TRUE(Start({path.c_str()}));
    const std::string title = Title();
    const std::string bad = data.File("bad.VEW");
    const std::string badBytes = ReadFileBytes(TestDataPath("app", "bad/truncated_points.VEW"));
    ASSERT_TRUE(WriteFileBytes(bad, badBytes));
    ui.ClearMessageBoxes();
    EXPECT_EQ(app.OpenDocumentFile(bad.c_str()), nullptr);
    EXPECT_FALSE(ui.MessageBoxes().empty());
    EXPECT_EQ(g_RndCount, DEMO_POINTS);
    EXPECT_EQ(Title(), title);
    EXPECT_EQ(std::string(g_DataFilePath), path);
    EXPECT_EQ(std::string(g_MainDoc->GetPathName()), path);

    g_RndPoints[1].Z += 1.0;
    g_MainDoc->SetModifiedFlag(TRUE);
    Command(ID_FILE_SAVE);
    EXPECT_FALSE(g_MainDoc->IsModified());
    EXPECT_EQ(ReadFileBytes(bad), badBytes);
    EXPECT_NE(ReadFileBytes(path), ReadFileBytes(SampleFilePath("demo_site.RND")));
}

TEST_F(DocumentTest, ASnapshotIsNeverOverwrittenWithPointTextTheSaveAsksForAName)
{
    // A snapshot of the demo site, opened as the document.
    InitDocumentData();
    std::snprintf(g_DataFilePath, sizeof(g_DataFilePath), "%s", CopyDemo().c_str());
    ASSERT_EQ(LoadRndDocument(), -1);
    const std::string snapshot = data.File("demo.VEW");
    ASSERT_EQ(WriteVewFile(kfopen(snapshot.c_str(), "wb"), snapshot.c_str()), 0);
    const std::string bytes = ReadFileBytes(snapshot);
    ASSERT_TRUE(Start({snapshot.c_str()}));
    ASSERT_EQ(std::string(g_MainDoc->GetPathName()), snapshot);

    g_MainDoc->SetModifiedFlag(TRUE);
    ui.NextFileDialog({data.File("demo.RND")});
    Command(ID_FILE_SAVE);
    ASSERT_EQ(ui.FileDialogs().size(), 1u);
    EXPECT_EQ(ReadFileBytes(snapshot), bytes);
    EXPECT_EQ(std::string(g_MainDoc->GetPathName()), data.File("demo.RND"));
    EXPECT_FALSE(ReadFileBytes(data.File("demo.RND")).empty());
}

TEST_F(DocumentTest, OpeningAFolderCompletesASaveThatWasCutShort)
{
    const std::string path = CopyDemo();
    const std::string bnd = ReadFileBytes(data.File("site.BND"));
    // A save killed after its journal: the new outline waits beside the old one.
    ASSERT_TRUE(WriteFileBytes(data.File("site.BND.~save.999999999-1.0123abcd"), "new outline"));
    ASSERT_TRUE(WriteFileBytes(data.File("site.BND.~save.999999999-1.0123abcd.set"),
                               std::string("terrava save set 1\ncommit\nR1site.BND\0", 37)));
    // A save killed while it wrote: its temporary file only.
    ASSERT_TRUE(WriteFileBytes(data.File("site.RND.~save.999999999-1.89abcdef"), "half a point file"));
    ASSERT_TRUE(Start({path.c_str()}));
    EXPECT_EQ(FilesIn(data), (FolderFiles{{"site.RND", ReadFileBytes(SampleFilePath("demo_site.RND"))},
                                          {"site.BND", "new outline"}}));
    EXPECT_NE(bnd, "new outline");
}

// On a shared folder a save of another host's program is never running here:
// while that host's lock holds the set, the open leaves its save as it is
// (declined, nothing of it goes); once the user takes the lock over, the open
// finishes it before the set is read.
TEST_F(DocumentTest, ASaveOfAnotherHostWaitsForItsLockToBeTakenOver)
{
    const std::string path = CopyDemo();
    // Its commit halfway: the point file in place, the outline waiting; and a
    // save of it cut short while it wrote.
    ASSERT_TRUE(WriteFileBytes(data.File("site.BND.~save.999999999-1.0123abcd"), "new outline"));
    ASSERT_TRUE(WriteFileBytes(data.File("site.RND.~save.999999999-1.0123abcd.set"),
                               std::string("terrava save set 1\ncommit\nR1site.RND\0R1site.BND\0", 48)));
    ASSERT_TRUE(WriteFileBytes(data.File("site.RND.~save.999999999-1.89abcdef"), "half a point file"));
    ASSERT_TRUE(WriteFileBytes(data.File("site.RND.~lock"), "far-away\n4242\n\nkato\n"));
    ASSERT_TRUE(Start());
    const FolderFiles left = FilesIn(data);

    // The lock not taken over, the open cancelled: the other host's save is untouched.
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDNO, IDCANCEL});
    EXPECT_FALSE(g_MainDoc->OnOpenDocument(path.c_str()));
    EXPECT_EQ(FilesIn(data), left);

    // Taken over: the commit is finished and the set read as it made it.
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDYES});
    EXPECT_TRUE(g_MainDoc->OnOpenDocument(path.c_str()));
    EXPECT_EQ(FilesIn(data), (FolderFiles{{"site.RND", ReadFileBytes(SampleFilePath("demo_site.RND"))},
                                          {"site.BND", "new outline"}}));
    EXPECT_EQ(g_RndCount, DEMO_POINTS);
}

TEST_F(DocumentTest, LinesThatAreNoPointsAreNamedInOneMessageAfterTheLoad)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    std::string text = ReadFileBytes(SampleFilePath("demo_site.RND"));
    // Line 7 cut short, line 9 with a value beyond a double, a lone CR inside line 11.
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    lines[6] = "P7";
    lines[8].replace(10, 6, " 1e400");
    lines[10] += "\r" + lines[11];
    lines.erase(lines.begin() + 11);
    text.clear();
    for (const std::string& l : lines) text += l + "\r\n";
    const std::string path = data.File("edited.RND");
    ASSERT_TRUE(WriteFileBytes(path, text));
    ui.ClearMessageBoxes();
    ASSERT_NE(app.OpenDocumentFile(path.c_str()), nullptr);
    EXPECT_EQ(g_RndCount, DEMO_POINTS - 2);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"2 行は点として読めない")), std::string::npos);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"（7, 9 行目）")), std::string::npos) << ui.MessageBoxes()[0].text;
}

TEST_F(DocumentTest, APointFileWithoutPointsOrNotAFileIsRefusedAndTheDataStay)
{
    const std::string path = CopyDemo();
    ASSERT_TRUE(Start({path.c_str()}));
    const std::string title = Title();
    const std::string header = "********************\r\n********************\r\n********************\r\n"
                               "********************\r\n********************\r\n";
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"empty", [](const std::string& p) { WriteFileBytes(p, ""); }},
        {"header only", [&](const std::string& p) { WriteFileBytes(p, header); }},
        {"CR-only header", [](const std::string& p) { WriteFileBytes(p, std::string(5, '*') + "\r\r\r\r\r"); }},
        {"no line a point", [&](const std::string& p) { WriteFileBytes(p, header + "nan\r\n1.2.3\r\n"); }},
        {"a line too long", [&](const std::string& p) { WriteFileBytes(p, header + std::string(70000, '1')); }},
        {"a FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0600); }},
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bad = data.File(std::string("bad ") + c.name + ".RND");
        c.make(bad);
        ui.ClearMessageBoxes();
        EXPECT_EQ(app.OpenDocumentFile(bad.c_str()), nullptr);
        EXPECT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(g_RndCount, DEMO_POINTS);
        EXPECT_EQ(g_RndValid, -1);
        EXPECT_EQ(g_BndList[0], DEMO_OUTLINE);
        EXPECT_EQ(Title(), title);
        EXPECT_EQ(std::string(g_DataFilePath), path);
    }
}

// The picked points and pick chains name points of the set held: whatever
// replaces or clears that set forgets them, so that no marker or chain of the
// set before lands on a point that came after under the same number.
TEST_F(DocumentTest, PicksGoWithThePointsTheyName)
{
    const std::string site = CopyDemo(), other = CopyDemo("other");
    ASSERT_TRUE(Start({other.c_str()}));
    WriteSnapshotBeside(other);
    for (const PointsReplaced how : ALL_POINT_REPLACEMENTS) {
        SCOPED_TRACE(static_cast<int>(how));
        ASSERT_NE(app.OpenDocumentFile(site.c_str()), nullptr);
        ui.Pump();
        g_PickPointA = 2;
        g_PickPointB = 3;
        g_PickList[0] = 2, g_PickList[1] = 2, g_PickList[2] = 3;
        g_PickList2[0] = 1, g_PickList2[1] = 3;
        ReplacePoints(how, other);
        EXPECT_EQ(g_PickPointA, 0);
        EXPECT_EQ(g_PickPointB, 0);
        EXPECT_EQ(g_PickList[0], 0);
        EXPECT_EQ(g_PickList2[0], 0);
    }
}

// The slice contours a set was saved with are not read when it is opened: the
// block a calculation of this run left is emptied instead. A save of the set
// keeps the file it has rather than writing the emptied block over it.
TEST_F(DocumentTest, SliceContoursSavedWithASetOutliveItsNextOpenAndSave)
{
    const std::string path = CopyDemo();
    ASSERT_TRUE(WriteFileBytes(data.File("site.CT3"), "slice contours of the set"));
    ASSERT_TRUE(Start());
    ASSERT_EQ(ResizeSliceContourMem(16), 0);   // left by a calculation on another set
    ASSERT_NO_FATAL_FAILURE(Open(path));
    ASSERT_EQ(g_SliceContourValid, 0);
    SaveChanged();
    EXPECT_FALSE(g_MainDoc->IsModified());
    EXPECT_EQ(ReadFileBytes(data.File("site.CT3")), "slice contours of the set");

    // A calculation on this ground that traced no contour replaces them.
    g_SliceContourValid = -1;
    SaveChanged();
    EXPECT_TRUE(PathFileExists(data.File("site.CT3").c_str()));
    EXPECT_EQ(ReadFileBytes(data.File("site.CT3")), "");
}

// The slice level table stays held when another set is opened, so the user may
// use its levels again; the set's own ".HLT" is not read by the open. A save of
// that set keeps its file until the table is read, changed or used for it, and
// gives the held levels to a set that has no ".HLT" of its own.
TEST_F(DocumentTest, SliceLevelsOfTheSetOpenedBeforeDoNotReplaceTheSetsOwn)
{
    const std::string path = CopyDemo();
    ASSERT_TRUE(WriteFileBytes(data.File("site.HLT"), "slice levels of the set"));
    ASSERT_TRUE(Start());
    ResetSliceLevels();
    ASSERT_TRUE(AppendSliceLevel(12.5, 0, 0.0));   // levels of another set
    ASSERT_NO_FATAL_FAILURE(Open(path));
    ASSERT_EQ(g_SliceLevelCount, 1);
    SaveChanged();
    EXPECT_FALSE(g_MainDoc->IsModified());
    EXPECT_EQ(ReadFileBytes(data.File("site.HLT")), "slice levels of the set");

    // The elevation-area window opened to look, and closed, takes nothing over.
    Command(ID_SLICE_AREA_CALC);
    ASSERT_NE(g_ContAreaCalcDlg, nullptr);
    Command(ID_SLICE_AREA_CALC);
    SaveChanged();
    EXPECT_EQ(ReadFileBytes(data.File("site.HLT")), "slice levels of the set");

    // A level added to the table held makes it this set's.
    ASSERT_TRUE(AppendSliceLevel(13.5, 0, 0.0));
    SaveChanged();
    EXPECT_NE(ReadFileBytes(data.File("site.HLT")), "slice levels of the set");

    // A set without a ".HLT" of its own takes the levels held.
    ASSERT_TRUE(std::filesystem::remove(data.File("site.HLT")));
    ASSERT_NO_FATAL_FAILURE(Open(path));
    SaveChanged();
    EXPECT_TRUE(PathFileExists(data.File("site.HLT").c_str()));
}

// The drawing beside a set comes with it when the set is opened, but its
// control point file is not read then; a save of the points keeps that file
// rather than taking it away as control points no longer held.
TEST_F(DocumentTest, TheControlPointsOfTheSetsDrawingOutliveItsOpenAndSave)
{
    const std::string path = CopyDemo();
    ASSERT_TRUE(WriteFileBytes(data.File("site.DXF"), DXF_SWEEP_TEXT));
    ASSERT_TRUE(WriteFileBytes(data.File("site.DXI"), "control points of the drawing"));
    ASSERT_TRUE(Start());
    ASSERT_NO_FATAL_FAILURE(Open(path));
    ASSERT_EQ(g_DxfGeoref.dxfLoaded, 1);
    SaveChanged();
    EXPECT_FALSE(g_MainDoc->IsModified());
    EXPECT_EQ(ReadFileBytes(data.File("site.DXI")), "control points of the drawing");

    // Control points set since replace the file; taken off again, it goes.
    g_DxfGeoref.inForce = 1;
    SaveChanged();
    EXPECT_NE(ReadFileBytes(data.File("site.DXI")), "control points of the drawing");
    g_DxfGeoref.inForce = 0;
    SaveChanged();
    EXPECT_FALSE(PathFileExists(data.File("site.DXI").c_str()));
}
