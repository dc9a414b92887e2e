// Text flags in the running program on the demo site (plan view, no TIN): the
// ".TFG" beside the data and the program folder's "DATA1.TFG" are read, the
// show switch, the window with mode 43 (add, edit by drag, delete by two
// clicks, the edits' rules, the table limit, the save question) and the plain
// mode's pick.

#include "tests/frame/ProgramFixture.h"

#include "background/BackImage.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "platform/fs/FsTestSwitches.h"
#include "render/Picking.h"
#include "render/ViewProjection.h"
#include "tests/support/BadFields.h"
#include "tests/support/Utf8.h"
#include "tools/TextFlagDlg.h"
#include "tools/TextFlags.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int IDC_ADD = 1653, IDC_EDIT = 1668, IDC_DELETE = 1667, IDC_CLOSE = 1189;
constexpr int IDC_ALL_LEADERS = 1402, IDC_LABEL = 1433, IDC_LINK = 1438, IDC_X = 1443, IDC_Y = 1446, IDC_Z = 1448;
constexpr int IDC_SIZE_PIXELS = 1364, IDC_REGISTER = 1765, IDC_CANCEL_EDIT = 1072, IDC_SAVE_TABLE = 1747;
constexpr int IDC_READ_TABLE = 1712, IDC_LEADER = 1444;
constexpr char TWO_FLAGS[] = "16777215,65535,65280,16711935 *14 *17 *20\n"
                             "%.3f,%.3f,5,50,1,1,A,\n"
                             "%.3f,%.3f,7,50,2,2,B,report.pdf\n";

class TextFlagWindowTest : public ProgramTest {
protected:
    void TearDown() override
    {
        if (g_TextFlagDlg) {   // a window with changes asks to save them as it goes
            ui.AnswerMessageBoxes({IDNO});
            g_TextFlagDlg->DestroyWindow();
        }
        g_TextFlagCount = 0;
        g_TextFlagsModified = false;
        g_SelectedTextFlag = 0;
        g_TextFlagSizes[1] = 14;
        ProgramTest::TearDown();
    }
    CEventModeParent* Modes() { return MainModeHolder(); }
    DialogDriver Window() { return DialogDriver(ui, g_TextFlagDlg ? g_TextFlagDlg->GetSafeHwnd() : nullptr); }
    CTextFlg* Flags() { return dynamic_cast<CTextFlg*>(g_TextFlagDlg); }

    // The demo site with two flags beside it, 40 pixels either side of the view centre.
    void StartWithFlags()
    {
        const std::string rnd = CopyDemo();
        ASSERT_TRUE(Start({rnd.c_str()}));
        g_View3D = 0;
        ASSERT_EQ(g_TextFlagCount, 0);
        const double step = 40 / g_ViewScale;
        char text[512];
        std::snprintf(text, sizeof(text), TWO_FLAGS, g_ViewCenterX, g_ViewCenterY - step, g_ViewCenterX,
                      g_ViewCenterY + step);
        ASSERT_TRUE(WriteFileBytes(data.File("site.TFG"), text));
        ReadTextFlagFile(data.File("site.TFG").c_str(), 0);
        ASSERT_EQ(g_TextFlagCount, 2);
        ui.Pump();
    }
    void OpenWindow(int operation)
    {
        Command(ID_TEXT_FLAGS);
        ASSERT_TRUE(Modes()->HasMode(MODE_TEXT_FLG));
        ASSERT_NE(Flags(), nullptr);
        if (operation) Window().Click(operation);
    }
    CPoint Screen(double X, double Y)
    {
        SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
        const double w[3] = {X, Y, 0};
        int x = 0, y = 0;
        ProjectPointXY(&g_ViewProj, w, &x, &y);
        return {x, y};
    }
    CPoint FlagAt(int i) { return Screen(g_TextFlags[i].x, g_TextFlags[i].y); }
    void Press(CPoint p, UINT keys = 0) { Modes()->OnLButtonDown(MK_LBUTTON | keys, p); }
    void Move(CPoint p, UINT keys = 0) { Modes()->OnMouseMove(MK_LBUTTON | keys, p); }
    void Release(CPoint p, UINT keys = 0) { Modes()->OnLButtonUp(keys, p); }
    void Click(CPoint p, UINT keys = 0)
    {
        Press(p, keys);
        Release(p, keys);
    }
    void Drag(CPoint from, CPoint to, UINT keys = 0)
    {
        Press(from, keys);
        Move(to, keys);
        Release(to, keys);
    }
    double Field(int id) { return std::atof(Window().Text(id).c_str()); }
};

} // namespace

