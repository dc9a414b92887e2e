// The ".TFG" text-flag file: the written bytes, a round trip, hand-made lines
// read as the table expects them, the 5000-flag limit and a missing file. No
// window; the limit message goes through the headless message boxes.

#include "background/ImageColors.h"
#include "platform/fs/FileStream.h"
#include "platform/testkit/HeadlessUi.h"
#include "resources/ProgramResources.h"
#include "tests/support/NumberPlaces.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"
#include "tools/TextFlags.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr int DEFAULT_SIZES[] = {14, 14, 17, 20};

stTextFlag& AddFlag(double x, double y, double z, const char* label, const char* link = "")
{
    stTextFlag& f = g_TextFlags[++g_TextFlagCount];
    f = stTextFlag{};
    f.x = x, f.y = y, f.z = z;
    f.leader = TEXT_FLAG_DEFAULT_LEADER;
    f.size = 1;
    f.color = 1;
    SetTextFlagLabel(f, label);
    SetTextFlagLink(f, link);
    return f;
}

class TextFlagFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        Reset();
    }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        g_TextFlagCount = 0;
        g_ShowTextFlags = 0;
        std::memcpy(g_TextFlagSizes, DEFAULT_SIZES, sizeof DEFAULT_SIZES);
        SetPaletteBgr(PAL_TEXT_FLAG, 0xFFFFFF);
        SetPaletteBgr(PAL_TEXT_FLAG + 1, 0x00FFFF);
        SetPaletteBgr(PAL_TEXT_FLAG + 2, 0xFFFF00);
        SetPaletteBgr(PAL_TEXT_FLAG + 3, 0xFF00FF);
    }
    // Reads bytes written to a scratch file, replacing the table.
    void ReadBytes(const std::string& bytes, int32_t append = 0)
    {
        ASSERT_TRUE(WriteFileBytes(dir.File("t.TFG"), bytes));
        ReadTextFlagFile(dir.File("t.TFG").c_str(), append);
    }
    std::string Written()
    {
        FILE* fp = kfopen(dir.File("out.TFG").c_str(), "wt");
        EXPECT_NE(fp, nullptr);
        EXPECT_EQ(WriteTextFlagFile(fp), 0);
        return ReadFileBytes(dir.File("out.TFG"));
    }
    HeadlessUi ui;
    TestTempDir dir;
};

} // namespace

TEST_F(TextFlagFileTest, WritesTheGoldenFileAndReadsItBack)
{
    AddFlag(10.5, 20.25, 3, "山頂", "report.pdf").size = 2;
    stTextFlag& second = AddFlag(-1.0004, 2.0006, 0, "A,B");   // the comma is kept as "，"
    second.leader = 80, second.color = 4;
    AddFlag(1e6 / 3, 0, -2.5, "");
    g_TextFlagSizes[3] = 30;
    SetPaletteBgr(PAL_TEXT_FLAG + 1, 0x102030);   // red 0x10, green 0x20, blue 0x30

    FILE* fp = kfopen(dir.File("golden.TFG").c_str(), "wt");
    ASSERT_NE(fp, nullptr);
    ASSERT_EQ(WriteTextFlagFile(fp), 0);
    ExpectGoldenFile(dir.File("golden.TFG"), TestDataPath("tools", "three_flags.TFG"));

    Reset();
    ReadTextFlagFile(dir.File("golden.TFG").c_str(), 0);
    ASSERT_EQ(g_TextFlagCount, 3);
    EXPECT_EQ(g_ShowTextFlags, 1);
    EXPECT_EQ(g_TextFlagSizes[3], 30);
    EXPECT_EQ(PaletteBgr(PAL_TEXT_FLAG + 1), 0x102030u);
    EXPECT_STREQ(g_TextFlags[1].label, "山頂");
    EXPECT_STREQ(g_TextFlags[1].link, "report.pdf");
    EXPECT_EQ(g_TextFlags[1].size, 2);
    EXPECT_STREQ(g_TextFlags[2].label, "A，B");
    EXPECT_STREQ(g_TextFlags[2].link, "");
    EXPECT_DOUBLE_EQ(g_TextFlags[2].x, -1.0);   // three decimals
    EXPECT_DOUBLE_EQ(g_TextFlags[2].y, 2.001);
    EXPECT_EQ(g_TextFlags[2].leader, 80);
    EXPECT_EQ(g_TextFlags[2].color, 4);
    EXPECT_DOUBLE_EQ(g_TextFlags[3].x, 333333.333);
    EXPECT_STREQ(g_TextFlags[3].label, "");

    // Written again, the file is the same byte for byte.
    EXPECT_EQ(Written(), ReadFileBytes(dir.File("golden.TFG")));
}

