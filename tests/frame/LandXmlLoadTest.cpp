// Loading a chosen LandXML item into the running program: a surface as the
// TIN (new, added or cancelled by the question), points appended, contours as
// the background drawing, an alignment as the document's; a broken document
// loads nothing.
#include "tests/frame/ProgramFixture.h"

#include "alignment/IpPoints.h"
#include "alignment/RouteSettings.h"
#include "dxf/DxfStore.h"
#include "exchange/ImportTestSwitches.h"
#include "exchange/LandXmlLoad.h"
#include "exchange/LandXmlTreeDlg.h"
#include "exchange/PointImport.h"
#include "exchange/RouteDataLoad.h"
#include "frame/MainFrm.h"
#include "platform/testkit/TreeDriver.h"
#include "platform/text/Cp932.h"
#include "tests/support/Utf8.h"
#include "tests/xml/LandXmlGen.h"
#include "tools/TextFlags.h"

#include <cstring>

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
        g_TextFlagCount = 0;
        g_TextFlagsModified = false;
        ProgramTest::TearDown();
    }
    // The demo data set opened again, unmodified; false when it did not open whole.
    bool ReopenDemo(const std::string& demo)
    {
        MarkUnmodified(DATA_PARTS_ALL);
        g_MainDoc->SetModifiedFlag(FALSE);
        if (!app.OpenDocumentFile(demo.c_str()))
            return false;
        ui.Pump();
        return g_RndCount == DEMO_POINTS;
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
        ASSERT_TRUE(ReopenDemo(demo));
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

// An outline item is no item the load takes: chosen anyway it was converted,
// nothing was loaded and the load said nothing and reported success.
TEST_F(LandXmlLoadTest, AnOutlineIsRefusedAndSaid)
{
    ASSERT_TRUE(Start());
    ui.ClearMessageBoxes();
    EXPECT_EQ(ImportLandXmlFile(xml.c_str(), Choose(LANDXML_OUTLINE), true), 2);
    ui.Pump();
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"外周")), std::string::npos) << ui.MessageBoxes()[0].text;
    EXPECT_EQ(g_RndCount, 0);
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

// Points stopped by the point limit stay, as in any point import, and the user
// is told with the LandXML file named and the count kept.
TEST_F(LandXmlLoadTest, PointsCutShortByThePointLimitAreTold)
{
    ASSERT_TRUE(Start());
    struct LimitGuard {
        ~LimitGuard() { SimulateImportPointLimit(0); }
    } guard;
    ui.ClearMessageBoxes();
    SimulateImportPointLimit(g_RndCount + 2);   // the file holds 3
    const int32_t before = g_RndCount;
    EXPECT_EQ(ImportLandXmlFile(xml.c_str(), Choose(LANDXML_POINTS), true), 0);
    ui.Pump();
    EXPECT_EQ(g_RndCount, before + 2);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    const std::string& text = ui.MessageBoxes()[0].text;
    EXPECT_EQ(text.rfind(xml, 0), 0u) << text;
    EXPECT_NE(text.find(U8(u8"途中までしか読めませんでした（読めた 2 点は読み込みました）")), std::string::npos) << text;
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

// A surface read as the data set, and an alignment read through the import,
// replace the alignment held: its unsaved changes are asked about first, Cancel
// keeping it, No letting it go for the file's.
TEST_F(LandXmlLoadTest, ReadsThatReplaceTheAlignmentAskAboutItsUnsavedChangesFirst)
{
    const std::string demo = CopyDemo();
    ASSERT_TRUE(Start({demo.c_str()}));
    ASSERT_TRUE(ReopenDemo(demo));
    const auto holdAlignment = [] {
        g_IpCount = 2;
        std::snprintf(g_IpPoints[1].name, sizeof g_IpPoints[1].name, "%s", "HELD");
        MarkModified(DATA_PART_ALIGNMENT);
    };
    const auto asked = [this](size_t box) {
        return ui.MessageBoxes().size() > box &&
               ui.MessageBoxes()[box].text.find(U8(u8"保存されていないデータ: 路線")) != std::string::npos;
    };
    // The surface, after its own question (Yes: read anew).
    const auto readSurface = [&](int saveAnswer) {
        ui.ClearMessageBoxes();
        ui.AnswerMessageBoxes({IDYES, saveAnswer});
        EXPECT_EQ(ImportLandXmlFile(xml.c_str(), Choose(LANDXML_SURFACE), true), 0);
        ui.Pump();
        EXPECT_TRUE(asked(1));
    };
    holdAlignment();
    readSurface(IDCANCEL);
    EXPECT_EQ(g_RndCount, DEMO_POINTS);
    EXPECT_STREQ(g_IpPoints[1].name, "HELD");
    EXPECT_TRUE(ModifiedParts() & DATA_PART_ALIGNMENT);
    readSurface(IDNO);
    EXPECT_EQ(g_RndCount, SURFACE_POINTS);

    // The alignment, through the import.
    holdAlignment();
    const int32_t kind = g_ImportKind;
    g_ImportKind = IMPORT_KIND_LANDXML;
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDCANCEL});
    EXPECT_EQ(ImportSelectedFiles(nullptr, {CString(xml.c_str())}, {}, Choose(LANDXML_ALIGNMENT)), IMPORT_UNUSABLE);
    ui.Pump();
    EXPECT_TRUE(asked(0));
    EXPECT_EQ(g_IpCount, 2);
    EXPECT_STREQ(g_IpPoints[1].name, "HELD");
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDNO});
    ImportSelectedFiles(nullptr, {CString(xml.c_str())}, {}, Choose(LANDXML_ALIGNMENT));
    ui.Pump();
    EXPECT_TRUE(asked(0));
    EXPECT_EQ(g_IpCount, 5);
    g_ImportKind = kind;
}

