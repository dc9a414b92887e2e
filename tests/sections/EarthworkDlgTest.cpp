// The average-end-area earthwork as a user runs it: the dialog's file choices,
// warnings and edits, command 2326 from the two section files to the result
// message, its clipboard lines, the saved files and the list, and the list
// with command 2327. Headless, with the program frame.

#include "sections/EarthworkDlg.h"

#include "alignment/RouteText.h"
#include "alignment/SectionText.h"
#include "app/StartValues.h"
#include "frame/MainFrm.h"
#include "platform/text/Cp932.h"
#include "sections/EarthworkFiles.h"
#include "sections/EarthworkStore.h"
#include "sections/SectionRecords.h"
#include "tests/support/TestFrame.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Pt {
    double offset, height;
};
// A section: the sign of a point's offset gives its side; points nearest the
// centre first.
struct Sec {
    const char* name;
    double chainage, centre;
    int kind;
    std::vector<Pt> left, right;
};

// The ".ODN" through the program's own section writer.
std::string OdnText(const std::vector<Sec>& sections)
{
    std::vector<std::vector<uint8_t>> records;
    std::vector<const stOdnStation*> list;
    for (const Sec& s : sections) {
        records.emplace_back(ODN_RECORD_BYTES, 0);
        auto* r = reinterpret_cast<stOdnStation*>(records.back().data());
        std::snprintf(r->name, sizeof r->name, "%s", s.name);
        r->chainage = s.chainage;
        r->groundHeight = s.centre;
        r->centreFlag = s.kind;
        r->leftCount = static_cast<int32_t>(s.left.size());
        r->rightCount = static_cast<int32_t>(s.right.size());
        for (size_t k = 0; k < s.left.size(); ++k) {
            OdnRow(r, static_cast<int32_t>(k + 1))->leftOffset = s.left[k].offset;
            OdnRow(r, static_cast<int32_t>(k + 1))->leftHeight = s.left[k].height;
        }
        for (size_t k = 0; k < s.right.size(); ++k) {
            OdnRow(r, static_cast<int32_t>(k + 1))->rightOffset = s.right[k].offset;
            OdnRow(r, static_cast<int32_t>(k + 1))->rightHeight = s.right[k].height;
        }
    }
    for (const auto& r : records) list.push_back(reinterpret_cast<const stOdnStation*>(r.data()));
    CRouteText out;
    FormatOdnText(list, false, &out);
    return out.text;
}

// Stations at the chainages, centres along X from (x0, 2000).
std::string RsnText(const std::vector<double>& chainages, double x0 = 1000.0)
{
    std::vector<stRsnStation> st(chainages.size() + 1);
    for (size_t k = 0; k < chainages.size(); ++k) {
        stRsnStation& s = st[k + 1];
        s.kind = 2;
        s.number = static_cast<int32_t>(k + 1);
        s.chainage = chainages[k];
        s.x = x0 + chainages[k];
        s.y = 2000.0;
        s.leftX = s.rightX = s.x;
        s.leftY = 1990.0;
        s.rightY = 2010.0;
    }
    CRouteText out;
    FormatRsnText(st.data(), static_cast<int32_t>(chainages.size()), &out);
    return out.text;
}

// ---- The areas worked out independently --------------------------------------------

double R(double x, int d)
{
    const double p = std::pow(10.0, d);
    return (x < 0 ? -1.0 : 1.0) * std::floor(std::fabs(x) * p + 0.500000001) / p;
}

// Height of a polyline (offsets rising) at x.
double At(const std::vector<Pt>& line, double x)
{
    for (size_t k = 1; k < line.size(); ++k)
        if (x <= line[k].offset + 1e-12) {
            const Pt& a = line[k - 1];
            const Pt& b = line[k];
            return a.height + (b.height - a.height) * (x - a.offset) / (b.offset - a.offset);
        }
    return line.back().height;
}

// The cut and fill pieces of one side between the plan line (single-valued
// in |offset|, from its first to its last point) and the ground: the
// difference integrated exactly between the breakpoints of both lines and its
// zeros, each piece rounded as the list rounds it.
void SidePieces(const std::vector<Pt>& ground, const std::vector<Pt>& plan, double error, int A, double* cut,
                double* fill)
{
    *cut = *fill = 0.0;
    if (plan.size() < 2) return;   // a lone centre point holds no area
    std::vector<double> xs;
    for (const Pt& p : ground) xs.push_back(p.offset);
    for (const Pt& p : plan) xs.push_back(p.offset);
    std::sort(xs.begin(), xs.end());
    const double from = plan.front().offset, to = plan.back().offset;
    double piece = 0.0, c = 0.0, f = 0.0;
    int sign = 0;
    auto close = [&]() {
        const double a = std::fabs(piece) < error ? 0.0 : R(std::fabs(piece), A);
        (sign > 0 ? f : c) += a;
        piece = 0.0;
    };
    for (size_t k = 1; k < xs.size(); ++k) {
        const double x0 = std::max(xs[k - 1], from), x1 = std::min(xs[k], to);
        if (x1 <= x0) continue;
        const double d0 = At(plan, x0) - At(ground, x0), d1 = At(plan, x1) - At(ground, x1);
        auto add = [&](double a0, double a1, double v0, double v1) {
            const int s = v0 + v1 > 0 ? 1 : -1;
            if (sign != 0 && s != sign) close();
            sign = s;
            piece += (v0 + v1) * 0.5 * (a1 - a0);
        };
        if (d0 * d1 < 0) {
            const double xm = x0 + (x1 - x0) * d0 / (d0 - d1);
            add(x0, xm, d0, 0.0);
            add(xm, x1, 0.0, d1);
        } else if (d0 != 0.0 || d1 != 0.0) {
            add(x0, x1, d0, d1);
        }
    }
    if (sign != 0) close();
    *cut = c < error ? 0.0 : c;
    *fill = f < error ? 0.0 : f;
}

// A side as a line from the centre outward, offsets made positive.
std::vector<Pt> Outward(double centre, const std::vector<Pt>& points, bool fromCentre)
{
    std::vector<Pt> line;
    if (fromCentre) line.push_back({0.0, centre});
    for (const Pt& p : points) line.push_back({std::fabs(p.offset), p.height});
    return line;
}

struct Expected {
    double CA, BA, MCA, MBA, CV, BV;
};

