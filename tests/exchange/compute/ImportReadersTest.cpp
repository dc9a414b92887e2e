// Point import, file level: each reader over small files written by the test,
// what it appends (names, colours, classes, flags, offsets), what it refuses
// and how it counts the lines it could not take, and the import worker's
// messages on the lines and files left out. CL3 files are built in bytes. The readers and
// the worker are called directly.

#include "tests/exchange/ImportArrays.h"

#include "app/DocFileFormats.h"
#include "app/DocumentFiles.h"
#include "platform/text/Cp932.h"
#include "tests/support/Utf8.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A CL3 file: the header with its colour flag, then blocks of records
// {Y, X, Z, intensity[, r, g, b]}.
struct Cl3Record {
    double y, x, z;
    float intensity;
    uint8_t r = 0, g = 0, b = 0;
};

template <class T>
void Put(std::string& s, T v)
{
    s.append(reinterpret_cast<const char*>(&v), sizeof(T));
}

std::string Cl3Bytes(bool colour, const std::vector<std::vector<Cl3Record>>& blocks, int32_t endCount = -1)
{
    std::string s(115, '\0');
    s[110] = colour ? 1 : 0;
    for (const auto& block : blocks) {
        Put<int32_t>(s, static_cast<int32_t>(block.size()));
        s.push_back('\0');
        for (const Cl3Record& r : block) {
            Put(s, r.y);
            Put(s, r.x);
            Put(s, r.z);
            Put(s, r.intensity);
            if (colour) {
                s.push_back(static_cast<char>(r.r));
                s.push_back(static_cast<char>(r.g));
                s.push_back(static_cast<char>(r.b));
            }
        }
    }
    Put<int32_t>(s, endCount);
    s.push_back('\0');
    return s;
}

float Intensity(int32_t i)
{
    float v;
    std::memcpy(&v, &g_RndPoints[i].work[IMPORT_WORK_INTENSITY_F], sizeof(v));
    return v;
}

// The import settings as a fresh start has them, and no data file.
class ImportWorkerTest : public ImportReadTest {
protected:
    void SetUp() override
    {
        ImportReadTest::SetUp();
        ResetImportSettings();
    }
    void TearDown() override
    {
        ResetImportSettings();
        ImportReadTest::TearDown();
    }
    static void ResetImportSettings()
    {
        g_ImportKind = IMPORT_KIND_TEXT;
        g_ImportIntensityAction = 0;
        g_ImportIntensityLimit = 0;
        g_ImportInvertZ = 0;
        g_ImportRoundCm = 0;
        g_DataFilePath[0] = '\0';
    }
};

} // namespace

TEST_F(ImportReadTest, SimaMissingZFollowsReadZeroZ)
{
    const std::string path = File("site.SIM",
                                  "G00,01,site,\r\n"
                                  "A01,1,P1,100.000,200.000,10.000,\r\n"
                                  "A01,2,,101.000,201.000,11.000,\r\n"
                                  "A01,3,P3,102.000,202.000,,\r\n"
                                  "A01,4,P4,103.000,203.000,,,\r\n");
    struct Case {
        int32_t readZeroZ;
        int32_t points;
    };
    for (const Case c : {Case{0, 2}, Case{1, 3}}) {
        SCOPED_TRACE(c.readZeroZ);
        ResetDocumentArrays();
        stImportOptions o = Options(IMPORT_KIND_SIMA, c.readZeroZ);
        o.plotMode = 3;
        stImportFileReport report;
        ASSERT_EQ(ImportTextPoints(path.c_str(), o, nullptr, &report), IMPORT_DONE);
        ASSERT_EQ(g_RndCount, c.points);
        EXPECT_EQ(Name(1), "P1");
        EXPECT_EQ(g_RndPoints[1].X, 100.0);
        EXPECT_EQ(g_RndPoints[1].Y, 200.0);
        EXPECT_EQ(g_RndPoints[1].flag3, 3);
        EXPECT_EQ(Name(2), "");
        if (c.points == 3) EXPECT_EQ(Name(3), "P3");
        // P3 without Z (when not read) and the ",,," line are counted.
        EXPECT_EQ(report.badLines, 3 - c.points + 1);
        EXPECT_EQ(report.faultLines[LINE_FAULT_EMPTY_RUN], 1);
        EXPECT_EQ(report.faultLines[LINE_FAULT_NO_Z], 3 - c.points);
        EXPECT_EQ(report.firstBadLine, c.points == 2 ? 4 : 5);
        ExpectEndMark();
    }
}

