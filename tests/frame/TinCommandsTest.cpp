// The TIN menu's tool commands and the outline and hole files in the running
// program on the demo site: the limit of 外周指定, 三角網編集 without a TIN, the
// commands' enabling and check marks, clearing the outline, and the ".BN2" and
// ".HOL" texts written and read (checked with Python's csv reader).

#include "tests/frame/ProgramFixture.h"

#include "app/DocFileShared.h"
#include "app/DocumentFiles.h"
#include "app/EditState.h"
#include "app/TextHelpers.h"
#include "app/UndoHistory.h"
#include "app/UnsavedParts.h"
#include "contour/ContourRun.h"
#include "app/GroundResults.h"
#include "contour/ContourState.h"
#include "contour/SliceContours.h"
#include "mesh/MeshModel.h"
#include "mesh/VolCalcDlg.h"
#include "modes/ToolWindows.h"
#include "modes/ModeHolder.h"
#include "modes/OutlineModes.h"
#include "modes/TinEditModes.h"
#include "platform/fs/FsTestSwitches.h"
#include "points/FilterRelease.h"
#include "sections/SectionState.h"
#include "tin/RidgeValley.h"
#include "tests/support/BadFieldFaults.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/Utf8.h"
#include "tests/support/WriterSweep.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>

namespace {

class TinCommandsTest : public ProgramTest {
protected:
    CmdUIState State(UINT id) { return ui.QueryCmdUI(g_MainFrame, id); }
    bool Runs(int mode) { return g_MainView->m_Modes.HasMode(mode); }
    void SetOutline(const std::vector<int32_t>& points, bool closed)
    {
        std::fill(g_BndList, g_BndList + points.size() + 3, 0);
        for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].state = 0;
        g_BndList[0] = static_cast<int32_t>(points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            g_BndList[i + 1] = points[i];
            g_RndPoints[points[i]].state = RND_STATE_OUTLINE;
        }
        if (closed) g_BndList[points.size() + 1] = points[0];
    }
    // X, Y, Z of every row of a comma-separated file as Python's csv reader reads them.
    static std::vector<std::array<double, 3>> CsvRows(const std::string& path)
    {
        const std::string command = std::string(SYSTEM_PYTHON) + " -c \"import csv,sys\n"
                                    "for r in csv.reader(open(sys.argv[1], newline='')): print(*[repr(float(v)) for v "
                                    "in r])\" " +
                                    path;
        std::vector<std::array<double, 3>> rows;
        const std::string out = CommandOutput(command);
        std::array<double, 3> r{};
        int used = 0;
        for (const char* at = out.c_str(); std::sscanf(at, "%lf %lf %lf%n", &r[0], &r[1], &r[2], &used) == 3; at += used)
            rows.push_back(r);
        return rows;
    }
};

} // namespace

