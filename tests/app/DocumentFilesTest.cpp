// The document's files through the global arrays: a point set with its TIN and
// outline saved and loaded back byte for byte, hand-made files, companions in
// any letter case, the regrow of a small array, the viewer snapshot, contour
// companions, backup settings, and every writer reporting a failed write.
// Headless: message boxes are answered and recorded; no main frame.

#include "app/DocumentFiles.h"

#include "app/DocFileShared.h"

#include "app/Geodesy.h"
#include "app/StartValues.h"
#include "contour/ContourState.h"
#include "app/BackupSettings.h"
#include "platform/afx/Afx.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/FsTestSwitches.h"
#include "platform/fs/Path.h"
#include "platform/fs/SaveSet.h"
#include "platform/kernel/TestSwitches.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/text/Cp932.h"
#include "resources/ProgramResources.h"
#include "ui/Progress.h"
#include "tests/support/ActingFeedback.h"
#include "tests/support/BadFieldFaults.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/ReaderMutations.h"
#include "tests/support/TestFrame.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <sys/stat.h>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

struct SamplePoint {
    const char* name;
    double x, y, z;
    int flag1, flag2, flag3;
};

// Names and values of every kind the files must keep: a colour name, a
// double-byte name, numbers as wide as their columns, flags beyond one digit.
const SamplePoint kSite[] = {
    {"BM1", 1000.0, 2000.0, 50.125, 0, 0, 0},
    {"#FF8000A", -35000.1234, 12000.5, -3.5, 0, 0, 3},
    {"測点１", 12345678901.2345, -1234567890.1234, -100000.0, 1, 0, 0},
    {"P4", 10.0, 20.0, 30.0, 12, 1, 2},
    {"", 0.5, 0.25, 0.125, 0, 0, 0},
    {"ABCDEFGH", 5.0, 5.0, 5.0, 0, 0, 1},
};
constexpr int32_t kSiteCount = static_cast<int32_t>(std::size(kSite));
// Every triangle turns the TIN's way on the points' coordinates (a read tells of
// one that does not).
const stTriLine kSiteLines[] = {
    {1, 2, TRI_NO_SIDE, 3, 0}, {2, 3, TRI_NO_SIDE, 1, 0}, {3, 1, 4, 2, 0}, {-4, -5, -6, -2, 0}, {6, 5, 0, 4, 0},
};
constexpr int32_t kSiteLineCount = static_cast<int32_t>(std::size(kSiteLines));
const std::vector<int32_t> kSiteOutline = {3, 1, 2, 3};

class DocumentFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        ResetDocumentArrays();
        g_RndValid = g_TriValid = g_TriFlag = g_PlaneZone = 0;
        g_DataFilePath[0] = g_DataName[0] = g_DataFolder[0] = '\0';
        g_ContourValid = g_ShowContours = 0;
        SetPath(g_ContourTempPath1, dir.File("kez1.tmp"));
        SetPath(g_ContourTempPath2, dir.File("kez2.tmp"));
    }
    void TearDown() override
    {
        SimulateDiskFull(false);
        FreeDocumentArrays();
        // The globals the files set go back to their start, for the tests that follow.
        g_RndCount = g_TriLineCount = 0;
        g_RndValid = g_TriValid = g_TriFlag = g_PlaneZone = 0;
        g_DataFilePath[0] = g_DataName[0] = g_DataFolder[0] = '\0';
        g_ContourValid = g_ShowContours = 0;
        g_ContourTempPath1[0] = g_ContourTempPath2[0] = g_ParamFilePath[0] = g_BackupFilePath[0] = '\0';
        g_BackupPrompt = 0;
        g_BackupInterval = 60;
        g_BackupToWorkFolder = 1;
    }

    static void SetPath(char* out, const std::string& path) { std::snprintf(out, MAX_PATH, "%s", path.c_str()); }

    // The backup settings held before a read: no reminder, an hour, "held.$BK", the work folder.
    void HoldBackupSettings()
    {
        g_BackupPrompt = 0;
        g_BackupInterval = 60;
        SetPath(g_BackupFilePath, dir.File("held.$BK"));
        g_BackupToWorkFolder = 1;
    }
    // The backup settings held, in the order of the file's lines.
    static std::string BackupSettingsHeld()
    {
        return std::to_string(g_BackupPrompt) + " " + std::to_string(g_BackupInterval) + " " + g_BackupFilePath + " " +
               std::to_string(g_BackupToWorkFolder);
    }

    // The points as records 1..count with the end record after them, and the
    // outline (count first) with its closing copy and the outline marks.
    static void HoldPointsAndOutline(const SamplePoint* points, int32_t count, const std::vector<int32_t>& outline)
    {
        for (int32_t i = 1; i <= count; ++i) {
            const SamplePoint& s = points[i - 1];
            stRndPoint& p = g_RndPoints[i];
            ClearRndPoint(&p);
            std::strncpy(p.name, s.name, RND_NAME_BYTES);
            p.X = s.x;
            p.Y = s.y;
            p.Z = s.z;
            p.flag1 = static_cast<int16_t>(s.flag1);
            p.flag2 = static_cast<uint8_t>(s.flag2);
            p.flag3 = static_cast<int16_t>(s.flag3);
        }
        g_RndCount = count;
        WriteRndEndRecord(g_RndPoints, g_RndCount);
        std::copy(outline.begin(), outline.end(), g_BndList);
        g_BndList[outline[0] + 1] = g_BndList[1];
        for (size_t i = 1; i < outline.size(); ++i) g_RndPoints[outline[i]].state = RND_STATE_OUTLINE;
        g_RndValid = -1;
    }

    static void MakeSite()
    {
        HoldPointsAndOutline(kSite, kSiteCount, kSiteOutline);
        for (int32_t i = 1; i <= kSiteLineCount; ++i) g_TriLines[i] = kSiteLines[i - 1];
        g_TriLineCount = kSiteLineCount;
        g_TriValid = -1;
        g_TriFlag = 1;
        g_PlaneZone = 9;
    }

    // Forgets everything the files hold, as before opening another document.
    static void ForgetSite()
    {
        for (int32_t i = 0; i <= kSiteCount + 1; ++i) std::memset(&g_RndPoints[i], 0x5A, sizeof(stRndPoint));
        g_RndCount = 0;
        g_TriLineCount = 0;
        g_RndValid = g_TriValid = g_TriFlag = g_PlaneZone = 0;
        std::memset(g_BndList, 0, sizeof(int32_t) * BND_LIST_ENTRIES);
    }

    // The document's storing order: points through the archive, then TIN and
    // outline, all in one save set.
    static int SaveDocument(const std::string& path)
    {
        SetPath(g_DataFilePath, path);
        CSaveSet set;
        const char* temp = set.Add(path.c_str());
        CFile file;
        if (!temp || !file.Open(temp, CFile::modeCreate | CFile::modeWrite)) return 99;
        file.SetFilePath(path.c_str());
        CArchive ar(&file, CArchive::store);
        const int rnd = WriteRndFile(ar);
        file.Close();
        if (rnd != -1) return rnd;
        if (WriteTriFile(set) == 1 || WriteBndFile(set) == 1) return 1;
        return set.Commit() ? -1 : 1;
    }

    static int LoadDocument(const std::string& path)
    {
        SetPath(g_DataFilePath, path);
        return LoadRndDocument();
    }

    static void ExpectSite(int nameChars)
    {
        ASSERT_EQ(g_RndCount, kSiteCount);
        for (int32_t i = 1; i <= kSiteCount; ++i) {
            SCOPED_TRACE(i);
            const SamplePoint& s = kSite[i - 1];
            const stRndPoint& p = g_RndPoints[i];
            EXPECT_EQ(std::string(p.name), std::string(s.name).substr(0, static_cast<size_t>(nameChars)));
            EXPECT_NEAR(p.X, s.x, 0.5e-4 + std::fabs(s.x) * 1e-15);
            EXPECT_NEAR(p.Y, s.y, 0.5e-4 + std::fabs(s.y) * 1e-15);
            EXPECT_NEAR(p.Z, s.z, 0.5e-3);
            EXPECT_EQ(p.flag1, s.flag1);
            EXPECT_EQ(p.flag3, s.flag3);
            const bool outline = i <= 3;
            EXPECT_EQ(p.state, outline ? RND_STATE_OUTLINE : 0);
        }
        EXPECT_EQ(g_RndPoints[kSiteCount + 1].clipCode, RND_END_MARK);
        ASSERT_EQ(g_TriLineCount, kSiteLineCount);
        for (int32_t i = 1; i <= kSiteLineCount; ++i) {
            const stTriLine& a = g_TriLines[i];
            const stTriLine& b = kSiteLines[i - 1];
            EXPECT_TRUE(a.start == b.start && a.end == b.end && a.left == b.left && a.right == b.right) << "line " << i;
        }
        EXPECT_EQ(g_TriLines[kSiteLineCount + 1].start, TRI_END_MARK);
        EXPECT_EQ(g_TriFlag, 1);
        EXPECT_EQ(std::vector<int32_t>(g_BndList, g_BndList + kSiteOutline.size()), kSiteOutline);
        EXPECT_EQ(g_BndList[kSiteOutline[0] + 1], g_BndList[1]);
    }

    std::string Messages() const
    {
        std::string all;
        for (const auto& m : ui.MessageBoxes()) all += m.text + "|";
        return all;
    }

    KeepCurrentFolder keepFolder;
    HeadlessUi ui;
    TestTempDir dir;
};

bool Exists(const std::string& path) { return PathFileExists(path.c_str()) != FALSE; }

} // namespace

// ---- Point files with their companions -------------------------------------------------------

