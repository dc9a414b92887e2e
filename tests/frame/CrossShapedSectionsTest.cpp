// The cross-shaped section tool in the running program on the demo site: the
// command starts the centre pick, a click lays the star and opens the window,
// the angle edit clamps, 横断計算 shows the sections in the cross-section
// window and enables the exports (5 rows, 9 with the option, read back by
// Python's csv reader; a file that cannot be created is named), ランダム点追加
// adds the ends as points of the set, and the DXF
// settings keep their defaults against bad entries and write both drawings
// (none when a section is missing).

#include "tests/frame/ProgramFixture.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "alignment/RouteFiles.h"
#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/TerravaView.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "platform/fs/FsTestSwitches.h"
#include "sections/CrossOdn.h"
#include "sections/CrossOdnDlg.h"
#include "sections/CrossSectionWindow.h"
#include "sections/SectionRecords.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/Utf8.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr UINT ID_CROSS_SHAPED = 2181;
constexpr int ANGLE = 1422, OPTION = 1126, CALC = 2177, CSV = 1738, ADD_POINTS = 1737, DXF = 1300, CENTRE_X = 1443;

class CrossShapedSectionsTest : public ProgramTest {
protected:
    CEventModeParent* Modes() { return MainModeHolder(); }
    CCrossOdn* Window() { return static_cast<CCrossOdn*>(g_CrossOdnDlg); }
    std::vector<std::string> CsvLines(const std::string& file)
    {
        std::string text;
        EXPECT_TRUE(ReadWholeFile(data.File(file).c_str(), &text));
        std::istringstream in(text);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // What Python's csv reader finds in the file (CP932): the row count and
    // whether every row has five fields with the last empty; the point names;
    // the first point's X.
    static std::string PythonCsv(const std::string& path)
    {
        return RunCommand(std::string(SYSTEM_PYTHON) + " -c \"import csv,sys\n"
                          "rows = list(csv.reader(open(sys.argv[1], newline='', encoding='cp932')))\n"
                          "print(len(rows), all(len(r) == 5 and r[4] == '' for r in rows))\n"
                          "print(' '.join(r[3] for r in rows[1:]))\n"
                          "print(float(rows[1][0]))\" " +
                          path);
    }
};

} // namespace

