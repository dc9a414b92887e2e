// While the duplicate-point region editor holds the points turned, the
// document is not saved and the unused points are not deleted: the user is
// told to restore first, and the files and points stay as they were.

#include "tests/frame/ProgramFixture.h"

#include "points/BlockDelete.h"
#include "tests/support/Utf8.h"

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
