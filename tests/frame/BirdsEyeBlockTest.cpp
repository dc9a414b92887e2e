// The view-state block of the 3D link: offsets of the named part, the counted
// part after a name of any length, plan and 3D values, bytes left alone, and
// publishing the main view into the frame's shared memory.

#include "tests/frame/ProgramFixture.h"

#include "frame/BirdsEye.h"
#include "platform/fs/FileMapping.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/TestSupport.h"

#include <cstdio>
#include <cstring>

namespace {

// Copies the eight bytes out with memcpy because the block is plain bytes and reading it through a
// double pointer would break the aliasing rules. Nothing checks the range: offset + 8 must not
// exceed the block's size.
double At(const std::vector<uint8_t>& block, size_t offset)
{
    double v;
    std::memcpy(&v, block.data() + offset, sizeof(v));
    return v;
}

// Fill value for a block before it is written, so a byte that still holds it shows that the writer
// skipped it.
constexpr uint8_t UNTOUCHED = 0xA5;

} // namespace

TEST(BirdsEyeBlock, LayoutInPlanAnd3D)
{
    struct Case {
        const char* name;
        bool view3D;
        size_t countAt;   // 8n
        double count;
    };
    // The expected offsets follow 8 * (17 + name length / 8, rounded up): 10 bytes give 17 + 2 =
    // 19, so the count lies at 152.
    const Case cases[] = {
        {"site_01234", false, 152, 3},   // 10 bytes: n = 19
        {"site_01234", true, 152, 12},
        {"", true, 136, 12},             // n = 17
        {"a", false, 144, 3},            // 1 byte: n = 18
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.view3D ? " 3D" : " plan"));
        stBirdsEyeView view;
        view.view3D = c.view3D;
        view.dataName = c.name;
        view.azimuth = 0.25;
        view.elevation = -0.5;
        view.eye[0] = 100.0;
        view.eye[1] = 50.0;
        view.eye[2] = 200.0;
        view.pickCode = 2;
        view.hasPointB = true;
        view.pointB[0] = 7.0;
        view.planWidth = 320.0;
        view.heightScale = 2.0;
        view.roll = 0.125;
        for (int i = 0; i < 9; ++i) view.rotation[i] = i + 1;
        std::vector<uint8_t> block(BIRDS_EYE_BLOCK_SIZE, UNTOUCHED);
        const size_t end = WriteBirdsEyeBlock(block.data(), block.size(), view);
        // The count does not include itself: a plan block with the 10-byte name ends at 152 + 8 +
        // 3 * 8 = 184, a 3D one at 152 + 8 + 12 * 8 = 256.
        EXPECT_EQ(end, c.countAt + 8 + 8 * static_cast<size_t>(c.count));
        // In plan the angles given in the view are ignored: the block holds azimuth 0 and
        // elevation minus half pi, straight down.
        EXPECT_EQ(At(block, 0), c.view3D ? 0.25 : 0.0);
        EXPECT_EQ(At(block, 8), c.view3D ? -0.5 : -1.5707963267948966);
        EXPECT_EQ(At(block, 16), 100.0);
        EXPECT_EQ(At(block, 32), 200.0);
        EXPECT_EQ(At(block, 40), 2.0);
        EXPECT_EQ(block[48], UNTOUCHED);   // point A not set: its bytes stay
        EXPECT_EQ(At(block, 72), 7.0);
        EXPECT_EQ(At(block, 112), static_cast<double>(c.countAt / 8));
        // Both strings must end in a zero byte the writer put there, since the fill around them is
        // not zero.
        EXPECT_STREQ(reinterpret_cast<const char*>(block.data() + 120), "ver2.2");
        EXPECT_STREQ(reinterpret_cast<const char*>(block.data() + 128), c.name);
        EXPECT_EQ(At(block, c.countAt), c.count);
        EXPECT_EQ(At(block, c.countAt + 8), 320.0);
        EXPECT_EQ(At(block, c.countAt + 16), c.view3D ? 2.0 : 1.0);
        EXPECT_EQ(At(block, c.countAt + 24), c.view3D ? 0.125 : 0.0);
        // The ninth rotation value is the last of the twelve: width, height scale and roll come
        // first, then nine matrix entries.
        if (c.view3D) EXPECT_EQ(At(block, c.countAt + 32 + 8 * 8), 9.0);
        EXPECT_EQ(block[end], UNTOUCHED);
    }
    // A name too long for the block writes nothing.
    const std::string longName(1000, 'x');
    stBirdsEyeView view;
    view.dataName = longName.c_str();
    std::vector<uint8_t> block(BIRDS_EYE_BLOCK_SIZE, UNTOUCHED);
    EXPECT_EQ(WriteBirdsEyeBlock(block.data(), block.size(), view), 0u);
    // Comparing the whole block shows that not even the fixed part before the name was written.
    EXPECT_EQ(block, std::vector<uint8_t>(BIRDS_EYE_BLOCK_SIZE, UNTOUCHED));
}