TEST_F(DocumentFiles, PointSetWithTinAndOutlineRoundTripsByteForByte)
{
    MakeSite();
    const std::string path = dir.File("site.RND");
    ASSERT_EQ(SaveDocument(path), -1);
    const std::string rnd = ReadFileBytes(path), tri = ReadFileBytes(dir.File("site.TRI")),
                      bnd = ReadFileBytes(dir.File("site.BND"));
    EXPECT_EQ(rnd.size(), 6u + 4 * 22 + kSiteCount * RND_LINE_BYTES);
    EXPECT_EQ(rnd.substr(0, 6), "BL 9\r\n");
    EXPECT_EQ(tri.size(), static_cast<size_t>(TRI_HEADER_BYTES + TRI_RECORD_BYTES * kSiteLineCount));
    EXPECT_EQ(bnd, "********************\r\n********************\r\n********************\r\n"
                   "********************\r\n********************\r\nBOUND1\r\n"
                   "     3\r\n     1\r\n     2\r\n     3\r\n");

    ForgetSite();
    ASSERT_EQ(LoadDocument(path), -1);
    EXPECT_EQ(g_RndValid, -1);
    EXPECT_NE(g_TriValid, 0);
    EXPECT_EQ(g_PlaneZone, 9);
    EXPECT_STREQ(g_DataName, "site");
    EXPECT_EQ(std::string(g_DataFolder), dir.Path());
    ExpectSite(RND_NAME_CHARS);

    ASSERT_EQ(SaveDocument(path), -1);
    EXPECT_EQ(ReadFileBytes(path), rnd);
    EXPECT_EQ(ReadFileBytes(dir.File("site.TRI")), tri);
    EXPECT_EQ(ReadFileBytes(dir.File("site.BND")), bnd);
    EXPECT_TRUE(ui.MessageBoxes().empty()) << Messages();
}

// A set without a TIN, its outline without holes, at survey coordinates with
// up to six decimals: names filling their eight bytes with double-byte and
// half-width characters, a name with leading blanks, negative heights, two
// points on one spot in plan. Every field comes back as it was held, in the
// same order, and a second save writes the same bytes.
TEST_F(DocumentFiles, AnAwkwardSetWithoutATinComesBackFieldByField)
{
    const SamplePoint held[] = {
        {"測点１２", -35412.123456, 145678.654321, -2.345, 0, 0, 0},
        {"ABCDEFGH", -35400.5, 145690.25, -0.001, 0, 0, 0},
        {"ﾃｽﾄ", -35390.0001, 145670.1, 12.3456, 0, 0, 0},
        {"境界１", -35405.123456, 145680.000001, 5.5, 0, 0, 1},
        {"境界１Ｂ", -35405.123456, 145680.000001, 7.25, 1, 0, 2},
        {"  P6", -299999.999999, 299999.999999, -1234.5678, 0, 3, 0},
        {"", 0.0, 0.0, -100.0, 0, 0, 0},
        {"#FF8000A", -35420.0, 145660.0, -99999.999, 12, 0, 3},
    };
    const int32_t n = static_cast<int32_t>(std::size(held));
    const std::vector<int32_t> outline = {4, 1, 2, 3, 4};
    HoldPointsAndOutline(held, n, outline);

    const std::string path = dir.File("awkward.RND");
    ASSERT_TRUE(WriteFileBytes(dir.File("awkward.TRI"), "a TIN of the set before"));
    ASSERT_EQ(SaveDocument(path), -1);
    EXPECT_FALSE(Exists(dir.File("awkward.TRI")));   // no TIN held: none read with the set
    const std::string rnd = ReadFileBytes(path), bnd = ReadFileBytes(dir.File("awkward.BND"));

    ForgetSite();
    ASSERT_EQ(LoadDocument(path), -1);
    ASSERT_EQ(g_RndCount, n);
    for (int32_t i = 1; i <= n; ++i) {
        const SamplePoint& s = held[i - 1];
        const stRndPoint& p = g_RndPoints[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(std::string(p.name), s.name);
        EXPECT_EQ(p.X, s.x);
        EXPECT_EQ(p.Y, s.y);
        EXPECT_EQ(p.Z, s.z);
        EXPECT_EQ(p.flag1, s.flag1);
        EXPECT_EQ(p.flag2, s.flag2);
        EXPECT_EQ(p.flag3, s.flag3);
        EXPECT_EQ(p.state, i <= 4 ? RND_STATE_OUTLINE : 0);
    }
    EXPECT_EQ(g_TriValid, 0);
    EXPECT_EQ(g_TriLineCount, 0);
    EXPECT_EQ(std::vector<int32_t>(g_BndList, g_BndList + outline.size()), outline);
    EXPECT_EQ(g_BndList[outline[0] + 1], g_BndList[1]);

    ASSERT_EQ(SaveDocument(path), -1);
    EXPECT_EQ(ReadFileBytes(path), rnd);
    EXPECT_EQ(ReadFileBytes(dir.File("awkward.BND")), bnd);
    EXPECT_TRUE(ui.MessageBoxes().empty()) << Messages();
}

TEST_F(DocumentFiles, HandMadeFileReadsAtItsPrecision)
{
    for (const char* name : {"handmade_lf_endings.RND", "handmade_lf_endings.bnd"})
        ASSERT_TRUE(WriteFileBytes(dir.File(name), ReadFileBytes(TestDataPath("app", name))));
    const std::string path = dir.File("handmade_lf_endings.RND");
    ASSERT_EQ(LoadDocument(path), -1);

    struct Expected {
        const char* name;
        double x, y, z;
        int flag1, flag2, flag3;
    };
    const Expected expected[] = {
        {"P1", 100.125, -200.5, 10.25, 1, 0, 2},
        {"#FF8000A", 1.0, 2.0, 3.0, 0, 0, 0},
        {"#00FF00!", 4.5, 5.5, 6.5, 0, 0, 0},
        {"測点１", -12345.6789, 98765.4321, -100000.0, 0, 0, 0},
        {"SHORT", 7.0, 8.0, 0.0, 0, 0, 0},
        {"TAIL", 9.0, 1.0, 2.0, 0, 0, 1},
    };
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(g_RndCount, static_cast<int32_t>(std::size(expected)));
        for (size_t i = 0; i < std::size(expected); ++i) {
            SCOPED_TRACE(expected[i].name);
            const stRndPoint& p = g_RndPoints[i + 1];
            EXPECT_STREQ(p.name, expected[i].name);
            EXPECT_DOUBLE_EQ(p.X, expected[i].x);
            EXPECT_DOUBLE_EQ(p.Y, expected[i].y);
            EXPECT_DOUBLE_EQ(p.Z, expected[i].z);
            EXPECT_EQ(p.flag1, expected[i].flag1);
            EXPECT_EQ(p.flag2, expected[i].flag2);
            EXPECT_EQ(p.flag3, expected[i].flag3);
        }
        EXPECT_EQ(g_PlaneZone, 9);
        EXPECT_EQ(std::vector<int32_t>(g_BndList, g_BndList + 5), (std::vector<int32_t>{3, 1, 2, 4, 1}));
    };
    check("as read");
    const std::string copy = dir.File("copy.RND");
    ASSERT_EQ(SaveDocument(copy), -1);
    ForgetSite();
    ASSERT_EQ(LoadDocument(copy), -1);
    check("after a save");
}

// A scan merged from two surveys at survey coordinates: a point of one and the
// same mark of the other 0.1 mm apart, both TIN points, with more decimals than
// four. Rounded to four decimals in the file, the triangle they span with a
// point 5 m off turned over and the TIN read back crossed itself there; the
// file keeps the coordinates (to the micrometre) and the triangle its side.
TEST_F(DocumentFiles, PointsAHairApartKeepTheirTriangleTheRightWayRoundThroughTheFile)
{
    MakeSite();
    constexpr double X0 = -34567.891, Y0 = 123456.789;
    const double at[3][2] = {{X0 + 0.000149, Y0 + 0.00006}, {X0 + 0.000051, Y0 + 0.00004}, {X0 + 0.00016, Y0 + 5}};
    for (int32_t k = 1; k <= 3; ++k) {
        g_RndPoints[k].X = at[k - 1][0];
        g_RndPoints[k].Y = at[k - 1][1];
    }
    auto side = [] {
        const stRndPoint &a = g_RndPoints[1], &b = g_RndPoints[2], &c = g_RndPoints[3];
        const double turn = (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
        return turn > 0 ? 1 : (turn < 0 ? -1 : 0);
    };
    const int before = side();
    ASSERT_NE(before, 0);
    const std::string path = dir.File("merged.RND");
    ASSERT_EQ(SaveDocument(path), -1);
    ForgetSite();
    ASSERT_EQ(LoadDocument(path), -1);
    ASSERT_EQ(g_RndCount, kSiteCount);
    for (int32_t k = 1; k <= 3; ++k) {
        EXPECT_NEAR(g_RndPoints[k].X, at[k - 1][0], 1e-6) << "point " << k;
        EXPECT_NEAR(g_RndPoints[k].Y, at[k - 1][1], 1e-6) << "point " << k;
    }
    EXPECT_EQ(side(), before);
    // Values with four decimals or fewer are written as before.
    const std::string rnd = ReadFileBytes(path);
    EXPECT_NE(rnd.find("P4               10.0000         20.0000      30.000"), std::string::npos);
    // What was read back is written the same.
    ASSERT_EQ(SaveDocument(path), -1);
    EXPECT_EQ(ReadFileBytes(path), rnd);
    EXPECT_TRUE(ui.MessageBoxes().empty()) << Messages();
}

// Three points of a merged scan a tenth of a millimetre apart whose triangle is
// so thin that the micrometres the file keeps turn it over. The save says so and
// saves the set; the read says so again and keeps the TIN as it was read.
TEST_F(DocumentFiles, TriangleTurnedOverByTheFilesDecimalsIsToldAtSaveAndAtRead)
{
    MakeSite();
    constexpr double X0 = -34567.891, Y0 = 123456.789;
    const double at[3][2] = {
        {X0 - 0.0001242, Y0 - 0.0000456}, {X0 - 0.000095, Y0 + 0.0000831}, {X0 - 0.0001018, Y0 + 0.0000529}};
    for (int32_t k = 1; k <= 3; ++k) {
        g_RndPoints[k].X = at[k - 1][0];
        g_RndPoints[k].Y = at[k - 1][1];
    }
    const std::string told = U8(u8"1 個（最初は点 1, 2, 3 の三角形）");
    const std::string path = dir.File("turned.RND");
    ASSERT_EQ(SaveDocument(path), -1);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u) << Messages();
    EXPECT_EQ(ui.MessageBoxes()[0].text.find(path), 0u) << Messages();
    EXPECT_NE(ui.MessageBoxes()[0].text.find(told), std::string::npos) << Messages();
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"データは保存しました")), std::string::npos) << Messages();
    ui.ClearMessageBoxes();

    ForgetSite();
    ASSERT_EQ(LoadDocument(path), -1);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u) << Messages();
    EXPECT_NE(ui.MessageBoxes()[0].text.find(told), std::string::npos) << Messages();
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"三角網を作り直してください")), std::string::npos) << Messages();
    EXPECT_EQ(g_TriValid, -1);
    ASSERT_EQ(g_TriLineCount, kSiteLineCount);
    for (int32_t i = 1; i <= kSiteLineCount; ++i) {
        EXPECT_EQ(g_TriLines[i].start, kSiteLines[i - 1].start) << "line " << i;
        EXPECT_EQ(g_TriLines[i].right, kSiteLines[i - 1].right) << "line " << i;
    }
}