// A line whose Z field is empty or missing has no height: with heights of 0
// read it keeps its place and X, Y but is kept out of the TIN (its first flag
// set), never a ground point at 0; a Z written as 0 is a height. Without
// heights of 0 read it is left out and counted.
TEST_F(ImportReadTest, EmptyZIsNoHeightInEveryPointText)
{
    std::vector<stColumnItem> columns;
    for (const stColumnItem& c : DefaultColumnItems())
        if (c.id == COLUMN_X || c.id == COLUMN_Y || c.id == COLUMN_Z) columns.push_back(c);
    struct Case {
        const char* name;
        std::string text;   // lines: empty Z, Z of 0, Z of 5
        int (*read)(const std::string&, const stImportOptions&, const std::vector<stColumnItem>&,
                    stImportFileReport*);
        int32_t kind;
    };
    const auto text = [](const std::string& path, const stImportOptions& o, const std::vector<stColumnItem>&,
                         stImportFileReport* r) { return ImportTextPoints(path.c_str(), o, "", r); };
    const auto delimited = [](const std::string& path, const stImportOptions& o,
                              const std::vector<stColumnItem>&, stImportFileReport* r) {
        return ImportDelimitedPoints(path.c_str(), o, "", r);
    };
    const auto separated = [](const std::string& path, const stImportOptions& o,
                              const std::vector<stColumnItem>& cols, stImportFileReport* r) {
        return ImportSeparatedPoints(path.c_str(), o, cols, "", r);
    };
    const Case cases[] = {
        {"point text", "1,2,\n3,4,0\n5,6,5\n", delimited, IMPORT_KIND_TEXT},
        {"point text, X and Y only", "1,2\n3,4,0\n5,6,5\n", delimited, IMPORT_KIND_TEXT},
        {"point text by the text reader", "1,2,\n3,4,0\n5,6,5\n", text, IMPORT_KIND_TEXT},
        {"custom text", "1,2,\n3,4,0\n5,6,5\n", delimited, IMPORT_KIND_CUSTOM},
        {"custom columns", "1,2,\n3,4,0\n5,6,5\n", separated, IMPORT_KIND_CUSTOM},
        {"SIMA", "A01,1,P1,1,2,,\nA01,2,P2,3,4,0,\nA01,3,P3,5,6,5,\n", text, IMPORT_KIND_SIMA},
    };
    for (const Case& c : cases) {
        for (const int32_t readZeroZ : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + " readZeroZ " + std::to_string(readZeroZ));
            ResetDocumentArrays();
            const std::string path = File("z.txt", c.text);
            stImportFileReport report;
            ASSERT_EQ(c.read(path, Options(c.kind, readZeroZ), columns, &report), IMPORT_DONE);
            if (readZeroZ == 0) {
                ASSERT_EQ(g_RndCount, 1);
                EXPECT_EQ(g_RndPoints[1].Z, 5.0);
                EXPECT_EQ(report.faultLines[LINE_FAULT_NO_Z], 2);
                EXPECT_EQ(report.faultFirst[LINE_FAULT_NO_Z][0], 1);
                continue;
            }
            ASSERT_EQ(g_RndCount, 3);
            EXPECT_EQ(g_RndPoints[1].X, 1.0);
            EXPECT_EQ(g_RndPoints[1].Y, 2.0);
            EXPECT_NE(g_RndPoints[1].flag1, 0) << "a point without a height would go into the TIN";
            EXPECT_EQ(g_RndPoints[2].Z, 0.0);
            EXPECT_EQ(g_RndPoints[2].flag1, 0);
            EXPECT_EQ(g_RndPoints[3].Z, 5.0);
            EXPECT_EQ(g_RndPoints[3].flag1, 0);
            ExpectEndMark();
        }
    }
}

