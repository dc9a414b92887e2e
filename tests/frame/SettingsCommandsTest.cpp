// The preferences window and the display-information window in the running
// program: 設定 binds the window to view mode 59 and a second choice closes it;
// the reminder flag waits while it is open (and the parameter file still
// records it); the backup file's name follows the work-folder flag and the
// document; the colour page edits the display colours; the parameter page
// writes its globals with their clamps and redraws once after a run of wheel
// notches. 色設定 opens the colour window bound to its mode. 表示情報 lists
// the view, copies and pastes it across plan and 3D, and refuses a scale the
// view cannot take. Headless, scripted.

#include "tests/frame/ProgramFixture.h"

#include "alignment/RouteSettings.h"
#include "app/DocumentFiles.h"
#include "app/EditState.h"
#include "app/FileHelpers.h"
#include "app/UnsavedParts.h"
#include "contour/ContourState.h"
#include "contour/ElevColorParams.h"
#include "app/BackupSettings.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/FsTestSwitches.h"
#include "render/ColorTable.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"
#include "sections/SectionState.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/Utf8.h"
#include "ui/BackupMsg.h"
#include "ui/DisplayPreferences.h"
#include "ui/MainColorSet.h"
#include "ui/PreferenceDlg.h"
#include "ui/ScreenInfoDlg.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace {

int g_Paints = 0;
void CountPaint() { ++g_Paints; }

class SettingsCommandsTest : public ProgramTest {
protected:
    void TearDown() override
    {
        g_AfterMainViewPaint = nullptr;
        ProgramTest::TearDown();
    }
    CPreferenceDlg* Window() { return PreferenceWindow(); }
    DialogDriver Page(CWnd& page) { return DialogDriver(ui, page.m_hWnd); }
    bool SettingRuns() { return g_MainView->m_Modes.HasMode(MODE_SETTING); }
    // The backup page's read button, pressed as the program would (the page is never shown).
    void PressReadBackup()
    {
        DialogDriver page = Page(Window()->m_BackupPage);
        SendMessage(page.Handle(), WM_COMMAND, MAKEWPARAM(1033, BN_CLICKED), reinterpret_cast<LPARAM>(page.Item(1033)));
        ui.Pump();
    }
    // The reminder's backup button (一時ファイルに保存), pressed.
    void BackUpFromTheReminder()
    {
        new CBackupMsg(g_MainFrame);
        ASSERT_NE(g_BackupMsg, nullptr);
        DialogDriver(ui, g_BackupMsg->m_hWnd).Click(1749);
    }
    // What a backup into the work folder adds to the title of the document open
    // now, for the user the test runs as (a dot and eight hex digits).
    std::string BackupTag()
    {
        return WorkFolderBackupName("", g_MainDoc->GetPathName(), DefaultBackupFolder().c_str());
    }
    // Focus on a field, then away from it: its kill-focus handler runs.
    void Leave(DialogDriver& d, int id, int next)
    {
        UserInputFocus(d.Item(id));
        UserInputFocus(d.Item(next));
        ui.Pump();
    }
};

std::string FirstLine(const std::string& path)
{
    const std::string bytes = ReadFileBytes(path);
    return bytes.substr(0, bytes.find_first_of("\r\n"));
}

} // namespace

TEST_F(SettingsCommandsTest, SettingsCommandOpensTheWindowBoundToItsModeAndClosesIt)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    Command(ID_SETTINGS);
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(SettingRuns());
    EXPECT_EQ(ui.QueryCmdUI(g_MainFrame, ID_SETTINGS).checked, 1);
    DialogDriver window(ui, Window()->m_hWnd);
    EXPECT_EQ(window.Caption(), U8(u8"設定"));
    CListBoxST& list = Window()->m_PageList;
    ASSERT_EQ(list.GetCount(), 2);
    CString text;
    list.GetText(1, text);
    EXPECT_EQ(Cp932ToUtf8(std::string(text)), U8(u8" 色設定　　"));
    EXPECT_EQ(list.GetImage(0), 0);
    EXPECT_EQ(list.GetImage(1), 2);
    EXPECT_TRUE(Window()->m_ParamPage.IsWindowVisible());
    EXPECT_FALSE(Window()->m_ColorPage.IsWindowVisible());
    EXPECT_FALSE(Window()->m_BackupPage.IsWindowVisible());
    // The pages lie side by side with the list, inside the window.
    CRect listRect, pageRect, windowRect;
    list.GetWindowRect(&listRect);
    Window()->m_ParamPage.GetWindowRect(&pageRect);
    Window()->GetWindowRect(&windowRect);
    EXPECT_LT(listRect.right, pageRect.left);
    EXPECT_LE(pageRect.right, windowRect.right);
    // A click on the second row shows the colour page.
    UserInputMouse(list.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, 10, list.GetItemHeight(0) + 3);
    ui.Pump();
    EXPECT_TRUE(Window()->m_ColorPage.IsWindowVisible());
    EXPECT_FALSE(Window()->m_ParamPage.IsWindowVisible());

    // The command again ends the mode, which closes the window.
    Command(ID_SETTINGS);
    EXPECT_EQ(g_PreferenceDlg, nullptr);
    EXPECT_FALSE(SettingRuns());
    EXPECT_EQ(ui.QueryCmdUI(g_MainFrame, ID_SETTINGS).checked, 0);
    // Open again, closed by its own button: the mode ends with it.
    Command(ID_SETTINGS);
    ASSERT_NE(Window(), nullptr);
    DialogDriver(ui, Window()->m_hWnd).Click(8);
    EXPECT_EQ(g_PreferenceDlg, nullptr);
    EXPECT_FALSE(SettingRuns());
}

