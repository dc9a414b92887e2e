// The content tree of a LandXML file (dialog 122): the scan on its worker while
// the caption counts dots on the fake clock, the tree it fills, reading one item
// or a category root, cancelling, the empty results, and the route commands that
// read an alignment through it.
#include "tests/frame/ProgramFixture.h"

#include "alignment/IpPoints.h"
#include "alignment/RouteSettings.h"
#include "exchange/LandXmlLoad.h"
#include "exchange/LandXmlTreeDlg.h"
#include "frame/MainFrm.h"
#include "platform/testkit/TreeDriver.h"
#include "tests/support/Utf8.h"
#include "tests/xml/LandXmlTestReader.h"

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

constexpr int IDC_TREE = 2444, IDC_PATH = 2449, IDC_MESSAGE = 1817;

// Two points items around an alignment: the second child under 点データ stands
// for the third item of the list.
const std::string TWO_POINT_SETS =
    Doc("<CgPoints name=\"a\"><CgPoint>1 2 3</CgPoint></CgPoints>"
        "<Alignments><Alignment name=\"R1\"><CoordGeom><Line><Start>0 0</Start><End>0 5</End></Line></CoordGeom>"
        "</Alignment></Alignments>"
        "<CgPoints name=\"b\"><CgPoint>4 5 6</CgPoint></CgPoints>");

class LandXmlTreeDlgTest : public ProgramTest {
protected:
    std::string xml = data.File("tree.xml");

    void TearDown() override
    {
        SetLandXmlScanGateForTesting({});
        // An alignment opened here names the data set; later tests start unnamed.
        std::snprintf(g_DefaultSaveName, MAX_PATH, "No_Name");
        g_IpCount = 0;
        g_OtherIpCount = 0;
        ProgramTest::TearDown();
    }
    // Holds every scan before it reads until released (or cancelled).
    void HoldScans()
    {
        release = false;
        SetLandXmlScanGateForTesting([this](const std::atomic<bool>& cancelled) {
            while (!release && !cancelled)
                std::this_thread::yield();
        });
    }
    // Lets the running scan end and its result reach the window.
    void EndScan()
    {
        release = true;
        if (g_LandXmlScanThread)
            g_LandXmlScanThread->WaitForScan();
        ui.Pump();
    }
    bool Choose(const std::vector<int32_t>& kinds, std::vector<LandXmlImportItem>* items)
    {
        return ChooseLandXmlItems(nullptr, xml.c_str(), kinds, LANDXML_IMPORT_NOTE, items);
    }

    std::atomic<bool> release{true};
};

}  // namespace

TEST_F(LandXmlTreeDlgTest, ScanRunsOnItsThreadThenTheChosenChildIsRead)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WriteFileBytes(xml, TWO_POINT_SETS));
    HoldScans();
    ui.ClearMessageBoxes();
    ui.OnModal(122, [&](DialogDriver& d) {
        EXPECT_EQ(d.Text(IDC_PATH), xml);
        EXPECT_EQ(d.Text(IDC_MESSAGE), U8(u8"対象データは \"路線\", \"点群\", \"面\", \"等高線\" です。\r\n点データは追加で読み込まれます。"));
        EXPECT_EQ(d.Caption(), "  Reading ");
        EXPECT_FALSE(d.IsEnabled(IDOK));
        EXPECT_EQ(d.Text(IDCANCEL), U8(u8"中止"));
        ui.AdvanceClock(LANDXML_SCAN_PERIOD_MS * 2 + 500);
        EXPECT_EQ(d.Caption(), "  Reading ..");

        EndScan();
        EXPECT_EQ(d.Caption(), "");
        EXPECT_TRUE(d.IsEnabled(IDOK));
        EXPECT_EQ(d.Text(IDCANCEL), U8(u8"閉じる"));
        EXPECT_FALSE(ui.IsTimerArmed(d.Handle(), LANDXML_SCAN_TIMER));
        EXPECT_EQ(TreeText(d.Item(IDC_TREE)), U8(u8"点データ\n  a\n  b\n路線データ\n  R1\n"));

        // A category root stands for no item.
        SelectTreeItem(ui, d.Item(IDC_TREE), 0);
        d.Click(IDOK);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"対象データをクリックで選択してください。"));
        EXPECT_FALSE(d.IsEnded());
        SelectTreeItem(ui, d.Item(IDC_TREE), 0, 1);
        d.Click(IDOK);
    });
    std::vector<LandXmlImportItem> items;
    ASSERT_TRUE(Choose(LANDXML_IMPORT_KINDS, &items));
    std::string marks;
    for (const LandXmlImportItem& it : items)
        marks += it.selected ? "1" : "0";
    EXPECT_EQ(marks, "001");
}

