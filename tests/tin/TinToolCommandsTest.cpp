// The frame's TIN tool commands in the running frame with a scripted user: the
// automatic-outline dialog (a new outline, a kept outline as the guide with the
// flags restored, the stop by the secondary button), the questions of the
// unused-point deletion, and the commands' enabled states.

#include "app/DocFileFormats.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/PickLists.h"
#include "tests/support/Utf8.h"
#include "tests/tin/TinDocFixture.h"
#include "tin/AutoOutline.h"
#include "tin/BndAutoDlg.h"
#include "tin/TinCrossings.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/TinCrossMode.h"
#include "platform/fs/FsTestSwitches.h"
#include "sections/CrossSaveDlg.h"
#include "tests/support/PlanView.h"
#include "tests/support/ReadOnlyDataSet.h"
#include "tests/support/TestSupport.h"
#include "tests/tin/TestTin.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <filesystem>

#include <string>

namespace {

// These numbers must equal those of the frame's dialog resource: the scripted user finds the
// dialog and its controls by number alone.
constexpr int IDD_BND_AUTO = 1987;
constexpr int IDC_DISTANCE = 1563;
constexpr int IDC_RUN = 2126;

// The tests set the document's global arrays and flags directly, script the user's answers in
// `ui`, send the command to the real frame and then read the same globals back. The scripts must
// be in place before the command is sent, because the dialogs and questions come up while it runs.
class TinToolCommandsTest : public TinDocTest {
protected:
    // SendMessage returns only after the frame has handled the command, so results can be checked
    // on the next line without pumping messages.
    void Command(UINT id) { frame->SendMessage(WM_COMMAND, id, 0); }
    // Runs the dialog with this distance and the run button.
    void RunOutlineDialog(const std::string& distance)
    {
        ui.OnModal(IDD_BND_AUTO, [distance](DialogDriver& d) {
            d.SetText(IDC_DISTANCE, distance);
            d.Click(IDC_RUN);
        });
        Command(2331);
    }
    // Entry 0 of g_BndList is the count and the points follow from entry 1. The repeated first
    // point of a closed ring is left out: {3, 7, 8, 9, 7} gives 7, 8, 9.
    std::vector<int32_t> Outline() const { return {g_BndList + 1, g_BndList + 1 + g_BndList[0]}; }
    // A ring needs three points or more and its first point again just behind the last, so {3, 7,
    // 8, 9, 7} is closed and {3, 7, 8, 9, 0} is open.
    bool Closed() const { return g_BndList[0] >= 3 && g_BndList[g_BndList[0] + 1] == g_BndList[1]; }
};

TEST_F(TinToolCommandsTest, AutoOutlineTracesANewOutlineAroundThePoints)
{
    // With 400 points on 100 x 100 the mean spacing is about 5, so a distance of 12 leaves the
    // walk neighbours to go on to.
    LoadDocument({}, UniformSites(400, 0.0, 100.0, 21));
    // The outline command is disabled while g_RndValid is 0, as EnabledStates checks.
    g_RndValid = -1;
    g_DataSize = 100.0;
    RunOutlineDialog("12");
    ASSERT_TRUE(Closed());
    for (const int32_t p : Outline()) EXPECT_EQ(g_RndPoints[p].state & 0x01, 0x01);
    EXPECT_EQ(g_DataModified, -1);
    EXPECT_EQ(g_BndAutoDlg, nullptr);
}

// A run that fails leaves the outline and the points' marks as they were, and
// says where the outline would cross itself and what to change.
TEST_F(TinToolCommandsTest, AFailedAutoOutlineLeavesNothingAndSaysWhereItCrosses)
{
    // A 4 x 4 lattice (point 1 + 4 (X - 1) + Y - 1 at (X, Y)) with an open outline
    // up its west side, clockwise: the walk turns back across it.
    LoadDocument({}, LatticeSites(4));
    g_RndValid = -1;
    g_DataSize = 4.0;
    // By the numbering above, points 1 and 5 lie at (1, 1) and (2, 1). The 0 after them leaves the
    // ring open, and both points get the outline bit to agree with the list.
    g_BndList[0] = 2, g_BndList[1] = 1, g_BndList[2] = 5, g_BndList[3] = 0;
    g_RndPoints[1].state = g_RndPoints[5].state = 1;
    // Copies of both marks, point k at index k - 1, to compare with after the failed run.
    std::vector<uint8_t> states, marks;
    for (int32_t k = 1; k <= g_RndCount; ++k) {
        states.push_back(g_RndPoints[k].state);
        marks.push_back(g_RndPoints[k].flag2);
    }
    // Cleared just before the run, so a later nonzero value could come only from the command.
    g_DataModified = 0;
    ui.AnswerMessageBoxes({IDYES, IDOK});   // add to the open outline; the failure
    RunOutlineDialog("1.2");
    EXPECT_EQ(Outline(), (std::vector<int32_t>{1, 5}));
    EXPECT_EQ(g_DataModified, 0);
    for (int32_t k = 1; k <= g_RndCount; ++k) {
        ASSERT_EQ(g_RndPoints[k].state & 0x01, states[static_cast<size_t>(k - 1)] & 0x01) << k;
        ASSERT_EQ(g_RndPoints[k].flag2, marks[static_cast<size_t>(k - 1)]) << k;
    }
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 3u);   // the question, the note on stopping, the failure
    const std::string& failure = boxes.back();
    // rfind from position 0 can match only at the very start, so this checks how the message
    // begins.
    EXPECT_EQ(failure.rfind(U8(u8"外周ラインが交差しました\n点 "), 0), 0u) << failure;
    EXPECT_NE(failure.find(U8(u8"の外周ラインと交差します。")), std::string::npos) << failure;
    EXPECT_NE(failure.find(U8(u8"最大距離")), std::string::npos) << failure;
    EXPECT_NE(failure.find(U8(u8"外周は実行前の状態のままです。")), std::string::npos) << failure;
}

