// The background image list in the running program: 背景画像選択 with an image
// opens it bound to mode 40; images are added into the first free slot (a full
// store asks before its last image goes; a PDF's JPEG leaves no temporary file);
// the status column cycles the overlay modes; the brightness edit and wheel
// keep their range; promoting a slot twice restores the arrangement; deleting
// the main image promotes the next one.

#include "background/BackImage.h"
#include "background/BmpListDlg.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "platform/fs/Fs.h"
#include "platform/fs/TempFiles.h"
#include "tests/frame/ProgramFixture.h"
#include "tests/support/Utf8.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int LIST = 1545;
constexpr int COL_FILE = 1, COL_STATUS = 2, COL_SIZE = 3, COL_3D = 4;

// The images, their handles and the brightness are program globals that outlive a test, so the
// fixture has to put them back. The helpers queue the answers to dialogs first and then drive the
// list as a user would.
class BackImageListTest : public ProgramTest {
protected:
    void TearDown() override
    {
        // The window is destroyed while the images it lists still exist. The main image's handle
        // is tested only after FreeBackgroundImages, so it is freed here only if that call left it
        // set.
        if (g_BackImageListDlg) g_BackImageListDlg->DestroyWindow();
        FreeBackgroundImages();
        if (g_MainImageBits) GlobalFree(g_MainImageBits);
        g_MainImageBits = nullptr;
        g_MainImage = stBackImage{};
        g_BackImageBrightness = 100;
        ProgramTest::TearDown();
    }
    // Copies a test image into the test's own data folder under the name the list is to show. A
    // copy already there is reused, since copy_file without options fails on an existing target;
    // the full-store test asks for "new.png" twice.
    std::string Fixture(const char* name, const std::string& as)
    {
        const std::string path = data.File(as);
        if (!std::filesystem::exists(path)) std::filesystem::copy_file(TestDataPath("background", name), path);
        return path;
    }
    // Starts the program with a main image and opens the list.
    DialogDriver OpenList()
    {
        // EXPECT rather than ASSERT, because the fatal macros return without a value and cannot
        // stand in a function that returns a DialogDriver.
        EXPECT_TRUE(Start());
        ui.NextFileDialog({Fixture("png24.png", "main.png")});
        ui.AnswerMessageBoxes({});
        // The same command is sent twice: without a main image it loads the queued file, and with
        // one it opens the list.
        Command(ID_BACK_IMAGE_SELECT);
        EXPECT_NE(g_MainImageBits, nullptr);
        Command(ID_BACK_IMAGE_SELECT);
        EXPECT_NE(g_BackImageListDlg, nullptr);
        return DialogDriver(ui, g_BackImageListDlg->m_hWnd);
    }
    // 追加読込 of a file without placement file, answering Yes to place it by default.
    void Add(DialogDriver& list, const std::string& path, std::vector<int> answers = {IDYES})
    {
        // File and answers are queued before the click, because the dialogs open while the click
        // is being handled.
        ui.NextFileDialog({path});
        ui.AnswerMessageBoxes(std::move(answers));
        list.Click(1018);
        ui.Pump();
    }
    std::string FileColumn(DialogDriver& list, int row) { return list.ListText(LIST, row, COL_FILE); }
    // Setting the text does not move the focus, so the notification for leaving the edit is sent
    // by hand. SendMessage returns after it is handled, and the stored value can be checked at
    // once.
    void SetBrightness(DialogDriver& list, const char* text)
    {
        list.SetText(1314, text);
        g_BackImageListDlg->SendMessage(WM_COMMAND, MAKEWPARAM(1314, EN_KILLFOCUS),
                                        reinterpret_cast<LPARAM>(list.Item(1314)));
    }
};

} // namespace

