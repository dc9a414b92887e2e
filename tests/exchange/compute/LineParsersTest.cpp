// Point import, line level: the delimited, SIMA and fixed-column line layouts,
// fields, names, line counting and the passes over new points (colour digits,
// intensity classes, centimetres). No file but for the counting, no window.

#include "exchange/TextLineSource.h"
#include "tests/exchange/ImportArrays.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

// One row of the tables for the delimited, SIMA and fixed-column parsers. A row for a refused or
// ignored line fills the coordinates with zeros that are not compared; fault comes last with a
// default, so only refused lines need to name one.
struct LineCase {
    const char* name;
    const char* line;
    eLineParse result;
    double x, y, z;
    bool hasZ;
    const char* pointName;   // null: no name
    bool colour;
    eLineFault fault = LINE_FAULT_NONE;   // why a bad line is none
};

// The result is asserted first, since the other fields mean something only for the right kind of
// line. A failed assertion leaves this helper alone, and the caller's loop goes on with its next
// case.
void ExpectParsed(const LineCase& c, eLineParse r, const stParsedPoint& p)
{
    SCOPED_TRACE(c.name);
    ASSERT_EQ(r, c.result);
    if (r == LINE_BAD) EXPECT_EQ(p.fault, c.fault);
    if (r != LINE_POINT) return;
    // Coordinates are compared exactly, not within a tolerance: the parser has to give the same
    // double as the compiler does for the literal, so "-2E-1" must equal -0.2 to the last bit.
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    EXPECT_EQ(p.hasZ, c.hasZ);
    if (c.hasZ) EXPECT_EQ(p.z, c.z);
    EXPECT_EQ(p.hasColour, c.colour);
    char name[RND_NAME_BYTES];
    // The name is compared after the cut for a point file, so the expected names are free of
    // quotes, blanks and control characters: the field "A B" is expected as AB.
    CutImportName(p.name, p.nameLength, name);
    EXPECT_STREQ(name, c.pointName ? c.pointName : "");
}

// Text with fields placed at 1-based columns.
std::string Placed(std::initializer_list<std::pair<int, const char*>> fields)
{
    // Blanks are added only where the text is still too short, and a field then overwrites what
    // stands at its columns. {6, "K11"} and {21, "1.5"} give five blanks, K11, twelve blanks and
    // 1.5. Fields that overlap would destroy each other.
    std::string s;
    for (const auto& [at, text] : fields) {
        if (s.size() < static_cast<size_t>(at - 1)) s.resize(static_cast<size_t>(at - 1), ' ');
        s.replace(static_cast<size_t>(at - 1), std::strlen(text), text);
    }
    return s;
}

} // namespace