TEST_F(SettingsCommandsTest, ReminderWaitsWhileOpenAndTheParameterFileKeepsTheRealSetting)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    g_BackupPrompt = 1;
    g_BackupInterval = 15;
    Command(ID_SETTINGS);
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(g_BackupPrompt, 0);
    DialogDriver backup = Page(Window()->m_BackupPage);
    EXPECT_EQ(backup.Check(1076), BST_CHECKED);
    EXPECT_EQ(backup.Text(1345), " 15");
    // The reminder's backup writes the parameter file meanwhile: it records the reminder on.
    BackUpFromTheReminder();
    EXPECT_EQ(FirstLine(g_ParamFilePath), "1");
    // Unticked on the page: the file records it off, the flag comes back off.
    SendMessage(backup.Item(1076), BM_CLICK, 0, 0);
    ui.Pump();
    EXPECT_FALSE(backup.IsEnabled(1345));
    EXPECT_EQ(WriteBackupSettings(), -1);
    EXPECT_EQ(FirstLine(g_ParamFilePath), "0");
    // A disk that fills while they are written: 0, and the settings file stays whole.
    const std::string held = ReadFileBytes(g_ParamFilePath);
    SimulateDiskFull(true);
    EXPECT_EQ(WriteBackupSettings(), 0);
    SimulateDiskFull(false);
    EXPECT_EQ(ReadFileBytes(g_ParamFilePath), held);
    SendMessage(backup.Item(1076), BM_CLICK, 0, 0);
    ui.Pump();
    Command(ID_SETTINGS);
    EXPECT_EQ(g_BackupPrompt, 1);
    EXPECT_EQ(g_BackupInterval, 15);
}

TEST_F(SettingsCommandsTest, BackupFileNameFollowsTheFlagAndTheDocument)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    const std::string userFolder = DefaultBackupFolder();
    std::string work = g_WorkFolder;
    ASSERT_FALSE(work.empty());
    if (work.back() != '/') work += '/';
    const std::string tag = BackupTag();
    ASSERT_EQ(tag.size(), 9u);
    // The parameter file keeps a backup path of 258 bytes at most.
    const std::string atLimit(BACKUP_FILE_PATH_MAX - work.size() - tag.size() - 4, 'L');
    const std::string overLimit = atLimit + "L";
    struct Case {
        const char* name;
        uint8_t toWorkFolder;
        std::string title;
        std::string expected;   // empty: there is no backup path
    };
    const Case cases[] = {
        {"work folder and the document's title", 1, "A.RND", work + "A.RND" + tag + ".$BK"},
        {"own folder, fixed name", 0, "A.RND", userFolder + "Terrava_backup.$BK"},
        {"a title ending in .$BK gets no second one", 1, "B.$BK", work + "B" + tag + ".$BK"},
        {"the same in lower case does", 1, "C.$bk", work + "C.$bk" + tag + ".$BK"},
        {"a path at the limit of the parameter file", 1, atLimit, work + atLimit + tag + ".$BK"},
        {"a path longer is none", 1, overLimit, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_BackupToWorkFolder = c.toWorkFolder;
        g_MainDoc->CDocument::SetTitle(c.title.c_str());   // the title as it stands, no program prefix
        Command(ID_SETTINGS);
        ASSERT_NE(Window(), nullptr);
        EXPECT_EQ(std::string(g_BackupFilePath), c.expected);
        EXPECT_EQ(Page(Window()->m_BackupPage).Text(1322), c.expected);
        Command(ID_SETTINGS);
    }
    // Without a path the parameter file can keep, the reminder's backup names the
    // limit and writes nothing (never a file of another document's name).
    const std::string before = ReadFileBytes(g_ParamFilePath);
    ui.ClearMessageBoxes();
    BackUpFromTheReminder();
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"設定ファイルに記録できる 258 バイトを超える")), std::string::npos)
        << ui.MessageBoxes()[0].text;
    EXPECT_EQ(ReadFileBytes(g_ParamFilePath), before);
    EXPECT_FALSE(std::filesystem::exists(work + overLimit + tag + ".$BK"));
}