TEST_F(TextFlagWindowTest, DataSetAndProgramFolderFlagsAreReadAndShown)
{
    const std::string rnd = CopyDemo();
    ASSERT_TRUE(WriteFileBytes(data.File("site.TFG"), "0,0,0,0\n1,2,3,50,1,1,Peak,\n"));
    ASSERT_TRUE(WriteFileBytes(programFolder.File("DATA1.TFG"), "0,0,0,0\n1,1,1\n2,2,2\n"));
    ASSERT_TRUE(Start({rnd.c_str()}));
    ASSERT_EQ(g_TextFlagCount, 1);
    EXPECT_STREQ(g_TextFlags[1].label, "Peak");
    EXPECT_TRUE(ui.MessageBoxes().empty());

    // 2391 flips the switch and is enabled only with flags.
    EXPECT_EQ(ui.QueryCmdUI(g_MainFrame, ID_VIEW_TEXT_FLAGS).checked, 1);
    Command(ID_VIEW_TEXT_FLAGS);
    EXPECT_EQ(g_ShowTextFlags, 0);
    EXPECT_EQ(ui.QueryCmdUI(g_MainFrame, ID_VIEW_TEXT_FLAGS).checked, 0);
    Command(ID_VIEW_TEXT_FLAGS);
    EXPECT_EQ(g_ShowTextFlags, -1);

    ASSERT_TRUE(g_MainDoc->OnNewDocument());
    EXPECT_EQ(g_TextFlagCount, 2);   // the program folder's flags
    g_TextFlagCount = 0;
    const CmdUIState none = ui.QueryCmdUI(g_MainFrame, ID_VIEW_TEXT_FLAGS);
    EXPECT_FALSE(none.enabled);
    EXPECT_EQ(none.checked, 0);
}

TEST_F(TextFlagWindowTest, AddNeedsAnOperationAndALabel)
{
    StartWithFlags();
    OpenWindow(0);
    EXPECT_EQ(Window().Caption(), U8(u8"テキストフラグ"));
    const CPoint empty(g_ViewWidth / 2, g_ViewHeight / 2 + 60);
    Click(empty);   // no operation chosen: nothing happens
    EXPECT_FALSE(Flags()->Expanded());
    EXPECT_EQ(g_TextFlagCount, 2);

    Window().Click(IDC_ADD);
    Click(empty);
    ASSERT_TRUE(Flags()->Expanded());
    EXPECT_EQ(Screen(Field(IDC_X), Field(IDC_Y)), empty);
    Window().Click(IDC_REGISTER);   // no label
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"文字を入力してください      "));
    EXPECT_EQ(g_TextFlagCount, 2);
    Window().SetText(IDC_LABEL, "  New");
    Window().Click(IDC_REGISTER);
    ASSERT_EQ(g_TextFlagCount, 3);
    EXPECT_STREQ(g_TextFlags[3].label, "New");
    EXPECT_EQ(FlagAt(3), empty);
    EXPECT_TRUE(Flags()->Modified());

    // Shift takes the nearest random point's position.
    const CPoint nearPoint = Screen(g_RndPoints[100].X, g_RndPoints[100].Y) + CPoint(3, 2);
    const stRndPoint& p = g_RndPoints[PickNearestPoint(nearPoint.x, nearPoint.y, 4800)];
    Click(nearPoint, MK_SHIFT);
    EXPECT_DOUBLE_EQ(Field(IDC_Z), std::round(p.Z * 1000) / 1000);
    Window().SetText(IDC_LABEL, "Pt");
    Window().Click(IDC_REGISTER);
    ASSERT_EQ(g_TextFlagCount, 4);
    EXPECT_EQ(g_TextFlags[4].x, p.X);   // the point's own place, not the field's millimetres

    // A full table refuses the next flag (the others far off the view).
    for (int i = 5; i <= TEXT_FLAG_LIMIT; ++i) {
        g_TextFlags[i] = g_TextFlags[1];
        g_TextFlags[i].x += 1e6;
    }
    g_TextFlagCount = TEXT_FLAG_LIMIT;
    ui.ClearMessageBoxes();
    Click(empty + CPoint(0, 40));   // away from flag 3
    Window().SetText(IDC_LABEL, "one more");
    Window().Click(IDC_REGISTER);
    EXPECT_EQ(g_TextFlagCount, TEXT_FLAG_LIMIT);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"制限に達しました    "));
    g_TextFlagCount = 4;

    // Closing asks to save what changed; No keeps the table and ends the mode.
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDNO});
    Window().Click(IDC_CLOSE);
    EXPECT_EQ(g_TextFlagDlg, nullptr);
    EXPECT_FALSE(Modes()->HasMode(MODE_TEXT_FLG));
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"追加、編集したテキストフラグデータを保存しますか？"));
    EXPECT_EQ(g_TextFlagCount, 4);
}

