// Viewer data sets opened in the viewer, headless: the snapshot with its
// companions through the document and through ファイル > Vistolaデータを開く,
// the colouring and legends chosen by the display file, a snapshot that cannot
// be read, and the folder the main program writes for viewer-only colleagues
// opened with the same points, TIN, flags, contours and colouring.

#include "tests/viewer/ViewerProgramFixture.h"

#include "alignment/IpPoints.h"
#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/Feedback.h"
#include "app/FileHelpers.h"
#include "app/StartValues.h"
#include "app/TerravaDoc.h"
#include "app/ViewerFolderCommand.h"
#include "contour/CdfFile.h"
#include "contour/ContourFiles.h"
#include "contour/ContourState.h"
#include "contour/ElevColorParams.h"
#include "platform/fs/Path.h"
#include "platform/fs/FileStream.h"
#include "platform/kernel/Module.h"
#include "platform/testkit/HeadlessUi.h"
#include "render/ViewState.h"
#include "resources/ProgramResources.h"
#include "sections/SectionState.h"
#include "tests/support/ActingFeedback.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"
#include "tools/TextFlags.h"
#include "ui/ElevLegends.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Timer messages 299 (the request to end) that the 3D program's window received.
int g_EndRequests = 0;
LRESULT CALLBACK BirdsEyeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == 299) ++g_EndRequests;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

constexpr UINT ID_VIEWER_OPEN = 33087;     // ﾌｧｲﾙ > Vistolaデータを開く of menu 157

class ViewerDataTest : public ViewerProgramTest {
protected:
    void SetUp() override
    {
        ViewerProgramTest::SetUp();
        g_TextFlagCount = 0;
    }
    void TearDown() override
    {
        g_TextFlagCount = 0;
        g_ContourValid = 0;
        ViewerProgramTest::TearDown();
    }
    // A snapshot of the points held (and their TIN when there is one) as data/<name>.VEW.
    std::string WriteSnapshot(const std::string& name)
    {
        const std::string path = data.File(name + ".VEW");
        EXPECT_EQ(WriteVewFile(kfopen(path.c_str(), "wb"), path.c_str()), 0);
        return path;
    }
    // The demo site's points (with a TIN when asked) loaded before the program starts.
    void LoadDemoPoints(bool withTin, const std::string& name = "base")
    {
        std::snprintf(g_DataFilePath, sizeof(g_DataFilePath), "%s", CopyDemo(name).c_str());
        ASSERT_EQ(LoadRndDocument(), -1);
        if (!withTin) return;
        // Three triangles over the first four points are TIN enough for the colouring.
        const int32_t lines[][4] = {{1, 2, 0, 3}, {2, 3, 0, 1}, {3, 1, 0, 2}};
        g_TriLineCount = 0;
        for (const auto& l : lines) {
            stTriLine& t = g_TriLines[++g_TriLineCount];
            t = stTriLine{};
            t.start = l[0];
            t.end = l[1];
            t.left = l[2];
            t.right = l[3];
        }
        g_TriValid = 1;
    }};

} // namespace

TEST_F(ViewerDataTest, WithoutDisplayFileTheSnapshotChoosesViewAndColouring)
{
    struct Case {
        const char* name;
        bool tin;
        int32_t view3D, showTri, showRnd, showElevColor, scheme;
    };
    const Case cases[] = {
        // A TIN: the 3D view, coloured in the bird's-eye scheme, points and lines hidden.
        {"TIN", true, 1, 0, 0, 1, 2},
        // Points only: the points are shown again after the 3D view hid them.
        {"points only", false, 1, 0, 1, 0, 0},
    };
    ASSERT_TRUE(Start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDocumentArrays();
        g_TriValid = 0;
        LoadDemoPoints(c.tin, c.name);
        const std::string vew = WriteSnapshot(c.name[0] == 'T' ? "tin" : "points");
        ResetDocumentArrays();
        g_RndValid = g_TriValid = 0;
        g_ShowRnd = 0;
        ASSERT_NE(app.OpenDocumentFile(vew.c_str()), nullptr);
        EXPECT_EQ(g_RndCount, 2946);
        EXPECT_EQ(std::string(g_DataFilePath), vew);
        EXPECT_EQ(g_View3D, c.view3D);
        EXPECT_EQ(g_ShowTri, c.showTri);
        EXPECT_EQ(g_ShowRnd, c.showRnd);
        EXPECT_EQ(g_ShowElevColor, c.showElevColor);
        EXPECT_EQ(g_ElevColorParams.ColorScheme, c.scheme);
        EXPECT_EQ(g_ElevColorParams.PlannedOnly, 0);
        // The bird's-eye scheme has no stripe legend.
        EXPECT_EQ(g_StripeDisp, nullptr);
    }
}

