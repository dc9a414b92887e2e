// The slice quantity windows driven as a user would: the elevation-area window's
// batch input, clipboard, insert, delete and sort; picking a slice contour in the
// view; the drag that sets the quantity use; the area list; and the enable and
// check rules of the slice commands. Headless: scripted user.

#include "app/DocFileFormats.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/UnsavedParts.h"
#include "contour/ContourState.h"
#include "contour/SliceAreaDlg.h"
#include "contour/SliceAreaInfo.h"
#include "contour/SliceContours.h"
#include "contour/SliceVolumes.h"
#include "frame/MainFrm.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "platform/fs/FsTestSwitches.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/text/Cp932.h"
#include "platform/user/UiHost.h"
#include "resources/ProgramResources.h"
#include "tests/support/BadFields.h"
#include "tests/support/PlanView.h"
#include "tests/support/TestFrame.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

constexpr int IDC_LIST = 1579, IDC_BATCH = 1029, IDC_ASCENDING = 1960, IDC_DESCENDING = 1299;
constexpr int IDC_INSERT = 1551, IDC_DELETE = 1550, IDC_COPY = 1183, IDC_PASTE = 1186;
constexpr int IDC_NEW = 1581, IDC_ADD = 2197, IDC_FROM = 1430, IDC_TO = 1363, IDC_INTERVAL = 1413;
constexpr int IDC_INDEX = 1385, IDC_REGISTER = 1765;
constexpr int IDC_READ_LIST = 1552, IDC_GROUND_RANGE = 1021, IDC_AREA_DECIMALS = 1235;

class SliceDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        FreeBlock();
        ResetSliceLevels();
        view = new CTerravaView;
        ASSERT_TRUE(view->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 500, nullptr, nullptr));
        ui.Pump();
        ui.ClearMessageBoxes();
        LoadPlanView(800, 500, 1.0, 0.0, 0.0);
    }
    void TearDown() override
    {
        if (g_ContAreaCalcDlg) g_ContAreaCalcDlg->DestroyWindow();
        if (g_AreaListDlg) g_AreaListDlg->DestroyWindow();
        if (CEventModeParent* holder = MainModeHolder()) holder->ResetModes();
        if (IsWindow(view->m_hWnd)) view->DestroyWindow();
        FreeBlock();
        ResetSliceLevels();
        g_RndValid = 0;
    }
    static void FreeBlock()
    {
        if (g_SliceContourMem) GlobalFree(g_SliceContourMem);
        g_SliceContourMem = nullptr;
        g_SliceContourCapacity = g_SliceContourCount = g_SliceContourUsed = 0;
    }
    static void SetLevels(const std::vector<std::pair<double, int32_t>>& rows)
    {
        ResetSliceLevels();
        for (const auto& [level, flag] : rows) AppendSliceLevel(level, flag, 0.0);
    }
    static std::vector<double> Levels()
    {
        std::vector<double> v;
        for (int32_t i = 1; i <= g_SliceLevelCount; ++i) v.push_back(g_SliceLevels[i].level);
        return v;
    }
    DialogDriver OpenAreaWindow()
    {
        new CContAreaCalc(view);
        ui.Pump();
        return DialogDriver(ui, g_ContAreaCalcDlg ? g_ContAreaCalcDlg->m_hWnd : nullptr);
    }
    // A closed contour of the plan points (X, Y), as the view shows X up and Y right.
    static void AddContour(const std::vector<stSlicePoint>& points, int32_t attribute, int32_t use, double area = 1.0)
    {
        stSliceContourData c;
        c.points = points;
        c.attribute = attribute;
        c.quantityUse = use;
        c.level = 10.0;
        c.area = area;
        ASSERT_EQ(AppendSliceContour(c), 0);
    }
    static std::vector<int32_t> Uses()
    {
        std::vector<int32_t> v;
        CSliceBlockLock lock;
        for (int32_t i = 1; i <= g_SliceContourCount; ++i) v.push_back(lock.Contour(i)->quantityUse);
        return v;
    }
    // Types into a field and leaves it for the next.
    void Enter(DialogDriver& d, int id, const std::string& text, int next)
    {
        d.SetText(id, text);
        UserInputFocus(d.Item(next));
        ui.Pump();
    }

    HeadlessUi ui;
    CTerravaView* view = nullptr;
};