TEST_F(DocumentFiles, CompanionsAreFoundWhateverTheCaseOfTheirExtension)
{
    struct Case {
        const char* tri;
        const char* bnd;
    };
    for (const Case& c : {Case{"site.TRI", "site.BND"}, Case{"site.tri", "site.bnd"}, Case{"site.Tri", "site.bNd"}}) {
        SCOPED_TRACE(c.tri);
        TestTempDir folder;
        MakeSite();
        const std::string path = folder.File("site.RND");
        ASSERT_EQ(SaveDocument(path), -1);
        ASSERT_EQ(krename(folder.File("site.TRI").c_str(), folder.File(c.tri).c_str()), 0);
        ASSERT_EQ(krename(folder.File("site.BND").c_str(), folder.File(c.bnd).c_str()), 0);
        ForgetSite();
        ASSERT_EQ(LoadDocument(path), -1);
        ExpectSite(RND_NAME_CHARS);
        // Saving again writes the companions under the names they have.
        ASSERT_EQ(SaveDocument(path), -1);
        EXPECT_TRUE(Exists(folder.File(c.tri)));
        EXPECT_FALSE(ReadFileBytes(folder.File(c.bnd)).empty());
    }
}

TEST_F(DocumentFiles, ArrayTooSmallGrowsAndTheFileIsReadAgain)
{
    struct Case {
        const char* name;
        int points;
        int failGrowth;          // forced failures of the global memory when the array grows
        int result;
        int32_t capacity, count;
        size_t messages;
    };
    const Case cases[] = {
        {"five points too many", 15, 0, -1, 22, 15, 0},
        {"one point too many", 11, 0, -1, 19, 11, 0},
        {"array cannot grow", 15, 1, 0, 5000, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "********************\r\n********************\r\n********************\r\n"
                           "********************\r\n********************\r\n";
        for (int i = 1; i <= c.points; ++i) {
            char line[RND_LINE_BYTES];
            stRndPoint p{};
            std::snprintf(p.name, RND_NAME_BYTES, "Q%d", i);
            p.X = i;
            ASSERT_TRUE(FormatRndLine(&p, line));
            text.append(line, RND_LINE_BYTES);
        }
        const std::string path = dir.File("small.RND");
        ASSERT_TRUE(WriteFileBytes(path, text));
        ui.ClearMessageBoxes();
        g_RndCapacity = 10;
        ASSERT_EQ(ResizeRndArray(10 + RND_READ_HEADROOM), 0);
        FailNextGlobalAllocations(c.failGrowth);
        EXPECT_EQ(LoadDocument(path), c.result);
        FailNextGlobalAllocations(0);
        EXPECT_EQ(g_RndCapacity, c.capacity);
        ASSERT_EQ(g_RndCount, c.count);
        for (int i = 1; i <= c.count; ++i) EXPECT_EQ(g_RndPoints[i].X, i);
        EXPECT_EQ(g_RndPoints[c.count + 1].clipCode, RND_END_MARK);
        EXPECT_EQ(g_TriValid, 0);   // no companions
        EXPECT_EQ(g_BndList[0], 0);
        EXPECT_EQ(ui.MessageBoxes().size(), c.messages);
    }
}

TEST_F(DocumentFiles, RefusedTinLeavesThePointsWithoutTinAndIsReplacedOnlyWhenTheUserAgrees)
{
    MakeSite();
    const std::string path = dir.File("site.RND");
    ASSERT_EQ(SaveDocument(path), -1);
    std::string tri = ReadFileBytes(dir.File("site.TRI"));
    tri.resize(tri.size() - 5);
    ASSERT_TRUE(WriteFileBytes(dir.File("site.TRI"), tri));
    ForgetSite();
    ASSERT_EQ(LoadDocument(path), -1);
    EXPECT_EQ(g_RndCount, kSiteCount);
    EXPECT_EQ(g_TriValid, 0);
    EXPECT_EQ(g_TriLineCount, 0);
    EXPECT_EQ(g_BndList[0], 3);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find("site.tri"), std::string::npos);

    // Files the program made from the user's file are told by the user's file.
    ForgetSite();
    ui.ClearMessageBoxes();
    {
        CShownFileName told(dir.Path() + "/", "/survey/site.xml");
        ASSERT_EQ(LoadDocument(path), -1);
    }
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text.rfind("/survey/site.xml\n", 0), 0u) << ui.MessageBoxes()[0].text;
    EXPECT_STREQ(ShownFileName(path.c_str()), path.c_str());

    // No TIN to write: the damaged file stays.
    const std::string rnd = ReadFileBytes(path);
    ASSERT_EQ(SaveDocument(path), -1);
    EXPECT_EQ(ReadFileBytes(dir.File("site.TRI")), tri);

    // A new TIN replaces it only when the user agrees; No saves nothing at all.
    for (int i = 1; i <= kSiteLineCount; ++i) g_TriLines[i] = kSiteLines[i - 1];
    g_TriLineCount = kSiteLineCount;
    g_TriValid = -1;
    g_RndPoints[1].Z = 99.0;
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDNO});
    EXPECT_EQ(SaveDocument(path), 1);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
    EXPECT_EQ(ReadFileBytes(dir.File("site.TRI")), tri);
    EXPECT_EQ(ReadFileBytes(path), rnd);
    ui.AnswerMessageBoxes({IDYES});
    EXPECT_EQ(SaveDocument(path), -1);
    EXPECT_EQ(ReadFileBytes(dir.File("site.TRI")).size(),
              static_cast<size_t>(TRI_HEADER_BYTES + TRI_RECORD_BYTES * kSiteLineCount));
}

// A line of the point file that is no point is skipped and the points after it
// move up a number; whether the TIN counted that line the file does not say.
// With such a line before a point the TIN is not read but named, and kept by
// the next save; one after the last point moves no number: the TIN is read.
TEST_F(DocumentFiles, ATinBehindALineThatIsNoPointIsNamedAndKept)
{
    MakeSite();
    const std::string path = dir.File("site.RND");
    ASSERT_EQ(SaveDocument(path), -1);
    const std::string rnd = ReadFileBytes(path), tri = ReadFileBytes(dir.File("site.TRI"));
    const size_t body = rnd.size() - kSiteCount * RND_LINE_BYTES;   // after the header lines
    struct {
        const char* label;
        size_t at;
        bool read;
    } cases[] = {{"before the points", body, false},
                 {"between points", body + RND_LINE_BYTES, false},
                 {"after the last point", rnd.size(), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(WriteFileBytes(path, rnd.substr(0, c.at) + "remark\r\n" + rnd.substr(c.at)));
        ForgetSite();
        ui.ClearMessageBoxes();
        ASSERT_EQ(LoadDocument(path), -1);
        EXPECT_EQ(g_RndCount, kSiteCount);
        ASSERT_EQ(ui.MessageBoxes().size(), c.read ? 1u : 2u) << Messages();
        EXPECT_NE(Messages().find(U8(u8"は点として読めない")), std::string::npos) << Messages();
        if (c.read) {
            EXPECT_EQ(g_TriLineCount, kSiteLineCount);
            continue;
        }
        EXPECT_EQ(g_TriValid, 0);
        EXPECT_EQ(g_TriLineCount, 0);
        EXPECT_NE(Messages().find("site.tri\n"), std::string::npos) << Messages();
        // No TIN to write: the file stays as it was.
        ASSERT_EQ(SaveDocument(path), -1);
        EXPECT_EQ(ReadFileBytes(dir.File("site.TRI")), tri);
    }
}

// A TIN file written over in place between the reader's checking pass and its
// reading pass: the file is refused, named, and the TIN held before stays line
// for line, with its kind.
TEST_F(DocumentFiles, ATinChangedWhileItIsReadIsRefusedAndTheTinHeldStays)
{
    MakeSite();
    const std::string path = dir.File("site.RND");
    ASSERT_EQ(SaveDocument(path), -1);
    const std::string triPath = dir.File("site.TRI");
    // The site's lines over and over, so that the file is more than the
    // stream's buffer holds and the reading pass reads it from the disk again.
    const std::string saved = ReadFileBytes(triPath);
    constexpr int32_t repeats = 400, lineCount = kSiteLineCount * repeats;
    std::string first = saved.substr(0, TRI_HEADER_BYTES);
    std::memcpy(&first[4 * TRI_HEADER_COUNT], &lineCount, sizeof lineCount);
    for (int32_t k = 0; k < repeats; ++k) first += saved.substr(TRI_HEADER_BYTES);
    // What is held differs from the file, so that a line read in shows.
    std::swap(g_TriLines[3].left, g_TriLines[3].right);
    g_TriFlag = 0;
    const auto held = [] {
        const int32_t counts[] = {g_TriLineCount, g_TriValid, g_TriFlag};
        return std::string(reinterpret_cast<const char*>(counts), sizeof(counts)) +
               std::string(reinterpret_cast<const char*>(g_TriLines), sizeof(stTriLine) * (g_TriLineCount + 2));
    };
    const std::string before = held();
    const size_t lastRecord = TRI_HEADER_BYTES + TRI_RECORD_BYTES * static_cast<size_t>(lineCount - 1);
    struct Case {
        const char* what;
        std::string second;
    };
    std::string outOfRange = first;
    const int32_t noPoint = kSiteCount + 1;
    std::memcpy(&outOfRange[lastRecord], &noPoint, sizeof noPoint);
    const Case cases[] = {{"a point number past the points", outOfRange}, {"cut short", first.substr(0, lastRecord)}};
    CActingFeedbackScope acting;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteFileBytes(triPath, first));
        acting.At(TRI_RECORD_BYTES * lineCount, [&] { ASSERT_TRUE(WriteFileBytes(triPath, c.second)); });
        ui.ClearMessageBoxes();
        FILE* fp = kfopen(triPath.c_str(), "rb");
        ASSERT_NE(fp, nullptr);
        EXPECT_EQ(ReadTriFile(fp, triPath.c_str()), -1);
        std::fclose(fp);
        EXPECT_TRUE(acting.Acted()) << "the file was written over between the passes";
        ASSERT_EQ(ui.MessageBoxes().size(), 1u) << Messages();
        EXPECT_EQ(ui.MessageBoxes()[0].text.rfind(triPath + "\n", 0), 0u) << Messages();
        EXPECT_TRUE(held() == before) << "the TIN held before changed";
    }
}