TEST_F(ViewerDataTest, TheDisplayFileOpensItsLegendsAndTheNextSetClosesThem)
{
    LoadDemoPoints(true);
    const std::string first = WriteSnapshot("first");
    const std::string second = WriteSnapshot("second");
    // Stripe legend: colour-map mode 0 with the colouring on; slope legend: mode 3, shading by slope.
    ASSERT_TRUE(WriteFileBytes(data.File("first.CDF"), "d001, 0\r\nv012, 1\r\n"));
    ASSERT_TRUE(WriteFileBytes(data.File("second.CDF"), "d001, 3\r\nd013, 0\r\nv012, 1\r\n"));
    ResetDocumentArrays();
    g_RndValid = g_TriValid = 0;
    ASSERT_TRUE(Start({first.c_str()}));
    EXPECT_EQ(g_ShowElevColor, 1);
    EXPECT_EQ(g_ElevColorParams.ColorScheme, 0);
    ASSERT_NE(g_StripeDisp, nullptr);
    EXPECT_EQ(g_SlopeDisp, nullptr);
    HWND stripe = g_StripeDisp->m_hWnd;

    ASSERT_NE(app.OpenDocumentFile(second.c_str()), nullptr);
    EXPECT_FALSE(IsWindow(stripe));
    EXPECT_EQ(g_ElevColorParams.ColorScheme, 3);
    EXPECT_NE(g_SlopeDisp, nullptr);
}

TEST_F(ViewerDataTest, AnUnreadableSnapshotIsSaidAndTheDataStay)
{
    LoadDemoPoints(false);
    const std::string good = WriteSnapshot("good");
    const std::string bytes = ReadFileBytes(good);
    ResetDocumentArrays();
    g_RndValid = 0;
    ASSERT_TRUE(Start({good.c_str()}));
    ASSERT_EQ(g_RndCount, 2946);
    g_TextFlagCount = 1;
    std::snprintf(g_TextFlags[1].label, sizeof(g_TextFlags[1].label), "kept");

    // Cut inside the points; and a file that is not there.
    ASSERT_TRUE(WriteFileBytes(data.File("cut.VEW"), bytes.substr(0, bytes.size() / 3)));
    for (const std::string& bad : {data.File("cut.VEW"), data.File("gone.VEW")}) {
        SCOPED_TRACE(bad);
        ui.ClearMessageBoxes();
        ui.NextFileDialog({bad});
        Command(ID_VIEWER_OPEN);
        EXPECT_FALSE(ui.MessageBoxes().empty());
        EXPECT_EQ(g_RndCount, 2946);
        EXPECT_EQ(g_TextFlagCount, 1);
        EXPECT_EQ(std::string(g_DataFilePath), good);
        // Every message names the file, the one not there too.
        for (const std::string& text : ui.MessageBoxTexts()) EXPECT_EQ(text.find(bad), 0u) << text;
        const std::vector<std::string> texts = ui.MessageBoxTexts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), bad + U8(u8"\nVistolaファイルが読み込みできません")),
                  texts.end());
    }
}