TEST_F(ImportReadTest, DelimitedColourNamesAndClasses)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> names;   // the first seven characters of each new point
        bool classed;                     // the eighth character is a class (else all "Z")
    };
    const Case cases[] = {
        {"8-bit colour", "1,2,3,50,255,128,0\n4,5,6,60,255,128,0\n", {"#FF8000", "#FF8000"}, true},
        {"16-bit colour", "1,2,3,50,65535,0,65535\n", {"#FF00FF"}, false},
        {"zero colours stay white", "1,2,3,50,0,0,0\n1,2,3,50,0,0,0\n", {"#FFFFFF", "#FFFFFF"}, false},
        {"plain names untouched", "1,2,3,P1\n1,2,3,50,255,255,255\n", {"P1", "#FFFFFF"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDocumentArrays();
        stImportFileReport report;
        ASSERT_EQ(ImportDelimitedPoints(File("c.txt", c.text).c_str(), Options(IMPORT_KIND_TEXT), "", &report),
                  IMPORT_DONE);
        ASSERT_EQ(g_RndCount, static_cast<int32_t>(c.names.size()));
        for (int32_t i = 1; i <= g_RndCount; ++i) {
            const std::string n = Name(i);
            EXPECT_EQ(n.substr(0, 7), c.names[static_cast<size_t>(i - 1)]);
            if (n[0] != '#') continue;
            ASSERT_EQ(n.size(), 8u);
            if (c.classed)
                EXPECT_EQ(n[7], i == 1 ? ' ' : '~');
            else
                EXPECT_EQ(n[7], 'Z');
        }
    }
}

TEST_F(ImportReadTest, DelimitedOptions)
{
    // Intensity limit 100 with action 1 drops the point at 100; action 2 marks it.
    const std::string limited = File("limit.txt", "1,2,3,100,1,1,1\n1,2,3,101,1,1,1\n");
    stImportOptions o = Options(IMPORT_KIND_TEXT);
    o.intensityLimit = 100;
    o.intensityAction = IMPORT_INTENSITY_DISCARD;
    stImportFileReport report;
    ASSERT_EQ(ImportDelimitedPoints(limited.c_str(), o, "", &report), IMPORT_DONE);
    ASSERT_EQ(g_RndCount, 1);
    EXPECT_EQ(Intensity(1), 101.0f);
    ExpectEndMark();
    ResetDocumentArrays();
    o.intensityAction = IMPORT_INTENSITY_INVALID;
    ASSERT_EQ(ImportDelimitedPoints(limited.c_str(), o, "", &report), IMPORT_DONE);
    ASSERT_EQ(g_RndCount, 2);
    EXPECT_EQ(g_RndPoints[1].flag1, 1);
    EXPECT_EQ(g_RndPoints[2].flag1, 0);

    // A fraction above the limit is above it (100.5 is not cut to 100), one
    // at or below it is not; the limit's action is taken on the value read.
    ResetDocumentArrays();
    o.intensityAction = IMPORT_INTENSITY_DISCARD;
    const std::string fractions =
        File("fractions.txt", "1,2,3,100.5,1,1,1\n4,5,6,99.5,1,1,1\n7,8,9,0.25,1,1,1\n");
    stImportFileReport dropped;
    ASSERT_EQ(ImportDelimitedPoints(fractions.c_str(), o, "", &dropped), IMPORT_DONE);
    ASSERT_EQ(g_RndCount, 1);
    EXPECT_EQ(Intensity(1), 100.5f);
    EXPECT_EQ(dropped.discarded, 2);
    ResetDocumentArrays();
    o.intensityLimit = 0;
    ASSERT_EQ(ImportDelimitedPoints(fractions.c_str(), o, "", &dropped), IMPORT_DONE);
    EXPECT_EQ(g_RndCount, 3);

    // The added error alternates 1, 2 steps on X and 2, 3 on Y.
    ResetDocumentArrays();
    o = Options(IMPORT_KIND_TEXT);
    o.addError = 1;
    o.errorDigits = 3;
    ASSERT_EQ(ImportDelimitedPoints(File("e.txt", "10,20,1\n10,20,1\n10,20,1\n").c_str(), o, "", &report),
              IMPORT_DONE);
    ASSERT_EQ(g_RndCount, 3);
    EXPECT_DOUBLE_EQ(g_RndPoints[1].X, 10.001);
    EXPECT_DOUBLE_EQ(g_RndPoints[1].Y, 20.002);
    EXPECT_DOUBLE_EQ(g_RndPoints[2].X, 10.002);
    EXPECT_DOUBLE_EQ(g_RndPoints[2].Y, 20.003);
    EXPECT_DOUBLE_EQ(g_RndPoints[3].X, 10.001);

    // Z of 0 only with readZeroZ; "#" lines only skipped for custom layouts.
    ResetDocumentArrays();
    const std::string zeros = File("z.txt", "#1,2,3\n1,2,0\n1,2\n5,6,7\n");
    ASSERT_EQ(ImportDelimitedPoints(zeros.c_str(), Options(IMPORT_KIND_TEXT, 0), "", &report), IMPORT_DONE);
    EXPECT_EQ(g_RndCount, 1);
    ResetDocumentArrays();
    stImportFileReport custom;
    ASSERT_EQ(ImportDelimitedPoints(zeros.c_str(), Options(IMPORT_KIND_CUSTOM, 1), "", &custom), IMPORT_DONE);
    EXPECT_EQ(g_RndCount, 3);
    EXPECT_EQ(custom.badLines, 0);
}

TEST_F(ImportReadTest, BadLinesAreCountedNeverPhantomPoints)
{
    const std::string overlong(300, '9');
    const std::string path = File("bad.txt",
                                  "X,Y,Z\r\n"          // a heading
                                  "1,2,3\r\n"
                                  "\r\n"               // blank: not counted
                                  "oops\r\n"           // line 4
                                  "4,5,6\r" +          // lone CR
                                      overlong + "\r\n" +   // one field: one bad line, no points
                                      "7,8,9,,,\n"
                                      "10,11,12");
    stImportFileReport report;
    ASSERT_EQ(ImportDelimitedPoints(path.c_str(), Options(IMPORT_KIND_TEXT), "", &report), IMPORT_DONE);
    EXPECT_EQ(g_RndCount, 4);
    EXPECT_EQ(g_RndPoints[3].X, 7.0);
    EXPECT_EQ(g_RndPoints[4].X, 10.0);
    EXPECT_EQ(report.badLines, 3);
    EXPECT_EQ(report.firstBadLine, 1);
    EXPECT_EQ(report.faultLines[LINE_FAULT_HEADING], 1);
    EXPECT_EQ(report.faultLines[LINE_FAULT_FIELDS], 2);
    EXPECT_EQ(report.faultFirst[LINE_FAULT_FIELDS][1], 6);
    ExpectEndMark();
}

// Through the import worker, over points already loaded: the values the file holds,
// or the lines left out with their reasons and first line numbers in the
// message; a file that gives no point leaves the points as they were.
TEST_F(ImportReadTest, WorkerTellsWhichLinesWereLeftOutAndWhy)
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
        reports.ClearMessageBoxes();
        g_ImportReadZeroZ = static_cast<uint8_t>(c.readZeroZ);
        const std::string path = File("case.csv", c.text);
        EXPECT_EQ(RunImportWorker({path}, {}), IMPORT_DONE);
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
            EXPECT_TRUE(reports.MessageBoxes().empty());
            continue;
        }
        ASSERT_EQ(reports.MessageBoxes().size(), 1u);
        const std::string& text = reports.MessageBoxes()[0].text;
        EXPECT_NE(text.find("case.csv"), std::string::npos) << text;
        for (const std::u8string& part : c.says) EXPECT_NE(text.find(U8(part.c_str())), std::string::npos) << text;
    }
    g_ImportReadZeroZ = 0;
}