TEST_F(TinToolCommandsTest, AKeptOutlineGuidesTheRunAndTheFlagsComeBack)
{
    LoadDocument({}, UniformSites(400, 0.0, 100.0, 22));
    g_RndValid = -1;
    g_DataSize = 100.0;
    RunOutlineDialog("12");
    ASSERT_TRUE(Closed());
    const std::vector<int32_t> first = Outline();
    std::vector<int16_t> flags;
    // Taken after the first run, since the guided run has to bring back the flags as they stand at
    // this point.
    for (int32_t k = 1; k <= g_RndCount; ++k) flags.push_back(g_RndPoints[k].flag1);
    // "No" keeps the outline as the guide: only the points inside it take part.
    ui.AnswerMessageBoxes({IDNO});
    RunOutlineDialog("12");
    ASSERT_TRUE(Closed());
    for (int32_t k = 1; k <= g_RndCount; ++k) EXPECT_EQ(g_RndPoints[k].flag1, flags[k - 1]) << k;
    // The new outline may use points of the old one or points within it. Membership is tested
    // first, so the result does not depend on how InsideRing treats a point lying exactly on the
    // ring.
    for (const int32_t p : Outline())
        EXPECT_TRUE(std::find(first.begin(), first.end(), p) != first.end() ||
                    InsideRing([&] {
                        // InsideRing gets the layout of g_BndList: count, points, first point
                        // again. An outline of 4, 8, 5 becomes {3, 4, 8, 5, 4}.
                        std::vector<int32_t> ring{static_cast<int32_t>(first.size())};
                        ring.insert(ring.end(), first.begin(), first.end());
                        ring.push_back(first.front());
                        return ring;
                    }(), g_RndPoints[p].X, g_RndPoints[p].Y))
            << p;
}

TEST_F(TinToolCommandsTest, TheSecondaryButtonStopsTheRunAndKeepsThePartialOutline)
{
    // The walk must still be under way when the button press is polled. Many points and a short
    // distance around a square with a 400 m perimeter make it long enough.
    LoadDocument({}, UniformSites(3000, 0.0, 100.0, 23));
    g_RndValid = -1;
    g_DataSize = 100.0;
    g_MainViewHwnd = nullptr;
    ui.KeyDownAtPoll(VK_RBUTTON, 2);
    ui.AnswerMessageBoxes({IDOK, IDYES});
    RunOutlineDialog("3");
    EXPECT_FALSE(Closed());
    // The stop must keep what was traced so far: at least one point, but no closed ring.
    EXPECT_GE(g_BndList[0], 1);
    bool asked = false;
    // The boxes are searched for the word for stopping, so the check does not depend on where that
    // question comes among them.
    for (const std::string& text : BoxTexts()) asked = asked || text.find(U8(u8"中止")) != std::string::npos;
    EXPECT_TRUE(asked);
}