TEST_F(TextFlagFileTest, HandMadeLines)
{
    const std::string longLabel(TEXT_FLAG_LABEL_MAX, 'a');
    std::string dbcsLabel(TEXT_FLAG_LABEL_MAX - 2 * 64, 'b');   // then double-byte characters to byte 257
    for (int i = 0; i < 64; ++i) dbcsLabel += "山";
    struct Case {
        const char* name;
        std::string line;
        double x, y, z;
        int leader, size, color;
        std::string label, link;
    };
    const Case cases[] = {
        {"eight fields", "10.5,20.25,3,50,2,4,Peak,report.pdf", 10.5, 20.25, 3, 50, 2, 4, "Peak", "report.pdf"},
        {"empty seventh field", "1,2,3,60,3,2,,a.pdf", 1, 2, 3, 60, 3, 2, "", "a.pdf"},
        {"seven fields", "1,2,3,60,3,2,Label", 1, 2, 3, 60, 3, 2, "Label", ""},
        {"comma in a hand-made label", "1,2,3,60,3,2,A,B", 1, 2, 3, 60, 3, 2, "A", "B"},
        {"three fields take the defaults", "7,8,9", 7, 8, 9, TEXT_FLAG_DEFAULT_LEADER, 1, 1, "", ""},
        {"blanks before numbers", " 5, 6, 7, 40 , 2,1,L", 5, 6, 7, 40, 2, 1, "L", ""},
        {"the longest label, the longest link", "1,2,3,4,1,1," + longLabel + "," + std::string(261, 'c'), 1, 2, 3,
         4, 1, 1, longLabel, std::string(261, 'c')},
        {"the longest label of double-byte characters", "1,2,3,4,1,1," + dbcsLabel, 1, 2, 3, 4, 1, 1, dbcsLabel, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* end : {"\n", ""}) {   // with and without a final line feed
            ReadBytes("16777215,65535,65280,16711935 *14 *17 *20\n" + c.line + end);
            ASSERT_EQ(g_TextFlagCount, 1);
            const stTextFlag& f = g_TextFlags[1];
            EXPECT_DOUBLE_EQ(f.x, c.x);
            EXPECT_DOUBLE_EQ(f.y, c.y);
            EXPECT_DOUBLE_EQ(f.z, c.z);
            EXPECT_EQ(f.leader, c.leader);
            EXPECT_EQ(f.size, c.size);
            EXPECT_EQ(f.color, c.color);
            EXPECT_EQ(std::string(f.label), c.label);
            EXPECT_EQ(std::string(f.link), c.link);
        }
    }
}

