// Point files through the import command over points already loaded: the
// worker's message on the lines left out, and a SIMA file opened as the document.

#include "tests/exchange/ImportSupport.h"

#include "tests/support/Utf8.h"

#include <string>
#include <vector>

// Through the worker, over points already loaded: the values the file holds,
// or the lines left out with their reasons and first line numbers in the
// message; a file that gives no point leaves the points as they were.
TEST_F(ImportTest, WorkerTellsWhichLinesWereLeftOutAndWhy)
{
    struct Point {
        double x, y, z;
        const char* name;
    };
    struct Case {
        const char* name;
        std::string text;
        int32_t readZeroZ;
        std::vector<Point> points;
        std::vector<std::u8string> says;   // parts of the message; none: no message
    };
    const Case cases[] = {
        {"quotes, a heading and exponents",
         "\"X\",\"Y\",\"Z\",\"Name\"\n\"-31502.500\",\"12.5\",\"35.000\",\"P1\"\n1.25e1,2,3,\"A,B\"\n", 0,
         {{-31502.5, 12.5, 35, "P1"}, {12.5, 2, 3, "A,B"}},
         {u8"の 1 行は読み込みませんでした", u8"見出しの行: 1 行（1 行目）"}},
        {"numbers that are not whole fields", "1,2,3\n1e400,2,3\n1,2,35.0.1\n12abc,2,3\n", 0, {{1, 2, 3, ""}},
         {u8"数値でない欄のある行: 2 行（3, 4 行目）", u8"有限でないか範囲を超える数値のある行: 1 行（2 行目）"}},
        {"empty fields keep their place", "10,20,30\n-31502.500,,35.000\n,,35.000\n", 0, {{10, 20, 30, ""}},
         {u8"X・Y の空いた行: 2 行（2, 3 行目）"}},
        {"double-byte names after blanks and tabs", "1 2 3 点1\n4\t5\t6\tソ表\n", 0,
         {{1, 2, 3, "点1"}, {4, 5, 6, "ソ表"}}, {}},
        {"X and Y only", "1,2\n3,4\n5,6\n7,8\n9,10\n11,12\n", 0, {},
         {u8"から点を読み込めませんでした（6 行）", u8"標高が 0 か空の行", u8"6 行（1, 2, 3, 4, 5 … 行目）"}},
        {"X and Y only, heights of 0 read", "1,2\n", 1, {{1, 2, 0, ""}}, {}},
        {"empty file", "", 0, {}, {u8"には点がありませんでした"}},
        {"quote not closed", "1,2,3,\"A\n", 0, {}, {u8"引用符 \" の閉じていない行: 1 行（1 行目）"}},
    };
    g_ImportKind = IMPORT_KIND_TEXT;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDocumentArrays();
        LoadTestPoints({{7, 7, 7, "OLD"}});
        ui.ClearMessageBoxes();
        g_ImportReadZeroZ = static_cast<uint8_t>(c.readZeroZ);
        const std::string path = File("case.csv", c.text);
        ui.AnswerMessageBoxes({IDOK});
        EXPECT_EQ(ImportSelectedFiles(nullptr, {path}, {}), IMPORT_DONE);
        ASSERT_EQ(g_RndCount, 1 + static_cast<int32_t>(c.points.size()));
        EXPECT_EQ(Name(1), "OLD");
        EXPECT_EQ(g_RndPoints[1].X, 7.0);
        for (size_t i = 0; i < c.points.size(); ++i) {
            const stRndPoint& got = g_RndPoints[2 + i];
            EXPECT_EQ(got.X, c.points[i].x);
            EXPECT_EQ(got.Y, c.points[i].y);
            EXPECT_EQ(got.Z, c.points[i].z);
            EXPECT_EQ(Name(static_cast<int32_t>(2 + i)), c.points[i].name);
        }
        ExpectEndMark();
        if (c.says.empty()) {
            EXPECT_TRUE(ui.MessageBoxes().empty());
            continue;
        }
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        const std::string& text = ui.MessageBoxes()[0].text;
        EXPECT_NE(text.find("case.csv"), std::string::npos) << text;
        for (const std::u8string& part : c.says) EXPECT_NE(text.find(U8(part.c_str())), std::string::npos) << text;
    }
    g_ImportReadZeroZ = 0;
}

// A SIMA file opened as the document replaces the points and the TIN only with
// the points it gave; one that gives none leaves the document as it was.
TEST_F(ImportTest, SimaOpenedAsTheDocumentReplacesOnlyWithPoints)
{
    struct Case {
        const char* name;
        std::string text;
        int answer;                      // to "read points without a height?"
        std::vector<std::string> names;  // the points afterwards
        const char8_t* says;             // part of the message; null: none
    };
    const Case cases[] = {
        {"points", "A01,1,P1,100.000,200.000,10.000,\r\nA01,2,P2,101.000,201.000,,\r\n", IDYES, {"P1", "P2"}, nullptr},
        {"no point line", "A01,1,P1,100.000,200.000,,,\r\n", IDNO, {"OLD"}, u8"カンマが3つ続く行: 1 行（1 行目）"},
        {"heights not read", "A01,2,P2,101.000,201.000,,\r\n", IDNO, {"OLD"}, u8"標高が 0 か空の行"},
        {"numbers with letters", "A01,1,P1,100.0x,200.000,1,\r\n", IDYES, {"OLD"}, u8"数値でない欄のある行"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDocumentArrays();
        LoadTestPoints({{7, 7, 7, "OLD"}});
        g_TriLineCount = 1;
        g_DataModified = 0;
        ui.ClearMessageBoxes();
        if (c.says)
            ui.AnswerMessageBoxes({c.answer, IDOK});
        else
            ui.AnswerMessageBoxes({c.answer});
        const std::string path = File("site.SIM", c.text);
        const bool replaced = c.names.front() != "OLD";
        EXPECT_EQ(OpenSimaPoints(path.c_str()), replaced ? IMPORT_DONE : IMPORT_UNUSABLE);
        ASSERT_EQ(g_RndCount, static_cast<int32_t>(c.names.size()));
        for (int32_t i = 1; i <= g_RndCount; ++i) EXPECT_EQ(Name(i), c.names[static_cast<size_t>(i - 1)]);
        ExpectEndMark();
        EXPECT_EQ(g_TriLineCount, replaced ? 0 : 1);
        EXPECT_EQ(g_DataModified != 0, replaced);
        ASSERT_EQ(ui.MessageBoxes().size(), c.says ? 2u : 1u);
        if (!c.says) continue;
        EXPECT_NE(ui.MessageBoxes()[1].text.find("site.SIM"), std::string::npos);
        EXPECT_NE(ui.MessageBoxes()[1].text.find(U8(c.says)), std::string::npos) << ui.MessageBoxes()[1].text;
    }
    g_TriLineCount = 0;
}
