// While the duplicate-point region editor holds the points turned, the
// document is not saved and the unused points are not deleted: the user is
// told to restore first, and the files and points stay as they were.

#include "tests/frame/ProgramFixture.h"

#include "points/BlockDelete.h"
#include "points/BlockDeleteDlg.h"
#include "points/BlockSelect.h"
#include "points/RegionEdit.h"
#include "points/RegionRange.h"
#include "points/VisiblePoints.h"
#include "tests/support/Utf8.h"

#include <algorithm>
#include <vector>

namespace {

class TurnedPointsGuard : public ProgramTest {
protected:
    void TearDown() override
    {
        g_PointRotation = stPointRotation{};
        ProgramTest::TearDown();
    }
};

} // namespace

TEST_F(TurnedPointsGuard, SaveAndUnusedPointDeletionWaitForTheRestore)
{
    const std::string path = CopyDemo();
    ASSERT_TRUE(Start({path.c_str()}));
    const std::string onDisk = ReadFileBytes(path);
    g_RndPoints[3].flag1 = 1;   // an unused invalid point
    const int32_t count = g_RndCount;
    const double centre[3] = {0, 0, 0};
    ASSERT_TRUE(RotatePointSet(g_PointRotation, 10, 30, centre));

    ui.ClearMessageBoxes();
    EXPECT_FALSE(g_MainDoc->OnSaveDocument(path.c_str()));
    Command(ID_DELETE_UNUSED_POINTS);
    ASSERT_EQ(ui.MessageBoxes().size(), 2U);
    for (const auto& box : ui.MessageBoxes()) EXPECT_EQ(box.text, U8(u8"回転状態です\n復元処理を行ってください。"));
    EXPECT_EQ(ReadFileBytes(path), onDisk);
    EXPECT_EQ(g_RndCount, count);

    EXPECT_TRUE(RestorePointSet(g_PointRotation));
    EXPECT_TRUE(g_MainDoc->OnSaveDocument(path.c_str()));
}

// Points read or cleared while the region editors hold the site, one turned
// and the other with its protected points hidden and a range point picked:
// both put the site back and close first, so neither the copy of the site,
// nor the turn back, nor the hidden count or range point reaches the points
// that came after.
TEST_F(TurnedPointsGuard, PointsReplacedUnderTheRegionEditorsAreNotTouchedByWhatTheyHeld)
{
    // "other.RND": the site moved 100 m north, with as many points.
    const std::string site = CopyDemo(), other = data.File("other.RND");
    ASSERT_TRUE(Start({site.c_str()}));
    for (int32_t i = 1; i <= g_RndCount; ++i) g_RndPoints[i].X += 100.0;
    ASSERT_TRUE(g_MainDoc->OnSaveDocument(other.c_str()));
    WriteSnapshotBeside(other);
    const auto held = [] {
        std::vector<double> xyz;
        for (int32_t i = 1; i <= g_RndCount; ++i) xyz.insert(xyz.end(), {g_RndPoints[i].X, g_RndPoints[i].Y, g_RndPoints[i].Z});
        return xyz;
    };
    const std::vector<double> otherPoints = held();

    for (const PointsReplaced how : ALL_POINT_REPLACEMENTS) {
        SCOPED_TRACE(static_cast<int>(how));
        ASSERT_NE(app.OpenDocumentFile(site.c_str()), nullptr);
        ui.Pump();
        Command(ID_BLOCK_SELECT);
        ASSERT_NE(g_BlockSelectDlg, nullptr);
        // Ten points off the outline protected and hidden.
        for (int32_t i = 1, n = 0; i <= g_RndCount && n < 10; ++i)
            if (std::find(g_BndList + 1, g_BndList + 1 + g_BndList[0], i) == g_BndList + 1 + g_BndList[0]) {
                g_RndPoints[i].state |= RND_STATE_PROTECTED;
                ++n;
            }
        ASSERT_EQ(HideProtectedPoints(), 10);
        g_RangePointA = 5;
        Command(ID_BLOCK_DELETE);
        ASSERT_NE(g_BlockDeleteDlg, nullptr);
        const double centre[3] = {0, 0, 0};
        ASSERT_TRUE(RotatePointSet(g_PointRotation, 10, 30, centre));

        ReplacePoints(how, other);
        ui.ClearMessageBoxes();
        EXPECT_EQ(g_BlockDeleteDlg, nullptr);
        EXPECT_EQ(g_BlockSelectDlg, nullptr);
        EXPECT_FALSE(g_PointRotation.active);
        EXPECT_EQ(g_VisiblePointCount, 0);
        EXPECT_EQ(g_RangePointA, 0);
        // Editors left open would put the site back over what is held now as they close.
        if (g_BlockDeleteDlg) g_BlockDeleteDlg->DestroyWindow();
        if (g_BlockSelectDlg) g_BlockSelectDlg->DestroyWindow();
        if (how == PointsReplaced::OtherFileOpened || how == PointsReplaced::ViewerSnapshotOpened)
            EXPECT_EQ(held(), otherPoints);
        EXPECT_TRUE(CheckDataRestored());
        EXPECT_TRUE(ui.MessageBoxes().empty());
        g_PointRotation = stPointRotation{};
    }
}
