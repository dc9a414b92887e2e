// The edits of the alignment windows on the records: the station calculation
// fields, the station list (typed cells, copy, paste, insert, delete, the
// chooser's clears), the plus stations, width stakes, renaming, the reverse
// width stake, the IP list and the IP calculation from main points.

#include "alignment/IpEdits.h"
#include "alignment/ListText.h"
#include "alignment/MainPoints.h"
#include "alignment/PlusStationEdits.h"
#include "alignment/ReverseStake.h"
#include "alignment/StationCalcFields.h"
#include "alignment/StationClicks.h"
#include "alignment/StationEdits.h"
#include "alignment/StationRename.h"
#include "alignment/WidthStakes.h"
#include "app/DataStore.h"
#include "app/UnsavedParts.h"
#include "tests/alignment/AlignmentFixture.h"
#include "tests/support/BadFields.h"
#include "tests/support/SurveyPlaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <random>

namespace {

// Stations 1..n at the given chainages along +X, stakes 30 m either side
// (left of travel is -Y), named "S<n>".
void SetStations(const std::vector<double>& chainages)
{
    g_RsnStationCount = 0;
    ASSERT_TRUE(ReserveRouteStations(static_cast<int64_t>(chainages.size())));
    for (double c : chainages) {
        stRsnStation s;
        std::memset(&s, 0, sizeof s);
        s.kind = RSN_KIND_STRAIGHT;
        std::snprintf(s.name, sizeof s.name, "S%d", g_RsnStationCount + 1);
        s.chainage = c;
        s.x = c;
        s.leftX = s.rightX = c;
        s.leftY = -30;
        s.rightY = 30;
        g_RsnStations[++g_RsnStationCount] = s;
    }
}

std::string Name(const stRsnStation& s) { return std::string(s.name, strnlen(s.name, sizeof s.name)); }

stCellSelection Cells(int r0, int r1, int c0, int c1) { return {true, r0, r1, c0, c1}; }

class StationEditsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitRouteSectionSettings();
        g_IpCount = 0;
        g_PlusStationCount = 0;
        g_MainPointCount = 0;
        ForgetStationCalcSettings();
    }
};

// Stations at (X, Y, chainage) as an alignment of the reverse width stake, without IPs.
struct StakeStations {
    explicit StakeStations(const std::vector<std::array<double, 3>>& at) : st(at.size() + 1)
    {
        for (size_t k = 0; k < at.size(); ++k) {
            st[k + 1].x = at[k][0];
            st[k + 1].y = at[k][1];
            st[k + 1].chainage = at[k][2];
        }
        a.stations = st.data();
        a.count = static_cast<int32_t>(at.size());
    }
    std::vector<stRsnStation> st;
    stStakeAlignment a;
};

}  // namespace

TEST_F(StationEditsTest, CalculationFieldsKeepOnlyValuesInRange)
{
    struct Case {
        int field;
        const char* typed;
        const char* shown;
    } cases[] = {
        {CALC_FIELD_PITCH, "-5", "    20.000"},        // negative: the old interval stays
        {CALC_FIELD_PITCH, "abc", "    20.000"},       // no number: the old interval stays
        {CALC_FIELD_PITCH, "12abc", "    20.000"},     // never the number the text begins with
        {CALC_FIELD_PITCH, "inf", "    20.000"},       // never a value that is not finite
        {CALC_FIELD_PITCH, "", "     0.000"},          // an empty field is 0, which is allowed
        {CALC_FIELD_TOLERANCE, "0.00005", "0.0100"},
        {CALC_FIELD_TOLERANCE, "0.0001", "0.0001"},
        {CALC_FIELD_START_CHAINAGE, "-12.5", "   -12.50000"},
        {CALC_FIELD_START_NUMBER, "7", "    7"},
        {CALC_FIELD_START_NUMBER, "8x", "    7"},
        {CALC_FIELD_START_NUMBER, "9.5", "    7"},
        {CALC_FIELD_LEFT_WIDTH, "1e999", "    30.000"},
    };
    for (const Case& c : cases) {
        AcceptStationCalcField(c.field, c.typed);
        EXPECT_EQ(StationCalcFieldText(c.field), c.shown) << c.typed;
    }
    g_RsnCalcMode = RSN_CALC_CROSS_SHAPED;
    g_RsnSpOutput = 3;
    NormaliseStationCalcChoices();
    EXPECT_EQ(g_RsnCalcMode, 0);
    EXPECT_EQ(g_RsnSpOutput, 0);

    // The values of the last computation come back over what a file read set.
    g_StationPitch[0] = 25;
    RestoreStationCalcSettings();   // nothing saved yet: no change
    EXPECT_EQ(g_StationPitch[0], 25);
    SaveStationCalcSettings();
    g_StationPitch[0] = 20;
    RestoreStationCalcSettings();
    EXPECT_EQ(g_StationPitch[0], 25);
}

TEST_F(StationEditsTest, ListRowsGrowBeforeTheLastTwo)
{
    EXPECT_EQ(ListRowsAtOpening(3), 40);
    const int rows = ListRowsAtOpening(38);
    EXPECT_EQ(rows, 42);
    EXPECT_EQ(ListRowsForEntry(39, rows), 42);
    EXPECT_EQ(ListRowsForEntry(40, rows), 45);
}

TEST_F(StationEditsTest, TypedCells)
{
    SetStations({0, 20});
    // A chainage typed into the first empty row appends a station named after column 1.
    EXPECT_EQ(EditStationCell(2, 3, "55", "X"), StationEdit::KeepText);
    EXPECT_EQ(g_RsnStationCount, 2);
    EXPECT_EQ(EditStationCell(2, 2, " 12.5 ", "  追加 "), StationEdit::Appended);
    ASSERT_EQ(g_RsnStationCount, 3);
    EXPECT_EQ(g_RsnStations[3].chainage, 12.5);
    EXPECT_EQ(Name(g_RsnStations[3]), std::string("追加"));
    EXPECT_EQ(g_RsnStations[3].x, 0.0);
    EXPECT_EQ(g_RsnStations[3].leftY, 0.0);
    EXPECT_EQ(EditStationCell(5, 2, "1", ""), StationEdit::ClearCell);

    // Names keep 14 bytes without splitting a double-byte character.
    EditStationCell(0, 1, std::string("あいうえおかきくけこ"), "");
    EXPECT_EQ(Name(g_RsnStations[1]), std::string("あいうえおかき"));
    EditStationCell(0, 1, "ABCDEFGHIJKLMNO", "");
    EXPECT_EQ(Name(g_RsnStations[1]), "ABCDEFGHIJKLMN");
    EXPECT_EQ(StationCellText(1, 1), "ABCDEFGHIJKLMN");

    for (const char* typed : {"nan", "12abc", "12,5", "3O0.00000", "1e400"}) {
        EXPECT_EQ(EditStationCell(1, 8, typed, ""), StationEdit::NotFinite) << typed;
        EXPECT_EQ(g_RsnStations[2].rightY, 30.0) << typed;
    }
    EXPECT_EQ(EditStationCell(1, 8, "31.25", ""), StationEdit::Stored);
    EXPECT_EQ(StationCellText(2, 8), " 31.25000");
}