TEST_F(SettingsCommandsTest, ColorPageEditsTheDisplayColours)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    Command(ID_SETTINGS);
    ASSERT_NE(Window(), nullptr);
    DialogDriver(ui, Window()->m_hWnd).Select(1545, 1);
    DialogDriver page = Page(Window()->m_ColorPage);
    auto rgb = [](int entry) { return RGB(g_Palette[entry].red, g_Palette[entry].green, g_Palette[entry].blue); };

    ui.NextColor(RGB(1, 2, 3));
    page.MouseClick(1817);                      // ランダム点, the third swatch: entry 25
    EXPECT_EQ(rgb(PAL_RND_WORK), RGB(1, 2, 3));
    ui.NextColor(RGB(4, 5, 6));
    page.MouseClick(1826);                      // DXF colour 15: entry 75
    EXPECT_EQ(rgb(75), RGB(4, 5, 6));
    ui.NextColorCancel();
    page.MouseClick(1830);                      // cancelled: entry 40 as it was
    // Between two swatches: no chooser (none is queued; the kit would report one).
    const CRect a = Window()->m_ColorPage.SwatchRect(0), b = Window()->m_ColorPage.SwatchRect(1);
    page.MouseClick(0, (a.right + b.left) / 2, a.CenterPoint().y);

    const stPaletteEntry clear = g_Palette[PAL_MONO_CLEAR], set = g_Palette[PAL_MONO_SET];
    page.Click(1724);
    EXPECT_EQ(std::memcmp(&g_Palette[PAL_MONO_CLEAR], &set, sizeof(set)), 0);
    page.Click(1724);
    EXPECT_EQ(std::memcmp(&g_Palette[PAL_MONO_CLEAR], &clear, sizeof(clear)), 0);
    EXPECT_EQ(std::memcmp(&g_Palette[PAL_MONO_SET], &set, sizeof(set)), 0);

    page.Click(1198);
    stPaletteEntry defaults[PALETTE_SIZE] = {};
    SetDefaultDisplayColors(defaults);
    EXPECT_EQ(std::memcmp(&g_Palette[PAL_RND_WORK], &defaults[PAL_RND_WORK], sizeof(stPaletteEntry)), 0);
    EXPECT_EQ(g_DisplayPixelColors[PAL_RND_WORK] & 0xFFFFFF,
              (uint32_t{defaults[PAL_RND_WORK].red} << 16) | (uint32_t{defaults[PAL_RND_WORK].green} << 8) |
                  defaults[PAL_RND_WORK].blue);
    Command(ID_SETTINGS);
}

// 色設定: the colour window lives as long as mode 58; the command, its own
// button and the start of another tool each end both.
TEST_F(SettingsCommandsTest, ColorWindowIsBoundToItsMode)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    auto colorRuns = [] { return g_MainView->m_Modes.HasMode(MODE_MAIN_COLOR_SET); };
    g_EditOp = 3;
    g_RndEditMode = 2;
    Command(ID_MAIN_COLOR_SET);
    ASSERT_NE(g_ColorDialog, nullptr);
    EXPECT_TRUE(colorRuns());
    EXPECT_EQ(ui.QueryCmdUI(g_MainFrame, ID_MAIN_COLOR_SET).checked, 1);
    EXPECT_EQ(g_EditOp, 0);
    EXPECT_EQ(g_RndEditMode, 0);
    DialogDriver window(ui, g_ColorDialog->m_hWnd);
    EXPECT_EQ(window.Caption(), U8(u8"色設定"));

    // The swatches and buttons are the colour page's (tested above); here they are wired.
    const stPaletteEntry set = g_Palette[PAL_MONO_SET];
    window.Click(1724);
    EXPECT_EQ(std::memcmp(&g_Palette[PAL_MONO_CLEAR], &set, sizeof(set)), 0);
    ui.NextColor(RGB(7, 8, 9));
    window.MouseClick(1826);                    // DXF colour 15: entry 75
    EXPECT_EQ(RGB(g_Palette[75].red, g_Palette[75].green, g_Palette[75].blue), RGB(7, 8, 9));

    Command(ID_MAIN_COLOR_SET);                 // the command again ends the mode and the window
    EXPECT_EQ(g_ColorDialog, nullptr);
    EXPECT_FALSE(colorRuns());
    EXPECT_EQ(ui.QueryCmdUI(g_MainFrame, ID_MAIN_COLOR_SET).checked, 0);

    Command(ID_MAIN_COLOR_SET);
    ASSERT_NE(g_ColorDialog, nullptr);
    DialogDriver(ui, g_ColorDialog->m_hWnd).Click(1453);   // 閉じる
    EXPECT_EQ(g_ColorDialog, nullptr);
    EXPECT_FALSE(colorRuns());

    Command(ID_MAIN_COLOR_SET);
    ASSERT_NE(g_ColorDialog, nullptr);
    Command(ID_SETTINGS);                       // another tool closes the window
    EXPECT_EQ(g_ColorDialog, nullptr);
    EXPECT_FALSE(colorRuns());
    EXPECT_TRUE(SettingRuns());
    Command(ID_SETTINGS);
}