TEST_F(CrossShapedSectionsTest, ClickLaysTheStarAndTheSectionsAreComputedAndExported)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    EXPECT_TRUE(ui.QueryCmdUI(app.m_pMainWnd, ID_CROSS_SHAPED).enabled);
    Command(ID_TIN_CALC);
    g_View3D = 0;
    Command(ID_CROSS_SHAPED);
    ASSERT_TRUE(Modes()->HasMode(MODE_CROSS_ODN));
    EXPECT_EQ(g_EditOp, EDIT_OP_CROSS_ODN_CENTRE);
    const CPoint c(g_ViewWidth / 2, g_ViewHeight / 2);
    // An alignment of the user's own stays unless the user agrees.
    g_IpCount = 3;
    g_RsnCalcMode = 0;
    ui.AnswerMessageBoxes({IDNO});
    Modes()->OnLButtonDown(0, c);
    Modes()->OnLButtonUp(0, c);
    EXPECT_EQ(g_IpCount, 3);
    EXPECT_EQ(g_CrossOdnDlg, nullptr);
    ui.AnswerMessageBoxes({IDYES});
    Modes()->OnLButtonDown(0, c);
    Modes()->OnLButtonUp(0, CPoint(c.x + 9, c.y));   // 9 pixels: still a click
    ui.Pump();
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(g_RsnStationCount, CROSS_ODN_STATIONS);
    EXPECT_EQ(g_RsnCalcMode, RSN_CALC_CROSS_SHAPED);
    double x, y;
    ViewPixelToWorld(c.x, c.y, &x, &y);
    EXPECT_NEAR(g_RsnStations[1].x, x, 1e-9);
    DialogDriver d(ui, Window()->m_hWnd);
    EXPECT_FALSE(d.IsEnabled(CSV));

    for (const auto& [typed, angle] : {std::pair{"370", 359.99}, std::pair{"-5", 0.0}, std::pair{"30", 30.0}}) {
        SCOPED_TRACE(typed);
        d.SetText(ANGLE, typed);
        d.SetText(CENTRE_X, d.Text(CENTRE_X));   // the focus moves on
        EXPECT_DOUBLE_EQ(Window()->m_Angle, angle);
    }

    for (int option : {0, 1}) {
        SCOPED_TRACE(option);
        if (option) d.Click(OPTION);
        EXPECT_EQ(g_RsnStationCount, option ? 12 : 10);
        d.Click(CALC);
        ui.Pump();
        ASSERT_NE(OudanWindow(), nullptr);
        EXPECT_TRUE(OudanWindow()->m_CrossSet);
        ASSERT_TRUE(d.IsEnabled(CSV));
        const std::string file = option ? "ends9.CSV" : "ends5.CSV";
        ui.NextFileDialog({data.File(file)});
        d.Click(CSV);
        const std::vector<std::string> lines = CsvLines(file);
        ASSERT_EQ(lines.size(), option ? 10u : 6u);
        EXPECT_EQ(lines[1].substr(lines[1].size() - 8), ",Center,");
        // Python's csv reader: five fields a row (the last empty), the names in order, the centre's X.
        std::istringstream read(PythonCsv(data.File(file)));
        std::string check, names, centreX;
        std::getline(read, check);
        std::getline(read, names);
        std::getline(read, centreX);
        EXPECT_EQ(check, option ? "10 True" : "6 True");
        EXPECT_EQ(names, option ? "Center C A B D L R (-) (+)" : "Center C A B D");
        EXPECT_NEAR(std::atof(centreX.c_str()), g_RsnStations[1].x, 1e-4);
    }
    // Adding the ends as points: a section name longer than the point file's
    // name columns is shortened to fit them, keeping its trailing number (names
    // that differ only there stay apart) and never splitting a double-byte character.
    {
        COdnBlockLock lock(g_OdnBlockMem);
        stOdnStation* s = GetOdnRecord(lock.Block(), 1);
        ASSERT_NE(s, nullptr);
        stOdnPoint* left = OdnRow(s, OdnRowsHeld(s, s->leftCount));
        stOdnPoint* right = OdnRow(s, OdnRowsHeld(s, s->rightCount));
        std::snprintf(left->leftName, ODN_NAME_BYTES, "%s", "NO.1+2.5測点");   // 12 bytes
        std::snprintf(right->rightName, ODN_NAME_BYTES, "%s", "SECTION-R12");
    }
    const int32_t pointsBefore = g_RndCount;
    d.Click(ADD_POINTS);
    ASSERT_EQ(g_RndCount, pointsBefore + 9);
    EXPECT_STREQ(g_RndPoints[pointsBefore + 1].name, "Center");
    EXPECT_STREQ(g_RndPoints[pointsBefore + 2].name, "NO.1+2.5");
    EXPECT_STREQ(g_RndPoints[pointsBefore + 3].name, "SECTIO12");
    EXPECT_STREQ(g_RndPoints[pointsBefore + 4].name, "B");   // section 2 as named

    // A file that cannot be created is named.
    ui.ClearMessageBoxes();
    ui.NextFileDialog({data.File("missing/ends.CSV")});
    d.Click(CSV);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"missing/ends.CSV\nに書き込めませんでした。")), std::string::npos);
    // A disk that fills while the file is written: named, and the file there before stays whole.
    const std::string held = ReadFileBytes(data.File("ends9.CSV"));
    ui.ClearMessageBoxes();
    ui.NextFileDialog({data.File("ends9.CSV")});
    SimulateDiskFullAfterBytes(40);
    d.Click(CSV);
    SimulateDiskFull(false);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"ends9.CSV\nに書き込めませんでした。")), std::string::npos);
    EXPECT_EQ(ReadFileBytes(data.File("ends9.CSV")), held);

    // The drawings of the four sections (the option is on) with the settings as
    // the dialog holds them: a-c in colour 5 and on layer 12; a file in a
    // folder that does not exist is named.
    const std::string sheet = data.File("sheet.DXF"), plan = data.File("plan.DXF");
    const std::string lost = data.File("no-folder/plan.DXF"), part = data.File("part.DXF");
    ui.OnModal(CCrossOdn_DXF::IDD, [&](DialogDriver& x) {
        EXPECT_EQ(x.Text(1343), "0");
        EXPECT_EQ(x.Text(1355), "0.500");
        x.SetText(1347, "-4");   // refused: layer 1 stays
        x.SetText(1355, "0");    // refused: 0.5 stays
        x.SetText(1343, "abc");  // no number: layer 0
        EXPECT_EQ(x.Text(1347), "1");
        EXPECT_EQ(x.Text(1355), "0.500");
        x.Click(1112);
        EXPECT_FALSE(x.IsEnabled(1649));
        x.SetText(1343, "12");
        x.Select(1206, 5);
        ui.NextFileDialog({sheet});
        x.Click(2200);
        ui.NextFileDialog({plan});
        x.Click(2201);
        ui.NextFileDialog({lost});
        x.Click(2201);
        // A calculation that stopped after the first section: no drawing.
        const int32_t computed = g_OdnCount;
        g_OdnCount = 1;
        ui.NextFileDialog({part});
        x.Click(2200);
        g_OdnCount = computed;
        x.Click(1072);
    });
    ui.ClearMessageBoxes();
    d.Click(DXF);
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(lost), std::string::npos);
    EXPECT_EQ(ui.MessageBoxes()[1].text,
              U8(u8"出力に必要な断面が計算されていません。\n十字横断の計算をやり直してください。"));
    EXPECT_FALSE(std::filesystem::exists(part));
    const auto count = [](const std::string& bytes, const std::string& what) {
        size_t n = 0;
        for (size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1)) ++n;
        return n;
    };
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(sheet.c_str(), &bytes));
    EXPECT_EQ(count(bytes, "\r\nPOLYLINE\r\n  8\r\n12\r\n 62\r\n5\r\n"), 1u);
    EXPECT_EQ(count(bytes, "\r\nPOLYLINE\r\n"), 4u);
    EXPECT_EQ(count(bytes, "HIDDEN\r\n 10"), 3u);   // three bands
    ASSERT_TRUE(ReadWholeFile(plan.c_str(), &bytes));
    EXPECT_EQ(bytes.rfind("  0\r\nSECTION\r\n  2\r\nENTITIES", 0), 0u);   // flat: no head
    EXPECT_EQ(count(bytes, "\r\nLINE\r\n"), 16u);   // four sections' two halves, eight frame sides
    EXPECT_EQ(count(bytes, "\r\nTEXT\r\n"), 8u);    // the names, no heights

    ui.AnswerMessageBoxes({IDNO});   // the unsaved sections are not saved
    d.Click(1453);
    ui.Pump();
    EXPECT_EQ(g_CrossOdnDlg, nullptr);
    EXPECT_FALSE(Modes()->HasMode(MODE_CROSS_ODN));
    EXPECT_EQ(OudanWindow(), nullptr);
}