TEST_F(SliceDialogsTest, BatchInputStepsTowardsTheEndAndResetsRowsItMeets)
{
    struct Case {
        const char* name;
        int choice;
        std::vector<std::pair<double, int32_t>> before;
        std::vector<double> levels;
        std::vector<int32_t> flags;
    };
    const Case cases[] = {
        {"new", IDC_NEW, {{50.0, 1}}, {100, 97, 94, 91, 90}, {0, 0, 0, 0, 1}},
        {"added", IDC_ADD, {{97.0004, 1}}, {97.0004, 100, 94, 91, 90}, {0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLevels(c.before);
        g_SliceLevels[1].area = 33.0;
        DialogDriver area = OpenAreaWindow();
        ui.OnModal(1998, [&](DialogDriver& d) {
            d.Click(c.choice);
            Enter(d, IDC_FROM, "100", IDC_TO);
            Enter(d, IDC_TO, "90", IDC_INTERVAL);
            Enter(d, IDC_INTERVAL, "3", IDC_FROM);   // the index interval becomes 15
            EXPECT_EQ(d.Text(IDC_INDEX), "  15.000");
            d.Click(IDC_REGISTER);
        });
        area.Click(IDC_BATCH);
        EXPECT_EQ(Levels(), c.levels);
        std::vector<int32_t> flags;
        for (int32_t i = 1; i <= g_SliceLevelCount; ++i) flags.push_back(g_SliceLevels[i].levelFlag);
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(g_SliceLevels[1].area, 0.0);
        EXPECT_EQ(area.ListText(IDC_LIST, 4, 1), "90.000");
        g_ContAreaCalcDlg->DestroyWindow();
        ui.Pump();
    }
}

// Decimal intervals, which binary fractions only come near: every level is the
// first plus a whole number of intervals, and the last one stepped to is not kept
// beside the end level a hair from it.
TEST_F(SliceDialogsTest, BatchLevelsAtDecimalIntervalsEndOnceAtTheEnd)
{
    const struct {
        double from, to, interval;
        int32_t levels;
    } cases[] = {{0.0, 1.0, 0.1, 11}, {95.0, 100.0, 0.1, 51}, {100.0, 95.0, 0.1, 51}, {99.0, 101.0, 0.2, 11},
                 {10.0, 12.0, 0.25, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << " by " << c.interval);
        ASSERT_TRUE(AddSliceLevelBatch(c.from, c.to, c.interval, 1.0, true));
        const std::vector<double> levels = Levels();
        ASSERT_EQ(levels.size(), static_cast<size_t>(c.levels));
        const double step = c.to > c.from ? c.interval : -c.interval;
        for (size_t k = 0; k < levels.size(); ++k) EXPECT_NEAR(levels[k], c.from + step * double(k), 1e-12) << k;
        EXPECT_EQ(levels.back(), c.to);
        int32_t index = 0;
        for (int32_t i = 1; i <= g_SliceLevelCount; ++i) index += g_SliceLevels[i].levelFlag;
        EXPECT_EQ(index, static_cast<int32_t>(std::fabs(c.to - c.from)) + 1);
    }
}

// Batch levels from a negative level up through zero: -0.9 + 3 x 0.3 is a
// rounding below zero in binary, and that row was a negative level the ".HLT"
// list wrote with some thirty decimals. It is zero.
TEST_F(SliceDialogsTest, ABatchLevelThatComesToZeroIsZero)
{
    ASSERT_TRUE(AddSliceLevelBatch(-0.9, 0.9, 0.3, 1.0, true));
    const std::vector<double> levels = Levels();
    ASSERT_EQ(levels.size(), 7u);
    EXPECT_EQ(levels[3], 0.0);
    EXPECT_FALSE(std::signbit(levels[3]));
    TestTempDir dir;
    const std::string path = dir.File("levels.HLT");
    ASSERT_EQ(WriteHltFile(path.c_str()), 0);
    const std::string text = ReadFileBytes(path);
    EXPECT_NE(text.find("\r\n 0.000, 1,"), std::string::npos) << text;
    EXPECT_EQ(text.find("-0.000"), std::string::npos) << text;
}

TEST_F(SliceDialogsTest, PastingTheTablesOwnCopyGivesBackItsRows)
{
    SetLevels({{101.5, 1}, {-2.25, 0}, {7.0, 0}});
    g_SliceLevels[2].area = -12.5;
    DialogDriver area = OpenAreaWindow();
    area.Click(IDC_COPY);
    const std::string copy = ui.ClipboardText();
    EXPECT_EQ(Cp932ToUtf8(copy.substr(0, copy.find('\n') + 1)), U8(u8"        標高\t属性\t合計面積\t\n"));
    EXPECT_EQ(copy.substr(copy.find('\n') + 1, 32), "     101.50000\t1\t       0.00000\n");

    struct Case {
        const char* name;
        std::string text;
    };
    std::string crlf;
    for (const char ch : copy) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    // A selection copied from another program often ends without a line feed:
    // its last line is a row too.
    const Case cases[] = {{"LF", copy},
                          {"CR LF", crlf},
                          {"no final line feed", copy.substr(0, copy.size() - 1)},
                          {"CR LF, no final line feed", crlf.substr(0, crlf.size() - 2)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSliceLevels();
        ui.ClipboardSet(c.text);
        area.Click(IDC_PASTE);
        ASSERT_EQ(g_SliceLevelCount, 3);
        EXPECT_EQ(Levels(), (std::vector<double>{101.5, -2.25, 7.0}));
        EXPECT_EQ(g_SliceLevels[1].levelFlag, 1);
        EXPECT_EQ(g_SliceLevels[2].area, -12.5);
        EXPECT_EQ(g_SliceLevels[3].area, 0.0);
    }
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

// Pasted rows from another program: every field read whole in its place, or the
// paste refused with the line and the reason and nothing of it added.
TEST_F(SliceDialogsTest, PastedRowsAreReadWholeOrRefused)
{
    const std::string heading = "level\tflag\tarea\n";
    const std::string good = "100.5\t1\t20.25\n";
    std::vector<stPastedLevel> rows;
    ASSERT_TRUE(ParseSliceLevelText((heading + good).data(), heading.size() + good.size(), &rows).Sound());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].level, 100.5);
    EXPECT_EQ(rows[0].levelFlag, 1);
    EXPECT_EQ(rows[0].area, 20.25);

    // An empty or missing flag or area is 0; blank lines are passed over.
    const std::string shortRows = heading + "7\n\n  \n8\t\t\n9\t2\n";
    ASSERT_TRUE(ParseSliceLevelText(shortRows.data(), shortRows.size(), &rows).Sound());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].level, 8.0);
    EXPECT_EQ(rows[1].levelFlag, 0);
    EXPECT_EQ(rows[2].levelFlag, 2);
    EXPECT_EQ(rows[2].area, 0.0);

    for (const stBadField& bad : BadNumberFields()) {
        for (size_t field = 0; field < 3; ++field) {
            SCOPED_TRACE(std::string(bad.name) + ", field " + std::to_string(field));
            const std::string line = good.substr(0, good.size() - 1);
            const std::string text = heading + good + ReplaceField(line, '\t', field, bad.text) + "\n" + good;
            const stFileCheck check = ParseSliceLevelText(text.data(), text.size(), &rows);
            const bool emptyAllowed = bad.text[0] == '\0' && field > 0;
            if (emptyAllowed) {
                EXPECT_TRUE(check.Sound());
                ASSERT_EQ(rows.size(), 3u);
                EXPECT_EQ(field == 1 ? rows[1].levelFlag : rows[1].area, 0.0);
                continue;
            }
            EXPECT_EQ(check.damage, FILE_BAD_VALUE);
            EXPECT_EQ(check.record, 3);
            EXPECT_TRUE(rows.empty());
        }
    }
    // A flag that is a decimal or beyond 32 bits is no flag.
    for (const char* flag : {"1.5", "2147483648"}) {
        const std::string text = ReplaceField(good, '\t', 1, flag);   // the flag is no last field
        EXPECT_EQ(ParseSliceLevelText(text.data(), text.size(), &rows).damage, FILE_BAD_VALUE) << flag;
    }

    // In the window: the message names the line, the table stays as it was.
    SetLevels({{5.0, 0}});
    DialogDriver area = OpenAreaWindow();
    ui.ClipboardSet(heading + good + "12abc\t0\t0\n");
    area.Click(IDC_PASTE);
    EXPECT_EQ(Levels(), (std::vector<double>{5.0}));
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"3 行目: 数値になっていません"));
}