TEST_F(TinCommandsTest, OutlineInputAtTheLimitShowsTheRefusalAndStartsNothing)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    EXPECT_TRUE(State(ID_TIN_OUTLINE_INPUT).enabled);
    Command(ID_TIN_OUTLINE_INPUT);
    EXPECT_TRUE(Runs(MODE_OUTLINE_MOUSE));
    EXPECT_EQ(State(ID_TIN_OUTLINE_INPUT).checked, 1);
    Command(ID_TIN_OUTLINE_INPUT);
    EXPECT_FALSE(Runs(MODE_OUTLINE_MOUSE));
    EXPECT_EQ(State(ID_TIN_OUTLINE_INPUT).checked, 0);

    Command(ID_TIN_OUTLINE_INPUT);
    const int32_t saved = g_BndList[0];
    g_BndList[0] = OUTLINE_INPUT_LIMIT;
    ui.ClearMessageBoxes();
    Command(ID_TIN_OUTLINE_INPUT);   // ends the running tool too
    EXPECT_FALSE(Runs(MODE_OUTLINE_MOUSE));
    Command(ID_TIN_OUTLINE_INPUT);
    EXPECT_FALSE(Runs(MODE_OUTLINE_MOUSE));
    g_BndList[0] = saved;
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"外周点数が制限に達しています。"));
    EXPECT_EQ(ui.MessageBoxes()[0].caption, "Information");
    EXPECT_EQ(ui.MessageBoxes()[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
}

TEST_F(TinCommandsTest, TinEditingNeedsATinAndTheToolsFollowTheirModes)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    EXPECT_FALSE(State(ID_TIN_EDIT).enabled);
    ui.ClearMessageBoxes();
    // Routed past the update rule, as a bar button may send it.
    g_MainFrame->OnCmdMsg(ID_TIN_EDIT, CN_COMMAND, nullptr, nullptr);
    ui.Pump();
    EXPECT_EQ(g_MainView->m_Modes.FrontModeId(), 0);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"三角網が計算されていません"));
    EXPECT_FALSE(State(ID_TIN_HOLE_SET).enabled);

    Command(ID_TIN_CALC);
    ASSERT_NE(g_TriValid, 0);
    struct Case {
        UINT id;
        int mode;
    };
    const Case cases[] = {{ID_TIN_EDIT, MODE_TRI_EDIT},
                          {ID_TIN_HOLE_SET, MODE_HOLE_SET},
                          {ID_TIN_HOLE_DELETE, MODE_HOLE_DEL},
                          {ID_TIN_OUTLINE_DELETE, MODE_OUTLINE_DELETE},
                          {ID_TIN_OUTLINE_MODIFY, MODE_OUTLINE_MODIFY}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(State(c.id).enabled);
        Command(c.id);
        EXPECT_EQ(g_MainView->m_Modes.FrontModeId(), c.mode);
        EXPECT_EQ(State(c.id).checked, 1);
        Command(c.id);
        EXPECT_FALSE(Runs(c.mode));
        EXPECT_EQ(State(c.id).checked, 0);
    }
    EXPECT_FALSE(State(ID_TIN_PARTIAL_CALC).enabled);   // always
    EXPECT_EQ(State(ID_TIN_PARTIAL_CALC).checked, 0);

    // Outline changes need an outline of 3 points, deletions and clearing one point.
    SetOutline({1, 2}, false);
    EXPECT_FALSE(State(ID_TIN_OUTLINE_MODIFY).enabled);
    EXPECT_TRUE(State(ID_TIN_OUTLINE_DELETE).enabled);
    EXPECT_TRUE(State(ID_TIN_OUTLINE_CLEAR).enabled);
    ui.AnswerMessageBoxes({IDCANCEL});
    Command(ID_TIN_OUTLINE_CLEAR);
    EXPECT_EQ(g_BndList[0], 2);
    ui.AnswerMessageBoxes({IDOK});
    Command(ID_TIN_OUTLINE_CLEAR);
    EXPECT_EQ(g_BndList[0], 0);
    EXPECT_FALSE(g_RndPoints[1].state & RND_STATE_OUTLINE);
    EXPECT_FALSE(State(ID_TIN_OUTLINE_CLEAR).enabled);
}

TEST_F(TinCommandsTest, OutlineTextWrittenAndReadBack)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    const std::vector<int32_t> outline = {10, 250, 1200, 2900};
    SetOutline(outline, true);
    const std::string path = data.File("ring.BN2");
    EXPECT_TRUE(State(ID_FILE_OUTLINE_SAVE).enabled);
    ui.NextFileDialog({path});
    Command(ID_FILE_OUTLINE_SAVE);
    const std::vector<std::array<double, 3>> rows = CsvRows(path);
    ASSERT_EQ(rows.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const stRndPoint& p = g_RndPoints[outline[i]];
        EXPECT_NEAR(rows[i][0], p.X, 0.0005);
        EXPECT_NEAR(rows[i][1], p.Y, 0.0005);
        EXPECT_NEAR(rows[i][2], p.Z, 0.0005);
    }
    // Three decimals, or the fewest more that hold a value (Y of point 10 has four).
    const std::string first = "-31181.117,-10239.7913,31.926\r\n";
    EXPECT_EQ(ReadFileBytes(path).substr(0, first.size()), first);

    // Read back: the same outline, asked first because there is one.
    SetOutline({1, 2, 3}, true);
    const int32_t points = g_RndCount;
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDOK});
    ui.NextFileDialog({path});
    Command(ID_FILE_OUTLINE_READ);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"現在の外周は解除されます\n よろしいですか"));
    EXPECT_EQ(g_RndCount, points);
    ASSERT_EQ(g_BndList[0], 4);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(g_BndList[i + 1], outline[i]);
    EXPECT_FALSE(g_RndPoints[1].state & RND_STATE_OUTLINE);

    // Fewer than three points: no saving. One point: reading asks nothing.
    SetOutline({7, 8}, false);
    EXPECT_FALSE(State(ID_FILE_OUTLINE_SAVE).enabled);
    SetOutline({7}, false);
    ui.ClearMessageBoxes();
    ui.NextFileDialog({path});
    Command(ID_FILE_OUTLINE_READ);
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_EQ(g_BndList[0], 4);
}

