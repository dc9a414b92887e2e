// CalcTin without windows: its messages and its question reach the message
// service (app/Report.h), and the answer given there decides the run.

#include "tin/Tin.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/Report.h"
#include "app/StartValues.h"
#include "tests/support/DocumentArrays.h"
#include "tests/tin/TinTestData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct stSaid {
    std::string text, caption;
    UINT type;
};

std::vector<stSaid> g_said;
int g_answer = IDOK;

int Record(HWND, const char* text, const char* caption, UINT type)
{
    g_said.push_back({text, caption, type});
    return g_answer;
}

class CalcTinReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDocumentArrays();
        ReportHandlers handlers;
        handlers.messageTo = Record;
        InstallReportHandlers(handlers);
        g_said.clear();
        g_TriEditMode = 0;
    }
    void TearDown() override
    {
        InstallReportHandlers({});
        FreeDocumentArrays();
    }
};

TEST_F(CalcTinReportTest, TheClosingMessageArrives)
{
    LoadDocument({{0, 0}, {0, 10}, {10, 0}}, {});
    PrepareOutline();
    CalcTin();
    EXPECT_EQ(g_TriValid, -1);
    ASSERT_EQ(g_said.size(), 1u);
    EXPECT_EQ(g_said[0].text, "三角網作成終了    0.00秒\n3 ライン");
    EXPECT_EQ(g_said[0].caption, "");
    EXPECT_EQ(g_said[0].type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL));
}

// A point at the X, Y of another is asked about; Yes and Cancel stop before any
// line is made, No makes the TIN.
TEST_F(CalcTinReportTest, TheAnswerToTheLeftOutQuestionDecides)
{
    struct Case {
        const char* name;
        int answer;
        int32_t valid;
    };
    const Case cases[] = {{"yes", IDYES, 0}, {"no", IDNO, -1}, {"cancel", IDCANCEL, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Site> sites = UniformSites(30, 1, 99, 5);
        sites.push_back(sites[3]);
        LoadDocument(SquareOutline(100), sites);
        PrepareOutline();
        g_said.clear();
        g_answer = c.answer;
        g_TriEditMode = TRI_EDIT_QUIET;
        CalcTin();
        g_answer = IDOK;
        EXPECT_EQ(g_TriValid, c.valid);
        ASSERT_EQ(g_said.size(), 1u);
        EXPECT_EQ(g_said[0].text.rfind("他の点と X, Y が同じ点が 1 点あります", 0), 0u) << g_said[0].text;
        EXPECT_EQ(g_said[0].type, static_cast<UINT>(MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION | MB_SYSTEMMODAL));
        EXPECT_EQ(g_PickPointA, 0);
    }
}

// An outline whose points all lie on one straight line encloses nothing: no TIN
// is made and the message says why, whatever the line's direction; one point
// off the line is enough for a TIN.
TEST_F(CalcTinReportTest, AnOutlineOnOneStraightLineMakesNoTinAndSaysSo)
{
    struct Case {
        const char* name;
        std::vector<Site> outline;
        int32_t valid;
    };
    const Case cases[] = {
        {"sloping line", {{0, 0}, {1, 2}, {2, 4}, {3, 6}, {4, 8}}, 0},
        {"north line, out and back", {{0, 5}, {10, 5}, {20, 5}, {15, 5}}, 0},
        {"east line", {{3, 0}, {3, 1}, {3, 2.5}}, 0},
        {"last point off the line", {{0, 0}, {1, 2}, {2, 4}, {3, 6}, {3, 9}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadDocument(c.outline, {});
        PrepareOutline();
        g_said.clear();
        CalcTin();
        EXPECT_EQ(g_TriValid, c.valid);
        ASSERT_EQ(g_said.size(), 1u);
        if (c.valid) continue;
        EXPECT_EQ(g_TriLineCount, 0);
        EXPECT_EQ(g_said[0].text, "外周の点がすべて一直線上にあるため、三角網を作成できません。\n"
                                  "一直線上にない点を外周に加えてください。");
    }
}

} // namespace
