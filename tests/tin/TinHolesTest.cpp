// Holes on the TIN with a scripted user: the questions of releasing and
// inverting, the round trip back to the TIN the holes started from, and numbers
// that name no point read by every hole operation, the hole rims' file among them.
// Rings follow TIN edges, as the hole tools pick them. Headless.

#include "app/StartValues.h"
#include "app/PickLists.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"
#include "tests/tin/HoleRings.h"
#include "tests/tin/TinDocFixture.h"
#include "tin/Tin.h"
#include "tin/HoleText.h"
#include "tin/TinCheck.h"
#include "tin/TinHoles.h"
#include "ui/Progress.h"

#include <algorithm>
#include <cmath>

namespace {

class TinHolesTest : public TinDocTest, protected HoleRing {
protected:
    // Takes the rim file that one of the hole operations writes.
    TestTempDir dir;
};

// Each case marks a hole, inverts twice and releases. Copies of the records from before and after
// the marking are the yardstick: two inversions must give the marked records back, and the release
// must give the starting TIN back.
TEST_F(TinHolesTest, MarkedInvertedAndReleasedHolesComeBackToTheTin)
{
    struct Case {
        const char* name;
        std::function<void(int32_t size)> mark;
        std::function<void(int32_t size)> release;
    };
    // The second argument of MarkLinesInSelectionPolygon makes the difference between marking (0)
    // and releasing (1).
    const Case cases[] = {
        {"by lines, released inside the ring", [](int32_t n) { MarkLinesInSelectionPolygon(n, 0); },
         [](int32_t n) { MarkLinesInSelectionPolygon(n, 1); }},
        {"by triangles, all released", [](int32_t n) { MarkTrianglesInSelectionPolygon(n); },
         [this](int32_t) {
             // Cleared first, so that the -1 seen afterwards can only come from ReleaseHoles.
             g_DataModified = 0;
             ui.AnswerMessageBoxes({IDOK});
             ReleaseHoles();
             EXPECT_EQ(g_DataModified, -1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t size = Prepare(2);
        const std::vector<stTriLine> tin = LineRecords();
        MarkLinesInSelectionPolygon(3, 0);   // a ring of two points does nothing
        ASSERT_TRUE(SameLineRecords(LineRecords(), tin));
        c.mark(size);
        const std::vector<stTriLine> marked = LineRecords();
        // Without this check a marking that did nothing would pass the whole round trip.
        ASSERT_FALSE(SameLineRecords(marked, tin));

        g_DataModified = 0;
        ui.AnswerMessageBoxes({IDOK});
        InvertHoles();
        EXPECT_EQ(g_TriFlag, 1);
        EXPECT_EQ(g_DataModified, -1);
        for (int32_t i = 1; i <= g_TriLineCount; ++i) {
            const stTriLine &now = g_TriLines[i], &was = marked[static_cast<size_t>(i - 1)];
            ASSERT_EQ(now.start, -was.start);
            ASSERT_EQ(now.left, was.left == TRI_NO_SIDE ? TRI_NO_SIDE : -was.left);
        }
        ui.AnswerMessageBoxes({IDOK});
        InvertHoles();
        EXPECT_EQ(g_TriFlag, 0);
        EXPECT_TRUE(SameLineRecords(LineRecords(), marked));

        c.release(size);
        EXPECT_TRUE(SameLineRecords(LineRecords(), tin));
        EXPECT_EQ(g_TriFlag, 0);
    }
}

// Every row runs one command on a TIN with a marked hole, then compares the message box, the
// records and g_TriFlag with what the row expects.
TEST_F(TinHolesTest, ReleaseAndInvertAskFirstAndNeedATin)
{
    struct Case {
        const char* name;
        std::function<void()> setup;
        void (*run)();
        // 0 queues no answer, for the rows with a plain OK box or no box.
        int answer;
        std::u8string box;
        UINT type;
        // True where the command is to alter the records, which also takes g_TriFlag to 0.
        bool changed;
    };
    const UINT okCancel = MB_OKCANCEL | MB_ICONINFORMATION;
    const Case cases[] = {
        {"release without a TIN", [] { g_TriValid = 0; }, ReleaseHoles, 0, u8"三角網が計算されていません",
         MB_OK | MB_ICONINFORMATION, false},
        {"invert without lines", [] { g_TriLineCount = 0; }, InvertHoles, 0, u8"三角網が計算されていません",
         MB_OK | MB_ICONINFORMATION, false},
        {"release, Cancel", [] {}, ReleaseHoles, IDCANCEL, u8"中抜を全て解除します。\nよろしいですか？", okCancel, false},
        {"release, OK", [] {}, ReleaseHoles, IDOK, u8"中抜を全て解除します。\nよろしいですか？", okCancel, true},
        {"invert, Cancel", [] {}, InvertHoles, IDCANCEL, u8"中抜領域とそれ以外の領域を\n反転します。よろしいですか？",
         okCancel | MB_SYSTEMMODAL, false},
        {"invert while the progress window is up", [this] { OpenProgressWindow(); }, InvertHoles, 0, u8"", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.ClearMessageBoxes();
        const int32_t size = Prepare(0);
        MarkLinesInSelectionPolygon(size, 0);
        // Set by hand, so that a refused or cancelled command can be seen to leave it at 1.
        g_TriFlag = 1;
        // One setup sets the line count to 0. LineRecords copies as many records as the count
        // says, so the count has to be put back before the comparison.
        const int32_t count = g_TriLineCount;
        const std::vector<stTriLine> marked = LineRecords();
        c.setup();
        if (c.answer) ui.AnswerMessageBoxes({c.answer});
        c.run();
        g_TriLineCount = count;
        // An empty text means that no box may appear.
        if (c.box.empty()) {
            EXPECT_TRUE(ui.MessageBoxes().empty());
        } else {
            ASSERT_EQ(BoxTexts(), std::vector<std::string>{U8(c.box.c_str())});
            EXPECT_EQ(ui.MessageBoxes()[0].type, c.type);
            EXPECT_EQ(ui.MessageBoxes()[0].owner, frame->m_hWnd);
        }
        EXPECT_EQ(SameLineRecords(LineRecords(), marked), !c.changed);
        EXPECT_EQ(g_TriFlag, c.changed ? 0 : 1);
        if (g_ProgressHwnd) DestroyWindow(g_ProgressHwnd);
    }
}

// Lines written by merges of other TINs may carry TRI_NO_SIDE on their right, and
// every outline line carries it on its left: no operation reads it as a point.
TEST_F(TinHolesTest, ANumberThatNamesNoPointIsNeverLookedUp)
{
    struct Case {
        const char* name;
        std::function<void(int32_t size)> run;
        bool leftAlone;                  // the lines without a right triangle keep their signs
    };
    const Case cases[] = {
        {"marking by triangles", [](int32_t n) { MarkTrianglesInSelectionPolygon(n); }, true},
        {"cutting", [](int32_t n) { CutTinByHole(n); }, true},
        {"writing the hole rims",
         [this](int32_t n) {
             // A hole is marked first so that there is a rim to write.
             MarkLinesInSelectionPolygon(n, 0);
             EXPECT_EQ(WriteHoleText(dir.File("rims.HOL").c_str()), 0);
         },
         false},
        {"the bad-triangle check", [](int32_t) { EXPECT_GE(CheckBadTriangles(0), 0); }, false},
        {"the orientation repair", [](int32_t) { RepairTinOrientation(1); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t size = Prepare(0);
        for (int32_t i = 1; i <= g_TriLineCount; i += 9) g_TriLines[i].right = TRI_NO_SIDE;
        c.run(size);
        // A hole mark makes start negative, so a start above 0 shows that the operation passed the
        // line over. The other cases are judged by the checks inside their own run.
        for (int32_t i = 1; i <= g_TriLineCount && c.leftAlone; ++i)
            if (g_TriLines[i].right == TRI_NO_SIDE) EXPECT_GT(g_TriLines[i].start, 0) << i;
    }
}

} // namespace
