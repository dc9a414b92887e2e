// What the route and section files do with input that is wrong or at a limit:
// tables cut at their limits with a message, values that do not fit their
// columns or are no numbers refused by the writers (record and field named),
// damaged files refused with the data kept, markers taken only where they
// belong, and the counts of quick sections bounded. Headless, document globals.

#include "alignment/RouteFiles.h"
#include "alignment/SectionFiles.h"
#include "alignment/SectionText.h"
#include "alignment/SimaFiles.h"
#include "alignment/SimaText.h"
#include "platform/fs/FsTestSwitches.h"
#include "tests/alignment/RouteDataSet.h"
#include "tests/support/Utf8.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

namespace {

// Drives readers and writers through files built as text in a temporary folder, then checks return
// codes, global tables and recorded message boxes. Tests on this fixture share the document
// globals, so they seed the tables first, clear the boxes just before a call whose message they
// count, and put back entries that a later step depends on. The plain TEST cases call the parsers
// directly and need no globals. Return codes differ by function: the ALG, RSN and SIMA readers
// give 0 when they have read and -1 when they have not, while several writers give -1 for written
// and 0 for refused.
class RouteFileFaultsTest : public RouteDataTest {
protected:
    // Puts a file of exactly these bytes in the test folder and returns its path, replacing any
    // earlier file of that name. The check is EXPECT because gtest's ASSERT macros return without
    // a value and would not compile in a function that returns a string.
    std::string Write(const char* name, const std::string& text)
    {
        const std::string path = dir.File(name);
        EXPECT_TRUE(WriteFileBytes(path, text));
        return path;
    }
};

// Builds an alignment file in order: one settings line, the IP lines, then the separator pair
// carrying the two extensions, then the plus stations. The values follow from the index, so a test
// can work out which line an entry came from.
std::string AlgText(int ips, bool separator, int plus)
{
    std::string t = "    20.000    10.000    30.000    30.000     0.000   1 0 1\r\n";
    char line[128];
    for (int i = 0; i < ips; ++i) {
        // The remainder keeps the number within its three columns, so the fields after it stay at
        // fixed offsets however many IPs are asked for.
        std::snprintf(line, sizeof(line), "IP   %3d%15.5f%15.5f%10.3f%10.3f%10.3f%10.3f\r\n", i % 1000, 10.0 * i, 0.0,
                      0.0, 0.0, 0.0, 0.0);
        t += line;
    }
    if (!separator) return t;
    t += "++++++++       12.50000\r\n--------        7.50000\r\n";
    for (int i = 1; i <= plus; ++i) {
        // Plus station i lies at 0.5 * i, which five decimals hold exactly; the last one kept can
        // therefore be compared with ==.
        std::snprintf(line, sizeof(line), "%15.5f\r\n", 0.5 * i);
        t += line;
    }
    return t;
}

// ---- Alignment file -----------------------------------------------------------------------

TEST_F(RouteFileFaultsTest, AlignmentFileLimits)
{
    // The plus stations come after the IPs in the file, so the 600 IP case also shows that the
    // reader skips the surplus IPs and goes on, rather than stopping at the limit.
    struct Case {
        const char* name;
        int ips;
        bool separator;
        int plus;
        int32_t ipCount, plusCount;
        double extension;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"600 IPs: the first 500 and the lines after the separator", 600, true, 2, 500, 2, 12.5,
         {U8(u8"ＩＰ点のデータ数が制限を越えたので読み込みを中止しました。")}},
        {"5002 plus stations are all kept", 2, true, 5002, 2, 5002, 12.5, {}},
        {"5003 plus stations: the first 5002", 2, true, 5003, 2, 5002, 12.5,
         {U8(u8"プラス杭のデータ数が制限を越えたので読み込みを中止しました。")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Values no case expects: had the read left the extensions or the count alone, 99 or 7
        // would still stand there and the checks below would fail.
        g_AlgExtension[0] = g_AlgExtension[1] = 99.0;
        g_PlusStationCount = 7;
        ui.ClearMessageBoxes();
        const std::string path = Write("limits.ALG", AlgText(c.ips, c.separator, c.plus));
        // A table cut at its limit still counts as read: the result is 0 and the message alone
        // tells of the cut.
        EXPECT_EQ(ReadAlgFile(path.c_str()), 0);
        EXPECT_EQ(g_IpCount, c.ipCount);
        EXPECT_EQ(g_PlusStationCount, c.plusCount);
        EXPECT_EQ(g_AlgExtension[1], c.extension);
        EXPECT_EQ(BoxTexts(), c.messages);
        // Shows that the first entries were kept and not the last: with 5003 in the file, entry
        // 5002 must be 0.5 * 5002 = 2501, not the 2501.5 of the line dropped.
        if (c.plusCount > 0) EXPECT_EQ(g_PlusStations[c.plusCount], 0.5 * c.plusCount);
    }
}

TEST_F(RouteFileFaultsTest, AlignmentWriterRefusesValuesItCannotWrite)
{
    struct Case {
        const char* name;
        double x, radius;
        std::string message;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // With five decimals 1e10 takes 11 + 1 + 5 = 17 characters against 15 columns, and with three
    // decimals 1e7 takes 8 + 1 + 3 = 12 against 10. Written anyway, such a number would push the
    // later fields out of their columns.
    const Case cases[] = {
        {"X wider than its 15 columns", 1e10, 0.0, U8(u8"2 件目（IP1）の X が欄の桁数に収まりません。")},
        {"R wider than its 10 columns", 50.0, 1e7, U8(u8"2 件目（IP1）の R が欄の桁数に収まりません。")},
        {"R not a number", 50.0, nan, U8(u8"2 件目（IP1）の R が数値になっていません。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The awkward value sits in the second of three entries, which is why the message counts
        // it as the 2nd and labels it IP1.
        SetDocumentIps(MakeIps({{"BP", 0, 0, 0}, {"IP", 1, c.x, 0, c.radius}, {"EP", 0, 100, 100}}));
        ui.ClearMessageBoxes();
        const std::string path = dir.File("wide.ALG");
        EXPECT_EQ(SaveAlgFile(path.c_str()), 0);
        // The refusal has to leave no file behind, not even an empty one or one ending before the
        // bad entry.
        EXPECT_FALSE(std::filesystem::exists(path));
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_NE(ui.MessageBoxes()[0].text.find(c.message), std::string::npos) << ui.MessageBoxes()[0].text;
        EXPECT_NE(ui.MessageBoxes()[0].text.find("wide.ALG"), std::string::npos);
    }
}

TEST_F(RouteFileFaultsTest, OtherRoutesEndWithASeparatorThatAlwaysFits)
{
    const std::string a = Write("a.ALG", AlgText(3, true, 0));
    const std::string b = Write("b.ALG", AlgText(2, true, 0));
    ASSERT_EQ(ReadOtherAlgFile(a.c_str()), 0);
    ASSERT_EQ(ReadOtherAlgFile(b.c_str()), 0);
    // Routes are appended one after another, each closed by an entry numbered IP_SEPARATOR: 3 + 1
    // entries, then 2 + 1, makes 7, with the separators at 4 and 7.
    ASSERT_EQ(g_OtherIpCount, 7);
    EXPECT_EQ(g_OtherIpPoints[4].number, IP_SEPARATOR);
    EXPECT_EQ(g_OtherIpPoints[7].number, IP_SEPARATOR);
    EXPECT_EQ(g_ShowOtherAlignments, 1);

    // Room for one IP and the separator: the route is cut and said to be.
    g_OtherIpCount = IP_TABLE_SIZE - 2;
    ui.ClearMessageBoxes();
    ASSERT_EQ(ReadOtherAlgFile(a.c_str()), 0);
    EXPECT_EQ(g_OtherIpCount, IP_TABLE_SIZE);
    // The table is 1-based, so IP_TABLE_SIZE is itself a valid index. The last slot goes to the
    // separator even though two more IPs were waiting; without it the end of the route would not
    // be marked.
    EXPECT_EQ(g_OtherIpPoints[IP_TABLE_SIZE].number, IP_SEPARATOR);
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    // A full table takes no route at all.
    EXPECT_EQ(ReadOtherAlgFile(a.c_str()), -1);
    EXPECT_EQ(g_OtherIpCount, IP_TABLE_SIZE);
}

TEST_F(RouteFileFaultsTest, DamagedAlignmentFilesChangeNothing)
{
    SetDocumentIps(MakeIps({{"BP", 0, 0, 0}, {"EP", 0, 100, 0}}));
    // One empty file and one with a NUL byte inside a line. The length of 17 is given because a
    // string built from the literal alone would end at the NUL and lose the junk after it.
    for (const std::string& text : {std::string(), std::string("    20.000\0junk\r\n", 17)}) {
        ui.ClearMessageBoxes();
        const std::string path = Write("bad.ALG", text);
        EXPECT_EQ(ReadAlgFile(path.c_str()), -1);
        // The two IPs set beforehand must still be there, so the reader may not clear the table
        // until it knows the file is good.
        EXPECT_EQ(g_IpCount, 2);
        EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    }
    EXPECT_EQ(ReadAlgFile(dir.File("missing.ALG").c_str()), -1);
}

// ---- Station and curve-element files ----------------------------------------------------

TEST_F(RouteFileFaultsTest, StationFileEndsOnlyAtALineStartingWithTwoAsterisks)
{
    // A station block is five lines: chainage with the name, three coordinate pairs, and E. The
    // asterisks inside this name must not be taken for the ** line that ends the file.
    const std::string station = "        0.00000    1    0       A**B\r\n        0.00000        0.00000\r\n"
                                "        0.00000        0.00000\r\n        0.00000        0.00000\r\nE\r\n";
    const std::string longName = "       10.00000    2    1       ABCDEFGHIJKLMNOPQRST\r\n        0.00000       10.00000\r\n"
                                 "        0.00000       10.00000\r\n        0.00000       10.00000\r\nE\r\n";
    const std::string path = Write("s.RSN", station + longName + "**\r\n");
    ASSERT_EQ(ReadRsnFile(path.c_str()), 0);
    ASSERT_EQ(g_RsnStationCount, 2);
    EXPECT_STREQ(g_RsnStations[1].name, "A**B");
    // The name of 20 letters is cut to its first 14.
    EXPECT_STREQ(g_RsnStations[2].name, "ABCDEFGHIJKLMN");
    // The capacity is 100 more than the two stations read.
    EXPECT_EQ(g_RsnStationCapacity, 102);

    // A block cut short is refused; the stations read before stay.
    Write("s.RSN", station + "       10.00000    2    1       NO1\r\n        0.00000       10.00000\r\n");
    ui.ClearMessageBoxes();
    EXPECT_EQ(ReadRsnFile(path.c_str()), -1);
    // The file now holds one whole block and one without its last coordinates and E. A count of 1
    // here would mean the good block had been stored before the damage was found; 2 is the count
    // of the earlier read.
    EXPECT_EQ(g_RsnStationCount, 2);
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
}

TEST_F(RouteFileFaultsTest, CurveElementFileStopsAtTheIpCountAndKeepsEggSections)
{
    MakeAlignment();
    const std::string base = dir.File("set.ALG");
    // The curve-element writer returns -1 when it has written, the opposite sense to the readers
    // here. It is handed the path of the alignment and puts its file beside it with the extension
    // YSO.
    ASSERT_EQ(WriteYsoFile(base.c_str()), -1);
    // The same file read for a table of two IPs reads BP and one block only.
    const stIpPoint third = g_IpPoints[3];
    // A marker no curve type uses in this test: if it is still 77 after the read, the third entry
    // was not touched, although the file has a block for it.
    g_IpPoints[3].curveType = 77;
    g_IpCount = 2;
    ASSERT_EQ(ReadYsoFile(base.c_str()), 0);
    EXPECT_EQ(g_IpPoints[2].curveType, CURVE_SIMPLE);
    EXPECT_EQ(g_IpPoints[3].curveType, 77);
    // The whole entry goes back, because the file is written again below with a count of three.
    g_IpPoints[3] = third;

    // A clothoid block of an entry with a second radius is an egg section.
    g_IpCount = 3;
    g_IpPoints[2].curveType = CURVE_CLOTHOID;
    g_IpPoints[2].a1 = 50;
    ASSERT_EQ(WriteYsoFile(base.c_str()), -1);
    // Set after the file was written and before it is read, so the file is the same for both reads
    // below. The choice between egg and clothoid therefore rests on radius2 in the table, and a
    // caller must have the IPs loaded before reading the curve elements.
    g_IpPoints[2].radius2 = 150;
    ASSERT_EQ(ReadYsoFile(base.c_str()), 0);
    EXPECT_EQ(g_IpPoints[2].curveType, CURVE_EGG);
    g_IpPoints[2].radius2 = 0;
    ASSERT_EQ(ReadYsoFile(base.c_str()), 0);
    EXPECT_EQ(g_IpPoints[2].curveType, CURVE_CLOTHOID);
}

TEST_F(RouteFileFaultsTest, CurveElementAnglesWithSixtyMinutesOrSecondsAreRefusedAtTheirLine)
{
    MakeAlignment();
    g_IpPoints[2].curveType = CURVE_CLOTHOID;
    g_IpPoints[2].a1 = 50;
    const std::string base = dir.File("set.ALG");
    ASSERT_EQ(WriteYsoFile(base.c_str()), -1);
    const std::string path = dir.File("set.YSO");
    const std::string sound = ReadFileBytes(path);
    std::vector<std::string> lines;
    for (size_t from = 0; from < sound.size();) {
        const size_t end = sound.find("\r\n", from);
        lines.push_back(sound.substr(from, end - from));
        from = end + 2;
    }
    // Looks for a line that is exactly CL, the start of the clothoid block, so the offsets below
    // do not depend on how many lines come before it.
    const size_t cl = std::find(lines.begin(), lines.end(), "CL") - lines.begin();
    ASSERT_LT(cl, lines.size());
    // Counting on from IA: A1, A2 and R are +1 to +3, the ten lengths +4 to +13, tau1 +14, sigma1
    // +15, the nine lengths +16 to +24. That puts sigma2 at +26 and theta at +27. A change in the
    // order of the block's lines has to be followed here.
    const size_t ia = cl + 2;   // after the side; then A1, A2, R, ten lengths, tau1, sigma1, nine lengths
    struct Case {
        const char* name;
        size_t line;   // 0-based
        const char* value;
        bool refused;
    };
    // Angles are written as degrees.mmss, so 12.5960 is 12 degrees 59 minutes 60 seconds, and
    // 12.5959 is the largest value below 13 degrees. The last case puts 12.6000 on a length line,
    // where it is an ordinary decimal and must pass.
    const Case cases[] = {
        {"IA of 60 minutes", ia, "12.6000", true},
        {"IA of 60 seconds", ia, "12.5960", true},
        {"IA of 59 59", ia, "12.5959", false},
        {"tau1 of 60 minutes", ia + 14, " 3.6000", true},
        {"sigma2 of 60 seconds", ia + 26, " 1.0060", true},
        {"theta of 99 minutes", ia + 27, "45.9900", true},
        {"a length that is no angle", ia + 4, "12.6000", false},
    };
    // One more than the count, because entry 0 of the 1-based table is copied too and the indices
    // stay the same.
    const std::vector<stIpPoint> before(g_IpPoints, g_IpPoints + g_IpCount + 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> edited = lines;
        edited[c.line] = c.value;
        std::string text;
        for (const std::string& l : edited) text += l + "\r\n";
        Write("set.YSO", text);
        ui.ClearMessageBoxes();
        if (c.refused) {
            EXPECT_EQ(ReadYsoFile(base.c_str()), -1);
            ASSERT_EQ(ui.MessageBoxes().size(), 1u);
            const std::string lineText = std::to_string(c.line + 1) + " ";
            EXPECT_NE(ui.MessageBoxes()[0].text.find(lineText), std::string::npos) << ui.MessageBoxes()[0].text;
            EXPECT_EQ(g_IpPoints[2].iaDms, before[2].iaDms);
            EXPECT_EQ(g_IpPoints[2].thetaDms, before[2].thetaDms);
        } else {
            EXPECT_EQ(ReadYsoFile(base.c_str()), 0);
        }
        // An accepted read overwrites the curve elements, so the table is put back before the next
        // case.
        std::copy(before.begin(), before.end(), g_IpPoints);
    }
}

// ---- Section files --------------------------------------------------------------------------

TEST_F(RouteFileFaultsTest, SectionsOnNoStationAreNamedAndNotExportedAtTheOrigin)
{
    MakeAlignment();
    // Five header lines, then two sections of one point each. The first matches the station BP;
    // the second, X at chainage 7, matches none, so it is counted in g_OdnCount but not in
    // g_OdnShownCount.
    const std::string odn = Write("s.ODN", "*\r\n*\r\n*\r\n*\r\n*\r\n"
                                           "  1BP                0.000      10.000       0.000  0\r\n     5.000    11.000\r\nE\r\n"
                                           "  2X                 7.000      10.000       0.000  0\r\n     5.000    11.000\r\nE\r\n");
    ui.ClearMessageBoxes();
    ASSERT_EQ(ReadOdnFile(odn.c_str()), 0);
    EXPECT_EQ(g_OdnCount, 2);
    EXPECT_EQ(g_OdnShownCount, 1);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"測点がない断面が 1 件")), std::string::npos);

    ui.ClearMessageBoxes();
    const std::string rnd = dir.File("out.RND");
    ASSERT_EQ(WriteJodnAsRnd(rnd.c_str(), 0, 1, 0), -1);
    const std::string text = ReadFileBytes(rnd);
    // The export must leave out the section with no station, since it has no position to be placed
    // at.
    EXPECT_EQ(text.find("X   "), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5 + 2);   // header, BP and its point
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
}

TEST(SectionText, PointsBeyondASidesLimitAreCountedAndMinusZeroIsLeft)
{
    // The point at -0.000 has to go to the left by its sign, though it compares equal to zero. The
    // LIMIT + 2 points that follow are on the right: LIMIT are kept and 2 are counted as dropped.
    std::string text = "*\n*\n*\n*\n*\n  1A                 0.000       0.000       0.000  0\n    -0.000     1.000\n";
    for (int i = 0; i < ODN_SIDE_POINT_LIMIT + 2; ++i) text += "     1.000     2.000\n";
    text += "E\n";
    std::vector<stOdnSectionIn> sections;
    stFileCheck why;
    ASSERT_TRUE(ParseOdnText(text, &sections, &why));
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].left.size(), 1u);
    EXPECT_EQ(static_cast<int32_t>(sections[0].right.size()), ODN_SIDE_POINT_LIMIT);
    EXPECT_EQ(sections[0].dropped, 2);
}

