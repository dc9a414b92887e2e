// The plotter drawing's dialog (2114) as the user fills it in, and a failed
// write told by the dialog.

#include "exchange/TraseMDlg.h"

#include "tests/exchange/TraceMasterFixture.h"

#include "app/EditPoint.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/FileStream.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/user/UiHost.h"
#include "platform/text/Cp932.h"
#include "resources/ProgramResources.h"

namespace {

class TraceMasterDialogTest : public TraceMasterTest {
protected:
    // The dialog run once with the output button and out chosen in the file dialog.
    void OutputTo(const std::string& out)
    {
        ui.OnModal(CTraseM::IDD, [&](DialogDriver& d) {
            ui.NextFileDialog({out});
            d.Click(2126);
        });
        CTraseM dialog;
        dialog.DoModal();
    }
    // The dialog run over a drawing written before ("the drawing before"), of
    // the work file bytes and the reference points P1 and name2; the drawing's path.
    std::string OutputOverADrawing(const std::string& work, const char* name2)
    {
        RegisterTerravaResources();
        EXPECT_TRUE(WriteFileBytes(g_ContourTempPath1, work));
        LoadTestPoints({{0, 0, 1, "P1"}, {10, 10, 1, name2}});
        g_TraceRefPoint1 = g_RndPoints[1];
        g_TraceRefPoint2 = g_RndPoints[2];
        const std::string out = dir.File("drawing.txt");
        EXPECT_TRUE(WriteFileBytes(out, "the drawing before\n"));
        OutputTo(out);
        return out;
    }
    HeadlessUi ui;
};

TEST_F(TraceMasterDialogTest, DialogFieldsAndOutput)
{
    RegisterTerravaResources();
    std::snprintf(g_DataFilePath, MAX_PATH, "%s", dir.File("site.RND").c_str());
    ASSERT_TRUE(WriteFileBytes(g_ContourTempPath1, WorkFile({{3, 150, {{0, 0}, {1, 0}}}})));
    LoadTestPoints({{0, 0, 1, "P1"}, {10, 10, 1, "P2"}});
    g_TraceRefPoint1 = g_RndPoints[1];
    g_TraceRefPoint2 = g_RndPoints[2];
    const std::string out = dir.File("drawing.txt");
    ui.OnModal(CTraseM::IDD, [&](DialogDriver& d) {
        EXPECT_EQ(d.Text(1751), "   500");
        EXPECT_EQ(d.Text(1468), "    1.000");
        EXPECT_EQ(d.Check(1013), BST_CHECKED);
        EXPECT_EQ(std::string(g_TraceOutputPath), dir.File("site.txt"));
        // Enter moves on like Tab; the scale edit losing the focus takes its value.
        UserInputFocus(d.Item(1751));
        d.SetText(1751, "0");
        d.PressEnter();
        EXPECT_NE(GetFocus(), d.Item(1751));
        EXPECT_EQ(d.Text(1751), "   500");   // 0 keeps the scale
        EXPECT_FALSE(d.IsEnded());
        UserInputFocus(d.Item(1751));
        d.SetText(1751, "1:2000");   // the whole scale typed: its denominator
        d.PressEnter();
        EXPECT_EQ(g_TraceScale, 2000);
        EXPECT_EQ(d.Text(1751), "  2000");
        UserInputFocus(d.Item(1751));
        d.SetText(1751, "1000");
        d.PressEnter();
        EXPECT_EQ(g_TraceScale, 1000);
        EXPECT_EQ(d.Text(1751), "  1000");
        d.Click(1030);   // B4
        ui.NextFileDialogCancel();
        d.Click(2126);
        EXPECT_FALSE(d.IsEnded());   // cancelled file dialog: the dialog stays
        ui.NextFileDialogScript([&](FileDialogDriver& f) {
            EXPECT_EQ(f.Request().fileName, "site.txt");
            f.Accept(out);
        });
        d.Click(2126);
        EXPECT_TRUE(d.IsEnded());
    });
    CTraseM dialog;
    g_TraseMDlg = &dialog;
    dialog.DoModal();
    EXPECT_EQ(g_TracePaper, 5);
    const auto lines = Lines(ReadFileBytes(out));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "100,0,\"B4\",0.0,0.0,2570.0,3640.0");
    EXPECT_TRUE(ui.MessageBoxes().empty());

    // A failed write says so, owned by the dialog.
    kremove(g_ContourTempPath1);
    OutputTo(out);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, Cp932ToUtf8("ファイルが作成できませんでした。"));
    EXPECT_EQ(ui.MessageBoxes()[0].caption, Cp932ToUtf8("ファイル作成失敗"));
}