TEST_F(BackImageListTest, CommandOpensTheListBoundToItsModeAndAddsIntoTheFirstFreeSlot)
{
    DialogDriver list = OpenList();
    EXPECT_TRUE(g_MainView->m_Modes.HasMode(MODE_BACK_BMP_LIST));
    EXPECT_EQ(ui.QueryCmdUI(g_MainFrame, ID_BACK_IMAGE_SELECT).checked, 1);
    ASSERT_EQ(list.ListRowCount(LIST), 8);
    int column = 0;
    // Row -1 reads the column headings.
    for (const char8_t* heading : {u8"番号", u8"ファイル名", u8"状態", u8"サイズ", u8"3D"})
        EXPECT_EQ(list.ListShownText(LIST, -1, column++), U8(heading));
    EXPECT_EQ(FileColumn(list, 0), "main.png");
    EXPECT_EQ(list.ListText(LIST, 0, COL_STATUS), U8(u8"主画像"));
    EXPECT_EQ(list.ListText(LIST, 0, COL_3D), "--");
    EXPECT_EQ(list.ListText(LIST, 1, COL_SIZE), "");

    Add(list, Fixture("bmp24.bmp", "one.bmp"));
    Add(list, Fixture("tif_palette.tif", "two.tif"));
    Add(list, Fixture("png8_grey.png", "three.png"));
    EXPECT_EQ(FileColumn(list, 1), "one.bmp");
    EXPECT_EQ(FileColumn(list, 2), "two.tif");
    EXPECT_EQ(FileColumn(list, 3), "three.png");
    EXPECT_EQ(list.ListText(LIST, 3, COL_STATUS), U8(u8"上書"));
    EXPECT_EQ(list.ListText(LIST, 2, COL_SIZE).back(), '8');
    EXPECT_STREQ(g_MainImagePath, data.File("main.png").c_str());   // the main image stays
    // Slot 0 holds the same handle as the main image, not a copy of it.
    EXPECT_EQ(g_BackImageBits[0], g_MainImageBits);

    // No to the missing placement file: nothing added.
    Add(list, Fixture("bmp8.bmp", "declined.bmp"), {IDNO});
    EXPECT_EQ(FileColumn(list, 4), "");

    // The command again ends the mode and with it the window.
    Command(ID_BACK_IMAGE_SELECT);
    ui.Pump();
    EXPECT_EQ(g_BackImageListDlg, nullptr);
    EXPECT_FALSE(g_MainView->m_Modes.HasMode(MODE_BACK_BMP_LIST));
}

TEST_F(BackImageListTest, FullStoreAsksBeforeItsLastImageIsReplaced)
{
    DialogDriver list = OpenList();
    // Starts at 1 because the main image already takes slot 0.
    for (int k = 1; k < BACK_IMAGE_SLOTS; ++k) Add(list, Fixture("bmp24.bmp", "slot" + std::to_string(k) + ".bmp"));
    ASSERT_EQ(FileColumn(list, 7), "slot7.bmp");
    // The handle is kept as well as the name, to show that a refusal leaves the very same image in
    // place.
    const HGLOBAL before = g_BackImageBits[7];

    Add(list, Fixture("png24.png", "new.png"), {IDNO});
    EXPECT_EQ(FileColumn(list, 7), "slot7.bmp");
    EXPECT_EQ(g_BackImageBits[7], before);

    // Two answers this time: one agrees to replace the last image, the other to the default
    // placement. After a No, as above, there is no second question.
    Add(list, Fixture("png24.png", "new.png"), {IDYES, IDYES});
    EXPECT_EQ(FileColumn(list, 7), "new.png");
    EXPECT_EQ(FileColumn(list, 6), "slot6.bmp");
    EXPECT_STREQ(g_MainImagePath, data.File("main.png").c_str());
}

TEST_F(BackImageListTest, PdfImageLoadsAndLeavesNoTemporaryFile)
{
    DialogDriver list = OpenList();
    Add(list, Fixture("pdf_jpeg.pdf", "scan.pdf"));
    EXPECT_EQ(FileColumn(list, 1), "scan.pdf");
    EXPECT_NE(g_BackImageBits[1], nullptr);
    EXPECT_EQ(g_BackImages[1].is8Bit + g_BackImages[1].is1Bit, 0);
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPath(sizeof(temp), temp), 0u);
    // rfind from position 0 matches only at the start of a name, so npos means the name lacks the
    // prefix. A file left by an earlier run would fail this too.
    for (const auto& e : std::filesystem::directory_iterator(temp))
        EXPECT_EQ(e.path().filename().string().rfind("gtemppic", 0), std::string::npos) << e.path();
}