TEST(SectionText, QuickSectionCountsAreBoundedAndAgreeWithTheLines)
{
    struct Case {
        const char* name;
        std::string text;
        int32_t damage;   // FILE_SOUND: read
        int32_t left, right;
    };
    std::string tooMany;
    // The loop includes the limit itself, so the text holds one record more than allowed.
    for (int32_t i = 0; i <= QDN_FILE_RECORD_LIMIT; ++i) tooMany += "1,0,0,0,0,0,0,0,A,\nE\n";
    // The second and third fields are the left and right counts. A negative left count marks a
    // segment record and must be exactly minus the right one, as in -2 and 2 with two lines before
    // E. A wrong count or an early E is FILE_BAD_COUNT, while a text that stops before E is
    // FILE_TRUNCATED.
    const Case cases[] = {
        {"segments", "1,-2,2,0,0,0,0,0,A,\n1,2,3,4,5,6,7,8,\n1,2,3,4,5,6,7,8,\nE\n", FILE_SOUND, -2, 2},
        {"right count beyond the limit", "1,0,100002,0,0,0,0,0,A,\nE\n", FILE_BAD_COUNT, 0, 0},
        {"a negative left count that is not minus the right", "1,-3,2,0,0,0,0,0,A,\n1\n1\nE\n", FILE_BAD_COUNT, 0, 0},
        {"a segment record whose E line comes early", "1,-3,3,0,0,0,0,0,A,\n1,2,3,4,5,6,7,8,\nE\n", FILE_BAD_COUNT, 0, 0},
        {"more left points than lines", "1,2,1,0,0,0,0,0,A,\n1,2,3,4,5,6,7,8,\nE\n", FILE_BAD_COUNT, 0, 0},
        {"a polyline record ending with the file", "1,2,2,0,0,0,0,0,A,\n1,2,3,4,5,6,7,8,\n", FILE_TRUNCATED, 0, 0},
        {"a record without its E line at the end", "1,1,1,0,0,0,0,0,A,\n1,2,3,4,5,6,7,8,\n", FILE_TRUNCATED, 0, 0},
        {"more records than a file may hold", tooMany, FILE_BAD_COUNT, 0, 0},
    };
    auto buffer = std::make_unique<stQdnSection>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither count is 99 in any case, so a read that never reached the callback would show.
        int32_t left = 99, right = 99;
        stFileCheck why;
        const bool read = ParseQdnText(c.text, buffer.get(),
                                       [&](const stQdnSection& r) {
                                           left = r.left.count;
                                           right = r.right.count;
                                           return true;
                                       },
                                       &why);
        EXPECT_EQ(read, c.damage == FILE_SOUND);
        if (!read) {
            EXPECT_EQ(why.damage, c.damage);
            EXPECT_NE(why.detail, nullptr);
            continue;
        }
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
    }
}