// A point file written over between the open's check and its read, so that
// the read meets what the check refuses (behind the points, a line longer than
// any point file holds): the open fails with the file and line named, never
// without a word.
TEST_F(DocumentFiles, APointFileChangedBetweenItsCheckAndItsReadIsRefusedWithAWord)
{
    // Enough points for the read to tell its progress while more of the file
    // is still to be read from the disk (more than its block of text).
    char header[RND_HEADER_LINES * (RND_HEADER_ASTERISKS + 2)];
    std::string checked(header, static_cast<size_t>(FormatRndHeader(0, header)));
    constexpr int32_t points = 20000;
    for (int32_t i = 1; i <= points; ++i) {
        stRndPoint p;
        ClearRndPoint(&p);
        std::snprintf(p.name, sizeof(p.name), "P%d", static_cast<int>(i));
        p.X = i;
        p.Y = 2.0 * i;
        p.Z = 10.0;
        char line[RND_LINE_BYTES];
        ASSERT_TRUE(FormatRndLine(&p, line));
        checked.append(line, RND_LINE_BYTES);
    }
    const std::string path = dir.File("changing.RND");
    ASSERT_TRUE(WriteFileBytes(path, checked));
    CActingFeedbackScope acting;
    // The check's bar is the first, the read's the second.
    acting.At(
        1, [&] { ASSERT_TRUE(WriteFileBytes(path, checked + std::string(DOC_LINE_MAX_BYTES + 10, 'x'))); }, 2);
    EXPECT_EQ(LoadDocument(path), 0);
    EXPECT_TRUE(acting.Acted()) << "the file was written over between the check and the read";
    ASSERT_EQ(ui.MessageBoxes().size(), 1u) << Messages();
    EXPECT_EQ(ui.MessageBoxes()[0].text.rfind(path + "\n", 0), 0u) << Messages();
    EXPECT_NE(ui.MessageBoxes()[0].text.find(std::to_string(RND_HEADER_LINES + points + 1)), std::string::npos)
        << Messages();
    EXPECT_EQ(g_RndValid, 0);
    EXPECT_STREQ(g_DataFilePath, "");
}

TEST_F(DocumentFiles, AnOutlineThatCannotBeReadIsNamedAndKeptByTheNextSave)
{
    // Each kind of outline the open cannot read: one message naming it, no
    // outline, and a save (with no outline to write) leaves it as it is.
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }},
        {"a FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0600); }},
        {"a link to itself", [](const std::string& p) { std::filesystem::create_symlink(p, p); }},
        {"a count that does not fit", [](const std::string& p) {
             WriteFileBytes(p, "*\r\n*\r\n*\r\n*\r\n*\r\nBOUND1\r\n4294967299\r\n     1\r\n");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestTempDir folder;
        MakeSite();
        const std::string path = folder.File("site.RND");
        ASSERT_EQ(SaveDocument(path), -1);
        const std::string outline = folder.File("site.BND");
        std::filesystem::remove(outline);
        c.make(outline);
        const auto kind = std::filesystem::symlink_status(outline).type();
        const std::string bytes = kind == std::filesystem::file_type::regular ? ReadFileBytes(outline) : "";
        ForgetSite();
        ui.ClearMessageBoxes();
        ASSERT_EQ(LoadDocument(path), -1);
        EXPECT_EQ(g_RndCount, kSiteCount);
        EXPECT_EQ(g_BndList[0], 0);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_NE(ui.MessageBoxes()[0].text.find(folder.File("site.bnd")), std::string::npos)
            << ui.MessageBoxes()[0].text;

        ASSERT_EQ(SaveDocument(path), -1);
        EXPECT_EQ(std::filesystem::symlink_status(outline).type(), kind);
        if (kind == std::filesystem::file_type::regular) EXPECT_EQ(ReadFileBytes(outline), bytes);
    }
}

// ---- Damaged files, one table a reader ------------------------------------------------------

// The zone of a point file's first header line: "BL" and a zone number 0..19 as
// a whole number, or the file is refused with its line and reason and the points
// the user had stay. A header line that does not begin with "BL" holds no zone.
TEST_F(DocumentFiles, ThePlaneZoneIsReadWholeOrThePointFileRefused)
{
    MakeSite();
    const std::string path = dir.File("site.RND");
    ASSERT_EQ(SaveDocument(path), -1);
    const std::string sound = ReadFileBytes(path);
    const std::string body = sound.substr(sound.find("\r\n") + 2);
    struct Row {
        std::string name, zoneLine, reason;
        int32_t zone;   // when read; -1: refused
    };
    std::vector<Row> rows = {
        {"zone 19", "BL19", "", 19},
        {"zone 0 written out", "BL 0", "", 0},
        {"no zone line", "**** TABLE ****", "", 0},
        {"zone 20", "BL20", FaultReason(NUMBER_OUT_OF_RANGE), -1},
        {"a negative zone", "BL-1", FaultReason(NUMBER_OUT_OF_RANGE), -1},
        {"a fraction", "BL 9.0", FaultReason(NUMBER_NOT_NUMBER), -1},
    };
    for (const stBadField& f : BadNumberFields()) {
        // The zone line without a zone, like any other that is no number, is no zone.
        const eNumberFault fault = std::string(f.text).empty() ? NUMBER_NOT_NUMBER : BadFieldFault(f, true);
        rows.push_back({f.name, std::string("BL") + f.text, FaultReason(fault), -1});
    }
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        MakeSite();
        g_PlaneZone = 7;
        const std::string file = dir.File("zone.RND");
        ASSERT_TRUE(WriteFileBytes(file, r.zoneLine + "\r\n" + body));
        ui.ClearMessageBoxes();
        SetPath(g_DataFilePath, file);
        const int loaded = LoadRndDocument();
        if (r.zone >= 0) {
            EXPECT_EQ(loaded, -1);
            EXPECT_EQ(g_PlaneZone, r.zone);
            EXPECT_TRUE(ui.MessageBoxes().empty()) << Messages();
            continue;
        }
        EXPECT_EQ(loaded, 0);
        EXPECT_EQ(g_PlaneZone, 7);
        EXPECT_EQ(g_RndCount, kSiteCount);
        EXPECT_DOUBLE_EQ(g_RndPoints[1].X, kSite[0].x);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        const std::string& said = ui.MessageBoxes()[0].text;
        EXPECT_EQ(said.find(file), 0u) << said;
        EXPECT_NE(said.find(r.reason), std::string::npos) << said;
        EXPECT_NE(said.find(U8(u8"1 行目")), std::string::npos) << said;
    }
}

// The outline list: each bad field as its count and as an entry, an entry line
// past the end and the list cut each way. A list read is the file's; one that
// is refused is named with its line and reason, and the points keep no outline
// marks from it.
TEST_F(DocumentFiles, EveryOutlineEntryIsReadWholeOrTheListRefused)
{
    MakeSite();
    const std::string path = dir.File("site.RND");
    ASSERT_EQ(SaveDocument(path), -1);
    const std::string bnd = ReadFileBytes(dir.File("site.BND"));
    const std::string head = bnd.substr(0, bnd.find("     3"));   // five asterisk lines and BOUND1
    struct Row {
        std::string name, text, reason;
    };
    std::vector<Row> rows;
    for (const stBadField& f : BadNumberFields()) {
        // An empty line ends the list: then the entries are fewer than the count.
        const bool ends = std::string(f.text).empty();
        rows.push_back({std::string("count: ") + f.name, head + f.text + "\r\n     1\r\n     2\r\n     3\r\n",
                        ends ? U8(u8"途中で終わっています") : FaultReason(BadFieldFault(f, true))});
        rows.push_back({std::string("entry: ") + f.name, head + "     3\r\n     1\r\n" + f.text + "\r\n     3\r\n",
                        ends ? U8(u8"途中で終わっています") : FaultReason(BadFieldFault(f, true))});
    }
    rows.push_back({"an entry past the end", head + "     3\r\n     1\r\n     2\r\n", U8(u8"途中で終わっています")});
    for (eCutKind cut : {CUT_MID_LINE, CUT_BETWEEN_RECORDS, CUT_EMPTY})
        rows.push_back({CutKindName(cut), CutFile(bnd, cut), U8(u8"途中で終わっています")});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(WriteFileBytes(dir.File("site.BND"), r.text));
        ForgetSite();
        ui.ClearMessageBoxes();
        ASSERT_EQ(LoadDocument(path), -1);
        EXPECT_EQ(g_RndCount, kSiteCount);
        EXPECT_EQ(g_BndList[0], 0);
        for (int32_t i = 1; i <= kSiteCount; ++i) EXPECT_EQ(g_RndPoints[i].state, 0) << i;
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        const std::string& said = ui.MessageBoxes()[0].text;
        EXPECT_NE(said.find(dir.File("site.bnd")), std::string::npos) << said;
        EXPECT_NE(said.find(r.reason), std::string::npos) << said;
    }
}

