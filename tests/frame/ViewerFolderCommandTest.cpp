// The viewer-folder command in the running program: the choice dialog offers
// the data the bottom bar can show, the background image once it is saved in a
// file (its save button saves it through the frame), writes the chosen parts,
// and stays open when the folder cannot be made. Headless, scripted.

#include "tests/frame/ProgramFixture.h"

#include "alignment/IpPoints.h"
#include "alignment/StationCalc.h"
#include "app/ViewerFolder.h"
#include "background/BackImage.h"
#include "platform/fs/Path.h"
#include "tests/support/Utf8.h"

#include <filesystem>
#include <sys/stat.h>

namespace {

// Each test queues its script first: a handler for dialog 2583, answers for message boxes, and
// choices for menus and file dialogs. It then sends the command, which runs the dialog and returns
// only after the handler has ended it, so anything queued later would come too late. The folder on
// disk is checked last. The alignment, the image and the work folder are program globals, which
// the fixture or the test itself sets around the running program.
constexpr int IDC_TEXT_FLAGS = 1086, IDC_ALIGNMENT = 1087, IDC_DRAWING = 1088, IDC_BACKGROUND = 1085;
constexpr int IDC_SAVE_BACKGROUND = 1052, IDC_SAVE_NOTE = 2467;

class ViewerFolderCommandTest : public ProgramTest {
protected:
    // The alignment counts are globals that outlive a test, so they start at zero here. The viewer
    // file must exist before chmod can mark it executable; its content is just a word, since the
    // tests only look for the file in the finished folder.
    void SetUp() override
    {
        ProgramTest::SetUp();
        g_IpCount = g_RsnStationCount = g_OtherIpCount = g_OtherRsnStationCount = 0;
        ASSERT_TRUE(WriteFileBytes(programFolder.File(VIEWER_PROGRAM), "viewer"));
        chmod(programFolder.File(VIEWER_PROGRAM).c_str(), 0755);
    }
    void TearDown() override
    {
        g_IpCount = g_RsnStationCount = 0;
        FreeBackgroundImages();
        if (g_MainImageBits) GlobalFree(g_MainImageBits);
        // Nulled after the free, so that no later test frees it twice or takes a stale pointer for
        // a loaded image.
        g_MainImageBits = nullptr;
        g_MainImage = stBackImage{};
        g_MainImagePath[0] = '\0';
        ProgramTest::TearDown();
    }
    // A straight alignment of two points and its stations.
    void MakeAlignment()
    {
        const double xy[2][2] = {{0, 0}, {200, 0}};
        for (int k = 0; k < 2; ++k) {
            // Points are numbered from 1: BP goes to slot 1 and EP to slot 2, so the count of 2 is
            // also the last index.
            stIpPoint& p = g_IpPoints[k + 1];
            p = stIpPoint{};
            std::snprintf(p.name, sizeof(p.name), "%s", k == 0 ? "BP" : "EP");
            p.x = xy[k][0];
            p.y = xy[k][1];
        }
        g_IpCount = 2;
        g_StationPitch[0] = 50.0;
        // Takes no arguments, so the points, their count and the pitch must be in the globals by
        // now. The line is 200 long, an even four pitches of 50.
        CalcAlignmentStations();
        ui.Pump();
    }
    std::string Folder() const { return workFolder.File(VIEWER_FOLDER_NAME) + "/"; }
    bool InFolder(const std::string& name) const { return std::filesystem::exists(NativePath((Folder() + name).c_str())); }
};

} // namespace