TEST(DelimitedLine, Layouts)
{
    // The faults tell three failures apart: FIELDS for a missing or empty field that is needed,
    // NUMBER for text that is not wholly a number, RANGE for a value that cannot be used, such as
    // 1e400, inf or a colour of -1. A comma decides the separator before tabs do, so "1\t12,5\t3"
    // splits into "1\t12" and "5\t3", and neither is a number.
    const LineCase cases[] = {
        {"X Y Z name", "10.5,20.25,3.0,A1", LINE_POINT, 10.5, 20.25, 3.0, true, "A1", false},
        {"two fields", "1,2", LINE_POINT, 1, 2, 0, false, nullptr, false},
        {"empty Z before the name", "1,2,,P5", LINE_POINT, 1, 2, 0, false, "P5", false},
        {"empty fields at the end", "10,20,30,,", LINE_POINT, 10, 20, 30, true, nullptr, false},
        {"three commas at the end", "1,2,3,,,", LINE_POINT, 1, 2, 3, true, nullptr, false},
        {"colour layout", "1,2,3,50,255,128,0", LINE_POINT, 1, 2, 3, true, nullptr, true},
        {"name of a control character", "1,2,3,\x01x", LINE_POINT, 1, 2, 3, true, nullptr, false},
        {"blanks", "1.0 2.0 3.0 P9", LINE_POINT, 1, 2, 3, true, "P9", false},
        {"double-byte name after a blank", "1.0 2.0 3.0 点1", LINE_POINT, 1, 2, 3, true, "点1", false},
        // The second byte of ソ is 0x5C, of 表 0x5C as well: neither ends the field.
        {"double-byte name after a tab", "1\t2\t3\tソ表", LINE_POINT, 1, 2, 3, true, "ソ表", false},
        {"tabs", "1\t2\t3\tQ", LINE_POINT, 1, 2, 3, true, "Q", false},
        // Without a file whose tab lines agree, runs of tabs are one separator.
        {"run of tabs", "1\t\t2\t3", LINE_POINT, 1, 2, 3, true, nullptr, false},
        {"tabs and blanks mixed", " 1\t 2 \t3 ", LINE_POINT, 1, 2, 3, true, nullptr, false},
        {"blanks, colour", "1 2 3 7 1 2 3", LINE_POINT, 1, 2, 3, true, nullptr, true},
        // Every number is one whole field.
        {"exponent", "1.25e1,-2E-1,3e+0", LINE_POINT, 12.5, -0.2, 3, true, nullptr, false},
        {"exponent beyond a double", "1e400,2,3", LINE_BAD, 0, 0, 0, false, nullptr, false, LINE_FAULT_RANGE},
        {"two decimal points", "1,2,35.0.1", LINE_BAD, 0, 0, 0, false, nullptr, false, LINE_FAULT_NUMBER},
        {"letters after the digits", "12abc,2,3", LINE_BAD, 0, 0, 0, false, nullptr, false, LINE_FAULT_NUMBER},
        {"not a number", "nan,2,3", LINE_BAD, 0, 0, 0, false, nullptr, false, LINE_FAULT_RANGE},
        {"infinity", "1,inf,3", LINE_BAD, 0, 0, 0, false, nullptr, false, LINE_FAULT_RANGE},
        {"decimal comma in a tab line makes a comma line", "1\t12,5\t3", LINE_BAD, 0, 0, 0, false, nullptr, false,
         LINE_FAULT_NUMBER},
        {"colour of a fraction", "1,2,3,50,255.5,0,0", LINE_BAD, 0, 0, 0, false, nullptr, false, LINE_FAULT_NUMBER},
        {"colour written with decimals", "1,2,3,50,255.0,0,0", LINE_POINT, 1, 2, 3, true, nullptr, true},
        {"heading", "X,Y,Z", LINE_BAD, 0, 0, 0, false, nullptr, false, LINE_FAULT_NUMBER},
        {"Z that is no number", "1,2,abc", LINE_BAD, 0, 0, 0, false, nullptr, false, LINE_FAULT_NUMBER},
        {"negative colour", "1,2,3,50,-1,0,0", LINE_BAD, 0, 0, 0, false, nullptr, false, LINE_FAULT_RANGE},
        // An empty field keeps its place.
        {"empty Y", "-31502.500,,35.000", LINE_BAD, 0, 0, 0, false, nullptr, false, LINE_FAULT_FIELDS},
        {"empty X and Y", ",,35.000", LINE_BAD, 0, 0, 0, false, nullptr, false, LINE_FAULT_FIELDS},
        {"empty intensity", "1,2,3,,255,128,0", LINE_BAD, 0, 0, 0, false, nullptr, false, LINE_FAULT_FIELDS},
        {"one blank field", "  12 ", LINE_BAD, 0, 0, 0, false, nullptr, false, LINE_FAULT_FIELDS},
        {"no separator", "12345", LINE_BAD, 0, 0, 0, false, nullptr, false, LINE_FAULT_FIELDS},
        {"blank line", " \t ", LINE_IGNORED, 0, 0, 0, false, nullptr, false},
        // Quotes as spreadsheets write them.
        {"quoted numbers", "\"-31502.500\",\"12.5\", \"35.000\" ,\"P1\"", LINE_POINT, -31502.5, 12.5, 35, true,
         "P1", false},
        {"comma inside quotes", "1,2,3,\"A,B\"", LINE_POINT, 1, 2, 3, true, "A,B", false},
        {"doubled quote", "1,2,3,\"P\"\"9\"", LINE_POINT, 1, 2, 3, true, "P9", false},
        {"quoted name with a blank", "1 2 3 \"A B\"", LINE_POINT, 1, 2, 3, true, "AB", false},
        {"quoted double-byte name", "1,2,3,\"ソ,1\"", LINE_POINT, 1, 2, 3, true, "ソ,1", false},
        {"quote not closed", "1,2,3,\"A", LINE_BAD, 0, 0, 0, false, nullptr, false, LINE_FAULT_QUOTE},
        {"text after the quote", "1,2,\"3\"x", LINE_BAD, 0, 0, 0, false, nullptr, false, LINE_FAULT_QUOTE},
        {"quoted number is still a number", "1,2,\"3x\"", LINE_BAD, 0, 0, 0, false, nullptr, false,
         LINE_FAULT_NUMBER},
    };
    for (const LineCase& c : cases) {
        // The parser gets a copy in a string of its own with an explicit length, not the literal
        // from the table.
        std::string line = c.line;
        stParsedPoint p;
        const eLineParse r = ParseDelimitedLine(line.data(), line.size(), false, &p);
        ExpectParsed(c, r, p);
    }
    // With the third argument true the first field is the Y and the second the X, so 10.5,20.25
    // gives x 20.25 and y 10.5.
    std::string line = "10.5,20.25,3.0,A1";
    stParsedPoint p;
    ASSERT_EQ(ParseDelimitedLine(line.data(), line.size(), true, &p), LINE_POINT);
    EXPECT_EQ(p.x, 20.25);
    EXPECT_EQ(p.y, 10.5);
    line = "1,2,3,50,255,128,0";
    ASSERT_EQ(ParseDelimitedLine(line.data(), line.size(), false, &p), LINE_POINT);
    // The intensity is delivered twice, as an integer and as a float. The float is what the
    // intensity classes are later made from, through the work slot of the point.
    EXPECT_EQ(p.intensity, 50);
    EXPECT_EQ(p.intensityF, 50.0f);
    EXPECT_EQ(p.red, 255);
    EXPECT_EQ(p.green, 128);
    EXPECT_EQ(p.blue, 0);
}