// The TIN beside a point file: its header's hole flag and count against the
// file's size, and the file cut each way. A TIN that is refused is named and
// leaves the points without a TIN; a count of 0 with nothing after it is no TIN.
TEST_F(DocumentFiles, EveryTinHeaderIsReadWholeOrTheTinRefused)
{
    MakeSite();
    const std::string path = dir.File("site.RND");
    ASSERT_EQ(SaveDocument(path), -1);
    const std::string tri = ReadFileBytes(dir.File("site.TRI"));
    auto withHeader = [&](int32_t flag, int32_t count, size_t records) {
        std::string t = tri.substr(0, TRI_HEADER_BYTES + TRI_RECORD_BYTES * records);
        std::memcpy(&t[4 * TRI_HEADER_FLAG], &flag, 4);
        std::memcpy(&t[4 * TRI_HEADER_COUNT], &count, 4);
        return t;
    };
    struct Row {
        std::string name, text, reason;   // reason empty: read, without a message
        int32_t lines;
    };
    const int32_t m = kSiteLineCount;
    const Row rows[] = {
        {"sound, flag 0", withHeader(0, m, m), "", m},
        {"no line", withHeader(1, 0, 0), "", 0},
        {"count 0 before its lines", withHeader(1, 0, m), U8(u8"ファイルの長さが件数と合いません"), 0},
        {"count beyond its lines", withHeader(1, m + 1, m), U8(u8"ファイルが途中で終わっています"), 0},
        {"count short of its lines", withHeader(1, m - 1, m), U8(u8"ファイルの長さが件数と合いません"), 0},
        {"negative count", withHeader(1, -1, m), U8(u8"件数が範囲外です"), 0},
        {"hole flag 2", withHeader(2, m, m), U8(u8"中抜フラグが 0 でも 1 でもありません"), 0},
        {"hole flag -1", withHeader(-1, m, m), U8(u8"中抜フラグが 0 でも 1 でもありません"), 0},
        {"cut mid-record", tri.substr(0, tri.size() - 7), U8(u8"ファイルが途中で終わっています"), 0},
        {"cut between records", tri.substr(0, tri.size() - TRI_RECORD_BYTES), U8(u8"ファイルが途中で終わっています"), 0},
        {"cut inside the header", tri.substr(0, 9), U8(u8"ファイルが途中で終わっています"), 0},
        {"empty", "", U8(u8"ファイルが途中で終わっています"), 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(WriteFileBytes(dir.File("site.TRI"), r.text));
        ForgetSite();
        ui.ClearMessageBoxes();
        ASSERT_EQ(LoadDocument(path), -1);
        EXPECT_EQ(g_RndCount, kSiteCount);
        EXPECT_EQ(g_TriLineCount, r.lines);
        EXPECT_EQ(g_TriValid != 0, r.lines > 0);
        if (r.reason.empty()) {
            EXPECT_TRUE(ui.MessageBoxes().empty()) << Messages();
            continue;
        }
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        const std::string& said = ui.MessageBoxes()[0].text;
        EXPECT_NE(said.find(dir.File("site.tri")), std::string::npos) << said;
        EXPECT_NE(said.find(r.reason), std::string::npos) << said;
    }
}

// The viewer snapshot: each count negative or beyond the file, the TIN's hole
// flag, a point that is no finite number and the file cut each way. A snapshot
// that is refused is named and leaves the points, the TIN and the outline as
// they were.
TEST_F(DocumentFiles, EverySnapshotCountIsReadWholeOrTheFileRefused)
{
    MakeSite();
    const std::string path = dir.File("site.VEW");
    ASSERT_EQ(WriteVewFile(kfopen(path.c_str(), "wb"), path.c_str()), 0);
    const std::string sound = ReadFileBytes(path);
    const size_t triHeader = static_cast<size_t>(VewFileBytes(kSiteCount, 0, 0)) - 4 - TRI_HEADER_BYTES;
    const size_t outlineCount = static_cast<size_t>(VewFileBytes(kSiteCount, kSiteLineCount, 0)) - 4;
    auto with = [&](size_t at, int32_t value) {
        std::string t = sound;
        std::memcpy(&t[at], &value, 4);
        return t;
    };
    // The bytes of the points, the TIN and the outline of the site.
    const auto Held = [] {
        return std::string(reinterpret_cast<const char*>(g_RndPoints), sizeof(stRndPoint) * (kSiteCount + 2)) +
               std::string(reinterpret_cast<const char*>(g_TriLines), sizeof(stTriLine) * (kSiteLineCount + 2)) +
               std::string(reinterpret_cast<const char*>(g_BndList), sizeof(int32_t) * 5);
    };
    std::string nanPoint = sound;
    const double nan = std::nan("");
    std::memcpy(&nanPoint[4 + VEW_POINT_BYTES + RND_NAME_BYTES], &nan, 8);
    struct Row {
        std::string name, text, reason;
    };
    const Row rows[] = {
        {"negative point count", with(0, -1), U8(u8"件数が範囲外です")},
        // A point count one off reads the rest of the file out of step: refused, for what it then finds.
        {"point count beyond the file", with(0, kSiteCount + 1), ""},
        {"point count short of the file", with(0, kSiteCount - 1), ""},
        {"point count far beyond the file", with(0, 1000), U8(u8"ファイルが途中で終わっています")},
        {"negative line count", with(triHeader + 4 * TRI_HEADER_COUNT, -1), U8(u8"件数が範囲外です")},
        {"hole flag 2", with(triHeader + 4 * TRI_HEADER_FLAG, 2), U8(u8"中抜フラグが 0 でも 1 でもありません")},
        {"negative outline count", with(outlineCount, -1), U8(u8"件数が範囲外です")},
        {"outline count beyond the file", with(outlineCount, 4), U8(u8"ファイルが途中で終わっています")},
        {"a point at nan", nanPoint, U8(u8"数値ではありません")},
        {"cut mid-record", sound.substr(0, sound.size() / 2 + 3), U8(u8"途中で終わっています")},
        {"cut between records", sound.substr(0, outlineCount + 4), U8(u8"途中で終わっています")},
        {"empty", "", U8(u8"途中で終わっています")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        MakeSite();
        const std::string held = Held();
        ASSERT_TRUE(WriteFileBytes(path, r.text));
        ui.ClearMessageBoxes();
        EXPECT_EQ(ReadVewFile(path.c_str()), -1);
        EXPECT_EQ(g_RndCount, kSiteCount);
        EXPECT_EQ(g_TriLineCount, kSiteLineCount);
        EXPECT_TRUE(held == Held());
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        const std::string& said = ui.MessageBoxes()[0].text;
        EXPECT_EQ(said.find(path), 0u) << said;
        if (!r.reason.empty()) EXPECT_NE(said.find(r.reason), std::string::npos) << said;
    }
}

// ---- Viewer snapshot ---------------------------------------------------------------------------

// A snapshot's name field holds 11 bytes; a name longer than the point file's
// 8 name columns is shortened as it is read, its trailing number kept (names
// told apart by it stay apart), and the user is told so with the file's name:
// a save would otherwise cut it without a word.
TEST_F(DocumentFiles, SnapshotRoundTripsAndShortensLongNamesWithAWord)
{
    MakeSite();
    std::strcpy(g_RndPoints[4].name, "STATION-B12");             // 11 characters
    std::memcpy(g_RndPoints[5].name, "測点１２３", 10);           // double-byte, 10 bytes
    std::strcpy(g_RndPoints[6].name, "STATION-B13");
    const std::string path = dir.File("site.VEW");
    ASSERT_EQ(WriteVewFile(kfopen(path.c_str(), "wb"), path.c_str()), 0);
    const std::string bytes = ReadFileBytes(path);
    EXPECT_EQ(bytes.size(), static_cast<size_t>(VewFileBytes(kSiteCount, kSiteLineCount, 3)));

    ForgetSite();
    ASSERT_EQ(ReadVewFile(path.c_str()), 0);
    EXPECT_STREQ(g_RndPoints[4].name, "STATIO12");
    EXPECT_STREQ(g_RndPoints[5].name, "測点１２");
    EXPECT_STREQ(g_RndPoints[6].name, "STATIO13");
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    const std::string told = ui.MessageBoxes()[0].text;
    EXPECT_EQ(told.find(path), 0u) << told;
    EXPECT_NE(told.find(" 3 "), std::string::npos) << told;
    EXPECT_NE(told.find("STATION-B12 -> STATIO12"), std::string::npos) << told;
    ui.ClearMessageBoxes();
    std::strcpy(g_RndPoints[4].name, "P4");
    g_RndPoints[5].name[0] = '\0';
    std::strcpy(g_RndPoints[6].name, kSite[5].name);
    ExpectSite(RND_NAME_CHARS);
    EXPECT_EQ(g_RndValid, -1);
    EXPECT_NE(g_TriValid, 0);

    // Names that fit come back as they were, so the file is written the same.
    std::strcpy(g_RndPoints[4].name, "ABCDEFGH");
    std::strcpy(g_RndPoints[5].name, "測点１２");
    const std::string again = dir.File("again.VEW");
    ASSERT_EQ(WriteVewFile(kfopen(again.c_str(), "wb"), again.c_str()), 0);
    ForgetSite();
    ASSERT_EQ(ReadVewFile(again.c_str()), 0);
    const std::string third = dir.File("third.VEW");
    ASSERT_EQ(WriteVewFile(kfopen(third.c_str(), "wb"), third.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(third), ReadFileBytes(again));
    EXPECT_TRUE(ui.MessageBoxes().empty()) << Messages();
}

TEST_F(DocumentFiles, SnapshotWithoutPointsOrTin)
{
    MakeSite();
    g_TriValid = 0;   // stale lines are not a TIN
    const std::string noTin = dir.File("notin.VEW");
    ASSERT_EQ(WriteVewFile(kfopen(noTin.c_str(), "wb")), 0);
    EXPECT_EQ(ReadFileBytes(noTin).size(), static_cast<size_t>(VewFileBytes(kSiteCount, 0, 3)));
    ASSERT_EQ(ReadVewFile(noTin.c_str()), 0);
    EXPECT_EQ(g_TriValid, 0);
    EXPECT_EQ(g_TriLineCount, 0);

    g_RndCount = 0;
    g_BndList[0] = 0;
    const std::string empty = dir.File("empty.VEW");
    ASSERT_EQ(WriteVewFile(kfopen(empty.c_str(), "wb")), 0);
    MakeSite();
    ASSERT_EQ(ReadVewFile(empty.c_str()), 0);
    EXPECT_EQ(g_RndCount, 0);
    EXPECT_EQ(g_RndValid, -1);
    EXPECT_EQ(g_RndPoints[1].clipCode, RND_END_MARK);
    EXPECT_EQ(g_BndList[0], 0);
    EXPECT_EQ(ReadVewFile(dir.File("missing.VEW").c_str()), -1);
    EXPECT_TRUE(ui.MessageBoxes().empty()) << Messages();
}

TEST_F(DocumentFiles, ASnapshotWithAHoleIsRefusedBeforeItIsRead)
{
    // A count of 53.7 million points and a file of exactly their size, all of it
    // after the count a hole that reads as zeros: points at (0, 0, 0).
    MakeSite();
    const std::string path = dir.File("holes.VEW");
    const int32_t n = 53687091;
    ASSERT_TRUE(WriteFileBytes(path, std::string(reinterpret_cast<const char*>(&n), sizeof(n))));
    std::filesystem::resize_file(path, static_cast<uintmax_t>(VewFileBytes(n, 0, 0)));
    FILE* fp = kfopen(path.c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    const int64_t written = StreamBytesBeforeHole(fp);
    std::fclose(fp);
    if (written == VewFileBytes(n, 0, 0)) GTEST_SKIP() << "the file system shows no holes";

    const auto held = [] {
        return std::string(reinterpret_cast<const char*>(g_RndPoints), sizeof(stRndPoint) * (g_RndCount + 2)) +
               std::string(reinterpret_cast<const char*>(g_TriLines), sizeof(stTriLine) * (g_TriLineCount + 2));
    };
    const std::string before = held();
    ui.ClearMessageBoxes();
    EXPECT_EQ(ReadVewFile(path.c_str()), -1);
    EXPECT_TRUE(held() == before) << "the points or the TIN changed";
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text.find(path), 0u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"書き込まれていません（穴のあるファイル）")), std::string::npos)
        << ui.MessageBoxes()[0].text;
}

TEST_F(DocumentFiles, SnapshotWithoutRoomLeavesTheDataAsTheyWere)
{
    MakeSite();
    const std::string path = dir.File("site.VEW");
    ASSERT_EQ(WriteVewFile(kfopen(path.c_str(), "wb")), 0);
    struct Case {
        const char* name;
        int32_t rndCapacity, triCapacity;
        const char8_t* message;
    };
    const Case cases[] = {
        {"points", kSiteCount + 1, 100, u8"メモリーが不足しています。"},
        {"TIN lines", 100, kSiteLineCount + 1, u8"三角網用のメモリを確保できませんでした。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDocumentArrays(c.rndCapacity, c.triCapacity);
        g_RndCount = 2;
        g_RndPoints[1].X = 1.0;
        g_TriLineCount = 1;
        g_TriLines[1] = stTriLine{1, 2, TRI_NO_SIDE, 1, 0};
        g_BndList[0] = 0;
        ui.ClearMessageBoxes();
        FailNextGlobalAllocations(1);
        EXPECT_EQ(ReadVewFile(path.c_str()), -1);
        FailNextGlobalAllocations(0);
        EXPECT_EQ(g_RndCount, 2);
        EXPECT_EQ(g_RndPoints[1].X, 1.0);
        EXPECT_EQ(g_TriLineCount, 1);
        EXPECT_EQ(g_TriLines[1].end, 2);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, U8(c.message));
    }
}

// ---- Writers report what failed -------------------------------------------------------------------

TEST_F(DocumentFiles, EveryWriterReportsAFailedWrite)
{
    struct Case {
        const char* name;
        std::function<void()> setup;
        std::function<int()> write;
        int failed;
        size_t messages;
    };
    const std::string site = dir.File("site.RND");
    const std::string noFolder = dir.File("no/such/folder/site.RND");
    auto vew = [](const std::string& path) { return WriteVewFile(kfopen(path.c_str(), "wb"), path.c_str()); };
    const Case cases[] = {
        {"points on a full disk", [] { SimulateDiskFull(true); }, [&] { return SaveDocument(site); }, 1, 1},
        {"points filling the disk on the way", [] { SimulateDiskFullAfterBytes(200); },
         [&] { return SaveDocument(site); }, 1, 1},
        {"point too wide for its columns", [] { g_RndPoints[2].X = 1e12; }, [&] { return SaveDocument(site); }, 1, 1},
        {"TIN on a full disk", [&] { SetPath(g_DataFilePath, site); SimulateDiskFull(true); }, [] { CSaveSet set; return WriteTriFile(set); },
         1, 1},
        {"TIN without its folder", [&] { SetPath(g_DataFilePath, noFolder); }, [] { CSaveSet set; return WriteTriFile(set); }, 1, 1},
        {"outline on a full disk", [&] { SetPath(g_DataFilePath, site); SimulateDiskFull(true); },
         [] { CSaveSet set; return WriteBndFile(set); }, 1, 1},
        {"outline without its folder", [&] { SetPath(g_DataFilePath, noFolder); }, [] { CSaveSet set; return WriteBndFile(set); }, 1, 1},
        {"snapshot on a full disk", [] { SimulateDiskFullAfterBytes(100); }, [&] { return vew(dir.File("s.VEW")); }, -1,
         1},
        {"contours on a full disk",
         [&] {
             WriteFileBytes(g_ContourTempPath1, std::string(100, 'c'));
             WriteFileBytes(g_ContourTempPath2, std::string(48, 'l'));
             g_ContourValid = -1;
             SimulateDiskFull(true);
         },
         [&] { CSaveSet set; return CopyContourFiles(site.c_str(), set); }, 1, 1},
        {"backup settings on a full disk", [&] { SetPath(g_ParamFilePath, dir.File("Terrava_para")); SimulateDiskFull(true); },
         [] { return WriteBackupSettings(); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeSite();
        ui.ClearMessageBoxes();
        c.setup();
        EXPECT_EQ(c.write(), c.failed);
        SimulateDiskFull(false);
        EXPECT_EQ(ui.MessageBoxes().size(), c.messages) << Messages();
    }
}

TEST_F(DocumentFiles, AReadOnlyCompanionFailsTheWholeSave)
{
    // The points must never be saved beside a TIN that is not theirs.
    MakeSite();
    const std::string path = dir.File("site.RND");
    ASSERT_EQ(SaveDocument(path), -1);
    ASSERT_EQ(chmod(dir.File("site.TRI").c_str(), 0444), 0);
    const std::string rnd = ReadFileBytes(path), tri = ReadFileBytes(dir.File("site.TRI"));
    g_RndPoints[1].Z = 77.0;
    ui.ClearMessageBoxes();
    EXPECT_EQ(SaveDocument(path), 1);
    EXPECT_EQ(ReadFileBytes(path), rnd);
    EXPECT_EQ(ReadFileBytes(dir.File("site.TRI")), tri);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find("site.TRI"), std::string::npos);
}

TEST_F(DocumentFiles, EmptyCompanionsAreDeleted)
{
    MakeSite();
    const std::string path = dir.File("site.RND");
    ASSERT_EQ(SaveDocument(path), -1);
    ASSERT_EQ(krename(dir.File("site.TRI").c_str(), dir.File("site.tri").c_str()), 0);
    g_TriValid = 0;
    g_BndList[0] = 0;
    CSaveSet set;
    EXPECT_EQ(WriteTriFile(set), -1);
    EXPECT_EQ(WriteBndFile(set), 0);
    EXPECT_TRUE(set.Commit());
    EXPECT_FALSE(Exists(dir.File("site.tri")));
    EXPECT_FALSE(Exists(dir.File("site.BND")));
}

// ---- Outline from coordinates ----------------------------------------------------------------------

TEST_F(DocumentFiles, OutlineTextTakesPointsWithinAMillimetre)
{
    const double points[][3] = {{0, 0, 1}, {10, 0, 2}, {10, 10, 3}};
    for (int i = 1; i <= 3; ++i) {
        ClearRndPoint(&g_RndPoints[i]);
        g_RndPoints[i].X = points[i - 1][0];
        g_RndPoints[i].Y = points[i - 1][1];
        g_RndPoints[i].Z = points[i - 1][2];
        g_RndPoints[i].flag1 = 1;
        g_RndPoints[i].flag2 = 1;
    }
    g_RndCount = 3;
    WriteRndEndRecord(g_RndPoints, 3);
    const std::string path = dir.File("outline.txt");
    ASSERT_TRUE(WriteFileBytes(path, "0.0005,0.0005,9\r\n"   // 0.0007 m from point 1
                                     "10.001,0\r\n"          // exactly 0.001 m from point 2
                                     "5,5,7\n"               // no point: a new one
                                     "10.0011,10,4\n"        // beyond the millimetre: a new one
                                     "\n"
                                     "20,20,5\n"));          // after the empty line: read, a new one
    ReadBndText(kfopen(path.c_str(), "rt"));
    EXPECT_EQ(std::vector<int32_t>(g_BndList, g_BndList + 7), (std::vector<int32_t>{5, 1, 2, 4, 5, 6, 1}));
    ASSERT_EQ(g_RndCount, 6);
    EXPECT_EQ(g_RndPoints[1].flag1, 0);
    EXPECT_EQ(g_RndPoints[2].flag2, 0);
    EXPECT_EQ(g_RndPoints[3].flag1, 1);
    EXPECT_EQ(g_RndPoints[4].Z, 7.0);
    EXPECT_EQ(g_RndPoints[5].X, 10.0011);
    EXPECT_EQ(g_RndPoints[6].X, 20.0);
    for (int i : {1, 2, 4, 5, 6}) EXPECT_EQ(g_RndPoints[i].state, RND_STATE_OUTLINE) << i;
    EXPECT_EQ(g_RndPoints[7].clipCode, RND_END_MARK);
}

// A coordinate without Z that meets a point takes that point; one that meets
// none would be a new point of the TIN with a height the text does not hold:
// the text is refused naming its line, nothing changed.
TEST_F(DocumentFiles, OutlineTextWithoutZMeetingNoPointChangesNothing)
{
    ClearRndPoint(&g_RndPoints[1]);
    g_RndPoints[1].Z = 8.0;
    g_RndCount = 1;
    WriteRndEndRecord(g_RndPoints, 1);
    g_BndList[0] = 0;
    const std::string path = dir.File("outline.txt");
    ASSERT_TRUE(WriteFileBytes(path, "0,0\n10,0,2\n10,10\n10,0\n"));
    ui.ClearMessageBoxes();
    EXPECT_FALSE(ReadBndText(kfopen(path.c_str(), "rt"), path.c_str()));
    EXPECT_EQ(g_BndList[0], 0);
    EXPECT_EQ(g_RndCount, 1);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text.find(path), 0u) << ui.MessageBoxes()[0].text;
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"3 行目")), std::string::npos) << ui.MessageBoxes()[0].text;
}

