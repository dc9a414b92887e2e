// The point table on the clipboard: the round trip with double-byte names,
// the text file offered when the clipboard cannot take the table, and a paste
// the array cannot hold.

#include "points/PointTable.h"
#include "points/PointTableClipboard.h"

#include "app/StartValues.h"
#include "platform/fs/FsTestSwitches.h"
#include "platform/kernel/TestSwitches.h"
#include "platform/testkit/HeadlessUi.h"
#include "resources/ProgramResources.h"
#include "tests/points/compute/PrintfTableLine.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/TestFrame.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A clock that moves 60 ms each time it is read, so that every step of a copy
// is a progress step; it notes whether the main frame was ever disabled.
class StepClock : public IClock {
public:
    explicit StepClock(CWnd* frame) : m_frame(frame) {}
    uint64_t NowMs() override
    {
        if (m_frame && !m_frame->IsWindowEnabled()) frameDisabled = true;
        return m_ms += 60;
    }
    int64_t UnixMs() override { return 0; }
    void Sleep(DWORD ms) override { m_ms += ms; }
    bool frameDisabled = false;

private:
    CWnd* m_frame;
    uint64_t m_ms = 0;
};

class PointTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDocumentArrays(5000, 100);
        g_RndValid = 0;
        g_DataModified = 0;
    }
    void TearDown() override
    {
        SetClock(&ui.clock);
        FreeDocumentArrays();
        g_RndCount = 0;
        g_RndValid = 0;
    }
    HeadlessUi ui;
    CTestFrame frame{ui};
};

} // namespace

TEST_F(PointTableTest, CopiesTheTableAndPastesItBack)
{
    // 1000 points with double-byte names, some negative and large values.
    std::vector<stRndPoint> original;
    for (int i = 1; i <= 1000; ++i) {
        stRndPoint& p = g_RndPoints[i];
        ClearRndPoint(&p);
        p.X = -35000.0 + i * 12.3456789;
        p.Y = 12345.678 - i * 0.0017;
        p.Z = i % 7 == 0 ? -1.2344 : 100.0 + i / 3.0;
        std::snprintf(p.name, sizeof(p.name), "測点%03d", i % 1000);
        original.push_back(p);
    }
    g_RndCount = 1000;
    WriteRndEndRecord(g_RndPoints, 1000);
    g_RndValid = -1;

    StepClock clock(frame.frame);
    SetClock(&clock);
    CopyPointTable(frame.frame->m_hWnd);
    SetClock(&ui.clock);
    EXPECT_TRUE(clock.frameDisabled);
    EXPECT_TRUE(frame.frame->IsWindowEnabled());
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"クリップボードにコピーしました"));
    EXPECT_EQ(ui.MessageBoxes()[0].caption, U8(u8"コピー終了"));

    // The text: heading, then one line per point as printf writes it; CP932 as iconv reads it.
    const std::string text = ui.ClipboardText();
    std::string expected = PointTableHeading();
    for (int i = 1; i <= 1000; ++i) expected += PrintfLine(i, original[static_cast<size_t>(i - 1)]);
    EXPECT_EQ(text, expected);
    EXPECT_LE(text.size(), PointTableHeading().size() + 1000u * 63u);
    TestTempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File("table.txt"), text));
    const std::string check = "iconv -f CP932 -t UTF-8 '" + dir.File("table.txt") + "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(check.c_str()), 0);

    // Into an empty document: the same points to three decimals, with their names.
    g_RndCount = 0;
    g_RndValid = 0;
    WriteRndEndRecord(g_RndPoints, 0);
    EXPECT_EQ(PastePointTable(nullptr), 1000);
    ASSERT_EQ(g_RndCount, 1000);
    EXPECT_NE(g_RndValid, 0);
    EXPECT_EQ(g_DataModified, -1);
    for (int i = 1; i <= 1000; ++i) {
        const stRndPoint& a = original[static_cast<size_t>(i - 1)];
        const stRndPoint& b = g_RndPoints[i];
        constexpr double HALF_UNIT = 0.0005 + 1e-9;   // three decimals kept
        ASSERT_NEAR(b.X, a.X, HALF_UNIT) << i;
        ASSERT_NEAR(b.Y, a.Y, HALF_UNIT) << i;
        ASSERT_NEAR(b.Z, a.Z, HALF_UNIT) << i;
        ASSERT_STREQ(b.name, a.name) << i;
    }
    EXPECT_EQ(g_RndPoints[1001].clipCode, RND_END_MARK);
}

