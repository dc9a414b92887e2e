// The image from point colours (command 2217, dialog 2092) in the running
// program: the fill passes keep their range, no coloured point is reported and
// leaves the main image, BMP保存 writes TIFF or BMP by the name and refuses a
// name that is neither.

#include "background/BackImage.h"
#include "background/Rndc2bmp.h"
#include "platform/fs/Fs.h"
#include "platform/kernel/GlobalMemory.h"
#include "tests/frame/ProgramFixture.h"
#include "tests/support/Utf8.h"

#include <cstring>
#include <string>

namespace {

// The main image is held in globals that outlast a test, so the teardown empties them before the
// next one starts.
class PointColorImageTest : public ProgramTest {
protected:
    void TearDown() override
    {
        if (g_MainImageBits) GlobalFree(g_MainImageBits);
        // Cleared along with the freed block, so a later teardown cannot free the same handle
        // twice.
        g_MainImageBits = nullptr;
        g_MainImage = stBackImage{};
        g_MainImagePath[0] = '\0';
        ProgramTest::TearDown();
    }
    // A placed 4 x 4 colour image as the main image.
    void SmallMainImage()
    {
        stBackImage& r = g_MainImage;
        r = stBackImage{};
        r.width = r.height = 4;
        // Set before the allocation at the end, which takes stride times height bytes.
        r.stride = ImageStride(4, 32);
        r.source = r.overlayMode = 1;
        // The corners span 4 units each way for 4 pixels, so one pixel covers one unit; the four
        // side lengths below agree with that.
        const double nw[2] = {0, 4}, ne[2] = {4, 4}, sw[2] = {0, 0}, se[2] = {4, 0};
        std::memcpy(r.cornerNW, nw, sizeof(nw));
        std::memcpy(r.cornerNE, ne, sizeof(ne));
        std::memcpy(r.cornerSW, sw, sizeof(sw));
        std::memcpy(r.cornerSE, se, sizeof(se));
        r.sideTop = r.sideBottom = r.sideLeft = r.sideRight = 4;
        r.placeState = BACK_IMAGE_PLACED;
        PrepareImageMapping(&r);
        g_MainImageBits = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(r.stride) * r.height);
    }
};

} // namespace

TEST(PointColorImage, FillPassesKeepTheirRange)
{
    struct Case { double typed; int32_t used; };
    // The value is cut to 0..512 and loses its fraction: 600 gives 512, -3 gives 0, and 12.7 gives
    // 12, not 13.
    for (const Case& c : {Case{600, 512}, Case{512, 512}, Case{-3, 0}, Case{12.7, 12}, Case{0, 0}})
        EXPECT_EQ(ClampFillPasses(c.typed), c.used) << c.typed;
}

TEST_F(PointColorImageTest, NoColouredPointIsReportedAndTheImageStays)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    SmallMainImage();
    // Comparing handles shows that the block was not replaced; the pixels themselves are not
    // compared.
    const HGLOBAL before = g_MainImageBits;
    // Registered before the command, because the dialog runs inside it.
    ui.OnModal(2092, [](DialogDriver& d) {
        EXPECT_TRUE(d.IsEnabled(1750));
        EXPECT_EQ(d.Check(1636), 1);
        EXPECT_EQ(d.Check(1641), 1);
        EXPECT_EQ(d.Check(1076), 0);
        d.Click(IDOK);
        // The refused OK leaves the dialog open, so Cancel has to end it.
        EXPECT_FALSE(d.IsEnded());
        d.Click(IDCANCEL);
    });
    Command(ID_POINT_COLOR_IMAGE);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, "No Colore Pixel");
    EXPECT_EQ(g_MainImageBits, before);
}

TEST_F(PointColorImageTest, SaveWritesByTheNameAndRefusesOtherNames)
{
    ASSERT_TRUE(Start());
    SmallMainImage();
    struct Case { const char* name; const char* magic; };
    // The magic is the file's first two bytes, null for a name to be refused; "c.bmp.tif" shows
    // that the last extension decides.
    const Case cases[] = {{"a.tif", "II"}, {"b.bmp", "BM"}, {"c.bmp.tif", "II"}, {"d.png", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.ClearMessageBoxes();
        const std::string path = data.File(c.name);
        ui.NextFileDialog({path});
        ui.OnModal(2092, [](DialogDriver& d) {
            d.Click(1750);
            d.Click(IDCANCEL);
        });
        Command(ID_POINT_COLOR_IMAGE);
        if (c.magic) {
            EXPECT_EQ(ReadFileBytes(path).substr(0, 2), c.magic);
            EXPECT_STREQ(g_MainImagePath, path.c_str());
            EXPECT_TRUE(ui.MessageBoxes().empty());
        } else {
            EXPECT_FALSE(PathFileExists(path.c_str()));
            // The refused name leaves the path of the last successful save, so this check depends
            // on the order of the cases.
            EXPECT_STREQ(g_MainImagePath, data.File("c.bmp.tif").c_str());
            ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        }
    }
}
