// Point text, file level, field by field: the same data written with commas,
// tabs or blanks gives the same points whatever field is empty; every kind of
// bad number in every numeric place of a line, and every way a file ends
// early, is read exactly or told with the file, the line and the reason,
// through the import worker (without windows), over points already loaded.

#include "tests/exchange/ImportArrays.h"

#include "tests/support/BadFields.h"
#include "tests/support/Utf8.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using Fields = std::vector<std::string>;

// A line of fields joined by sep; a blank-separated empty field is written
// as "", a field holding the separator is quoted.
std::string Join(const Fields& fields, char sep)
{
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) line += sep;
        const std::string& f = fields[i];
        const bool quote = (sep == ' ' && f.empty()) || f.find(sep) != std::string::npos;
        line += quote ? "\"" + f + "\"" : f;
    }
    return line;
}

std::string FileOf(const std::vector<Fields>& rows, char sep)
{
    std::string text;
    for (const Fields& r : rows) text += Join(r, sep) + "\r\n";
    return text;
}

struct stGot {
    double x, y, z;
    std::string name;
    bool operator==(const stGot&) const = default;
};

class PointTextFieldsTest : public ImportReadTest {
protected:
    // Imports path through the worker over one old point; the new points and
    // the message (empty when none).
    std::vector<stGot> Import(const std::string& path, int32_t kind, int32_t readZeroZ,
                              const std::vector<stColumnItem>& columns = {})
    {
        ResetDocumentArrays();
        LoadTestPoints({{7, 7, 7, "OLD"}});
        reports.ClearMessageBoxes();
        g_ImportKind = kind;
        g_ImportReadZeroZ = static_cast<uint8_t>(readZeroZ);
        EXPECT_EQ(RunImportWorker({path.c_str()}, columns), IMPORT_DONE);
        g_ImportReadZeroZ = 0;
        EXPECT_EQ(Name(1), "OLD");
        EXPECT_EQ(g_RndPoints[1].X, 7.0);
        ExpectEndMark();
        message = reports.MessageBoxes().empty() ? std::string() : reports.MessageBoxes()[0].text;
        std::vector<stGot> got;
        for (int32_t i = 2; i <= g_RndCount; ++i)
            got.push_back({g_RndPoints[i].X, g_RndPoints[i].Y, g_RndPoints[i].Z, Name(i)});
        return got;
    }

    std::string message;
};

// The reason a line was refused for, as the message tells it.
constexpr char8_t NUMBER[] = u8"数値でない欄のある行";
constexpr char8_t RANGE[] = u8"有限でないか範囲を超える数値のある行";
constexpr char8_t FIELDS[] = u8"欄が足りないか X・Y の空いた行";
constexpr char8_t NO_Z[] = u8"標高が 0 か空の行";
constexpr char8_t CUT[] = u8"途中で切れた最後の行";

} // namespace