TEST_F(ImportWorkerTest, WorkerReportsEveryFailedFileAndKeepsWhatWasRead)
{
    const std::string a = File("a.txt", "1,2,3\n");
    std::string big;
    for (int i = 0; i < 12000; ++i) big += "1,2,3\n";
    const std::string b = File("b.txt", big);
    const std::string missing = dir.File("missing.txt");
    g_ImportKind = IMPORT_KIND_TEXT;
    std::snprintf(g_DataFilePath, MAX_PATH, "%s", "before.RND");

    // The second file needs a larger array, which cannot be had.
    FailNextGlobalAllocations(1000);
    EXPECT_EQ(RunImportWorker({a, b, missing}, {}), IMPORT_UNUSABLE);
    FailNextGlobalAllocations(0);
    EXPECT_EQ(g_RndCount, 1);
    ExpectEndMark();
    ASSERT_EQ(reports.MessageBoxes().size(), 2u);
    EXPECT_EQ(reports.MessageBoxes()[0].text, "Need more memory !");
    EXPECT_NE(reports.MessageBoxes()[1].text.find("missing.txt"), std::string::npos);
    // The file the shortage stopped is named, and that none of it was read.
    EXPECT_NE(reports.MessageBoxes()[1].text.find(b + U8(u8"\nはメモリーが足りず読み込めませんでした。")),
              std::string::npos)
        << reports.MessageBoxes()[1].text;
    EXPECT_EQ(std::string(g_DataFilePath), a);   // the last file that was read
    EXPECT_EQ(g_RndValid, -1);

    // Custom layouts with the centimetre rounding.
    ResetDocumentArrays();
    reports.ClearMessageBoxes();
    g_ImportKind = IMPORT_KIND_CUSTOM;
    g_ImportRoundCm = 1;
    EXPECT_EQ(RunImportWorker({File("r.txt", "1.005,-2.345,3\n")}, EnabledColumns({COLUMN_X, COLUMN_Y, COLUMN_Z})),
              IMPORT_DONE);
    ASSERT_EQ(g_RndCount, 1);
    EXPECT_EQ(g_RndPoints[1].X, 1.01);
    EXPECT_EQ(g_RndPoints[1].Y, -2.35);
    EXPECT_TRUE(reports.MessageBoxes().empty());
}