// The user's own sheet of the pair: areas, averages, volumes and totals.
std::vector<Expected> WorkOut(const std::vector<Sec>& ground, const std::vector<Sec>& plan, double* cutTotal,
                              double* fillTotal)
{
    std::vector<Expected> e;
    *cutTotal = *fillTotal = 0.0;
    for (size_t j = 0; j < ground.size(); ++j) {
        const Sec& g = ground[j];
        const Sec& p = plan[j];
        double cut = 0.0, fill = 0.0;
        for (int side = 0; side < 2; ++side) {
            const std::vector<Pt>& gp = side == 0 ? g.left : g.right;
            const std::vector<Pt>& pp = side == 0 ? p.left : p.right;
            double c = 0.0, f = 0.0;
            SidePieces(Outward(g.centre, gp, true), Outward(p.centre, pp, p.kind == 0), g_DoryoAreaError,
                       g_DoryoAreaDecimals, &c, &f);
            cut += c;
            fill += f;
        }
        Expected x{R(cut, g_DoryoAreaDecimals), R(fill, g_DoryoAreaDecimals), 0, 0, 0, 0};
        if (j > 0) {
            const double L = R(g.chainage - ground[j - 1].chainage, g_DoryoDistanceDecimals);
            x.MCA = R((e.back().CA + x.CA) * 0.5, g_DoryoMeanAreaDecimals);
            x.MBA = R((e.back().BA + x.BA) * 0.5, g_DoryoMeanAreaDecimals);
            x.CV = R(L * x.MCA, g_DoryoVolumeDecimals);
            x.BV = R(L * x.MBA, g_DoryoVolumeDecimals);
        }
        *cutTotal += x.CV;
        *fillTotal += x.BV;
        e.push_back(x);
    }
    return e;
}

// The ground: higher on the left, lower on the right.
std::vector<Sec> Ground(const std::vector<double>& chainages)
{
    std::vector<Sec> g;
    for (double c : chainages) g.push_back({"NO.", c, 10.0, 0, {{-5, 10.5}, {-12, 11.2}}, {{5, 9.8}, {12, 9.3}}});
    return g;
}

// Plans of known shapes: an embankment, a cut running into fill, a sloped
// line crossing the ground, a kind-1 line closed at both ends.
std::vector<Sec> Plan()
{
    return {
        {"", 0.0, 11.0, 0, {{-6, 11.0}}, {{6, 11.0}}},
        {"", 20.0, 9.0, 0, {{-7, 9.0}}, {{4, 9.0}, {8, 10.7}}},
        {"", 45.0, 10.2, 0, {{-4, 10.9}}, {{3, 9.1}}},
        {"", 60.0, 0.0, 1, {}, {{2, 11.0}, {6, 11.4}}},
    };
}

std::string ClipboardText()
{
    if (!OpenClipboard(nullptr)) return "<busy>";
    std::string text;
    if (HGLOBAL h = static_cast<HGLOBAL>(GetClipboardData(CF_TEXT))) {
        if (const char* p = static_cast<const char*>(GlobalLock(h))) text = p;
        GlobalUnlock(h);
    }
    CloseClipboard();
    return text;
}

std::vector<std::string> SplitLines(const std::string& t)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < t.size()) {
        const size_t nl = t.find('\n', at);
        lines.push_back(t.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
        if (nl == std::string::npos) break;
        at = nl + 1;
    }
    return lines;
}

class EarthworkDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ResetDoryoSectionData());
        DefaultSettings();
        ground = dir.File("g.ODN");
        plan = dir.File("d.ODN");
    }
    void TearDown() override
    {
        ResetDoryoSectionData();
        DefaultSettings();
    }
    static void DefaultSettings()
    {
        g_DoryoDiversionRate = 1.0;
        g_DoryoAreaError = 0.1;
        g_DoryoAreaDecimals = g_DoryoMeanAreaDecimals = g_DoryoVolumeDecimals = 1;
        g_DoryoDistanceDecimals = 2;
    }

    void WritePair(const std::vector<Sec>& g, const std::vector<Sec>& p, const std::vector<double>& chainages)
    {
        ASSERT_TRUE(WriteFileBytes(ground, OdnText(g)));
        ASSERT_TRUE(WriteFileBytes(dir.File("g.RSN"), RsnText(chainages)));
        ASSERT_TRUE(WriteFileBytes(plan, OdnText(p)));
        ASSERT_TRUE(WriteFileBytes(dir.File("d.RSN"), RsnText(chainages)));
    }
    void WriteKnownPair()
    {
        chainages = {0, 20, 45, 60};
        WritePair(Ground(chainages), Plan(), chainages);
    }
    // The known pair chosen and computed with 計算, the result not saved and the
    // list closed.
    void ComputeKnownPair()
    {
        WriteKnownPair();
        ui.OnModal(CDoryo_Calc::IDD, [&](DialogDriver& d) {
            ChooseFiles(d);
            d.Click(CDoryo_Calc::IDC_CALC);
        });
        ui.OnModal(CDoryo_List::IDD, [](DialogDriver& d) { d.Close(); });
        ui.AnswerMessageBoxes({IDNO});
        RunCommand(ID_DORYO_CALC);
    }
    // The user chooses both files in the dialog.
    void ChooseFiles(DialogDriver& d)
    {
        ui.NextFileDialog({ground});
        d.Click(CDoryo_Calc::IDC_SECTION1);
        ui.NextFileDialog({plan});
        d.Click(CDoryo_Calc::IDC_SECTION2);
    }
    void RunCommand(UINT id) { testFrame.frame->SendMessage(WM_COMMAND, id); }

    HeadlessUi ui;
    CTestFrame testFrame{ui};
    TestTempDir dir;
    std::string ground, plan;
    std::vector<double> chainages;
};

}   // namespace

