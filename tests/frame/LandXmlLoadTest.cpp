// Loading a chosen LandXML item into the running program: a surface as the
// TIN (new, added or cancelled by the question), points appended, contours as
// the background drawing, an alignment as the document's; a broken document
// loads nothing.
#include "tests/frame/ProgramFixture.h"

#include "alignment/IpPoints.h"
#include "alignment/RouteSettings.h"
#include "dxf/DxfStore.h"
#include "exchange/LandXmlLoad.h"
#include "exchange/LandXmlTreeDlg.h"
#include "exchange/PointImport.h"
#include "exchange/RouteDataLoad.h"
#include "frame/MainFrm.h"
#include "platform/testkit/TreeDriver.h"
#include "tests/support/Utf8.h"
#include "tests/xml/LandXmlGen.h"

namespace {

class LandXmlLoadTest : public ProgramTest {
protected:
    std::string xml = data.File("site.xml");

    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(WriteLandXmlFixture(xml, LandXmlGenOptions{}, nullptr));
    }
    // An alignment opened here names the route data set; later tests start unnamed
    // and with no data loaded (a later frame sizes the point store afresh).
    void TearDown() override
    {
        std::snprintf(g_DefaultSaveName, MAX_PATH, "No_Name");
        g_IpCount = 0;
        g_OtherIpCount = 0;
        g_RndCount = 0;
        g_TriLineCount = 0;
        g_TriValid = 0;
        ProgramTest::TearDown();
    }
    // The items of the scan with the first of a kind chosen.
    std::vector<LandXmlImportItem> Choose(int32_t kind)
    {
        landxml scan;
        EXPECT_TRUE(scan.Parse(xml.c_str(), false));
        for (LandXmlImportItem& it : scan.items)
            if (it.kind == kind) {
                it.selected = true;
                break;
            }
        return scan.items;
    }
};

constexpr int32_t SURFACE_POINTS = 12 * 10;
constexpr int32_t SURFACE_LINES = 3 * SURFACE_POINTS - (2 * (12 + 10) - 4) - 3;   // a convex grid

}  // namespace

TEST_F(LandXmlLoadTest, SurfaceWithoutDataOpensAsTheDataSet)
{
    ASSERT_TRUE(Start());
    ui.ClearMessageBoxes();
    EXPECT_EQ(ImportLandXmlFile(xml.c_str(), Choose(LANDXML_SURFACE), true), 0);
    ui.Pump();
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_EQ(g_RndCount, SURFACE_POINTS);
    EXPECT_EQ(g_TriLineCount, SURFACE_LINES);
    EXPECT_EQ(std::string(g_DataFilePath), std::string(g_WorkFolder) + "site.rnd");
}

TEST_F(LandXmlLoadTest, SurfaceQuestionAddsReplacesOrCancels)
{
    const std::string demo = CopyDemo();
    struct Case {
        int answer;
        int32_t points;
        size_t messages;
    } cases[] = {
        {IDCANCEL, DEMO_POINTS, 2},
        {IDYES, SURFACE_POINTS, 1},
        {IDNO, DEMO_POINTS + SURFACE_POINTS, 1},
    };
    ASSERT_TRUE(Start({demo.c_str()}));
    for (const Case& c : cases) {
        g_DataModified = 0;
        g_MainDoc->SetModifiedFlag(FALSE);
        ASSERT_NE(app.OpenDocumentFile(demo.c_str()), nullptr);
        ui.Pump();
        ASSERT_EQ(g_RndCount, DEMO_POINTS);
        const int32_t linesBefore = g_TriLineCount;
        ui.ClearMessageBoxes();
        ui.AnswerMessageBoxes({c.answer});
        EXPECT_EQ(ImportLandXmlFile(xml.c_str(), Choose(LANDXML_SURFACE), true), 0);
        ui.Pump();
        ASSERT_EQ(ui.MessageBoxes().size(), c.messages) << c.answer;
        EXPECT_EQ(ui.MessageBoxes()[0].text.rfind(U8(u8"三角網データを読み込みます。"), 0), 0u);
        EXPECT_EQ(g_RndCount, c.points) << c.answer;
        if (c.answer == IDNO)
            EXPECT_EQ(g_TriLineCount, linesBefore + SURFACE_LINES);
        if (c.answer == IDYES)
            EXPECT_EQ(g_TriLineCount, SURFACE_LINES);
    }
}

