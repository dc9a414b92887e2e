// The picture command in the running program on the demo site: plan pictures
// as BMP and JPEG with their placement, read back by gdalinfo; a 3D picture
// without placement; the viewer-data folder; the chosen size kept; no placement
// written over a set opened read-only, nor over one another program has unasked.

#include "tests/frame/ProgramFixture.h"

#include "app/TerravaView.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/ReadOnlyDataSet.h"
#include "tools/TextFlags.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace {

constexpr int PANEL_WIDTH = 1202, PANEL_HEIGHT = 1203;

// What gdalinfo reads of a picture: its size and the geotransform of its world file.
struct GdalInfo {
    std::string driver;
    int width = 0, height = 0;
    double geo[6] = {};
    bool placed = false;
};

GdalInfo ReadWithGdal(const std::string& path)
{
    const std::string command = std::string(SYSTEM_PYTHON) + " -c \"import json,subprocess,sys\n"
                                "j=json.loads(subprocess.run(['gdalinfo','-json',sys.argv[1]],capture_output=True,"
                                "text=True).stdout)\n"
                                "g=j.get('geoTransform',[0]*6)\n"
                                "print(j['driverShortName'],*j['size'],int('geoTransform' in j),*[repr(v) for v in g])\" " +
                                path + " 2>/dev/null";
    GdalInfo info;
    const std::string out = CommandOutput(command);
    char driver[32] = {};
    int placed = 0;
    if (std::sscanf(out.c_str(), "%31s %d %d %d %lf %lf %lf %lf %lf %lf", driver, &info.width, &info.height, &placed,
                    &info.geo[0], &info.geo[1], &info.geo[2], &info.geo[3], &info.geo[4], &info.geo[5]) == 10) {
        info.driver = driver;
        info.placed = placed != 0;
    }
    return info;
}

class SavePictureCommandTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(Start({CopyDemo().c_str()}));
        ASSERT_GT(g_ViewWidth, 0);
        ui.ClearMessageBoxes();
    }
    // Saves the view at width x height under path.
    void Save(const std::string& path, int width, int height)
    {
        ui.NextFileDialogScript([&](FileDialogDriver& d) {
            DialogDriver panel = d.Panel();
            panel.SetText(PANEL_WIDTH, std::to_string(width));
            panel.SetText(PANEL_HEIGHT, std::to_string(height));
            EXPECT_TRUE(d.Accept(path));
        });
        Command(ID_FILE_SAVE_PICTURE);
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(data.File(name)); }
    // The format a written file's first bytes say: "BMP", "JPEG" or "".
    std::string FormatOf(const std::string& name) const
    {
        const std::string bytes = ReadFileBytes(data.File(name)).substr(0, 3);
        if (bytes.rfind("BM", 0) == 0) return "BMP";
        return bytes == "\xFF\xD8\xFF" ? "JPEG" : "";
    }
};

} // namespace

TEST_F(SavePictureCommandTest, PlanPicturesCarryTheirGroundPlacement)
{
    ASSERT_TRUE(OutsideTools({"gdalinfo"}));
    struct Case {
        const char* file;
        const char* driver;
        const char* world;
    };
    const Case cases[] = {{"plan.bmp", "BMP", "plan.bpw"}, {"plan.jpeg", "JPEG", "plan.jgw"}};
    const double scale = g_ViewScale, centreX = g_ViewCenterX, centreY = g_ViewCenterY;
    const int viewWidth = g_ViewWidth, viewHeight = g_ViewHeight;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Save(data.File(c.file), 300, 200);
        EXPECT_TRUE(Exists("plan.MPI"));
        EXPECT_TRUE(Exists(c.world));
        const GdalInfo info = ReadWithGdal(data.File(c.file));
        EXPECT_EQ(info.driver, c.driver);
        // The chosen height, not two rows less.
        EXPECT_EQ(info.width, 300);
        EXPECT_EQ(info.height, 200);
        ASSERT_TRUE(info.placed);
        // The view widened to the picture: the larger side keeps the view's ground extent.
        const double pixel = std::max(viewWidth, viewHeight) / (scale * 300.0);
        EXPECT_NEAR(info.geo[1], pixel, pixel * 1e-6);
        EXPECT_NEAR(info.geo[5], -pixel, pixel * 1e-6);
        // The view's centre is drawn in the picture's centre pixel (150, 100), and
        // the world file puts that pixel's middle on it (easting, northing).
        EXPECT_NEAR(info.geo[0] + 150.5 * pixel, centreY, pixel / 100);
        EXPECT_NEAR(info.geo[3] - 100.5 * pixel, centreX, pixel / 100);
        // The view is as it was.
        EXPECT_EQ(g_ViewScale, scale);
        EXPECT_EQ(g_ViewWidth, viewWidth);
        EXPECT_EQ(g_ViewHeight, viewHeight);
    }
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST_F(SavePictureCommandTest, ThreeDPictureLeavesNoPlacementBehind)
{
    for (const char* old : {"tilt.MPI", "tilt.bpw", "tilt.jgw"}) ASSERT_TRUE(WriteFileBytes(data.File(old), "old"));
    g_View3D = 1;
    Save(data.File("tilt.bmp"), 256, 128);
    EXPECT_EQ(ReadWithGdal(data.File("tilt.bmp")).height, 128);
    for (const char* old : {"tilt.MPI", "tilt.bpw", "tilt.jgw"}) EXPECT_FALSE(Exists(old)) << old;
    g_View3D = 0;
}