TEST(TextLine, SimaAndFixedColumns)
{
    // In this layout the code stands at the start of the line and the number at column 19 is the
    // Y, the one at column 32 the X: the row expects x 100.25 and y 200.5. Only code 27 makes a
    // point here; 3 or no code is passed over, while "27a" is refused because it is not a whole
    // number.
    const std::string coded27 = Placed({{1, "  27"}, {19, "200.5"}, {32, "100.25"}, {45, "9.75"}, {59, "CODE27"}});
    const std::string coded3 = Placed({{1, "   3"}, {19, "200.5"}, {32, "100.25"}, {45, "9.75"}, {59, "CODE3"}});
    const std::string coded27a = Placed({{1, " 27a"}, {19, "200.5"}, {32, "100.25"}, {45, "9.75"}, {59, "CODE"}});
    const std::string codeless = Placed({{19, "200.5"}, {32, "100.25"}, {45, "9.75"}, {59, "NOTE"}});
    // Layouts 8 to 11 hold the same four things, name, X, Y and Z, and differ only in their
    // columns. The distinct names show which line was read should a row fail.
    const std::string k8 = Placed({{12, "K8"}, {35, "1.5"}, {56, "2.5"}, {83, "3.5"}});
    const std::string k9 = Placed({{7, "K9"}, {24, "1.5"}, {40, "2.5"}, {56, "3.5"}});
    const std::string k10 = Placed({{8, "K10"}, {17, "1.5"}, {32, "2.5"}, {51, "3.5"}});
    const std::string k11 = Placed({{6, "K11"}, {21, "1.5"}, {36, "2.5"}, {51, "3.5"}});
    // The line ends before the Z column at 51. That is a point without a Z, not a fault.
    const std::string k11NoZ = Placed({{6, "K11"}, {21, "1.5"}, {36, "2.5"}});
    const std::string k11Letters = Placed({{6, "K11"}, {21, "1.5x"}, {36, "2.5"}, {51, "3.5"}});
    // The kind selects the layout ParseTextLine reads; the rest of the row is checked as for
    // delimited lines.
    struct Case {
        int32_t kind;
        LineCase c;
    };
    // A SIMA line ends with a comma of its own, so an empty Z shows as two commas at the end and
    // is allowed. Three in a row are refused as EMPTY_RUN. Two separate empty fields, as in
    // "A01,5,,100.000,,10.000,", are no such run and fail as FIELDS for the empty Y. A kind that
    // is not known ignores the line instead of refusing it.
    const Case cases[] = {
        {1, {"SIMA point", "A01,1,P1,100.000,200.000,10.000,", LINE_POINT, 100, 200, 10, true, "P1", false}},
        {1, {"SIMA empty name", "A01,1,,100.000,200.000,10.000,", LINE_POINT, 100, 200, 10, true, nullptr, false}},
        {1, {"SIMA empty Z", "A01,3,P3,100.000,200.000,,", LINE_POINT, 100, 200, 0, false, "P3", false}},
        {1, {"SIMA three commas", "A01,4,P4,1,2,,,", LINE_BAD, 0, 0, 0, false, nullptr, false, LINE_FAULT_EMPTY_RUN}},
        {1, {"SIMA empty name and Y", "A01,5,,100.000,,10.000,", LINE_BAD, 0, 0, 0, false, nullptr, false,
             LINE_FAULT_FIELDS}},
        {1, {"SIMA number with letters", "A01,6,P6,100.000,200abc,10.000,", LINE_BAD, 0, 0, 0, false, nullptr, false,
             LINE_FAULT_NUMBER}},
        {1, {"SIMA exponent", "A01,7,P7,1.25e2,2e2,1e1,", LINE_POINT, 125, 200, 10, true, "P7", false}},
        {1, {"SIMA other record", "A00,site,", LINE_IGNORED, 0, 0, 0, false, nullptr, false}},
        {8, {"layout 8", k8.c_str(), LINE_POINT, 1.5, 2.5, 3.5, true, "K8", false}},
        {9, {"layout 9", k9.c_str(), LINE_POINT, 1.5, 2.5, 3.5, true, "K9", false}},
        {10, {"layout 10", k10.c_str(), LINE_POINT, 1.5, 2.5, 3.5, true, "K10", false}},
        {11, {"layout 11", k11.c_str(), LINE_POINT, 1.5, 2.5, 3.5, true, "K11", false}},
        {11, {"layout 11 short line", k11NoZ.c_str(), LINE_POINT, 1.5, 2.5, 0, false, "K11", false}},
        {11, {"layout 11 letters in X", k11Letters.c_str(), LINE_BAD, 0, 0, 0, false, nullptr, false,
              LINE_FAULT_NUMBER}},
        {12, {"code 27", coded27.c_str(), LINE_POINT, 100.25, 200.5, 9.75, true, "CODE27", false}},
        {12, {"code 3", coded3.c_str(), LINE_IGNORED, 0, 0, 0, false, nullptr, false}},
        {12, {"code with a letter", coded27a.c_str(), LINE_BAD, 0, 0, 0, false, nullptr, false, LINE_FAULT_NUMBER}},
        {12, {"no code", codeless.c_str(), LINE_IGNORED, 0, 0, 0, false, nullptr, false}},
        {13, {"tokens", "a,b,N13,5,6,7", LINE_POINT, 5, 6, 7, true, "N13", false}},
        {14, {"unknown kind", "1,2,3", LINE_IGNORED, 0, 0, 0, false, nullptr, false}},
    };
    for (const Case& k : cases) {
        std::string line = k.c.line;
        stParsedPoint p;
        const eLineParse r = ParseTextLine(k.kind, line.data(), line.size(), &p);
        ExpectParsed(k.c, r, p);
    }
}