TEST_F(RouteFileFaultsTest, ADamagedQuickSectionFileLeavesThePagingFile)
{
    MakeAlignment();
    MakeSections();
    // The sections in use live in the paging file, so its bytes are compared as well as the count:
    // a reader that wrote there before checking the counts would spoil the open set. This reader
    // returns 0 when it refuses.
    const std::string before = ReadFileBytes(g_QdnTempPath);
    const std::string path = Write("q.QDN", "1,0,100002,0,0,0,0,0,A,\r\nE\r\n");
    ui.ClearMessageBoxes();
    EXPECT_EQ(ReadQdnFile(path.c_str()), 0);
    EXPECT_EQ(g_QdnCount, 2);
    EXPECT_EQ(ReadFileBytes(g_QdnTempPath), before);
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
}

// Quick sections whose file would be longer than its reader takes (64 MB: some
// 600 sections of 1,000 points a side across a dense TIN), or of more than the
// 50,000 records it takes, were written and said saved, and the file was then
// refused when the set was opened again. The writer now refuses them before
// anything is written, naming the file and the limit, and a file of that name
// stays as it was.
TEST_F(RouteFileFaultsTest, QuickSectionsPastWhatTheReaderTakesAreNotWritten)
{
    // Seven sections of the most points a side, of wide numbers: some 80 MB of text.
    {
        auto q = std::make_unique<stQdnSection>();
        std::memset(static_cast<void*>(q.get()), 0, sizeof(*q));
        q->number = 1;
        q->right.count = q->left.count = QDN_SIDE_POINT_LIMIT;
        for (int32_t j = 1; j <= QDN_SIDE_POINT_LIMIT; ++j)
            for (stQdnSide* side : {&q->left, &q->right}) {
                // As text the number takes 13 characters, and a line carries eight of them, four
                // for each side. That is what brings seven sections past the byte limit.
                side->distance[j] = -1234567.1234;
                side->height[j] = -1234567.1234;
                side->x[j] = -1234567.1234;
                side->y[j] = -1234567.1234;
            }
        FILE* fp = kfopen(g_QdnTempPath, "wb");
        ASSERT_NE(fp, nullptr);
        // The paging file is filled directly with seven copies of one section, and g_QdnCount is
        // then set to match.
        for (int k = 0; k < 7; ++k) ASSERT_TRUE(WriteQdnPage(fp, *q));
        std::fclose(fp);
        g_QdnCount = 7;
    }
    const std::string base = dir.File("big.ALG"), qdn = dir.File("big.QDN");
    ASSERT_TRUE(WriteFileBytes(qdn, "as it was"));
    for (const int32_t count : {7, QDN_FILE_RECORD_LIMIT + 1}) {
        SCOPED_TRACE(count);
        // In the second round the count is one past the record limit while the paging file still
        // holds seven pages. The message must name the record limit, so the count has to be judged
        // before the pages are gone through.
        g_QdnCount = count;
        ui.ClearMessageBoxes();
        EXPECT_EQ(WriteQdnFile(base.c_str()), 0);
        // Compared inside EXPECT_TRUE so that a failure does not print a file of many megabytes.
        EXPECT_TRUE(ReadFileBytes(qdn) == "as it was");
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        const std::string& text = ui.MessageBoxes()[0].text;
        EXPECT_NE(text.find(qdn), std::string::npos) << text;
        const std::string limit = count == 7 ? std::to_string(QDN_FILE_MAX_BYTES) : std::to_string(QDN_FILE_RECORD_LIMIT);
        EXPECT_NE(text.find(limit), std::string::npos) << text;
    }
}