// Levels and level totals a hair below zero (a storage area cancelling a ground
// area) show and copy as zero, never "-0.000"; a true negative keeps its sign.
TEST_F(SliceDialogsTest, TheLevelTableShowsNoNegativeZero)
{
    SetLevels({{-1e-9, 0}, {1.0, 0}});
    g_SliceLevels[1].area = -1e-12;
    g_SliceLevels[2].area = -0.0004;
    DialogDriver area = OpenAreaWindow();
    EXPECT_EQ(area.ListText(IDC_LIST, 0, 1), "0.000");
    EXPECT_EQ(area.ListText(IDC_LIST, 0, 3), "0.000");
    EXPECT_EQ(area.ListText(IDC_LIST, 1, 3), "0.000");
    const std::string copy = SliceLevelTableText().GetString();
    EXPECT_EQ(copy.substr(copy.find('\n') + 1), "       0.00000\t0\t       0.00000\n"
                                                 "       1.00000\t0\t      -0.00040\n");
}

// A level is shown as it is held (and as the .HLT keeps it): three decimals, more
// (up to six) where it has them, so two levels a hair apart are told.
TEST_F(SliceDialogsTest, TheLevelTableShowsTheDecimalsOfEachLevel)
{
    SetLevels({{100.0625, 0}, {100.063, 0}, {-0.0004, 0}, {1.23456789, 0}});
    DialogDriver area = OpenAreaWindow();
    std::vector<std::string> shown;
    for (int row = 0; row < 4; ++row) shown.push_back(area.ListText(IDC_LIST, row, 1));
    EXPECT_EQ(shown, (std::vector<std::string>{"100.0625", "100.063", "-0.0004", "1.234568"}));
}