// Points read in whose line codes ("_003", "_002.003") are held already join
// other points in the numbering: the import says how many codes are shared and
// the first point; names that are no line code, and new codes, say nothing.
TEST_F(ImportWorkerTest, WorkerTellsOfLineCodesHeldTwice)
{
    struct Case {
        const char* name;
        std::string text;
        const char8_t* says;   // null: no message
    };
    const Case cases[] = {
        {"codes held already", "1,2,3,P1\n4,5,6,_003\n7,8,9,_001.004\n", u8"線番号 2 個"},
        {"new codes and plain names", "1,2,3,P1\n4,5,6,_004\n7,8,9,OLD\n", nullptr},
    };
    g_ImportKind = IMPORT_KIND_TEXT;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDocumentArrays();
        LoadTestPoints({{7, 7, 7, "OLD"}, {8, 8, 8, "_001.003"}, {9, 9, 9, "_003"}});
        reports.ClearMessageBoxes();
        EXPECT_EQ(RunImportWorker({File("codes.csv", c.text)}, {}), IMPORT_DONE);
        ASSERT_EQ(g_RndCount, 6);
        if (!c.says) {
            EXPECT_TRUE(reports.MessageBoxes().empty());
            continue;
        }
        ASSERT_EQ(reports.MessageBoxes().size(), 1u);
        const std::string& text = reports.MessageBoxes()[0].text;
        EXPECT_NE(text.find("codes.csv"), std::string::npos) << text;
        EXPECT_NE(text.find(U8(c.says)), std::string::npos) << text;
        EXPECT_NE(text.find(U8(u8"点 5 の _003")), std::string::npos) << text;
    }
}

// Names the point file cannot hold as read (longer than its 8 bytes, or with
// blanks, quotes or control characters in them) are cut or cleaned as they are
// read; the import says how many, the first by file and line, and which changed
// names now meet another point's name. Every point is kept.
TEST_F(ImportWorkerTest, WorkerTellsOfNamesCutOrChangedAndNamesThatMeet)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<const char*> names;       // of the points read, as kept
        std::vector<std::u8string> says;      // parts of the message; none: no message
    };
    const Case cases[] = {
        {"long names cut, two of them meet",
         "1,2,3,P1\n4,5,6,STATION-A1\n7,8,9,STATION-A2\n1,1,1,STATION-B\n",
         {"P1", "STATION-", "STATION-", "STATION-"},
         {u8"cut.csv", u8"点名 3 個", u8"2 行目: STATION-A1 -> STATION-", u8"3 点", u8"2 行目の STATION- は点 5 と同じ"}},
        {"a cut name meets a point held", "1,2,3,OLD-POINT\n", {"OLD-POIN"},
         {u8"点名 1 個", u8"1 行目: OLD-POINT -> OLD-POIN", u8"1 点", u8"1 行目の OLD-POIN は点 1 と同じ"}},
        {"a blank inside a name", "1,2,3,\"A 1\"\n", {"A1"}, {u8"1 行目: A 1 -> A1"}},
        {"double-byte names cut on whole characters", "1,2,3,あいうえお\n", {"あいうえ"},
         {u8"1 行目: あいうえお -> あいうえ"}},
        {"names that fit, blanks around them", "1,2,3, P1 \n4,5,6,あいうえ\n", {"P1", "あいうえ"}, {}},
    };
    g_ImportKind = IMPORT_KIND_TEXT;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDocumentArrays();
        LoadTestPoints({{7, 7, 7, "OLD-POIN"}, {8, 8, 8, "X"}});
        reports.ClearMessageBoxes();
        EXPECT_EQ(RunImportWorker({File("cut.csv", c.text)}, {}), IMPORT_DONE);
        ASSERT_EQ(g_RndCount, 2 + static_cast<int32_t>(c.names.size()));
        for (size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(Name(static_cast<int32_t>(3 + i)), c.names[i]);
        if (c.says.empty()) {
            EXPECT_TRUE(reports.MessageBoxes().empty());
            continue;
        }
        ASSERT_EQ(reports.MessageBoxes().size(), 1u);
        const std::string& text = reports.MessageBoxes()[0].text;
        for (const std::u8string& part : c.says) EXPECT_NE(text.find(U8(part.c_str())), std::string::npos) << text;
    }
}