// ---- SIMA -------------------------------------------------------------------------------------

TEST(SimaText, RecordsAreKnownByTheirFirstFieldOnly)
{
    // The point named C99ten and the header named IP-POINT carry text that looks like a record or
    // type code. The kind of a list comes from the last field of its F00 line: 1 for the IPs, 3
    // for the centre line, 4 for the left stakes.
    const std::string text = "A00,\n"
                             "A01,1,BP,0.0,0.0,0.0,\n"
                             "A01,2,C99ten,100.0,0.0,0.0,\n"
                             "A01,3,EP,100.0,100.0,0.0,\n"
                             "F00, 1, 1, IP-POINT,1,\n"
                             "B01, 1,BP,\nB01, 2,C99ten,\nB01, 3,\"E P\",\n"
                             "F99,\n"
                             "F00, 3, 1, CENTER,3,\n"
                             "B01, 1,BP,\nB03, 0.000,\nB01, 3,EP,\nB03, 141.421,\n"
                             "F99,\n"
                             "F00, 4, 1, L,4,\nB01, 2,L1,\nB01, 2,L2,\nB01, 2,L3,\nF99,\n";
    stSimaRoute route;
    stFileCheck why;
    ASSERT_TRUE(ParseRouteSima(text, &route, &why));
    ASSERT_EQ(route.ips.size(), 3u);
    EXPECT_STREQ(route.ips[1].name, "C99te");   // the name, cut after 5 bytes
    EXPECT_STREQ(route.ips[2].name, "EP");      // blanks and quotes removed
    EXPECT_EQ(route.ips[2].number, 2);
    // The stations are points 1 and 3, each taking its chainage from the B03 line after its B01.
    ASSERT_EQ(route.stations.size(), 2u);
    EXPECT_EQ(route.stations[1].chainage, 141.421);
    EXPECT_EQ(route.stations[1].kind, RSN_KIND_EP);
    // Stakes are paired with stations by their order in the list: the second stake goes to the
    // second station and takes its X from point 2, which is 100.0. Three stakes against two
    // stations leave one over.
    EXPECT_EQ(route.stations[1].leftX, 100.0);   // the second stake; the third has no station
    EXPECT_EQ(route.stakesPastStations, 1);
}