TEST_F(TinToolCommandsTest, DeletingUnusedPointLinesAsksBeforeMergedLinesGo)
{
    std::vector<Site> sites;
    // Sixteen points at 20, 40, 60 and 80 in both directions, all inside the square of side 100.
    for (int i = 1; i < 5; ++i)
        for (int j = 1; j < 5; ++j) sites.push_back({20.0 * i, 20.0 * j});
    MakeTin(SquareOutline(100.0), sites);
    g_TriValid = -1;
    // The last site, (80, 80), is an inner point, so TIN lines run to it from several sides.
    const int32_t unused = g_RndCount;
    // A nonzero exclusion flag makes the point unused while the TIN still has lines to it.
    g_RndPoints[unused].flag1 = 1;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        stTriLine& l = g_TriLines[i];
        // Negative ends mark a line as merged, which is what brings up the question. TriPoint
        // gives the plain point number first, so negating it yields a negative end whatever the
        // sign was before.
        if (TriPoint(l.start) == unused || TriPoint(l.end) == unused) l.start = -TriPoint(l.start), l.end = -TriPoint(l.end);
    }
    const auto before = LineRecords();
    ui.AnswerMessageBoxes({IDNO});
    Command(2406);
    // After "No" the records must be untouched, and the single message box shows that the question
    // was really asked.
    EXPECT_TRUE(SameLineRecords(before, LineRecords()));
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    ui.AnswerMessageBoxes({IDYES});
    Command(2406);
    EXPECT_LT(g_TriLineCount, static_cast<int32_t>(before.size()));
    // Removing lines is not enough: those left must still describe whole triangles without
    // crossings. CheckTinLines is used because it needs neither the outline lines first nor empty
    // circles.
    EXPECT_EQ(CheckTinLines(), "");
}

TEST_F(TinToolCommandsTest, EnabledStates)
{
    struct Case {
        UINT id;
        int32_t rndValid, triValid;
        bool enabled;
    };
    // The outline command follows the point data and 2401 and 2406 follow the TIN, whichever way
    // the other flag stands here. 2390 and 2393 stay disabled even with both set.
    const Case cases[] = {
        {2331, 0, 0, false}, {2331, -1, 0, true},  {2401, -1, 0, false}, {2401, 0, -1, true},
        {2406, -1, 0, false}, {2406, 0, -1, true}, {2390, -1, -1, false}, {2393, -1, -1, false},
    };
    for (const Case& c : cases) {
        g_RndValid = c.rndValid;
        g_TriValid = c.triValid;
        EXPECT_EQ(ui.QueryCmdUI(frame, c.id).enabled, c.enabled) << c.id << " " << c.rndValid << c.triValid;
    }
}

} // namespace