// A label or link typed with a character the program's text lacks (é came as
// '?') registers nothing: the field is named and the table stays as it was.
TEST_F(TextFlagWindowTest, ALabelOrLinkWithACharacterTheProgramLacksRegistersNothing)
{
    StartWithFlags();
    OpenWindow(IDC_ADD);
    Click(CPoint(g_ViewWidth / 2, g_ViewHeight / 2 + 60));
    const struct {
        int id;
        std::string field;
    } fields[] = {{IDC_LABEL, U8(u8"文字")}, {IDC_LINK, "LINK"}};
    for (const auto& f : fields) {
        SCOPED_TRACE(f.field);
        ui.ClearMessageBoxes();
        Window().SetText(IDC_LABEL, "New");
        Window().SetText(IDC_LINK, "");
        Window().SetText(f.id, U8(u8"Caf\u00e9"));
        Window().Click(IDC_REGISTER);
        EXPECT_EQ(g_TextFlagCount, 2);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        const std::string& text = ui.MessageBoxes()[0].text;
        EXPECT_EQ(text.rfind(f.field, 0), 0u) << text;
        EXPECT_NE(text.find(U8(u8"使えない文字")), std::string::npos) << text;
    }
}

// A save of the table that the disk cannot take leaves the file saved before as
// it was, says so, and keeps the changes unsaved (closing still asks).
TEST_F(TextFlagWindowTest, ASaveTheDiskCannotTakeKeepsTheFileAndTheQuestion)
{
    StartWithFlags();
    const std::string saved = ReadFileBytes(data.File("site.TFG"));
    OpenWindow(IDC_ADD);
    Click(CPoint(g_ViewWidth / 2, g_ViewHeight / 2 + 60));
    Window().SetText(IDC_LABEL, "New");
    Window().Click(IDC_REGISTER);
    ASSERT_EQ(g_TextFlagCount, 3);
    ASSERT_TRUE(Flags()->Modified());

    ui.ClearMessageBoxes();
    ui.NextFileDialog({data.File("site.TFG")});
    SimulateDiskFull(true);
    Window().Click(IDC_SAVE_TABLE);
    SimulateDiskFull(false);
    EXPECT_EQ(ReadFileBytes(data.File("site.TFG")), saved);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, data.File("site.TFG") + U8(u8"\nに書き込めませんでした。"));
    EXPECT_TRUE(Flags()->Modified());

    // A save that is made writes the three flags and leaves nothing to ask.
    ui.NextFileDialog({data.File("site.TFG")});
    Window().Click(IDC_SAVE_TABLE);
    EXPECT_FALSE(Flags()->Modified());
    g_TextFlagCount = 0;
    ReadTextFlagFile(data.File("site.TFG").c_str(), 0);
    EXPECT_EQ(g_TextFlagCount, 3);
}

// Quitting with the window open and flags unsaved: the window asks, and a save
// the disk cannot take is said and keeps the program with the flags still
// unsaved; a save that is made lets the program end.
TEST_F(TextFlagWindowTest, AFlagSaveThatFailsAtTheEndKeepsTheProgram)
{
    StartWithFlags();
    const HWND frame = app.m_pMainWnd->m_hWnd;
    OpenWindow(IDC_ADD);
    Click(CPoint(g_ViewWidth / 2, g_ViewHeight / 2 + 60));
    Window().SetText(IDC_LABEL, "New");
    Window().Click(IDC_REGISTER);
    ASSERT_EQ(g_TextFlagCount, 3);

    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDYES});
    ui.NextFileDialog({data.File("site.TFG")});
    SimulateDiskFull(true);
    Command(ID_APP_EXIT);
    SimulateDiskFull(false);
    ASSERT_TRUE(IsWindow(frame));
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"追加、編集したテキストフラグデータを保存しますか？"));
    EXPECT_EQ(ui.MessageBoxes()[1].text, data.File("site.TFG") + U8(u8"\nに書き込めませんでした。"));
    ASSERT_NE(Flags(), nullptr);
    EXPECT_TRUE(Flags()->Modified());
    EXPECT_EQ(g_TextFlagCount, 3);

    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDYES});
    ui.NextFileDialog({data.File("site.TFG")});
    Command(ID_APP_EXIT);
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);   // asked once, not again as the window goes
    g_TextFlagCount = 0;
    ReadTextFlagFile(data.File("site.TFG").c_str(), 0);
    EXPECT_EQ(g_TextFlagCount, 3);
}