TEST_F(SettingsCommandsTest, ParameterPageWritesItsGlobalsWithinTheirRanges)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    g_RndDotSize = 0;
    g_SampleOnIpInput = 1;
    g_ElevDecimals = 2;
    g_View3D = 0;
    Command(ID_SETTINGS);
    ASSERT_NE(Window(), nullptr);
    DialogDriver page = Page(Window()->m_ParamPage);
    // Code 0 is the 4-dot item; items 0 to 2 are codes 1 to 3.
    EXPECT_EQ(static_cast<int>(SendMessage(page.Item(1206), CB_GETCURSEL, 0, 0)), 3);
    page.Select(1206, 0);
    EXPECT_EQ(g_RndDotSize, 1);
    page.Select(1206, 3);
    EXPECT_EQ(g_RndDotSize, 0);
    page.Select(1201, 0);
    EXPECT_EQ(g_ElevDecimals, 0);
    // Every opening turns the IP preview off.
    EXPECT_EQ(g_SampleOnIpInput, 0);
    EXPECT_FALSE(page.IsVisible(1087));
    page.Click(1085);
    EXPECT_EQ(g_SampleOnIpInput, 0);
    EXPECT_EQ(page.Text(1088), U8(u8"表示"));

    struct Case {
        const char* name;
        int id;
        std::string typed;
        std::string shown;
        std::function<double()> global;
        double value;
    };
    const Case cases[] = {
        // The fields show values as the numeric edit formats them (a sign place, trailing zeros trimmed).
        {"cursor step 0", 1280, "0", " 1", [] { return g_CursorMoveRatio; }, 0.01},
        {"cursor step 150", 1280, "150", " 100", [] { return g_CursorMoveRatio; }, 1.0},
        {"azimuth 400", 1011, "400", " 359.9", [] { return g_ViewAzimuth; }, 359.9 * g_DegToRad},
        {"tilt -120", 1012, "-120", " -90", [] { return g_ViewElevation; }, -90 * g_DegToRad},
        {"extraction width 20", 1320, "20", " 10", [] { return g_ExtractWidth; }, 10.0},
        {"label size 0", 1321, "0", " 0.1", [] { return g_LabelTextSize; }, 0.1},
    };
    g_Paints = 0;
    g_AfterMainViewPaint = CountPaint;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page.SetText(c.id, c.typed);
        Leave(page, c.id, 1321 == c.id ? 1320 : 1321);
        EXPECT_EQ(page.Text(c.id), c.shown);
        EXPECT_NEAR(c.global(), c.value, 1e-12);
    }
    // The angles in the plan view draw nothing.
    EXPECT_EQ(g_Paints, 0);
    Command(ID_SETTINGS);
}

TEST_F(SettingsCommandsTest, ParameterFieldsLeftAsShownKeepTheirValuesAndTypedDecimalsStay)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    g_View3D = 1;
    g_CursorMoveRatio = 0.125;
    g_ViewAzimuth = 12.3456789 * g_DegToRad;
    g_ViewElevation = -35.4321 * g_DegToRad;
    g_ExtractWidth = 1.23456;
    g_LabelTextSize = 15.4321;
    const double azimuth = g_ViewAzimuth, tilt = g_ViewElevation;
    Command(ID_SETTINGS);
    ASSERT_NE(Window(), nullptr);
    DialogDriver page = Page(Window()->m_ParamPage);
    EXPECT_EQ(page.Text(1011), " 12.3");
    for (int id : {1280, 1011, 1012, 1320, 1321}) Leave(page, id, id == 1321 ? 1320 : 1321);
    page.Click(1085);   // own sections: the page reads its switches back
    EXPECT_EQ(g_CursorMoveRatio, 0.125);
    EXPECT_EQ(g_ViewAzimuth, azimuth);
    EXPECT_EQ(g_ViewElevation, tilt);
    EXPECT_EQ(g_ExtractWidth, 1.23456);
    EXPECT_EQ(g_LabelTextSize, 15.4321);

    // A width typed with more decimals than the field shows is kept as typed,
    // however often the field is passed through afterwards.
    page.SetText(1320, "2.345678");
    Leave(page, 1320, 1321);
    EXPECT_EQ(page.Text(1320), " 2.35");
    Leave(page, 1320, 1321);
    EXPECT_EQ(g_ExtractWidth, 2.345678);
    Command(ID_SETTINGS);
}