TEST_F(SliceDialogsTest, InsertDeleteAndSortMoveWholeRows)
{
    SetLevels({{3.0, 0}, {1.0, 1}, {2.0, 0}});
    DialogDriver area = OpenAreaWindow();
    area.Click(IDC_ASCENDING);
    EXPECT_EQ(Levels(), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(g_SliceLevels[1].levelFlag, 1);
    area.Click(IDC_DESCENDING);
    EXPECT_EQ(Levels(), (std::vector<double>{3, 2, 1}));
    EXPECT_EQ(area.ListText(IDC_LIST, 0, 1), "3.000");

    area.Click(IDC_INSERT);   // no row chosen
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"挿入行を指定してください"));
    area.ClickListCell(IDC_LIST, 1, 0);
    area.Click(IDC_INSERT);
    EXPECT_EQ(g_SliceLevelCount, 4);
    EXPECT_EQ(Levels(), (std::vector<double>{3, 2, 2, 1}));   // the new row holds a copy until typed into
    EXPECT_EQ(area.ListText(IDC_LIST, 1, 1), "");

    area.ClickListCell(IDC_LIST, 0, 0);
    area.ClickListCell(IDC_LIST, 1, 0, MK_SHIFT);
    area.Click(IDC_DELETE);
    EXPECT_EQ(Levels(), (std::vector<double>{2, 1}));
    EXPECT_EQ(area.ListText(IDC_LIST, 0, 1), "2.000");
    EXPECT_EQ(area.ListText(IDC_LIST, 2, 1), "");
}

// The level table and its settings are saved with the data set (".HLT"): each
// change made in the elevation-area window leaves the contours unsaved, so that
// quitting, opening another data set or a new document asks before the change
// is lost.
TEST_F(SliceDialogsTest, EveryChangeOfTheLevelTableLeavesItUnsaved)
{
    TestTempDir folder;
    const std::string list = folder.File("levels.HLT");
    SetLevels({{7.0, 0}, {5.0, 1}});
    ASSERT_EQ(WriteHltFile(list.c_str()), 0);
    struct EditCase { const char* name; std::function<void(DialogDriver&)> edit; };
    const EditCase cases[] = {
        {"a level typed",
         [&](DialogDriver& d) {
             d.ClickListCell(IDC_LIST, 0, 1);
             ASSERT_TRUE(g_ContAreaCalcDlg->m_List.IsEditing());
             UserInputEditText(g_ContAreaCalcDlg->m_List.GetEditor()->m_hWnd, "8");
             ui.Pump();
             d.PressEnter();
         }},
        {"a level list read",
         [&](DialogDriver& d) {
             ui.NextFileDialog({list});
             d.Click(IDC_READ_LIST);
         }},
        {"sorted", [](DialogDriver& d) { d.Click(IDC_ASCENDING); }},
        {"a row inserted",
         [](DialogDriver& d) {
             d.ClickListCell(IDC_LIST, 1, 0);
             d.Click(IDC_INSERT);
         }},
        {"a row deleted",
         [](DialogDriver& d) {
             d.ClickListCell(IDC_LIST, 0, 0);
             d.Click(IDC_DELETE);
         }},
        {"rows pasted",
         [&](DialogDriver& d) {
             ui.ClipboardSet("level\tflag\tarea\n9\t0\t0\n");
             d.Click(IDC_PASTE);
         }},
        {"the range", [](DialogDriver& d) { d.Click(IDC_GROUND_RANGE); }},
        {"the area decimals", [](DialogDriver& d) { d.Select(IDC_AREA_DECIMALS, 1); }},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetLevels({{7.0, 0}, {6.0, 0}, {5.0, 1}});
        g_SliceMode = SLICE_MODE_STORAGE;
        g_SliceAreaDecimals = 3;
        DialogDriver area = OpenAreaWindow();
        MarkUnmodified(DATA_PARTS_ALL);
        c.edit(area);
        EXPECT_NE(UnsavedParts() & DATA_PART_CONTOURS, 0u);
        g_ContAreaCalcDlg->DestroyWindow();
        ui.Pump();
    }
    MarkUnmodified(DATA_PARTS_ALL);
}

