#pragma once
// The program as a user starts it, for tests: the application with its
// document, view and main frame, driven headless, with private program and
// data folders and the demo site to open.

#include "alignment/IpPoints.h"
#include "alignment/RouteSettings.h"
#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/FileHelpers.h"
#include "app/StartValues.h"
#include "app/TerravaApp.h"
#include "app/TerravaDoc.h"
#include "app/TerravaView.h"
#include "app/UnsavedParts.h"
#include "background/VectorRecords.h"
#include "contour/SliceContours.h"
#include "dxf/DxfStore.h"
#include "frame/MainFrm.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/kernel/Module.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/text/Cp932.h"
#include "resources/ProgramResources.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"
#include "ui/DataClear.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

constexpr int32_t DEMO_POINTS = 2946;
constexpr int32_t DEMO_OUTLINE = 48;

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        SetProgramFolderForTesting((programFolder.Path() + "/").c_str());
        // The work folder of an earlier run exists, as for a user who has
        // started the program before (a first start says it was set).
        std::snprintf(g_WorkFolder, MAX_PATH, "%s/", workFolder.Path().c_str());
        WriteWorkFolderFile();
        // The program starts without data, and with nothing unsaved.
        g_RndCount = 0;
        g_RndValid = 0;
        g_TriValid = 0;
        g_TriLineCount = 0;
        g_DataFilePath[0] = '\0';
        // Nor an alignment (the start reads the settings its file holds), nor
        // other alignments, which a new data set keeps.
        g_IpCount = 0;
        g_RsnStationCount = 0;
        g_OtherIpCount = 0;
        g_OtherRsnStationCount = 0;
        // The name the alignment save offers is the program's own, not one an
        // earlier test read or saved.
        std::snprintf(g_DefaultSaveName, sizeof(g_DefaultSaveName), "%s", "No_Name");
        RestoreModifiedState({});
        // What an earlier test left counts as read: no question asks about it
        // (the drawing tool keeps its own mark beside the drawing part's).
        MarkUnmodified(DATA_PARTS_ALL);
        g_VectorDataUnsaved = 0;
    }
    void TearDown() override
    {
        if (app.m_pMainWnd && IsWindow(app.m_pMainWnd->m_hWnd)) app.m_pMainWnd->DestroyWindow();
        app.m_pMainWnd = nullptr;
        SetProgramFolderForTesting(nullptr);
        // The slice contours' block outlives a data set (its room is kept for
        // the next): freed here, so that no later test starts with one.
        ClearSliceContourData(nullptr);
        if (g_SliceContourMem) GlobalFree(g_SliceContourMem);
        g_SliceContourMem = nullptr;
        g_SliceContourCapacity = 0;
    }
    // Starts the program with these arguments; what it said at start-up is kept.
    bool Start(std::vector<CString> arguments = {})
    {
        app.SetArguments(std::move(arguments));
        const bool started = app.InitInstance();
        ui.Pump();
        return started;
    }
    // The demo site copied into the data folder under name (".RND" and ".BND").
    std::string CopyDemo(const std::string& name = "site")
    {
        std::filesystem::copy_file(SampleFilePath("demo_site.RND"), data.File(name + ".RND"));
        std::filesystem::copy_file(SampleFilePath("demo_site.BND"), data.File(name + ".BND"));
        return data.File(name + ".RND");
    }
    // A background drawing of one line over the first two points.
    void AddDrawing()
    {
        ASSERT_EQ(ResizeDxfVertexArray(8), 0);
        auto* v = static_cast<stDxfVertex*>(GlobalLock(g_DxfVertices));
        for (int k = 1; k <= 2; ++k) {
            v[k] = stDxfVertex{};
            v[k].kind = k == 1 ? DXF_KIND_FIRST : DXF_KIND_CONTINUE;
            v[k].X = v[k].origX = g_RndPoints[k].X;
            v[k].Y = v[k].origY = g_RndPoints[k].Y;
        }
        GlobalUnlock(g_DxfVertices);
        g_DxfVertexCount = 2;
    }
    void Command(UINT id)
    {
        app.m_pMainWnd->SendMessage(WM_COMMAND, id);
        ui.Pump();
    }
    // The point import command (データ読込) on a text file of "X,Y,Z" lines.
    void ImportTextFile(const std::string& file)
    {
        ui.OnModal(117, [&](DialogDriver& d) {
            d.Select(2442, 0);   // テキスト ファイル
            ui.NextFileDialog({file});
            d.Click(2125);
        });
        ui.AnswerMessageBoxes({IDOK});   // the layout note of a text file
        Command(ID_DATA_IMPORT);
    }
    // The data set is named path, a name the program made up, and a file there
    // holds held: a plain save asks before it replaces the file, No gives the
    // save dialog (its Cancel saves nothing), Yes writes over the file, and the
    // save after that asks nothing.
    void ExpectPlainSaveAsksBeforeReplacing(const std::string& path, const std::string& held)
    {
        ASSERT_EQ(std::string(g_MainDoc->GetPathName().GetString()), path);
        ASSERT_EQ(ReadFileBytes(path), held);
        ui.ClearMessageBoxes();
        ui.AnswerMessageBoxes({IDNO});
        ui.NextFileDialogCancel();
        const size_t dialogs = ui.FileDialogs().size();
        EXPECT_FALSE(g_MainDoc->DoFileSave());
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"は既にあります。")), std::string::npos);
        EXPECT_EQ(ui.FileDialogs().size(), dialogs + 1);
        EXPECT_EQ(ReadFileBytes(path), held);

        ui.ClearMessageBoxes();
        ui.AnswerMessageBoxes({IDYES});
        EXPECT_TRUE(g_MainDoc->DoFileSave());
        EXPECT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_NE(ReadFileBytes(path), held);
        ui.ClearMessageBoxes();
        EXPECT_TRUE(g_MainDoc->DoFileSave());
        EXPECT_TRUE(ui.MessageBoxes().empty());
    }
    // The ways the points held give way to others, answering No to every
    // question (nothing is saved): another point file opened, a new document,
    // the points cleared (データクリアー), a SIMA file of three points opened.
    // The viewer snapshot is that of otherFile (".VEW" in place of ".RND"),
    // written by WriteSnapshotBeside while its points were held.
    enum class PointsReplaced { OtherFileOpened, ViewerSnapshotOpened, NewDocument, PointsCleared, SimaFileOpened };
    static constexpr PointsReplaced ALL_POINT_REPLACEMENTS[] = {
        PointsReplaced::OtherFileOpened, PointsReplaced::ViewerSnapshotOpened, PointsReplaced::NewDocument,
        PointsReplaced::PointsCleared, PointsReplaced::SimaFileOpened};
    static std::string SnapshotBeside(const std::string& rnd) { return rnd.substr(0, rnd.size() - 4) + ".VEW"; }
    // Up to most points in use (in the TIN) that are no outline corner, in order.
    static std::vector<int32_t> PointsInsideOutline(size_t most)
    {
        std::vector<int32_t> inside;
        for (int32_t k = 1; k <= g_RndCount && inside.size() < most; ++k) {
            const stRndPoint& p = g_RndPoints[k];
            if (p.flag1 == 0 && p.flag2 == 0 && !(p.state & RND_STATE_OUTLINE)) inside.push_back(k);
        }
        return inside;
    }
    void WriteSnapshotBeside(const std::string& rnd) { ASSERT_TRUE(WriteVewFileWhole(SnapshotBeside(rnd).c_str())); }
    void ReplacePoints(PointsReplaced how, const std::string& otherFile)
    {
        ui.AnswerMessageBoxes({IDNO, IDNO, IDNO});
        switch (how) {
        case PointsReplaced::OtherFileOpened: EXPECT_NE(app.OpenDocumentFile(otherFile.c_str()), nullptr); break;
        case PointsReplaced::ViewerSnapshotOpened:
            EXPECT_NE(app.OpenDocumentFile(SnapshotBeside(otherFile).c_str()), nullptr);
            break;
        case PointsReplaced::NewDocument: Command(ID_FILE_NEW); break;
        case PointsReplaced::PointsCleared:
            ui.OnModal(CDataClear::IDD, [](DialogDriver& d) {
                d.Click(1136);   // the points
                d.Click(1467);   // run
            });
            Command(ID_FILE_CLEAR_DATA);
            break;
        case PointsReplaced::SimaFileOpened: {
            const std::string sima = data.File("survey.sim");
            ASSERT_TRUE(WriteFileBytes(sima, "A00,\r\nA01,1,P1,100.0,200.0,4.0,\r\nA01,2,P2,101.0,201.0,5.0,\r\n"
                                             "A01,3,P3,100.0,201.0,6.0,\r\n"));
            app.OpenDocumentFile(sima.c_str());   // the points are read; the document takes a name of its own
            EXPECT_EQ(g_RndCount, 3);
            break;
        }
        }
        ui.Pump();
    }
    std::string Title() const
    {
        char text[512];
        GetWindowText(app.m_pMainWnd->m_hWnd, text, sizeof(text));
        return Cp932ToUtf8(text);
    }

    HeadlessUi ui;
    CTerravaApp app;
    TestTempDir programFolder;
    TestTempDir workFolder;
    TestTempDir data;
};