// The writer puts an IP's number after its name ("IP" and 1 as "IP1"); read back,
// the number the reader gives it is taken off again, so the IP keeps the name and
// label it had instead of growing one ("IP11") with every round trip. A name that
// does not end in its number is kept.
TEST(SimaText, AnIpNameEndingInItsNumberKeepsTheNameBeforeIt)
{
    struct Case {
        const char* field;   // the B01 name
        const char* name;    // the IP's name read
    };
    // The place in this list is the number the reader gives, counted from 0, so IP1 stands at 1
    // and ABCDE3 at 3. The name 5 is nothing but its number and is kept rather than emptied; IP４X
    // style names with the digit inside, a full-width digit, and EP7 in last place are kept whole
    // too.
    const Case cases[] = {{"BP", "BP"}, {"IP1", "IP"}, {"曲線2", "曲線"}, {"ABCDE3", "ABCDE"},
                          {"IP4X", "IP4X"}, {"5", "5"}, {"IP７", "IP７"}, {"EP7", "EP7"}};
    std::string text = "A00,\n";
    for (size_t k = 0; k < std::size(cases); ++k)
        text += "A01," + std::to_string(k + 1) + ",P,1.0," + std::to_string(k) + ".0,0.0,\n";
    text += "A99,\nF00, 1, 1, IP-POINT,1,\n";
    for (size_t k = 0; k < std::size(cases); ++k)
        text += "B01, " + std::to_string(k + 1) + "," + cases[k].field + ",\n";
    text += "F99,\n";
    stSimaRoute route;
    stFileCheck why;
    ASSERT_TRUE(ParseRouteSima(text, &route, &why));
    ASSERT_EQ(route.ips.size(), std::size(cases));
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].field);
        EXPECT_STREQ(route.ips[k].name, cases[k].name);
        EXPECT_EQ(route.ips[k].number, static_cast<int32_t>(k));
    }
}