// A surface read as the data set replaces the text flags read with the set:
// flags unsaved are asked about after the surface question; a save of them not
// made (its file dialog cancelled) keeps the data and the flags, No lets them
// go with the set.
TEST_F(LandXmlLoadTest, ASurfaceReadAsTheDataSetAsksAboutUnsavedTextFlags)
{
    const std::string demo = CopyDemo();
    ASSERT_TRUE(Start({demo.c_str()}));
    ASSERT_TRUE(ReopenDemo(demo));
    const std::string flags = data.File("flags.TFG");
    ASSERT_TRUE(WriteFileBytes(flags, "0,0,0,0\n1,2,3,50,1,1,Peak,\n"));
    ReadTextFlagFile(flags.c_str(), 0);
    ASSERT_EQ(g_TextFlagCount, 1);
    g_TextFlagsModified = true;
    // The surface read anew (Yes), then the answer to the flag question.
    const auto readSurface = [&](int flagAnswer) {
        ui.ClearMessageBoxes();
        ui.AnswerMessageBoxes({IDYES, flagAnswer});
        EXPECT_EQ(ImportLandXmlFile(xml.c_str(), Choose(LANDXML_SURFACE), true), 0);
        ui.Pump();
        ASSERT_EQ(ui.MessageBoxes().size(), 2u);
        EXPECT_EQ(ui.MessageBoxes()[1].text, U8(u8"追加、編集したテキストフラグデータを保存しますか？"));
    };
    ui.NextFileDialogCancel();
    readSurface(IDYES);
    EXPECT_EQ(g_RndCount, DEMO_POINTS);
    EXPECT_EQ(g_TextFlagCount, 1);
    EXPECT_TRUE(g_TextFlagsModified);

    readSurface(IDNO);
    EXPECT_EQ(g_RndCount, SURFACE_POINTS);
    EXPECT_EQ(g_TextFlagCount, 0);
    EXPECT_FALSE(g_TextFlagsModified);
}

