// The surface exports where they ask the user: an OBJ's picture that would
// replace another, and Escape pressed while a DirectX file is written.

#include "tests/exchange/SurfaceExportFixture.h"

#include "platform/fs/FileApi.h"
#include "platform/fs/FsTestSwitches.h"
#include "platform/kernel/Clock.h"
#include "platform/testkit/HeadlessUi.h"
#include "tests/exchange/TextLines.h"
#include "tests/support/SteppingClock.h"

namespace {

class SurfaceExportWindowTest : public SurfaceExportArraysTest {
protected:
    HeadlessUi ui;
};

} // namespace

TEST_F(SurfaceExportWindowTest, ObjTextureCopyAndMaterial)
{
    LoadOneTriangle();
    PlaceImage("site.PNG", 64, 64);
    const std::string path = dir.File("out.obj");
    ASSERT_EQ(WriteObjFile(path.c_str(), 0), 1);
    EXPECT_EQ(ReadFileBytes(dir.File("out.PNG")), "picture site.PNG");
    const std::string mtl = ReadFileBytes(dir.File("out.mtl"));
    const std::string tail = "map_Kd out.PNG ";
    ASSERT_GE(mtl.size(), tail.size());
    EXPECT_EQ(mtl.substr(mtl.size() - tail.size()), tail);
    const auto lines = Lines(ReadFileBytes(path));
    EXPECT_EQ(CountPrefix(lines, "mtllib out.mtl "), 1);
    EXPECT_EQ(CountPrefix(lines, "usemtl material0"), 1);
    EXPECT_EQ(CountPrefix(lines, "vt "), 3);
    EXPECT_EQ(CountPrefix(lines, "f 2/2/1 1/1/1 3/3/1"), 1);

    // Another picture already named out.PNG: replaced only when the user agrees.
    ASSERT_TRUE(WriteFileBytes(dir.File("out.PNG"), "someone else's picture"));
    ui.AnswerMessageBoxes({IDNO});
    ASSERT_EQ(WriteObjFile(path.c_str(), 0), 1);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find("out.PNG"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(dir.File("out.PNG")), "someone else's picture");
    EXPECT_EQ(CountPrefix(Lines(ReadFileBytes(path)), "mtllib"), 0);   // written in colour mode
    // The user agrees but the disk fills during the copy: the other picture stays whole.
    ui.AnswerMessageBoxes({IDYES});
    SimulateDiskFullAfterBytes(4);
    WriteObjFile(path.c_str(), 0);
    SimulateDiskFull(false);
    EXPECT_EQ(ReadFileBytes(dir.File("out.PNG")), "someone else's picture");
    ui.AnswerMessageBoxes({IDYES});
    ASSERT_EQ(WriteObjFile(path.c_str(), 0), 1);
    EXPECT_EQ(ReadFileBytes(dir.File("out.PNG")), "picture site.PNG");

    // The same picture there already: no question.
    ui.ClearMessageBoxes();
    ASSERT_EQ(WriteObjFile(path.c_str(), 0), 1);
    EXPECT_TRUE(ui.MessageBoxes().empty());

    // A full disk: the material file held under the name stays as it was.
    ASSERT_TRUE(WriteFileBytes(dir.File("out.mtl"), "held material"));
    ui.ClearMessageBoxes();
    SimulateDiskFullAfterBytes(std::string("picture site.PNG").size() + 8);   // the picture's copy fits
    WriteObjFile(path.c_str(), 0);
    SimulateDiskFull(false);
    EXPECT_FALSE(ui.MessageBoxes().empty());
    EXPECT_EQ(ReadFileBytes(dir.File("out.mtl")), "held material");

    // A type other programs cannot drape: the English note, colour mode.
    PlaceImage("site.gif", 64, 64);
    ui.ClearMessageBoxes();
    ASSERT_EQ(WriteObjFile(path.c_str(), 0), 1);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text.rfind("Only bmp,jpg,jpeg,tif,tiff,png are available.", 0), 0u);
    EXPECT_EQ(CountPrefix(Lines(ReadFileBytes(path)), "vt "), 0);
}

TEST_F(SurfaceExportWindowTest, DirectXEscapeAtAnUpdateLeavesNoNewFile)
{
    SteppingClock stepping;
    SetClock(&stepping);
    LoadNamedTin();
    // Without a file of the name none is left; an earlier one stays as it was.
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "over an earlier file" : "no file");
        ui.KeyDownAtPoll(VK_ESCAPE, 1);
        const std::string path = dir.File(earlier ? "held.x" : "esc.x");
        if (earlier) ASSERT_TRUE(WriteFileBytes(path, "the earlier model"));
        EXPECT_EQ(WriteDirectXFile(path.c_str(), 1.0), 0);
        EXPECT_GE(ui.KeyPolls(VK_ESCAPE), 1);
        if (earlier)
            EXPECT_EQ(ReadFileBytes(path), "the earlier model");
        else
            EXPECT_EQ(GetFileAttributes(path.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_TRUE(ui.MessageBoxes().empty());
    }
    SetClock(nullptr);
}
