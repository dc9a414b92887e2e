// The background image commands in the running program: choosing an image
// (placed by its world file, a PDF without a usable image, a file that cannot
// be read), saving the main image with its placement files, and the image
// beside a data set read with the data.

#include "background/BackImage.h"
#include "background/BmpListDlg.h"
#include "background/ImageFiles.h"
#include "contour/CdfFile.h"
#include "platform/kernel/GlobalMemory.h"
#include "tests/frame/ProgramFixture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/Utf8.h"

#include "platform/fs/Fs.h"

#include <cstring>
#include <filesystem>

namespace {

class BackgroundImageCommands : public ProgramTest {
protected:
    void TearDown() override
    {
        FreeBackgroundImages();
        if (g_MainImageBits) GlobalFree(g_MainImageBits);
        g_MainImageBits = nullptr;
        g_MainImage = stBackImage{};
        ProgramTest::TearDown();
    }
    std::string CopyFixture(const char* name, const std::string& as)
    {
        std::filesystem::copy_file(TestDataPath("background", name), data.File(as));
        return data.File(as);
    }
    // The demo site with an image and its placement beside it, 13 x 7 m at (93..100, 200..213).
    bool StartBesidePlacedImage()
    {
        const std::string path = CopyDemo();
        CopyFixture("tif_palette.tif", "site.TIF");
        return WriteFileBytes(data.File("site.MPI"),
                              "*\r\n*\r\n*\r\n      100.000      200.000 \r\n      100.000      213.000 \r\n"
                              "       93.000      200.000 \r\n       93.000      213.000 \r\n") &&
               Start({path.c_str()});
    }
};

} // namespace

TEST_F(BackgroundImageCommands, ChoosingAnImageReadsAndPlacesIt)
{
    ASSERT_TRUE(Start());
    const std::string image = CopyFixture("png24.png", "plan.png");
    ASSERT_TRUE(WriteFileBytes(data.File("plan.pgw"), "0.5\n0\n0\n-0.5\n1000.25\n2000.25\n"));
    ui.NextFileDialog({image});
    Command(ID_BACK_IMAGE_SELECT);
    ASSERT_NE(g_MainImageBits, nullptr);
    EXPECT_EQ(g_ShowBackImage, 1);
    EXPECT_EQ(g_MainImage.width, 13);
    EXPECT_EQ(g_MainImage.placeState, BACK_IMAGE_PLACED);
    EXPECT_DOUBLE_EQ(g_MainImage.cornerNW[0], 1000);
    EXPECT_DOUBLE_EQ(g_MainImage.cornerSE[1], 2000.5 - 3.5);
    EXPECT_STREQ(g_MainImagePath, image.c_str());

    // Saved as TIFF: the file and its ".MPI" and world file beside it.
    ui.NextFileDialog({data.File("out.TIF")});
    Command(ID_BACK_IMAGE_SAVE);
    EXPECT_TRUE(PathFileExists(data.File("out.TIF").c_str()));
    EXPECT_TRUE(PathFileExists(data.File("out.MPI").c_str()));
    EXPECT_EQ(ReadFileBytes(data.File("out.TFW")), "0.5000000000\r\n0.0000000000\r\n0.0000000000\r\n-0.5000000000\r\n1000.2500000000\r\n"
              "2000.2500000000\r\n");

    // With an image loaded the command opens the image list.
    Command(ID_BACK_IMAGE_SELECT);
    ASSERT_NE(g_BackImageListDlg, nullptr);
    g_BackImageListDlg->DestroyWindow();
}

TEST_F(BackgroundImageCommands, UnusableFilesAreReported)
{
    ASSERT_TRUE(Start());
    struct Case { const char* name; std::string bytes; const char8_t* message; };
    const Case cases[] = {
        {"only4bit.pdf", "%PDF-1.4\n1 0 obj\n<< /Width 4 /Height 2 /BitsPerComponent 4 /ColorSpace /DeviceGray "
                         "/Filter /FlateDecode /Length 3 >>\nstream\nabc\nendstream\nendobj\n",
         u8"このPDFファイルには表示可能な画像データがありません。"},
        {"cut.bmp", ReadFileBytes(TestDataPath("background", "bmp24.bmp")).substr(0, 70), u8"画像ファイルを読み込めません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileBytes(data.File(c.name), c.bytes));
        ui.ClearMessageBoxes();
        ui.NextFileDialog({data.File(c.name)});
        Command(ID_BACK_IMAGE_SELECT);
        EXPECT_EQ(g_MainImageBits, nullptr);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text.rfind(U8(c.message), 0), 0u) << ui.MessageBoxes()[0].text;
    }
}

// Without a temporary folder the program can name (TMPDIR holds 〜, which CP932
// reads back as ～) a PDF's image has nowhere to go: said, nothing read.
TEST_F(BackgroundImageCommands, APdfWithoutATemporaryFolderIsSaid)
{
    ASSERT_TRUE(Start());
    const std::string temp = data.File(U8(u8"\u301ctmp"));
    ASSERT_TRUE(std::filesystem::create_directory(temp));
    ScopedEnv tmpdir("TMPDIR", temp.c_str());
    ASSERT_TRUE(WriteFileBytes(data.File("a.pdf"), "%PDF-1.4\n"));
    ui.ClearMessageBoxes();
    ui.NextFileDialog({data.File("a.pdf")});
    Command(ID_BACK_IMAGE_SELECT);
    EXPECT_EQ(g_MainImageBits, nullptr);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"一時ファイルが作成できませんでした。"));
}