// Closing the window on its own (its button, the menu) with flags unsaved: a
// save the disk cannot take is said and the flags stay marked unsaved after the
// window has gone, so the window opened again and the program's end still ask.
TEST_F(TextFlagWindowTest, AFlagSaveThatFailsAsTheWindowClosesIsAskedAgain)
{
    StartWithFlags();
    const HWND frame = app.m_pMainWnd->m_hWnd;
    struct CloseCase { const char* name; int below; std::function<void()> close; };
    const CloseCase cases[] = {
        {"the close button", 60, [&] { Window().Click(IDC_CLOSE); }},
        {"the menu", 100, [&] { Command(ID_TEXT_FLAGS); }},
    };
    int32_t flags = g_TextFlagCount;
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindow(IDC_ADD);
        EXPECT_EQ(Flags()->Modified(), flags > 2);
        Click(CPoint(g_ViewWidth / 2, g_ViewHeight / 2 + c.below));
        Window().SetText(IDC_LABEL, c.name);
        Window().Click(IDC_REGISTER);
        ASSERT_EQ(g_TextFlagCount, ++flags);

        ui.ClearMessageBoxes();
        ui.AnswerMessageBoxes({IDYES});
        ui.NextFileDialog({data.File("site.TFG")});
        SimulateDiskFull(true);
        c.close();
        SimulateDiskFull(false);
        EXPECT_EQ(g_TextFlagDlg, nullptr);
        ASSERT_EQ(ui.MessageBoxes().size(), 2u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"追加、編集したテキストフラグデータを保存しますか？"));
        EXPECT_EQ(ui.MessageBoxes()[1].text, data.File("site.TFG") + U8(u8"\nに書き込めませんでした。"));
        EXPECT_TRUE(g_TextFlagsModified);
    }

    // The end asks about them, and a save made there writes them all.
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDYES});
    ui.NextFileDialog({data.File("site.TFG")});
    Command(ID_APP_EXIT);
    EXPECT_FALSE(IsWindow(frame));
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"追加、編集したテキストフラグデータを保存しますか？"));
    g_TextFlagCount = 0;
    ReadTextFlagFile(data.File("site.TFG").c_str(), 0);
    EXPECT_EQ(g_TextFlagCount, flags);
}

// Opening another data set replaces the flags with its own: flags unsaved
// (with the window open or after it went with a save not made) are asked
// about first. A save not made keeps the data set and the flags; No lets them
// go with it.
TEST_F(TextFlagWindowTest, OpeningAnotherDataSetAsksAboutUnsavedFlags)
{
    StartWithFlags();
    const std::string other = CopyDemo("other");
    const std::string question = U8(u8"追加、編集したテキストフラグデータを保存しますか？");
    const std::string failed = data.File("site.TFG") + U8(u8"\nに書き込めませんでした。");
    OpenWindow(IDC_ADD);
    Click(CPoint(g_ViewWidth / 2, g_ViewHeight / 2 + 60));
    Window().SetText(IDC_LABEL, "New");
    Window().Click(IDC_REGISTER);
    ASSERT_EQ(g_TextFlagCount, 3);

    struct OpenCase { const char* name; bool windowOpen; };
    for (const OpenCase c : {OpenCase{"window open", true}, OpenCase{"window gone", false}}) {
        SCOPED_TRACE(c.name);
        if (!c.windowOpen) {
            ui.AnswerMessageBoxes({IDYES});
            ui.NextFileDialog({data.File("site.TFG")});
            SimulateDiskFull(true);
            Window().Click(IDC_CLOSE);
            SimulateDiskFull(false);
            ASSERT_EQ(g_TextFlagDlg, nullptr);
        }
        ui.ClearMessageBoxes();
        ui.AnswerMessageBoxes({IDYES});
        ui.NextFileDialog({data.File("site.TFG")});
        SimulateDiskFull(true);
        EXPECT_EQ(app.OpenDocumentFile(other.c_str()), nullptr);
        SimulateDiskFull(false);
        ui.Pump();
        EXPECT_EQ(ui.MessageBoxes().size() >= 2 ? ui.MessageBoxes()[1].text : "", failed);
        EXPECT_EQ(ui.MessageBoxes().empty() ? "" : ui.MessageBoxes()[0].text, question);
        EXPECT_EQ(ui.MessageBoxes().size(), 2u);
        EXPECT_STREQ(g_DataName, "site");
        EXPECT_EQ(g_TextFlagCount, 3);
        EXPECT_TRUE(g_TextFlagsModified);
    }

    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDNO});
    ASSERT_NE(app.OpenDocumentFile(other.c_str()), nullptr);
    ui.Pump();
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, question);
    EXPECT_STREQ(g_DataName, "other");
    EXPECT_EQ(g_TextFlagCount, 0);
    EXPECT_FALSE(g_TextFlagsModified);
}

