// The progress window of the section and mesh calculations (dialog 2041): the
// two lines a calculation writes, the keys that cannot close it, and the scope
// that opens it once and closes what it opened. Headless, no frame.

#include "alignment/JdnInfo.h"

#include "platform/testkit/HeadlessUi.h"
#include "resources/ProgramResources.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class JdnInfoTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterTerravaResources(); }
    void TearDown() override
    {
        if (g_JdnInfoDlg) g_JdnInfoDlg->DestroyWindow();
    }
    DialogDriver Window() { return DialogDriver(ui, JdnInfoWindow()); }

    HeadlessUi ui;
};

} // namespace

TEST_F(JdnInfoTest, ShowsTheLinesTheCalculationWrites)
{
    {
        CJdnInfoScope info("Triangle mapping...");
        ASSERT_NE(g_JdnInfoDlg, nullptr);
        ui.Pump();
        DialogDriver w = Window();
        EXPECT_EQ(w.Caption(), "");
        EXPECT_EQ(w.Text(CJdnInfo::IDC_LINE1), "Triangle mapping...");
        EXPECT_EQ(w.Text(CJdnInfo::IDC_LINE2), "");
        SetJdnInfoLines(nullptr, "[     3]/[    10]");
        EXPECT_EQ(w.Text(CJdnInfo::IDC_LINE1), "Triangle mapping...");
        EXPECT_EQ(w.Text(CJdnInfo::IDC_LINE2), "[     3]/[    10]");
        SetJdnInfoLines("標高値[    12.500]", nullptr);
        EXPECT_EQ(w.Text(CJdnInfo::IDC_LINE1), U8(u8"標高値[    12.500]"));
        // The keyboard cannot close it.
        w.PressEnter();
        w.PressEscape();
        ui.Pump();
        EXPECT_NE(JdnInfoWindow(), nullptr);
    }
    EXPECT_EQ(g_JdnInfoDlg, nullptr);
    EXPECT_EQ(JdnInfoWindow(), nullptr);
}

TEST_F(JdnInfoTest, AScopeInsideAnotherSharesTheWindowAndLeavesItOpen)
{
    CJdnInfoScope outer("outer");
    const HWND window = JdnInfoWindow();
    {
        CJdnInfoScope inner("inner", "2");
        EXPECT_EQ(JdnInfoWindow(), window);
        EXPECT_STREQ(g_JdnInfoLine1, "inner");
    }
    EXPECT_EQ(JdnInfoWindow(), window);
    outer.Close();
    EXPECT_EQ(JdnInfoWindow(), nullptr);
    outer.Close();
}

TEST_F(JdnInfoTest, LongLinesAreCutOnACharacterBoundary)
{
    std::string line(JDN_INFO_LINE_BYTES - 2, 'a');
    line += "漢字";
    SetJdnInfoLines(line.c_str(), nullptr);
    EXPECT_EQ(std::string(g_JdnInfoLine1), std::string(JDN_INFO_LINE_BYTES - 2, 'a'));
}