// A point kept out of the TIN (the first flag) taken by an outline coordinate
// is told (with the point), its height kept. One with a height is taken into
// the TIN; one without (Z 0 a placeholder) stays out of it, as its 0 would be
// ground there.
TEST_F(DocumentFiles, OutlineTextTakingAPointKeptOutOfTheTinIsTold)
{
    struct Case {
        const char* text;
        double z;         // of the point taken, before and after
        int16_t flag1;    // after
    } cases[] = {
        {"0,0\n10,0,2\n10,10,3\n", 7.0, 0},
        {"0,0,5\n10,0,2\n10,10,3\n", 7.0, 0},
        {"10,0,2\n0,0\n10,10,3\n", 0.0, 1},
        {"10,0,2\n0,0,5\n10,10,3\n", 0.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ClearRndPoint(&g_RndPoints[1]);
        g_RndPoints[1].Z = c.z;
        g_RndPoints[1].flag1 = 1;
        std::memcpy(g_RndPoints[1].name, "P-7", 3);
        g_RndCount = 1;
        WriteRndEndRecord(g_RndPoints, 1);
        g_BndList[0] = 0;
        const std::string path = dir.File("outline.txt");
        ASSERT_TRUE(WriteFileBytes(path, c.text));
        ui.ClearMessageBoxes();
        EXPECT_TRUE(ReadBndText(kfopen(path.c_str(), "rt"), path.c_str()));
        ASSERT_EQ(g_BndList[0], 3);
        EXPECT_EQ(g_RndPoints[1].Z, c.z);
        EXPECT_EQ(g_RndPoints[1].flag1, c.flag1);
        EXPECT_EQ(g_RndPoints[1].state, RND_STATE_OUTLINE);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        const std::string& said = ui.MessageBoxes()[0].text;
        EXPECT_EQ(said.find(path), 0u) << said;
        EXPECT_NE(said.find(U8(u8"点 1 P-7")), std::string::npos) << said;
        EXPECT_EQ(said.find(U8(u8"標高のない点")) != std::string::npos, c.flag1 != 0) << said;
    }
}

TEST_F(DocumentFiles, OutlineTextWithALineThatIsNoCoordinateChangesNothing)
{
    for (const char* bad : {"1,2,1\n3,4abc\n5,6,1\n", "1,2,1\n3\t4\n", "1,2,1\nnan,4\n", "1,2,1\n,4\n"}) {
        SCOPED_TRACE(bad);
        g_RndCount = 0;
        WriteRndEndRecord(g_RndPoints, 0);
        g_BndList[0] = 0;
        ui.ClearMessageBoxes();
        const std::string path = dir.File("outline.txt");
        ASSERT_TRUE(WriteFileBytes(path, bad));
        ReadBndText(kfopen(path.c_str(), "rt"), path.c_str());
        EXPECT_EQ(g_BndList[0], 0);
        EXPECT_EQ(g_RndCount, 0);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"2 行目")), std::string::npos) << ui.MessageBoxes()[0].text;
        EXPECT_NE(ui.MessageBoxes()[0].text.find("outline.txt"), std::string::npos);
    }
}

