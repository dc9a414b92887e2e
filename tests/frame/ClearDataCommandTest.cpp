// The clear-data command in the running program on the demo site with a TIN,
// contours and slice contours: what each choice of kinds empties, which files
// beside the data set go, and what stays; an import after everything went.

#include "tests/frame/ProgramFixture.h"

#include "frame/BirdsEye.h"
#include "contour/ContourState.h"
#include "contour/SliceContours.h"
#include "alignment/IpPoints.h"
#include "background/BackImage.h"
#include "mesh/MeshModel.h"
#include "sections/QdnSection.h"
#include "ui/DataClear.h"
#include "alignment/XyChangeDlg.h"
#include "app/UnsavedParts.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

namespace {

constexpr int BOX_TIN = 1145, BOX_POINTS = 1136, BOX_CONTOURS = 1111, BOX_SLICES = 1140;
constexpr int BUTTON_RUN = 1467, BUTTON_STOP = 1072;

struct ClearCase {
    const char* name;
    std::vector<int> boxes;              // clicked in this order
    int button;                          // run or stop
    int answer;                          // to the question about the saved files; 0: none asked
    std::set<std::string> filesGone;     // extensions beside the data set
    bool pointsGone, tinGone, contoursGone, slicesGone;
};

const ClearCase kCases[] = {
    // The saved contour files go only when the user says so; the contours held go either way.
    {"contours alone, saved files kept", {BOX_CONTOURS}, BUTTON_RUN, IDNO, {}, false, false, true, false},
    {"contours alone, saved files deleted", {BOX_CONTOURS}, BUTTON_RUN, IDYES, {".ct1", ".ct2"}, false, false, true,
     false},
    {"slice contours alone, saved files deleted", {BOX_SLICES}, BUTTON_RUN, IDYES, {".ct3", ".hlt"}, false, false,
     false, true},
    {"cancel on the question clears nothing", {BOX_POINTS, BOX_CONTOURS, BOX_SLICES}, BUTTON_RUN, IDCANCEL, {}, false,
     false, false, false},
    // The points empty the data path first; the contour files are still the ones asked about.
    {"points with both contour kinds", {BOX_POINTS, BOX_CONTOURS, BOX_SLICES}, BUTTON_RUN, IDYES,
     {".ct1", ".ct2", ".ct3", ".hlt"}, true, true, true, true},
    {"the TIN alone keeps the points and the name", {BOX_TIN}, BUTTON_RUN, 0, {}, false, true, false, false},
    {"run with no box ticked clears nothing", {}, BUTTON_RUN, 0, {}, false, false, false, false},
    {"stop clears nothing", {BOX_POINTS, BOX_CONTOURS}, BUTTON_STOP, 0, {}, false, false, false, false},
};

void PrintTo(const ClearCase& c, std::ostream* os) { *os << c.name; }

class ClearDataTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(Start({CopyDemo().c_str()}));
        Command(ID_TIN_CALC);
        ASSERT_GT(g_TriLineCount, 2);
        for (const char* ext : kExtensions) ASSERT_TRUE(WriteFileBytes(data.File(std::string("site") + ext), "x"));
        HoldContours();
        g_BirdsEyeAutoUpdate = -1;
        title = Title();
        ui.ClearMessageBoxes();
    }
    void TearDown() override
    {
        // What the cases left held goes: later tests start without it.
        g_ContourValid = 0;
        g_ShowContours = 0;
        g_BirdsEyeAutoUpdate = 0;
        ProgramTest::TearDown();
    }
    // Contours and one slice contour held, as if computed.
    void HoldContours()
    {
        g_ContourValid = -1;
        g_ShowContours = 1;
        ASSERT_TRUE(WriteFileBytes(g_ContourTempPath1, "work"));
        stSliceContourData contour;
        contour.points.resize(3);
        ASSERT_EQ(AppendSliceContour(contour), 0);
        g_SliceContourValid = -1;
        g_ShowSliceContours = 1;
    }
    static constexpr const char* kExtensions[] = {".ct1", ".ct2", ".ct3", ".hlt"};
    std::string title;
};

class ClearDataCommandTest : public ClearDataTest, public ::testing::WithParamInterface<ClearCase> {};

} // namespace

