// The slope legend's DXF export button: the file dialog it asks, a written
// file not reported, a cancel, and failures named in a message.

#include "tests/exchange/SlopeTrianglesFixture.h"

#include "platform/fs/FsTestSwitches.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/text/Cp932.h"
#include "render/ElevColorTable.h"
#include "tests/support/Utf8.h"
#include "ui/ElevLegends.h"

#include <filesystem>
#include <iterator>

#include <unistd.h>

namespace {

class SlopeTrianglesLegendTest : public SlopeTrianglesArraysTest {
protected:
    void TearDown() override
    {
        CloseElevColorLegends();
        ui.Pump();
        SlopeTrianglesArraysTest::TearDown();
    }
    // The slope legend opened over slope colours with classes up to 30 degrees.
    bool OpenSlopeLegend()
    {
        g_ElevColorParams.ColorScheme = ELEV_SCHEME_SLOPE;
        g_ElevColorParams.MaxSlopeAngle = 30.0;
        OpenElevColorLegends(nullptr);
        return g_SlopeDisp != nullptr;
    }
    HeadlessUi ui;
};

} // namespace

TEST_F(SlopeTrianglesLegendTest, TheLegendsButtonAsksForTheFileAndReportsAFailure)
{
    ASSERT_TRUE(OpenSlopeLegend());
    DialogDriver legend(ui, g_SlopeDisp->m_hWnd);
    legend.Click(1116);                             // the export panel unfolded
    legend.SetText(1408, "44.9");
    legend.SetText(1407, "45.1");
    legend.SetText(1386, "7");
    legend.SetText(1356, "3");

    ui.NextFileDialog({path});
    legend.Click(1309);
    ASSERT_EQ(ui.FileDialogs().size(), 1u);
    const FileDialogRequest& asked = ui.FileDialogs()[0];
    EXPECT_FALSE(asked.open);
    EXPECT_TRUE(asked.overwritePrompt);
    EXPECT_EQ(asked.defaultExt, "DXF");
    EXPECT_EQ(Cp932ToUtf8(asked.title), U8(u8"DXFファイル出力"));
    ASSERT_EQ(asked.filters.size(), 2u);
    EXPECT_EQ(asked.filters[0].second, "*.DXF");
    EXPECT_TRUE(ui.MessageBoxes().empty()) << "a written file is not reported";
    std::vector<Face> faces = Faces(ReadFileBytes(path));
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0].layer, "7");
    EXPECT_EQ(faces[0].colour, 3);

    // Cancelled: the file stays as it was.
    const std::string before = ReadFileBytes(path);
    ui.NextFileDialogCancel();
    legend.Click(1309);
    EXPECT_EQ(ReadFileBytes(path), before);

    // A folder that does not exist, then a disk that fills: named in a message,
    // nothing left of the new file, the older one of that name untouched.
    const std::string lost = dir.File("no/such/slope.dxf");
    ui.NextFileDialog({lost});
    legend.Click(1309);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"に書き込めませんでした。")), std::string::npos);
    EXPECT_NE(ui.MessageBoxes()[0].text.find("slope.dxf"), std::string::npos);
    EXPECT_NE(access(lost.c_str(), F_OK), 0);

    ui.ClearMessageBoxes();
    legend.SetText(1408, "0");
    legend.SetText(1407, "90");
    SimulateDiskFullAfterBytes(100);
    ui.NextFileDialog({path});
    legend.Click(1309);
    SimulateDiskFull(false);
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ReadFileBytes(path), before);
    const auto files = std::distance(std::filesystem::directory_iterator(dir.Path()), {});
    EXPECT_EQ(files, 1) << "slope.dxf alone: no temporary file is left";
}

// The angles taken are the ones the one-decimal boxes show: 0.04 to 44.96 shows
// 0.0 to 45.0 and exports the level and the 45 degree triangles.
TEST_F(SlopeTrianglesLegendTest, TheAnglesExportedAreTheOnesShown)
{
    ASSERT_TRUE(OpenSlopeLegend());
    DialogDriver legend(ui, g_SlopeDisp->m_hWnd);
    legend.Click(1116);
    legend.SetText(1408, "0.04");
    legend.SetText(1407, "44.96");
    legend.SetText(1386, "7");
    EXPECT_EQ(legend.Text(1408), "0.0");
    EXPECT_EQ(legend.Text(1407), "45.0");
    ui.NextFileDialog({path});
    legend.Click(1309);
    EXPECT_EQ(Faces(ReadFileBytes(path)).size(), 4u);
}