TEST_F(SettingsCommandsTest, WheelOnTheAnglesRedrawsOnceAfterTheLastNotch)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    g_ViewAzimuth = 358.0 * g_DegToRad;
    Command(ID_SETTINGS);
    ASSERT_NE(Window(), nullptr);
    CPrefParamForm& form = Window()->m_ParamPage;
    DialogDriver page = Page(form);
    const HWND azimuth = page.Item(1011);
    UserInputFocus(azimuth);
    ui.Pump();
    RECT r;
    GetWindowRect(azimuth, &r);
    auto notch = [&] {
        UserInputWheel(azimuth, WHEEL_DELTA, 0, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ui.Pump();
    };
    g_Paints = 0;
    g_AfterMainViewPaint = CountPaint;
    notch();
    EXPECT_EQ(page.Text(1011), " 359");
    EXPECT_NEAR(g_ViewAzimuth, 359.0 * g_DegToRad, 1e-12);   // the value the field shows
    UINT period = 0;
    EXPECT_TRUE(ui.IsTimerArmed(form.m_hWnd, PREF_TIMER_REDRAW, &period));
    EXPECT_EQ(period, PREF_REDRAW_DELAY_MS);
    ui.AdvanceClock(150);
    notch();   // past 359.9: round to 0
    EXPECT_EQ(page.Text(1011), " 0");
    EXPECT_EQ(g_ViewAzimuth, 0.0);
    ui.AdvanceClock(150);
    notch();
    ui.AdvanceClock(150);
    EXPECT_EQ(g_Paints, 0);   // the timer restarts with every notch
    ui.AdvanceClock(60);
    EXPECT_EQ(g_Paints, 1);
    EXPECT_FALSE(ui.IsTimerArmed(form.m_hWnd, PREF_TIMER_REDRAW));
    ui.AdvanceClock(1000);
    EXPECT_EQ(g_Paints, 1);
    Command(ID_SETTINGS);
}

// A backup into the work folder is named after the document backed up, though the
// preferences window last named it after another: the other's backup stays.
TEST_F(SettingsCommandsTest, ABackupIntoTheWorkFolderIsNamedAfterTheDocumentItHolds)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    std::string work = g_WorkFolder;
    if (work.back() != '/') work += '/';
    g_BackupToWorkFolder = 1;
    const std::string a = work + "A.RND" + BackupTag() + ".$BK", b = work + "B.RND" + BackupTag() + ".$BK";
    g_MainDoc->CDocument::SetTitle("A.RND");
    Command(ID_SETTINGS);
    ASSERT_NE(Window(), nullptr);
    Command(ID_SETTINGS);
    ASSERT_EQ(std::string(g_BackupFilePath), a);
    ASSERT_TRUE(WriteFileBytes(a, "the backup of A"));

    g_MainDoc->CDocument::SetTitle("B.RND");
    ui.ClearMessageBoxes();
    BackUpFromTheReminder();
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_EQ(ReadFileBytes(a), "the backup of A");
    EXPECT_TRUE(std::filesystem::exists(b));
    EXPECT_EQ(std::string(g_BackupFilePath), b);
    std::filesystem::remove(a);
    std::filesystem::remove(b);
}

// Documents of one title backed up into one shared work folder (from two
// folders, or by two users with their own data folders) each keep their own
// backup; the same document of the same user backs up under the same name
// again, and the backup page reads back what the reminder wrote.
TEST_F(SettingsCommandsTest, DocumentsOfOneTitleKeepTheirOwnBackupsInASharedWorkFolder)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    g_BackupToWorkFolder = 1;
    std::string work = g_WorkFolder;
    if (work.back() != '/') work += '/';
    const std::string other = data.File("other");
    ASSERT_TRUE(std::filesystem::create_directory(other));
    struct Case {
        const char* name;
        std::string document;   // its full path; the title is the same for all
        std::string userData;   // XDG_DATA_HOME: whose backup it is
    };
    const std::string me = std::getenv("XDG_DATA_HOME");
    const Case cases[] = {
        {"a document in the data folder", data.File("site.RND"), me},
        {"one of that title in another folder", other + "/site.RND", me},
        {"the first document, another user", data.File("site.RND"), data.File("second-user")},
    };
    std::vector<std::string> backups;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv user("XDG_DATA_HOME", c.userData.c_str());
        g_MainDoc->CDocument::SetPathName(c.document.c_str(), FALSE);
        g_MainDoc->CDocument::SetTitle("site.RND");
        ui.ClearMessageBoxes();
        BackUpFromTheReminder();
        EXPECT_TRUE(ui.MessageBoxes().empty());
        const std::string path = g_BackupFilePath;
        EXPECT_EQ(path.rfind(work + "site.RND", 0), 0u) << path;
        EXPECT_EQ(path.substr(path.size() - 4), ".$BK");
        EXPECT_TRUE(std::find(backups.begin(), backups.end(), path) == backups.end()) << path;
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
        backups.push_back(path);
    }
    for (const std::string& b : backups) EXPECT_TRUE(std::filesystem::exists(b)) << b;
    // The same document of the same user again: its own backup is replaced.
    g_MainDoc->CDocument::SetPathName(cases[0].document.c_str(), FALSE);
    g_MainDoc->CDocument::SetTitle("site.RND");
    BackUpFromTheReminder();
    EXPECT_EQ(std::string(g_BackupFilePath), backups[0]);
    // The backup page reads it back.
    Command(ID_SETTINGS);
    ASSERT_NE(Window(), nullptr);
    ui.ClearMessageBoxes();
    ui.NextFileDialog({backups[1]});
    PressReadBackup();
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_EQ(g_RndCount, DEMO_POINTS);
    Command(ID_SETTINGS);
    for (const std::string& b : backups) std::filesystem::remove(b);
}