TEST(SeparatedLine, ColumnListDecidesTheFields)
{
    // There are no expected coordinates in a row, because the loop wants 1, 2 and 3 from every
    // line that is a point. A new row has to put these values in its X, Y and Z columns.
    struct Case {
        const char* name;
        std::vector<int32_t> ids;
        // A std::string, not a character pointer, so that a line can carry NUL bytes and keep its
        // full length.
        std::string line;
        eLineParse result;
        bool colour;
        int32_t red;
    };
    // Unlike ParseDelimitedLine, which takes "1,2" as a point without Z, a column list must have a
    // Z column and the line must reach it. The literal "1,2,3\0" "5" is written in two pieces
    // because \05 would be read as one octal escape; its length of 7 takes in the NUL and the 5.
    const Case cases[] = {
        {"skip, then X Y Z", {COLUMN_SKIP, COLUMN_X, COLUMN_Y, COLUMN_Z}, "9,1,2,3", LINE_POINT, false, 0},
        {"intensity alone gives white", {COLUMN_X, COLUMN_Y, COLUMN_Z, COLUMN_I}, "1 2 3 40", LINE_POINT, true, 255},
        {"R G B without I", {COLUMN_X, COLUMN_Y, COLUMN_Z, COLUMN_R, COLUMN_G, COLUMN_B}, "1,2,3,7,8,9", LINE_POINT,
         true, 7},
        {"no Z column", {COLUMN_X, COLUMN_Y}, "1,2", LINE_BAD, false, 0},
        {"Z field missing", {COLUMN_X, COLUMN_Y, COLUMN_Z}, "1,2", LINE_BAD, false, 0},
        {"runs of blanks", {COLUMN_X, COLUMN_Y, COLUMN_Z}, "  1   2  3", LINE_POINT, false, 0},
        {"empty X keeps its place", {COLUMN_X, COLUMN_Y, COLUMN_Z}, ",1,2,3", LINE_BAD, false, 0},
        {"quoted fields", {COLUMN_NAME, COLUMN_X, COLUMN_Y, COLUMN_Z}, "\"P,1\",\"1\",\"2\",\"3\"", LINE_POINT,
         false, 0},
        {"exponent", {COLUMN_X, COLUMN_Y, COLUMN_Z}, "1e0 2.0E0 0.3e1", LINE_POINT, false, 0},
        {"letters after Z", {COLUMN_X, COLUMN_Y, COLUMN_Z}, "1,2,3m", LINE_BAD, false, 0},
        // A NUL byte is no end of the line: Z here is no 3.
        {"NUL byte inside Z", {COLUMN_X, COLUMN_Y, COLUMN_Z}, std::string("1,2,3\0" "5", 7), LINE_BAD, false, 0},
        {"NUL bytes after Z", {COLUMN_X, COLUMN_Y, COLUMN_Z}, std::string("1,2,3\0\0", 7), LINE_BAD, false, 0},
    };
    // The spans are shared by all cases, so each call also shows that it does not depend on what
    // the line before left in them.
    std::vector<stFieldSpan> spans;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string line = c.line;
        stParsedPoint p;
        ASSERT_EQ(ParseSeparatedLine(line.data(), line.size(), c.ids, spans, &p), c.result);
        if (c.result != LINE_POINT) continue;
        EXPECT_EQ(p.x, 1);
        EXPECT_EQ(p.y, 2);
        EXPECT_EQ(p.z, 3);
        EXPECT_EQ(p.hasColour, c.colour);
        // Red is compared for points without colour as well and has to be 0 there.
        EXPECT_EQ(p.red, c.red);
    }
}

