// The background drawing turned into the main background image through its
// dialog, as the user drives it.

#include "app/DataStore.h"
#include "background/BackImage.h"
#include "background/ImageFiles.h"
#include "dxf/DxfPictureDlg.h"
#include "dxf/DxfStore.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/kernel/TestSwitches.h"
#include "platform/testkit/HeadlessUi.h"
#include "render/ColorTable.h"
#include "render/DataExtents.h"
#include "resources/ProgramResources.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int RUN = 1, CANCEL = 2, SWATCH = 1197, BASE = 1076, WARNING = 1573, THICK = 1641, SIZE_2000 = 1633,
              SIZE_24000 = 1639;

class DxfPictureDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterStringTable();
        RegisterDialogTemplates();
        RegisterProgramIcons();
        ResetDocumentArrays();
        g_Dxf2BmpSize = 0;
        g_Dxf2BmpThick = 0;
        g_DisplayPixelColors[PAL_MONO_CLEAR] = 0x000000;
        g_DisplayPixelColors[PAL_MONO_SET] = 0xFFFFFF;
        // A line of colour 7 across the middle along the easting, 80 m long.
        auto* v = static_cast<stDxfVertex*>(GlobalLock(g_DxfVertices));
        v[1] = stDxfVertex{};
        v[1].kind = DXF_KIND_FIRST, v[1].Y = -40, v[1].colour = 7;
        v[2] = v[1];
        v[2].kind = DXF_KIND_CONTINUE, v[2].Y = 40;
        GlobalUnlock(g_DxfVertices);
        g_DxfVertexCount = 2;
    }
    void TearDown() override
    {
        FreeMainImage();
        FreeDocumentArrays();
    }
    // A small 8-bit main image standing for the one the picture replaces.
    static HGLOBAL LoadOldImage()
    {
        g_MainImageBits = GlobalAlloc(GMEM_MOVEABLE, 64);
        g_MainImage = stBackImage{};
        g_MainImage.width = g_MainImage.height = 8;
        std::strcpy(g_MainImagePath, "old.bmp");
        return g_MainImageBits;
    }
    static void FreeMainImage()
    {
        if (g_MainImageBits) GlobalFree(g_MainImageBits);
        g_MainImageBits = nullptr;
        for (HGLOBAL& h : g_BackImageBits) h = nullptr;
        g_MainImagePath[0] = '\0';
    }
    static uint8_t Pixel(int32_t col, int32_t row)
    {
        const auto* p = static_cast<const uint8_t*>(GlobalLock(g_MainImageBits));
        const uint8_t b = p[static_cast<int64_t>(row) * g_MainImage.stride + col];
        GlobalUnlock(g_MainImageBits);
        return b;
    }
    HeadlessUi ui;
};

TEST_F(DxfPictureDlgTest, RunReplacesTheMainImageWithThePicture)
{
    LoadOldImage();
    ui.NextColor(RGB(0x10, 0x20, 0x30));
    ui.OnModal(2024, [&](DialogDriver& d) {
        EXPECT_EQ(d.Caption(), U8(u8"DXFを背景画像に変換"));
        EXPECT_EQ(d.Text(WARNING), U8(u8"! 現在の背景画像は見えなくなります"));
        EXPECT_EQ(d.Check(SIZE_2000), BST_CHECKED);
        EXPECT_EQ(d.Check(BASE), BST_CHECKED);
        EXPECT_FALSE(d.IsEnabled(BASE));
        d.MouseClick(SWATCH);
        d.Click(THICK);
        d.Click(RUN);
    });
    CDxf2bmp dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);

    const stBackImage& r = g_MainImage;
    ASSERT_NE(g_MainImageBits, nullptr);
    EXPECT_EQ(r.width, 2000);
    EXPECT_EQ(r.is8Bit, 1);
    EXPECT_EQ(r.show3D, 1);   // no TIN
    EXPECT_EQ(r.paletteOffset, 2000 * 2001);
    EXPECT_DOUBLE_EQ(r.cornerNE[0] - r.cornerNW[0], g_DataSize);
    EXPECT_DOUBLE_EQ((r.cornerNW[1] + r.cornerSW[1]) / 2, g_DataCenterX);
    EXPECT_STREQ(g_MainImagePath, "Create from DXF");
    EXPECT_STREQ(g_BackImageNames[0], "Create from DXF");
    EXPECT_EQ(g_BackImageBits[0], g_MainImageBits);
    EXPECT_EQ(g_MainImagePalette[PAL_MONO_CLEAR], 0x102030u);
    EXPECT_EQ(g_Dxf2BmpThick, 1);
    // The line runs through the centre row, three pixels high; the rest is background.
    for (int row : {999, 1000, 1001}) EXPECT_EQ(Pixel(1000, row), 67) << row;
    EXPECT_EQ(Pixel(1000, 1002), PAL_MONO_CLEAR);
    EXPECT_EQ(Pixel(10, 1000), PAL_MONO_CLEAR);   // beyond the line's end

    // The choices are kept for the next opening, the colour is taken afresh.
    g_DisplayPixelColors[PAL_MONO_CLEAR] = 0x0000FF;
    ui.OnModal(2024, [&](DialogDriver& d) {
        EXPECT_EQ(d.Check(THICK), BST_CHECKED);
        d.Click(RUN);
    });
    CDxf2bmp again;
    ASSERT_EQ(again.DoModal(), IDOK);
    EXPECT_EQ(g_MainImagePalette[PAL_MONO_CLEAR], 0x0000FFu);
}