// 外周読込 with each bad field in X, Y and Z of a coordinate line, a line ending
// before a field and the text cut each way: read exactly (an empty or missing Z
// is 0; a cut text gives the vertices of its lines as they stand) or refused
// with the file, the line and the reason, and then the outline the user had,
// its points and their marks stay as they were.
// Outline corners a hair below zero are written as zeros, never as "-0.000".
TEST_F(TinCommandsTest, OutlineTextHoldsNoNegativeZero)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    const std::vector<int32_t> outline = {10, 250, 1200, 2900};
    SetOutline(outline, true);
    g_RndPoints[10].X = -0.0001;
    g_RndPoints[250].Y = -0.0004;
    g_RndPoints[1200].Z = -0.0002;
    const std::string path = data.File("ring.BN2");
    ui.NextFileDialog({path});
    Command(ID_FILE_OUTLINE_SAVE);
    const std::string text = ReadFileBytes(path);
    ASSERT_NE(text, "");
    EXPECT_EQ(writer_sweep::BadNumberText(text), "");
}

// A corner without a height (Z 0 a placeholder) is saved without Z, and read
// back it takes the point held, which stays without a height, out of the TIN.
TEST_F(TinCommandsTest, OutlineTextKeepsACornerWithoutAHeightWithoutOne)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    const std::vector<int32_t> outline = {10, 250, 1200, 2900};
    g_RndPoints[250].Z = 0;
    g_RndPoints[250].flag1 = 1;
    SetOutline(outline, true);
    const std::string path = data.File("ring.BN2");
    ui.NextFileDialog({path});
    Command(ID_FILE_OUTLINE_SAVE);
    const std::string text = ReadFileBytes(path);
    const size_t second = text.find('\n') + 1;
    EXPECT_EQ(text.substr(second, text.find('\n', second) - second),
              ExactDecimalText(g_RndPoints[250].X, 3) + "," + ExactDecimalText(g_RndPoints[250].Y, 3) + "\r");

    SetOutline({1, 2, 3}, true);
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDOK, IDOK});
    ui.NextFileDialog({path});
    Command(ID_FILE_OUTLINE_READ);
    ASSERT_EQ(g_BndList[0], 4);
    for (size_t i = 0; i < outline.size(); ++i) EXPECT_EQ(g_BndList[i + 1], outline[i]);
    EXPECT_EQ(g_RndPoints[250].Z, 0.0);
    EXPECT_EQ(g_RndPoints[250].flag1, 1);
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_NE(ui.MessageBoxes()[1].text.find(U8(u8"標高のない点")), std::string::npos) << ui.MessageBoxes()[1].text;
}

// Outline corners a hair from other points (a merged scan, a point set out
// twice): the text keeps each corner's decimals and reading takes the nearest
// point, so the outline read back runs through the points it was saved through,
// not through a neighbour less than a millimetre away.
TEST_F(TinCommandsTest, OutlineTextKeepsCornersAHairFromOtherPoints)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    const std::vector<int32_t> outline = {10, 250, 1200, 2900};
    // Points 5 and 6 lie 0.4 mm and 0.7 mm from corners 250 and 1200, before them in number.
    g_RndPoints[250].X = g_RndPoints[5].X + 0.0004;
    g_RndPoints[250].Y = g_RndPoints[5].Y;
    g_RndPoints[1200].X = g_RndPoints[6].X;
    g_RndPoints[1200].Y = g_RndPoints[6].Y - 0.0007;
    g_RndPoints[1200].Z = 12.34567;
    SetOutline(outline, true);
    const std::string path = data.File("ring.BN2");
    ui.NextFileDialog({path});
    Command(ID_FILE_OUTLINE_SAVE);

    SetOutline({1, 2, 3}, true);
    const int32_t points = g_RndCount;
    ui.AnswerMessageBoxes({IDOK});
    ui.NextFileDialog({path});
    Command(ID_FILE_OUTLINE_READ);
    EXPECT_EQ(g_RndCount, points);
    ASSERT_EQ(g_BndList[0], 4);
    for (size_t i = 0; i < outline.size(); ++i) EXPECT_EQ(g_BndList[i + 1], outline[i]);
    EXPECT_FALSE(g_RndPoints[5].state & RND_STATE_OUTLINE);
    EXPECT_FALSE(g_RndPoints[6].state & RND_STATE_OUTLINE);
    const std::vector<std::array<double, 3>> rows = CsvRows(path);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2][2], 12.34567);
}