// A change no part names goes with the data set the surface replaces: it is
// asked about as before an open, and Cancel keeps the data held.
TEST_F(LandXmlLoadTest, ASurfaceReadAsTheDataSetAsksAboutAChangeNoPartNames)
{
    const std::string demo = CopyDemo();
    ASSERT_TRUE(Start({demo.c_str()}));
    ASSERT_TRUE(ReopenDemo(demo));
    g_MainDoc->SetModifiedFlag(TRUE);
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDYES, IDCANCEL});
    EXPECT_EQ(ImportLandXmlFile(xml.c_str(), Choose(LANDXML_SURFACE), true), 0);
    ui.Pump();
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(ui.MessageBoxes()[1].text, U8(u8"site.RND への変更を保存しますか?"));
    EXPECT_EQ(g_RndCount, DEMO_POINTS);
    EXPECT_TRUE(g_MainDoc->IsModified());
    g_MainDoc->SetModifiedFlag(FALSE);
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
    // The alignment read from the XML is saved nowhere yet: asked about first (No reads on).
    ui.AnswerMessageBoxes({IDNO});
    Command(ID_ROUTE_READ);
    EXPECT_TRUE(treeOpened);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"保存されていないデータ: 路線")), std::string::npos);
    EXPECT_EQ(g_IpCount, 5);
}