// From the two section files to the message, its clipboard lines, the saved
// files and the list: every value equals the pair worked out independently.
TEST_F(EarthworkDlgTest, CommandComputesTheKnownPairEndToEnd)
{
    WriteKnownPair();
    g_DoryoDiversionRate = 0.8;
    double cut = 0.0, fill = 0.0;
    const std::vector<Expected> e = WorkOut(Ground(chainages), Plan(), &cut, &fill);
    const double diverted = R(0.8 * cut, 1), surplus = diverted - fill;
    ASSERT_GT(cut, 0.0);
    ASSERT_GT(fill, 0.0);

    EXPECT_FALSE(ui.QueryCmdUI(testFrame.frame, ID_DORYO_LIST).enabled);
    EXPECT_TRUE(ui.QueryCmdUI(testFrame.frame, ID_DORYO_CALC).enabled);
    ui.OnModal(CDoryo_Calc::IDD, [&](DialogDriver& d) {
        EXPECT_EQ(d.Caption(), U8(u8"平均断面土量計算"));
        ChooseFiles(d);
        EXPECT_EQ(d.Text(CDoryo_Calc::IDC_ALERT), "") << "same route: no warning";
        EXPECT_TRUE(d.IsEnabled(CDoryo_Calc::IDC_CALC));
        ui.NextFileDialog({dir.File("out.txt")});   // the save dialog after the message
        d.Click(CDoryo_Calc::IDC_CALC);
    });
    std::string copied;
    ui.OnMessageBox([&](const MessageBoxRecord&) { copied = ClipboardText(); });
    ui.AnswerMessageBoxes({IDYES});
    std::vector<std::vector<std::string>> cells;
    ui.OnModal(CDoryo_List::IDD, [&](DialogDriver& d) {
        EXPECT_EQ(g_DoryoListDlg != nullptr, true);
        for (int r = 0; r < d.ListRowCount(CDoryo_List::IDC_LIST); ++r) {
            cells.emplace_back();
            for (int c = 0; c < CDoryo_List::COLUMNS; ++c) cells.back().push_back(d.ListText(CDoryo_List::IDC_LIST, r, c));
        }
        d.Click(CDoryo_List::IDC_CLOSE);
    });
    RunCommand(ID_DORYO_CALC);
    ui.OnMessageBox({});
    EXPECT_TRUE(ui.Problems().empty());
    EXPECT_EQ(g_DoryoListDlg, nullptr);

    ASSERT_EQ(g_DoryoComputed, DORYO_COMPUTED);
    for (int32_t j = 1; j <= 4; ++j) {
        SCOPED_TRACE(j);
        const double* v = GetDoryoDesignRecord(j)->values;
        const Expected& x = e[static_cast<size_t>(j - 1)];
        EXPECT_DOUBLE_EQ(v[0], x.CA);
        EXPECT_DOUBLE_EQ(v[1], x.MCA);
        EXPECT_DOUBLE_EQ(v[2], x.CV);
        EXPECT_DOUBLE_EQ(v[3], x.BA);
        EXPECT_DOUBLE_EQ(v[4], x.MBA);
        EXPECT_DOUBLE_EQ(v[5], x.BV);
    }
    EXPECT_NEAR(g_DoryoCutTotal, cut, 1e-9);
    EXPECT_NEAR(g_DoryoFillTotal, fill, 1e-9);
    EXPECT_NEAR(g_DoryoDiverted, diverted, 1e-9);
    EXPECT_NEAR(g_DoryoSurplus, surplus, 1e-9);

    // The four quantity lines on the clipboard, the whole message asked.
    char lines[512];
    std::snprintf(lines, sizeof lines, "切土量　[ %.3f]　\n盛土量　[ %.3f]　\n流用土量[ %.3f]　\n%s[ %.3f]　", cut, fill,
                  diverted, surplus < 0 ? "不足土　" : "残土　　", std::fabs(surplus));
    EXPECT_EQ(copied, lines);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"(上記の内容はクリップボードにコピーされました。)")), std::string::npos);

    // Saved beside the chosen name, whatever its extension.
    EXPECT_FALSE(ReadFileBytes(dir.File("out.OPL")).empty());
    EXPECT_FALSE(ReadFileBytes(dir.File("out.SD2")).empty());
    ASSERT_FALSE(ui.FileDialogs().empty());

    // The list: four stations and the total rows.
    ASSERT_EQ(cells.size(), 8u);
    EXPECT_EQ(cells[1][0], "   2 ");
    EXPECT_EQ(cells[1][1], " NO.");
    EXPECT_EQ(cells[2][2], " 45.00");
    EXPECT_EQ(cells[2][3], " 25.00");
    char cv[32];
    std::snprintf(cv, sizeof cv, " %.1f", e[2].CV);
    EXPECT_EQ(cells[2][6], cv);
    std::snprintf(cv, sizeof cv, " %.1f", cut);
    EXPECT_EQ(cells[4][5], U8(u8" 合計"));
    EXPECT_EQ(cells[4][6], cv);
    EXPECT_EQ(cells[7], std::vector<std::string>(10));

    // 2327 is open now and shows the same list.
    EXPECT_TRUE(ui.QueryCmdUI(testFrame.frame, ID_DORYO_LIST).enabled);
    int rows = 0;
    ui.OnModal(CDoryo_List::IDD, [&](DialogDriver& d) {
        rows = d.ListRowCount(CDoryo_List::IDC_LIST);
        d.Close();
    });
    RunCommand(ID_DORYO_LIST);
    EXPECT_EQ(rows, 8);
}

// A second run with the same settings uses the stored results; a changed
// setting computes again; a busy clipboard is not reported as a copy.
TEST_F(EarthworkDlgTest, SecondRunRecomputesOnlyAfterASettingChanged)
{
    ComputeKnownPair();
    const double cut = g_DoryoCutTotal;

    // The results marked: kept by a plain second run.
    GetDoryoDesignRecord(2)->values[2] = -1.0;
    ui.OnModal(CDoryo_Calc::IDD, [&](DialogDriver& d) { d.Click(CDoryo_Calc::IDC_CALC); });
    ui.AnswerMessageBoxes({IDNO});
    RunCommand(ID_DORYO_CALC);
    EXPECT_EQ(GetDoryoDesignRecord(2)->values[2], -1.0);

    // Three volume decimals: computed again.
    ui.OnModal(CDoryo_Calc::IDD, [&](DialogDriver& d) {
        d.Select(CDoryo_Calc::IDC_VOLUME_DECIMALS, 3);
        d.Click(CDoryo_Calc::IDC_CALC);
    });
    ASSERT_TRUE(OpenClipboard(nullptr));   // another program holds the clipboard
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDNO});
    RunCommand(ID_DORYO_CALC);
    CloseClipboard();
    EXPECT_EQ(g_DoryoVolumeDecimals, 3);
    EXPECT_NE(GetDoryoDesignRecord(2)->values[2], -1.0);
    EXPECT_NEAR(g_DoryoCutTotal, cut, 0.5);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text.find(U8(u8"コピーされました")), std::string::npos);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"計算結果を保存しますか？")), std::string::npos);
}