TEST_F(PointTableTest, TenPointsGiveTheLineLayout)
{
    std::vector<stTestPoint> points;
    for (int i = 1; i <= 10; ++i) points.push_back({i * 1.5, -i * 2.25, i * 0.125, "NAME"});
    LoadTestPoints(points);
    g_RndValid = -1;
    EXPECT_EQ(PointTableLineReserve(10), 63);
    CopyPointTable(nullptr);
    const std::string text = ui.ClipboardText();
    const size_t first = PointTableHeading().size();
    EXPECT_EQ(text.substr(first, text.find('\n', first) + 1 - first), "   1\t       1.500\t      -2.250\t       0.125\tNAME\n");
}

TEST_F(PointTableTest, NothingToCopyWithoutPoints)
{
    g_RndCount = 3;
    g_RndValid = 0;
    CopyPointTable(nullptr);
    g_RndCount = 0;
    g_RndValid = -1;
    CopyPointTable(nullptr);
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_TRUE(ui.ClipboardText().empty());
}

TEST_F(PointTableTest, ATableTheClipboardCannotTakeGoesToAFile)
{
    LoadTestPoints({{1, 2, 3, "A"}, {4, 5, 6, "B"}});
    g_RndValid = -1;
    TestTempDir dir;
    const std::string path = dir.File("points.TXT");
    FailNextGlobalAllocations(1);
    ui.AnswerMessageBoxes({IDYES});
    ui.NextFileDialog({path});
    CopyPointTable(frame.frame->m_hWnd);
    FailNextGlobalAllocations(0);
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"クリップボードの上限に達した為、コピーできませんでした。\nファイルに保存しますか ?"));
    EXPECT_NE(ui.MessageBoxes()[1].text.find(U8(u8"に保存されました。")), std::string::npos);
    ASSERT_EQ(ui.FileDialogs().size(), 1u);
    EXPECT_TRUE(frame.frame->IsWindowEnabled());
    std::string expected = PointTableHeading() + PrintfLine(1, g_RndPoints[1]) + PrintfLine(2, g_RndPoints[2]);
    std::string crlf;
    for (char ch : expected) {
        if (ch == '\n') crlf += '\r';
        crlf += ch;
    }
    EXPECT_EQ(ReadFileBytes(path), crlf);

    // A disk that fills while the table is written: said, and the file there before stays whole.
    ui.ClearMessageBoxes();
    FailNextGlobalAllocations(1);
    ui.AnswerMessageBoxes({IDYES});
    ui.NextFileDialog({path});
    SimulateDiskFullAfterBytes(20);
    CopyPointTable(frame.frame->m_hWnd);
    SimulateDiskFull(false);
    FailNextGlobalAllocations(0);
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(ui.MessageBoxes()[1].text.find(U8(u8"に保存されました。")), std::string::npos);
    EXPECT_EQ(ReadFileBytes(path), crlf);
}

TEST_F(PointTableTest, PasteFailuresAddNothing)
{
    LoadTestPoints({{1, 2, 3, "A"}});
    // No text on the clipboard.
    EXPECT_EQ(PastePointTable(nullptr), -1);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"クリップボードにデータがありません"));

    // A line with a number that is no number: nothing is pasted, the line is named.
    {
        const std::string bad = "1\t2\t3\tA\n4\t5abc\t6\tB\n";
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bad.size() + 1);
        std::memcpy(GlobalLock(block), bad.c_str(), bad.size() + 1);
        GlobalUnlock(block);
        SetClipboardData(CF_TEXT, block);
        CloseClipboard();
        ui.ClearMessageBoxes();
        EXPECT_EQ(PastePointTable(nullptr), -1);
        EXPECT_EQ(g_RndCount, 1);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"クリップボードのテキストは貼り付けませんでした。\n2 行目: 数値になっていません"));
    }

    // More points than the array can grow to hold: none of them is counted.
    std::string text;
    for (int i = 0; i < 6000; ++i) text += "1\t2\t3\tX\n";
    const std::vector<stRndPoint> points = ParsePointTableText(text.c_str(), text.size());
    ASSERT_EQ(points.size(), 6000u);
    FailNextGlobalAllocations(1);
    EXPECT_EQ(AppendPastedPoints(points), -1);
    FailNextGlobalAllocations(0);
    EXPECT_EQ(g_RndCount, 1);
    EXPECT_EQ(g_DataModified, 0);
    EXPECT_EQ(ui.MessageBoxes().back().text, U8(u8"ランダムデータのメモリ確保に失敗しました。"));
    EXPECT_EQ(g_RndPoints[2].clipCode, RND_END_MARK);
}