TEST_F(SliceDialogsTest, APickTakesTheNearestVertexWithin44Pixels)
{
    // X up, Y right; the world origin at the view centre (400, 250).
    AddContour({{0, 0}, {0, 10}, {10, 10}, {0, 0}}, SLICE_ATTR_GROUND, 1);
    AddContour({{0, 0}, {-10, 0}, {-10, -10}, {0, 0}}, SLICE_ATTR_GROUND, 1);
    AddContour({{100, 100}, {100, 110}, {110, 110}, {100, 100}}, SLICE_ATTR_GROUND, 1);
    struct Case {
        int x, y;
        int32_t picked;
    };
    const Case cases[] = {
        {400, 250, 1},         // both share the vertex: the first
        {500 - 44, 150, 3},    // 44 px left of (100, 100)
        {500 - 45, 150, 0},    // 45 px: 2025 > 2000
        {500, 150 + 44, 3},
        {500, 150 + 45, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        int32_t found = -1;
        EXPECT_EQ(PickSliceContour(c.x, c.y, &found), c.picked);
        EXPECT_EQ(found, c.picked ? 1 : 0);
    }
}

TEST_F(SliceDialogsTest, ADragAcrossContoursSetsTheirQuantityUse)
{
    // Three squares side by side along Y, one of them valid; a fourth far away.
    for (int k = 0; k < 3; ++k) {
        const double y = 20.0 * k;
        AddContour({{0, y}, {0, y + 10}, {10, y + 10}, {10, y}, {0, y}}, SLICE_ATTR_STORAGE, k == 1 ? 1 : 0);
    }
    AddContour({{100, 0}, {100, 10}, {110, 10}, {110, 0}, {100, 0}}, SLICE_ATTR_STORAGE, 0);
    // The drag runs along X = 5 from Y = -5 to Y = 55 (screen y 245).
    int initial = -1;
    ui.OnModal(2002, [&](DialogDriver& d) {
        initial = d.Check(1961) ? 1 : 0;
        EXPECT_EQ(d.Check(1588), 1);
        CSliceBlockLock lock;
        for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(lock.Contour(i)->mark, i <= 3 ? 1 : 0) << i;
        d.Click(1961);
        d.Click(1765);
    });
    ShowQuantityUseDialog(0, 395, 245, 455, 245);
    EXPECT_EQ(initial, 0);
    EXPECT_EQ(Uses(), (std::vector<int32_t>{1, 1, 1, 0}));
    {
        CSliceBlockLock lock;
        for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(lock.Contour(i)->mark, 0);
    }
    EXPECT_EQ(g_DataModified, -1);

    // Shift held: nothing; a drag that crosses nothing: the message.
    ui.OnModal(2002, [](DialogDriver&) { ADD_FAILURE() << "no dialog expected"; });
    ShowQuantityUseDialog(MK_SHIFT, 395, 245, 455, 245);
    EXPECT_TRUE(ui.MessageBoxes().empty());
    ShowQuantityUseDialog(0, 395, 100, 455, 100);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"線分が検索できませんでした。"));
}