// Decimals chosen in the dialog and then left with 中止 compute nothing: the
// list and its copied table keep showing the results with the decimals they
// were rounded to, not a 12.3 shown as 12.300 beside a total that was never
// summed at three decimals.
TEST_F(EarthworkDlgTest, ListKeepsTheDecimalsOfTheResultsAfterACancelledChange)
{
    ComputeKnownPair();
    ASSERT_EQ(g_DoryoComputed, DORYO_COMPUTED);
    const std::vector<std::vector<std::string>> rows = DoryoListRows();
    const std::string table = DoryoListTableText();

    ui.OnModal(CDoryo_Calc::IDD, [&](DialogDriver& d) {
        d.Select(CDoryo_Calc::IDC_AREA_DECIMALS, 3);
        d.Select(CDoryo_Calc::IDC_MEAN_DECIMALS, 3);
        d.Select(CDoryo_Calc::IDC_VOLUME_DECIMALS, 3);
        d.Select(CDoryo_Calc::IDC_DISTANCE_DECIMALS, 0);
        d.Click(CDoryo_Calc::IDC_STOP);
    });
    RunCommand(ID_DORYO_CALC);
    ASSERT_EQ(g_DoryoVolumeDecimals, 3) << "the choice itself is kept for the next calculation";

    std::vector<std::vector<std::string>> shown;
    ui.OnModal(CDoryo_List::IDD, [&](DialogDriver& d) {
        for (int r = 0; r < d.ListRowCount(CDoryo_List::IDC_LIST); ++r) {
            shown.emplace_back();
            for (int c = 0; c < CDoryo_List::COLUMNS; ++c) shown.back().push_back(d.ListText(CDoryo_List::IDC_LIST, r, c));
        }
        d.Close();
    });
    RunCommand(ID_DORYO_LIST);
    ASSERT_EQ(shown.size(), rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(r);
        for (size_t c = 0; c < rows[r].size(); ++c) EXPECT_EQ(shown[r][c], Cp932ToUtf8(rows[r][c]));
    }
    EXPECT_EQ(DoryoListTableText(), table);

    // Computed again with them, the list follows.
    ui.OnModal(CDoryo_Calc::IDD, [&](DialogDriver& d) { d.Click(CDoryo_Calc::IDC_CALC); });
    ui.OnModal(CDoryo_List::IDD, [](DialogDriver& d) { d.Close(); });
    ui.AnswerMessageBoxes({IDNO});
    RunCommand(ID_DORYO_CALC);
    char cut[32];
    std::snprintf(cut, sizeof cut, " %.3f", g_DoryoCutTotal);
    EXPECT_EQ(DoryoListRows()[4][6], cut);
    EXPECT_EQ(DoryoListRows()[2][2], " 45");
}

TEST_F(EarthworkDlgTest, CancelStopsAndFailuresAreReported)
{
    WriteKnownPair();
    // 中止 and the close box: nothing computed.
    for (bool closeBox : {false, true}) {
        ui.OnModal(CDoryo_Calc::IDD, [&](DialogDriver& d) {
            ChooseFiles(d);
            if (closeBox) d.Close();
            else d.Click(CDoryo_Calc::IDC_STOP);
        });
        RunCommand(ID_DORYO_CALC);
        EXPECT_EQ(g_DoryoComputed, DORYO_NOT_COMPUTED);
    }
    EXPECT_TRUE(ui.MessageBoxes().empty());

    // A station whose plan side claims more points than its records hold.
    GetDoryoDesignRecord(3)->rightCount = 300000;
    ui.OnModal(CDoryo_Calc::IDD, [&](DialogDriver& d) { d.Click(CDoryo_Calc::IDC_CALC); });
    RunCommand(ID_DORYO_CALC);
    EXPECT_EQ(g_DoryoComputed, DORYO_FAILED);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text,
              U8(u8"左側または右側の点数が 200000点 を超える横断がある為, 計算を停止しました。"));
    EXPECT_EQ(ui.MessageBoxes()[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));

    // A store gone.
    g_DoryoDesignStore.Resize(ODN_SFT_RECORD_BYTES, 0);
    ui.ClearMessageBoxes();
    RunCommand(ID_DORYO_CALC);
    EXPECT_EQ(g_DoryoComputed, DORYO_STORE_MISSING);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"メモリの状態に異常が発生しました。(1)"));
    EXPECT_TRUE(ui.Problems().empty()) << "no list after a failure";
}

TEST_F(EarthworkDlgTest, DialogStartsFromTheSettingsAndTakesTypedValues)
{
    g_DoryoMeanAreaDecimals = 2;
    g_DoryoDiversionRate = 0.75;
    ui.OnModal(CDoryo_Calc::IDD, [&](DialogDriver& d) {
        EXPECT_FALSE(d.IsEnabled(CDoryo_Calc::IDC_SECTION2));
        EXPECT_FALSE(d.IsEnabled(CDoryo_Calc::IDC_CALC));
        EXPECT_EQ(d.Text(CDoryo_Calc::IDC_MEAN_DECIMALS), "2");
        EXPECT_EQ(d.Text(CDoryo_Calc::IDC_DIVERSION), "  0.750");
        EXPECT_EQ(d.Text(CDoryo_Calc::IDC_AREA_ERROR), " 0.100");
        EXPECT_EQ(d.Text(CDoryo_Calc::IDC_TOLERANCE), " 0.100");
        EXPECT_EQ(d.Check(CDoryo_Calc::IDC_OVERLAP_OFF), BST_CHECKED);
        EXPECT_EQ(d.Check(CDoryo_Calc::IDC_ADJUST_OFF), BST_CHECKED);
        // The alert line writes red; other statics keep the dialog's text colour.
        for (int id : {CDoryo_Calc::IDC_ALERT, CDoryo_Calc::IDC_PATH1}) {
            HDC dc = ::GetDC(d.Item(id));
            SetTextColor(dc, RGB(0, 0, 0));
            ::SendMessage(d.Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(d.Item(id)));
            EXPECT_EQ(GetTextColor(dc), id == CDoryo_Calc::IDC_ALERT ? RGB(255, 0, 0) : RGB(0, 0, 0)) << id;
            ::ReleaseDC(d.Item(id), dc);
        }

        struct Case {
            int id;
            const char* typed;
            const char* shown;
        };
        // 0, negative or no number restores 流用率 and 面積誤差; 0 is a 判定値.
        const Case cases[] = {
            {CDoryo_Calc::IDC_DIVERSION, "0", "  0.750"},   {CDoryo_Calc::IDC_DIVERSION, "-1", "  0.750"},
            {CDoryo_Calc::IDC_DIVERSION, "1.25", "  1.250"}, {CDoryo_Calc::IDC_AREA_ERROR, "0", "0.100"},
            {CDoryo_Calc::IDC_AREA_ERROR, "abc", "0.100"},  {CDoryo_Calc::IDC_AREA_ERROR, "0.05", "0.050"},
            {CDoryo_Calc::IDC_TOLERANCE, "0", "0.000"},     {CDoryo_Calc::IDC_TOLERANCE, "-0.2", "0.000"},
        };
        for (const Case& c : cases) {
            d.SetText(c.id, c.typed);
            d.PressEnter();
            EXPECT_EQ(d.Text(c.id), c.shown) << c.id << " " << c.typed;
        }
        EXPECT_FALSE(d.IsEnded()) << "Enter does not close";
        d.SetText(CDoryo_Calc::IDC_AREA_ERROR, "0.2");
        d.PressEnter();
        EXPECT_EQ(d.Text(CDoryo_Calc::IDC_AREA_ERROR), "0.200");

        d.Select(CDoryo_Calc::IDC_DISTANCE_DECIMALS, 0);
        d.Click(CDoryo_Calc::IDC_OVERLAP_ON);
        // Escape while typing: the typed value is not taken, and the dialog
        // ends as 中止 does.
        d.SetText(CDoryo_Calc::IDC_DIVERSION, "3");
        d.PressEscape();
        EXPECT_TRUE(d.IsEnded());
    });
    RunCommand(ID_DORYO_CALC);
    // Settings live on after 中止.
    EXPECT_DOUBLE_EQ(g_DoryoDiversionRate, 1.25);
    EXPECT_DOUBLE_EQ(g_DoryoAreaError, 0.2);
    EXPECT_EQ(g_DoryoDistanceDecimals, 0);
    EXPECT_EQ(g_DoryoMeanAreaDecimals, 2);

    // The overlap check and its tolerance start again every time.
    ui.OnModal(CDoryo_Calc::IDD, [&](DialogDriver& d) {
        EXPECT_EQ(d.Check(CDoryo_Calc::IDC_OVERLAP_OFF), BST_CHECKED);
        EXPECT_EQ(d.Text(CDoryo_Calc::IDC_TOLERANCE), " 0.100");
        EXPECT_EQ(d.Text(CDoryo_Calc::IDC_DIVERSION), "  1.250");
        d.Click(CDoryo_Calc::IDC_STOP);
    });
    RunCommand(ID_DORYO_CALC);
}