// A point text written as UTF-8 (with its mark, or without one when its bytes
// are UTF-8 and no CP932) comes in as the same characters in CP932, cut on
// whole characters; characters CP932 lacks are told by file and line. A CP932
// file is read as it always was.
TEST_F(ImportWorkerTest, Utf8TextComesInAsTheSameCharacters)
{
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        const char* name;
        std::string text;
        std::string kept;                   // the name of the point read
        std::vector<std::u8string> says;    // parts of the message; none: no message
    };
    const Case cases[] = {
        {"UTF-8 with its mark", bom + U8(u8"1,2,3,基準点\n"), Utf8ToCp932(U8(u8"基準点")), {}},
        {"UTF-8 without a mark", U8(u8"1,2,3,あ\n"), Utf8ToCp932(U8(u8"あ")), {}},
        {"CP932 as it is", "1,2,3," + Utf8ToCp932(U8(u8"基準点")) + "\n", Utf8ToCp932(U8(u8"基準点")), {}},
        {"cut on whole characters", bom + U8(u8"1,2,3,あいうえお\n"), Utf8ToCp932(U8(u8"あいうえ")),
         {u8"1 行目: あいうえお -> あいうえ"}},
        {"a character CP932 lacks", bom + U8(u8"1,2,3,P1\n4,5,6,A\u00e9\n"), "P1", {u8"utf8.csv", u8"2 行目"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDocumentArrays();
        reports.ClearMessageBoxes();
        EXPECT_EQ(RunImportWorker({File("utf8.csv", c.text)}, {}), IMPORT_DONE);
        ASSERT_GE(g_RndCount, 1);
        EXPECT_EQ(Name(1), c.kept);
        std::string told;
        for (const auto& box : reports.MessageBoxes()) told += box.text;
        if (c.says.empty()) EXPECT_EQ(told, "");
        for (const std::u8string& part : c.says) EXPECT_NE(told.find(U8(part.c_str())), std::string::npos) << told;
    }
}

// A SIMA file opened in place of the points tells of its cut names as an import
// does, the points numbered as the new set numbers them.
TEST_F(ImportWorkerTest, SimaFileOpenedAsTheSetTellsOfNamesCut)
{
    LoadTestPoints({{7, 7, 7, "OLD"}});
    const std::string path = File("site.SIM",
                                  "G00,01,site,\r\n"
                                  "A01,1,STATION-A1,100.000,200.000,10.000,\r\n"
                                  "A01,2,STATION-A2,101.000,201.000,11.000,\r\n");
    reports.ClearMessageBoxes();
    reports.AnswerQuestions({IDNO});   // heights of 0 are not read
    EXPECT_EQ(ReplacePointsWithSimaFile(path.c_str()), IMPORT_DONE);
    ASSERT_EQ(g_RndCount, 2);
    EXPECT_EQ(Name(1), "STATION-");
    std::string told;
    for (const auto& box : reports.MessageBoxes()) told += box.text;
    EXPECT_NE(told.find(U8(u8"2 行目: STATION-A1 -> STATION-")), std::string::npos) << told;
    EXPECT_NE(told.find(U8(u8"2 行目の STATION- は点 2 と同じ")), std::string::npos) << told;
}

// A read the point array's growth stopped tells the file and what was kept of it.
TEST(ImportProblemText, MemoryShortageNamesTheFileAndThePointsKept)
{
    struct Case {
        const char* name;
        int32_t added;
        int64_t badLines;
        const char* says;   // the text's start (program text, not UTF-8)
    };
    const Case cases[] = {
        {"part read", 1200, 0, "f.las\nはメモリーが足りず途中までしか読めませんでした（読めた 1200 点は読み込みました）。\n"},
        {"nothing read", 0, 0, "f.las\nはメモリーが足りず読み込めませんでした。\n"},
        {"part read, a line refused", 3, 1,
         "f.las\nはメモリーが足りず途中までしか読めませんでした（読めた 3 点は読み込みました）。\n"
         "f.las\nの 1 行は読み込みませんでした。\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stImportFileReport r;
        r.noMemory = true;
        for (int64_t k = 0; k < c.badLines; ++k) r.NoteBad(7);
        const std::string text = ImportProblemText("f.las", r, c.added).GetString();
        EXPECT_EQ(text.substr(0, std::strlen(c.says)), c.says);
    }
}

TEST_F(ImportReadTest, SeparatedLayoutInvertsZAndWritesWhiteForIntensity)
{
    std::vector<stColumnItem> columns = {SkipColumnItem()};
    for (const stColumnItem& c : DefaultColumnItems())
        if (c.id == COLUMN_X || c.id == COLUMN_Y || c.id == COLUMN_Z || c.id == COLUMN_I) columns.push_back(c);
    stImportOptions o = Options(IMPORT_KIND_CUSTOM);
    o.invertZ = 1;
    stImportFileReport report;
    const std::string path = File("s.txt", "# heading\nA 1 2 3 40\nB 4 5 6 80\nC 7 8\n");
    ASSERT_EQ(ImportSeparatedPoints(path.c_str(), o, columns, "", &report), IMPORT_DONE);
    ASSERT_EQ(g_RndCount, 2);
    EXPECT_EQ(g_RndPoints[1].Z, -3.0);
    EXPECT_EQ(Name(1), "#FFFFFF ");
    EXPECT_EQ(Name(2), "#FFFFFF~");
    EXPECT_EQ(report.badLines, 1);
    EXPECT_EQ(report.firstBadLine, 4);
}

TEST_F(ImportReadTest, RandomFileKeepsFlagsAndColourNames)
{
    std::string text(512, '\0');
    text.resize(static_cast<size_t>(FormatRndHeader(0, text.data())));
    stRndPoint a{}, b{};
    a.X = 100;
    a.Y = 200;
    a.Z = 10;
    a.flag1 = 1;
    a.flag3 = 2;
    std::memcpy(a.name, "#FF0000a", 9);
    b.X = 101;
    b.Y = 201;
    b.Z = 11;
    std::memcpy(b.name, "P2", 3);
    for (const stRndPoint* p : {&a, &b}) {
        char line[RND_LINE_BYTES];
        ASSERT_TRUE(FormatRndLine(p, line));
        text.append(line, RND_LINE_BYTES);
    }
    stImportFileReport report;
    ASSERT_EQ(ImportTextPoints(File("p.RND", text).c_str(), Options(IMPORT_KIND_RANDOM), nullptr, &report),
              IMPORT_DONE);
    ASSERT_EQ(g_RndCount, 2);
    EXPECT_EQ(Name(1), "#FF0000a");
    EXPECT_EQ(g_RndPoints[1].flag1, 1);
    EXPECT_EQ(g_RndPoints[1].flag3, 2);
    EXPECT_EQ(g_RndPoints[2].Y, 201.0);
    EXPECT_EQ(report.badLines, 0);
}

TEST_F(ImportReadTest, Cl3Records)
{
    struct Case {
        const char* name;
        bool colour;
        std::vector<std::vector<Cl3Record>> blocks;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"without colour", false, {{{1, 2, 3, 5}, {4, 5, 6, 5}}}, {"#FFFFFFZ", "#FFFFFFZ"}},
        {"with colour", true, {{{1, 2, 3, 5, 255, 128, 0}}, {{4, 5, 6, 5, 1, 2, 3}}}, {"#FF8000Z", "#010203Z"}},
        {"count -1 at once", true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDocumentArrays();
        stImportFileReport report;
        ASSERT_EQ(ImportCl3Points(File("a.CL3", Cl3Bytes(c.colour, c.blocks)).c_str(), Options(IMPORT_KIND_CL3), "",
                                  &report),
                  IMPORT_DONE);
        ASSERT_EQ(g_RndCount, static_cast<int32_t>(c.names.size()));
        for (int32_t i = 1; i <= g_RndCount; ++i) EXPECT_EQ(Name(i), c.names[static_cast<size_t>(i - 1)]);
        if (g_RndCount) {
            EXPECT_EQ(g_RndPoints[1].Y, 1.0);   // the first double is the easting
            EXPECT_EQ(g_RndPoints[1].X, 2.0);
        }
        EXPECT_FALSE(report.damaged);
    }

    ResetDocumentArrays();
    stImportFileReport report;
    ASSERT_EQ(ImportCl3Points(File("i.CL3", Cl3Bytes(false, {{{1, 2, 3, 20000}, {1, 2, 3, 50}}})).c_str(),
                              Options(IMPORT_KIND_CL3), "", &report),
              IMPORT_DONE);
    EXPECT_EQ(Intensity(1), 9999.0f);
}

// The intensity limit that leaves out records of a CL3 file counts them, as
// the text readers do: a file all of whose points it left out is told so,
// not as a file without points.
TEST_F(ImportReadTest, Cl3RecordsLeftOutByTheIntensityLimitAreCounted)
{
    stImportOptions o = Options(IMPORT_KIND_CL3);
    o.intensityLimit = 100;
    o.intensityAction = IMPORT_INTENSITY_DISCARD;
    const std::string low = File("low.CL3", Cl3Bytes(false, {{{1, 2, 3, 100}, {4, 5, 6, 50}}, {{7, 8, 9, 101}}}));
    stImportFileReport some;
    ASSERT_EQ(ImportCl3Points(low.c_str(), o, "", &some), IMPORT_DONE);
    ASSERT_EQ(g_RndCount, 1);
    EXPECT_EQ(some.discarded, 2);

    ResetDocumentArrays();
    const std::string all = File("all.CL3", Cl3Bytes(false, {{{1, 2, 3, 100}, {4, 5, 6, 50}}}));
    stImportFileReport none;
    ASSERT_EQ(ImportCl3Points(all.c_str(), o, "", &none), IMPORT_DONE);
    EXPECT_EQ(g_RndCount, 0);
    EXPECT_EQ(none.discarded, 2);
    const std::string said = Cp932ToUtf8(ImportProblemText("all.CL3", none, 0).GetString());
    EXPECT_NE(said.find(U8(u8"受光強度が下限以下")), std::string::npos) << said;
}

TEST_F(ImportReadTest, Cl3DamageKeepsWhatWasRead)
{
    // Cut inside the second record; a count far beyond the file; no header at all.
    std::string cut = Cl3Bytes(false, {{{1, 2, 3, 5}, {4, 5, 6, 5}}});
    cut.resize(115 + 5 + 28 + 10);
    std::string huge(115, '\0');
    Put<int32_t>(huge, 0x7FFFFFF0);
    huge.push_back('\0');
    Put(huge, 1.0);
    Put(huge, 2.0);
    Put(huge, 3.0);
    Put(huge, 4.0f);
    struct Case {
        const char* name;
        std::string bytes;
        int32_t points;
    };
    const Case cases[] = {{"cut record", cut, 1}, {"huge count", huge, 1}, {"no header", "CL3", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDocumentArrays();
        LoadTestPoints({{7, 7, 7, "OLD"}});
        stImportFileReport report;
        ASSERT_EQ(ImportCl3Points(File("d.CL3", c.bytes).c_str(), Options(IMPORT_KIND_CL3), "", &report),
                  IMPORT_DONE);
        EXPECT_TRUE(report.damaged);
        EXPECT_EQ(g_RndCount, 1 + c.points);
        EXPECT_EQ(Name(1), "OLD");
        ExpectEndMark();
    }
    stImportFileReport report;
    EXPECT_EQ(ImportCl3Points(dir.File("none.CL3").c_str(), Options(IMPORT_KIND_CL3), "", &report), IMPORT_UNUSABLE);
    EXPECT_TRUE(report.openFailed);
}

// A record whose Y, X or Z is no finite number (a scanner's missing return) is
// no point: it is counted with its record number, the records around it are read.
TEST_F(ImportReadTest, Cl3RecordsWithoutFiniteCoordinatesAreLeftOut)
{
    const double nan = std::nan(""), inf = HUGE_VAL;
    ResetDocumentArrays();
    stImportFileReport report;
    const std::vector<Cl3Record> block = {{1, 2, 3, 5}, {nan, 2, 3, 5}, {1, -inf, 3, 5}, {1, 2, nan, 5}, {4, 5, 6, 5}};
    ASSERT_EQ(ImportCl3Points(File("n.CL3", Cl3Bytes(false, {block})).c_str(), Options(IMPORT_KIND_CL3), "", &report),
              IMPORT_DONE);
    ASSERT_EQ(g_RndCount, 2);
    EXPECT_EQ(g_RndPoints[1].Z, 3.0);
    EXPECT_EQ(g_RndPoints[2].Z, 6.0);
    ExpectEndMark();
    EXPECT_FALSE(report.damaged);
    EXPECT_EQ(report.badLines, 3);
    EXPECT_EQ(report.faultLines[LINE_FAULT_RANGE], 3);
    EXPECT_EQ(report.faultFirst[LINE_FAULT_RANGE][0], 2);
    EXPECT_EQ(report.faultFirst[LINE_FAULT_RANGE][2], 4);
}