// A snapshot written over in place (not renamed into place) between the
// reader's checking pass and its reading pass: what the reading pass meets is
// checked as the first pass checks it, so a coordinate that is no number or a
// TIN kind other than the one checked is refused and said, never held; the
// points, TIN and outline shown before stay as they were.
TEST_F(ViewerDataTest, ASnapshotWrittenOverWhileItIsReadIsNeverHeldUnchecked)
{
    LoadDemoPoints(true);
    g_TriFlag = 0;
    ASSERT_GT(g_BndList[0], 2);
    const std::string path = WriteSnapshot("changing");
    const std::string first = ReadFileBytes(path);
    // What is held differs from the file, so that a part of it read in shows.
    for (int32_t i = 1; i <= g_RndCount; ++i) g_RndPoints[i].X += 1.0;
    const auto held = [] {
        const auto bytes = [](const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); };
        const int32_t counts[] = {g_RndCount, g_RndValid, g_TriLineCount, g_TriValid, g_TriFlag};
        return bytes(counts, sizeof(counts)) + bytes(g_RndPoints, sizeof(stRndPoint) * (g_RndCount + 2)) +
               bytes(g_TriLines, sizeof(stTriLine) * (g_TriLineCount + 2)) +
               bytes(g_BndList, sizeof(int32_t) * (g_BndList[0] + 2));
    };
    const std::string before = held();
    const size_t lines = 4 + 40 * static_cast<size_t>(g_RndCount);   // the TIN header
    struct Case {
        const char* what;
        std::function<void(std::string&)> change;
    };
    const Case cases[] = {
        {"a coordinate that is no number",
         [](std::string& b) {
             const double nan = std::nan("");
             std::memcpy(&b[4 + 40 * 4 + RND_NAME_BYTES], &nan, sizeof nan);
         }},
        {"another TIN kind", [lines](std::string& b) { b[lines + 4] = 1; }},
    };
    CActingFeedbackScope acting;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteFileBytes(path, first));
        std::string second = first;
        c.change(second);
        acting.At(first.size(), [&] { ASSERT_TRUE(WriteFileBytes(path, second)); });
        ui.ClearMessageBoxes();
        const int read = ReadVewFile(path.c_str());
        EXPECT_TRUE(acting.Acted()) << "the file was written over between the passes";
        EXPECT_EQ(read, -1);
        EXPECT_EQ(ui.MessageBoxes().size(), 1u);
        for (int32_t i = 1; i <= g_RndCount; ++i) ASSERT_TRUE(std::isfinite(g_RndPoints[i].X)) << i;
        EXPECT_EQ(g_TriFlag, 0);
        EXPECT_TRUE(held() == before) << "the points, TIN or outline held before changed";
    }
}

TEST_F(ViewerDataTest, TheOpenCommandAsksInTheWorkFolderAndReplacesTheData)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    ASSERT_EQ(g_RndCount, 2946);
    // A small snapshot of three points, with text flags beside it.
    ResetDocumentArrays();
    LoadTestPoints({{0, 0, 1, "A"}, {10, 0, 2, "B"}, {0, 10, 3, "C"}});
    g_RndValid = 1;
    const std::string vew = WriteSnapshot("three");
    ASSERT_TRUE(WriteFileBytes(data.File("three.TFG"), ""));
    ResetDocumentArrays();
    ASSERT_NE(app.OpenDocumentFile(CopyDemo("again").c_str()), nullptr);
    g_RsnStationCount = 3;

    // Cancel keeps everything.
    ui.NextFileDialogCancel();
    Command(ID_VIEWER_OPEN);
    ASSERT_EQ(ui.FileDialogs().size(), 1u);
    EXPECT_EQ(ui.FileDialogs()[0].title, "Vistola Files");
    EXPECT_EQ(ui.FileDialogs()[0].initialDir, std::string(g_WorkFolder));
    EXPECT_TRUE(ui.FileDialogs()[0].open);
    EXPECT_EQ(g_RndCount, 2946);

    // Unsaved changes are offered for saving; cancelling the question keeps them.
    CDocument* doc = static_cast<CFrameWnd*>(app.m_pMainWnd)->GetActiveDocument();
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag(TRUE);
    ui.NextFileDialog({vew});
    ui.AnswerMessageBoxes({IDCANCEL});
    Command(ID_VIEWER_OPEN);
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(g_RndCount, 2946);
    EXPECT_TRUE(doc->IsModified());

    const std::string held = ReadFileBytes(data.File("again.RND"));
    ui.NextFileDialog({vew});
    ui.AnswerMessageBoxes({IDNO});
    Command(ID_VIEWER_OPEN);
    EXPECT_EQ(g_RndCount, 3);
    EXPECT_EQ(g_RsnStationCount, 0);
    EXPECT_EQ(std::string(g_DataName), "three");
    EXPECT_EQ(g_ShowRnd, 1);
    // The snapshot is the document now: a save asks for a name and never
    // writes the three points over the file held before.
    EXPECT_EQ(std::string(doc->GetPathName()), vew);
    EXPECT_FALSE(doc->IsModified());
    doc->SetModifiedFlag(TRUE);
    ui.NextFileDialogCancel();
    Command(ID_FILE_SAVE);
    EXPECT_EQ(ReadFileBytes(data.File("again.RND")), held);
    EXPECT_EQ(ui.FileDialogs().back().defaultExt, "RND");
}