// The file choices: the alert line's texts, what a new ground file empties,
// the route taken from the plan's file, and files that fail.
TEST_F(EarthworkDlgTest, FileChoicesWarnAndKeepWhatWasLoaded)
{
    WriteKnownPair();
    struct Case {
        const char* what;
        std::string rsn;   // beside the plan file; empty: none
        const char8_t* alert;
    };
    const Case cases[] = {
        {"same route", RsnText(chainages), u8""},
        {"no route beside 横断 2", "", u8"横断2に路線データがありません。"},
        {"a station more", RsnText({0, 20, 45, 60, 80}), u8"横断数は異なっています。"},
        {"a chainage moved", RsnText({0, 20, 46, 60}), u8"横断の単距離は異なっています。"},
        {"the centres moved", RsnText(chainages, 1000.5), u8"路線の中心点座標は異なっています。"},
    };
    ui.OnModal(CDoryo_Calc::IDD, [&](DialogDriver& d) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            std::remove(dir.File("d.RSN").c_str());
            if (!c.rsn.empty()) ASSERT_TRUE(WriteFileBytes(dir.File("d.RSN"), c.rsn));
            ChooseFiles(d);
            EXPECT_EQ(d.Text(CDoryo_Calc::IDC_ALERT), U8(c.alert));
            EXPECT_TRUE(d.IsEnabled(CDoryo_Calc::IDC_CALC)) << "a warning only";
        }
        // A new 横断 1 empties 横断 2: 計算 waits for it again.
        ui.NextFileDialog({ground});
        d.Click(CDoryo_Calc::IDC_SECTION1);
        EXPECT_EQ(d.Text(CDoryo_Calc::IDC_PATH2), "");
        EXPECT_FALSE(d.IsEnabled(CDoryo_Calc::IDC_CALC));
        EXPECT_TRUE(d.IsEnabled(CDoryo_Calc::IDC_SECTION2));
        EXPECT_DOUBLE_EQ(g_ViewElevation, -0.2);

        // A cancelled choice only empties the alert line.
        ui.NextFileDialog({plan});
        d.Click(CDoryo_Calc::IDC_SECTION2);
        ui.NextFileDialogCancel();
        d.Click(CDoryo_Calc::IDC_SECTION1);
        EXPECT_EQ(d.Text(CDoryo_Calc::IDC_ALERT), "");
        EXPECT_NE(d.Text(CDoryo_Calc::IDC_PATH2), "");

        // A damaged plan file: named, and the pair loaded before stays.
        ASSERT_TRUE(WriteFileBytes(dir.File("bad.ODN"), OdnText(Plan()).substr(0, 200)));
        ui.ClearMessageBoxes();
        ui.NextFileDialog({dir.File("bad.ODN")});
        d.Click(CDoryo_Calc::IDC_SECTION2);
        EXPECT_EQ(d.Text(CDoryo_Calc::IDC_ALERT), U8(u8"横断データの読み込みに失敗しました。"));
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_NE(ui.MessageBoxes()[0].text.find("bad.ODN"), std::string::npos);
        EXPECT_NE(d.Text(CDoryo_Calc::IDC_PATH2).find("d.ODN"), std::string::npos);
        EXPECT_TRUE(d.IsEnabled(CDoryo_Calc::IDC_CALC));
        d.Click(CDoryo_Calc::IDC_STOP);
    });
    RunCommand(ID_DORYO_CALC);
    EXPECT_EQ(g_DoryoSectionCount, 4);
}

// A plan file whose sections do not pair with every ground station: a station
// left without one counts areas 0 in the volumes beside it, a plan section of
// no station's chainage is not used; the alert line says both after the route's
// warning, and 計算 stays open.
TEST_F(EarthworkDlgTest, PlanSectionsThatDoNotPairAreNamedOnTheAlertLine)
{
    WriteKnownPair();
    std::vector<Sec> p = Plan();
    p[1].chainage = 20.002;   // pairs with no station, and station 20 has no plan
    p.erase(p.begin() + 2);   // station 45 has no plan
    ASSERT_TRUE(WriteFileBytes(plan, OdnText(p)));
    std::remove(dir.File("d.RSN").c_str());
    ui.OnModal(CDoryo_Calc::IDD, [&](DialogDriver& d) {
        ChooseFiles(d);
        EXPECT_EQ(d.Text(CDoryo_Calc::IDC_ALERT),
                  U8(u8"横断2に路線データがありません。計画横断の無い測点 2 点は面積 0 で計算します。"
                     u8"測点の無い計画横断 1 断面は使いません。"));
        EXPECT_TRUE(d.IsEnabled(CDoryo_Calc::IDC_CALC));
        d.Click(CDoryo_Calc::IDC_STOP);
    });
    RunCommand(ID_DORYO_CALC);
}