// A flag file read in place of the flags held (No to adding it) asks about
// unsaved flags first: a save not made keeps them and reads nothing; No lets
// them go for the file's.
TEST_F(TextFlagWindowTest, AFileReadInPlaceOfUnsavedFlagsAsksFirst)
{
    StartWithFlags();
    OpenWindow(IDC_ADD);
    Click(CPoint(g_ViewWidth / 2, g_ViewHeight / 2 + 60));
    Window().SetText(IDC_LABEL, "New");
    Window().Click(IDC_REGISTER);
    ASSERT_EQ(g_TextFlagCount, 3);
    // Not adding, then the answer to the save question.
    const auto readInPlace = [&](int saveAnswer) {
        ui.ClearMessageBoxes();
        ui.AnswerMessageBoxes({IDNO, saveAnswer});
        Window().Click(IDC_READ_TABLE);
        ASSERT_EQ(ui.MessageBoxes().size(), 2u);
        EXPECT_EQ(ui.MessageBoxes()[1].text, U8(u8"追加、編集したテキストフラグデータを保存しますか？"));
    };
    ui.NextFileDialogCancel();
    readInPlace(IDYES);
    EXPECT_EQ(g_TextFlagCount, 3);
    EXPECT_TRUE(Flags()->Modified());
    EXPECT_EQ(g_TextFlagSizes[1], 14);

    ui.NextFileDialog({data.File("site.TFG")});
    readInPlace(IDNO);
    EXPECT_EQ(g_TextFlagCount, 2);
    EXPECT_FALSE(Flags()->Modified());
}

// A flag file that is refused (said, naming its line) in place of the flags
// held leaves them as they were instead of an empty table, and so does a file
// dialog cancelled; the small size stays too (a file read in place of the
// table sets it).
TEST_F(TextFlagWindowTest, ARefusedFileReadInPlaceOfTheFlagsKeepsThem)
{
    StartWithFlags();
    const std::string damaged = data.File("damaged.TFG");
    ASSERT_TRUE(WriteFileBytes(damaged, "0,0,0,0\n1,2,3,50,1,1,Peak,\nnorth,2,3\n"));
    const stTextFlag first = g_TextFlags[1];
    ASSERT_EQ(g_TextFlagSizes[1], 14);
    OpenWindow(0);
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "refused");
        ui.ClearMessageBoxes();
        ui.AnswerMessageBoxes({IDNO});   // not added: in place of the flags held
        if (cancelled) ui.NextFileDialogCancel();
        else ui.NextFileDialog({damaged});
        Window().Click(IDC_READ_TABLE);
        ASSERT_EQ(ui.MessageBoxes().size(), cancelled ? 1u : 2u);
        if (!cancelled) EXPECT_NE(ui.MessageBoxes()[1].text.find(damaged), std::string::npos);
        EXPECT_EQ(g_TextFlagCount, 2);
        EXPECT_STREQ(g_TextFlags[1].label, first.label);
        EXPECT_DOUBLE_EQ(g_TextFlags[1].x, first.x);
        EXPECT_EQ(g_TextFlagSizes[1], 14);
    }
}

// The link is the flag file's last field and the file has no quoting: a link
// holding a comma gave a line with a field too many, and the whole file was
// refused when read back. Such a link is refused on registering, for a new flag
// and an edited one, and the table saved then reads back whole.
TEST_F(TextFlagWindowTest, ALinkHoldingACommaIsRefused)
{
    StartWithFlags();
    OpenWindow(IDC_ADD);
    Click(CPoint(g_ViewWidth / 2, g_ViewHeight / 2 + 60));
    Window().SetText(IDC_LABEL, "New");
    Window().SetText(IDC_LINK, "plan,1.pdf");
    ui.ClearMessageBoxes();
    Window().Click(IDC_REGISTER);
    EXPECT_EQ(g_TextFlagCount, 2);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"リンクファイルの名前に「,」があるため登録できません。\n"
                                            u8"名前を変えたファイルをリンクしてください。"));

    Window().Click(IDC_EDIT);
    Click(FlagAt(2));
    ASSERT_TRUE(Flags()->Expanded());
    Window().SetText(IDC_LINK, "a,b.pdf");
    Window().Click(IDC_REGISTER);
    EXPECT_STREQ(g_TextFlags[2].link, "report.pdf");
    EXPECT_EQ(ui.MessageBoxes().size(), 2u);
    Window().SetText(IDC_LINK, "plan1.pdf");
    Window().Click(IDC_REGISTER);
    EXPECT_STREQ(g_TextFlags[2].link, "plan1.pdf");

    ui.NextFileDialog({data.File("site.TFG")});
    Window().Click(IDC_SAVE_TABLE);
    g_TextFlagCount = 0;
    ui.ClearMessageBoxes();
    ReadTextFlagFile(data.File("site.TFG").c_str(), 0);
    EXPECT_EQ(g_TextFlagCount, 2);
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