TEST_F(TinCommandsTest, AnOutlineTextIsReadWholeOrRefusedKeepingTheOutline)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    const std::vector<int32_t> ring = {10, 250, 1200, 2900};
    SetOutline(ring, true);
    const std::string path = data.File("ring.BN2");
    ui.NextFileDialog({path});
    Command(ID_FILE_OUTLINE_SAVE);
    const std::string sound = ReadFileBytes(path);
    std::vector<stCoordinateRow> rows = CoordinateTextRows(sound);
    rows.push_back({CutKindName(CUT_BETWEEN_RECORDS), CutFile(sound, CUT_BETWEEN_RECORDS), "", true});
    const int32_t points = g_RndCount;
    for (const stCoordinateRow& r : rows) {
        SCOPED_TRACE(r.name);
        SetOutline(ring, true);
        ASSERT_TRUE(WriteFileBytes(path, r.text));
        ui.ClearMessageBoxes();
        ui.AnswerMessageBoxes({IDOK});
        ui.NextFileDialog({path});
        Command(ID_FILE_OUTLINE_READ);
        EXPECT_EQ(g_RndCount, points);   // every vertex is a point of the site
        if (r.read) {
            EXPECT_EQ(ui.MessageBoxes().size(), 1u);   // the question only
            EXPECT_GE(g_BndList[0], 2);
            continue;
        }
        ASSERT_EQ(g_BndList[0], 4);
        for (size_t i = 0; i < ring.size(); ++i) EXPECT_EQ(g_BndList[i + 1], ring[i]);
        EXPECT_TRUE(g_RndPoints[ring[0]].state & RND_STATE_OUTLINE);
        ASSERT_EQ(ui.MessageBoxes().size(), 2u);
        const std::string& said = ui.MessageBoxes()[1].text;
        EXPECT_EQ(said.find(path), 0u) << said;
        EXPECT_NE(said.find(r.reason), std::string::npos) << said;
        if (!r.text.empty()) EXPECT_NE(said.find(U8(u8"1 行目")), std::string::npos) << said;
    }
}

// 外周読込 adds a point for a vertex that lies on none and takes the outline
// points into the TIN: the points are then unsaved too, so that quitting names them.
TEST_F(TinCommandsTest, AnOutlineTextThatChangesPointsMarksThem)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    const std::string path = data.File("ring.BN2");
    char on[160];
    std::snprintf(on, sizeof(on), "%.3f,%.3f,%.3f\r\n%.3f,%.3f,%.3f\r\n%.3f,%.3f,%.3f\r\n", g_RndPoints[10].X,
                  g_RndPoints[10].Y, g_RndPoints[10].Z, g_RndPoints[250].X, g_RndPoints[250].Y, g_RndPoints[250].Z,
                  g_RndPoints[1200].X, g_RndPoints[1200].Y, g_RndPoints[1200].Z);
    struct Case {
        const char* name;
        std::string text;
        int16_t flag1;      // of point 250 before the read
        bool pointsMarked;
    } const cases[] = {
        {"every vertex on a point of the TIN", on, 0, false},
        {"a vertex on a point kept out of the TIN", on, 1, true},
        {"a vertex on no point", std::string(on) + "-99999.000,-99999.000,1.000\r\n", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetOutline({}, false);
        g_RndPoints[250].flag1 = c.flag1;
        MarkUnmodified(DATA_PARTS_ALL);
        ASSERT_TRUE(WriteFileBytes(path, c.text));
        ui.ClearMessageBoxes();
        ui.NextFileDialog({path});
        Command(ID_FILE_OUTLINE_READ);
        EXPECT_TRUE(ModifiedParts() & DATA_PART_OUTLINE);
        EXPECT_EQ((ModifiedParts() & DATA_PART_POINTS) != 0, c.pointsMarked);
    }
}

