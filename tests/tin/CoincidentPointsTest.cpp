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
#include "tin/TinHeight.h"
#include "viewer/SilentRun.h"

#include <gtest/gtest.h>

#include <cstdio>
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
        g_ElevDecimals = 2;
        LoadPairs();
        PrepareOutline();
        ui.AnswerMessageBoxes({c.answer});
        CalcTin();
        ASSERT_GE(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, LeftOutText());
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

// Shots at one X, Y that disagree in height: the question says at how many
// places, the largest difference, and the first place with both heights, when
// the difference shows at the decimals heights are shown with.
TEST_F(CoincidentPointsTest, QuestionTellsWhereHeightsAtOnePlaceDiffer)
{
    struct Case {
        const char* name;
        int decimals;
        double rise;           // point 69 above point 5
        double secondRise;     // point 105 above point 6
        const char8_t* told;   // "" when no line
        const char* name69;    // point 69's name, told beside its number
    };
    const Case cases[] = {
        {"2 cm at 2 decimals", 2, 0.02, 0, u8"X, Y が同じで標高の違う位置が 1 か所あります (最大の差 0.02 m)。\n", "B12"},
        {"4 mm at 2 decimals does not show", 2, 0.004, 0.004, u8"", ""},
        {"4 mm at 3 decimals", 3, 0.004, 0, u8"X, Y が同じで標高の違う位置が 1 か所あります (最大の差 0.004 m)。\n", ""},
        {"two places, the larger second", 2, -0.02, 0.3,
         u8"X, Y が同じで標高の違う位置が 2 か所あります (最大の差 0.30 m)。\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.ClearMessageBoxes();
        g_SilentRun = 0;
        g_TriEditMode = TRI_EDIT_QUIET;
        g_ElevDecimals = c.decimals;
        LoadPairs();
        g_RndPoints[69].Z = g_RndPoints[5].Z + c.rise;
        g_RndPoints[105].Z = g_RndPoints[6].Z + c.secondRise;
        std::snprintf(g_RndPoints[69].name, RND_NAME_BYTES, "%s", c.name69);
        PrepareOutline();
        ui.AnswerMessageBoxes({IDCANCEL});
        CalcTin();
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        const std::string& text = ui.MessageBoxes()[0].text;
        const std::string told = U8(c.told);
        if (told.empty()) {
            EXPECT_EQ(text.find(U8(u8"標高の違う位置")), std::string::npos) << text;
            continue;
        }
        EXPECT_NE(text.find(told), std::string::npos) << text;
        // The first place by point number, its lower point first.
        const int32_t low = c.rise < 0 ? 69 : 5, high = c.rise < 0 ? 5 : 69;
        auto named = [&c](int32_t k) { return k == 69 && *c.name69 ? " (" + std::string(c.name69) + ")" : std::string(); };
        const std::string example =
            StringPrintf(reinterpret_cast<const char*>(u8"例: 点 %d%s の標高 %.*f と点 %d%s の標高 %.*f\n"), low,
                         named(low).c_str(), c.decimals, g_RndPoints[low].Z, high, named(high).c_str(), c.decimals,
                         g_RndPoints[high].Z);
        EXPECT_NE(text.find(example), std::string::npos) << text;
    }
}

// A point a hair from an outline point and lower: the TIN keeps the outline point, however
// high; the question says so beside its "the lowest point" when it happens, and
// the TIN's height there is the outline point's.
TEST_F(CoincidentPointsTest, QuestionTellsWhereAnOutlinePointStandsAboveAPointLeftOut)
{
    g_SilentRun = 0;
    g_TriEditMode = TRI_EDIT_QUIET;
    Scan s = PlainSites(UniformSites(200, 1, 99, 49));
    s.sites[10] = {3e-5, 3e-5};   // point 15, a hair inside outline point 1
    LoadScan(100, s);
    g_RndPoints[15].Z -= 2;
    g_ElevDecimals = 2;
    PrepareOutline();
    ui.AnswerMessageBoxes({IDNO});
    CalcTin();
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text,
              StringPrintf(reinterpret_cast<const char*>(
                               u8"他の点と X, Y が同じ点が 1 点あります (例: 点 1 と点 15)。\n"
                               u8"三角網には X, Y ごとに 1 点しか使えません。\n"
                               u8"X, Y が同じで標高の違う位置が 1 か所あります (最大の差 2.00 m)。\n"
                               u8"例: 点 15 の標高 %.2f と点 1 の標高 %.2f\n"
                               u8"外周の点の位置 1 か所では、外周の点より低い点があっても外周の点を使います。\n\n"
                               u8"重複点チェックを実行する場合は「はい」\n"
                               u8"X, Y ごとに標高の最も低い点で三角網を作成する場合は「いいえ」\n"
                               u8"計算しない場合は「キャンセル」を選択してください。"),
                           g_RndPoints[15].Z, g_RndPoints[1].Z));
    ASSERT_EQ(g_TriValid, -1);
    double z = 0;
    ASSERT_NE(TinFindTriangleZ(0, 0, g_RndPoints, g_TriLines, g_TriLineCount, &z, nullptr), 0);
    EXPECT_EQ(z, Ground(0, 0));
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
        EXPECT_EQ(ui.MessageBoxes()[1].text, LeftOutText());
        EXPECT_EQ(g_TriValid, -1);
        EXPECT_TRUE(SameLineRecords(LineRecords(), oldLines));
        EXPECT_EQ(g_TriFlag, 1);
        if (c.modifiedKept) EXPECT_EQ(g_DataModified, 0);
        for (int32_t k = 1; k <= g_RndCount; ++k) ASSERT_EQ(g_RndPoints[k].flag2, marks[static_cast<size_t>(k - 1)]);
    }
}

} // namespace