TEST_P(ClearDataCommandTest, ClearsTheTickedKindsOnly)
{
    const ClearCase& c = GetParam();
    const std::string dataPath = g_DataFilePath;
    ui.OnModal(CDataClear::IDD, [&c](DialogDriver& d) {
        for (int box : c.boxes) d.Click(box);
        d.Click(c.button);
    });
    const int32_t published = g_BirdsEyePublished.calls;
    if (c.answer) ui.AnswerMessageBoxes({c.answer});
    Command(ID_FILE_CLEAR_DATA);

    // The files kept are as they were, byte for byte.
    for (const char* ext : kExtensions) {
        const std::string file = data.File(std::string("site") + ext);
        if (c.filesGone.count(ext)) EXPECT_FALSE(std::filesystem::exists(file)) << ext;
        else EXPECT_EQ(ReadFileBytes(file), "x") << ext;
    }
    EXPECT_EQ(g_RndCount == 0, c.pointsGone);
    EXPECT_EQ(g_BndList[0] == 0, c.pointsGone);
    EXPECT_EQ(g_TriLineCount == 0, c.tinGone);
    EXPECT_EQ(g_TriValid == 0, c.tinGone);
    EXPECT_EQ(g_ContourValid == 0, c.contoursGone || c.pointsGone);
    EXPECT_EQ(g_ShowContours == 0, c.contoursGone);
    EXPECT_EQ(std::filesystem::exists(g_ContourTempPath1), !c.contoursGone);
    EXPECT_EQ(g_SliceContourValid == 0, c.slicesGone || c.pointsGone);
    EXPECT_EQ(SliceContoursExist(), !c.slicesGone);
    EXPECT_EQ(g_ShowSliceContours == 0, c.slicesGone);
    // Following the view in 3D ends with the TIN, and with a redraw's publish that no 3D program answers.
    EXPECT_EQ(g_BirdsEyeAutoUpdate == 0, c.tinGone || g_BirdsEyePublished.calls > published);

    if (c.pointsGone) {
        EXPECT_EQ(std::string(g_DataFilePath), "");
        EXPECT_NE(Title().find("No_Name"), std::string::npos);
        EXPECT_EQ(std::string(g_MainDoc->GetPathName()), workFolder.Path() + "/No_Name");
        EXPECT_FALSE(g_MainDoc->IsModified());
        EXPECT_EQ(g_DataModified, 0);
    } else {
        EXPECT_EQ(std::string(g_DataFilePath), dataPath);
        EXPECT_EQ(Title(), title);
        EXPECT_EQ(g_BndList[0], DEMO_OUTLINE);
    }
    // The question names the saved files of the ticked kinds, with No as the default.
    ASSERT_EQ(ui.MessageBoxes().size(), c.answer ? 1u : 0u);
    if (c.answer) {
        const MessageBoxRecord& box = ui.MessageBoxes()[0];
        EXPECT_EQ(box.type & (MB_TYPEMASK | MB_DEFMASK), static_cast<UINT>(MB_YESNOCANCEL | MB_DEFBUTTON2));
        const bool slices = std::count(c.boxes.begin(), c.boxes.end(), BOX_SLICES) > 0;
        const bool contours = std::count(c.boxes.begin(), c.boxes.end(), BOX_CONTOURS) > 0;
        for (const char* ext : kExtensions) {
            const bool slice = std::string(ext) == ".ct3" || std::string(ext) == ".hlt";
            EXPECT_EQ(box.text.find(data.File(std::string("site") + ext)) != std::string::npos,
                      slice ? slices : contours)
                << ext << " in " << box.text;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Choices, ClearDataCommandTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ClearCase>& info) {
                             return "Case" + std::to_string(info.index);
                         });

// A SIMA file opened as the document names the data set beside it. The saved
// files of the set it replaced, and those of another set of the new name, are
// none of the data's: neither the X/Y swap nor the clear-data question reaches them.
TEST_F(ClearDataTest, FilesOfOtherSetsAreLeftAloneAfterASimaOpen)
{
    const std::string sima = data.File("survey.sim");
    ASSERT_TRUE(WriteFileBytes(
        sima, "A00,\r\nA01,1,P1,100.0,200.0,4.0,\r\nA01,2,P2,101.0,201.0,5.0,\r\nA01,3,P3,100.0,201.0,6.0,\r\n"));
    for (const char* ext : kExtensions) ASSERT_TRUE(WriteFileBytes(data.File(std::string("survey") + ext), "y"));
    MarkUnmodified(DATA_PARTS_ALL);
    g_MainDoc->SetModifiedFlag(FALSE);
    ui.AnswerMessageBoxes({IDNO});   // points without a height are left out
    EXPECT_EQ(app.OpenDocumentFile(sima.c_str()), nullptr);
    ASSERT_EQ(g_RndCount, 3);
    EXPECT_EQ(std::string(g_DataFilePath), data.File("survey.RND"));
    EXPECT_EQ(std::string(g_DataName), "survey");

    HoldContours();
    ui.OnModal(CXY_chg::IDD, [](DialogDriver& d) {
        d.Click(CXY_chg::IDC_RANDOM);
        d.Click(BUTTON_RUN);
    });
    Command(ID_XY_SWAP);
    EXPECT_EQ(g_ContourValid, 0);

    HoldContours();
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDYES});   // a question, were one asked, would delete
    ui.OnModal(CDataClear::IDD, [](DialogDriver& d) {
        d.Click(BOX_CONTOURS);
        d.Click(BOX_SLICES);
        d.Click(BUTTON_RUN);
    });
    Command(ID_FILE_CLEAR_DATA);
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_EQ(g_ContourValid, 0);
    EXPECT_EQ(g_SliceContourValid, 0);
    for (const char* ext : kExtensions) {
        EXPECT_EQ(ReadFileBytes(data.File(std::string("site") + ext)), "x") << ext;
        EXPECT_EQ(ReadFileBytes(data.File(std::string("survey") + ext)), "y") << ext;
    }
}