TEST_F(TinCommandsTest, FilesThatCannotBeOpenedAreReportedAndChangeNothing)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    SetOutline({10, 250, 1200}, true);
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDOK});
    ui.NextFileDialog({data.File("missing.BN2")});
    Command(ID_FILE_OUTLINE_READ);
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_NE(ui.MessageBoxes()[1].text.find(U8(u8"を開けませんでした。")), std::string::npos);
    EXPECT_EQ(g_BndList[0], 3);
    EXPECT_EQ(g_BndList[4], 10);

    ui.ClearMessageBoxes();
    ui.NextFileDialog({data.File("no/such/folder/ring.BN2")});
    Command(ID_FILE_OUTLINE_SAVE);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"に書き込めませんでした。")), std::string::npos);

    // A file chosen to be replaced stays whole when the disk fills in the middle.
    const std::string held = data.File("held.BN2");
    ASSERT_TRUE(WriteFileBytes(held, "1,2,3\r\n4,5,6\r\n7,8,9\r\n"));
    ui.ClearMessageBoxes();
    ui.NextFileDialog({held});
    SimulateDiskFullAfterBytes(30);
    Command(ID_FILE_OUTLINE_SAVE);
    SimulateDiskFull(false);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"に書き込めませんでした。")), std::string::npos);
    EXPECT_EQ(ReadFileBytes(held), "1,2,3\r\n4,5,6\r\n7,8,9\r\n");
}

TEST_F(TinCommandsTest, HoleSavingWithoutHolesSaysSoAndMakesNoFile)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    EXPECT_FALSE(State(ID_FILE_HOLE_SAVE).enabled);
    Command(ID_TIN_CALC);
    EXPECT_TRUE(State(ID_FILE_HOLE_SAVE).enabled);
    EXPECT_TRUE(State(ID_FILE_HOLE_READ).enabled);
    const std::string path = data.File("holes.HOL");
    ui.ClearMessageBoxes();
    ui.NextFileDialog({path});
    Command(ID_FILE_HOLE_SAVE);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"中抜領域はありません。"));
    EXPECT_FALSE(std::filesystem::exists(path));

    // A hole file that cannot be opened for reading is reported.
    ui.ClearMessageBoxes();
    ui.NextFileDialog({data.File("missing.HOL")});
    Command(ID_FILE_HOLE_READ);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"を開けませんでした。")), std::string::npos);
}

// A hole file refused (a line that is no coordinate, a coordinate meeting no
// point) or read no further than its kind dialog closed without OK applies no
// hole: the TIN saved stays saved, and nothing is asked about it at the end.
TEST_F(TinCommandsTest, AHoleFileNotAppliedLeavesTheTinSaved)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    Command(ID_TIN_CALC);
    ASSERT_NE(g_TriValid, 0);
    Command(ID_FILE_SAVE);
    ASSERT_EQ(UnsavedParts(), 0u) << ModifiedPartNames(UnsavedParts());
    constexpr int HOLE_KIND_DIALOG = 2033, HOLE_KIND_OK = 1065;
    const std::string path = data.File("holes.HOL");
    const struct {
        const char* what;
        const char* text;
        bool ok;   // the kind dialog closed with OK, else with Escape
    } cases[] = {
        {"a line that is no coordinate", "abc\r\nE\r\n", true},
        {"a coordinate meeting no point", "1.0E+07,1.0E+07,0.0\r\nE\r\n", true},
        {"the kind dialog closed without OK", "abc\r\nE\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteFileBytes(path, c.text));
        ui.ClearMessageBoxes();
        ui.NextFileDialog({path});
        ui.OnModal(HOLE_KIND_DIALOG, [&c](DialogDriver& d) {
            if (c.ok) d.Click(HOLE_KIND_OK);
            else d.PressEscape();
        });
        Command(ID_FILE_HOLE_READ);
        EXPECT_EQ(ui.MessageBoxes().size(), c.ok ? 1u : 0u);
        EXPECT_EQ(UnsavedParts(), 0u) << ModifiedPartNames(UnsavedParts());
    }
}