TEST_F(SettingsCommandsTest, ABackupThatCannotBeWrittenNamesItsFileAndWhyAndKeepsTheOldOne)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    const std::string work = g_WorkFolder;
    const std::string kept = data.File("kept" + BackupTag() + ".$BK");
    ASSERT_TRUE(WriteFileBytes(kept, "the backup before"));
    g_BackupToWorkFolder = 1;
    struct Case {
        const char* name;
        std::string folder;   // the work folder the backup goes to
        const char* title;
        bool diskFull;
        const char8_t* why;   // in the message after the file's name
    };
    const Case cases[] = {
        {"its folder is gone", data.File("gone") + "/", "site", false, u8"に保存できませんでした。"},
        {"the disk is full", data.File(""), "kept", true, u8"書き込めませんでした"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::snprintf(g_WorkFolder, MAX_PATH, "%s", c.folder.c_str());
        g_MainDoc->CDocument::SetTitle(c.title);
        const std::string path = c.folder + c.title + BackupTag() + ".$BK";
        ui.ClearMessageBoxes();
        new CBackupMsg(g_MainFrame);
        ASSERT_NE(g_BackupMsg, nullptr);
        SimulateDiskFull(c.diskFull);
        DialogDriver(ui, g_BackupMsg->m_hWnd).Click(1749);
        SimulateDiskFull(false);
        ASSERT_FALSE(ui.MessageBoxes().empty());
        const std::string& text = ui.MessageBoxes()[0].text;
        EXPECT_NE(text.find(path), std::string::npos) << text;
        EXPECT_NE(text.find(U8(c.why)), std::string::npos) << text;
    }
    std::snprintf(g_WorkFolder, MAX_PATH, "%s", work.c_str());
    EXPECT_EQ(ReadFileBytes(kept), "the backup before");
}

TEST_F(SettingsCommandsTest, BackupThatCannotBeReadChangesNothing)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    Command(ID_SETTINGS);
    ASSERT_NE(Window(), nullptr);
    const int32_t count = g_RndCount;
    ASSERT_TRUE(WriteFileBytes(data.File("broken.$BK"), "not a snapshot"));
    ui.NextFileDialog({data.File("broken.$BK")});
    // The page is never shown: its button is pressed as the program would.
    PressReadBackup();
    ASSERT_FALSE(ui.MessageBoxes().empty());
    EXPECT_EQ(ui.MessageBoxes().back().text, U8(u8"一時ファイルが読み込みできません。"));
    EXPECT_EQ(g_RndCount, count);
    ASSERT_FALSE(ui.FileDialogs().empty());
    EXPECT_EQ(ui.FileDialogs().back().title, "BackUp Files");
    Command(ID_SETTINGS);
}

TEST_F(SettingsCommandsTest, BackupReadReplacesTheDataAndResetsTheDisplay)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    const std::string snapshot = data.File("demo.$BK");
    ASSERT_EQ(WriteVewFile(kfopen(snapshot.c_str(), "wb"), snapshot.c_str()), 0);
    // What the data before had switched on or moved.
    g_ShowGrid = 1;
    g_ShowPointNames = 1;
    g_ShowElevations = 1;
    g_ShowElevColor = 1;
    g_ElevColorParams.ColorScheme = 2;
    g_ElevColorParams.Shading = 0;
    g_ViewElevation = -1.0;
    g_DataModified = 0;
    Command(ID_SETTINGS);
    ASSERT_NE(Window(), nullptr);
    DialogDriver page = Page(Window()->m_BackupPage);
    ui.NextFileDialog({snapshot});
    PressReadBackup();
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_EQ(g_RndCount, DEMO_POINTS);
    for (int32_t on : {g_ShowGrid, g_ShowPointNames, g_ShowElevations, g_ShowElevColor}) EXPECT_EQ(on, 0);
    EXPECT_EQ(g_ElevColorParams.ColorScheme, 0);
    EXPECT_EQ(g_ElevColorParams.Shading, 1);
    EXPECT_EQ(g_ViewElevation, VIEW_START_ELEVATION);
    EXPECT_EQ(g_DataModified, -1);
    // With points in, the button stays off while the window lives.
    EXPECT_FALSE(page.IsEnabled(1033));
    Command(ID_SETTINGS);
}