// Documents with faults, each imported over the demo data set: what the file
// holds is loaded and what it does not hold is never made up; every point or
// face left out is told with the document, its lines and the reason, and a
// surface that cannot be loaded leaves the data set as it was.
TEST_F(LandXmlLoadTest, FaultyDocumentsTellTheLinesAndKeepTheData)
{
    // A TIN surface "s" of the given P and F elements, one element a line from line 3 on.
    auto surface = [](std::initializer_list<const char*> elements) {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LandXML version=\"1.2\"><Surfaces>"
                           "<Surface name=\"s\"><Definition surfType=\"TIN\"><Pnts>\n";
        for (const char* e : elements) {
            if (std::string(e).rfind("<F>", 0) == 0 && text.find("<Faces>") == std::string::npos)
                text += "</Pnts><Faces>";
            text += std::string(e) + "\n";
        }
        return text + "</Faces></Definition></Surface></Surfaces></LandXML>\n";
    };
    struct Case {
        const char* name;
        std::string text;
        int32_t kind;
        int32_t points;                   // afterwards; 0: the data set as it was
        std::vector<std::u8string> says;  // in the one notice; none: no notice
        bool loads;                       // a file was written (the surface question follows)
    };
    const Case cases[] = {
        {"sparse ids as large as an int32",
         surface({"<P id=\"2147483647\">0 0 1</P>", "<P id=\"5\">10 0 2</P>", "<P id=\"1000000\">0 10 3</P>",
                  "<F>2147483647 5 1000000</F>"}),
         LANDXML_SURFACE, 3, {}, true},
        {"ids and faces that are no points",
         surface({"<P id=\"1\">0 0 1</P>", "<P id=\"2\">10 0 2</P>", "<P id=\"3\">0 10 3</P>", "<P id=\"abc\">5 5 5</P>",
                  "<P id=\"12abc\">6 6 6</P>", "<P id=\"0\">7 7 7</P>", "<F>1 2 3</F>", "<F>1 2 99</F>",
                  "<F>1 2 x</F>"}),
         LANDXML_SURFACE, 3,
         {u8"site.xml\n面 \"s\" の一部を読み込みませんでした。", u8"id が 1 以上の整数でない点: 3（6, 7, 8 行目）",
          u8"面にない点を指すか数値でない三角形: 2（10, 11 行目）"},
         true},
        {"points with too few coordinates",
         surface({"<P id=\"1\">0 0 1</P>", "<P id=\"2\">10 0 2</P>", "<P id=\"3\">0 10 3</P>", "<P id=\"4\"></P>",
                  "<P id=\"5\">5</P>", "<P id=\"6\">5 6</P>", "<P id=\"7\">NaN 1 2</P>", "<F>1 2 3</F>",
                  "<F>4 5 6</F>"}),
         LANDXML_SURFACE, 3,
         {u8"座標がそろっていないか数値でない点: 4（6, 7, 8, 9 行目）", u8"三角形: 1（11 行目）"}, true},
        {"a number the point file cannot hold",
         surface({"<P id=\"1\">0 0 1</P>", "<P id=\"2\">1e12 0 2</P>", "<P id=\"3\">0 10 3</P>", "<F>1 2 3</F>"}),
         LANDXML_SURFACE, 0, {u8"数値が点ファイルの桁に収まらない点: 1（4 行目）"}, false},
        {"no face left", surface({"<P id=\"1\">0 0 1</P>", "<F>1 2 3</F>"}), LANDXML_SURFACE, 0,
         {u8"三角形: 1（4 行目）"}, false},
        {"points without elevation or coordinates",
         "<?xml version=\"1.0\"?>\n<LandXML><CgPoints name=\"c\">\n<CgPoint name=\"a\">1</CgPoint>\n"
         "<CgPoint name=\"b\">1 2</CgPoint>\n<CgPoint name=\"c\">1 2 3</CgPoint>\n</CgPoints></LandXML>\n",
         LANDXML_POINTS, DEMO_POINTS + 2,
         {u8"座標がそろっていないか数値でない点: 1（3 行目）", u8"標高がなく TIN に使わない点: 1（4 行目）"}, true},
    };
    const std::string demo = CopyDemo();
    ASSERT_TRUE(Start({demo.c_str()}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ReopenDemo(demo));
        const int32_t lines = g_TriLineCount;
        const stRndPoint first = g_RndPoints[1];
        ASSERT_TRUE(WriteFileBytes(xml, c.text));
        ui.ClearMessageBoxes();
        // The notice, then the surface question or "File io error.".
        std::vector<int> answers(c.says.empty() ? 0 : 1, IDOK);
        if (c.kind == LANDXML_SURFACE)
            answers.push_back(c.loads ? IDYES : IDOK);
        ui.AnswerMessageBoxes(answers);
        EXPECT_EQ(ImportLandXmlFile(xml.c_str(), Choose(c.kind), true), c.loads ? 0 : 2);
        ui.Pump();
        const std::vector<MessageBoxRecord>& boxes = ui.MessageBoxes();
        ASSERT_EQ(boxes.size(), answers.size());
        if (!c.says.empty())
            for (const std::u8string& part : c.says)
                EXPECT_NE(boxes[0].text.find(U8(part.c_str())), std::string::npos) << boxes[0].text;
        if (!c.loads)
            EXPECT_EQ(boxes.back().text, "File io error.");
        EXPECT_EQ(g_RndCount, c.points ? c.points : DEMO_POINTS);
        if (c.points == 0) {
            // Nothing of the data set changed.
            EXPECT_EQ(g_TriLineCount, lines);
            EXPECT_EQ(std::memcmp(&g_RndPoints[1], &first, sizeof(first)), 0);
        } else if (c.kind == LANDXML_SURFACE) {
            EXPECT_EQ(g_TriLineCount, 3);
            for (int32_t i = 1; i <= g_RndCount; ++i) EXPECT_NE(g_RndPoints[i].Z, 0.0) << i;
        } else {
            // The point without elevation is kept out of the TIN by its first flag.
            EXPECT_EQ(g_RndPoints[DEMO_POINTS + 1].flag1, 1);
            EXPECT_EQ(g_RndPoints[DEMO_POINTS + 2].Z, 3.0);
            EXPECT_EQ(g_RndPoints[DEMO_POINTS + 2].flag1, 0);
        }
    }
}

// Points read join the points held: a name shortened to fit the point file
// that meets the name of a point held is told with the document's line; the
// points are kept.
TEST_F(LandXmlLoadTest, ShortenedPointNamesThatMeetPointsHeldAreTold)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WriteFileBytes(xml, "<?xml version=\"1.0\"?>\n<LandXML><CgPoints name=\"c\">\n"
                                    "<CgPoint name=\"STATION-A12\">1 2 3</CgPoint>\n</CgPoints></LandXML>\n"));
    const int32_t before = g_RndCount;
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "the name held already" : "the name new");
        ui.ClearMessageBoxes();
        ui.AnswerMessageBoxes({IDOK});
        EXPECT_EQ(ImportLandXmlFile(xml.c_str(), Choose(LANDXML_POINTS), true), 0);
        ui.Pump();
        EXPECT_EQ(g_RndCount, before + (held ? 2 : 1));
        EXPECT_STREQ(g_RndPoints[g_RndCount].name, "STATIO12");
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        const std::string& text = ui.MessageBoxes()[0].text;
        EXPECT_NE(text.find(U8(u8"3 行目: STATION-A12 -> STATIO12")), std::string::npos) << text;
        EXPECT_EQ(text.find(U8(u8"ほかの点と同じ名前")) != std::string::npos, held) << text;
    }
}