TEST(BirdsEyeBlock, ReadByAnIndependentReader)
{
    // A plan block with a 10-byte name, dumped and read back with Python's struct.
    stBirdsEyeView view;
    view.dataName = "site_01234";
    view.planWidth = 320.0;
    std::vector<uint8_t> block(BIRDS_EYE_BLOCK_SIZE, 0);
    ASSERT_GT(WriteBirdsEyeBlock(block.data(), block.size(), view), 0u);
    TestTempDir dir;
    const std::string path = dir.File("block.bin");
    WriteFileBytes(path, std::string(block.begin(), block.end()));
    // repr prints each double so that it reads back to the same value, which the exact comparisons
    // below need. Offset 152 is 19 * 8, the count's place for this name.
    const std::string command = std::string(SYSTEM_PYTHON) + " -c \"import struct,sys\n"
                                "b = open(sys.argv[1], 'rb').read()\n"
                                "print(*[repr(struct.unpack_from('<d', b, o)[0]) for o in (8, 112, 152, 160)])\" " +
                                path;
    const std::string out = CommandOutput(command);
    double values[4] = {};
    const int read = std::sscanf(out.c_str(), "%lf %lf %lf %lf", &values[0], &values[1], &values[2], &values[3]);
    ASSERT_EQ(read, 4) << out;
    EXPECT_EQ(values[0], -1.5707963267948966);
    EXPECT_EQ(values[1], 19.0);
    EXPECT_EQ(values[2], 3.0);
    EXPECT_EQ(values[3], 320.0);
}

// A suite name of its own, because GoogleTest does not allow TEST and TEST_F to share one.
class BirdsEyePublishTest : public ProgramTest {};

TEST_F(BirdsEyePublishTest, PlanViewWithoutPointsUsesTheViewCentreElevation)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(g_BirdsEyeMapping, nullptr);
    // A 10-byte name again, which puts the count at 152 and the width at 160.
    std::snprintf(g_DataName, MAX_PATH, "%s", "site_01234");
    g_RndCount = 0;
    g_View3D = 0;
    g_ViewCenterZ = 42.0;
    g_ViewWidth = 600;
    g_ViewScale = 2.0;
    // Starts nonzero so that the 0 expected below can only come from publishing.
    g_BirdsEyeAutoUpdate = -1;
    PublishBirdsEyeView();
    EXPECT_EQ(g_BirdsEyeAutoUpdate, 0);   // no 3D program to follow the view
    void* mapped = MapViewOfFile(g_BirdsEyeMapping, FILE_MAP_ALL_ACCESS, 0, 0, BIRDS_EYE_BLOCK_SIZE);
    ASSERT_NE(mapped, nullptr);
    // Copied before the view is unmapped, as the mapped address is invalid afterwards.
    std::vector<uint8_t> block(static_cast<uint8_t*>(mapped), static_cast<uint8_t*>(mapped) + BIRDS_EYE_BLOCK_SIZE);
    UnmapViewOfFile(mapped);
    EXPECT_EQ(At(block, 8), -1.5707963267948966);
    // The width on the ground is 600 / 2.0 = 300, so the eye stands at 300 * 1.2 + 42 = 402.
    EXPECT_EQ(At(block, 24), 300.0 * 1.2 + 42.0);
    EXPECT_EQ(At(block, 152), 3.0);
    EXPECT_EQ(At(block, 160), 300.0);
}
