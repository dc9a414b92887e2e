// The totals' texts, and the document's volume run with its closing message,
// the copied totals and the saved volume file.

#include "mesh/MeshVolumeRun.h"
#include "mesh/MeshVolumeReport.h"

#include "platform/text/Cp932.h"
#include "tests/mesh/MeshTestSupport.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

namespace {

// A grid of 2 x 2 nodes 20 m apart (one cell), its nodes to be set by the test.
bool MakeTwoByTwoGrid()
{
    SetMeshFrame(0.0, 0.0, 0.0, 20.0, 20.0, 20.0, 20.0);
    g_MeshCols = g_MeshRows = 2;
    g_MeshCellCount = 4;
    return EnsureMeshCellRoom(MeshRecordsFor(4));
}

} // namespace

class MeshVolumeRunTest : public MeshDocTest {
protected:
    // One 20 m cell, its four corners at 10 m now and at planZ in the plan.
    void MakeOneCellMesh(double planZ)
    {
        ASSERT_TRUE(MakeTwoByTwoGrid());
        CMeshCellLock lock(g_MeshCellsMem);
        for (int i = 1; i <= 4; ++i) {
            lock.Get()[i].X = (i - 1) % 2 * 20.0;
            lock.Get()[i].Y = (i - 1) / 2 * 20.0;
            lock.Get()[i].Z = 10.0;
            lock.Get()[i].PlanZ = planZ;
            lock.Get()[i].ZFlag = lock.Get()[i].PlanFlag = 1;
        }
        g_MeshElevValid = 1;
    }
};

// The surplus or shortage line is the difference of the two lines above it as
// they are shown: cut and fill whose tenths round apart from their difference's
// give the difference of the shown tenths, and the word follows that difference.
TEST_F(MeshVolumeRunTest, TheRestIsTheDifferenceOfTheShownTotals)
{
    struct Case {
        double cut, fill;
        const char8_t* text;
    };
    const Case cases[] = {
        {10.04, 5.06, u8"　切土[10.0]\n　盛土[5.1]\n　残土[4.9]"},
        {5.06, 10.04, u8" 　切土[5.1]\n 　盛土[10.0]\n 不足土[4.9]"},
        {3.96, 4.04, u8" 　切土[4.0]\n 　盛土[4.0]\n 不足土[0.0]"},
        {4.06, 4.04, u8"　切土[4.1]\n　盛土[4.0]\n　残土[0.1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.text));
        EXPECT_EQ(Cp932ToUtf8(MeshVolumeClipboardText(c.cut, c.fill)), U8(c.text));
    }
}

TEST_F(MeshVolumeRunTest, TotalsTextsAndTheDocumentRun)
{
    EXPECT_EQ(Cp932ToUtf8(MeshVolumeClipboardText(12.0, 10.0)), U8(u8"　切土[12.0]\n　盛土[10.0]\n　残土[2.0]"));
    EXPECT_EQ(Cp932ToUtf8(MeshVolumeClipboardText(5.0, 5.0)), U8(u8" 　切土[5.0]\n 　盛土[5.0]\n 不足土[0.0]"));
    EXPECT_NE(Cp932ToUtf8(MeshVolumeTotalsText(1.0, 3.0)).find(U8(u8"不足土[2.0]\n計算結果を保存しますか？")), std::string::npos);
    // Cut and fill that are one sum of the same cells in another order differ by
    // rounding alone: they are equal, not a surplus of 0.0.
    const double cut = 0.1 + 0.2 + 0.7, fill = 0.7 + 0.2 + 0.1;
    ASSERT_GT(cut, fill);
    EXPECT_EQ(Cp932ToUtf8(MeshVolumeClipboardText(cut, fill)), U8(u8" 　切土[1.0]\n 　盛土[1.0]\n 不足土[0.0]"));

    MakeOneCellMesh(11.0);
    ui.AnswerMessageBoxes({IDNO});
    EXPECT_EQ(CalcMeshVolumeFourPointAverage(-1, 1), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Cp932ToUtf8(MeshVolumeTotalsText(0.0, 400.0))});
    EXPECT_EQ(Cp932ToUtf8(ui.ClipboardText()), U8(u8" 　切土[0.0]\n 　盛土[400.0]\n 不足土[400.0]"));
    EXPECT_EQ(g_MeshVolumeValid, 1);
    const std::vector<stMeshCell> cells = MeshCells(4);
    EXPECT_DOUBLE_EQ(cells[0].Fill, 400.0);
    EXPECT_DOUBLE_EQ(cells[3].Fill, 400.0);   // the grand total
    EXPECT_DOUBLE_EQ(cells[0].CentreX, 10.0);

    // Yes: the volume file is saved, then the plotting program is asked for; it is
    // not installed, so its launch names the failure and nothing else happens.
    ui.ClearMessageBoxes();
    const std::string mvo = dir.File("totals.MVO");
    ui.NextFileDialog({mvo});
    ui.AnswerMessageBoxes({IDYES, IDYES, IDOK});
    ReportMeshVolumeTotals(0.0, 400.0);
    EXPECT_FALSE(ReadFileBytes(mvo).empty());
    EXPECT_EQ(std::string(g_MeshVolFileName), mvo);
    const std::vector<std::string> texts = BoxTexts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1], U8(u8"作画しますか"));
    EXPECT_NE(texts[2].find("code"), std::string::npos);
}