// Rows of a spreadsheet with an empty cell in every place, each written with
// commas, with tabs (one tab per cell) and with blanks ("" for an empty cell):
// the same points, the same lines refused for the same reasons.
TEST_F(PointTextFieldsTest, SeparatorsGiveTheSamePoints)
{
    const std::vector<Fields> named = {
        {"-31601.500", "-10502.250", "35.120", "P1"},
        {"", "-10502.250", "35.120", "P2"},
        {"-31601.500", "", "40.02", "102"},
        {"-31602", "-10502", "", "杭3"},
        {"-31603.5", "-10503.5", "36.5", ""},
        {"", "", "", ""},
    };
    const std::vector<Fields> coloured = {
        {"1", "2", "3", "50", "255", "128", "0"},
        {"1", "2", "3", "", "255", "128", "0"},
        {"1", "2", "3", "50", "", "128", "0"},
        {"1", "2", "3", "50", "255", "128", ""},
        {"1", "", "3", "50", "255", "128", "0"},
        {"4", "5", "", "50", "255", "128", "0"},
    };
    for (const auto* rows : {&named, &coloured}) {
        for (int32_t zeroZ : {0, 1}) {
            std::vector<stGot> first;
            std::string firstMessage;
            for (char sep : {',', '\t', ' '}) {
                SCOPED_TRACE(std::string(rows == &named ? "named" : "coloured") + " readZeroZ " +
                             std::to_string(zeroZ) + " separator '" + sep + "'");
                const std::string path = File("rows.txt", FileOf(*rows, sep));
                const std::vector<stGot> got = Import(path, IMPORT_KIND_TEXT, zeroZ);
                if (sep == ',') {
                    first = got;
                    firstMessage = message;
                    continue;
                }
                EXPECT_EQ(got, first);
                EXPECT_EQ(message, firstMessage);
            }
            if (rows == &named) {
                // The empty Z before a name is no Z, as "read Z = 0" says; the
                // Y of 40.02 never moves into the empty Y.
                const std::vector<stGot> want = zeroZ ? std::vector<stGot>{{-31601.5, -10502.25, 35.12, "P1"},
                                                                         {-31602, -10502, 0, "杭3"},
                                                                         {-31603.5, -10503.5, 36.5, ""}}
                                                      : std::vector<stGot>{{-31601.5, -10502.25, 35.12, "P1"},
                                                                         {-31603.5, -10503.5, 36.5, ""}};
                EXPECT_EQ(first, want);
                EXPECT_NE(firstMessage.find(U8(FIELDS)), std::string::npos) << firstMessage;
                EXPECT_NE(firstMessage.find(U8(u8"（2, 3 行目）")), std::string::npos) << firstMessage;
            } else {
                EXPECT_EQ(first.size(), zeroZ ? 2u : 1u);
                EXPECT_NE(firstMessage.find(U8(FIELDS)), std::string::npos) << firstMessage;
                EXPECT_NE(firstMessage.find(U8(u8"（2, 3, 4, 5 行目）")), std::string::npos) << firstMessage;
            }
        }
    }
    // Tabs that ran together where the file's tab lines disagree: the short
    // line is refused, never read with its values shifted.
    const std::string aligned = File("aligned.txt", "1.5\t\t2.5\t\t3.5\tP1\r\n"
                                                    "-31601\t\t40.02\t102\r\n"
                                                    "4.5\t5.5\t\t6.5\tP4\r\n");
    EXPECT_EQ(Import(aligned, IMPORT_KIND_TEXT, 1),
              (std::vector<stGot>{{1.5, 2.5, 3.5, "P1"}, {4.5, 5.5, 6.5, "P4"}}));
    EXPECT_NE(message.find(U8(u8"タブが続き欄の数が足りない行")), std::string::npos) << message;
    EXPECT_NE(message.find(U8(u8"（2 行目）")), std::string::npos) << message;
}