// A link longer than the flag record holds was cut to fit, naming another file
// (here losing its extension): it is refused on registering, naming it, and
// the flag keeps its link; the longest link the record holds is taken.
TEST_F(TextFlagWindowTest, ALinkLongerThanTheRecordIsRefused)
{
    StartWithFlags();
    OpenWindow(IDC_EDIT);
    Click(FlagAt(2));
    ASSERT_TRUE(Flags()->Expanded());
    const std::string tooLong = std::string(TEXT_FLAG_LINK_MAX - 3, 'p') + ".pdf";
    Window().SetText(IDC_LINK, tooLong);
    ui.ClearMessageBoxes();
    Window().Click(IDC_REGISTER);
    EXPECT_STREQ(g_TextFlags[2].link, "report.pdf");
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text.find(tooLong + "\n"), 0u) << ui.MessageBoxes()[0].text;
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"長すぎます")), std::string::npos);

    const std::string longest = std::string(TEXT_FLAG_LINK_MAX - 4, 'p') + ".pdf";
    Window().SetText(IDC_LINK, longest);
    Window().Click(IDC_REGISTER);
    EXPECT_EQ(std::string(g_TextFlags[2].link), longest);
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
}

// A label longer than the flag record holds (commas counted as the full-width
// commas it is stored with) was cut to fit without a word: it is refused on
// registering, naming it, and the flag keeps its label; the longest label the
// record holds is taken.
TEST_F(TextFlagWindowTest, ALabelLongerThanTheRecordIsRefused)
{
    StartWithFlags();
    OpenWindow(IDC_EDIT);
    Click(FlagAt(2));
    ASSERT_TRUE(Flags()->Expanded());
    const std::string before = g_TextFlags[2].label;
    const std::string tooLong = std::string(TEXT_FLAG_LABEL_MAX - 1, 'q') + ",";
    Window().SetText(IDC_LABEL, tooLong);
    ui.ClearMessageBoxes();
    Window().Click(IDC_REGISTER);
    EXPECT_EQ(std::string(g_TextFlags[2].label), before);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text.find(tooLong + "\n"), 0u) << ui.MessageBoxes()[0].text;
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"長すぎます")), std::string::npos);

    const std::string longest(TEXT_FLAG_LABEL_MAX, 'q');
    Window().SetText(IDC_LABEL, longest);
    Window().Click(IDC_REGISTER);
    EXPECT_EQ(std::string(g_TextFlags[2].label), longest);
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
}

TEST_F(TextFlagWindowTest, DeleteTakesTwoClicksAndADragCancels)
{
    StartWithFlags();
    OpenWindow(IDC_DELETE);
    Drag(FlagAt(1), FlagAt(1) + CPoint(0, 60));
    EXPECT_EQ(g_SelectedTextFlag, 0);
    Click(FlagAt(1));
    EXPECT_EQ(g_SelectedTextFlag, 1);
    Click(FlagAt(2));   // another flag moves the selection
    EXPECT_EQ(g_SelectedTextFlag, 2);
    EXPECT_EQ(g_TextFlagCount, 2);
    Drag(FlagAt(2), FlagAt(2) + CPoint(0, 60));
    EXPECT_EQ(g_TextFlagCount, 2);
    Click(FlagAt(1));
    Click(FlagAt(1));
    ASSERT_EQ(g_TextFlagCount, 1);
    EXPECT_STREQ(g_TextFlags[1].label, "B");
    EXPECT_EQ(g_SelectedTextFlag, 0);
}

TEST_F(TextFlagWindowTest, EditDragsPreviewUntilRegistered)
{
    StartWithFlags();
    OpenWindow(IDC_EDIT);
    const stTextFlag before = g_TextFlags[1];
    const CPoint from = FlagAt(1), to = from + CPoint(0, 50);

    // The marker follows the drag on the view.
    Press(from);
    Move(to);
    ui.Pump();
    EXPECT_EQ(ui.SurfacePixel(g_MainView->m_hWnd, to.x, to.y), 0xFFC000u);
    Release(to);
    EXPECT_EQ(FlagAt(1), to);
    Window().Click(IDC_CANCEL_EDIT);
    EXPECT_DOUBLE_EQ(g_TextFlags[1].x, before.x);
    EXPECT_DOUBLE_EQ(g_TextFlags[1].y, before.y);

    // Registered, the new place stays; with Ctrl the elevation is kept.
    Drag(from, to, MK_CONTROL);
    EXPECT_DOUBLE_EQ(g_TextFlags[1].z, before.z);
    Window().Click(IDC_REGISTER);
    EXPECT_EQ(FlagAt(1), to);
    EXPECT_DOUBLE_EQ(g_TextFlags[1].z, before.z);
    Drag(to, from);
    EXPECT_NE(g_TextFlags[1].z, before.z);   // without Ctrl: the nearest point's elevation
    Window().Click(IDC_ADD);                 // choosing an operation puts an unregistered drag back
    EXPECT_EQ(FlagAt(1), to);
}