TEST_F(StationEditsTest, CopyPasteInsertDelete)
{
    SetStations({0, 20, 40, 60, 80});
    // Rows 3-5, columns 2-3.
    std::string copied = CopyStationsText({}, Cells(2, 4, 2, 3));
    EXPECT_EQ(copied, std::string("Ｎｏ\t    追加距離\t  センターＸ\t\n") +
                          "   3\t      40.00000\t      40.00000\n"
                          "   4\t      60.00000\t      60.00000\n"
                          "   5\t      80.00000\t      80.00000\n");
    // Marked rows win over the selection and copy every column.
    copied = CopyStationsText({0, 1}, Cells(2, 4, 2, 3));
    EXPECT_EQ(copied.substr(copied.find('\n') + 1),
              "   2\tS2\t      20.00000\t      20.00000\t       0.00000\t      20.00000\t     -30.00000\t"
              "      20.00000\t      30.00000\n");

    // The list's own table pastes back as it was; a last line without a line
    // feed counts; lines of other programs give name, chainage, centre, stakes.
    int added = 0, bad = 0;
    EXPECT_EQ(PasteStations(CopyStationsText({}, {}), &added, &bad), StationEdit::Done);
    EXPECT_EQ(added, 5);
    ASSERT_EQ(g_RsnStationCount, 10);
    EXPECT_EQ(0, std::memcmp(&g_RsnStations[8], &g_RsnStations[3], sizeof(stRsnStation)));
    EXPECT_EQ(PasteStations("P1\t10\t100\t200\nP2\t11\t101\t201\t1\t2\t3\t4\t9", &added, &bad), StationEdit::Done);
    ASSERT_EQ(g_RsnStationCount, 12);
    EXPECT_EQ(Name(g_RsnStations[11]), "P1");
    EXPECT_EQ(g_RsnStations[11].kind, RSN_KIND_STRAIGHT);
    EXPECT_EQ(g_RsnStations[11].y, 200.0);
    EXPECT_EQ(g_RsnStations[12].rightY, 4.0);
    EXPECT_EQ(PasteStations("Q\t1\t5\t6\nR\tinf\n", &added, &bad), StationEdit::NotFinite);
    EXPECT_EQ(bad, 2);
    EXPECT_EQ(g_RsnStationCount, 12);

    SetStations({0, 20, 40, 60, 80});
    EXPECT_EQ(InsertStationCopy({}), StationEdit::NoRow);
    EXPECT_EQ(InsertStationCopy(Cells(1, 2, 1, 1)), StationEdit::None);
    EXPECT_EQ(InsertStationCopy(Cells(2, 2, 1, 1)), StationEdit::Done);
    ASSERT_EQ(g_RsnStationCount, 6);
    EXPECT_EQ(0, std::memcmp(&g_RsnStations[3], &g_RsnStations[4], sizeof(stRsnStation)));
    EXPECT_EQ(g_RsnStations[6].chainage, 80.0);

    EXPECT_EQ(DeleteMarkedStations({0, 1, 0, 1}), StationEdit::Done);
    ASSERT_EQ(g_RsnStationCount, 4);
    EXPECT_EQ(g_RsnStations[2].chainage, 40.0);
    EXPECT_EQ(g_RsnStations[3].chainage, 60.0);
    SetStations({0});
    EXPECT_EQ(InsertStationCopy(Cells(0, 0, 1, 1)), StationEdit::OnePoint);
}

TEST_F(StationEditsTest, ChooserClearsStakesAndKeepsTheIps)
{
    SetStations({0, 20, 40});
    g_IpCount = 3;
    EXPECT_EQ(FirstStationWithStakeOnCentre(true), 0);
    g_RsnStations[2].leftX = 20.0005;
    g_RsnStations[2].leftY = 0.0005;
    EXPECT_EQ(FirstStationWithStakeOnCentre(true), 1);
    EXPECT_EQ(FirstStationWithStakeOnCentre(false), 0);
    ClearStationStakes(false);
    EXPECT_EQ(g_RsnStations[3].rightY, 0.0);
    EXPECT_EQ(g_RsnStations[3].leftY, -30.0);
    ClearAllRouteStations();
    EXPECT_EQ(g_RsnStationCount, 0);
    EXPECT_EQ(g_IpCount, 3);
}

TEST_F(StationEditsTest, ClickedStationsAreAddedAndTheSamePointAgainDropsTheLast)
{
    g_RsnStationCount = 0;
    EXPECT_EQ(AddOrDropStationAt(10, 20, "P1"), StationClick::Changed);
    EXPECT_EQ(AddOrDropStationAt(30, 40, "P2-LONG-NAME"), StationClick::Changed);
    ASSERT_EQ(g_RsnStationCount, 2);
    const stRsnStation& first = g_RsnStations[1];
    const stRsnStation& second = g_RsnStations[2];
    EXPECT_EQ(first.kind, RSN_KIND_BP);
    EXPECT_EQ(second.kind, RSN_KIND_STRAIGHT);
    EXPECT_EQ(second.number, 2);
    EXPECT_EQ(Name(second), "P2-LONG-NAME");
    EXPECT_EQ(second.chainage, 0.0);
    EXPECT_EQ(second.leftX, 30.0);
    EXPECT_EQ(second.rightY, 40.0);
    // The same point once more (within 0.001) takes the last station away again.
    EXPECT_EQ(AddOrDropStationAt(30.0009, 39.9995, "P2"), StationClick::Changed);
    EXPECT_EQ(g_RsnStationCount, 1);
}

TEST_F(StationEditsTest, StakesAreSetStationByStationAndTheSamePointStepsBack)
{
    SetStations({0, 20, 40});
    ClearStationStakes(true);
    g_RsnEditLeftIndex = 0;
    EXPECT_EQ(StepStakeAt(true, 1, -10), StationClick::Changed);
    EXPECT_EQ(StepStakeAt(true, 21, -10), StationClick::Changed);
    EXPECT_EQ(g_RsnEditLeftIndex, 2);
    EXPECT_EQ(g_RsnStations[2].leftY, -10.0);
    // A click on the stake just set puts it back on its centre.
    EXPECT_EQ(StepStakeAt(true, 21, -10), StationClick::Changed);
    EXPECT_EQ(g_RsnEditLeftIndex, 1);
    EXPECT_EQ(g_RsnStations[2].leftX, 20.0);
    EXPECT_EQ(g_RsnStations[2].leftY, 0.0);
    EXPECT_EQ(StepStakeAt(true, 22, -12), StationClick::Changed);
    EXPECT_EQ(StepStakeAt(true, 42, -12), StationClick::LastStake);
    EXPECT_EQ(g_RsnStations[3].leftX, 42.0);
    // The right side keeps its own place; stations deleted since do not let it write past the end.
    EXPECT_EQ(g_RsnStations[1].rightY, 30.0);
    g_RsnEditRightIndex = 7;
    EXPECT_EQ(StepStakeAt(false, 0, 5), StationClick::LastStake);
    EXPECT_EQ(g_RsnEditRightIndex, 3);
    EXPECT_EQ(g_RsnStations[3].rightY, 30.0);
}

TEST_F(StationEditsTest, StationsAreDeletedByASecondClickOnTheMarkedOne)
{
    SetStations({0, 20, 40, 60});
    g_StationListSel = 0;
    const struct {
        int32_t picked;
        bool changed;
        int32_t mark, count;
    } steps[] = {
        {0, false, 0, 4},   // nothing near, nothing marked
        {2, true, 2, 4},    // marks
        {3, true, 3, 4},    // another station: the mark moves
        {3, true, 0, 3},    // the marked one again: deleted
        {2, true, 2, 3},
        {0, true, 0, 3},    // nothing near: the mark goes
    };
    for (const auto& s : steps) {
        EXPECT_EQ(MarkOrDeleteStation(s.picked), s.changed) << s.picked;
        EXPECT_EQ(g_StationListSel, s.mark);
        EXPECT_EQ(g_RsnStationCount, s.count);
    }
    EXPECT_EQ(Name(g_RsnStations[3]), "S4");
}