TEST_F(ViewerFolderCommandTest, OffersWhatTheBarShowsAndWritesTheChosenParts)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    MakeAlignment();
    AddDrawing();
    // Checks inside a handler that never runs would pass unnoticed; this flag proves the dialog
    // opened.
    bool shown = false;
    ui.OnModal(2583, [&](DialogDriver& d) {
        shown = true;
        EXPECT_EQ(d.Caption(), U8(u8"Vistola配布用データ作成"));
        for (int id : {IDC_ALIGNMENT, IDC_DRAWING}) {
            EXPECT_TRUE(d.IsEnabled(id)) << id;
            EXPECT_EQ(d.Check(id), BST_CHECKED) << id;
        }
        // No text flags in the data; the image is not saved: neither is offered.
        for (int id : {IDC_TEXT_FLAGS, IDC_BACKGROUND}) {
            EXPECT_FALSE(d.IsEnabled(id)) << id;
            EXPECT_EQ(d.Check(id), BST_UNCHECKED) << id;
        }
        EXPECT_FALSE(d.IsVisible(IDC_SAVE_BACKGROUND));
        EXPECT_FALSE(d.IsVisible(IDC_SAVE_NOTE));
        d.Click(IDOK);
        EXPECT_TRUE(d.IsEnded());
    });
    ui.AnswerMessageBoxes({IDNO});
    g_MainFrame->m_wndUnderBar.OnUpdateCmdUI(g_MainFrame, TRUE);   // as the idle pass does while the bar shows
    Command(ID_VIEWER_FOLDER);
    ASSERT_TRUE(shown);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    // The mask drops the button bits, so only the icon is compared.
    EXPECT_EQ(ui.MessageBoxes()[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
    for (const char* f :
         {"site.vew", "site.cdf", "site.alg", "site.RSN", "site.YSO", "site.dxf", "autorun.inf", "vistola"})
        EXPECT_TRUE(InFolder(f)) << f;
    EXPECT_EQ(g_RndCount, DEMO_POINTS);

    // Unticked, the alignment stays out of the next folder.
    ui.OnModal(2583, [&](DialogDriver& d) {
        // The box opens ticked, so one click unticks it.
        d.Click(IDC_ALIGNMENT);
        d.Click(IDOK);
    });
    ui.AnswerMessageBoxes({IDNO});
    Command(ID_VIEWER_FOLDER);
    const std::string second = workFolder.File(std::string(VIEWER_FOLDER_NAME) + "(2)") + "/";
    // Shows that the second folder was really written, so the absent site.alg below means
    // something.
    EXPECT_TRUE(std::filesystem::exists(NativePath((second + "site.vew").c_str())));
    EXPECT_FALSE(std::filesystem::exists(NativePath((second + "site.alg").c_str())));
}

TEST_F(ViewerFolderCommandTest, TheBackgroundImageIsOfferedOnceItIsSavedInAFile)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    std::filesystem::copy_file(TestDataPath("background", "png24.png"), data.File("plan.png"));
    // World file beside the image, with the same base name: 0.5 units a pixel, rows running down,
    // and the centre of the upper left pixel at 1000.25, 2000.25. Half a pixel is 0.25, so the
    // left edge lies at 1000.
    ASSERT_TRUE(WriteFileBytes(data.File("plan.pgw"), "0.5\n0\n0\n-0.5\n1000.25\n2000.25\n"));
    ui.NextFileDialog({data.File("plan.png")});
    ui.AnswerMessageBoxes({IDNO});   // keep the placement far from the points
    Command(ID_BACK_IMAGE_SELECT);
    ASSERT_NE(g_MainImageBits, nullptr);
    std::filesystem::remove(data.File("plan.png"));   // the image exists only in memory now

    ui.OnModal(2583, [&](DialogDriver& d) {
        EXPECT_TRUE(d.IsEnabled(IDC_BACKGROUND));
        EXPECT_EQ(d.Check(IDC_BACKGROUND), BST_UNCHECKED);
        EXPECT_EQ(d.Text(IDC_BACKGROUND), U8(u8"背景画像"));
        EXPECT_TRUE(d.IsVisible(IDC_SAVE_BACKGROUND));
        EXPECT_EQ(d.Text(IDC_SAVE_NOTE), U8(u8"背景画像はファイル保存してある必要があります。"));

        // The click below opens the menu and then the file dialog before it returns, so both
        // answers are queued first.
        ui.NextPopupChoice(ID_BACK_IMAGE_SAVE);
        ui.NextFileDialog({data.File("saved.TIF")});
        d.Click(IDC_SAVE_BACKGROUND);
        // A failed ASSERT here leaves only the handler, not the test, and the clicks after it are
        // skipped.
        ASSERT_FALSE(ui.Popups().empty());
        EXPECT_EQ(ui.Popups().back().ids, (std::vector<UINT>{ID_BACK_IMAGE_SAVE, 170}));
        // The label and the tick change in the dialog while it is still open.
        EXPECT_EQ(d.Text(IDC_BACKGROUND), U8(u8"背景画像 [ 主画像 : saved.TIF ]"));
        EXPECT_EQ(d.Check(IDC_BACKGROUND), BST_CHECKED);
        EXPECT_FALSE(d.IsVisible(IDC_SAVE_BACKGROUND));
        EXPECT_FALSE(d.IsVisible(IDC_SAVE_NOTE));
        d.Click(IDOK);
    });
    ui.AnswerMessageBoxes({IDNO});
    Command(ID_VIEWER_FOLDER);
    EXPECT_TRUE(InFolder("saved.TIF"));
    EXPECT_TRUE(InFolder("saved.mpi"));   // the placement saved with the image
}

TEST_F(ViewerFolderCommandTest, AFolderThatCannotBeMadeKeepsTheDialogOpen)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    // Set after the start, to a folder whose parent "no" is missing too.
    std::snprintf(g_WorkFolder, MAX_PATH, "%s/", data.File("no/such").c_str());
    ui.OnModal(2583, [&](DialogDriver& d) {
        d.Click(IDOK);
        EXPECT_FALSE(d.IsEnded());
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"Vistola配布用フォルダが作成できませんでした。"));
        // The failed OK left the dialog running, so it has to be cancelled for the command to
        // return.
        d.Click(IDCANCEL);
        EXPECT_TRUE(d.IsEnded());
    });
    Command(ID_VIEWER_FOLDER);
    // The failed attempt must not leave even the parent folder behind.
    EXPECT_FALSE(std::filesystem::exists(data.File("no")));
}