// A file's tabs: one tab per field when every tab line agrees, else runs of
// blanks and tabs, with a line that may have lost an empty field refused.
TEST(TabLayout, FileDecidesHowTabsSeparate)
{
    // runsFields is the field count with each run of tabs or blanks taken as one separator. It
    // stays meaningful when exact is false, since the line parser uses it to find short lines.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, bool>> lines;   // line, ended
        bool exact;
        int runsFields;
    };
    // In the second row the lines have 3 and 5 fields by single tabs, so they disagree; with runs
    // as one separator "4\t\t5\t6\tB" has 4, the larger count. A last line without its end may
    // have been cut off, so a shorter one does not spoil the agreement. A longer one does, as
    // cutting cannot add fields.
    const Case cases[] = {
        {"every tab line has four fields", {{"1\t2\t3\tA", true}, {"4\t\t6\tB", true}, {"7\t8\t\t", true}}, true, 4},
        {"tab lines disagree", {{"1\t2\t3", true}, {"4\t\t5\t6\tB", true}}, false, 4},
        {"comma and blank lines take no part", {{"1\t2\t3", true}, {"4,\t5,6", true}, {"7 8 9 C", true}}, true, 3},
        {"a shorter last line without its end", {{"1\t2\t3\tA", true}, {"4\t5", false}}, true, 4},
        {"a longer last line without its end", {{"1\t2\t3", true}, {"4\t5\t6\tD", false}}, false, 4},
        {"quotes keep their tabs", {{"1\t2\t\"a\tb\"", true}, {"1\t2\t3", true}}, true, 3},
        {"no tab line", {{"1 2 3", true}}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scan gathers what it learns over all lines, so each case needs a new one, and the
        // layout is asked for only after the last line was added.
        CTabLayoutScan scan;
        for (const auto& [line, ended] : c.lines) scan.Add(line, std::strlen(line), ended);
        EXPECT_EQ(scan.Layout().exact, c.exact);
        EXPECT_EQ(scan.Layout().runsFields, c.runsFields);
    }

    // Both layouts expect four fields, so the rows below differ only in how tabs are taken.
    stTabLayout exact{true, 4}, runs{false, 4};
    struct LineCase2 {
        const char* name;
        const char* line;
        stTabLayout tabs;
        eLineParse result;
        double x, y, z;
        bool hasZ;
        eLineFault fault;
    };
    // The line "-31601\t\t40.02\t102" is refused under both layouts, for different reasons. Exact
    // tabs give four fields with an empty Y. Runs give three fields, fewer than four, and the
    // double tab may hide a lost one, so the fault is LAYOUT; otherwise 40.02 would pass as the Y.
    // A short line without a run, "1\t2\t3", has nothing to hide and is a point.
    const LineCase2 lines[] = {
        {"exact: empty Y stays empty", "-31601\t\t40.02\t102", exact, LINE_BAD, 0, 0, 0, false, LINE_FAULT_FIELDS},
        {"exact: empty Z before a name", "-31602\t-10502\t\t杭3", exact, LINE_POINT, -31602, -10502, 0, false,
         LINE_FAULT_NONE},
        {"exact: blanks around the numbers", " 1 \t 2\t3 \t", exact, LINE_POINT, 1, 2, 3, true, LINE_FAULT_NONE},
        {"exact: blanks inside a field", "1 2\t3\t4", exact, LINE_BAD, 0, 0, 0, false, LINE_FAULT_NUMBER},
        {"runs: a run in a short line", "-31601\t\t40.02\t102", runs, LINE_BAD, 0, 0, 0, false, LINE_FAULT_LAYOUT},
        {"runs: a run in a whole line", "1\t\t2\t\t3\tP", runs, LINE_POINT, 1, 2, 3, true, LINE_FAULT_NONE},
        {"runs: a short line of single tabs", "1\t2\t3", runs, LINE_POINT, 1, 2, 3, true, LINE_FAULT_NONE},
        {"runs: blanks alone", "1    2   3", runs, LINE_POINT, 1, 2, 3, true, LINE_FAULT_NONE},
    };
    for (const LineCase2& c : lines) {
        SCOPED_TRACE(c.name);
        std::string line = c.line;
        stParsedPoint p;
        ASSERT_EQ(ParseDelimitedLine(line.data(), line.size(), false, &p, c.tabs), c.result);
        // A refused line has no coordinates to compare, only its reason.
        if (c.result == LINE_BAD) {
            EXPECT_EQ(p.fault, c.fault);
            continue;
        }
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
        EXPECT_EQ(p.hasZ, c.hasZ);
        if (c.hasZ) EXPECT_EQ(p.z, c.z);
    }
    // The column-list reader follows the same layout; its empty Z field is a Z of 0.
    std::vector<stFieldSpan> spans;
    // By exact tabs the line has four fields and P stays the name. By runs it has three, one short
    // of the layout's four, and holds a run, so it is refused before P could be taken for the Z.
    const std::vector<int32_t> ids = {COLUMN_X, COLUMN_Y, COLUMN_Z, COLUMN_NAME};
    std::string line = "5\t6\t\tP";
    stParsedPoint p;
    ASSERT_EQ(ParseSeparatedLine(line.data(), line.size(), ids, spans, &p, exact), LINE_POINT);
    EXPECT_FALSE(p.hasZ);
    EXPECT_EQ(ParseSeparatedLine(line.data(), line.size(), ids, spans, &p, runs), LINE_BAD);
    EXPECT_EQ(p.fault, LINE_FAULT_LAYOUT);
}