// A plan file with one chainage twice: the later section is the one used, and
// the alert line says so with the count and the first such chainage, instead
// of one section of the two going without a word.
TEST_F(EarthworkDlgTest, PlanSectionsAtOneChainageAreNamedOnTheAlertLine)
{
    WriteKnownPair();
    std::vector<Sec> p = Plan();
    Sec again = p[1];
    again.centre += 0.3;
    p.insert(p.begin() + 2, again);
    ASSERT_TRUE(WriteFileBytes(plan, OdnText(p)));
    std::remove(dir.File("d.RSN").c_str());
    ui.OnModal(CDoryo_Calc::IDD, [&](DialogDriver& d) {
        ChooseFiles(d);
        EXPECT_EQ(d.Text(CDoryo_Calc::IDC_ALERT),
                  U8(u8"横断2に路線データがありません。同じ追加距離の計画横断 1 断面は後の断面で置き換えました"
                     u8" (最初: 追加距離 20.000)。"));
        d.Click(CDoryo_Calc::IDC_STOP);
    });
    RunCommand(ID_DORYO_CALC);
    EXPECT_DOUBLE_EQ(GetDoryoDesignRecord(2)->centreHeight, 9.3);
}

TEST_F(EarthworkDlgTest, RouteComesFromTheSecondFileWhenTheFirstHasNone)
{
    WriteKnownPair();
    std::remove(dir.File("g.RSN").c_str());
    ASSERT_TRUE(WriteFileBytes(dir.File("n.ODN"), OdnText(Plan())));   // no ".RSN" beside it either
    ui.OnModal(CDoryo_Calc::IDD, [&](DialogDriver& d) {
        ui.NextFileDialog({ground});
        d.Click(CDoryo_Calc::IDC_SECTION1);
        EXPECT_EQ(d.Text(CDoryo_Calc::IDC_ALERT),
                  U8(u8"路線データがありません、横断2に路線データがあるものを選択してください。"));
        EXPECT_TRUE(d.IsEnabled(CDoryo_Calc::IDC_SECTION2));

        // Neither file has a route: said in a box, nothing taken.
        ui.NextFileDialog({dir.File("n.ODN")});
        d.Click(CDoryo_Calc::IDC_SECTION2);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text,
                  U8(u8"どちらのファイルにも路線データが無いため、計算することができません。"));
        EXPECT_EQ(d.Text(CDoryo_Calc::IDC_PATH2), "");
        EXPECT_FALSE(d.IsEnabled(CDoryo_Calc::IDC_CALC));

        ui.NextFileDialog({plan});
        d.Click(CDoryo_Calc::IDC_SECTION2);
        EXPECT_EQ(d.Text(CDoryo_Calc::IDC_ALERT), "");
        d.Click(CDoryo_Calc::IDC_CALC);
    });
    ui.AnswerMessageBoxes({IDOK, IDNO});
    ui.OnModal(CDoryo_List::IDD, [](DialogDriver& d) { d.Close(); });
    RunCommand(ID_DORYO_CALC);
    // The ground stayed the ground: the same results as with the route beside it.
    double cut = 0.0, fill = 0.0;
    WorkOut(Ground(chainages), Plan(), &cut, &fill);
    EXPECT_EQ(g_DoryoStationCount, 4);
    EXPECT_NEAR(g_DoryoCutTotal, cut, 1e-9);
    EXPECT_NEAR(g_DoryoFillTotal, fill, 1e-9);
}

// The message's two forms by the balance (the list's third total row follows it).
TEST_F(EarthworkDlgTest, BalanceChoosesSurplusOrDeficit)
{
    struct Case {
        double surplus;
        const char* line4;
        const char* label;
        int column;
        const char* shown;
    };
    const Case cases[] = {
        {-12.5, "不足土　[ 12.500]　", " 不足土", 9, " 12.5"},
        {0.0, "残土　　[ 0.000]　", " 残土", 6, " 0.0"},
        {3.5, "残土　　[ 3.500]　", " 残土", 6, " 3.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.surplus);
        g_DoryoCutTotal = 30.0;
        g_DoryoFillTotal = 42.5;
        g_DoryoDiverted = 30.0;
        g_DoryoSurplus = c.surplus;
        const std::string message = DoryoResultMessage();
        const std::vector<std::string> lines = SplitLines(DoryoResultLines(message));
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0], "切土量　[ 30.000]　");
        EXPECT_EQ(lines[3], c.line4);
        EXPECT_NE(message.find("(上記の内容はクリップボードにコピーされました。)"), std::string::npos);
        const auto rows = DoryoListRows();
        ASSERT_EQ(rows.size(), 4u) << "no stations: three total rows and an empty one";
        EXPECT_EQ(rows[2][5], c.label);
        EXPECT_EQ(rows[2][static_cast<size_t>(c.column)], c.shown);
        EXPECT_EQ(rows[2][c.column == 9 ? 6 : 9], "");
    }
}

// A plan line that runs on past the end of the ground line has areas only as
// far as the ground goes: the result message says so after the volume lines,
// which are copied as before; a plan within the ground says nothing.
TEST_F(EarthworkDlgTest, PlanLinesPastTheGroundAreNamedInTheResult)
{
    struct Case {
        const char* what;
        std::vector<Pt> right;   // of station 20
        const char* note;        // the message's fifth line
    };
    const Case cases[] = {
        {"within the ground", {{4, 9.0}, {8, 10.7}}, "計算結果を保存しますか？"},
        {"past the ground's end at 12 m", {{4, 9.0}, {15, 9.0}},
         "計画線が地盤線の端を越える測点 1 点（最初 NO.）は、越えた所の面積を含みません。"},
    };
    chainages = {0, 20, 45, 60};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Sec> p = Plan();
        p[1].right = c.right;
        WritePair(Ground(chainages), p, chainages);
        ASSERT_EQ(LoadDoryoGroundFile(ground.c_str()), DORYO_READ_OK);
        int route = 0;
        ASSERT_EQ(LoadDoryoDesignFile(plan.c_str(), &route), DORYO_READ_OK);
        ASSERT_EQ(CalcDoryoSectionAreas(), DORYO_COMPUTED);
        const std::string message = DoryoResultMessage();
        const std::vector<std::string> lines = SplitLines(message);
        ASSERT_GT(lines.size(), 5u);
        EXPECT_EQ(lines[4], c.note);
        EXPECT_EQ(SplitLines(DoryoResultLines(message)),
                  std::vector<std::string>(lines.begin(), lines.begin() + 4));
    }
}

