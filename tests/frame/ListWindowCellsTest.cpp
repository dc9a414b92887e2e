// The list windows with values of survey size (six integer digits, a sign and
// five decimals): what a user reads in every cell is the value's whole text,
// never a text shortened at its front, and every column carries its heading
// whole. Read back from what the lists paint, headless, one case per window and format.

#include "tests/frame/ProgramFixture.h"

#include "alignment/IpPoints.h"
#include "alignment/MainPoints.h"
#include "alignment/RouteWindows.h"
#include "alignment/StationEdits.h"
#include "app/DataStore.h"
#include "app/TextHelpers.h"
#include "contour/SliceAreaInfo.h"
#include "contour/SliceContours.h"
#include "contour/SliceVolumes.h"
#include "frame/MainFrm.h"
#include "modes/ToolWindows.h"
#include "points/RndList.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Runs a table of cases through one started program: each entry fills global data, sends a command
// to open its list, compares headings and cells with text formatted here, and sends the same
// command to close the window. A fill has to come before its command, and the program's arrays
// filled directly here are used from index 1. The row functions build the expected text from those
// globals or from the constants behind them. The fixture puts counts and slice settings back
// afterwards, because the globals outlive the test.
constexpr double BIG = 123456.78901;   // six integer digits and five decimals

// The value goes through a variadic call, so T must match the format: an integer for %d, a double
// for %f, a C string for %s. A width is only a minimum and never cuts digits: " %5.3f" turns BIG
// into a space followed by 123456.789.
template <class T>
std::string Fmt(const char* format, T v)
{
    // The longest number formatted here is the third cumulative volume, 370370367.030000 with 16
    // characters, well within the buffer; snprintf would cut a longer text instead of overrunning.
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// One list window: the command that opens it, where it is held, its list
// control, the data it is opened on, its headings and the rows it must show.
struct ListWindowCase {
    const char* name;
    UINT command;
    // The address of the window pointer, not a copy of it, so the test can see it become set on
    // opening and null again on closing.
    CWnd** slot;
    int listId;
    std::function<void()> fill;
    std::vector<std::string> headings;                             // CP932
    // A function instead of ready rows, because the table is built before any fill has given the
    // globals their values.
    std::function<std::vector<std::vector<std::string>>()> rows;   // CP932, by the formats of the tables
};

// Only the second row carries a radius, parameters and a non-zero number, so the same columns are
// checked with long values and with plain zeros (" 0.000"). Y is X negated, which puts both signs
// in both coordinate columns.
void FillIps()
{
    g_IpCount = 3;
    const double xs[] = {-BIG, BIG, -BIG / 2};
    const char* names[] = {"BP", "IP", "EP"};
    for (int k = 1; k <= 3; ++k) {
        stIpPoint& p = g_IpPoints[k];
        std::memset(&p, 0, sizeof p);
        std::snprintf(p.name, sizeof p.name, "%s", names[k - 1]);
        p.number = k == 2 ? -123456 : 0;
        p.x = xs[k - 1];
        p.y = -xs[k - 1];
        p.radius = k == 2 ? -BIG : 0.0;
        p.a1 = k == 2 ? BIG : 0.0;
        p.a2 = k == 2 ? -BIG : 0.0;
    }
}

std::vector<std::vector<std::string>> IpRows()
{
    std::vector<std::vector<std::string>> rows;
    for (int k = 1; k <= g_IpCount; ++k) {
        const stIpPoint& p = g_IpPoints[k];
        rows.push_back({Fmt("%4d", k), p.name, Fmt(" %d", p.number), Fmt(" %.5f", p.x), Fmt(" %.5f", p.y),
                        Fmt(" %5.3f", p.radius), Fmt(" %5.3f", p.a1), Fmt(" %5.3f", p.a2)});
    }
    return rows;
}

void FillMainPoints()
{
    g_MainPointCount = 2;
    for (int k = 1; k <= 2; ++k) {
        stMainPoint& p = g_MainPoints[k];
        std::memset(&p, 0, sizeof p);
        std::snprintf(p.name, sizeof p.name, "KA%d-1234567890", k);   // 15 bytes: the list shows 14
        p.x = k == 1 ? -BIG : BIG;
        p.y = -p.x;
        p.startRadius = -BIG;
        p.parameter = BIG;
        p.endRadius = -BIG;
    }
}

std::vector<std::vector<std::string>> MainPointRows()
{
    std::vector<std::vector<std::string>> rows;
    // The loop follows the count set by the fill, so a row added there is expected here without
    // another change.
    for (int k = 1; k <= g_MainPointCount; ++k) {
        const stMainPoint& p = g_MainPoints[k];
        // This string constructor copies exactly 14 bytes and does not stop at a terminator. The
        // filled name must therefore be at least that long, as "KA1-1234567890" is; a shorter one
        // would put null bytes into the expected text.
        rows.push_back({Fmt("%4d", k), std::string(p.name, 14), Fmt(" %.5f", p.x), Fmt(" %.5f", p.y),
                        Fmt(" %5.3f", p.startRadius), Fmt(" %5.3f", p.parameter), Fmt(" %5.3f", p.endRadius)});
    }
    return rows;
}

void FillStations()
{
    g_RsnStationCount = 0;
    // Room is reserved before any element is written. On failure the assertion returns from this
    // helper only, which is why the fill functions return void.
    ASSERT_TRUE(ReserveRouteStations(3));
    for (int k = 1; k <= 3; ++k) {
        // The increment comes before the access, so the first station lands in element 1 and the
        // count ends at 3.
        stRsnStation& s = g_RsnStations[++g_RsnStationCount];
        std::memset(&s, 0, sizeof s);
        std::snprintf(s.name, sizeof s.name, "NO.%d+12.345678", k);
        // Adding k makes the chainage and centre differ from row to row, so a list that repeated
        // or swapped rows would not match.
        s.chainage = BIG + k;
        s.x = -BIG - k;
        s.y = BIG + k;
        s.leftX = -BIG;
        s.leftY = -BIG;
        s.rightX = BIG;
        s.rightY = -BIG;
    }
}

std::vector<std::vector<std::string>> StationRows()
{
    std::vector<std::vector<std::string>> rows;
    for (int k = 1; k <= g_RsnStationCount; ++k) {
        const stRsnStation& s = g_RsnStations[k];
        rows.push_back({Fmt("%4d ", k), std::string(s.name, 14), Fmt(" %.5f", s.chainage), Fmt(" %.5f", s.x),
                        Fmt(" %.5f", s.y), Fmt(" %.5f", s.leftX), Fmt(" %.5f", s.leftY), Fmt(" %.5f", s.rightX),
                        Fmt(" %.5f", s.rightY)});
    }
    return rows;
}

void FillPlusStations()
{
    g_PlusStationCount = 2;
    g_PlusStations[1] = -BIG;
    g_PlusStations[2] = BIG;
}

std::vector<std::vector<std::string>> PlusStationRows()
{
    // Expected from the constants the fill stored, not read back from g_PlusStations; the two
    // functions must be changed together.
    return {{Fmt("%4d", 1), Fmt(" %5.3f", -BIG)}, {Fmt("%4d", 2), Fmt(" %5.3f", BIG)}};
}

// The demo site's first points moved to survey-size coordinates.
void FillPoints()
{
    // Overwrites points that are already there and leaves the point count alone, so the demo site
    // must be loaded first.
    for (int k = 1; k <= 3; ++k) {
        g_RndPoints[k].X = k == 2 ? BIG : -BIG;
        g_RndPoints[k].Y = k == 3 ? BIG : -BIG;
        g_RndPoints[k].Z = -12345.678;
        std::snprintf(g_RndPoints[k].name, sizeof g_RndPoints[k].name, "P-%d", 12345678 + k);
        g_RndPoints[k].flag1 = k == 2;
        // The value behind the "HN" that PointRows expects in the last column of all three rows.
        g_RndPoints[k].flag3 = 3;
    }
}

std::vector<std::vector<std::string>> PointRows()
{
    std::vector<std::vector<std::string>> rows;
    // Only the three overwritten points are compared; further rows of the demo site are not looked
    // at.
    for (int k = 1; k <= 3; ++k) {
        const stRndPoint& p = g_RndPoints[k];
        rows.push_back({Fmt("%5d", k), Fmt("%6.4f", p.X), Fmt("%6.4f", p.Y), Fmt("%6.3f", p.Z), p.name,
                        p.flag1 ? "X" : "", "HN"});
    }
    return rows;
}

// Slice contours of survey-size levels and areas, one of more points than the
// list's count format holds; a storage area is listed negated.
struct SliceContourRow {
    double level, area;
    int32_t attribute, points;
    const char* attributeText;   // CP932
};
// One row for each attribute used here. The 1234 points exceed the three-digit width of " %3d" and
// must still appear in full as " 1234".
const SliceContourRow kSliceContours[] = {{-BIG, BIG, SLICE_ATTR_STORAGE, 5, " 貯水面"},
                                          {BIG, BIG * 10, SLICE_ATTR_GROUND, 1234, " 地表面"},
                                          {-BIG / 2, 0.0, SLICE_ATTR_UNDECIDED, 4, " 判定不能"}};

void FillSliceContours()
{
    // This fill serves three table entries within one program session, hence the clearing before
    // new contours are appended.
    ClearSliceContourFlags();
    for (const SliceContourRow& row : kSliceContours) {
        stSliceContourData c;
        c.level = row.level;
        c.area = row.area;
        c.attribute = row.attribute;
        // The coordinates only have to supply the wanted number of points; level and area are set
        // directly above and not worked out from them.
        for (int k = 0; k < row.points; ++k) c.points.push_back({-BIG + k, BIG - k});
        ASSERT_EQ(AppendSliceContour(c), 0);
    }
}

std::vector<std::vector<std::string>> SliceAreaRows()
{
    std::vector<std::vector<std::string>> rows;
    int k = 0;
    for (const SliceContourRow& c : kSliceContours)
        rows.push_back({Fmt("%4d", ++k), Fmt(" %8s", LevelText(c.level).c_str()), Fmt(" %3d", c.points),
                        Fmt(" %12.3f", c.attribute == SLICE_ATTR_STORAGE ? -c.area : c.area), c.attributeText});
    return rows;
}

// Three levels with survey-size results, listed in the most decimals the
// calculation settings offer (three for depths, six for the others).
void FillSliceVolumes(int32_t mode)
{
    // A fatal failure inside the nested helper returns only from that helper; this wrapper makes
    // it end the present function as well.
    ASSERT_NO_FATAL_FAILURE(FillSliceContours());   // the command wants slice contours
    // The reset precedes the count and the rows, since it would otherwise act on the values just
    // filled in.
    ResetSliceLevels();
    g_SliceLevelCount = 3;
    for (int k = 1; k <= 3; ++k) {
        stSliceLevel& r = g_SliceLevels[k];
        r.level = -BIG - k;
        r.heightFromStart = BIG + k;
        r.area = -BIG;
        r.meanArea = -BIG / 2;
        r.layerVolume = BIG * 1000 + k;
        r.remainingVolume = -BIG * 100;
        r.capacityAboveLwl = BIG * 10;
        // Grows with the row, 123456789.01 times k, which gives the widest number in the list at
        // row 3.
        r.cumulativeVolume = BIG * 1000 * k;
    }
    g_SliceStartRow = 1;
    g_SliceEndRow = 3;
    g_SliceDepthDecimals = 3;
    g_SliceElevDecimals = g_SliceAreaDecimals = g_SliceMeanAreaDecimals = g_SliceVolumeDecimals = 6;
    g_SliceMode = mode;
}

std::vector<std::vector<std::string>> SliceVolumeRows(bool earth)
{
    std::vector<std::vector<std::string>> rows;
    for (int k = 1; k <= 3; ++k) {
        const stSliceLevel& r = g_SliceLevels[k];
        // Areas are expected with their sign turned: the stored -BIG reads 123456.789010. The
        // formats are fixed at three decimals for the height and six for the rest, so they must
        // agree with the decimals set in FillSliceVolumes.
        std::vector<std::string> row = {Fmt("%d", k), Fmt("%.3f", r.heightFromStart), Fmt("%.6f", r.level),
                                        Fmt("%.6f", -r.area), Fmt("%.6f", -r.meanArea),
                                        Fmt("%.6f", r.layerVolume)};
        // The two modes differ in the number and order of the closing columns. Earth has the
        // cumulative volume and then the negated remaining volume, 8 columns in all; storage has
        // the negated remaining volume, the capacity and the cumulative volume, 9 in all.
        const std::vector<double> volumes = earth ? std::vector<double>{r.cumulativeVolume, -r.remainingVolume}
                                                  : std::vector<double>{-r.remainingVolume, r.capacityAboveLwl,
                                                                        r.cumulativeVolume};
        for (const double v : volumes) row.push_back(Fmt("%.6f", v));
        rows.push_back(row);
    }
    return rows;
}

// The casts bring window pointers of different classes to the one slot type. Both volume entries
// share a command and a slot and differ only in the mode set by their fill, so the first window
// must be closed before the second entry runs.
const ListWindowCase kCases[] = {
    {"IP list", ID_IP_LIST, reinterpret_cast<CWnd**>(&g_IplistDlg), 1579, FillIps,
     {"No", "点名", "番号", "Ｘ座標", "Ｙ座標", "半径", "パラメータ１", "パラメータ２"}, IpRows},
    {"main-point list", ID_MAIN_POINT_LIST, &g_MainPointList, 1579, FillMainPoints,
     {"No", "点名", "X", "Y", "始点半径", "パラメータ", "終点半径"}, MainPointRows},
    {"station list", ID_STATION_LIST, reinterpret_cast<CWnd**>(&g_RsnlistDlg), 1579, FillStations,
     {"No", "点名", "追加距離", "中心Ｘ", "中心Ｙ", "左Ｘ", "左Ｙ", "右Ｘ", "右Ｙ"}, StationRows},
    {"plus-station list", ID_PLUS_STATIONS, reinterpret_cast<CWnd**>(&g_PlslistDlg), 1579, FillPlusStations,
     {"No", "追加距離"}, PlusStationRows},
    {"point list", ID_POINT_LIST, &g_RndListDlg, 1545, FillPoints,
     {"番号", "Ｘ", "Ｙ", "標高", "点名", "使用", "作画"}, PointRows},
    {"slice area list", ID_SLICE_AREA_LIST, reinterpret_cast<CWnd**>(&g_AreaListDlg), 1470, FillSliceContours,
     {"No", "標高", "点数", "面積", "属性"}, SliceAreaRows},
    {"slice volume list, earth", ID_SLICE_VOLUME_LIST, reinterpret_cast<CWnd**>(&g_ContVolListDlg), 1470,
     [] { FillSliceVolumes(SLICE_MODE_GROUND); },
     {"No", "標高差", "標高", "平面積", "平均平面積", "土量", "累加土量１", "累加土量２"},
     [] { return SliceVolumeRows(true); }},
    {"slice volume list, storage", ID_SLICE_VOLUME_LIST, reinterpret_cast<CWnd**>(&g_ContVolListDlg), 1470,
     [] { FillSliceVolumes(SLICE_MODE_STORAGE); },
     {"No", "水深", "標高", "平面積", "平均平面積", "貯水量", "累加貯水量", "有効容量", "累加空容量"},
     [] { return SliceVolumeRows(false); }},
};

class ListWindowCellsTest : public ProgramTest {
protected:
    void TearDown() override
    {
        g_IpCount = g_MainPointCount = g_RsnStationCount = g_PlusStationCount = 0;
        ResetSliceLevels();
        g_SliceMode = SLICE_MODE_STORAGE;
        g_SliceAreaDecimals = 2;
        g_SliceMeanAreaDecimals = g_SliceVolumeDecimals = 1;
        g_SliceElevDecimals = 2;
        g_SliceDepthDecimals = 3;
        ProgramTest::TearDown();
    }
};

} // namespace