TEST_F(LandXmlLoadTest, PointsContoursAndAlignment)
{
    ASSERT_TRUE(Start());
    ui.ClearMessageBoxes();
    EXPECT_EQ(ImportLandXmlFile(xml.c_str(), Choose(LANDXML_POINTS), true), 0);
    ui.Pump();
    EXPECT_EQ(g_RndCount, 3);

    // Three contour runs of four vertices each.
    const int32_t before = g_DxfVertexCount;
    EXPECT_EQ(ImportLandXmlFile(xml.c_str(), Choose(LANDXML_CONTOURS), true), 0);
    ui.Pump();
    EXPECT_EQ(g_DxfVertexCount, before + 12);

    EXPECT_EQ(ImportLandXmlFile(xml.c_str(), Choose(LANDXML_ALIGNMENT), true), 0);
    ui.Pump();
    EXPECT_EQ(g_IpCount, 5);
    EXPECT_EQ(g_RndCount, 3);
}

TEST_F(LandXmlLoadTest, BrokenOrEmptyResultsLoadNothing)
{
    ASSERT_TRUE(Start());
    ui.ClearMessageBoxes();
    std::vector<LandXmlImportItem> items = Choose(LANDXML_SURFACE);
    // The same document cut off inside its faces.
    std::string text = ReadFileBytes(xml);
    ASSERT_TRUE(WriteFileBytes(xml, text.substr(0, text.find("</Faces>") - 20)));
    EXPECT_EQ(ImportLandXmlFile(xml.c_str(), items, true), 2);
    ui.Pump();
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"行目")), std::string::npos);
    EXPECT_EQ(g_RndCount, 0);

    // Nothing chosen: nothing written.
    ASSERT_TRUE(WriteFileBytes(xml, text));
    ui.ClearMessageBoxes();
    for (LandXmlImportItem& it : items)
        it.selected = false;
    EXPECT_EQ(ImportLandXmlFile(xml.c_str(), items, true), 2);
    ui.Pump();
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, "File io error.");
}

// The import worker reads a LandXML file with the items chosen from its tree:
// only the first file; the data file path names the written points beside the
// document (not the document itself); the count on the status bar.
TEST_F(LandXmlLoadTest, ImportWorkerReadsTheFirstFileOnly)
{
    ASSERT_TRUE(Start());
    ui.ClearMessageBoxes();
    const int32_t kind = g_ImportKind;
    g_ImportKind = IMPORT_KIND_LANDXML;
    const std::string second = data.File("missing.xml");
    EXPECT_EQ(ImportSelectedFiles(nullptr, {CString(xml.c_str()), CString(second.c_str())}, {},
                                  Choose(LANDXML_POINTS)),
              IMPORT_DONE);
    g_ImportKind = kind;
    ui.Pump();
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_EQ(g_RndCount, 3);
    const std::string shown = g_DataFilePath;
    EXPECT_EQ(shown.substr(0, xml.rfind('/') + 1), xml.substr(0, xml.rfind('/') + 1));
    EXPECT_EQ(shown.substr(shown.size() - 4), ".rnd");
    EXPECT_EQ(g_DataModified, -1);
    EXPECT_STREQ(g_MainFrame->m_wndStatusBar.GetPaneText(0).GetString(), "3 points");

    // Nothing chosen: the reader's message, a failed result, nothing added.
    ui.ClearMessageBoxes();
    g_ImportKind = IMPORT_KIND_LANDXML;
    EXPECT_EQ(ImportSelectedFiles(nullptr, {CString(xml.c_str())}, {}, {}), IMPORT_UNUSABLE);
    g_ImportKind = kind;
    ui.Pump();
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, "File io error.");
    EXPECT_EQ(g_RndCount, 3);
}