// The volume window's result belongs to the ground it was worked on: after the
// points changed while the window stayed open (here the main window's undo of
// an earlier edit) it is no longer shown, nor copied, until it is calculated
// again.
TEST_F(TinCommandsTest, AVolumeOfTheGroundBeforeIsNeitherShownNorCopied)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    Command(ID_TIN_CALC);
    ASSERT_NE(g_TriValid, 0);
    // An earlier edit raised the ground by 1 m; its undo step holds it before.
    const double z = g_RndPoints[1].Z;
    CUndoEntry* step = BeginUndoStep(g_MainView->m_Undo, {UNDO_KIND_POINTS}, "raise", "x");
    ASSERT_NE(step, nullptr);
    for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].Z += 1.0;
    ASSERT_TRUE(g_MainView->m_Undo.Push(step));
    Command(ID_TIN_VOLUME_DATUM);
    auto* w = dynamic_cast<CVolCalc2*>(g_VolCalcDlg);
    ASSERT_NE(w, nullptr);
    DialogDriver d(ui, w->m_hWnd);
    d.Click(IDOK);
    ASSERT_TRUE(d.IsVisible(CVolCalc2::IDC_COPY));
    const std::string raised = d.ListText(CVolCalc2::IDC_RESULT, 1, 1);

    Command(ID_VIEW_UNDO);
    ui.Pump();
    ASSERT_EQ(g_RndPoints[1].Z, z);
    EXPECT_FALSE(d.IsVisible(CVolCalc2::IDC_RESULT));
    EXPECT_FALSE(d.IsVisible(CVolCalc2::IDC_COPY));
    ui.ClipboardSet("");
    w->OnCopyResult();
    EXPECT_EQ(ui.ClipboardText(), "");
    d.Click(IDOK);
    EXPECT_TRUE(d.IsVisible(CVolCalc2::IDC_COPY));
    EXPECT_NE(d.ListText(CVolCalc2::IDC_RESULT, 1, 1), raised);
}

// The TIN made again on other ground (a point left out of it since) while results
// worked out on the TIN before are held: the user is told which of them are
// still those of the earlier TIN. The same ground made again, or nothing held,
// says nothing.
TEST_F(TinCommandsTest, ResultsOfTheTinBeforeAreNamedWhenTheTinIsMadeAgain)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    Command(ID_TIN_CALC);
    ASSERT_NE(g_TriValid, 0);
    const std::string told = U8(u8"前の三角網");
    const std::vector<int32_t> inside = PointsInsideOutline(5);   // points inside the outline, in the TIN
    ASSERT_EQ(inside.size(), 5u);
    size_t leftOut = 0;
    const struct {
        const char* name;
        int32_t* held;          // the result's flag, set while the TIN is made again
        bool groundChanged;     // a point left out of the TIN before it is made again
        const char8_t* named;   // what the message names; null: no message
    } cases[] = {
        {"contours, ground changed", &g_ContourValid, true, u8"等高線"},
        {"slice contours, ground changed", &g_SliceContourValid, true, u8"スライス等高線"},
        {"sections, ground changed", &g_SectionsComputed, true, u8"縦横断"},
        {"mesh elevations, ground changed", &g_MeshElevValid, true, u8"メッシュの標高"},
        {"contours, same ground", &g_ContourValid, false, nullptr},
        {"nothing held, ground changed", nullptr, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.held) *c.held = -1;
        if (c.groundChanged) g_RndPoints[inside[leftOut++]].flag1 = 1;
        ui.ClearMessageBoxes();
        // The TIN held; the time it took; the note.
        ui.AnswerMessageBoxes(c.named ? std::vector<int>{IDYES, IDOK, IDOK} : std::vector<int>{IDYES, IDOK});
        Command(ID_TIN_CALC);
        ASSERT_NE(g_TriValid, 0);
        std::vector<std::string> notes;
        for (const auto& box : ui.MessageBoxes())
            if (box.text.find(told) != std::string::npos) notes.push_back(box.text);
        if (c.named) {
            ASSERT_EQ(notes.size(), 1u);
            EXPECT_NE(notes[0].find(U8(c.named)), std::string::npos) << notes[0];
        } else {
            EXPECT_TRUE(notes.empty()) << notes.front();
        }
        if (c.held) *c.held = 0;
    }
}