// The area information of a picked contour: a changed area, kind or quantity
// use gives its level row the total of the contours as they now are, shown in
// the elevation-area window, and leaves the contours unsaved; the drag that
// sets the quantity use of several does the same.
TEST_F(SliceDialogsTest, EditedContoursGiveTheirLevelItsNewTotal)
{
    struct Case {
        const char* name;
        std::function<void(DialogDriver&)> edit;
        double total;
    };
    const Case cases[] = {
        {"the area typed",
         [this](DialogDriver& d) { Enter(d, 1314, "20", 1963); }, -17.0},
        {"the kind", [](DialogDriver& d) { d.Click(1496); }, 8.0},
        {"the quantity use", [](DialogDriver& d) { d.Click(1962); }, 3.0},
        {"nothing changed", [](DialogDriver&) {}, -2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeBlock();
        SetLevels({{12.0, 0}, {10.0, 0}});
        g_SliceAreaDecimals = 3;
        AddContour({{0, 0}, {0, 10}, {10, 10}, {0, 0}}, SLICE_ATTR_STORAGE, 1, 5.0);   // picked at the centre
        AddContour({{100, 100}, {100, 110}, {110, 110}, {100, 100}}, SLICE_ATTR_GROUND, 1, 3.0);
        AddContour({{-100, 100}, {-100, 110}, {-110, 110}, {-100, 100}}, SLICE_ATTR_STORAGE, 0, 7.0);
        g_SliceLevels[1].area = 4.0;
        g_SliceLevels[2].area = -2.0;
        DialogDriver area = OpenAreaWindow();
        MarkUnmodified(DATA_PARTS_ALL);
        ui.OnModal(1985, [&](DialogDriver& d) {
            c.edit(d);
            d.Click(1188);
        });
        ShowContourAreaInfo(0, 400, 250);
        EXPECT_DOUBLE_EQ(g_SliceLevels[2].area, c.total);
        EXPECT_DOUBLE_EQ(g_SliceLevels[1].area, 4.0);
        EXPECT_EQ(area.ListText(IDC_LIST, 1, 3), StringPrintf("%.3f", c.total));
        EXPECT_EQ(UnsavedParts() & DATA_PART_CONTOURS, c.total == -2.0 ? 0u : DATA_PART_CONTOURS);
        g_ContAreaCalcDlg->DestroyWindow();
        ui.Pump();
    }

    // The drag makes the third contour count too.
    ui.OnModal(2002, [](DialogDriver& d) {
        d.Click(1961);
        d.Click(1765);
    });
    ShowQuantityUseDialog(0, 505, 345, 505, 355);
    EXPECT_DOUBLE_EQ(g_SliceLevels[2].area, -9.0);
    MarkUnmodified(DATA_PARTS_ALL);
}

TEST_F(SliceDialogsTest, TheAreaListShowsStorageNegatedAndCopiesIt)
{
    AddContour({{0, 0}, {0, 5}, {5, 5}, {0, 0}}, SLICE_ATTR_STORAGE, 1, 12.5);
    AddContour({{0, 0}, {0, 5}, {5, 5}, {0, 0}}, SLICE_ATTR_GROUND, 1, 3.0);
    AddContour({{0, 0}, {0, 5}, {5, 5}, {0, 0}}, SLICE_ATTR_STORAGE, 1, 0.0004);   // shows no "-0.000"
    ToggleSliceAreaList(view);
    ASSERT_NE(g_AreaListDlg, nullptr);
    ui.Pump();
    DialogDriver d(ui, g_AreaListDlg->m_hWnd);
    EXPECT_EQ(d.ListText(1470, 0, 3), "      -12.500");
    EXPECT_EQ(d.ListText(1470, 0, 4), U8(u8" 貯水面"));
    EXPECT_EQ(d.ListText(1470, 1, 3), "        3.000");
    EXPECT_EQ(d.ListText(1470, 2, 3), "        0.000");
    d.Click(1278);
    EXPECT_EQ(Cp932ToUtf8(ui.ClipboardText()), U8(u8"      標高\t点数\t面積\t属性\n"
                                                 u8"   10.000\t   4\t      -12.500\t 貯水面\n"
                                                 u8"   10.000\t   4\t        3.000\t 地表面\n"
                                                 u8"   10.000\t   4\t        0.000\t 貯水面\n"));
    d.ClickListCell(1470, 1, 0);
    EXPECT_EQ(g_SliceHighlight, 2);
    ToggleSliceAreaList(view);
    EXPECT_EQ(g_AreaListDlg, nullptr);
    EXPECT_EQ(g_SliceHighlight, 0);
}

// A level a hair below zero (a basin's floor at the datum) shows and copies as
// it is held, with the decimals it has (as the level table shows it), never
// "-0.000"; its area dialog too, and one that reads as zero is "0.000".
TEST_F(SliceDialogsTest, TheAreaListShowsNoNegativeZeroLevel)
{
    stSliceContourData c;
    c.points = {{0, 0}, {0, 5}, {5, 5}, {0, 0}};
    c.attribute = SLICE_ATTR_GROUND;
    c.quantityUse = 1;
    c.level = -0.0000001;
    c.area = -0.0004;
    ASSERT_EQ(AppendSliceContour(c), 0);
    c.points = {{100, 100}, {100, 110}, {110, 110}, {100, 100}};
    c.level = -0.0006;
    c.area = 3.0;
    ASSERT_EQ(AppendSliceContour(c), 0);
    std::string level, area;
    ui.OnModal(1985, [&](DialogDriver& info) {
        level = info.Text(1475);
        area = info.Text(1314);
        info.Click(1188);
    });
    ShowContourAreaInfo(0, 400, 250);
    EXPECT_EQ(level, "[   0.000]m");
    EXPECT_EQ(area, "0.000");
    ToggleSliceAreaList(view);
    ASSERT_NE(g_AreaListDlg, nullptr);
    ui.Pump();
    DialogDriver d(ui, g_AreaListDlg->m_hWnd);
    EXPECT_EQ(d.ListText(1470, 0, 1), "    0.000");
    EXPECT_EQ(d.ListText(1470, 1, 1), "  -0.0006");
    d.Click(1278);
    EXPECT_EQ(Cp932ToUtf8(ui.ClipboardText()), U8(u8"      標高\t点数\t面積\t属性\n"
                                                 u8"    0.000\t   4\t        0.000\t 地表面\n"
                                                 u8"  -0.0006\t   4\t        3.000\t 地表面\n"));
    ToggleSliceAreaList(view);
}

class SliceCommandsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (g_SliceContourMem) GlobalFree(g_SliceContourMem);
        g_SliceContourMem = nullptr;
        g_SliceContourCapacity = g_SliceContourCount = g_SliceContourUsed = 0;
        g_RndValid = 0;
    }
    // Levels 100, 99 and 98 with a storage contour of 50, 30 and 10 m2 each, the
    // range 100 to 98 remembered.
    static void StorageBasin()
    {
        ResetSliceLevels();
        for (const double level : {100.0, 99.0, 98.0}) AppendSliceLevel(level, 0, 0.0);
        const double areas[] = {50, 30, 10};
        for (int i = 0; i < 3; ++i) {
            stSliceContourData c;
            c.points = {{0, 0}, {0, 1}, {1, 1}, {0, 0}};
            c.level = 100.0 - i;
            c.area = areas[i];
            c.attribute = SLICE_ATTR_STORAGE;
            c.quantityUse = SLICE_USE_VALID;
            ASSERT_EQ(AppendSliceContour(c), 0);
        }
        g_SliceStartElev = 100.0;
        g_SliceEndElev = 98.0;
    }
    HeadlessUi ui;
    CTestFrame test{ui};
};