// The ground a backup brings back is not the ground the contours held or saved
// with the data set were traced on: none of them stays with it.
TEST_F(SettingsCommandsTest, ABackupReadLeavesNoContoursOfTheGroundItReplaced)
{
    const std::string path = CopyDemo();
    ASSERT_TRUE(Start({path.c_str()}));
    const std::string snapshot = data.File("demo.$BK");
    ASSERT_EQ(WriteVewFile(kfopen(snapshot.c_str(), "wb"), snapshot.c_str()), 0);
    // Contour files saved with the set, and slice contours held, of the ground before.
    for (const char* ext : {".CT1", ".CT2"}) ASSERT_TRUE(WriteFileBytes(data.File(std::string("site") + ext), "contours"));
    g_SliceContourValid = -1;
    g_ShowSliceContours = -1;
    MarkUnmodified(DATA_PARTS_ALL);
    Command(ID_SETTINGS);
    ASSERT_NE(Window(), nullptr);
    ui.NextFileDialog({snapshot});
    PressReadBackup();
    Command(ID_SETTINGS);
    EXPECT_EQ(g_SliceContourValid, 0);
    EXPECT_EQ(g_ShowSliceContours, 0);
    // The save of the set (over contour files it did not read: asked, Yes) takes them away.
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDYES});
    Command(ID_FILE_SAVE);
    EXPECT_FALSE(g_MainDoc->IsModified());
    for (const char* ext : {".CT1", ".CT2"}) EXPECT_FALSE(std::filesystem::exists(data.File(std::string("site") + ext))) << ext;
}

TEST_F(SettingsCommandsTest, BackupReadAsksBeforeItReplacesUnsavedPoints)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    const std::string snapshot = data.File("demo.$BK");
    ASSERT_EQ(WriteVewFile(kfopen(snapshot.c_str(), "wb"), snapshot.c_str()), 0);
    // A point moved since and not saved.
    g_RndPoints[1].Z += 5.0;
    const double moved = g_RndPoints[1].Z;
    MarkUnmodified(DATA_PARTS_ALL);
    MarkModified(DATA_PART_POINTS);
    Command(ID_SETTINGS);
    ASSERT_NE(Window(), nullptr);
    const size_t dialogs = ui.FileDialogs().size();
    ui.ClearMessageBoxes();
    // Cancel at the save question: no file is chosen, the points stay as edited.
    ui.AnswerMessageBoxes({IDCANCEL});
    ui.NextFileDialog({snapshot});
    PressReadBackup();
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"保存されていないデータ: ")), std::string::npos);
    EXPECT_EQ(ui.FileDialogs().size(), dialogs);
    EXPECT_EQ(g_RndPoints[1].Z, moved);
    EXPECT_EQ(ModifiedParts(), DATA_PART_POINTS);
    // No at the question: the backup replaces the points.
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDNO});
    PressReadBackup();
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(g_RndPoints[1].Z, moved - 5.0);
    MarkUnmodified(DATA_PARTS_ALL);
    Command(ID_SETTINGS);
}

// ---- Display information ---------------------------------------------------------------------------

namespace {

class ScreenInfoTest : public ProgramTest {
protected:
    void Open()
    {
        ASSERT_TRUE(Start({CopyDemo().c_str()}));
        g_View3D = 0;
        Command(ID_SCREEN_INFO);
        ASSERT_NE(g_ScreenInfoDlg, nullptr);
    }
    DialogDriver Window() { return DialogDriver(ui, g_ScreenInfoDlg->m_hWnd); }
    // The view drawn again (the window refreshes after the paint).
    void Repaint()
    {
        g_MainView->InvalidateRect(nullptr, FALSE);
        g_MainView->UpdateWindow();
        ui.Pump();
    }
};

} // namespace

TEST_F(ScreenInfoTest, ListFollowsTheViewAndTheCommandClosesIt)
{
    Open();
    DialogDriver w = Window();
    EXPECT_EQ(w.Caption(), U8(u8"  表示情報"));
    ASSERT_EQ(w.ListRowCount(1545), 3);
    EXPECT_EQ(w.ListText(1545, 2, 0), U8(u8"スケール"));
    char scale[32];
    std::snprintf(scale, sizeof(scale), "%.5f", g_ViewScale);
    EXPECT_EQ(w.ListText(1545, 2, 1), scale);
    EXPECT_FALSE(w.IsVisible(1322));
    g_View3D = 1;
    Repaint();
    ASSERT_EQ(w.ListRowCount(1545), 6);
    EXPECT_EQ(w.ListText(1545, 5, 0), U8(u8"目標点高度"));
    EXPECT_TRUE(w.IsVisible(1324));
    EXPECT_EQ(w.Text(1831), U8(u8"目標点高度"));
    g_View3D = 0;
    Repaint();
    EXPECT_EQ(w.ListRowCount(1545), 3);
    Command(ID_SCREEN_INFO);
    EXPECT_EQ(g_ScreenInfoDlg, nullptr);
}