TEST_F(MeshVolumeRunTest, SurfacesThatDoNotOverlapAreSaidWithTheTotals)
{
    // A 2 x 2 grid, 20 m cells. Where no node has both elevations the totals 0 and
    // 0 say nothing about the ground: the totals box says so first; the copied
    // totals stay the three lines. Equal surfaces give 0 and 0 without the note.
    struct Case {
        const char* name;
        int zFlags[4], planFlags[4];
        double planZ;
        bool noted;
    };
    const Case cases[] = {
        {"current only", {1, 1, 1, 1}, {0, 0, 0, 0}, 10.0, true},
        {"each surface on its own nodes", {1, 1, 0, 0}, {0, 0, 1, 1}, 10.0, true},
        {"equal surfaces", {1, 1, 1, 1}, {1, 1, 1, 1}, 10.0, false},
    };
    ASSERT_TRUE(MakeTwoByTwoGrid());
    const std::string totals = Cp932ToUtf8(MeshVolumeTotalsText(0.0, 0.0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            CMeshCellLock lock(g_MeshCellsMem);
            for (int i = 1; i <= 4; ++i) {
                stMeshCell& n = lock.Get()[i];
                n.X = (i - 1) % 2 * 20.0;
                n.Y = (i - 1) / 2 * 20.0;
                n.Z = 10.0;
                n.PlanZ = c.planZ;
                n.ZFlag = c.zFlags[i - 1];
                n.PlanFlag = c.planFlags[i - 1];
            }
        }
        g_MeshElevValid = 1;
        for (int32_t (*run)() : {+[] { return CalcMeshVolumeFourPointAverage(-1, 1); }, &CalcMeshVolumeOnePoint,
                                  &CalcMeshVolumeFourPointPrism}) {
            ui.ClearMessageBoxes();
            ui.AnswerMessageBoxes({IDNO});
            EXPECT_EQ(run(), 0);
            const std::vector<std::string> texts = BoxTexts();
            ASSERT_EQ(texts.size(), 1u);
            if (c.noted) {
                EXPECT_NE(texts[0].find(U8(u8"重なっていません")), std::string::npos) << texts[0];
                EXPECT_EQ(texts[0].substr(texts[0].size() - totals.size()), totals);
            } else {
                EXPECT_EQ(texts[0], totals);
            }
            EXPECT_EQ(Cp932ToUtf8(ui.ClipboardText()), U8(u8" 　切土[0.0]\n 　盛土[0.0]\n 不足土[0.0]"));
        }
    }
}

// The area run (for checking) puts each cell's area where a fill volume goes: its
// total is told and copied as the horizontal area, not as fill and shortage, and
// only shown: a volume file would give the areas back as fills, so no save is offered.
TEST_F(MeshVolumeRunTest, TheAreaRunTellsItsTotalAsAnArea)
{
    MakeOneCellMesh(12.5);
    ui.AnswerMessageBoxes({IDOK});
    EXPECT_EQ(CalcMeshVolumeFourPointAverage(1, 1), 0);
    const std::vector<std::string> texts = BoxTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], U8(u8"水平面積[ 400.0 ]\n\n(上記の内容はクリップボードにコピーされました。)"));
    EXPECT_EQ(ui.MessageBoxes()[0].type & MB_TYPEMASK, UINT{MB_OK});
    EXPECT_EQ(Cp932ToUtf8(ui.ClipboardText()), U8(u8"水平面積[ 400.0 ]"));
    EXPECT_DOUBLE_EQ(MeshCells(4)[0].Fill, 400.0);   // the area, where the volume goes
}

// Another program holds the clipboard: the totals are shown without the note
// that they were copied; the volume message still asks to save.
TEST_F(MeshVolumeRunTest, AClipboardThatCannotBeOpenedIsNotSaidToHoldTheTotals)
{
    ui.ClipboardSet("before");
    ui.AnswerMessageBoxes({IDNO, IDOK});
    ASSERT_TRUE(OpenClipboard(nullptr));
    ReportMeshVolumeTotals(0.0, 400.0);
    ReportMeshVolumeTotals(0.0, 400.0, true);
    CloseClipboard();
    const std::vector<std::string> texts = BoxTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], U8(u8" 　切土[0.0]\n 　盛土[400.0]\n 不足土[400.0]\n計算結果を保存しますか？"));
    EXPECT_EQ(texts[1], U8(u8"水平面積[ 400.0 ]"));
    EXPECT_EQ(ui.ClipboardText(), "before");
}