// The frame's command asks for a LandXML file in the work folder, then shows
// its content tree with the command's note; the surface chosen there comes
// through the worker with hidden surfaces never read.
TEST_F(LandXmlLoadTest, CommandAsksForTheFileThenLoads)
{
    ASSERT_TRUE(Start());
    ui.ClearMessageBoxes();
    ui.NextFileDialog({xml});
    ui.OnModal(122, [&](DialogDriver& d) {
        if (g_LandXmlScanThread)
            g_LandXmlScanThread->WaitForScan();
        ui.Pump();
        EXPECT_NE(d.Text(1817).find(U8(u8"面データは現在の点,三角網はクリアされて読み込まれます。")), std::string::npos);
        EXPECT_EQ(TreeText(d.Item(2444)).substr(0, TreeText(d.Item(2444)).find('\n', 0) + 1), U8(u8"面データ\n"));
        SelectTreeItem(ui, d.Item(2444), 0, 0);
        d.Click(IDOK);
    });
    Command(ID_LANDXML_IMPORT);
    ASSERT_EQ(ui.FileDialogs().size(), 1u);
    const FileDialogRequest& request = ui.FileDialogs()[0];
    EXPECT_TRUE(request.open);
    EXPECT_EQ(request.initialDir, std::string(g_WorkFolder));
    ASSERT_FALSE(request.filters.empty());
    EXPECT_EQ(request.filters[0].second, "*.xml");
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_EQ(g_RndCount, SURFACE_POINTS);
    EXPECT_EQ(g_TriLineCount, SURFACE_LINES);
    EXPECT_EQ(g_DataModified, -1);
}

// An alignment of the file becomes the document's alignment or another route
// beside it; anything but an alignment chosen loads nothing.
TEST_F(LandXmlLoadTest, RouteDataAsAlignmentOrOtherRoute)
{
    ASSERT_TRUE(Start());
    ui.ClearMessageBoxes();
    EXPECT_EQ(ReadRouteDataItems(xml.c_str(), Choose(LANDXML_ALIGNMENT), 1), ROUTE_DATA_LOADED);
    ui.Pump();
    EXPECT_EQ(g_IpCount, 5);
    EXPECT_EQ(g_OtherIpCount, 0);

    EXPECT_EQ(ReadRouteDataItems(xml.c_str(), Choose(LANDXML_ALIGNMENT), 0), ROUTE_DATA_LOADED);
    ui.Pump();
    EXPECT_EQ(g_IpCount, 5);
    EXPECT_EQ(g_OtherIpCount, 6);   // five IPs and the separator that ends the route
    EXPECT_EQ(g_OtherIpPoints[6].number, IP_SEPARATOR);
    EXPECT_TRUE(ui.MessageBoxes().empty());

    for (int32_t kind : {int32_t{LANDXML_SURFACE}, int32_t{0}}) {
        ui.ClearMessageBoxes();
        EXPECT_EQ(ReadRouteDataItems(xml.c_str(), Choose(kind), 0), ROUTE_DATA_NOT_LOADED);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, "File io error.");
    }
    EXPECT_EQ(g_OtherIpCount, 6);

    // The extension is compared without case: ROUTE.XML goes to the content tree.
    const std::string upper = data.File("ROUTE.XML");
    std::filesystem::copy_file(xml, upper);
    ui.ClearMessageBoxes();
    bool treeOpened = false;
    ui.OnModal(122, [&](DialogDriver& d) {
        treeOpened = true;
        if (g_LandXmlScanThread)
            g_LandXmlScanThread->WaitForScan();
        ui.Pump();
        d.Click(IDCANCEL);
    });
    ui.NextFileDialog({upper});
    Command(ID_ROUTE_READ);
    EXPECT_TRUE(treeOpened);
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_EQ(g_IpCount, 5);
}
