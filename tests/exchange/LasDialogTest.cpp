// LAS files through the export dialog: the version, the fill colour and the
// compressed output, each read back.

#include "tests/exchange/LasSupport.h"

#include "exchange/LasOutDlg.h"
#include "tests/support/AtFirstPump.h"
#include "tests/support/SteppingClock.h"
#include "tests/support/TestFrame.h"

#include <memory>
#include <string>
#include <vector>

// ---- Worker and dialog -------------------------------------------------------------

TEST_F(LasWindowTest, ExportDialogWritesTheChosenVersion)
{
    SetPoints({"#102030A", "P1"});
    g_LasOutFillColour = RGB(255, 0, 0);
    const std::string path = dir.File("out.las");
    ui.OnModal(2587, [&](DialogDriver& d) {
        EXPECT_EQ(d.Check(1633), BST_CHECKED);
        d.Select(2585, 3);
        ui.NextColor(RGB(0, 0, 255));
        d.MouseClick(2482);
        ui.NextFileDialog({path});
        d.Click(IDOK);
        EXPECT_TRUE(d.IsEnded());
    });
    CLasOutDlg dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(g_LasOutVersionIndex, 3);
    ASSERT_FALSE(ui.MessageBoxes().empty());
    EXPECT_EQ(ui.MessageBoxes().back().text, path + Utf8(" に保存されました。"));
    ResetDocumentArrays();
    std::vector<CString> files;
    ASSERT_EQ(Import(path, &files), IMPORT_DONE);
    EXPECT_EQ(std::string(files[0].GetString()), "[LAS ver.1.4] out.las");
    ASSERT_EQ(g_RndCount, 2);
    EXPECT_EQ(Name(1).substr(0, 7), "#102030");
    EXPECT_EQ(Name(2).substr(0, 7), "#0000FF");   // the fill colour chosen on the swatch

    // Without the library the dialog says so and closes.
    UseLibrary(nullptr);
    ui.ClearMessageBoxes();
    CLasOutDlg closing;
    EXPECT_EQ(closing.DoModal(), IDCANCEL);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, Utf8("LAS(LAZ)ファイルを書き込むためのDLLが見つかりませんでした"));
}

TEST_F(LasWindowTest, ExportDialogWritesCompressedInEveryVersion)
{
    for (const int version : {1, LAS_OUT_VERSION_14}) {   // index of the version list
        SCOPED_TRACE(version);
        SetPoints({"#102030A", "#405060B"});
        ui.ClearMessageBoxes();
        const std::string path = dir.File("out" + std::to_string(version) + ".laz");
        ui.OnModal(2587, [&](DialogDriver& d) {
            d.Select(2585, version);
            ui.NextFileDialog({path});
            d.Click(IDOK);
        });
        CLasOutDlg dialog;
        dialog.DoModal();
        ASSERT_FALSE(ui.MessageBoxes().empty());
        EXPECT_EQ(ui.MessageBoxes().back().text, path + Utf8(" に保存されました。"));
        const int32_t before = g_RndCount;
        ASSERT_EQ(Import(path), IMPORT_DONE);
        ASSERT_EQ(g_RndCount, before + 2);
        EXPECT_EQ(Name(before + 1).substr(0, 7), "#102030");
        EXPECT_EQ(Name(before + 2).substr(0, 7), "#405060");
    }
}

// With the points out of the TIN written too, points without a height are
// left out, and the closing message says how many: after the file is saved,
// or with "no points" when they were all there was to write.
TEST_F(LasWindowTest, TheMessageCountsThePointsWithoutHeightLeftOut)
{
    const std::string note = Utf8("\n\n標高のない点 2 点は、このファイルには標高なしで書けないため出力していません。");
    struct Case {
        const char* name;
        std::vector<std::string> points;   // the last two without a height
        std::string message;               // of the path when it starts with a blank
    } cases[] = {
        {"saved", {"#102030A", "P2", "P3"}, Utf8(" に保存されました。") + note},
        {"nothing else to write", {"P2", "P3"}, Utf8("対象点がありません。") + note},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetPoints(c.points);
        for (int32_t i = g_RndCount - 1; i <= g_RndCount; ++i) g_RndPoints[i].flag1 = 1, g_RndPoints[i].Z = 0;
        g_LasOutValidOnly = 0;
        ui.ClearMessageBoxes();
        const std::string path = dir.File("noheight.las");
        const bool saves = c.message[0] == ' ';
        ui.OnModal(2587, [&](DialogDriver& d) {
            if (saves) ui.NextFileDialog({path});
            d.Click(IDOK);
            if (!d.IsEnded()) d.Click(IDCANCEL);
        });
        CLasOutDlg dialog;
        dialog.DoModal();
        ASSERT_FALSE(ui.MessageBoxes().empty());
        EXPECT_EQ(ui.MessageBoxes().back().text, (saves ? path : std::string()) + c.message);
    }
    ResetDocumentArrays();
    ASSERT_EQ(Import(dir.File("noheight.las")), IMPORT_DONE);
    EXPECT_EQ(g_RndCount, 1);
}

// The export window is modal: the main window stays disabled behind it while it
// is open, also after an output given up at the file dialog, so the frame's
// commands cannot run while the window lets messages through. Enabled again
// when the window closes.
TEST_F(LasWindowTest, TheMainWindowStaysDisabledWhileTheExportWindowIsOpen)
{
    CTestFrame owner(ui);
    SetPoints({"#102030A", "P1"});
    bool checked = false;
    ui.OnModal(2587, [&](DialogDriver& d) {
        ui.NextFileDialogCancel();
        d.Click(IDOK);
        ASSERT_FALSE(d.IsEnded());
        EXPECT_FALSE(owner.frame->IsWindowEnabled()) << "enabled behind the open window";
        checked = true;
        d.Click(IDCANCEL);
    });
    CLasOutDlg dialog(owner.frame);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(owner.frame->IsWindowEnabled());
}

// A second press of Output while the file is written (the write lets the screen
// run) waits: it would start a second output inside the first, with its own
// file dialog, over the file still being written. The file is written once,
// whole, and said to be saved.
TEST_F(LasWindowTest, OutputPressedAgainWhileTheFileIsWrittenWaits)
{
    std::vector<std::string> names;
    for (int i = 1; i <= 600; ++i) names.push_back("P" + std::to_string(i));
    SetPoints(names);
    const std::string path = dir.File("again.las");
    SteppingClock stepping;
    std::unique_ptr<AtFirstPump> again;
    ui.OnModal(2587, [&](DialogDriver& d) {
        const HWND output = d.Item(IDOK);
        ui.NextFileDialogScript([&](FileDialogDriver& f) {
            f.Accept(path);
            // Pressed again as the write starts.
            again = std::make_unique<AtFirstPump>([output] { UserInputClick(output); });
        });
        SetClock(&stepping);
        d.Click(IDOK);
        SetClock(&ui.clock);
    });
    CLasOutDlg dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->HasRun()) << "the write let the screen run";
    again.reset();
    EXPECT_EQ(ui.FileDialogs().size(), 1u) << "one output";
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, path + Utf8(" に保存されました。"));
    ResetDocumentArrays();
    ASSERT_EQ(Import(path), IMPORT_DONE);
    EXPECT_EQ(g_RndCount, 600);
}