TEST(SplitFields, SeparatorsAndLimits)
{
    struct Case {
        const char* name;
        std::string line;
        char sep;
        std::vector<std::pair<int, int>> fields;   // start, length
    };
    // Forty fields and a comma at the end, to run into the limit: the count stops at
    // SPLIT_FIELDS_MAX however long the line is.
    std::string forty;
    for (int i = 0; i < 40; ++i) forty += "a,";
    // An empty field is given as start 0 and length 0, not as its place in the line. Blanks before
    // a tab field's text are skipped: in "ab\t\t c" the c is at byte 5. A quoted field's span
    // leaves out its quotes, so "a,b" in quotes starts at 1 and has length 3. A quote that is not
    // closed gives no fields at all, not the ones before it.
    const Case cases[] = {
        {"two commas give an empty field", "ab,,c", ',', {{0, 2}, {0, 0}, {4, 1}}},
        {"three blanks separate once", "ab   c", ' ', {{0, 2}, {5, 1}}},
        {"two tabs give an empty field", "ab\t\t c", '\t', {{0, 2}, {0, 0}, {5, 1}}},
        {"a tab at the end gives an empty field", "ab\t", '\t', {{0, 2}, {0, 0}}},
        {"leading blank adds no field", " ab c", ' ', {{1, 2}, {4, 1}}},
        {"one-character last field", "ab,c", ',', {{0, 2}, {3, 1}}},
        {"a comma inside quotes", "\"a,b\",c", ',', {{1, 3}, {6, 1}}},
        {"quote not closed", "a,\"b", ',', {}},
    };
    std::vector<stFieldSpan> spans;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The count has to match before the loop may index the spans.
        ASSERT_EQ(SplitFields(c.line.c_str(), spans, c.sep), static_cast<int>(c.fields.size()));
        for (size_t i = 0; i < c.fields.size(); ++i) {
            EXPECT_EQ(spans[i].start, c.fields[i].first) << i;
            EXPECT_EQ(spans[i].length, c.fields[i].second) << i;
        }
    }
    EXPECT_EQ(SplitFields(forty.c_str(), spans, ','), SPLIT_FIELDS_MAX);
}

TEST(CutImportName, KeepsWhatAPointFileHolds)
{
    struct Case {
        const char* name;
        const char* text;
        const char* kept;
    };
    // Eight bytes are kept at most, and a character is never halved: with seven letters before it,
    // a double-byte character would take bytes 8 and 9 and is dropped whole. The rows count two
    // bytes for each Japanese character, so the literals must be compiled as CP932. The control
    // character literals are split because C and D are hex digits and would join the escape before
    // them.
    const Case cases[] = {
        {"ten single bytes keep eight", "ABCDEFGHIJ", "ABCDEFGH"},
        {"a double-byte character on bytes 8 and 9", "ABCDEFG点", "ABCDEFG"},
        {"five double-byte characters", "測点名前長", "測点名前"},
        {"blanks and quotes go", "\"A B\"", "AB"},
        {"a dangling lead byte goes", "AB\x93", "AB"},
        {"a tab and other control characters go", "A\tB\x01" "C\x1f\x7f" "D", "ABCD"},
        {"a control character does not end a double-byte name", "測\t点", "測点"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The buffer has the size of a point's name field, and the comparison below relies on the
        // cut name being ended with a NUL.
        char out[RND_NAME_BYTES];
        CutImportName(c.text, std::strlen(c.text), out);
        EXPECT_STREQ(out, c.kept);
    }
}

TEST(CountLines, EveryLineEndCounts)
{
    struct Case {
        const char* name;
        std::string bytes;
        int32_t lines;
    };
    // Counted are lines, not line ends: "1,2\n3,4" has one end and two lines, while an end as the
    // last byte opens no further line.
    const Case cases[] = {
        {"LF only", "1,2,3\n4,5,6\n", 2},
        {"CR LF", "12345\r\n12345\r\n", 2},
        {"lone CR", "1 2\r3 4\r", 2},
        {"short lines", "a\nb\nc\n", 3},
        {"last line without end", "1,2\n3,4", 2},
        {"empty file", "", 0},
        {"empty lines count", "\n\n\r\n", 3},
    };
    TestTempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file, so the count must come from what the file holds now.
        const std::string path = dir.File("count.txt");
        ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        EXPECT_EQ(CountTextLines(path.c_str()), c.lines);
    }
    // A CR LF split between two blocks is one line end.
    bool lastWasCr = false;
    // The flag carries the CR over to the next block. The first block counts its CR; the second
    // passes over the LF that belongs to it and counts only the end after cd. Without the flag the
    // three lines ends seen would be one too many.
    EXPECT_EQ(CountLineEnds("ab\r", 3, &lastWasCr), 1);
    EXPECT_EQ(CountLineEnds("\ncd\n", 4, &lastWasCr), 1);
    // A file that cannot be opened gives -1, which tells it from an empty file with 0 lines.
    EXPECT_EQ(CountTextLines(dir.File("missing.txt").c_str()), -1);
}

