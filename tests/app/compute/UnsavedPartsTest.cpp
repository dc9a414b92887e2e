// The unsaved parts of the document and the flag g_DataModified beside them:
// the flag is non-zero exactly while a part is marked, keeps the value the
// command gave it, and the part names read as the question shows them. Text is
// CP932 bytes, as the literals here compile to.

#include "app/UnsavedParts.h"

#include "app/StartValues.h"

#include <gtest/gtest.h>

namespace {

TEST(UnsavedParts, TheFlagFollowsThePartsAndASaveUnmarksOnlyWhatItWrote)
{
    RestoreModifiedState({});
    MarkModified(DATA_PART_TIN);
    MarkModified(DATA_PART_ALIGNMENT, 1);   // deletions set 1
    EXPECT_EQ(g_DataModified, 1);

    // The alignment set saved: the TIN is still unsaved, and the flag says so.
    MarkUnmodified(DATA_PARTS_ALIGNMENT_SET);
    EXPECT_EQ(ModifiedParts(), static_cast<uint32_t>(DATA_PART_TIN));
    EXPECT_NE(g_DataModified, 0);
    // The flag cleared by hand while a part is marked comes back with the next unmark.
    g_DataModified = 0;
    MarkUnmodified(DATA_PART_MESH);
    EXPECT_EQ(g_DataModified, -1);

    MarkUnmodified(DATA_PARTS_POINT_SET);
    EXPECT_EQ(ModifiedParts(), 0u);
    EXPECT_EQ(g_DataModified, 0);
}

TEST(UnsavedParts, AStateSavedIsPutBackWhole)
{
    RestoreModifiedState({});
    MarkModified(DATA_PART_POINTS, -2);
    const stModifiedState before = SaveModifiedState();
    MarkModified(DATA_PART_MESH);
    RestoreModifiedState(before);
    EXPECT_EQ(ModifiedParts(), static_cast<uint32_t>(DATA_PART_POINTS));
    EXPECT_EQ(g_DataModified, -2);
    RestoreModifiedState({});
}

TEST(UnsavedParts, NamesFollowThePartOrder)
{
    EXPECT_EQ(ModifiedPartNames(DATA_PART_ALIGNMENT | DATA_PART_TIN), "三角網、路線");
    EXPECT_EQ(ModifiedPartNames(DATA_PARTS_ALL),
              "ランダムデータ、外周、三角網、等高線、路線、縦横断、メッシュ、作成したDXFデータ");
    EXPECT_EQ(ModifiedPartNames(0), "");
}

} // namespace