// A flag dragged with Shift onto a point takes the point's height; onto a point
// without one (its Z 0 a placeholder) it keeps its own, off a surface.
TEST_F(TextFlagWindowTest, ShiftOnAPointWithoutAHeightTakesNoZeroFromIt)
{
    StartWithFlags();
    OpenWindow(IDC_EDIT);
    g_TriValid = 0;
    g_ShowTri = g_ShowElevColor = g_ShowBackImage = 0;
    stRndPoint& p = g_RndPoints[100];
    for (const int flag : {1, 2}) {   // flag 2 (at 7) onto the point without a height
        SCOPED_TRACE(flag);
        const bool noHeight = flag == 2;
        if (noHeight) p.Z = 0, p.flag1 = 1;
        const double z = noHeight ? 7.0 : p.Z;
        ASSERT_NE(z, 0.0);
        Drag(FlagAt(flag), Screen(p.X, p.Y), MK_SHIFT);
        EXPECT_EQ(g_TextFlags[flag].x, p.X);
        EXPECT_EQ(g_TextFlags[flag].z, z);
        Window().Click(IDC_REGISTER);
    }
}

TEST_F(TextFlagWindowTest, EditsKeepTheirRules)
{
    StartWithFlags();
    OpenWindow(IDC_EDIT);
    DialogDriver w = Window();
    // A leader set for all flags changes them: they are unsaved (closing asks) when one differs.
    struct {
        const char* typed;
        const char* shown;
        int leader;
        bool unsaved;
    } leaders[] = {{"50", "50", 50, false}, {"25", "25", 25, true}, {"abc", "", 25, true}};
    for (const auto& c : leaders) {
        SCOPED_TRACE(c.typed);
        w.SetText(IDC_ALL_LEADERS, c.typed);
        w.PressEnter();   // leaving the edit takes its value
        EXPECT_EQ(w.Text(IDC_ALL_LEADERS), c.shown);
        for (int i = 1; i <= g_TextFlagCount; ++i) EXPECT_EQ(g_TextFlags[i].leader, c.leader);
        EXPECT_EQ(Flags()->Modified(), c.unsaved);
    }
    Click(FlagAt(1));
    ASSERT_TRUE(Flags()->Expanded());
    struct {
        const char* typed;
        int pixels;
    } sizes[] = {{"5", 10}, {"100", 64}, {"33", 33}};
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.typed);
        w.SetText(IDC_SIZE_PIXELS, c.typed);
        w.SetText(IDC_LABEL, "A");
        EXPECT_EQ(g_TextFlagSizes[1], c.pixels);
        EXPECT_EQ(std::atoi(w.Text(IDC_SIZE_PIXELS).c_str()), c.pixels);
    }
}

// Registering a flag whose position edits were left as shown keeps its
// position exactly; a height typed with more decimals than shown is kept as typed.
TEST_F(TextFlagWindowTest, PositionEditsLeftAsShownKeepTheFlagsPlace)
{
    struct Case {
        const char* name;
        const char* typedZ;   // null: the height left as shown
        double z;
    };
    StartWithFlags();
    OpenWindow(IDC_EDIT);
    DialogDriver w = Window();
    for (const Case& c : {Case{"the label changed", nullptr, 5.4321}, Case{"a height of six decimals", "6.123456", 6.123456}}) {
        SCOPED_TRACE(c.name);
        g_TextFlags[1].x += 0.0001234;
        g_TextFlags[1].y -= 0.0004321;
        g_TextFlags[1].z = 5.4321;
        const stTextFlag before = g_TextFlags[1];
        Click(FlagAt(1));
        ASSERT_TRUE(Flags()->Expanded());
        EXPECT_EQ(w.Text(IDC_Z), "5.432");
        if (c.typedZ) {
            w.SetText(IDC_Z, c.typedZ);
            w.PressEnter();   // leaving the edit shows what it took
            EXPECT_EQ(w.Text(IDC_Z), "6.123");
        }
        w.SetText(IDC_LABEL, "C");
        w.Click(IDC_REGISTER);
        EXPECT_STREQ(g_TextFlags[1].label, "C");
        EXPECT_EQ(g_TextFlags[1].x, before.x);
        EXPECT_EQ(g_TextFlags[1].y, before.y);
        EXPECT_EQ(g_TextFlags[1].z, c.z);
    }
}