// The outline text swept over texts one slip away from a good one
// (tests/support/ReaderMutations.h): refused naming its file and line, nothing
// changed, or read as exactly the outline the text holds.
TEST_F(DocumentFiles, OutlineTextMutationSweep)
{
    const std::string path = dir.File("outline.txt");
    const reader_mutations::Reader read = [&](const std::string& text) {
        g_RndCount = 0;
        WriteRndEndRecord(g_RndPoints, 0);
        g_BndList[0] = 0;
        ui.ClearMessageBoxes();
        WriteFileBytes(path, text);
        if (!ReadBndText(kfopen(path.c_str(), "rt"), path.c_str())) {
            const std::string said = ui.MessageBoxes().size() == 1 ? ui.MessageBoxes()[0].text : "";
            return reader_mutations::Refused(said.find(path) == 0 ? reader_mutations::LineNamedIn(said) : 0);
        }
        reader_mutations::Loaded r;
        r.kind = reader_mutations::Loaded::WHOLE;
        for (int32_t i = 1; i <= g_BndList[0]; ++i) {
            const stRndPoint& p = g_RndPoints[g_BndList[i]];
            r.values.insert(r.values.end(), {p.X, p.Y, p.Z});
        }
        return r;
    };
    // A missing Z is refused: no line meets a point held.
    const reader_mutations::Family outline{"outline text",
                                           "100.125,200.250,10.500\r\n101.000,201.000,11.250\r\n"
                                           "102.500,-202.750,12.000\r\n",
                                           false, ',', read, {0.0}};
    EXPECT_EQ(reader_mutations::Sweep(outline, reader_mutations::ALL_SLIPS), "");
}

TEST_F(DocumentFiles, OutlineTextStopsAtAFullOutlineList)
{
    g_RndCount = 0;
    WriteRndEndRecord(g_RndPoints, 0);
    g_BndList[0] = BND_FILE_MAX_POINTS - 1;
    const std::string path = dir.File("outline.txt");
    ASSERT_TRUE(WriteFileBytes(path, "1,1,1\n2,2,1\n3,3,1\n"));
    ReadBndText(kfopen(path.c_str(), "rt"));
    EXPECT_EQ(g_BndList[0], BND_FILE_MAX_POINTS);
    EXPECT_EQ(g_BndList[BND_FILE_MAX_POINTS], 1);
    EXPECT_EQ(g_BndList[BND_FILE_MAX_POINTS + 1], g_BndList[1]);
    EXPECT_EQ(g_RndCount, 1);
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
}

// ---- Contour companions and backup settings -----------------------------------------------------------

TEST_F(DocumentFiles, ContourCompanionsCopyTheWorkFilesBothWays)
{
    std::string levels;
    for (double v : {12.0, 87.0, 2.0, 10.0}) {
        levels.append(reinterpret_cast<const char*>(&v), sizeof(v));
        levels.append(4, '\0');
    }
    ASSERT_TRUE(WriteFileBytes(g_ContourTempPath1, "contour stream"));
    ASSERT_TRUE(WriteFileBytes(g_ContourTempPath2, levels));
    const std::string path = dir.File("site.RND");
    CSaveSet set;
    EXPECT_EQ(CopyContourFiles(path.c_str(), set), -1);   // no contours yet
    g_ContourValid = -1;
    ASSERT_EQ(CopyContourFiles(path.c_str(), set), 0);
    ASSERT_TRUE(set.Commit());
    EXPECT_EQ(ReadFileBytes(dir.File("site.CT1")), "contour stream");
    ASSERT_EQ(krename(dir.File("site.CT2").c_str(), dir.File("site.ct2").c_str()), 0);

    WriteFileBytes(g_ContourTempPath1, "");
    WriteFileBytes(g_ContourTempPath2, "");
    g_ContourValid = 0;
    SetPath(g_DataFilePath, path);
    LoadContFiles();
    EXPECT_STREQ(g_DataName, "site");
    EXPECT_EQ(g_ContourValid, -1);
    EXPECT_EQ(g_ShowContours, -1);
    EXPECT_EQ(ReadFileBytes(g_ContourTempPath1), "contour stream");
    EXPECT_EQ(g_ContourLow, 12.0);
    EXPECT_EQ(g_ContourHigh, 87.0);
    EXPECT_EQ(g_ContourInterval, 2.0);
    EXPECT_EQ(g_ContourIndexInterval, 10.0);
}

// A data set with a contour file and no level file beside it: its contours are
// saved with it, at its own place and at another, and no level file is made up.
TEST_F(DocumentFiles, ContoursWithoutALevelFileAreSavedWithTheSet)
{
    const std::string path = dir.File("site.RND");
    ASSERT_TRUE(WriteFileBytes(dir.File("site.ct1"), "contour stream"));
    SetPath(g_DataFilePath, path);
    LoadContFiles();
    ASSERT_EQ(g_ContourValid, -1);
    for (const std::string& target : {path, dir.File("other.RND")}) {
        SCOPED_TRACE(target);
        CSaveSet set;
        ASSERT_EQ(CopyContourFiles(target.c_str(), set), 0);
        ASSERT_TRUE(set.Commit());
        const std::string stem = target.substr(0, target.size() - 4);
        EXPECT_EQ(ReadFileBytes(stem + (target == path ? ".ct1" : ".CT1")), "contour stream");
        EXPECT_FALSE(std::filesystem::exists(stem + ".CT2"));
        EXPECT_FALSE(std::filesystem::exists(stem + ".ct2"));
    }
}