TEST_F(StationEditsTest, PlusStations)
{
    EXPECT_EQ(EditPlusCell(0, "12.34567"), StationEdit::Appended);
    EXPECT_EQ(g_PlusStations[1], 12.346);
    for (const char* v : {"30", "10", "20", "10"}) EditPlusCell(g_PlusStationCount, v);
    SortPlusStations();
    ASSERT_EQ(g_PlusStationCount, 4);
    EXPECT_EQ((std::vector<double>(g_PlusStations + 1, g_PlusStations + 5)),
              (std::vector<double>{10, 12.346, 20, 30}));

    // The own copy pastes back whole (header skipped, all digits kept).
    g_PlusStations[2] = 12.3456789;
    int added, dropped, bad;
    PastePlusStations(CopyPlusStationsText(), &added, &dropped, &bad);
    EXPECT_EQ(added, 4);
    EXPECT_EQ(g_PlusStations[6], 12.34568);
    EXPECT_EQ(PastePlusStations("1\n-inf\n", &added, &dropped, &bad), StationEdit::NotFinite);
    EXPECT_EQ(g_PlusStationCount, 8);

    bool full = false;
    EXPECT_EQ(DeletePlusRows({0, 1, 0, 1, 1, 1, 1, 1}), StationEdit::Done);
    EXPECT_EQ(g_PlusStationCount, 2);
    EXPECT_EQ(InsertPlusCopy(Cells(1, 1, 1, 1), &full), StationEdit::Done);
    EXPECT_EQ(g_PlusStations[3], 20.0);

    // At the limit: insert refused, typed rows store nothing, paste drops lines.
    g_PlusStationCount = PLUS_STATION_LIMIT;
    EXPECT_EQ(InsertPlusCopy(Cells(1, 1, 1, 1), &full), StationEdit::None);
    EXPECT_TRUE(full);
    EXPECT_EQ(EditPlusCell(PLUS_STATION_LIMIT, "5"), StationEdit::ClearCell);
    PastePlusStations("1\n2\n", &added, &dropped, &bad);
    EXPECT_EQ(dropped, 2);
    EXPECT_EQ(g_PlusStationCount, PLUS_STATION_LIMIT);

    g_PlusStationCount = 2;
    g_PlusStations[1] = 10;
    g_PlusStations[2] = 27;
    bool addedOne = false;
    EXPECT_TRUE(TransferPlusStation(27.0005, &addedOne));
    EXPECT_FALSE(addedOne);
    EXPECT_TRUE(TransferPlusStation(15, &addedOne));
    EXPECT_TRUE(addedOne);
    EXPECT_EQ(g_PlusStationCount, 3);
}

TEST_F(StationEditsTest, WidthStakes)
{
    SetStations({0, 20, 40, 60, 80});
    std::vector<stRsnStation> copy(g_RsnStations + 1, g_RsnStations + 6);
    copy[1].leftX = copy[1].x;   // a stake on its centre stays there
    copy[1].leftY = copy[1].y;
    CStakeOutline none;
    stWidthStakeOptions left;
    left.left = true;
    left.leftWidth = 10;
    ApplyWidthStakeChange(copy, {0, 0, 1, 1}, left, none, g_RsnStations, g_RsnStationCount);
    for (int32_t n = 1; n <= 5; ++n) {
        EXPECT_EQ(g_RsnStations[n].leftY, n == 3 || n == 4 ? -10.0 : -30.0) << n;
        EXPECT_EQ(g_RsnStations[n].rightY, 30.0) << n;
    }
    left.leftWidth = 15;   // every apply starts from the copy
    ApplyWidthStakeChange(copy, {}, left, none, g_RsnStations, g_RsnStationCount);
    EXPECT_EQ(g_RsnStations[3].leftY, -15.0);
    EXPECT_EQ(g_RsnStations[2].leftY, 0.0);

    // A concave outline crossed twice on the left: the nearer crossing, though
    // its edge comes later in the outline; no crossing on the right keeps the stake.
    const double xs[] = {-100, 100, 100, 10, 10, -100};
    const double ys[] = {-50, -50, -5, -5, -20, -20};
    CStakeOutline outline;
    outline.Build(xs, ys, 6);
    stWidthStakeOptions toOutline;
    toOutline.outline = true;
    ApplyWidthStakeChange(copy, {}, toOutline, outline, g_RsnStations, g_RsnStationCount);
    EXPECT_NEAR(g_RsnStations[1].leftY, -20.0, 1e-9);   // x 0: only the edges at -20 and -50
    EXPECT_NEAR(g_RsnStations[3].leftY, -5.0, 1e-9);    // x 40: -5 before -50
    EXPECT_EQ(g_RsnStations[3].rightY, 30.0);
    EXPECT_EQ(g_RsnStations[2].leftY, 0.0);             // on its centre: no direction
}

TEST(StakeOutline, GridAndAllEdgesFindTheSameCrossings)
{
    // A wavy ring of 3000 points and rays from random centres in random directions.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<double> xs, ys;
    for (int k = 0; k < 3000; ++k) {
        const double a = 2 * std::numbers::pi * k / 3000, r = 1000 + 80 * std::sin(37 * a) + 20 * u(rng);
        xs.push_back(r * std::cos(a));
        ys.push_back(r * std::sin(a));
    }
    CStakeOutline outline;
    outline.Build(xs.data(), ys.data(), static_cast<int>(xs.size()));
    int found = 0;
    for (int k = 0; k < 2000; ++k) {
        const double cx = 900 * u(rng), cy = 900 * u(rng), a = std::numbers::pi * u(rng);
        const double len = k % 3 ? 4000 : 300;
        const double fx = cx + len * std::cos(a), fy = cy + len * std::sin(a);
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        const bool g = outline.NearestCrossing(cx, cy, fx, fy, &x1, &y1);
        ASSERT_EQ(g, outline.NearestCrossingAllEdges(cx, cy, fx, fy, &x2, &y2)) << k;
        if (!g) continue;
        ++found;
        EXPECT_EQ(x1, x2);
        EXPECT_EQ(y1, y2);
    }
    EXPECT_GT(found, 1000);
}