TEST_F(SavePictureCommandTest, ViewerDataFolderGetsTheSnapshotOnly)
{
    std::filesystem::create_directory(data.File("VISTOLA_DATA1"));
    Save(data.File("VISTOLA_DATA1/view.bmp"), 300, 200);
    EXPECT_TRUE(Exists("VISTOLA_DATA1/data1.VEW"));
    EXPECT_FALSE(Exists("VISTOLA_DATA1/view.bmp"));
    EXPECT_FALSE(Exists("VISTOLA_DATA1/view.MPI"));
    EXPECT_GT(std::filesystem::file_size(data.File("VISTOLA_DATA1/data1.VEW")), 0u);
    EXPECT_FALSE(Exists("VISTOLA_DATA1/data1.TFG"));   // no text flags, no flag file

    g_TextFlagCount = 1;
    g_TextFlags[1] = stTextFlag{};
    SetTextFlagLabel(g_TextFlags[1], "flag");
    Save(data.File("VISTOLA_DATA1/view.bmp"), 300, 200);
    g_TextFlagCount = 0;
    ReadTextFlagFile(data.File("VISTOLA_DATA1/data1.TFG").c_str(), 0);
    ASSERT_EQ(g_TextFlagCount, 1);
    EXPECT_STREQ(g_TextFlags[1].label, "flag");
    g_TextFlagCount = 0;
}

TEST_F(SavePictureCommandTest, CancelWritesNothingAndNoDataDisables)
{
    ui.NextFileDialogCancel();
    Command(ID_FILE_SAVE_PICTURE);
    // The demo's two files and the lock of the open data set.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data.Path()), {}), 3);
    EXPECT_TRUE(ui.QueryCmdUI(g_MainFrame, ID_FILE_SAVE_PICTURE).enabled);
    g_RndValid = 0;
    EXPECT_FALSE(ui.QueryCmdUI(g_MainFrame, ID_FILE_SAVE_PICTURE).enabled);
}

// The viewer snapshot's name beside a chosen name that fits, when no path can
// hold it ("data1.VEW" longer than the chosen name): nothing is written, and
// the message names the snapshot as it would be, not a name cut to fit.
TEST_F(SavePictureCommandTest, ASnapshotNameLongerThanAPathIsNamedWhole)
{
    const std::string viewer = FolderForPathOf(data.Path(), 4087, "VISTOLA_DATA1") + "/VISTOLA_DATA1";
    ASSERT_TRUE(std::filesystem::create_directory(viewer));
    Save(viewer + "/v.bmp", 300, 200);
    EXPECT_TRUE(std::filesystem::is_empty(viewer));
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text.find(viewer + "/data1.VEW\n"), 0u) << ui.MessageBoxes()[0].text.substr(4000);
}

// A plan picture whose placement files cannot be written (here a folder holds
// the ".MPI" name) is kept, and the placement file not written is named.
TEST_F(SavePictureCommandTest, APlacementNotWrittenIsNamed)
{
    ASSERT_TRUE(std::filesystem::create_directory(data.File("plan.MPI")));
    Save(data.File("plan.bmp"), 300, 200);
    EXPECT_GT(std::filesystem::file_size(data.File("plan.bmp")), 0u);
    EXPECT_FALSE(Exists("plan.bpw"));
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text.find(data.File("plan.MPI") + "\n"), 0u) << ui.MessageBoxes()[0].text;
}