TEST_F(LandXmlTreeDlgTest, CancelLeavesAnEmptyTreeAndTheSecondCloseEnds)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WriteFileBytes(xml, TWO_POINT_SETS));
    HoldScans();
    ui.ClearMessageBoxes();
    ui.OnModal(122, [&](DialogDriver& d) {
        d.Click(IDCANCEL);   // 中止
        EXPECT_FALSE(d.IsEnded());
        EXPECT_EQ(g_LandXmlScanThread, nullptr);
        EXPECT_EQ(TreeText(d.Item(IDC_TREE)), "");
        EXPECT_EQ(d.Caption(), "");
        EXPECT_EQ(d.Text(IDCANCEL), U8(u8"閉じる"));
        EXPECT_TRUE(d.IsEnabled(IDCANCEL));
        d.Click(IDCANCEL);
    });
    std::vector<LandXmlImportItem> items;
    EXPECT_FALSE(Choose(LANDXML_IMPORT_KINDS, &items));
    EXPECT_TRUE(items.empty());
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

// An empty tree closes the dialog after its message; a broken document before
// the root says only the reader's message and stays open.
TEST_F(LandXmlTreeDlgTest, EmptyResultsSayWhyAndClose)
{
    ASSERT_TRUE(Start());
    struct Case {
        const char* title;
        std::string text;
        std::vector<int32_t> offered;
        const char8_t* message;
        bool ends;
    } cases[] = {
        {"outlines only",
         Doc("<Surfaces><Surface name=\"s\"><SourceData><Boundaries><Boundary><PntList2D>1 2 3 4</PntList2D></Boundary>"
             "</Boundaries></SourceData></Surface></Surfaces>"),
         LANDXML_IMPORT_KINDS, u8"対象データがありません。", true},
        {"another root", "<?xml version=\"1.0\"?><Root><a/></Root>", LANDXML_IMPORT_KINDS,
         u8"LandXMLデータではありません。", true},
        {"no alignment for the route reader", Doc("<CgPoints><CgPoint>1 2 3</CgPoint></CgPoints>"), {LANDXML_ALIGNMENT},
         u8"対象データがありません。", true},
        {"broken before the root", "<?xml version=\"1.0\"?><Root><a></Root>", LANDXML_IMPORT_KINDS,
         u8"xml 解析に失敗しました", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(WriteFileBytes(xml, c.text));
        ui.ClearMessageBoxes();
        bool scripted = false;
        ui.OnModal(122, [&](DialogDriver& d) {
            scripted = true;
            EndScan();
            if (!d.IsEnded())
                d.Click(IDCANCEL);
        });
        std::vector<LandXmlImportItem> items;
        EXPECT_FALSE(Choose(c.offered, &items));
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text.rfind(U8(c.message), 0), 0u) << ui.MessageBoxes()[0].text;
        // A dialog that closed itself needed no close from the script.
        if (!c.ends)
            EXPECT_TRUE(scripted);
    }
}

// 縦横断データ読込 and 他路線データ読込 read the centre line of a LandXML file
// through the tree, which offers alignments only.
TEST_F(LandXmlTreeDlgTest, RouteCommandsReadTheChosenAlignment)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WriteFileBytes(xml, TWO_POINT_SETS));
    ui.OnModal(122, [&](DialogDriver& d) {
        EndScan();
        EXPECT_EQ(TreeText(d.Item(IDC_TREE)), U8(u8"路線データ\n  R1\n"));
        EXPECT_EQ(d.Text(IDC_MESSAGE), "");
        SelectTreeItem(ui, d.Item(IDC_TREE), 0, 0);
        d.Click(IDOK);
    });
    ui.ClearMessageBoxes();
    ui.NextFileDialog({xml});
    Command(ID_ROUTE_READ);
    EXPECT_EQ(g_IpCount, 2);
    EXPECT_EQ(g_OtherIpCount, 0);

    ui.NextFileDialog({xml});
    Command(ID_ROUTE_READ_OTHER);
    EXPECT_EQ(g_IpCount, 2);
    EXPECT_GT(g_OtherIpCount, 0);
    EXPECT_TRUE(ui.MessageBoxes().empty()) << ui.MessageBoxes()[0].text;
}