TEST_F(StationEditsTest, Renaming)
{
    SetStations({0, 20, 30, 40, 47.5, 60});
    const double plus[] = {0, 47.5};
    struct Case {
        double offset, pitch;
        bool numbers;
        int32_t plusChange;
        std::vector<std::string> names;
    } cases[] = {
        {0, 20, true, RENAME_PLUS_NONE, {"S1", "NO1", "NO1+10.0", "NO2", "S5", "S6"}},
        {5, 20, true, RENAME_PLUS_NONE, {"S1", "NO0+15.0", "NO0+5.0", "NO0+15.0", "S5", "S6"}},
        {0, 20, true, RENAME_PLUS_NUMBER, {"S1", "NO1", "NO1+10.0", "NO2", "NO2+7.500", "S6"}},
        {0, 20, false, RENAME_PLUS_CHAINAGE, {"S1", "S2", "S3", "S4", "0+47.500", "S6"}},
        {0, 0.5, false, RENAME_PLUS_CHAINAGE, {"S1", "S2", "S3", "S4", "0+475.000", "S6"}},
    };
    for (const Case& c : cases) {
        SetStations({0, 20, 30, 40, 47.5, 60});
        stRenameSettings s;
        s.offset = c.offset;
        s.numberStations = c.numbers;
        s.plusChange = c.plusChange;
        ApplyStationRename(s, c.pitch, plus, 1, g_RsnStations, g_RsnStationCount);
        for (int32_t n = 1; n <= 6; ++n) EXPECT_EQ(Name(g_RsnStations[n]), c.names[n - 1]) << c.offset << " " << n;
    }
    // Hundreds and the rest of a plus station's chainage, scaled by the interval.
    SetStations({0, 123.456, 200});
    const double plus2[] = {0, 123.456};
    stRenameSettings s;
    s.plusChange = RENAME_PLUS_CHAINAGE;
    ApplyStationRename(s, 20, plus2, 1, g_RsnStations, g_RsnStationCount);
    EXPECT_EQ(Name(g_RsnStations[2]), "1+23.456");
    ApplyStationRename(s, 0.5, plus2, 1, g_RsnStations, g_RsnStationCount);
    EXPECT_EQ(Name(g_RsnStations[2]), "1+234.560");
    // The chainage is rounded before it is split: a rest never reads 100 m, and a
    // chainage before the zero point has one sign, in front.
    struct {
        double chainage;
        const char* name;
    } const hundreds[] = {{199.9999996, "2+0.000"}, {-20, "-0+20.000"}, {-123.4564, "-1+23.456"}, {-0.0001, "0+0.000"}};
    for (const auto& c : hundreds) {
        SCOPED_TRACE(c.chainage);
        SetStations({-200, c.chainage, 300});
        const double plus3[] = {0, c.chainage};
        ApplyStationRename(s, 20, plus3, 1, g_RsnStations, g_RsnStationCount);
        EXPECT_EQ(Name(g_RsnStations[2]), c.name);
    }
    // A plus station whose distance past its number reads the whole interval at
    // three decimals is the next number, never "+20.000".
    struct {
        double chainage;
        const char* name;
    } const numbers[] = {{59.9996, "NO3"}, {59.9994, "NO2+19.999"}, {60.0004, "NO3"}, {47.5, "NO2+7.500"}};
    for (const auto& c : numbers) {
        SCOPED_TRACE(c.chainage);
        SetStations({0, 20, 40, c.chainage, 100});
        const double plus4[] = {0, c.chainage};
        stRenameSettings n;
        n.plusChange = RENAME_PLUS_NUMBER;
        ApplyStationRename(n, 20, plus4, 1, g_RsnStations, g_RsnStationCount);
        EXPECT_EQ(Name(g_RsnStations[4]), c.name);
    }
    // Just below a whole metre is not a whole metre.
    SetStations({0, 39.9999996, 60});
    s = {};
    s.numberStations = true;
    ApplyStationRename(s, 20, plus2, 0, g_RsnStations, g_RsnStationCount);
    EXPECT_EQ(Name(g_RsnStations[2]), "S2");
    // Whole metres past an offset whose difference the doubles miss by a last bit
    // (64.1 - 4.1 gives 59.99999999999999): numbered, and the numbers after follow on.
    SetStations({4.1, 24.1, 44.1, 64.1, 84.1, 100});
    const double plus4[] = {0, 64.1};
    s = {};
    s.offset = 4.1;
    s.numberStations = true;
    s.plusChange = RENAME_PLUS_NUMBER;
    ApplyStationRename(s, 20, plus4, 1, g_RsnStations, g_RsnStationCount);
    const char* const past[] = {"S1", "NO1", "NO2", "NO3", "NO4", "S6"};
    for (int32_t n = 1; n <= 6; ++n) EXPECT_EQ(Name(g_RsnStations[n]), past[n - 1]) << n;
}

TEST_F(StationEditsTest, ReverseWidthStake)
{
    // BP north 300 m to the IP, R 100, IA 90, then east: stations every 20 m.
    std::vector<stIpPoint> ips = RightAngleCurve("BP", "IP", "EP");
    stStationSettings settings;
    stStationRun run = RunStations(ips, settings);
    ASSERT_EQ(run.stop.id, 0);
    const stStakeAlignment a = StakeAlignmentOf(run, ips);

    // 5 m left of travel on the first straight.
    stReverseStake r = ComputeReverseStake(a, 27, -5);
    ASSERT_TRUE(r.valid);
    EXPECT_NEAR(r.chainage, 27, 1e-9);
    EXPECT_NEAR(r.offset, 5, 1e-9);
    EXPECT_EQ(r.side, STAKE_SIDE_LEFT);
    EXPECT_STREQ(StakeElementName(r.element), "直線");
    EXPECT_NEAR(r.cx, 27, 1e-9);
    EXPECT_NEAR(r.cy, 0, 1e-9);
    EXPECT_EQ(ComputeReverseStake(a, 27, 5).side, STAKE_SIDE_RIGHT);
    EXPECT_FALSE(ComputeReverseStake(a, -10, 0).valid);

    // On the arc's middle radius, 20 m inside: KE1 + a quarter of pi R.
    const stIpPoint& ip = ips[2];
    const double mx = ip.centreX + (ip.x - ip.centreX) / std::hypot(ip.x - ip.centreX, ip.y - ip.centreY) * 80;
    const double my = ip.centreY + (ip.y - ip.centreY) / std::hypot(ip.x - ip.centreX, ip.y - ip.centreY) * 80;
    r = ComputeReverseStake(a, mx, my);
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.element, STAKE_ELEMENT_ARC);
    EXPECT_NEAR(r.chainage, ip.ke1Chainage + 78.540, 0.0005);
    EXPECT_NEAR(r.offset, 20, 1e-6);
    EXPECT_EQ(r.side, STAKE_SIDE_RIGHT);   // inside a right turn

    r = ComputeReverseStake(a, 27, -5);
    SetReverseStakeOffset(&r, 0, a);
    EXPECT_NEAR(r.offset, 0.001, 1e-12);
    EXPECT_NEAR(std::hypot(r.px - r.cx, r.py - r.cy), 0.001, 1e-9);
    SetReverseStakeOffset(&r, 8, a);
    EXPECT_NEAR(r.py, -8, 1e-9);   // still on the left

    // The refinement by the station computation lands on the centre line.
    RefineReverseStake(a, settings, 457.08, 33.5, &r);
    EXPECT_NEAR(r.cx, 33.5, 1e-6);
    EXPECT_NEAR(r.py, -8, 1e-6);

    const std::string first = ReverseStakeCopyText(r, true), later = ReverseStakeCopyText(r, false);
    EXPECT_EQ(first.rfind(std::string("指定点X座標\t"), 0), 0u);
    EXPECT_EQ(first.substr(first.find('\n') + 1), later);
    EXPECT_EQ(later.find('\n'), std::string::npos);
    EXPECT_EQ(CrossAngleText(123.4530, '-'), "123-45-30");

    // The direction to the centre point stays below a full turn when its seconds round up.
    struct {
        const char* name;
        double dx, dy;
        const char* shown;
    } const directions[] = {{"along +Y", 0, 100, "90-00-00"},
                            {"a quarter second short of +X", 100, -100 * std::tan(0.25 / 3600 * std::numbers::pi / 180), "0-00-00"}};
    for (const auto& c : directions) {
        SCOPED_TRACE(c.name);
        stReverseStake d;
        d.cx = c.dx;
        d.cy = c.dy;
        EXPECT_EQ(CrossAngleText(ReverseStakeCrossAngle(d), '-'), c.shown);
    }
}

