// A SIMA file opened as the document through the import command, over points
// already loaded: replaced only with the points it gave, after the question on
// points without a height.

#include "tests/exchange/ImportSupport.h"

#include "app/DocumentFiles.h"
#include "platform/fs/Path.h"
#include "platform/fs/SaveSet.h"
#include "tests/support/Utf8.h"

#include <string>
#include <vector>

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

// A SIMA file opened over a set with a TIN leaves no TIN: a save of the new
// set beside the old one's files takes the old .TRI away rather than keeping
// it (its lines name other points) or writing an empty one in its place.
TEST_F(ImportTest, SimaOpenedOverATinSavesWithoutATin)
{
    LoadTestPoints({{7, 7, 7, "OLD"}, {8, 7, 7, "OLD2"}, {7, 8, 7, "OLD3"}});
    g_TriValid = -1;
    g_TriLineCount = 3;
    ui.AnswerMessageBoxes({IDYES});
    const std::string sima = File("site.SIM", "A01,1,P1,100.000,200.000,10.000,\r\n");
    const std::string tri = File("site.TRI", "old TIN of other points");
    ASSERT_EQ(OpenSimaPoints(sima.c_str()), IMPORT_DONE);
    std::snprintf(g_DataFilePath, sizeof(g_DataFilePath), "%s", dir.File("site.RND").c_str());
    CSaveSet set;
    EXPECT_EQ(WriteTriFile(set), -1);
    ASSERT_TRUE(set.Commit());
    EXPECT_FALSE(PathFileExists(tri.c_str()));
}