// A centre without ground is no ground point: the areas take the ground line
// joining the first point either side, and the result message names the
// stations after the volume lines. With no ground on one side as well the
// calculation stops, naming the station.
TEST_F(EarthworkDlgTest, CentresWithoutGroundAreToldAndRefusedWithoutASide)
{
    chainages = {0, 20, 45, 60};
    std::vector<Sec> g = Ground(chainages);
    // The line from (-5, 10.5) to (5, 9.8) passes the centre at 10.15.
    auto totals = [&](const std::vector<Sec>& sections, std::string* message) {
        WritePair(sections, Plan(), chainages);
        EXPECT_EQ(LoadDoryoGroundFile(ground.c_str()), DORYO_READ_OK);
        int route = 0;
        EXPECT_EQ(LoadDoryoDesignFile(plan.c_str(), &route), DORYO_READ_OK);
        EXPECT_EQ(CalcDoryoSectionAreas(), DORYO_COMPUTED);
        *message = DoryoResultMessage();
        return std::vector<double>{g_DoryoCutTotal, g_DoryoFillTotal};
    };
    std::string message;
    g[1].centre = 10.15;
    const std::vector<double> joined = totals(g, &message);
    EXPECT_EQ(SplitLines(message)[4], "計算結果を保存しますか？");
    g[1].name = "NO.1";
    g[1].kind = ODN_CENTRE_NO_GROUND;
    g[1].centre = 0.0;
    EXPECT_EQ(totals(g, &message), joined);
    const std::vector<std::string> lines = SplitLines(message);
    ASSERT_GT(lines.size(), 5u);
    EXPECT_EQ(lines[4], "中心に地盤のない測点 1 点（最初 NO.1）は、両側の最初の地盤点を結ぶ線を地盤としました。");
    EXPECT_EQ(SplitLines(DoryoResultLines(message)), std::vector<std::string>(lines.begin(), lines.begin() + 4));

    g[2].name = "NO.2";
    g[2].kind = ODN_CENTRE_NO_GROUND;
    g[2].left.clear();
    WritePair(g, Plan(), chainages);
    ui.OnModal(CDoryo_Calc::IDD, [&](DialogDriver& d) {
        ChooseFiles(d);
        d.Click(CDoryo_Calc::IDC_CALC);
    });
    RunCommand(ID_DORYO_CALC);
    EXPECT_EQ(g_DoryoComputed, DORYO_NO_CENTRE_GROUND);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text,
              U8(u8"測点 NO.2 は中心にも片側にも地盤がない為, 面積を計算できません。計算を停止しました。"));
    EXPECT_EQ(ui.MessageBoxes()[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
}

// The copied table: header, one line a station, three total lines; station
// volumes with their decimals, totals with at most two.
TEST_F(EarthworkDlgTest, TableCopyFollowsTheDecimals)
{
    // No stations: the header and the three total lines.
    g_DoryoSurplus = -2.0;
    const std::vector<std::string> empty = SplitLines(DoryoListTableText());
    ASSERT_EQ(empty.size(), 4u);
    EXPECT_EQ(empty[0], "Ｎｏ\t        点名\t    追加距離\t  単距離\t     ＣＡ\t   ＭＣＡ\t        ＣＶ\t     ＢＡ\t   ＭＢＡ\t"
                        "        ＢＶ\t");
    EXPECT_EQ(empty[3], "    \t            \t            \t        \t         \t   不足土\t            \t         \t "
                        "        \t         2.0\t");

    WriteKnownPair();
    ASSERT_EQ(LoadDoryoGroundFile(ground.c_str()), DORYO_READ_OK);
    int route = 0;
    ASSERT_EQ(LoadDoryoDesignFile(plan.c_str(), &route), DORYO_READ_OK);
    g_DoryoVolumeDecimals = 3;
    ASSERT_EQ(CalcDoryoSectionAreas(), DORYO_COMPUTED);
    const std::vector<std::string> lines = SplitLines(DoryoListTableText());
    ASSERT_EQ(lines.size(), 8u);
    char expect[256];
    const double* v = GetDoryoDesignRecord(3)->values;
    std::snprintf(expect, sizeof expect, "   3\t         NO.\t       45.00\t   25.00\t%9.1f\t%9.1f\t%12.3f\t%9.1f\t%9.1f\t%12.3f\t",
                  v[0], v[1], v[2], v[3], v[4], v[5]);
    EXPECT_EQ(lines[3], expect);
    std::snprintf(expect, sizeof expect, "    \t            \t            \t        \t         \t     合計\t%12.2f\t         \t"
                  "         \t%12.2f\t", g_DoryoCutTotal, g_DoryoFillTotal);
    EXPECT_EQ(lines[5], expect);
    const auto rows = DoryoListRows();
    std::snprintf(expect, sizeof expect, " %.3f", g_DoryoCutTotal);
    EXPECT_EQ(rows[4][6], expect) << "the list's totals keep three decimals";

    // 表コピー with the clipboard held by another program: said, nothing copied.
    ui.OnModal(CDoryo_List::IDD, [&](DialogDriver& d) {
        ASSERT_TRUE(OpenClipboard(nullptr));
        d.Click(CDoryo_List::IDC_COPY);
        CloseClipboard();
        d.Click(CDoryo_List::IDC_COPY);
        d.Click(CDoryo_List::IDC_CLOSE);
    });
    RunCommand(ID_DORYO_LIST);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"クリップボードは他のアプリケーションで使用中です"));
    EXPECT_EQ(ui.MessageBoxes()[0].caption, U8(u8"コピーできません"));
    EXPECT_EQ(ClipboardText(), DoryoListTableText());
}