TEST_F(StationEditsTest, ReverseWidthStakeAtAndPastTheCircleCentre)
{
    // BC (200, 0), EC (300, 100), circle centre (200, 100), R 100, stations every
    // 20 m. A point at the centre lies R inside every point of the arc; a point
    // 1 m past it on the middle radius (nearer the arc's chords than the
    // straights) lies 101 m inside the arc's middle, KE1 + 78.540.
    std::vector<stIpPoint> ips = RightAngleCurve("BP", "IP", "EP");
    stStationRun run = RunStations(ips, stStationSettings{});
    ASSERT_EQ(run.stop.id, 0);
    const stStakeAlignment a = StakeAlignmentOf(run, ips);
    const stIpPoint& ip = ips[2];
    ASSERT_NEAR(ip.centreX, 200, 1e-6);
    ASSERT_NEAR(ip.centreY, 100, 1e-6);
    const double h = std::sqrt(0.5);   // the middle radius points (h, -h) from the centre

    struct Case {
        const char* name;
        double past;      // metres past the centre, away from the arc's middle
        double chainage;  // < 0: anywhere on the arc
    };
    const Case cases[] = {{"at the centre", 0, -1}, {"1 m past the centre", 1, 200 + 25 * std::numbers::pi}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const stReverseStake r = ComputeReverseStake(a, 200 - c.past * h, 100 + c.past * h);
        ASSERT_TRUE(r.valid);
        ASSERT_EQ(r.element, STAKE_ELEMENT_ARC);
        EXPECT_NEAR(r.offset, 100 + c.past, 1e-6);
        EXPECT_EQ(r.side, STAKE_SIDE_RIGHT);   // inside a right turn
        EXPECT_NEAR(std::hypot(r.cx - 200, r.cy - 100), 100, 1e-6) << "the centre point lies on the arc";
        EXPECT_GE(r.chainage, ip.ke1Chainage);
        EXPECT_LE(r.chainage, ip.ke2Chainage);
        if (c.chainage >= 0) {
            EXPECT_NEAR(r.chainage, c.chainage, 1e-6);
            EXPECT_NEAR(r.cx, 200 + 100 * h, 1e-6);
            EXPECT_NEAR(r.cy, 100 - 100 * h, 1e-6);
        }
    }
}

TEST_F(StationEditsTest, ReverseWidthStakeOnASimpleCurveGivenASecondRadius)
{
    // A second radius without clothoid parameters makes no egg section: the
    // computation lays a simple curve, and a point 20 m inside its middle is
    // measured on that arc, KE1 + a quarter of pi R.
    std::vector<stIpPoint> ips = MakeIps({{"BP", 0, 0.0, 0.0}, {"IP", 1, 300.0, 0.0, 100.0, 0.0, 0.0, 50.0},
                                          {"EP", 0, 300.0, 300.0}});
    stStationRun run = RunStations(ips, stStationSettings{});
    ASSERT_EQ(run.stop.id, 0);
    ASSERT_EQ(ips[2].curveType, CURVE_SIMPLE);
    const stStakeAlignment a = StakeAlignmentOf(run, ips);
    const double h = std::sqrt(0.5);
    const stReverseStake r = ComputeReverseStake(a, 200 + 80 * h, 100 - 80 * h);
    ASSERT_TRUE(r.valid);
    EXPECT_STREQ(StakeElementName(r.element), "単曲線");
    EXPECT_NEAR(r.chainage, 200 + 25 * std::numbers::pi, 1e-6);
    EXPECT_NEAR(r.offset, 20, 1e-6);
}