TEST_F(TextFlagFileTest, EveryNumberIsReadWholeOrTheFileRefused)
{
    const std::string header = "255,65280,16711680,0 *      14 *      17 *      20\n";
    const std::string sound = header + "10.500,20.250,3.000,50,2,4,Peak,report.pdf\n1,2,3,60,1,1,,\n";
    stReaderProbe probe;
    probe.path = dir.File("t.TFG");
    probe.readSound = [&] {
        ReadTextFlagFile(probe.path.c_str(), 0);
        ASSERT_EQ(g_TextFlagCount, 2);
    };
    // Appended, so that a refused file shows that the table stays.
    probe.read = [&] {
        ReadTextFlagFile(probe.path.c_str(), 1);
        return ui.MessageBoxes().empty();
    };
    probe.document = [] {
        std::string s(reinterpret_cast<const char*>(g_TextFlags), sizeof(stTextFlag) * (g_TextFlagCount + 1));
        for (int i = 0; i < TEXT_FLAG_COLORS; ++i) s += std::to_string(PaletteBgr(PAL_TEXT_FLAG + i)) + ",";
        for (int32_t h : g_TextFlagSizes) s += std::to_string(h) + ",";
        return s;
    };
    probe.messages = [this] {
        std::vector<std::string> texts;
        for (const MessageBoxRecord& box : ui.MessageBoxes()) texts.push_back(box.text);
        return texts;
    };
    probe.clearMessages = [this] { ui.ClearMessageBoxes(); };
    CheckNumberPlaces(probe, sound,
                      {{"colour 1", 1, 0, 0, true},
                       {"colour 2 (left off: kept)", 1, 1, 0, true, false, true},
                       {"colour 3 (left off: kept)", 1, 2, 0, true, false, true},
                       {"small height", 1, 23, 30, true},
                       {"medium height", 1, 33, 40, true},
                       {"large height", 1, 43, 50, true},
                       {"X", 2, 0, 0},
                       {"Y", 2, 1, 0},
                       {"Z", 2, 2, 0},
                       {"leader (left off: 50)", 2, 3, 0, true, false, true},
                       {"size class (left off: 1)", 2, 4, 0, true, false, true},
                       {"colour index (left off: 1)", 2, 5, 0, true, false, true}});
    // The format has no closing line: a file cut short holds the lines there
    // are (a last line without its line feed is one the format allows).
    CheckCuts(probe, sound, {{CUT_MID_LINE, ""}, {CUT_BETWEEN_RECORDS, ""}, {CUT_EMPTY, "ファイルが空です。"}});
    // Heights and colours outside what they can be, a fifth colour, a field past the link.
    const std::string range = NumberFaultText(NUMBER_OUT_OF_RANGE);
    ExpectReadOrRefused(probe, sound, "255,0,0,0 *9\n", 1, range);
    ExpectReadOrRefused(probe, sound, "16777216,0,0,0\n", 1, range);
    ExpectReadOrRefused(probe, sound, "1,2,3,4,5 *14\n", 1, MANY_FIELDS_TEXT);
    ExpectReadOrRefused(probe, sound, header + "1,2,3,4,1,1,L,a.pdf,b\n", 2, MANY_FIELDS_TEXT);
    ExpectReadOrRefused(probe, sound, header + "1,2,3,4,1,1,L," + std::string(2100, 'k') + "\n", 2,
                        LINE_TOO_LONG_TEXT);
    // A link longer than the record holds: cut, it would name another file.
    ExpectReadOrRefused(probe, sound, header + "1,2,3,4,1,1,L," + std::string(262, 'k') + ".pdf\n", 2,
                        TEXT_FLAG_LINK_TOO_LONG_TEXT);
    // A label longer than the record holds: cut, the flag would say less than the file.
    ExpectReadOrRefused(probe, sound, header + "1,2,3,4,1,1," + std::string(258, 'a') + ",a.pdf\n", 2,
                        TEXT_FLAG_LABEL_TOO_LONG_TEXT);
    ExpectReadOrRefused(probe, sound, header + "1,2,3,4,1,1," + std::string(256, 'a') + "山\n", 2,
                        TEXT_FLAG_LABEL_TOO_LONG_TEXT);
}