// The file written is of the format its name says: the extension decides where
// the program writes that format, whatever type was chosen; any other name is
// written in the chosen type's format (BMP for all files) with its extension
// added, never under a name that says another format. An existing file of the
// added name is replaced only when the user says so.
TEST_F(SavePictureCommandTest, TheFormatWrittenIsTheOneTheNameSays)
{
    struct Case {
        const char* chosen;
        int type;   // 1 BMP, 2 JPEG, 3 all files
        const char* written;
        const char* format;
    } cases[] = {
        {"all.png", 3, "all.png.bmp", "BMP"},     {"as-jpeg.png", 2, "as-jpeg.png.jpg", "JPEG"},
        {"as-bmp.tif", 1, "as-bmp.tif.bmp", "BMP"}, {"named.JPG", 3, "named.JPG", "JPEG"},
        {"named.jpeg", 1, "named.jpeg", "JPEG"},  {"named.Bmp", 2, "named.Bmp", "BMP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        ui.NextFileDialogScript([&](FileDialogDriver& d) {
            d.SelectType(c.type);
            EXPECT_TRUE(d.Accept(data.File(c.chosen)));
        });
        Command(ID_FILE_SAVE_PICTURE);
        EXPECT_EQ(FormatOf(c.written), c.format);
        if (std::string(c.written) != c.chosen) EXPECT_FALSE(Exists(c.chosen));
    }
    EXPECT_TRUE(ui.MessageBoxes().empty());

    ASSERT_TRUE(WriteFileBytes(data.File("kept.png.bmp"), "mine"));
    for (const int answer : {IDNO, IDYES}) {
        ui.AnswerMessageBoxes({answer});
        ui.NextFileDialogScript([&](FileDialogDriver& d) {
            d.SelectType(3);
            EXPECT_TRUE(d.Accept(data.File("kept.png")));
        });
        Command(ID_FILE_SAVE_PICTURE);
        EXPECT_EQ(FormatOf("kept.png.bmp"), answer == IDYES ? "BMP" : "");
    }
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(ui.MessageBoxes()[0].text.find(data.File("kept.png.bmp") + "\n"), 0u) << ui.MessageBoxes()[0].text;
}

// The placement file belongs to the point set of the picture's name: over a set
// opened read-only nothing is written or removed (said); over a set another
// program has open the user is asked first, and No writes nothing.
TEST_F(SavePictureCommandTest, APlacementOfASetOpenReadOnlyOrHeldElsewhereIsNotWrittenUnasked)
{
    for (const char* set : {"held", "other"}) {
        ASSERT_TRUE(WriteFileBytes(data.File(std::string(set) + ".RND"), "points"));
        ASSERT_TRUE(WriteFileBytes(data.File(std::string(set) + ".MPI"), "placement"));
    }
    {
        ReadOnlyDataSet held(ui, data.File("held.RND"));
        ASSERT_TRUE(held.Held());
        for (const int view3D : {0, 1}) {
            SCOPED_TRACE(view3D);
            g_View3D = view3D;
            ui.ClearMessageBoxes();
            Save(data.File("held.bmp"), 64, 48);
            g_View3D = 0;
            EXPECT_TRUE(held.RefusalShown());
            EXPECT_EQ(ReadFileBytes(data.File("held.MPI")), "placement");
            EXPECT_FALSE(Exists("held.bmp"));
        }
    }
    ASSERT_TRUE(WriteFileBytes(data.File("other.RND.~lock"), "far-away\n4242\n\nkato\n"));
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDNO});
    Save(data.File("other.bmp"), 64, 48);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"は別のプログラムが開いています")), std::string::npos);
    EXPECT_EQ(ReadFileBytes(data.File("other.MPI")), "placement");
    EXPECT_FALSE(Exists("other.bmp"));
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDYES});
    Save(data.File("other.bmp"), 64, 48);
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ReadFileBytes(data.File("other.MPI")), "placement");
    EXPECT_TRUE(Exists("other.bmp"));
    EXPECT_EQ(ReadFileBytes(data.File("other.RND.~lock")), "far-away\n4242\n\nkato\n");
}