TEST_F(SliceCommandsTest, CommandsFollowThePointsAndTheSliceContours)
{
    CMainFrame* frame = test.frame;
    const UINT needSlices[] = {ID_SLICE_USE, ID_SLICE_AREA_INFO, ID_SLICE_AREA_LIST, ID_SLICE_VOLUME_CALC,
                               ID_SLICE_VOLUME_LIST, ID_SLICE_TO_CONTOURS};
    g_RndValid = 0;
    EXPECT_FALSE(ui.QueryCmdUI(frame, ID_SLICE_AREA_CALC).enabled);
    for (const UINT id : needSlices) EXPECT_FALSE(ui.QueryCmdUI(frame, id).enabled) << id;
    EXPECT_EQ(ui.QueryCmdUI(frame, ID_SLICE_AREA_LIST).checked, 0);

    g_RndValid = 1;
    EXPECT_TRUE(ui.QueryCmdUI(frame, ID_SLICE_AREA_CALC).enabled);
    EXPECT_EQ(ui.QueryCmdUI(frame, ID_SLICE_AREA_CALC).checked, 0);

    stSliceContourData c;
    c.points = {{0, 0}, {0, 1}, {1, 1}, {0, 0}};
    ASSERT_EQ(AppendSliceContour(c), 0);
    for (const UINT id : needSlices) EXPECT_TRUE(ui.QueryCmdUI(frame, id).enabled) << id;
    frame->SendMessage(WM_COMMAND, ID_SLICE_AREA_LIST);
    ui.Pump();
    EXPECT_EQ(ui.QueryCmdUI(frame, ID_SLICE_AREA_LIST).checked, 1);
    frame->SendMessage(WM_COMMAND, ID_SLICE_AREA_LIST);
    ui.Pump();
    EXPECT_EQ(g_AreaListDlg, nullptr);
    // An emptied block: the commands go off again.
    ClearSliceContourFlags();
    for (const UINT id : needSlices) EXPECT_FALSE(ui.QueryCmdUI(frame, id).enabled) << id;
}