// The copied table gives a station name 12 columns: a longer name is cut before
// a double-byte character that would not fit whole, never through it.
TEST_F(EarthworkDlgTest, TableCopyCutsANameOnACharacterBoundary)
{
    WriteKnownPair();
    ASSERT_EQ(LoadDoryoGroundFile(ground.c_str()), DORYO_READ_OK);
    int route = 0;
    ASSERT_EQ(LoadDoryoDesignFile(plan.c_str(), &route), DORYO_READ_OK);
    ASSERT_EQ(CalcDoryoSectionAreas(), DORYO_COMPUTED);
    struct Case {
        const char* name;
        const char* cell;
    };
    const Case cases[] = {{"NO.12+3.5測点", " NO.12+3.5測"}, {"NO.1+2.5測点", "NO.1+2.5測点"},
                          {"ABCDEFGHIJKLM", "ABCDEFGHIJKL"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stOdnStation* g = GetDoryoGroundRecord(3);
        ASSERT_NE(g, nullptr);
        std::memset(g->name, 0, sizeof g->name);
        std::memcpy(g->name, c.name, std::strlen(c.name));
        const std::vector<std::string> lines = SplitLines(DoryoListTableText());
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[3].substr(0, 18), std::string("   3\t") + c.cell + "\t");
    }
}

// The overlap check runs on the computed pair with the dialog's tolerance; a
// save into a folder that is gone names both files and the list still opens.
TEST_F(EarthworkDlgTest, OverlapCheckAndAFailedSave)
{
    WriteKnownPair();
    ui.OnModal(CDoryo_Calc::IDD, [&](DialogDriver& d) {
        ChooseFiles(d);
        d.Click(CDoryo_Calc::IDC_OVERLAP_ON);
        d.SetText(CDoryo_Calc::IDC_TOLERANCE, "0.5");
        d.PressEnter();
        ui.NextFileDialog({dir.File("gone/out.OPL")});
        d.Click(CDoryo_Calc::IDC_CALC);
    });
    bool listed = false;
    ui.OnModal(CDoryo_List::IDD, [&](DialogDriver& d) {
        listed = true;
        d.Close();
    });
    ui.AnswerMessageBoxes({IDYES, IDOK});
    RunCommand(ID_DORYO_CALC);
    EXPECT_TRUE(listed);
    // The two files are one set: the first that fails is named, and neither is written.
    const std::vector<std::string> texts = ui.MessageBoxTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[1].find("out.OPL"), std::string::npos);
    // Station 1's right plan line: the centre 1 m above the ground, 6 m out at
    // 11 m, then its closing point on the ground segment from 5 to 12 m.
    const stOdnSftStation* p = GetDoryoDesignRecord(1);
    ASSERT_EQ(p->rightCount, 3);
    EXPECT_EQ(OdnSftRow(const_cast<stOdnSftStation*>(p), 3)->rightMark, -1) << "closing point on a ground segment";
    EXPECT_EQ(OdnSftRow(const_cast<stOdnSftStation*>(p), 1)->rightMark, 0) << "the centre 1 m above the ground";
}

// Narrowing the list narrows its ten columns in proportion; the buttons keep
// to the bottom edge.
TEST_F(EarthworkDlgTest, ListFollowsTheDialogsSize)
{
    ui.OnModal(CDoryo_List::IDD, [&](DialogDriver& d) {
        ASSERT_NE(g_DoryoListDlg, nullptr);
        CDoryo_List& dlg = *g_DoryoListDlg;
        for (int width : {900, 500}) {
            SCOPED_TRACE(width);
            dlg.MoveWindow(0, 0, width, 400);
            CRect client;
            dlg.GetClientRect(&client);
            const int w = client.Width() - 2 * GetSystemMetrics(SM_CXVSCROLL);
            EXPECT_EQ(dlg.m_List.GetColumnWidth(0), w / 15);
            for (int c = 1; c < CDoryo_List::COLUMNS; ++c) EXPECT_EQ(dlg.m_List.GetColumnWidth(c), (w - w / 15) / 9);
            for (int id : {CDoryo_List::IDC_COPY, CDoryo_List::IDC_CLOSE}) {
                CRect r;
                dlg.GetDlgItem(id)->GetWindowRect(&r);
                dlg.ScreenToClient(&r);
                EXPECT_EQ(r.bottom, client.bottom - 2) << id;
            }
            CRect list;
            dlg.m_List.GetWindowRect(&list);
            dlg.ScreenToClient(&list);
            EXPECT_EQ(list.Width(), client.Width());
        }
        d.Close();
    });
    RunCommand(ID_DORYO_LIST);
}

// Survey-size values (chainages of six integer digits, areas of a 6 km wide
// section, volumes of seven digits) are read whole in every cell of the list,
// under the headings of its columns.
TEST_F(EarthworkDlgTest, ListShowsSurveySizeValuesWhole)
{
    chainages = {123456.789, 123476.789};
    std::vector<Sec> g, p;
    for (double c : chainages) {
        g.push_back({"NO.123456", c, 10.0, 0, {{-3000, 10.0}}, {{3000, 10.0}}});
        p.push_back({"", c, 60.0, 0, {{-3000, 60.0}}, {{3000, 60.0}}});
    }
    WritePair(g, p, chainages);
    ASSERT_EQ(LoadDoryoGroundFile(ground.c_str()), DORYO_READ_OK);
    int route = 0;
    ASSERT_EQ(LoadDoryoDesignFile(plan.c_str(), &route), DORYO_READ_OK);
    g_DoryoDistanceDecimals = g_DoryoAreaDecimals = g_DoryoMeanAreaDecimals = g_DoryoVolumeDecimals = 3;
    ASSERT_EQ(CalcDoryoSectionAreas(), DORYO_COMPUTED);
    ASSERT_GT(g_DoryoFillTotal, 1e6);

    const char* headings[] = {"No", "断面名", "追加距離", "単距離", "ＣＡ", "ＭＣＡ", "ＣＶ", "ＢＡ", "ＭＢＡ", "ＢＶ"};
    ui.OnModal(CDoryo_List::IDD, [&](DialogDriver& d) {
        for (int c = 0; c < CDoryo_List::COLUMNS; ++c)
            EXPECT_EQ(d.ListShownText(CDoryo_List::IDC_LIST, -1, c), Cp932ToUtf8(headings[c]));
        EXPECT_EQ(d.ListText(CDoryo_List::IDC_LIST, 1, 2), " 123476.789");
        for (int r = 0; r < d.ListRowCount(CDoryo_List::IDC_LIST); ++r)
            for (int c = 0; c < CDoryo_List::COLUMNS; ++c) {
                SCOPED_TRACE(std::to_string(r) + ", " + std::to_string(c));
                EXPECT_EQ(d.ListShownText(CDoryo_List::IDC_LIST, r, c), d.ListText(CDoryo_List::IDC_LIST, r, c));
            }
        d.Click(CDoryo_List::IDC_CLOSE);
    });
    RunCommand(ID_DORYO_LIST);
    EXPECT_TRUE(ui.Problems().empty());
}