// A surface read as the data set is named in the work folder, a name the user
// did not choose: a plain save there asks before it replaces a file of that
// name (No: the save dialog; its Cancel saves nothing), Yes writes over it and
// removes the contour files of that name, and a save after that does not ask again.
TEST_F(LandXmlLoadTest, SaveUnderTheMadeUpNameAsksBeforeReplacingAFile)
{
    ASSERT_TRUE(Start());
    const std::string earlier = std::string(g_WorkFolder) + "site.rnd";
    ASSERT_TRUE(WriteFileBytes(earlier, "earlier conversion\n"));
    const std::string contours = std::string(g_WorkFolder) + "site.CT1";
    ASSERT_TRUE(WriteFileBytes(contours, "contours of the earlier conversion"));
    ui.ClearMessageBoxes();
    EXPECT_EQ(ImportLandXmlFile(xml.c_str(), Choose(LANDXML_SURFACE), true), 0);
    ui.Pump();
    ASSERT_EQ(g_RndCount, SURFACE_POINTS);
    ExpectPlainSaveAsksBeforeReplacing(earlier, "earlier conversion\n");
    EXPECT_FALSE(std::filesystem::exists(contours));
}

// A surface read as the data set names it in the work folder, points read name
// it beside the LandXML file: a name longer than a path was cut to fit, another
// set's name (Clear data deleting that set's contour files). Such a name is
// refused, said in full, and nothing is read.
TEST_F(LandXmlLoadTest, ADataNameLongerThanAPathIsRefused)
{
    ASSERT_TRUE(Start());
    std::snprintf(g_DataFilePath, MAX_PATH, "%s", "kept.rnd");
    const std::string work = FolderForPathOf(data.Path(), MAX_PATH, "site.rnd") + "/";
    std::snprintf(g_WorkFolder, MAX_PATH, "%s", work.c_str());
    // The import refused, nothing read, the name kept, the name refused told whole.
    const auto refused = [&](int32_t kind, const std::string& name) {
        ui.ClearMessageBoxes();
        EXPECT_EQ(ImportLandXmlFile(xml.c_str(), Choose(kind), true), 2);
        ui.Pump();
        EXPECT_EQ(g_RndCount, 0);
        EXPECT_STREQ(g_DataFilePath, "kept.rnd");
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text.rfind(name + "\n", 0), 0u) << ui.MessageBoxes()[0].text.substr(4000);
    };
    refused(LANDXML_SURFACE, work + "site.rnd");

    // The points' name beside a LandXML file whose folder leaves no room for it.
    std::snprintf(g_WorkFolder, MAX_PATH, "%s/", data.Path().c_str());
    ASSERT_EQ(ImportLandXmlFile(xml.c_str(), Choose(LANDXML_POINTS), true), 0);
    ui.Pump();
    const std::string produced = std::string(g_DataFilePath).substr(data.Path().size() + 1);
    std::snprintf(g_DataFilePath, MAX_PATH, "%s", "kept.rnd");
    g_RndCount = 0;
    const std::string folder = FolderForPathOf(data.File("p"), MAX_PATH, produced) + "/";
    ASSERT_GT(produced.size(), std::string("s.xml").size()) << produced;
    const std::string deep = folder + "s.xml";
    ASSERT_TRUE(std::filesystem::copy_file(xml, deep));
    xml = deep;
    refused(LANDXML_POINTS, folder + Cp932ToUtf8(produced));
}