// Each bad number of BadFields in each numeric place of a good line of each
// reader, between two good lines; each way a file ends early.
TEST_F(PointTextFieldsTest, BadFieldsAreToldWithTheirLineAndReason)
{
    struct Reader {
        const char* name;
        int32_t kind;
        std::vector<stColumnItem> columns;
        Fields good;                 // a good line's fields
        std::vector<size_t> places;  // the numeric fields
        std::function<std::string(const Fields&, char)> line;
        std::vector<char> seps;
        bool shorterLayouts = false;   // a line cut before a numeric field is another layout
    };
    std::vector<stColumnItem> custom;
    for (int32_t id : {COLUMN_NAME, COLUMN_X, COLUMN_Y, COLUMN_Z}) {
        stColumnItem item = DefaultColumnItems()[0];
        item.enabled = 1;
        item.id = id;
        custom.push_back(item);
    }
    const std::vector<Reader> readers = {
        {"delimited, named", IMPORT_KIND_TEXT, {}, {"-31601.500", "-10502.250", "35.120", "P1"}, {0, 1, 2}, Join,
         {',', '\t', ' '}},
        {"delimited, coloured", IMPORT_KIND_TEXT, {}, {"1", "2", "3", "50", "255", "128", "0"}, {3, 4, 5, 6}, Join,
         {',', '\t', ' '}, true},
        {"column list", IMPORT_KIND_CUSTOM, custom, {"P1", "-31601.500", "-10502.250", "35.120"}, {1, 2, 3}, Join,
         {',', '\t', ' '}},
        {"SIMA", IMPORT_KIND_SIMA, {}, {"A01", "1", "P1", "-31601.500", "-10502.250", "35.120", ""}, {3, 4, 5},
         Join, {','}},
    };
    for (const Reader& r : readers) {
        for (char sep : r.seps) {
            for (size_t place : r.places) {
                std::vector<stBadField> kinds = BadNumberFields();
                kinds.push_back({"past the end of the line", nullptr});
                for (const stBadField& bad : kinds) {
                    SCOPED_TRACE(std::string(r.name) + ", separator '" + sep + "', field " + std::to_string(place) +
                                 ": " + bad.name);
                    Fields fields = r.good;
                    if (bad.text) fields[place] = bad.text;
                    else fields.resize(place);
                    const std::string badLine = r.line(fields, sep);
                    const std::string goodLine = r.line(r.good, sep);
                    const std::string path = File("bad.txt", goodLine + "\r\n" + badLine + "\r\n" + goodLine + "\r\n");
                    const std::vector<stGot> got = Import(path, r.kind, 0, r.columns);
                    // What the line is: refused for a reason, or read as it stands.
                    const std::string field = bad.text ? bad.text : "";
                    const bool z = r.kind == IMPORT_KIND_CUSTOM ? place == 3
                                 : r.kind == IMPORT_KIND_SIMA   ? place == 5
                                                                : place == 2 && !r.shorterLayouts;
                    // Cut before X, a delimited line is empty; cut before a colour
                    // field, it is the layout X Y Z, or X Y Z with the name "50".
                    const bool readAsItStands = !bad.text && ((r.kind == IMPORT_KIND_TEXT && place == 0) ||
                                                              r.shorterLayouts);
                    const char8_t* reason = nullptr;
                    if (field == "nan" || field == "inf" || field == "1e400") reason = RANGE;
                    else if (!field.empty()) reason = NUMBER;
                    else if (readAsItStands) reason = nullptr;
                    // An empty Z is no Z, and Z = 0 is not read; the column list
                    // needs its Z field there, though.
                    else if (z && (bad.text || r.kind != IMPORT_KIND_CUSTOM)) reason = NO_Z;
                    else reason = FIELDS;
                    // A comma makes a tab or blank line a comma line: the column
                    // list then finds its name, X and nothing more.
                    if (field == "12,5" && sep != ',' && r.kind == IMPORT_KIND_CUSTOM && place == 3) reason = FIELDS;
                    const bool blankLine = !bad.text && r.kind == IMPORT_KIND_TEXT && place == 0;
                    const size_t points = reason || blankLine ? 2 : 3;
                    EXPECT_EQ(got.size(), points);
                    if (!reason) {
                        EXPECT_EQ(message, "");
                        continue;
                    }
                    EXPECT_NE(message.find("bad.txt"), std::string::npos) << message;
                    EXPECT_NE(message.find(U8(reason)), std::string::npos) << message;
                    EXPECT_NE(message.find(U8(u8": 1 行（2 行目）")), std::string::npos) << message;

                    // The only line of its file: the document stays as it was.
                    const std::string alone = File("alone.txt", "\r\n" + badLine + "\r\n");
                    EXPECT_TRUE(Import(alone, r.kind, 0, r.columns).empty());
                    EXPECT_EQ(g_RndCount, 1);
                    EXPECT_NE(message.find(U8(reason)), std::string::npos) << message;
                    EXPECT_NE(message.find(U8(u8": 1 行（2 行目）")), std::string::npos) << message;
                }
            }
            // A good file of four lines cut each way.
            std::string whole;
            for (int i = 0; i < 4; ++i) whole += r.line(r.good, sep) + "\r\n";
            for (eCutKind cut : {CUT_MID_LINE, CUT_BETWEEN_RECORDS, CUT_EMPTY}) {
                SCOPED_TRACE(std::string(r.name) + ", separator '" + sep + "': " + CutKindName(cut));
                const std::vector<stGot> got = Import(File("cut.txt", CutFile(whole, cut)), r.kind, 0, r.columns);
                if (cut == CUT_EMPTY) {
                    EXPECT_TRUE(got.empty());
                    EXPECT_NE(message.find(U8(u8"には点がありませんでした")), std::string::npos) << message;
                    continue;
                }
                EXPECT_EQ(got.size(), 2u);
                if (cut == CUT_BETWEEN_RECORDS) {
                    EXPECT_EQ(message, "");
                    continue;
                }
                EXPECT_NE(message.find("cut.txt"), std::string::npos) << message;
                EXPECT_NE(message.find(U8(CUT) + U8(u8": 1 行（3 行目）")), std::string::npos) << message;
            }
        }
    }
}