TEST_F(StationEditsTest, ReverseWidthStakeBesideAStationListedTwice)
{
    // North 10 m, then east 10 m; a point outside the corner lies beyond both
    // chords and is measured on the line of the chord into the corner. A station
    // listed twice at the corner (a chord of no length) changes nothing.
    struct Case {
        const char* name;
        std::vector<std::array<double, 3>> stations;   // X, Y, chainage
    };
    const Case cases[] = {
        {"the corner once", {{0, 0, 0}, {10, 0, 10}, {10, 10, 20}}},
        {"the corner twice", {{0, 0, 0}, {10, 0, 10}, {10, 0, 10}, {10, 10, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StakeStations s(c.stations);
        const stReverseStake r = ComputeReverseStake(s.a, 12, -2);
        ASSERT_TRUE(r.valid);
        EXPECT_NEAR(r.chainage, 12, 1e-9);
        EXPECT_NEAR(r.offset, 2, 1e-9);
        EXPECT_EQ(r.side, STAKE_SIDE_LEFT);
    }
}

TEST_F(StationEditsTest, ReverseWidthStakeOffsetSetBesideAStationListedTwice)
{
    // North 10 m from BP; a point on BP has no side, so a new offset moves it
    // across the first chord to the left. BP listed twice gives a first chord of
    // no length: the point still moves, across the chord after it.
    struct Case {
        const char* name;
        std::vector<std::array<double, 3>> stations;   // X, Y, chainage
    };
    const Case cases[] = {
        {"BP once", {{0, 0, 0}, {10, 0, 10}}},
        {"BP twice", {{0, 0, 0}, {0, 0, 0}, {10, 0, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StakeStations s(c.stations);
        stReverseStake r = ComputeReverseStake(s.a, 0, 0);
        ASSERT_TRUE(r.valid);
        EXPECT_EQ(r.offset, 0.0);
        SetReverseStakeOffset(&r, 5, s.a);
        EXPECT_NEAR(r.offset, 5, 1e-12);
        EXPECT_NEAR(r.px, 0, 1e-9);
        EXPECT_NEAR(r.py, -5, 1e-9);
        EXPECT_NEAR(std::hypot(r.px - r.cx, r.py - r.cy), r.offset, 1e-9) << "the point stands at the offset shown";
    }
}

TEST_F(StationEditsTest, IpListEdits)
{
    // Bare line feeds and CR LF give the same; a last line without its line feed counts.
    int added, dropped, bad;
    PasteIps("BP\t0\t0\t0\nIPLONG\t1\t100\t50\t200\t80\t90\r\n\t\t0\t0\nEP\t0\t300\t300", &added, &dropped, &bad);
    ASSERT_EQ(g_IpCount, 4);
    EXPECT_STREQ(g_IpPoints[2].name, "IPLON");
    EXPECT_EQ(g_IpPoints[2].a2, 90.0);
    EXPECT_STREQ(g_IpPoints[3].name, "");   // no name, at 0, 0
    EXPECT_EQ(g_IpPoints[4].y, 300.0);

    // The own copy pastes back as it was.
    const std::string copied = CopyIpsText({}, {});
    EXPECT_EQ(copied.substr(0, copied.find('\n')).back(), '\t');
    PasteIps(copied, &added, &dropped, &bad);
    ASSERT_EQ(g_IpCount, 8);
    EXPECT_EQ(0, std::memcmp(&g_IpPoints[6], &g_IpPoints[2], sizeof(stIpPoint)));

    EXPECT_EQ(DeleteIpRows(Cells(6, 20, 1, 1)), StationEdit::Done);
    EXPECT_EQ(g_IpCount, 6);
    EXPECT_EQ(InsertIpCopy(Cells(1, 1, 0, 0)), StationEdit::Done);
    EXPECT_EQ(0, std::memcmp(&g_IpPoints[2], &g_IpPoints[3], sizeof(stIpPoint)));
    EXPECT_EQ(EditIpCell(g_IpCount, 1, "NEW", ""), StationEdit::KeepText);
    EXPECT_EQ(EditIpCell(g_IpCount, 2, "7", "NEW"), StationEdit::Appended);
    EXPECT_EQ(g_IpPoints[g_IpCount].number, 7);
    EXPECT_EQ(EditIpCell(0, 3, "inf", ""), StationEdit::NotFinite);
    EXPECT_EQ(EditIpCell(0, 3, "12abc", ""), StationEdit::NotFinite);
    EXPECT_EQ(EditIpCell(0, 2, "7x", ""), StationEdit::NotFinite);   // the IP number stays
    EXPECT_EQ(g_IpPoints[1].number, 0);
    EXPECT_EQ(EditIpCell(g_IpCount, 2, "8x", "NEW"), StationEdit::NotFinite);   // no IP appended
    EXPECT_EQ(g_IpCount, 8);
    RenumberIps(10);
    EXPECT_EQ(g_IpPoints[3].number, 12);

    // 499 IPs and 3 lines: one more IP, two lines dropped (the limit message).
    g_IpCount = 499;
    PasteIps("A\t0\t1\t1\nB\t0\t2\t2\nC\t0\t3\t3\n", &added, &dropped, &bad);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(dropped, 2);
    EXPECT_EQ(g_IpCount, IP_TABLE_SIZE);
    EXPECT_EQ(InsertIpCopy(Cells(1, 1, 0, 0)), StationEdit::NoMemory);
    EXPECT_EQ(EditIpCell(IP_TABLE_SIZE, 2, "1", ""), StationEdit::NoMemory);
    g_IpCount = 1;
    EXPECT_EQ(InsertIpCopy(Cells(0, 0, 1, 1)), StationEdit::OnePoint);
}

// The IP and plus-station commands mark the alignment unsaved when they change
// it, so that quitting asks about it; one that changes nothing marks nothing.
TEST_F(StationEditsTest, ListCommandsMarkTheAlignmentTheyChange)
{
    int added, dropped, bad;
    PasteIps("BP\t1\t0\t0\nEP\t2\t300\t0\n", &added, &dropped, &bad);
    PasteMainPoints("BP\t0\t0\nM\t5\t0\nEP\t300\t300\n", &added, &dropped, &bad);
    SetStations({0, 5, 20});
    g_PlusStationCount = 1;
    g_PlusStations[1] = 15;
    bool plusAdded = false;
    struct Case {
        const char* name;
        std::function<void()> edit;
        bool marks;
    };
    const Case cases[] = {
        {"IPs renumbered", [] { RenumberIps(10); }, true},
        {"IPs renumbered as they are", [] { RenumberIps(10); }, false},
        {"IPs from the main points", [] { CalcIpsFromMainPoints(); }, true},
        {"stations named from the main points", [] { NameStationsFromMainPoints(); }, true},
        {"stations named as they are", [] { NameStationsFromMainPoints(); }, false},
        {"a plus station taken over", [&] { TransferPlusStation(27, &plusAdded); }, true},
        {"a plus station listed already", [&] { TransferPlusStation(15.0005, &plusAdded); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarkUnmodified(DATA_PARTS_ALL);
        c.edit();
        EXPECT_EQ(ModifiedParts(), c.marks ? static_cast<uint32_t>(DATA_PART_ALIGNMENT) : 0u);
    }
    EXPECT_EQ(Name(g_RsnStations[2]), "M");
    EXPECT_EQ(g_PlusStationCount, 2);
}

// Pasted rows come from other programs: every bad field in every number column
// of the four lists refuses the whole paste, its line named, the list as it
// was; a blank cell, or a line that ends before the column, is 0, but for a
// point's coordinate, a station's chainage or its centre, whose blank cell or
// absence refuses the paste too (it put the point or the station at 0); a
// station's left and right points are often left empty in a spreadsheet.
// A blank coordinate cell is refused with its row and its column's title.
TEST_F(StationEditsTest, ABlankCoordinateCellIsNamedByItsColumn)
{
    int added = 0, dropped = 0, bad = 0;
    std::string column;
    EXPECT_EQ(PasteIps("BP\t0\t0\t0\nIP\t1\t100\t \t200\n", &added, &dropped, &bad, &column),
              StationEdit::BlankCell);
    EXPECT_EQ(bad, 2);
    EXPECT_EQ(column, "Ｙ座標");
    EXPECT_EQ(g_IpCount, 0);
    EXPECT_EQ(PasteMainPoints("BP\t\t0\n", &added, &dropped, &bad, &column), StationEdit::BlankCell);
    EXPECT_EQ(bad, 1);
    EXPECT_EQ(column, "X");
    EXPECT_EQ(g_MainPointCount, 0);
    const int32_t stations = g_RsnStationCount;
    EXPECT_EQ(PasteStations("S1\t0\t1\t2\nS2\t\t3\t4\n", &added, &bad, &column), StationEdit::BlankCell);
    EXPECT_EQ(bad, 2);
    EXPECT_EQ(column, "追加距離");
    EXPECT_EQ(g_RsnStationCount, stations);
}

// A blank line pasted among the rows holds no point and no chainage: it is
// passed over. A line that ends before a coordinate (or before a station's
// chainage and centre) is refused with its line and the missing column's
// title, the list as it was.
TEST_F(StationEditsTest, APastedLineWithoutItsCoordinatesStoresNothing)
{
    int added = 0, dropped = 0, bad = 0;
    std::string column;
    struct Case {
        const char* name;
        std::function<StationEdit(const std::string&)> paste;
        std::function<int32_t()> count;
        std::string rows;        // two good rows around blank lines
        std::string shortLine;   // ends before a coordinate
        const char* missing;     // that column's title
    };
    const Case cases[] = {
        {"IPs", [&](const std::string& t) { return PasteIps(t, &added, &dropped, &bad, &column); },
         [] { return g_IpCount; }, "BP\t0\t10\t20\n\n \t\r\nEP\t0\t300\t300\n", "IP\t1\t100\n", "Ｙ座標"},
        {"main points", [&](const std::string& t) { return PasteMainPoints(t, &added, &dropped, &bad, &column); },
         [] { return g_MainPointCount; }, "BP\t10\t20\n\n\t\t\nEP\t300\t300\n", "M\n", "X"},
        {"stations", [&](const std::string& t) { return PasteStations(t, &added, &bad, &column); },
         [] { return g_RsnStationCount; }, "S1\t0\t10\t20\n\n\nS2\t20\t30\t40\n", "S3\t40\t50\n", "センターＹ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t before = c.count();
        EXPECT_EQ(c.paste(c.rows), StationEdit::Done);
        EXPECT_EQ(added, 2);
        ASSERT_EQ(c.count(), before + 2);
        column.clear();
        EXPECT_EQ(c.paste(c.rows + c.shortLine), StationEdit::BlankCell);
        EXPECT_EQ(bad, 5);
        EXPECT_EQ(column, c.missing);
        EXPECT_EQ(c.count(), before + 2);
    }
    EXPECT_EQ(g_IpPoints[2].x, 300.0);
    EXPECT_EQ(g_MainPoints[2].y, 300.0);

    // Plus stations: a blank line adds no chainage 0; a line whose chainage is
    // blank before other fields is refused.
    g_PlusStationCount = 0;
    EXPECT_EQ(PastePlusStations("12.5\n\n \r\n40\n", &added, &dropped, &bad), StationEdit::Done);
    ASSERT_EQ(g_PlusStationCount, 2);
    EXPECT_EQ(g_PlusStations[2], 40.0);
    EXPECT_EQ(PastePlusStations("50\n\t60\n", &added, &dropped, &bad), StationEdit::BlankCell);
    EXPECT_EQ(bad, 2);
    EXPECT_EQ(g_PlusStationCount, 2);
}

TEST_F(StationEditsTest, PastedNumbersAreWholeOrThePasteIsRefused)
{
    struct List {
        const char* name;
        std::string line;                 // a good row
        std::vector<size_t> columns;      // its number columns
        std::vector<size_t> required;     // those a blank cell refuses
        std::function<StationEdit(const std::string&, int*)> paste;
        std::function<std::string()> table;
    };
    const auto bytes = [](const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); };
    int added = 0, dropped = 0;
    const List lists[] = {
        {"IPs", "IP\t1\t100\t50\t200\t80\t90", {1, 2, 3, 4, 5, 6}, {2, 3},
         [&](const std::string& t, int* bad) { return PasteIps(t, &added, &dropped, bad); },
         [&] { return bytes(g_IpPoints, sizeof(stIpPoint) * static_cast<size_t>(g_IpCount + 1)); }},
        {"main points", "BC\t200\t0\t0\t50\t100", {1, 2, 3, 4, 5}, {1, 2},
         [&](const std::string& t, int* bad) { return PasteMainPoints(t, &added, &dropped, bad); },
         [&] { return bytes(g_MainPoints, sizeof(stMainPoint) * static_cast<size_t>(g_MainPointCount + 1)); }},
        {"stations", "P1\t10\t100\t200\t1\t2\t3\t4", {1, 2, 3, 4, 5, 6, 7}, {1, 2, 3},
         [&](const std::string& t, int* bad) { return PasteStations(t, &added, bad); },
         [&] { return bytes(g_RsnStations, sizeof(stRsnStation) * static_cast<size_t>(g_RsnStationCount + 1)); }},
        {"plus stations", "12.5", {0}, {},
         [&](const std::string& t, int* bad) { return PastePlusStations(t, &added, &dropped, bad); },
         [&] { return bytes(g_PlusStations, sizeof(double) * static_cast<size_t>(g_PlusStationCount + 1)); }},
    };
    SetStations({0, 20});
    for (const List& list : lists) {
        SCOPED_TRACE(list.name);
        for (size_t column : list.columns) {
            SCOPED_TRACE(column);
            std::vector<std::string> rows;
            for (const stBadField& kind : BadNumberFields()) rows.push_back(ReplaceField(list.line, '\t', column, kind.text));
            size_t cut = 0;
            for (size_t i = 0; i < column; ++i) cut = list.line.find('\t', cut) + 1;
            rows.push_back(list.line.substr(0, cut == 0 ? 0 : cut - 1));   // the line ends before the column
            for (size_t k = 0; k < rows.size(); ++k) {
                const bool blank = k == rows.size() - 1 || BadNumberFields()[k].text[0] == '\0';
                SCOPED_TRACE(blank ? "blank or left off" : BadNumberFields()[k].name);
                const std::string before = list.table();
                int bad = 0;
                const StationEdit result = list.paste(list.line + "\n" + rows[k] + "\n", &bad);
                // A line that ends before the column lacks the later ones too.
                const bool leftOff = k == rows.size() - 1;
                const bool required = std::any_of(list.required.begin(), list.required.end(),
                                                  [&](size_t r) { return r == column || (leftOff && r > column); });
                if (blank && required) {
                    EXPECT_EQ(result, StationEdit::BlankCell);
                    EXPECT_EQ(bad, 2);
                    EXPECT_TRUE(list.table() == before) << "the list changed";
                    continue;
                }
                if (blank) {
                    EXPECT_EQ(result, StationEdit::Done);
                    continue;
                }
                EXPECT_EQ(result, StationEdit::NotFinite);
                EXPECT_EQ(bad, 2);
                EXPECT_TRUE(list.table() == before) << "the list changed";
            }
        }
    }
}

TEST_F(StationEditsTest, IpsFromMainPoints)
{
    // BP, BC of a right turn with R 100, EC, EP: the curve IP where the tangents cross.
    int added, dropped, bad;
    PasteMainPoints("BP\t0\t0\nBC\t200\t0\t0\t0\t100\nEC\t300\t100\nEP\t300\t300\n", &added, &dropped, &bad);
    ASSERT_EQ(g_MainPointCount, 4);
    EXPECT_TRUE(CalcIpsFromMainPoints());
    ASSERT_EQ(g_IpCount, 5);
    EXPECT_NEAR(g_IpPoints[3].x, 300, 0.001);
    EXPECT_NEAR(g_IpPoints[3].y, 0, 0.001);
    EXPECT_EQ(g_IpPoints[3].radius, 100.0);
    EXPECT_STREQ(g_IpPoints[3].name, "IP");
    EXPECT_EQ(g_IpPoints[4].x, 300.0);

    // A main point on the next one gives no IP.
    g_MainPointCount = 0;
    PasteMainPoints("A\t0\t0\nB\t0.0005\t0\nC\t50\t0\n", &added, &dropped, &bad);
    CalcIpsFromMainPoints();
    EXPECT_EQ(g_IpCount, 2);

    // Names keep 14 bytes; the own copy pastes back.
    g_MainPointCount = 0;
    PasteMainPoints("ABCDEFGHIJKLMN\t1\t2\nABCDEFGHIJKLMNO\t3\t4\n", &added, &dropped, &bad);
    EXPECT_STREQ(g_MainPoints[1].name, "ABCDEFGHIJKLMN");
    EXPECT_STREQ(g_MainPoints[2].name, "ABCDEFGHIJKLMN");
    PasteMainPoints(CopyMainPointsText({}, {}), &added, &dropped, &bad);
    ASSERT_EQ(g_MainPointCount, 4);
    EXPECT_EQ(g_MainPoints[4].y, 4.0);

    // Stations on main points take their names.
    SetStations({0, 3, 20});
    g_RsnStations[2].y = 4.001;
    NameStationsFromMainPoints();
    EXPECT_EQ(Name(g_RsnStations[2]), "ABCDEFGHIJKLMN");
    EXPECT_EQ(Name(g_RsnStations[3]), "S3");

    // An arc turning through more than 180 degrees (270 here: the straights
    // before and after it run against its chord) cannot become IPs: refused
    // with its main point named, the table as it was; 90 degrees is taken.
    struct ArcCase {
        const char* name;
        const char* points;
        int32_t wide;
    };
    const ArcCase arcs[] = {
        {"270 degrees", "BP\t0\t0\nBC\t100\t0\t0\t0\t100\nEC\t0\t100\nEP\t0\t50\n", 2},
        {"270 degrees, the straight after only", "BC\t100\t0\t0\t0\t100\nEC\t0\t100\nEP\t0\t50\n", 1},
        {"90 degrees", "BP\t0\t0\nBC\t100\t0\t0\t0\t100\nEC\t200\t100\nEP\t200\t200\n", 0},
        // Between clothoids of A 60 (10.3 degrees each) from and to straights:
        // the arc's end directions are the straights' turned by the clothoids.
        {"270 degrees between clothoids",
         "BP\t0\t0\nKA1\t100\t0\t0\t60\t100\nKE1\t135.8835\t2.1550\t0\t0\t100\n"
         "KE2\t19.5962\t82.6364\t100\t60\t0\nKA2\t30.2202\t48.2940\nEP\t65.4476\t-45.2957\n",
         3},
        {"270 degrees, a clothoid after only",
         "KE1\t135.8835\t2.1550\t0\t0\t100\n"
         "KE2\t19.5962\t82.6364\t100\t60\t0\nKA2\t30.2202\t48.2940\nEP\t65.4476\t-45.2957\n",
         1},
        {"165 degrees between clothoids (the straights' own directions past 90)",
         "BP\t0\t0\nKA1\t100\t0\t0\t60\t100\nKE1\t135.8835\t2.1550\t0\t0\t100\n"
         "KE2\t126.1514\t200.2050\t100\t60\t0\nKA2\t90.2295\t198.8315\nEP\t-9.2888\t189.0272\n",
         0},
        {"165 degrees between clothoids turning left",
         "BP\t0\t0\nKA1\t100\t0\t0\t60\t-100\nKE1\t135.8835\t-2.1550\t0\t0\t-100\n"
         "KE2\t126.1514\t-200.2050\t-100\t60\t0\nKA2\t90.2295\t-198.8315\nEP\t-9.2888\t-189.0272\n",
         0},
        {"270 degrees between clothoids turning left",
         "BP\t0\t0\nKA1\t100\t0\t0\t60\t-100\nKE1\t135.8835\t-2.1550\t0\t0\t-100\n"
         "KE2\t19.5962\t-82.6364\t-100\t60\t0\nKA2\t30.2202\t-48.2940\nEP\t65.4476\t45.2957\n",
         3},
        {"90 degrees between clothoids",
         "BP\t0\t0\nKA1\t100\t0\t0\t60\t100\nKE1\t135.8835\t2.1550\t0\t0\t100\n"
         "KE2\t216.3649\t118.4423\t100\t60\t0\nKA2\t205.7410\t152.7848\nEP\t170.5135\t246.3745\n",
         0},
    };
    for (const ArcCase& c : arcs) {
        SCOPED_TRACE(c.name);
        g_MainPointCount = 0;
        PasteMainPoints(c.points, &added, &dropped, &bad);
        const int32_t ipsBefore = g_IpCount;
        const stIpPoint firstBefore = g_IpPoints[1];
        int32_t wide = -1;
        EXPECT_EQ(CalcIpsFromMainPoints(&wide), c.wide == 0);
        EXPECT_EQ(wide, c.wide);
        if (c.wide == 0) continue;
        EXPECT_EQ(g_IpCount, ipsBefore);
        EXPECT_EQ(std::memcmp(&g_IpPoints[1], &firstBefore, sizeof firstBefore), 0);
    }

    // The IP table never runs past its end.
    g_MainPointCount = 0;
    for (int k = 0; k < 600; ++k) {
        stMainPoint& p = g_MainPoints[++g_MainPointCount];
        std::memset(&p, 0, sizeof p);
        p.x = k * 10.0;
        p.y = (k % 2) * 5.0;
    }
    EXPECT_FALSE(CalcIpsFromMainPoints());
    EXPECT_EQ(g_IpCount, IP_TABLE_SIZE);
}

// The reverse width stake on the same alignment (straights, clothoids and an
// arc) at the origin and far from it (plane rectangular, UTM north and south):
// each point gets the same chainage, offset, side, element and direction to the
// centre line, and the same centre point, shifted.
TEST_F(StationEditsTest, ReverseWidthStakeFarFromTheOrigin)
{
    std::vector<SurveyPlace> places = {{"origin", 0.0, 0.0}};
    places.insert(places.end(), std::begin(SURVEY_PLACES), std::end(SURVEY_PLACES));
    std::vector<std::array<double, 6>> home;
    for (const SurveyPlace& at : places) {
        SCOPED_TRACE(at.name);
        std::vector<stIpPoint> ips = MakeIps({{"BP", 0, at.x, at.y},
                                              {"IP", 1, at.x + 300, at.y, 150.0, 80.0, 80.0},
                                              {"IP", 2, at.x + 420, at.y + 260, 0.0},
                                              {"EP", 0, at.x + 420, at.y + 400}});
        const stStationRun run = RunStations(ips, stStationSettings{});
        ASSERT_EQ(run.stop.id, 0);
        const stStakeAlignment a = StakeAlignmentOf(run, ips);
        std::vector<std::array<double, 6>> got;
        for (double u = 10.0; u < 420.0; u += 37.0)
            for (double v = -40.0; v < 400.0; v += 41.0) {
                const stReverseStake r = ComputeReverseStake(a, at.x + u, at.y + v);
                if (!r.valid) {
                    got.push_back({-1, 0, 0, 0, 0, 0});
                    continue;
                }
                got.push_back({r.chainage, r.offset, double(r.side * 10 + r.element), r.cx - at.x, r.cy - at.y,
                               ReverseStakeCrossAngle(r)});
            }
        if (home.empty()) {
            home = got;
            continue;
        }
        ASSERT_EQ(got.size(), home.size());
        for (size_t k = 0; k < home.size(); ++k)
            for (int f = 0; f < 6; ++f) EXPECT_NEAR(got[k][f], home[k][f], f == 5 ? 1e-7 : 1e-6) << k << " " << f;
    }
}

// A value a hair below zero shows as zero in the station, IP, main-point and
// plus-station tables, their edit fields and their copies, never "-0.00000"
// (a value that rounds away from zero keeps its sign).
TEST_F(StationEditsTest, ValuesAHairBelowZeroShowNoMinus)
{
    SetStations({0, 10});
    stRsnStation& s = g_RsnStations[1];
    s.chainage = s.x = s.y = s.leftX = s.leftY = s.rightX = s.rightY = -0.000001;
    g_RsnStations[2].x = -0.00001;
    int added, dropped, bad;
    const char* hair = "-0.0000001\t-0.0000001\t-0.0001\t-0.0001\t-0.0001";
    PasteIps(std::string("BP\t0\t") + hair, &added, &dropped, &bad);
    ASSERT_EQ(g_IpCount, 1);
    PasteMainPoints(std::string("M\t") + hair, &added, &dropped, &bad);
    ASSERT_EQ(g_MainPointCount, 1);
    PastePlusStations("-0.0000001", &added, &dropped, &bad);
    ASSERT_EQ(g_PlusStationCount, 1);

    std::vector<std::string> shown;
    for (int c = 2; c <= 8; ++c) shown.push_back(StationCellText(1, c));
    for (int c = 3; c <= 7; ++c) shown.push_back(IpCellText(1, c));
    for (int c = 2; c <= 6; ++c) shown.push_back(MainPointCellText(1, c));
    for (const std::string& text : shown) EXPECT_TRUE(text == " 0.00000" || text == " 0.000") << text;
    EXPECT_EQ(StationCellText(2, 3), " -0.00001");
    for (const std::string& copied : {CopyStationsText({}, Cells(0, 0, 2, 8)), CopyIpsText({}, {}),
                                      CopyMainPointsText({}, {}), CopyPlusStationsText()})
        EXPECT_EQ(copied.find("-0."), std::string::npos) << copied;
}