TEST_F(TextFlagFileTest, HeaderSetsColoursAndSizes)
{
    g_TextFlagSizes[1] = 11;
    ReadBytes("255,65280,16711680,0\n1,2,3\n");   // no asterisks: the sizes stay
    EXPECT_EQ(PaletteBgr(PAL_TEXT_FLAG), 0xFF0000u);
    EXPECT_EQ(PaletteBgr(PAL_TEXT_FLAG + 1), 0x00FF00u);
    EXPECT_EQ(PaletteBgr(PAL_TEXT_FLAG + 2), 0x0000FFu);
    EXPECT_EQ(PaletteBgr(PAL_TEXT_FLAG + 3), 0u);
    EXPECT_EQ(g_TextFlagSizes[1], 11);
    EXPECT_EQ(g_TextFlagCount, 1);

    ReadBytes("1,2 *30 *40 *50\n");   // two colours: the others stay
    EXPECT_EQ(PaletteBgr(PAL_TEXT_FLAG), 0x010000u);   // red 1
    EXPECT_EQ(PaletteBgr(PAL_TEXT_FLAG + 1), 0x020000u);
    EXPECT_EQ(PaletteBgr(PAL_TEXT_FLAG + 2), 0x0000FFu);
    EXPECT_EQ(g_TextFlagSizes[1], 30);
    EXPECT_EQ(g_TextFlagSizes[3], 50);
    EXPECT_EQ(g_TextFlagCount, 0);
}

TEST_F(TextFlagFileTest, ReadingStopsAtALineStartingWithNulAndSkipsEmptyLines)
{
    ReadBytes(std::string("0,0,0,0\n1,1,1\n\n2,2,2\n") + '\0' + ",3,3,3\n4,4,4\n");
    ASSERT_EQ(g_TextFlagCount, 2);
    EXPECT_DOUBLE_EQ(g_TextFlags[2].x, 2.0);
}

// A NUL byte after the start of a line is no end of its last field ("2" NUL
// "5" is no Z of 2): the file is refused with the line and the table stays.
TEST_F(TextFlagFileTest, ANulByteInsideALineRefusesTheFile)
{
    AddFlag(7, 7, 7, "kept");
    ReadBytes(std::string("0,0,0,0\n1,1,1\n2,2,2\0" "5\n", 22), 1);
    ASSERT_EQ(g_TextFlagCount, 1);
    EXPECT_STREQ(g_TextFlags[1].label, "kept");
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"3 行目")), std::string::npos) << ui.MessageBoxes()[0].text;
}

TEST_F(TextFlagFileTest, AppendStopsAtTheLimitWithAMessage)
{
    for (int i = 0; i < TEXT_FLAG_LIMIT - 1; ++i) AddFlag(i, 0, 0, "");
    ReadBytes("0,0,0,0 *14 *17 *20\n1,1,1\n2,2,2\n3,3,3\n", 1);
    EXPECT_EQ(g_TextFlagCount, TEXT_FLAG_LIMIT);
    EXPECT_DOUBLE_EQ(g_TextFlags[TEXT_FLAG_LIMIT].x, 1.0);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"点数が制限に達しました"));
    EXPECT_EQ(g_ShowTextFlags, 1);
}

TEST_F(TextFlagFileTest, MissingOrRefusedFile)
{
    AddFlag(1, 1, 1, "kept");
    ReadTextFlagFile(dir.File("missing.TFG").c_str(), 1);   // append: the table stays
    EXPECT_EQ(g_TextFlagCount, 1);
    EXPECT_TRUE(ui.MessageBoxes().empty());
    // A file refused or missing leaves the table as it was, also when it was
    // to replace it.
    ReadBytes("", 0);
    EXPECT_EQ(g_TextFlagCount, 1);
    EXPECT_EQ(g_ShowTextFlags, 0);
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    ReadBytes("0,0,0,0\n1,1,1\n2,x,2\n", 0);
    ASSERT_EQ(g_TextFlagCount, 1);
    EXPECT_STREQ(g_TextFlags[1].label, "kept");
    EXPECT_EQ(ui.MessageBoxes().size(), 2u);
    ReadTextFlagFile(dir.File("missing.TFG").c_str(), 0);
    EXPECT_EQ(g_TextFlagCount, 1);
    // A file read whole replaces the flags, and a full table takes all of its flags.
    for (int i = 1; i < TEXT_FLAG_LIMIT; ++i) AddFlag(i, 0, 0, "");
    ReadBytes("0,0,0,0\n1,1,1\n2,2,2\n", 0);
    ASSERT_EQ(g_TextFlagCount, 2);
    EXPECT_DOUBLE_EQ(g_TextFlags[2].x, 2.0);
    EXPECT_EQ(ui.MessageBoxes().size(), 2u);
}