// A snapshot read over a data set that had contours: its contour file and the
// level file beside it replace both work files; without a level file beside it
// no levels of the set before stay to be shown or saved with its contours.
TEST_F(DocumentFiles, SnapshotTakesItsContourLevelsNotThoseOfTheSetBefore)
{
    const auto levelBytes = [](std::initializer_list<double> values) {
        std::string bytes;
        for (double v : values) {
            bytes.append(reinterpret_cast<const char*>(&v), sizeof(v));
            bytes.append(4, '\0');
        }
        return bytes;
    };
    const std::string before = levelBytes({500.0, 600.0, 5.0, 25.0}), own = levelBytes({12.0, 87.0, 2.0, 10.0});
    MakeSite();
    const std::string path = dir.File("site.VEW");
    ASSERT_EQ(WriteVewFile(kfopen(path.c_str(), "wb"), path.c_str()), 0);
    ASSERT_TRUE(WriteFileBytes(dir.File("site.ct1"), "snapshot contours"));
    const struct {
        const char* name;
        bool levelsBeside;
    } cases[] = {{"level file beside", true}, {"no level file beside", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(dir.File("site.ct2").c_str());
        if (c.levelsBeside) ASSERT_TRUE(WriteFileBytes(dir.File("site.ct2"), own));
        ASSERT_TRUE(WriteFileBytes(g_ContourTempPath1, "contours before"));
        ASSERT_TRUE(WriteFileBytes(g_ContourTempPath2, before));
        g_ContourLow = 500.0;
        ASSERT_EQ(ReadVewFile(path.c_str()), 0);
        EXPECT_EQ(g_ContourValid, -1);
        EXPECT_EQ(ReadFileBytes(g_ContourTempPath1), "snapshot contours");
        if (c.levelsBeside) {
            EXPECT_EQ(ReadFileBytes(g_ContourTempPath2), own);
            EXPECT_EQ(g_ContourLow, 12.0);
            EXPECT_EQ(g_ContourHigh, 87.0);
            EXPECT_EQ(g_ContourInterval, 2.0);
            EXPECT_EQ(g_ContourIndexInterval, 10.0);
        } else {
            EXPECT_FALSE(std::filesystem::exists(g_ContourTempPath2));
            EXPECT_NE(g_ContourLow, 500.0);
        }
        // The set's companions read after the snapshot find no levels of the set before.
        SetPath(g_DataFilePath, path);
        LoadContFiles();
        EXPECT_NE(g_ContourLow, 500.0);
    }
    EXPECT_TRUE(ui.MessageBoxes().empty()) << Messages();
}

TEST_F(DocumentFiles, BackupSettingsRoundTrip)
{
    SetPath(g_ParamFilePath, dir.File("Terrava_para"));
    EXPECT_EQ(ReadBackupSettings(), 0);   // no file yet
    g_BackupPrompt = 1;
    g_BackupInterval = 25;
    SetPath(g_BackupFilePath, dir.File("Terrava_backup.$BK"));
    g_BackupToWorkFolder = 1;
    ASSERT_EQ(WriteBackupSettings(), -1);
    EXPECT_EQ(ReadFileBytes(g_ParamFilePath), "1\r\n25\r\n" + dir.File("Terrava_backup.$BK") + "\r\n1\r\n");
    g_BackupPrompt = 0;
    g_BackupInterval = 60;
    g_BackupFilePath[0] = '\0';
    g_BackupToWorkFolder = 0;
    ASSERT_EQ(ReadBackupSettings(), -1);
    EXPECT_EQ(g_BackupPrompt, 1);
    EXPECT_EQ(g_BackupInterval, 25);
    EXPECT_EQ(std::string(g_BackupFilePath), dir.File("Terrava_backup.$BK"));
    EXPECT_EQ(g_BackupToWorkFolder, 1);
}

// A settings file cut inside its path line (a full disk, a copy broken off):
// the cut path is not taken as the backup's, nor the numbers before it; the
// settings held stay, the user is told once, and a reminder's backup does not
// write over the file.
TEST_F(DocumentFiles, ABackupSettingsFileCutInsideItsPathIsRefused)
{
    SetPath(g_ParamFilePath, dir.File("Terrava_para"));
    ASSERT_TRUE(WriteFileBytes(g_ParamFilePath, "1\r\n25\r\n/"));
    HoldBackupSettings();
    ASSERT_EQ(ReadBackupSettings(), -1);
    EXPECT_EQ(BackupSettingsHeld(), "0 60 " + dir.File("held.$BK") + " 1");
    EXPECT_TRUE(g_ParamFileDamaged);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u) << Messages();
    EXPECT_NE(ui.MessageBoxes()[0].text.find("Terrava_para"), std::string::npos) << Messages();
    g_ParamFileDamaged = false;
}

// A settings file that is there but cannot be opened (a folder of its name, a
// link that leads back to itself) is no missing file: the settings held stay,
// the user is told once, and it is marked so that a reminder's backup does not
// replace it with the settings held.
TEST_F(DocumentFiles, ABackupSettingsFileThatCannotBeOpenedIsNotTakenAsMissing)
{
    struct Case {
        const char* name;
        const char* file;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"a folder", "para-folder", [](const std::string& p) { std::filesystem::create_directory(p); }},
        {"a link to itself", "para-link", [](const std::string& p) { std::filesystem::create_symlink(p, p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.ClearMessageBoxes();
        const std::string path = dir.File(c.file);
        c.make(path);
        SetPath(g_ParamFilePath, path);
        HoldBackupSettings();
        ReadBackupSettings();
        EXPECT_EQ(BackupSettingsHeld(), "0 60 " + dir.File("held.$BK") + " 1");
        EXPECT_TRUE(g_ParamFileDamaged);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u) << Messages();
        EXPECT_EQ(ui.MessageBoxes()[0].text.find(path + "\n"), 0u) << Messages();
        g_ParamFileDamaged = false;
    }
}

// A backup named after a data file whose name holds a line break: the path
// cannot be one line of the settings file, so it is not kept there; the
// settings after it read back as written, and no other path (the part before
// the break) is read as the backup's.
TEST_F(DocumentFiles, ABackupPathWithALineBreakLeavesTheOtherSettingsWhole)
{
    SetPath(g_ParamFilePath, dir.File("Terrava_para"));
    for (const char* name : {"a\nb.$BK", "a\rb.$BK", "a\r\n1\n.$BK"}) {
        SCOPED_TRACE(name);
        g_BackupPrompt = 1;
        g_BackupInterval = 25;
        SetPath(g_BackupFilePath, dir.File(name));
        g_BackupToWorkFolder = 0;
        ASSERT_EQ(WriteBackupSettings(), -1);
        HoldBackupSettings();
        ASSERT_EQ(ReadBackupSettings(), -1);
        EXPECT_EQ(BackupSettingsHeld(), "1 25 " + dir.File("held.$BK") + " 0");
    }
}

// The backup's folder gets a '/' unless it ends in one; the last byte of 表 or
// ソ (0x5C) is part of its character, so such a folder gets one too.
TEST(BackupFilePath, FolderAndNameAreJoinedByOneSeparator)
{
    struct Case {
        const char* folder;
        const char* expected;
    };
    const Case cases[] = {
        {"/w/site/", "/w/site/A.$BK"},
        {"C:\\w\\site\\", "C:\\w\\site\\A.$BK"},
        {"/w/site", "/w/site/A.$BK"},
        {"/w/成果表", "/w/成果表/A.$BK"},
        {"/w/ソ", "/w/ソ/A.$BK"},
        {"/w/成果表/", "/w/成果表/A.$BK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Cp932ToUtf8(c.folder));
        char out[BACKUP_FILE_PATH_BYTES] = "";
        ASSERT_TRUE(ComposeBackupFilePath(c.folder, "A", out));
        EXPECT_EQ(std::string(out), c.expected);
    }
}

// ---- Elevation range -----------------------------------------------------------------------------------

TEST_F(DocumentFiles, ElevationRangeSetsTheContourDefaults)
{
    struct Case {
        const char* name;
        std::vector<double> z;
        double low, high, interval, index;
    };
    const Case cases[] = {
        {"range below 50 m", {10.7, 59.2}, 10, 59, 1, 5},
        {"range of 50 m", {-20.5, 30.9}, -20, 30, 2, 10},
        {"range of 100 m", {0.0, 100.0}, 0, 100, 5, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_RndCount = 0;
        for (double z : c.z) {
            stRndPoint& p = g_RndPoints[++g_RndCount];
            ClearRndPoint(&p);
            p.Z = z;
        }
        // An excluded point and a TIN work mark take no part.
        stRndPoint& excluded = g_RndPoints[++g_RndCount];
        ClearRndPoint(&excluded);
        excluded.Z = 5000.0;
        excluded.flag1 = 1;
        stRndPoint& marked = g_RndPoints[++g_RndCount];
        ClearRndPoint(&marked);
        marked.Z = -5000.0;
        marked.flag2 = 1;
        WriteRndEndRecord(g_RndPoints, g_RndCount);
        SetElevationRangeAndContourDefaults();
        EXPECT_EQ(g_RndZMin, c.z.front());
        EXPECT_EQ(g_RndZMax, c.z.back());
        EXPECT_EQ(g_ContourLow, c.low);
        EXPECT_EQ(g_ContourHigh, c.high);
        EXPECT_EQ(g_ContourInterval, c.interval);
        EXPECT_EQ(g_ContourIndexInterval, c.index);
    }
}

// A data set whose points all lack a height (first flag) has no elevation range:
// the range of the data set held before is not shown as its own.
TEST_F(DocumentFiles, ElevationRangeOfPointsWithoutHeightIsNoneHeldBefore)
{
    g_RndCount = 0;
    for (double z : {100.25, 101.75}) {
        stRndPoint& p = g_RndPoints[++g_RndCount];
        ClearRndPoint(&p);
        p.Z = z;
    }
    WriteRndEndRecord(g_RndPoints, g_RndCount);
    SetElevationRangeAndContourDefaults();
    ASSERT_EQ(g_RndZMin, 100.25);

    for (int32_t i = 1; i <= g_RndCount; ++i) {
        g_RndPoints[i].flag1 = 1;
        g_RndPoints[i].Z = 0.0;
    }
    SetElevationRangeAndContourDefaults();
    EXPECT_EQ(g_RndZMin, 0.0);
    EXPECT_EQ(g_RndZMax, 0.0);
    EXPECT_EQ(g_ContourLow, 0.0);
    EXPECT_EQ(g_ContourHigh, 0.0);
}

// ---- With the main frame -------------------------------------------------------------------------------

namespace {

class DocumentFilesInFrame : public DocumentFiles {
protected:
    CTestFrame testFrame{ui};
    CMainFrame* frame = testFrame.frame;
};

} // namespace

TEST_F(DocumentFilesInFrame, FrameIsEnabledAgainAfterEveryReadAndWrite)
{
    MakeSite();
    const std::string path = dir.File("site.RND");
    const std::string vew = dir.File("site.VEW");
    ASSERT_TRUE(WriteFileBytes(dir.File("bad.VEW"), std::string("\xFF\xFF\xFF\xFF", 4)));
    struct Case {
        const char* name;
        std::function<int()> run;
        int result;
    };
    const Case cases[] = {
        {"points saved", [&] { return SaveDocument(path); }, -1},
        {"points loaded", [&] { return LoadDocument(path); }, -1},
        {"snapshot written", [&] { return WriteVewFile(kfopen(vew.c_str(), "wb")); }, 0},
        {"snapshot read", [&] { return ReadVewFile(vew.c_str()); }, 0},
        {"snapshot refused", [&] { return ReadVewFile(dir.File("bad.VEW").c_str()); }, -1},
        {"point too wide refused", [&] { g_RndPoints[1].Z = 1e9; return SaveDocument(path); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.run(), c.result);
        EXPECT_TRUE(frame->IsWindowEnabled());
        EXPECT_EQ(g_ActiveProgressBar, nullptr);
    }
    // The two refusals, one message each.
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
}

TEST_F(DocumentFilesInFrame, PointCountShowsInTheStatusBarAfterARead)
{
    MakeSite();
    const std::string path = dir.File("site.RND");
    ASSERT_EQ(SaveDocument(path), -1);
    FILE* fp = kfopen(path.c_str(), "rt");
    ASSERT_EQ(ReadRndFromStream(fp), 0);
    std::fclose(fp);
    EXPECT_EQ(Cp932ToUtf8(frame->m_wndStatusBar.GetPaneText(0).GetString()), U8(u8"6 点"));
}