TEST_F(SliceCommandsTest, TheQuantityCommandShowsTheTotalAndOpensTheList)
{
    CMainFrame* frame = test.frame;
    StorageBasin();
    ui.OnModal(1999, [](DialogDriver& d) {
        EXPECT_EQ(d.Text(1244), " 100.000");
        EXPECT_EQ(d.Text(1233), "  98.000");
        d.Select(1236, 1);   // areas with one decimal
        d.Click(1793);
    });
    frame->SendMessage(WM_COMMAND, ID_SLICE_VOLUME_CALC);
    ui.Pump();
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"数量合計[60.000]"));
    EXPECT_EQ(g_SliceAreaDecimals, 1);
    ASSERT_NE(g_ContVolListDlg, nullptr);
    DialogDriver list(ui, g_ContVolListDlg->m_hWnd);
    EXPECT_EQ(list.ListText(1470, 2, 8), "60.0");   // storage format: the cumulative column last
    // テキストファイル over a file held, on a disk that fills: said, and the file stays whole.
    TestTempDir dir;
    const std::string held = dir.File("volumes.TXT");
    ASSERT_TRUE(WriteFileBytes(held, "held\r\n"));
    ui.ClearMessageBoxes();
    ui.NextFileDialog({held});
    ui.AnswerMessageBoxes({IDYES});
    SimulateDiskFull(true);
    list.Click(1931);
    SimulateDiskFull(false);
    EXPECT_EQ(ReadFileBytes(held), "held\r\n");
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);   // the headings question, then the failure
    EXPECT_EQ(ui.MessageBoxes()[1].text.find(held), 0u);
    frame->SendMessage(WM_COMMAND, ID_SLICE_VOLUME_LIST);
    ui.Pump();
    EXPECT_EQ(g_ContVolListDlg, nullptr);
    ResetSliceLevels();
    g_SliceAreaDecimals = 2;
}

// The row lists show each level with the decimals it holds (three at least, up
// to six), so that two levels a hair apart are told, and no "-0.000".
TEST_F(SliceCommandsTest, TheQuantityDialogShowsTheLevelsAsTheyAre)
{
    CMainFrame* frame = test.frame;
    StorageBasin();
    ResetSliceLevels();
    for (const double level : {100.0625, 100.063, -0.0000001, -0.0004}) AppendSliceLevel(level, 0, 0.0);
    std::vector<std::string> shown;
    ui.OnModal(1999, [&](DialogDriver& d) {
        for (int row = 0; row < 4; ++row) {
            d.Select(1244, row);
            shown.push_back(d.Text(1244));
        }
        d.Close();
    });
    frame->SendMessage(WM_COMMAND, ID_SLICE_VOLUME_CALC);
    ui.Pump();
    EXPECT_EQ(shown, (std::vector<std::string>{"100.0625", " 100.063", "   0.000", " -0.0004"}));
    ResetSliceLevels();
}

// 中止 leaves the range and the decimals as the volumes were computed with:
// the list opened after it, its copies and the saved level table show those
// volumes over their own rows and with their own decimals, not a changed start
// row over volumes summed from another or 60.0 written as 60.000000.
TEST_F(SliceCommandsTest, StoppingTheQuantityDialogKeepsTheRangeAndDecimalsOfTheVolumes)
{
    CMainFrame* frame = test.frame;
    StorageBasin();
    ui.OnModal(1999, [](DialogDriver& d) { d.Click(1793); });
    ui.AnswerMessageBoxes({IDOK});
    frame->SendMessage(WM_COMMAND, ID_SLICE_VOLUME_CALC);
    ui.Pump();
    ASSERT_NE(g_ContVolListDlg, nullptr);
    const CString copy = SliceVolumeClipboardText(false);
    frame->SendMessage(WM_COMMAND, ID_SLICE_VOLUME_LIST);
    ui.Pump();
    ASSERT_EQ(g_ContVolListDlg, nullptr);

    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox);
        ui.OnModal(1999, [&](DialogDriver& d) {
            d.Select(1244, 1);   // start at 99
            d.Select(1233, 1);   // end at 99
            for (int id : {1238, 1236, 1237, 1239}) d.Select(id, 6);
            if (closeBox) d.Close();
            else d.Click(1878);
        });
        frame->SendMessage(WM_COMMAND, ID_SLICE_VOLUME_CALC);
        ui.Pump();
        EXPECT_EQ(g_ContVolListDlg, nullptr);
        EXPECT_EQ(g_SliceStartRow, 1);
        EXPECT_EQ(g_SliceEndRow, 3);
        EXPECT_EQ(g_SliceStartElev, 100.0);
        EXPECT_EQ(g_SliceVolumeDecimals, 1);
        EXPECT_EQ(g_SliceAreaDecimals, 2);
        EXPECT_EQ(SliceVolumeClipboardText(false), copy);
    }
    frame->SendMessage(WM_COMMAND, ID_SLICE_VOLUME_LIST);
    ui.Pump();
    ASSERT_NE(g_ContVolListDlg, nullptr);
    DialogDriver list(ui, g_ContVolListDlg->m_hWnd);
    EXPECT_EQ(list.ListText(1470, 0, 2), "100.00");
    EXPECT_EQ(list.ListText(1470, 2, 8), "60.0");
    frame->SendMessage(WM_COMMAND, ID_SLICE_VOLUME_LIST);
    ui.Pump();
    ResetSliceLevels();
}

} // namespace