namespace {

// Ground 0..60 square and a bridge deck over its middle that dips through it;
// the deck's lines negated as a merge leaves them. Loaded into the document.
void LoadBridgeOverGround()
{
    TestTin ground = JitteredGrid(6, 6, 10.0, 1.0, 31, [](double, double) { return 0.0; });
    // The deck height is |x - 30| / 10 - 1: 2 at x = 0 and 60, 0 at x = 20 and 40, and -1 at x =
    // 30. It therefore passes through the ground at height 0 twice and lies below it in between.
    TestTin deck = JitteredGrid(6, 2, 10.0, 1.0, 32, [](double x, double) { return std::fabs(x - 30.0) / 10.0 - 1.0; },
                                0.0, 20.5);
    const int32_t base = ground.PointCount();
    // Deck points are stored behind the ground points, so their numbers shift by the ground's
    // count before the sign changes: with a base of 49, point 3 becomes -52. TRI_NO_SIDE is a mark
    // and no point number, so it must pass unchanged.
    auto neg = [base](int32_t v) { return v == TRI_NO_SIDE ? v : -(v + base); };
    FreeDocumentArrays();
    // The capacities are set between freeing the old arrays and InitDocumentData. They leave room
    // for the end records and for the crossings a test appends.
    g_RndCapacity = 1000;
    g_TriLineCapacity = 1000;
    InitDocumentData();
    int32_t n = 0;
    // The ground must come first: its lines are copied with their numbers as they are, and `base`
    // counts on the deck starting right after it.
    for (const TestTin* t : {&ground, &deck})
        for (int32_t k = 1; k <= t->PointCount(); ++k) g_RndPoints[++n] = t->points[k];
    g_RndCount = n;
    WriteRndEndRecord(g_RndPoints, n);
    int32_t m = 0;
    for (int32_t i = 1; i <= ground.LineCount(); ++i) g_TriLines[++m] = ground.lines[i];
    for (int32_t i = 1; i <= deck.LineCount(); ++i) {
        const stTriLine& l = deck.lines[i];
        g_TriLines[++m] = {neg(l.start), neg(l.end), neg(l.left), neg(l.right), 0};
    }
    g_TriLineCount = m;
    WriteTriLineEndRecord(g_TriLines, m);
    g_RndValid = -1;
    g_TriValid = -1;
}

class TinCrossModeTest : public TinToolCommandsTest {
protected:
    // Starts the tool and drags a rectangle over the whole data.
    void DragOverAll()
    {
        Command(2402);
        ASSERT_TRUE(MainModeHolder()->HasMode(MODE_TRI_CROSS));
        // The view is centred on (30, 30), the middle of the ground. The drag corners (200, 50)
        // and (600, 450) lie evenly about the middle of the 800 x 500 window, (400, 250).
        LoadPlanView(800, 500, 5.0, 30.0, 30.0);
        CEventModeParent* modes = MainModeHolder();
        modes->OnLButtonDown(0, {200, 50});
        modes->OnMouseMove(MK_LBUTTON, {400, 300});
        modes->OnLButtonUp(0, {600, 450});
    }
};

TEST_F(TinCrossModeTest, CrossingsAreAppendedWithTheChosenNameAndFlag)
{
    LoadBridgeOverGround();
    const int32_t before = g_RndCount;
    // The clicks on 1638 and 1636 set this run apart from the file tests, which press neither and
    // are asked for a file. Here the crossings join the document's points with flag 1.
    ui.OnModal(DLG_CROSS_SAVE, [](DialogDriver& d) {
        d.SetText(1437, "BR");
        d.Click(1638);
        d.Click(1636);
        d.Click(IDOK);
    });
    DragOverAll();
    ASSERT_GT(g_RndCount, before);
    for (int32_t k = before + 1; k <= g_RndCount; ++k) {
        EXPECT_STREQ(g_RndPoints[k].name, "BR");   // the file columns' padding is no part of the name
        EXPECT_EQ(g_RndPoints[k].flag1, 1);
        EXPECT_EQ(g_RndPoints[k].state, 0);
    }
    // The end record must move along behind the appended points, or a reader that stops at it
    // would miss them.
    EXPECT_EQ(g_RndPoints[g_RndCount + 1].clipCode, RND_END_MARK);
    // Finishing must also clear the tool's state: the mode is gone, its buffer released and the
    // edit mode back at 0.
    EXPECT_FALSE(MainModeHolder()->HasMode(MODE_TRI_CROSS));
    EXPECT_EQ(g_TinCrossBuffer, nullptr);
    EXPECT_EQ(g_RndEditMode, 0);
}

TEST_F(TinCrossModeTest, CancelStillEndsTheModeAndAFileGetsOneLineAPoint)
{
    LoadBridgeOverGround();
    const int32_t before = g_RndCount;
    // Cancelling adds no points but must still end the mode, so that the second drag below can
    // start the tool afresh.
    ui.OnModal(DLG_CROSS_SAVE, [](DialogDriver& d) { d.Click(IDCANCEL); });
    DragOverAll();
    EXPECT_EQ(g_RndCount, before);
    EXPECT_FALSE(MainModeHolder()->HasMode(MODE_TRI_CROSS));

    TestTempDir dir;
    const std::string path = dir.File("cross.RND");
    int32_t count = 0;
    ui.OnModal(DLG_CROSS_SAVE, [&count](DialogDriver& d) {
        // The dialog shows the number of crossings after a colon. Taking it from there gives the
        // file check a count that does not come from the file itself.
        count = std::atoi(d.Text(2467).substr(d.Text(2467).find(':') + 1).c_str());
        d.SetText(1437, "NAME");
        d.Click(IDOK);
    });
    ui.NextFileDialog({path});
    DragOverAll();
    EXPECT_EQ(g_RndCount, before);
    const std::string text = ReadFileBytes(path);
    ASSERT_FALSE(text.empty());
    size_t lines = 0, at = 0;
    // Counts line feeds, so text after the last one would not count as a line. The file has five
    // lines besides those of the points.
    for (size_t p = text.find('\n'); p != std::string::npos; at = p + 1, p = text.find('\n', at)) ++lines;
    EXPECT_EQ(lines, static_cast<size_t>(5 + count));
    EXPECT_GT(count, 0);
    EXPECT_EQ(text.substr(0, 22), "********************\r\n");
    // The name padded to its ten columns marks the start of the first point line.
    const size_t first = text.find("NAME      ");
    ASSERT_NE(first, std::string::npos);
    const std::string line = text.substr(first, text.find('\r', first) - first);
    // The columns are name 10, X 14, gap 2, Y 14, gap 2, Z 10, gap 2, flag 1 and 6 more, 61
    // characters in all. The last nine hold the flag and two further zeros.
    EXPECT_EQ(line.size(), 10u + 14 + 2 + 14 + 2 + 10 + 2 + 1 + 6);
    EXPECT_EQ(line.substr(line.size() - 9), "  0  0  0");
}

// The crossings are not written over a point file opened read-only: refused, and said.
TEST_F(TinCrossModeTest, AFileOfCrossingsIsNotWrittenOverASetOpenReadOnly)
{
    LoadBridgeOverGround();
    TestTempDir dir;
    const std::string path = dir.File("site.RND");
    const std::string held = "held points\r\n";
    ASSERT_TRUE(WriteFileBytes(path, held));
    // The file dialog below returns this same path, so the save aims at the very file that is held
    // read-only.
    const ReadOnlyDataSet set(ui, path);
    ASSERT_TRUE(set.Held());
    ui.OnModal(DLG_CROSS_SAVE, [](DialogDriver& d) {
        d.SetText(1437, "NAME");
        d.Click(IDOK);
    });
    ui.NextFileDialog({path});
    DragOverAll();
    EXPECT_TRUE(set.RefusalShown());
    EXPECT_EQ(ReadFileBytes(path), held);
    EXPECT_FALSE(MainModeHolder()->HasMode(MODE_TRI_CROSS));
}

// A point file chosen to be replaced stays whole when the new one cannot be written.
TEST(TinCrossFile, AFailedWriteLeavesTheFileItWouldReplace)
{
    TestTempDir dir;
    const std::string path = dir.File("cross.RND");
    const std::string held = "held points\r\n";
    ASSERT_TRUE(WriteFileBytes(path, held));
    const std::vector<stRndPoint> points(40, stRndPoint{});
    // Forty point lines of 61 characters plus line ends come to over 2500 bytes, so the write
    // breaks off partway.
    SimulateDiskFullAfterBytes(200);
    EXPECT_FALSE(WriteTinCrossPoints(path.c_str(), points.data(), 40, "NAME      ", 0));
    // Switched off before the checks, so the simulated full disk does not reach into later tests.
    SimulateDiskFull(false);
    EXPECT_EQ(ReadFileBytes(path), held);
    // The folder holds one entry, so the failed write has left no temporary file beside the old
    // one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

// Each point is a point-file line read back as it was written; a number wider
// than its columns (which would move the columns after it) writes no file and
// leaves the file it would replace.
TEST(TinCrossFile, LinesReadBackAndAValueTooWideWritesNoFile)
{
    TestTempDir dir;
    const std::string path = dir.File("cross.RND");
    const std::string held = "held points\r\n";
    struct Case {
        const char* name;
        double x, y, z;
        int16_t flag1;
        bool fits;
    };
    // The first case fills its columns: -12345678.1234 takes all 14 of X and -99999.999 all 10 of
    // Z. The others are one character too wide: -123456789.1234 has 15, and 1234567.000 has 11.
    const Case cases[] = {
        {"ordinary", -12345678.1234, 99999999.9999, -99999.999, 1, true},
        {"X of 15 characters", -123456789.1234, 2.0, 3.0, 0, false},
        {"Z of 11 characters", 1.0, 2.0, 1234567.0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written again for each case, because the case that fits replaces the file.
        ASSERT_TRUE(WriteFileBytes(path, held));
        std::vector<stRndPoint> points(2, stRndPoint{});
        // Only the second point carries the case's values. A value too wide is thus met after a
        // point that fits, and even then the old file must stay whole.
        points[1].X = c.x;
        points[1].Y = c.y;
        points[1].Z = c.z;
        EXPECT_EQ(WriteTinCrossPoints(path.c_str(), points.data(), 2, "NAME      ", c.flag1), c.fits);
        const std::string text = ReadFileBytes(path);
        if (!c.fits) {
            EXPECT_EQ(text, held);
            continue;
        }
        // The last name in the file belongs to the second point, the one with the values to
        // compare.
        const size_t last = text.rfind("NAME");
        ASSERT_NE(last, std::string::npos);
        const std::string line = text.substr(last, text.find('\r', last) - last);
        EXPECT_EQ(line.size(), 61u);
        stRndPoint back;
        ASSERT_TRUE(ParseRndLine(line.data(), line.size(), &back));
        EXPECT_DOUBLE_EQ(back.X, c.x);
        EXPECT_DOUBLE_EQ(back.Y, c.y);
        EXPECT_DOUBLE_EQ(back.Z, c.z);
        EXPECT_EQ(back.flag1, c.flag1);
    }
}

TEST(TinCrossNames, CutAndPaddedWithoutSplittingACharacter)
{
    struct Case {
        const char* name;
        const char* text;
        size_t bytes;
        const char* cut;
    };
    // In the third case the two-byte character would take bytes 10 and 11, so it is dropped whole
    // and nine bytes remain. In the fourth it takes bytes 9 and 10 and just fits.
    const Case cases[] = {
        {"short", "abc", 10, "abc"},
        {"long", "abcdefghijkl", 10, "abcdefghij"},
        {"double-byte across the cut", "abcdefghi\x82\xa0", 10, "abcdefghi"},
        {"double-byte at the cut", "abcdefgh\x82\xa0z", 10, "abcdefgh\x82\xa0"},
    };
    for (const Case& c : cases) {
        char out[64];
        CutCp932Text(c.text, c.bytes, out);
        EXPECT_STREQ(out, c.cut) << c.name;
    }
    char name[TIN_CROSS_NAME_CHARS + 1];
    TinCrossPointName("abc", name);
    EXPECT_STREQ(name, "abc       ");
    // What the point file's 8 name columns hold, padded to the columns of the file.
    TinCrossPointName("abcdefghi\x82\xa0", name);
    EXPECT_STREQ(name, "abcdefgh  ");
    // The two-byte character would take bytes 8 and 9, across the end of the 8 columns, so seven
    // letters remain and three blanks fill up to ten.
    TinCrossPointName("abcdefg\x82\xa0", name);
    EXPECT_STREQ(name, "abcdefg   ");
    const std::string longName(80, 'n');
    char kept[CROSS_SAVE_NAME_BYTES];
    // One byte of the buffer is kept for the closing null, so 63 of the 80 characters remain.
    CutCp932Text(longName.c_str(), CROSS_SAVE_NAME_BYTES - 1, kept);
    EXPECT_EQ(std::strlen(kept), 63u);
}

TEST(TinCrossNames, OfferedFileIsTheDataFileNameWithRnd)
{
    struct Case {
        const char* name;
        const char* dataPath;
        const char* offered;
    };
    // Only the last extension after the last separator is replaced: site.b.tri gives site.b.RND,
    // and the dot in v1.2 is ignored. A name that is nothing but an extension is kept whole, and
    // without a name nothing is offered. In the 0x95 0x5C case the second byte equals a backslash
    // but belongs to a two-byte character.
    const Case cases[] = {
        {"folder and extension", "/data/site.tri", "site.RND"},
        {"no folder", "site.tri", "site.RND"},
        {"no extension", "/data/site", "site.RND"},
        {"dot in a folder name", "/data/v1.2/site", "site.RND"},
        {"backslashes and a drive", "C:\\data\\v1.2\\site.b.tri", "site.b.RND"},
        {"all extension", "/data/.tri", ".tri.RND"},
        {"trail byte 0x5C is no separator", "/data/\x95\x5C.tri", "\x95\x5C.RND"},
        {"no name", "/data/", ""},
        {"no path", "", ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(TinCrossFileName(c.dataPath).GetString(), c.offered) << c.name;
}

} // namespace