TEST_F(ViewerDataTest, AFolderWrittenForViewerColleaguesOpensAsItWasWritten)
{
    // The data set in the program as its user left it: points, a TIN, text
    // flags, contours and a colouring of its own.
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    Command(ID_TIN_CALC);
    ASSERT_TRUE(g_TriValid);
    ASSERT_GT(g_TriLineCount, 1000);
    g_TextFlagCount = 2;
    for (int k = 1; k <= 2; ++k) {
        stTextFlag& f = g_TextFlags[k];
        f = stTextFlag{};
        std::snprintf(f.label, sizeof(f.label), "旗%d", k);
        f.x = g_RndPoints[k * 10].X;
        f.y = g_RndPoints[k * 10].Y;
        f.z = g_RndPoints[k * 10].Z;
        f.leader = 30;
        f.color = k;
        f.size = 2;
    }
    {
        CContourWorkFiles files;
        const double leading[CONTOUR_LEADING_RECORDS] = {0, 0, 1, 5};
        ASSERT_TRUE(files.Open(g_ContourTempPath1, g_ContourTempPath2, false, leading));
        const double xs[] = {g_RndPoints[1].X, g_RndPoints[2].X, g_RndPoints[3].X};
        const double ys[] = {g_RndPoints[1].Y, g_RndPoints[2].Y, g_RndPoints[3].Y};
        files.WritePart(CONTOUR_CODE_STRAIGHT, 12.0, xs, ys, 3);
        ASSERT_TRUE(files.Close());
    }
    g_ContourValid = 1;
    g_ElevColorParams.ColorScheme = 1;
    g_ShowElevColor = 1;
    g_ShowRnd = 1;

    const std::string points(reinterpret_cast<const char*>(&g_RndPoints[1]), sizeof(stRndPoint) * g_RndCount);
    const std::string tin(reinterpret_cast<const char*>(&g_TriLines[1]), sizeof(stTriLine) * g_TriLineCount);
    const std::string contours1 = ReadFileBytes(g_ContourTempPath1), contours2 = ReadFileBytes(g_ContourTempPath2);
    const std::string display = FormatCdfText();
    const int32_t pointCount = g_RndCount, lineCount = g_TriLineCount;

    stViewerFolderParts parts;
    parts.textFlags = parts.contours = true;
    const stViewerFolderResult folder = WriteViewerFolder(parts);
    ASSERT_TRUE(folder.created);
    EXPECT_EQ(folder.failed.size(), 1u) << "only the viewer program, which is not here";

    // Everything of the data set gone, then the folder's snapshot opened.
    ResetDocumentArrays();
    g_RndValid = g_TriValid = 0;
    g_TextFlagCount = 0;
    g_ContourValid = 0;
    g_ShowElevColor = 0;
    g_ElevColorParams.ColorScheme = 0;
    std::remove(g_ContourTempPath1);
    std::remove(g_ContourTempPath2);
    ui.AnswerMessageBoxes({IDNO});   // the TIN made here is not saved
    ASSERT_NE(app.OpenDocumentFile((folder.folder + "site.vew").c_str()), nullptr);

    ASSERT_EQ(g_RndCount, pointCount);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&g_RndPoints[1]), sizeof(stRndPoint) * g_RndCount), points);
    ASSERT_EQ(g_TriLineCount, lineCount);
    EXPECT_TRUE(g_TriValid);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&g_TriLines[1]), sizeof(stTriLine) * g_TriLineCount), tin);
    ASSERT_EQ(g_TextFlagCount, 2);
    for (int k = 1; k <= 2; ++k) {
        SCOPED_TRACE(k);
        const stTextFlag& f = g_TextFlags[k];
        EXPECT_EQ(std::string(f.label), std::string("旗") + std::to_string(k));
        EXPECT_NEAR(f.x, g_RndPoints[k * 10].X, 1e-3);
        EXPECT_NEAR(f.y, g_RndPoints[k * 10].Y, 1e-3);
        EXPECT_EQ(f.color, k);
        EXPECT_EQ(f.size, 2);
    }
    EXPECT_TRUE(g_ContourValid);
    EXPECT_EQ(ReadFileBytes(g_ContourTempPath1), contours1);
    EXPECT_EQ(ReadFileBytes(g_ContourTempPath2), contours2);
    EXPECT_EQ(g_ShowElevColor, 1);
    EXPECT_EQ(g_ElevColorParams.ColorScheme, 1);
    EXPECT_EQ(FormatCdfText(), display);
}