TEST_F(RouteFileFaultsTest, ASimaFileThatCannotBeReadLeavesTheAlignment)
{
    MakeAlignment();
    const int32_t stations = g_RsnStationCount;
    ui.ClearMessageBoxes();
    EXPECT_EQ(ReadRouteSima(dir.File("missing.SIM").c_str()), -1);
    EXPECT_EQ(g_IpCount, 3);
    EXPECT_EQ(g_RsnStationCount, stations);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find("missing.SIM"), std::string::npos);
    // Nothing to write is said, not reported as written.
    g_IpCount = g_RsnStationCount = 0;
    // Returns 0 and creates no file when there are neither IPs nor stations.
    EXPECT_EQ(WriteRouteSima(dir.File("empty.SIM").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.File("empty.SIM")));
}

// A line of a route type not known, or a B01 record of no point the file holds,
// is passed over; the read counts those lines and the message names the first.
TEST_F(RouteFileFaultsTest, ARouteLinePassedOverIsCountedAndNamed)
{
    const std::string head = "A00,\nA01,1,BP,0.0,0.0,0.0,\nA01,2,EP,100.0,0.0,0.0,\nA99,\n";   // lines 1-4
    const std::string ipLine = "F00, 1, 1, IP-POINT,1,\nB01, 1,BP,\nB01, 2,EP,\nF99,\n";          // lines 5-8
    struct Case {
        const char* what;
        std::string text;
        int32_t passedOver;
        int64_t first;
        size_t ips;
    };
    const Case cases[] = {
        {"whole", head + ipLine, 0, 0, 2},
        {"type not known", head + ipLine + "F00, 9, 1, X,9,\nB01, 1,A,\nF99,\n", 2, 9, 2},
        {"B01 without a number", head + "F00, 1, 1, IP-POINT,1,\nB01, 1,BP,\nB01, ,X,\nB01, 2,EP,\nF99,\n", 1,
         7, 2},
        {"B01 of no point", head + "F00, 1, 1, IP-POINT,1,\nB01, 1,BP,\nB01, 2,EP,\nB01, 7,X,\nF99,\n", 1, 8, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stSimaRoute route;
        stFileCheck why;
        ASSERT_TRUE(ParseRouteSima(c.text, &route, &why));
        EXPECT_EQ(route.ips.size(), c.ips);
        EXPECT_EQ(route.linesPassedOver, c.passedOver);
        EXPECT_EQ(route.firstPassedOver, c.first);
    }
    // A route type that is no number, a station or width stake of no point: refused, the line named.
    const std::string stakes = head + "F00, 3, 1, CENTER,3,\nB01, 1,BP,\nB03, 0.0,\nB01, 2,EP,\nB03, 100.0,\nF99,\n"
                                      "F00, 4, 1, L,4,\nB01, 1,L1,\nB01, 8,L2,\nF99,\n";   // lines 5-10, 11-14
    // 1e400 is beyond the range of a double, so it is refused like an empty type. A B01 naming an
    // absent point is only passed over in the IP list, but refused in the centre and stake lists,
    // where entries are paired by order and a gap would shift the ones after it.
    const std::pair<std::string, int64_t> refused[] = {
        {head + "F00, 1, 1, IP-POINT,1e400,\nB01, 1,BP,\nB01, 2,EP,\nF99,\n", 5},
        {head + "F00, 1, 1, IP-POINT,\nB01, 1,BP,\nB01, 2,EP,\nF99,\n", 5},
        {stakes, 13},
        {head + "F00, 3, 1, CENTER,3,\nB01, 1,BP,\nB01, 9,X,\nB01, 2,EP,\nF99,\n", 7},
    };
    for (const auto& [text, line] : refused) {
        SCOPED_TRACE(line);
        stSimaRoute route;
        stFileCheck why;
        EXPECT_FALSE(ParseRouteSima(text, &route, &why));
        EXPECT_EQ(why.record, line);
    }
    const std::string path = dir.File("partly.SIM");
    WriteFileBytes(path, cases[2].text);
    ui.ClearMessageBoxes();
    ASSERT_EQ(ReadRouteSima(path.c_str()), 0);
    EXPECT_EQ(g_IpCount, 2);
    ASSERT_GE(ui.MessageBoxes().size(), 1u);
    const std::string& said = ui.MessageBoxes()[0].text;
    EXPECT_NE(said.find("partly.SIM"), std::string::npos) << said;
    EXPECT_NE(said.find(U8(u8"7 行目")), std::string::npos) << said;
}

// ---- Writing -------------------------------------------------------------------------------------

TEST_F(RouteFileFaultsTest, AFileThatCannotBeFinishedIsNamed)
{
    MakeAlignment();
    ui.ClearMessageBoxes();
    SimulateDiskFullAfterBytes(100);
    const int written = WriteRsnFile(dir.File("full.ALG").c_str());
    // Switched off straight after the call and before any check, so that a failing ASSERT cannot
    // leave the simulated full disk on for later tests.
    SimulateDiskFull(false);
    EXPECT_EQ(written, 0);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    // The path handed in ends in .ALG, but the message must name the .RSN file that was being
    // written.
    EXPECT_NE(ui.MessageBoxes()[0].text.find("full.RSN"), std::string::npos);
    EXPECT_EQ(WriteRsnFile(dir.File("nofolder/x.ALG").c_str()), 0);

    // A file held under that name stays whole.
    const std::string held = Write("held.RSN", "held stations\r\n");
    ui.ClearMessageBoxes();
    // The room of 100 bytes is more than the held file's length, so a writer working directly on
    // that file would have overwritten it before failing.
    SimulateDiskFullAfterBytes(100);
    EXPECT_EQ(WriteRsnFile(dir.File("held.ALG").c_str()), 0);
    SimulateDiskFull(false);
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ReadFileBytes(held), "held stations\r\n");
}

} // namespace