TEST_F(ClearDataTest, EverythingTickedLeavesNothingHeld)
{
    g_MeshValid = 1;
    g_MeshElevValid = 1;
    g_IpCount = 3;
    g_IpPoints[2].x = 12.5;
    ASSERT_TRUE(WriteFileBytes(g_QdnTempPath, "sections"));
    g_MainImageBits = GlobalAlloc(GMEM_MOVEABLE, 64);
    g_MainImage.source = 1;
    g_ShowBackImage = 1;
    ASSERT_EQ(StoreMainImageInFreeSlot(), 0);           // the main image is held by slot 0 too
    g_BackImageBits[1] = GlobalAlloc(GMEM_MOVEABLE, 64);
    g_BackImages[1].source = 1;
    g_DxfVertexCount = 4;
    ui.OnModal(CDataClear::IDD, [](DialogDriver& d) {
        d.Click(1048);   // 全てチェック
        d.Click(BUTTON_RUN);
    });
    ui.AnswerMessageBoxes({IDYES});   // the saved contour files go too
    Command(ID_FILE_CLEAR_DATA);

    EXPECT_EQ(g_RndCount, 0);
    EXPECT_EQ(g_TriLineCount, 0);
    EXPECT_EQ(g_MeshValid, 0);
    EXPECT_EQ(g_MeshElevValid, 0);
    EXPECT_EQ(g_IpCount, 0);
    EXPECT_EQ(g_IpPoints[2].x, 0.0);
    EXPECT_FALSE(std::filesystem::exists(g_QdnTempPath));
    EXPECT_EQ(g_MainImageBits, nullptr);
    EXPECT_EQ(g_MainImage.source, 0);
    EXPECT_EQ(g_ShowBackImage, 0);
    for (HGLOBAL h : g_BackImageBits) EXPECT_EQ(h, nullptr);
    EXPECT_EQ(g_DxfVertexCount, 0);
    EXPECT_EQ(g_DxfVertices, nullptr);
    EXPECT_EQ(g_DxfVertexCapacity, 0);
    for (const char* ext : kExtensions) EXPECT_FALSE(std::filesystem::exists(data.File(std::string("site") + ext))) << ext;
    EXPECT_NE(Title().find("No_Name"), std::string::npos);
}

// A saved site reopened as a shaded surface hides its points. Cleared of
// everything, it leaves no stale cursor values in the status bar, and points
// read in afterwards are shown in a plan view.
TEST_F(ClearDataTest, AnImportAfterClearingEverythingShowsItsPoints)
{
    g_ShowRnd = 0;
    g_View3D = 1;
    UserInputMouse(g_MainView->m_hWnd, WM_MOUSEMOVE, 0, 60, 50);
    ui.RunIdle();
    const auto pane = [](int index) { return std::string(g_MainFrame->m_wndStatusBar.GetPaneText(index)); };
    ASSERT_NE(pane(1), "");
    ui.OnModal(CDataClear::IDD, [](DialogDriver& d) {
        d.Click(1048);   // 全てチェック
        d.Click(BUTTON_RUN);
    });
    ui.AnswerMessageBoxes({IDNO});   // the saved contour files stay
    Command(ID_FILE_CLEAR_DATA);
    UserInputMouse(g_MainView->m_hWnd, WM_MOUSEMOVE, 0, 70, 60);
    ui.RunIdle();
    for (int index : {1, 2, 5, 6}) EXPECT_EQ(pane(index), "") << index;

    std::string lines;
    for (int i = 0; i < 50; ++i) lines += std::to_string(-31000 - i) + ".5,-10400.25," + std::to_string(30 + i % 7) + "\n";
    const std::string file = data.File("survey.txt");
    ASSERT_TRUE(WriteFileBytes(file, lines));
    ImportTextFile(file);
    EXPECT_EQ(g_RndCount, 50);
    EXPECT_NE(g_ShowRnd, 0);
    EXPECT_EQ(g_View3D, 0);
    UserInputMouse(g_MainView->m_hWnd, WM_MOUSEMOVE, 0, 70, 60);
    ui.RunIdle();
    EXPECT_NE(pane(1), "");
}

// A new document, or points of a SIMA file opened, replace the ground the
// contours and slice contours were traced on: none of them stays to be shown or
// saved with the set that follows.
TEST_F(ClearDataTest, SliceContoursGoWithThePointsTheyWereTracedOn)
{
    for (const PointsReplaced how : {PointsReplaced::NewDocument, PointsReplaced::SimaFileOpened}) {
        SCOPED_TRACE(static_cast<int>(how));
        HoldContours();
        ReplacePoints(how, "");
        ui.ClearMessageBoxes();
        EXPECT_EQ(g_SliceContourValid, 0);
        EXPECT_EQ(g_ShowSliceContours, 0);
        EXPECT_EQ(g_SliceContourCount, 0);
        EXPECT_EQ(g_ContourValid, 0);
    }
}