TEST_F(DxfPictureDlgTest, CancelOrNoMemoryKeepsTheMainImage)
{
    const HGLOBAL old = LoadOldImage();
    ui.OnModal(2024, [&](DialogDriver& d) { d.Click(CANCEL); });
    CDxf2bmp cancelled;
    EXPECT_NE(cancelled.DoModal(), IDOK);
    EXPECT_EQ(g_MainImageBits, old);
    EXPECT_STREQ(g_MainImagePath, "old.bmp");

    // The new block cannot be had: the old image stays, the user is told, the dialog stays open.
    ui.OnModal(2024, [&](DialogDriver& d) {
        FailNextGlobalAllocations(1);
        d.Click(RUN);
        EXPECT_FALSE(d.IsEnded());
        d.Click(CANCEL);
    });
    CDxf2bmp failed;
    EXPECT_NE(failed.DoModal(), IDOK);
    EXPECT_EQ(g_MainImageBits, old);
    EXPECT_EQ(g_MainImage.width, 8);
    EXPECT_STREQ(g_MainImagePath, "old.bmp");
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"メモリが不足しています。"));
}

TEST_F(DxfPictureDlgTest, EmptyDrawingChangesNothing)
{
    const HGLOBAL old = LoadOldImage();
    g_DxfVertexCount = 0;
    EXPECT_EQ(MakeDxfPicture(0, false, 0, 0), DXF_PICTURE_NOTHING);
    EXPECT_EQ(g_MainImageBits, old);
}

// The 24000-pixel one-bit picture: lines are clear bits after the inversion,
// the colours of both bit values swap in, and the TIFF writer's file of it is
// one a TIFF tool reads.
TEST_F(DxfPictureDlgTest, OneBitPictureIsInvertedAndWritesAReadableTiff)
{
    ui.OnModal(2024, [&](DialogDriver& d) {
        d.Click(SIZE_24000);
        d.Click(RUN);
    });
    CDxf2bmp dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    const stBackImage& r = g_MainImage;
    ASSERT_EQ(r.width, 24000);
    EXPECT_EQ(r.is1Bit, 1);
    EXPECT_EQ(r.stride, 3000);
    EXPECT_EQ(g_DisplayPixelColors[PAL_MONO_SET], 0x000000u);     // the background colour
    EXPECT_EQ(g_DisplayPixelColors[PAL_MONO_CLEAR], 0xFFFFFFu);   // what entry 240 held
    EXPECT_EQ(Pixel(12000 / 8, 12000), 0x00);   // the line: eight clear pixels
    EXPECT_EQ(Pixel(12000 / 8, 12001), 0xFF);   // thin: the row above is ground

    ASSERT_TRUE(OutsideTools({"tiffinfo"}));
    TestTempDir dir;
    const std::string path = dir.File("picture.tif");
    const auto* p = static_cast<const uint8_t*>(GlobalLock(g_MainImageBits));
    const int written = WriteTiffImage(path.c_str(), p, r.width, r.height, r.stride, 1, g_MainImagePalette);
    GlobalUnlock(g_MainImageBits);
    ASSERT_EQ(written, 1);
    const std::string command = "tiffinfo " + path + " >" + dir.Path() + "/info.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    const std::string info = ReadFileBytes(dir.File("info.txt"));
    EXPECT_NE(info.find("Image Width: 24000 Image Length: 24000"), std::string::npos) << info;
    EXPECT_NE(info.find("Bits/Sample: 1"), std::string::npos) << info;
}

} // namespace