TEST_F(ListWindowCellsTest, SurveySizeValuesShowWholeUnderTheirHeadings)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    for (const ListWindowCase& c : kCases) {
        SCOPED_TRACE(c.name);
        c.fill();
        Command(c.command);
        // Fatal, because the next line reads the window handle through this pointer.
        ASSERT_NE(*c.slot, nullptr);
        DialogDriver d(ui, (*c.slot)->m_hWnd);
        // Row -1 asks for the heading of the column.
        for (size_t col = 0; col < c.headings.size(); ++col)
            EXPECT_EQ(d.ListShownText(c.listId, -1, static_cast<int>(col)), Cp932ToUtf8(c.headings[col]))
                << "heading of column " << col;
        // Taken after the fill, when the globals hold this case's data.
        const auto rows = c.rows();
        for (size_t r = 0; r < rows.size(); ++r) {
            for (size_t col = 0; col < rows[r].size(); ++col) {
                const std::string full = Cp932ToUtf8(rows[r][col]);
                SCOPED_TRACE("row " + std::to_string(r) + ", column " + std::to_string(col));
                EXPECT_EQ(d.ListText(c.listId, static_cast<int>(r), static_cast<int>(col)), full);
                // ListText gives the cell's content and ListShownText what is painted, so a value
                // shortened only in drawing passes the first check and fails this one.
                EXPECT_EQ(d.ListShownText(c.listId, static_cast<int>(r), static_cast<int>(col)), full);
            }
        }
        Command(c.command);   // the same command closes the window
        // The command toggles the window: if it were still open, the next entry with the same
        // command would close it instead of opening it.
        EXPECT_EQ(*c.slot, nullptr);
    }
}