// The ground beneath results worked out on the TIN changed without the TIN
// command (a height edited, a line flipped, an undo): once the command has ended
// the user is told, once, which results are still those of the ground before.
// What leaves the ground as it was says nothing, and contours read from a file
// keep the TIN command's note alone.
TEST_F(TinCommandsTest, ResultsOfAnEarlierGroundAreNamedAfterTheCommandThatChangedIt)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    Command(ID_TIN_CALC);
    ASSERT_NE(g_TriValid, 0);
    const std::vector<int32_t> found = PointsInsideOutline(1);   // a point inside the outline, in the TIN
    ASSERT_EQ(found.size(), 1u);
    const int32_t inside = found[0];
    int32_t flippable = 0;   // a line whose quadrilateral is convex
    for (int32_t l = 1; l <= g_TriLineCount && flippable == 0; ++l)
        if (IsTinQuadConvex(g_TriLines[l], g_RndPoints)) flippable = l;
    ASSERT_NE(flippable, 0);
    const std::string told = U8(u8"前の三角網");
    const auto raise = [&] {   // as the point tools end a height edit
        g_RndPoints[inside].Z += 0.5;
        MarkModified(DATA_PART_POINTS);
    };
    const auto makeContours = [] { ApplyContourRunResult({ContourRunEnd::Finished, false, 1}); };
    const struct {
        const char* name;
        std::function<void()> before;   // the contours made (and what comes before them)
        std::function<void()> command;
        bool named;
    } cases[] = {
        {"a height edited", makeContours, raise, true},
        {"a TIN line flipped", makeContours,
         [&] {
             FlipTinLine(g_TriLines, g_TriLineCount, flippable);
             MarkModified(DATA_PART_TIN);
         },
         true},
        {"the undo of a height edit",
         [&] {
             CUndoEntry* step = BeginUndoStep(g_MainView->m_Undo, {UNDO_KIND_POINTS}, "raise", "x");
             ASSERT_NE(step, nullptr);
             g_RndPoints[inside].Z += 1.0;
             ASSERT_TRUE(g_MainView->m_Undo.Push(step));
             MarkModified(DATA_PART_POINTS);
             makeContours();
         },
         [&] { Command(ID_VIEW_UNDO); }, true},
        {"a second edit after the first was told",
         [&] {
             makeContours();
             raise();
             ui.RunIdle();
             ui.ClearMessageBoxes();
         },
         raise, false},
        {"a point's name changed", makeContours,
         [&] {
             g_RndPoints[inside].name[0] ^= 1;
             MarkModified(DATA_PART_POINTS);
         },
         false},
        {"the view zoomed", makeContours, [&] { Command(ID_VIEW_ZOOM_IN); }, false},
        {"contours read from a file over contours made, a height edited",
         [&] {
             makeContours();
             ASSERT_TRUE(WriteFileBytes(CompanionOf(g_DataFilePath, ".ct1"), "read\n"));
             LoadContFiles();
             ASSERT_NE(g_ContourValid, 0);
         },
         raise, false},
    };
    const auto notes = [&] {
        std::vector<std::string> found;
        for (const auto& box : ui.MessageBoxes())
            if (box.text.find(told) != std::string::npos) found.push_back(box.text);
        return found;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_ContourValid = 0;
        ui.RunIdle();
        c.before();
        ui.RunIdle();
        ui.ClearMessageBoxes();
        c.command();
        ui.RunIdle();
        const std::vector<std::string> named = notes();
        EXPECT_EQ(named.size(), c.named ? 1u : 0u);
        if (!named.empty()) EXPECT_NE(named[0].find(U8(u8"等高線")), std::string::npos) << named[0];
    }

    // Contours made from slice contours of the ground before a height edit are
    // of that ground too: both are named.
    g_ContourValid = 0;
    ui.RunIdle();
    stSliceContourData slice;
    slice.points = {{0, 0}, {0, 1}, {1, 1}, {0, 0}};
    ASSERT_EQ(AppendSliceContour(slice), 0);
    g_SliceContourValid = 1;
    NoteResultMadeOnGround(GROUND_RESULT_SLICE_CONTOURS);
    ui.RunIdle();
    raise();
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDNO});
    ConvertSliceContoursToContours(AfxGetMainWnd()->m_hWnd, false);
    ASSERT_NE(g_ContourValid, 0);
    ui.RunIdle();
    ASSERT_EQ(notes().size(), 1u);
    EXPECT_NE(notes()[0].find(U8(u8"\n等高線、スライス等高線\n")), std::string::npos) << notes()[0];
    ClearSliceContourFlags();

    // Idle runs in the loop of a dialog or message box too: while one has the
    // main window the command has not ended and nothing is named; the note comes
    // once it lets go.
    g_ContourValid = 0;
    ui.RunIdle();
    makeContours();
    ui.RunIdle();
    ui.ClearMessageBoxes();
    raise();
    CWnd* frame = AfxGetMainWnd();
    ASSERT_NE(frame, nullptr);
    frame->EnableWindow(FALSE);
    ui.RunIdle();
    EXPECT_TRUE(notes().empty());
    frame->EnableWindow(TRUE);
    ui.RunIdle();
    EXPECT_EQ(notes().size(), 1u);
}