TEST_F(ScreenInfoTest, CopyInThreeDPasteInThePlanAndApplyRestoresTheView)
{
    Open();
    g_View3D = 1;
    Repaint();
    const double x = g_ViewCenterX, y = g_ViewCenterY, scale = g_ViewScale, azimuth = g_ViewAzimuth;
    Window().Click(1048);
    const std::string copied = Cp932ToUtf8(ui.ClipboardText());
    // Values, the document's title, then the rows with a tab.
    EXPECT_EQ(std::count(copied.begin(), copied.end(), '\n'), 8);
    const std::string first = copied.substr(0, copied.find('\n'));
    EXPECT_EQ(std::count(first.begin(), first.end(), ','), 5);
    EXPECT_NE(copied.find(U8(u8"方位角\t")), std::string::npos);

    g_View3D = 0;
    g_ViewCenterX += 500;
    g_ViewCenterY -= 300;
    g_ViewScale *= 3;
    g_ViewAzimuth = 0.25;
    Repaint();
    Window().Click(1052);   // paste: all six fields, the hidden ones too
    EXPECT_FALSE(Window().Text(1323).empty());
    Window().Click(IDOK);   // 適 用: the plan view takes the centre and the scale only
    EXPECT_NEAR(g_ViewCenterX, x, 1e-3);
    EXPECT_NEAR(g_ViewCenterY, y, 1e-3);
    EXPECT_NEAR(g_ViewScale, scale, 1e-5);
    EXPECT_EQ(g_ViewAzimuth, 0.25);
    (void)azimuth;
}

TEST_F(ScreenInfoTest, PasteTakesTheFirstLineSkipsEmptyPiecesAndReadsAtMost1023Bytes)
{
    Open();
    struct Case {
        const char* name;
        std::string clipboard;
        std::vector<std::string> fields;   // 1314, 1320, 1321 afterwards
    };
    const Case cases[] = {
        {"two commas in a row", "100.0,,200.0\n", {"100.0", "200.0", "keep"}},
        {"blank lines and blanks first", "\r\n  \n 1,2,3,4,5,6,7\nnext", {"1", "2", "3"}},
        {"only blanks: nothing", " \t\r\n ", {"keep", "keep", "keep"}},
        {"cut at 1023 bytes", std::string(1019, ' ') + "5,6,7,8", {"5", "6", "keep"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogDriver w = Window();
        for (int id : {1314, 1320, 1321}) w.SetText(id, "keep");
        ui.ClipboardSet(c.clipboard);
        w.Click(1052);
        EXPECT_EQ(w.Text(1314), c.fields[0]);
        EXPECT_EQ(w.Text(1320), c.fields[1]);
        EXPECT_EQ(w.Text(1321), c.fields[2]);
    }
    EXPECT_EQ(SplitViewInfoLine("a,b,,c"), (std::vector<CString>{"a", "b", "c"}));
}

TEST_F(ScreenInfoTest, ApplyRefusesEmptyFieldsAndScalesTheViewCannotTakeAndClampsTheAngles)
{
    Open();
    const double x = g_ViewCenterX, scale = g_ViewScale;
    DialogDriver w = Window();
    w.Click(1055);   // the listed values into the fields
    for (const char* bad : {"0", "-5", "abc", ""}) {
        SCOPED_TRACE(bad);
        ui.ClearMessageBoxes();
        w.SetText(1314, "1234.5");
        w.SetText(1321, bad);
        w.Click(IDOK);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, *bad ? U8(u8"スケールには0より大きい数値を入力してください。")
                                                  : U8(u8"空の入力欄があります。"));
        EXPECT_EQ(g_ViewCenterX, x);
        EXPECT_EQ(g_ViewScale, scale);
    }
    // In 3D the angles are kept within the preferences' ranges and the height is requested.
    g_View3D = 1;
    Repaint();
    w.Click(1055);
    w.SetText(1322, "400");
    w.SetText(1323, "-120");
    w.SetText(1324, "55.5");
    w.Click(IDOK);
    EXPECT_NEAR(g_ViewAzimuth, 359.9 * g_DegToRad, 1e-12);
    EXPECT_NEAR(g_ViewElevation, -90 * g_DegToRad, 1e-12);
    // The redraw's 3D set-up took the requested height instead of computing one.
    EXPECT_EQ(g_ViewRequestPending, 0);
    EXPECT_EQ(g_RequestedTargetZ, 55.5);
    EXPECT_EQ(g_ViewProj.targetZ, 55.5);
    EXPECT_EQ(Window().ListText(1545, 5, 1), "55.50000");
    g_View3D = 0;
}