TEST(TextLineSource, OverlongLinesAreOneLine)
{
    TestTempDir dir;
    const std::string path = dir.File("long.txt");
    // A hundred bytes more than one block, so the line cannot be held whole. It stands once in the
    // middle with an end and once as the last line without one.
    const std::string longLine(IMPORT_BLOCK_BYTES + 100, '7');
    ASSERT_TRUE(WriteFileBytes(path, "1,2,3\r\n" + longLine + "\r\n4,5,6\r" + longLine));
    CTextLineSource src(path.c_str());
    ASSERT_TRUE(src.Opened());
    char* line;
    size_t len;
    // Each line is copied while it is the current one, and at most five bytes of it: enough for
    // "1,2,3" in full, and an overlong line is judged by its flag alone.
    std::vector<std::pair<std::string, bool>> got;
    while (src.Next(&line, &len)) got.emplace_back(std::string(line, std::min<size_t>(len, 5)), src.Overlong());
    // Four lines and no more: the rest of an overlong line must not come back as a line of its
    // own, which would also shift the line numbers after it.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], std::make_pair(std::string("1,2,3"), false));
    EXPECT_TRUE(got[1].second);
    EXPECT_EQ(got[2], std::make_pair(std::string("4,5,6"), false));
    EXPECT_TRUE(got[3].second);
    EXPECT_EQ(src.LineNumber(), 4);
}

// A file whose first line names its encoding: that line and those after it are
// taken as it says, and a line taken back as it is no longer counts as one with
// characters CP932 lacks. A line taken as it is keeps its bytes, the mark too.
TEST(TextLineSource, LineTakenAsItsDeclarationSays)
{
    TestTempDir dir;
    const std::string path = dir.File("named.xml");
    const std::string mark = "\xEF\xBB\xBF", e = "\xC3\xA9";   // UTF-8 of e with an acute accent, which CP932 lacks
    ASSERT_TRUE(WriteFileBytes(path, mark + "<a " + e + ">\n<b " + e + ">\n"));
    CTextLineSource src(path.c_str());
    // Conversion is switched on before the first line is read, so that line already comes out
    // converted.
    ASSERT_TRUE(src.ConvertIfUtf8());
    char* line;
    size_t len;
    ASSERT_TRUE(src.Next(&line, &len));
    // The mark is gone and the two bytes of the accented letter have become one question mark,
    // since CP932 has no such character.
    EXPECT_EQ(std::string(line, len), "<a ?>");
    EXPECT_TRUE(src.Utf8Marked());
    EXPECT_EQ(src.UnheldLines(), 1);
    // Taking the line back replaces the current text with the bytes of the file, and the line
    // leaves the count of those with lost characters. A first such line of 0 means there is none.
    src.TakeLineAs(false, &line, &len);
    EXPECT_EQ(std::string(line, len), mark + "<a " + e + ">");
    EXPECT_EQ(src.UnheldLines(), 0);
    EXPECT_EQ(src.FirstUnheldLine(), 0);
    ASSERT_TRUE(src.Next(&line, &len));
    // The choice made on the first line holds for this one without another call.
    EXPECT_EQ(std::string(line, len), "<b " + e + ">");
    src.TakeLineAs(true, &line, &len);
    EXPECT_EQ(std::string(line, len), "<b ?>");
    EXPECT_EQ(src.UnheldLines(), 1);
    EXPECT_EQ(src.FirstUnheldLine(), 2);
}

// ---- Passes over new points -------------------------------------------------------------

class NewPointsTest : public ImportArraysTest {
protected:
    // Colour points with these float intensities (NaN allowed), after `before` plain points.
    void Points(const std::vector<float>& intensities, int before = 0)
    {
        // The plain points come first, as points already in the file would. Every point after them
        // gets a colour name, "#" with six digits and a class character, because plain names are
        // not classed.
        std::vector<stTestPoint> pts;
        for (int i = 0; i < before; ++i) pts.push_back({0, 0, 1, "OLD"});
        for (size_t i = 0; i < intensities.size(); ++i) pts.push_back({0, 0, 1, "#FFFFFFz"});
        LoadTestPoints(pts);
        // Points are numbered from 1, so the first new one stands at before + 1. The float is
        // copied into its work slot bit by bit; an assignment to an integer slot would lose
        // fractions and NaN.
        for (size_t i = 0; i < intensities.size(); ++i)
            std::memcpy(&g_RndPoints[before + 1 + static_cast<int>(i)].work[IMPORT_WORK_INTENSITY_F], &intensities[i],
                        sizeof(float));
    }
    // The class is the eighth character of a colour name, right after "#" and the six digits.
    static char Class(int32_t i) { return g_RndPoints[i].name[7]; }
};