// A command that drops the TIN altogether (points deleted in the point table, a
// filter that releases the outline and the TIN) while results worked out on it
// are held: the user is told, once, that they are of the TIN that is gone. The
// TIN made again afterwards does not name them a second time.
TEST_F(TinCommandsTest, ResultsOfATinThatIsGoneAreNamedOnce)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    Command(ID_TIN_CALC);
    ASSERT_NE(g_TriValid, 0);
    std::vector<int32_t> outline(g_BndList, g_BndList + g_BndList[0] + 2);
    int32_t deleted = 1;   // the first point off the outline, deleted below
    while (std::count(outline.begin() + 1, outline.end(), deleted)) ++deleted;
    const std::string told = U8(u8"前の三角網");
    const std::string gone = U8(u8"三角網は解除されました");
    const auto notes = [&] {
        std::vector<std::string> found;
        for (const auto& box : ui.MessageBoxes())
            if (box.text.find(told) != std::string::npos) found.push_back(box.text);
        return found;
    };
    const struct {
        const char* name;
        std::function<void()> command;
    } cases[] = {
        {"a point deleted in the point table",
         [&] {
             Command(ID_POINT_LIST);
             ASSERT_NE(g_RndListDlg, nullptr);
             DialogDriver d(ui, g_RndListDlg->m_hWnd);
             ui.AnswerMessageBoxes({IDYES});   // the TIN and the outline go
             d.ClickListCell(1545, deleted - 1, 0);
             d.Click(1290);
             Command(ID_POINT_LIST);
             for (size_t i = 1; i < outline.size(); ++i) outline[i] -= outline[i] > deleted;
         }},
        {"a filter released the outline and the TIN", [] { ReleaseOutlineAndTin(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ApplyContourRunResult({ContourRunEnd::Finished, false, 1});
        ui.RunIdle();
        ui.ClearMessageBoxes();
        c.command();
        ASSERT_EQ(g_TriValid, 0);
        ASSERT_NE(g_ContourValid, 0);
        ui.RunIdle();
        ui.RunIdle();
        std::vector<std::string> named = notes();
        ASSERT_EQ(named.size(), 1u);
        EXPECT_NE(named[0].find(gone), std::string::npos) << named[0];
        EXPECT_NE(named[0].find(U8(u8"\n等高線\n")), std::string::npos) << named[0];

        std::copy(outline.begin(), outline.end(), g_BndList);
        ui.ClearMessageBoxes();
        ui.AnswerMessageBoxes({IDOK});   // the time it took
        Command(ID_TIN_CALC);
        ASSERT_NE(g_TriValid, 0);
        ui.RunIdle();
        EXPECT_TRUE(notes().empty()) << notes().front();
        g_ContourValid = 0;
    }
}
