// Points at one X, Y with a scripted user: CalcTin's question about the points
// it leaves out, and the TIN command's leaving nothing behind when it does not
// make a TIN.

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "platform/testkit/HeadlessUi.h"
#include "tests/support/Utf8.h"
#include "tests/tin/CoincidentScans.h"
#include "tests/tin/TinDocFixture.h"
#include "tin/Tin.h"
#include "tin/TinCommand.h"
#include "viewer/SilentRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CoincidentPointsTest : public TinDocTest {};

TEST_F(CoincidentPointsTest, CalcTinTellsThePointsItLeavesOutBeforeMakingTheTin)
{
    struct Case {
        const char* name;
        int answer;
        bool made;
    };
    const Case cases[] = {
        {"No: the TIN of one point each X, Y", IDNO, true},
        {"Cancel: nothing made", IDCANCEL, false},
        {"Yes: nothing made, the duplicate check next", IDYES, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.ClearMessageBoxes();
        g_SilentRun = 0;
        g_TriEditMode = TRI_EDIT_QUIET;
        LoadPairs();
        PrepareOutline();
        ui.AnswerMessageBoxes({c.answer});
        CalcTin();
        ASSERT_GE(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, U8(LEFT_OUT_TEXT));
        EXPECT_EQ(ui.MessageBoxes()[0].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNOCANCEL));
        EXPECT_EQ(g_TriValid, c.made ? -1 : 0);
        if (c.made) {
            EXPECT_EQ(g_TriLineCount, 3 * (g_RndCount - 2) - 4 - 3);
            EXPECT_EQ(FlatOrTurnedTriangle(), "");
        } else {
            EXPECT_EQ(g_TriLineCount, 0);
        }
        for (int32_t k = 1; k <= g_RndCount; ++k) ASSERT_NE(g_RndPoints[k].flag2, 2);
    }
}

// A TIN command that makes no TIN leaves the document as it was: the old TIN, its
// flags (holes read as before) and the points' marks, the outline, the modified
// flag. Both ways: the old TIN discarded (Yes), or kept and added to (No); then
// Cancel at the question about the points at one X, Y.
TEST_F(CoincidentPointsTest, TinCommandThatMakesNoTinLeavesTheOldOne)
{
    struct Case {
        const char* name;
        int answer;
        bool modifiedKept;   // the kept TIN's run marks the data changed as it starts
    };
    const Case cases[] = {{"discarded", IDYES, true}, {"kept", IDNO, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadPairs();
        g_SilentRun = 1;
        g_TriEditMode = TRI_EDIT_QUIET;
        PrepareOutline();
        CalcTin();
        ASSERT_EQ(g_TriValid, -1);
        g_SilentRun = 0;
        g_TriFlag = 1;   // holes inverted
        const std::vector<stTriLine> oldLines = LineRecords();
        std::vector<uint8_t> marks;
        for (int32_t k = 1; k <= g_RndCount; ++k) marks.push_back(g_RndPoints[k].flag2);
        g_DataModified = 0;
        ui.ClearMessageBoxes();
        ui.AnswerMessageBoxes({c.answer, IDCANCEL});
        RunTinCommand();
        ASSERT_EQ(ui.MessageBoxes().size(), 2u);
        EXPECT_EQ(ui.MessageBoxes()[1].text, U8(LEFT_OUT_TEXT));
        EXPECT_EQ(g_TriValid, -1);
        EXPECT_TRUE(SameLineRecords(LineRecords(), oldLines));
        EXPECT_EQ(g_TriFlag, 1);
        if (c.modifiedKept) EXPECT_EQ(g_DataModified, 0);
        for (int32_t k = 1; k <= g_RndCount; ++k) ASSERT_EQ(g_RndPoints[k].flag2, marks[static_cast<size_t>(k - 1)]);
    }
}

} // namespace