TEST_F(NewPointsTest, IntensityClasses)
{
    // Equal intensities leave no range to spread over the classes, so all points get the fixed
    // class Z.
    Points({5, 5, 5});
    ASSERT_TRUE(AssignIntensityClasses(g_RndPoints, 1));
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(Class(i), 'Z');

    // Under 20 points nothing is trimmed: the lowest is ' ' and the highest '~'.
    Points({10, 20, 30, 40});
    ASSERT_TRUE(AssignIntensityClasses(g_RndPoints, 1));
    EXPECT_EQ(Class(1), ' ');
    EXPECT_EQ(Class(4), '~');
    EXPECT_LT(Class(2), Class(3));

    // Values that are not finite stay inside the classes and out of the range.
    const float inf = std::numeric_limits<float>::infinity();
    // The range is taken from 1 and 2 alone. NaN and minus infinity fall into the lowest class
    // together with 1, and infinity into the highest with 2; if they counted for the range, 1 and
    // 2 could not be told apart.
    Points({std::nanf(""), -inf, 1, 2, inf});
    ASSERT_TRUE(AssignIntensityClasses(g_RndPoints, 1));
    EXPECT_EQ(Class(1), ' ');
    EXPECT_EQ(Class(2), ' ');
    EXPECT_EQ(Class(3), ' ');
    EXPECT_EQ(Class(4), '~');
    EXPECT_EQ(Class(5), '~');

    // Only the new points are classed; plain names are left alone.
    Points({1, 9}, 2);
    // The first old point is made to look like a colour point, so only the start index 3 can keep
    // it from being classed. The nine bytes are eight characters and the NUL.
    std::memcpy(g_RndPoints[1].name, "#000000q", 9);
    ASSERT_TRUE(AssignIntensityClasses(g_RndPoints, 3));
    EXPECT_EQ(Name(1), "#000000q");
    EXPECT_EQ(Name(2), "OLD");
    // Four points are loaded, so a start at 5 leaves nothing to class and is reported as false, as
    // is a missing point array.
    EXPECT_FALSE(AssignIntensityClasses(g_RndPoints, 5));
    EXPECT_FALSE(AssignIntensityClasses(nullptr, 1));
}

TEST_F(NewPointsTest, ColourDigitsFromTheWorkSlots)
{
    struct Case {
        const char* name;
        int32_t r, g, b;
        const char* digits;
    };
    // The second row shows the scaling: 65535 becomes 255 and is written as FF.
    const Case cases[] = {
        {"8-bit as read", 255, 128, 0, "#FF8000"},
        {"16-bit scaled down", 65535, 0, 65535, "#FF00FF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadTestPoints({{0, 0, 1, "#FFFFFFz"}, {0, 0, 1, "P"}});
        g_RndPoints[1].work[IMPORT_WORK_RED] = c.r;
        g_RndPoints[1].work[IMPORT_WORK_GREEN] = c.g;
        g_RndPoints[1].work[IMPORT_WORK_BLUE] = c.b;
        // All components ORed together show whether any is above 255: 255, 128 and 0 give 255 and
        // are written as they are, while 65535 marks 16-bit colours. The call has to bring the
        // value below 256, so that it describes the colours as they are after scaling.
        int32_t bits = c.r | c.g | c.b;
        WriteColourNames(&bits, 1, 2);
        // Only the digits change; the class character z stays. The plain name P beside it is left
        // alone.
        EXPECT_EQ(Name(1), std::string(c.digits) + "z");
        EXPECT_EQ(Name(2), "P");
        EXPECT_LT(bits, 256);
    }
    // A value of 0 means no colour bits were gathered, and the digits in the name stay.
    LoadTestPoints({{0, 0, 1, "#FFFFFFz"}});
    int32_t none = 0;
    WriteColourNames(&none, 1, 1);
    EXPECT_EQ(Name(1), "#FFFFFFz");
}

TEST_F(NewPointsTest, CentimetresHalfAwayFromZero)
{
    // As a double 1.005 lies slightly below 1.005, so plain scaling and rounding would give 1.00
    // where 1.01 is wanted. The negative values show that halves go away from zero: -2.345 to
    // -2.35 and -0.005 to -0.01.
    LoadTestPoints({{9.999, 9.999, 9.999, "OLD"}, {1.005, -2.345, 0.004, "A"}, {-0.005, 123.455, -1e-9, "B"}});
    // Rounding starts at point 2, so the old point keeps its 9.999, which would otherwise become
    // 10.
    RoundNewPointsToCm(2);
    EXPECT_EQ(g_RndPoints[1].X, 9.999);
    EXPECT_EQ(g_RndPoints[2].X, 1.01);
    EXPECT_EQ(g_RndPoints[2].Y, -2.35);
    EXPECT_EQ(g_RndPoints[2].Z, 0.0);
    EXPECT_EQ(g_RndPoints[3].X, -0.01);
    EXPECT_EQ(g_RndPoints[3].Y, 123.46);
}