// The alignment written into the folder is a copy for colleagues: the user's own
// alignment files still lack the edit, so the program still holds it as unsaved
// and its data set's files are not taken for the folder's.
TEST_F(ViewerDataTest, AFolderWithTheAlignmentLeavesTheEditedAlignmentUnsaved)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    for (const char* ext : {".ALG", ".RSN", ".YSO", ".RUT", ".ODN", ".JDN", ".QDN"})
        std::filesystem::copy_file(TestDataPath("alignment", (std::string("golden/set") + ext).c_str()),
                                   data.File(std::string("set") + ext));
    ASSERT_TRUE(g_MainDoc->OnOpenDocument(data.File("set.ALG").c_str()));
    ui.Pump();
    ui.ClearMessageBoxes();
    const std::string before = ReadFileBytes(data.File("set.ALG"));
    const double x = g_IpPoints[2].x;
    g_IpPoints[2].x += 1.0;
    MarkModified(DATA_PART_ALIGNMENT);
    const CString documentPath = g_MainDoc->GetPathName();
    const std::string dataPath = g_DataFilePath;

    stViewerFolderParts parts;
    parts.alignment = true;
    const stViewerFolderResult folder = WriteViewerFolder(parts);
    ASSERT_TRUE(folder.created);
    EXPECT_TRUE(PathFileExists((folder.folder + "site.alg").c_str()));
    EXPECT_NE(ModifiedParts() & DATA_PART_ALIGNMENT, 0u) << "the edit is in no file of the user's";
    EXPECT_EQ(ReadFileBytes(data.File("set.ALG")), before);
    EXPECT_EQ(g_MainDoc->GetPathName(), documentPath);
    EXPECT_EQ(std::string(g_DataFilePath), dataPath);
    // The edit taken back and the alignment let go.
    g_IpPoints[2].x = x;
    MarkUnmodified(DATA_PARTS_ALIGNMENT_SET);
    DropAlignmentForNewData();
}

TEST_F(ViewerDataTest, TheRunning3DProgramIsAskedToEndByASnapshotThatWasRead)
{
    static const bool registered = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = BirdsEyeProc;
        wc.lpszClassName = "TOLV8_95";
        return RegisterClass(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    LoadDemoPoints(false);
    const std::string withPoints = WriteSnapshot("points");
    ASSERT_TRUE(WriteFileBytes(data.File("cut.VEW"), ReadFileBytes(withPoints).substr(0, 100)));
    ResetDocumentArrays();
    g_RndValid = 0;
    ASSERT_TRUE(Start());
    HWND birdsEye = CreateWindowEx(0, "TOLV8_95", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(birdsEye, nullptr);
    g_EndRequests = 0;
    EXPECT_EQ(app.OpenDocumentFile(data.File("cut.VEW").c_str()), nullptr);
    EXPECT_EQ(g_EndRequests, 0);
    ASSERT_NE(app.OpenDocumentFile(withPoints.c_str()), nullptr);
    EXPECT_EQ(g_RndCount, 2946);
    EXPECT_EQ(g_EndRequests, 1);
    DestroyWindow(birdsEye);
}