// A position or leader edit holding text that is no number registers nothing:
// the message, the focus back in the edit, the flag and the table as they were.
TEST_F(TextFlagWindowTest, AnEditHoldingNoNumberRegistersNothing)
{
    StartWithFlags();
    OpenWindow(IDC_EDIT);
    DialogDriver w = Window();
    Click(FlagAt(1));
    ASSERT_TRUE(Flags()->Expanded());
    const stTextFlag before = g_TextFlags[1];
    const int fields[] = {IDC_X, IDC_Y, IDC_Z, IDC_LEADER};
    std::vector<std::string> shown;
    for (const int id : fields) shown.push_back(w.Text(id));
    for (const stBadField& bad : BadNumberFields()) {
        if (!*bad.text) continue;   // an empty edit is 0
        for (size_t f = 0; f < std::size(fields); ++f) {
            SCOPED_TRACE(std::string(bad.name) + ", field " + std::to_string(fields[f]));
            for (size_t i = 0; i < std::size(fields); ++i) w.SetText(fields[i], shown[i]);
            ui.ClearMessageBoxes();
            w.SetText(fields[f], bad.text);
            w.SetText(IDC_LABEL, "Changed");
            w.Click(IDC_REGISTER);
            ASSERT_EQ(ui.MessageBoxes().size(), 1u);
            EXPECT_EQ(ui.MessageBoxes()[0].text, fields[f] == IDC_LEADER ? U8(u8"整数を入力してください。")
                                                                          : U8(u8"数値を入力してください。"));
            EXPECT_EQ(::GetFocus(), w.Item(fields[f]));
            EXPECT_TRUE(Flags()->Expanded());
            EXPECT_EQ(g_TextFlags[1].x, before.x);
            EXPECT_EQ(g_TextFlags[1].y, before.y);
            EXPECT_EQ(g_TextFlags[1].z, before.z);
            EXPECT_EQ(g_TextFlags[1].leader, before.leader);
            EXPECT_STREQ(g_TextFlags[1].label, before.label);
            EXPECT_EQ(g_TextFlagCount, 2);
            EXPECT_FALSE(Flags()->Modified());
        }
    }
    // A leader for all flags, or a size in pixels, that is no whole number
    // changes no flag and no size class; the edit is left for the user to mend.
    const int32_t pixels = g_TextFlagSizes[1];
    const struct {
        int id;
        const char* typed;
    } wholes[] = {{IDC_ALL_LEADERS, "12,5"}, {IDC_ALL_LEADERS, "1O"}, {IDC_ALL_LEADERS, "7.5"},
                  {IDC_SIZE_PIXELS, "33,5"}, {IDC_SIZE_PIXELS, "abc"}};
    for (const auto& c : wholes) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.typed);
        ui.ClearMessageBoxes();
        w.SetText(c.id, c.typed);
        w.SetText(IDC_LABEL, "A");
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"整数を入力してください。"));
        for (int i = 1; i <= g_TextFlagCount; ++i) EXPECT_EQ(g_TextFlags[i].leader, 50);
        EXPECT_EQ(g_TextFlagSizes[1], pixels);
        w.SetText(c.id, "");
        w.SetText(IDC_LABEL, "A");
    }
    EXPECT_EQ(std::atoi(w.Text(IDC_SIZE_PIXELS).c_str()), pixels);   // an empty edit shows the size again
}

TEST_F(TextFlagWindowTest, PlainModePicksWithin30PixelsAndOffersTheLink)
{
    StartWithFlags();
    const CPoint a = FlagAt(1);
    Modes()->OnLButtonUp(0, a + CPoint(20, 10));   // 30: too far
    EXPECT_EQ(g_SelectedTextFlag, 0);
    Modes()->OnLButtonUp(0, a + CPoint(20, 9));
    EXPECT_EQ(g_SelectedTextFlag, 1);
    EXPECT_TRUE(ui.MessageBoxes().empty());   // no link
    Modes()->OnLButtonUp(MK_CONTROL, a);
    EXPECT_EQ(g_SelectedTextFlag, 0);

    ui.AnswerMessageBoxes({IDNO});
    Modes()->OnLButtonUp(0, FlagAt(2));
    EXPECT_EQ(g_SelectedTextFlag, 2);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, "'report.pdf'");

    // Another data set read with flags of its own: none of them is the one picked.
    CopyDemo("other");
    ASSERT_TRUE(WriteFileBytes(data.File("other.TFG"), ReadFileBytes(data.File("site.TFG"))));
    ui.AnswerMessageBoxes({IDNO, IDNO});
    ASSERT_NE(app.OpenDocumentFile(data.File("other.RND").c_str()), nullptr);
    ui.Pump();
    ASSERT_EQ(g_TextFlagCount, 2);
    EXPECT_EQ(g_SelectedTextFlag, 0);
}