TEST_F(BackgroundImageCommands, TheImageBesideADataSetComesWithIt)
{
    ASSERT_TRUE(StartBesidePlacedImage());
    ASSERT_NE(g_MainImageBits, nullptr);
    EXPECT_EQ(g_MainImage.is8Bit, 1);
    EXPECT_EQ(g_MainImage.placeState, BACK_IMAGE_PLACED);
    EXPECT_DOUBLE_EQ(g_MainImage.cornerNE[0], 213);
    EXPECT_DOUBLE_EQ(g_MainImage.cornerSW[1], 93);
}

// A save of the points writes the placement of the image beside them; when its
// files cannot be written the points are saved all the same and the user is told.
TEST_F(BackgroundImageCommands, APlacementNotWrittenWithThePointsIsSaid)
{
    ASSERT_TRUE(StartBesidePlacedImage());
    ASSERT_EQ(g_MainImage.placeState, BACK_IMAGE_PLACED);
    ASSERT_TRUE(std::filesystem::create_directory(data.File("site.TFW")));   // a name no file can take
    g_MainDoc->SetModifiedFlag(TRUE);
    ui.ClearMessageBoxes();
    Command(ID_FILE_SAVE);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, data.File("site.TFW") + U8(u8"\nに書き込めませんでした。"));
    EXPECT_FALSE(g_MainDoc->IsModified());
}

TEST_F(BackgroundImageCommands, SavingMergesTheOneBitSlotsWhenAsked)
{
    ASSERT_TRUE(Start());
    // Two white 64 x 64 one-bit images side by side at 1 m a pixel.
    for (int k = 0; k < 2; ++k) {
        stBackImage& s = g_BackImages[k];
        s = stBackImage{};
        s.width = s.height = 64;
        s.stride = ImageStride(64, 1);
        s.is1Bit = s.source = s.overlayMode = 1;
        const double e0 = 64.0 * k;
        const double nw[2] = {e0, 64}, ne[2] = {e0 + 64, 64}, sw[2] = {e0, 0}, se[2] = {e0 + 64, 0};
        std::memcpy(s.cornerNW, nw, sizeof(nw));
        std::memcpy(s.cornerNE, ne, sizeof(ne));
        std::memcpy(s.cornerSW, sw, sizeof(sw));
        std::memcpy(s.cornerSE, se, sizeof(se));
        s.sideTop = s.sideBottom = s.sideLeft = s.sideRight = 64;
        s.placeState = BACK_IMAGE_PLACED;
        PrepareImageMapping(&s);
        g_BackImageBits[k] = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(s.stride) * 64);
        std::memset(GlobalLock(g_BackImageBits[k]), 0xFF, static_cast<size_t>(s.stride) * 64);
        GlobalUnlock(g_BackImageBits[k]);
    }
    g_MainImage = g_BackImages[0];
    g_MainImageBits = g_BackImageBits[0];
    const std::string path = data.File("merged.TIF");
    ui.AnswerMessageBoxes({IDYES});
    ui.NextFileDialog({path});
    Command(ID_BACK_IMAGE_SAVE);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"モノクロ画像を合成しますか"));
    int32_t w = 0, h = 0, kind = 0;
    TiffImageInfo(path.c_str(), &w, &h, &kind);
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 64);
    EXPECT_EQ(kind, TIFF_KIND_BILEVEL);
    // The main image is put back; its path is the saved file's.
    EXPECT_EQ(g_MainImage.width, 64);
    EXPECT_EQ(g_MainImageBits, g_BackImageBits[0]);
    EXPECT_STREQ(g_MainImagePath, path.c_str());
}

// The image read with a data set lies beside it under the set's name, as do
// its display file and its slice contours; a save of the points under another name or in another
// folder leaves them where they were, and the set opened from there comes
// without them. The save says which files stayed behind.
TEST_F(BackgroundImageCommands, AnImageLeftBehindBySaveAsIsSaid)
{
    ASSERT_TRUE(StartBesidePlacedImage());
    ASSERT_NE(g_MainImageBits, nullptr);
    ASSERT_EQ(WriteCdfFile(data.File("site.CDF").c_str()), 0);
    ASSERT_TRUE(WriteFileBytes(data.File("site.CT3"), "slice contours of the set"));
    const std::string moved = data.File("moved");
    ASSERT_TRUE(std::filesystem::create_directory(moved));
    const std::string copy = moved + "/site.RND";
    ui.ClearMessageBoxes();
    ui.NextFileDialog({copy});
    Command(ID_FILE_SAVE_AS);
    ASSERT_EQ(std::string(g_DataFilePath), copy);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    const std::string said = ui.MessageBoxes()[0].text;
    EXPECT_NE(said.find(data.File("site.TIF")), std::string::npos) << said;
    EXPECT_NE(said.find(data.File("site.MPI")), std::string::npos) << said;
    EXPECT_NE(said.find(data.File("site.CDF")), std::string::npos) << said;
    EXPECT_NE(said.find(data.File("site.CT3")), std::string::npos) << said;
    EXPECT_NE(said.find(copy), std::string::npos) << said;

    // Saved again where it is now, nothing more is said.
    ui.ClearMessageBoxes();
    g_MainDoc->SetModifiedFlag(TRUE);
    Command(ID_FILE_SAVE);
    EXPECT_TRUE(ui.MessageBoxes().empty()) << ui.MessageBoxes()[0].text;

    // Another name in the same folder leaves the image behind as well.
    ASSERT_NE(app.OpenDocumentFile(data.File("site.RND").c_str()), nullptr);
    ui.Pump();
    ASSERT_NE(g_MainImageBits, nullptr);
    ui.ClearMessageBoxes();
    ui.NextFileDialog({data.File("same.RND")});
    Command(ID_FILE_SAVE_AS);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(data.File("site.TIF")), std::string::npos);
}