// A drawing larger than the chosen sheet at the chosen scale is written as it
// is, and the user is told how far it reaches, in millimetres on the paper.
TEST_F(TraceMasterDialogTest, ATolerancePassedThroughKeepsItsDecimals)
{
    RegisterTerravaResources();
    g_TraceTolerance = 0.12345;
    ui.OnModal(CTraseM::IDD, [&](DialogDriver& d) {
        EXPECT_EQ(d.Text(1468), "    0.123");
        UserInputFocus(d.Item(1468));
        UserInputFocus(d.Item(1751));
        ui.Pump();
        EXPECT_EQ(g_TraceTolerance, 0.12345);
        d.SetText(1468, "0.5");
        d.PressEnter();
        EXPECT_EQ(g_TraceTolerance, 0.5);
        d.Close();
    });
    CTraseM dialog;
    dialog.DoModal();
    g_TraceTolerance = 1.0;
}

TEST_F(TraceMasterDialogTest, DrawingBeyondTheSheetIsTold)
{
    RegisterTerravaResources();
    struct Case {
        double north, east;   // metres from the origin to the far contour vertex
        int paper;
        bool told;
    };
    // At 1:500 a metre is 2 mm; A4 is 210 x 297 mm, A0 841 x 1188 mm.
    const Case cases[] = {
        {100, 140, 4, false},   // 200 x 280 mm on A4
        {105, 140, 4, false},   // 210 mm: on the edge
        {106, 140, 4, true},    // 212 mm: past the edge
        {100, 150, 4, true},    // 300 mm: past the foot
        {100, 150, 0, false},   // A0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.north << " " << c.east << " paper " << c.paper);
        ui.ClearMessageBoxes();
        ASSERT_TRUE(WriteFileBytes(g_ContourTempPath1, WorkFile({{3, 150, {{0, 0}, {c.north, c.east}}}})));
        LoadTestPoints({{0, 0, 1, "P1"}, {10, 10, 1, "P2"}});
        g_TraceRefPoint1 = g_RndPoints[1];
        g_TraceRefPoint2 = g_RndPoints[2];
        g_TracePaper = c.paper;
        const std::string out = dir.File("drawing.txt");
        ui.OnModal(CTraseM::IDD, [&](DialogDriver& d) {
            d.Click(c.paper == 4 ? 1017 : 1013);
            ui.NextFileDialog({out});
            d.Click(2126);
        });
        CTraseM dialog;
        dialog.DoModal();
        const auto lines = Lines(ReadFileBytes(out));
        ASSERT_GE(lines.size(), 1u);   // written either way
        if (!c.told) {
            EXPECT_TRUE(ui.MessageBoxes().empty());
            continue;
        }
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        const std::string& text = ui.MessageBoxes()[0].text;
        char reach[64];
        std::snprintf(reach, sizeof(reach), "x 0.0 ～ %.1f mm、y 0.0 ～ %.1f mm", c.north * 2, c.east * 2);
        EXPECT_NE(text.find(Cp932ToUtf8("縮尺 1/500")), std::string::npos) << text;
        EXPECT_NE(text.find(Cp932ToUtf8(reach)), std::string::npos) << text;
        EXPECT_NE(text.find(Cp932ToUtf8("用紙 A4（210 × 297 mm）")), std::string::npos) << text;
    }
}

// A contour work file that ends inside a part: the dialog names the work file
// as damaged, and the drawing written before is left as it was.
TEST_F(TraceMasterDialogTest, DamagedWorkFileIsToldAndTheDrawingKept)
{
    std::string bytes = WorkFile({{3, 150, {{0, 0}, {1, 0}}}});
    bytes.resize(bytes.size() - sizeof(stContourRec));   // the header still counts two points
    const std::string out = OutputOverADrawing(bytes, "P2");
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text.rfind(std::string(g_ContourTempPath1) +
                                                  Cp932ToUtf8("\nは壊れているため読み込みませんでした。"),
                                              0),
              0u);
    EXPECT_EQ(ReadFileBytes(out), "the drawing before\n");
}

// A reference point whose name holds a double quote: the dialog names it and
// says why, and the drawing written before is left as it was.
TEST_F(TraceMasterDialogTest, AQuoteInAReferenceNameIsTold)
{
    const std::string out = OutputOverADrawing(WorkFile({{3, 150, {{0, 0}, {1, 0}}}}), "P\"2");
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text.rfind("P\"2\n" + Cp932ToUtf8("基準点の名前に「\"」があるため"), 0), 0u)
        << ui.MessageBoxes()[0].text;
    EXPECT_EQ(ReadFileBytes(out), "the drawing before\n");
}

} // namespace