TEST_F(BackImageListTest, StatusColumnCyclesTheOverlayModes)
{
    DialogDriver list = OpenList();
    Add(list, Fixture("bmp24.bmp", "one.bmp"));
    Add(list, Fixture("bmp24.bmp", "two.bmp"));
    // A new image starts as 上書, so the list begins with the mode after it and the fifth click
    // comes back round, to overlayMode 1.
    const char8_t* expected[] = {u8"黒線合成", u8"白線合成", u8"半透明", u8"非表示", u8"上書"};
    for (const char8_t* text : expected) {
        list.ClickListCell(LIST, 2, COL_STATUS);
        EXPECT_EQ(list.ListText(LIST, 2, COL_STATUS), U8(text));
    }
    EXPECT_EQ(g_BackImages[2].overlayMode, 1);
    // The main image stays the main image; its 3D switch flips.
    list.ClickListCell(LIST, 0, COL_STATUS);
    EXPECT_EQ(list.ListText(LIST, 0, COL_STATUS), U8(u8"主画像"));
    list.ClickListCell(LIST, 0, COL_3D);
    EXPECT_EQ(list.ListText(LIST, 0, COL_3D), "ON");
    EXPECT_EQ(g_MainImage.show3D, 1);
}

TEST_F(BackImageListTest, BrightnessKeepsItsRange)
{
    DialogDriver list = OpenList();
    struct Case { const char* text; int32_t stored; };
    // The cases share one stored value and run in order: 150 is cut to 100, and -3 is then typed
    // with 100 already stored, so reordering them changes what that case tests.
    for (const Case& c : {Case{"40", 40}, Case{"150", 100}, Case{"-3", 100}, Case{"0", 0}}) {
        SetBrightness(list, c.text);
        EXPECT_EQ(g_BackImageBrightness, c.stored) << c.text;
    }
    SetBrightness(list, "20");
    ::SetFocus(list.Item(1314));
    // A notch is worth 5: 20 goes to 15, 10 and 5 in three notches, and the other seven change
    // nothing. The wheel thus stops at 5, although 0 can be typed.
    for (int i = 0; i < 10; ++i) g_BackImageListDlg->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(g_BackImageBrightness, 5);
    g_BackImageListDlg->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(g_BackImageBrightness, 10);
    EXPECT_EQ(list.Text(1314), " 10");
}

TEST_F(BackImageListTest, PromotingTwiceRestoresAndDeletingTheMainImagePromotesTheNext)
{
    DialogDriver list = OpenList();
    Add(list, Fixture("bmp24.bmp", "one.bmp"));
    Add(list, Fixture("tif_palette.tif", "two.tif"));
    Add(list, Fixture("png8_grey.png", "three.png"));
    const HGLOBAL main = g_MainImageBits, third = g_BackImageBits[3];

    // Column 0 selects the row without cycling its status or flipping its 3D switch.
    list.ClickListCell(LIST, 3, 0);
    list.Click(1959);
    EXPECT_EQ(g_MainImageBits, third);
    EXPECT_EQ(FileColumn(list, 0), "three.png");
    EXPECT_EQ(FileColumn(list, 3), "main.png");
    // Row 3 now holds the former main image, as promotion swaps the two slots; promoting it swaps
    // them back.
    list.ClickListCell(LIST, 3, 0);
    list.Click(1959);
    EXPECT_EQ(g_MainImageBits, main);
    EXPECT_EQ(FileColumn(list, 0), "main.png");
    EXPECT_EQ(FileColumn(list, 3), "three.png");

    // A value other than 100, so that the return to 100 after the deletion shows.
    SetBrightness(list, "30");
    list.ClickListCell(LIST, 0, 0);
    list.Click(1290);
    // The later images each move up one row: one.bmp from 1 to 0, two.tif from 2 to 1, which
    // leaves row 3 empty.
    EXPECT_EQ(FileColumn(list, 0), "one.bmp");
    EXPECT_EQ(FileColumn(list, 1), "two.tif");
    EXPECT_EQ(FileColumn(list, 3), "");
    EXPECT_STREQ(g_MainImagePath, data.File("one.bmp").c_str());
    EXPECT_EQ(g_BackImageBrightness, 100);
}
