// Making and reading the section texts: ".ODN", ".JDN", section points, ".QDN".

#include "alignment/SectionText.h"

#include "app/TextHelpers.h"
#include "platform/text/Mbcs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr char ASTERISKS[] = "********************";
constexpr char JDN_CROSS[] = "CROSS";
// ParseJdnCross steps over this many lines after the header without looking at them; FormatJdnText
// fills them with two lines holding "1".
constexpr size_t JDN_LEAD_LINES = 2;
constexpr size_t QDN_HEAD_FIELDS = 9;          // position, counts, five values, name
// Four values of the left side, then four of the right: distance, height, x, y. A complete line
// splits into one more field than this, the empty one after its closing comma.
constexpr size_t QDN_POINT_FIELDS = 8;           // the two "%5d" lines after the header, not read
constexpr double CROSSING_MIN_COORD = 0.001;   // crossing points at (0, 0) have no plan position

constexpr char QDN_CUT_TEXT[] = "簡易断面の終わりの「E」の行の前でファイルが終わっています（途中で切れています）。";
constexpr char QDN_BAD_COUNT_TEXT[] = "点数が範囲外です。";
constexpr char QDN_TOO_MANY_TEXT[] = "簡易断面が 50,000 件を超えています。";
constexpr char QDN_FEW_LINES_TEXT[] = "点の行が右側の点数より少ないまま「E」の行になっています。";
constexpr char QDN_MANY_LINES_TEXT[] = "点の行が右側の点数より多くあります（「E」の行がありません）。";
constexpr char QDN_NO_COMMA_TEXT[] = "行の終わりの「,」がありません（途中で切れています）。";
constexpr char QDN_NO_RECORD_TEXT[] = "簡易断面の行がありません。";
constexpr char JDN_CUT_TEXT[] = "測点の終わりの「E」の行の前でファイルが終わっています（途中で切れています）。";
constexpr char JDN_NOT_CROSS_TEXT[] = "測点の「E」の行の後に「CROSS」の行がありません。";
constexpr char JDN_CROSS_CUT_TEXT[] =
    "縦断線交点の終わりの「E」の行の前でファイルが終わっています（途中で切れています）。";
constexpr char JDN_CROSS_FEW_TEXT[] = "縦断線交点の行が点数より少ないまま「E」の行になっています。";
constexpr char JDN_CROSS_MANY_TEXT[] = "縦断線交点の行が点数より多くあります（「E」の行がありません）。";
// QDN_TOO_MANY_TEXT spells the limit out as 50,000. Changing the limit stops the build here until
// the message is changed with it.
static_assert(QDN_FILE_RECORD_LIMIT == 50000);

// An empty line counts as blank too, since the search finds nothing in it.
bool IsBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// A block's end line of the longitudinal file: "E" alone (a station or point
// line starts with its name, which may begin with "E").
bool IsEndLine(std::string_view line)
{
    // The last non-blank character must be the first of the line. "E" and "E  " pass; "E1" gives
    // 1, " E" gives 1 and an empty line gives npos, so none of these ends a block.
    const size_t last = line.find_last_not_of(" \t");
    return last == 0 && line[0] == 'E';
}

// The parsers skip ODN_HEADER_LINES lines without checking what they hold, so the number of lines
// matters to them, not the asterisks.
void Header(CRouteText* out)
{
    for (int i = 0; i < ODN_HEADER_LINES; ++i) {
        out->Raw(ASTERISKS);
        out->Eol();
    }
}

// A name field that may fill its array without a terminating zero.
template <size_t N>
std::string FieldText(const char (&field)[N])
{
    // strnlen stops at the array's end, so a name that fills the field is not read past it.
    return std::string(field, strnlen(field, N));
}

// A section on a station has at least one direction component that is not zero. With all four at
// zero its points have no plan position, and FormatJodnRnd counts it as unplaced.
bool Placed(const stOdnStation* s)
{
    return s->leftUnitX != 0.0 || s->leftUnitY != 0.0 || s->rightUnitX != 0.0 || s->rightUnitY != 0.0;
}

// Comma-separated fields of a line; a comma that is the second byte of a
// double-byte character does not separate.
std::vector<std::string_view> CommaFields(std::string_view line)
{
    // There is one field more than there are separating commas: "a,b," gives "a", "b" and an empty
    // third, and an empty line gives one empty field. ParseQdnText relies on this to see whether
    // the closing comma is there. The views point into the caller's text and are valid as long as
    // it is.
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        // A lead byte forms a pair only with a valid trail byte behind it. Otherwise it is passed
        // as a single byte and the next byte is examined on its own.
        if (IsSjisLeadByte(c) && i + 1 < line.size() && IsSjisTrailByte(static_cast<unsigned char>(line[i + 1]))) {
            ++i;
            continue;
        }
        if (c == ',') {
            fields.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    fields.push_back(line.substr(start));
    return fields;
}

// Comma field i of a line as a number or an int32 (a missing field is empty).
eNumberFault FieldNumber(const std::vector<std::string_view>& f, size_t i, double* value)
{
    // A field past the end of the list gives NUMBER_EMPTY and leaves *value untouched, so a short
    // line needs no size check before its fields are read.
    return i < f.size() ? ReadNumberField(f[i].data(), f[i].data() + f[i].size(), value) : NUMBER_EMPTY;
}

eNumberFault FieldInteger(const std::vector<std::string_view>& f, size_t i, int32_t* value)
{
    return i < f.size() ? ReadIntegerField(f[i].data(), f[i].data() + f[i].size(), INT32_MIN, INT32_MAX, value)
                        : NUMBER_EMPTY;
}

// left: a left point, whose negative offset keeps its minus also when it rounds to zero.
// ground false: z is no height, and the elevation field stays empty.
void CsvLine(CRouteText* out, const std::string& name, double offset, double x, double y, double z,
             bool left = false, bool ground = true)
{
    out->Raw(CommaFreeName(name));   // a comma would end the name field early
    out->Raw(",");
    // signbit is also true for -0.0, which a test for less than zero would miss. A left point
    // whose offset carries no minus is written like a right one.
    if (left && std::signbit(offset)) out->LeftOffset(offset, 0, 3, "距離");
    else out->Free(offset, 3, "距離");
    out->Raw(",");
    out->Free(x, 4, "X");
    out->Raw(",");
    out->Free(y, 4, "Y");
    out->Raw(",");
    // The comma before this field is already out, so a centre without ground still gives a line of
    // five fields.
    if (ground) out->Free(z, 3, "標高");
    out->Eol();
}

} // namespace

void RndLine(CRouteText* out, const char* name, double x, double y, double z, bool ground)
{
    out->Name(name, 8);
    out->Fixed(x, 16, 4, "X");
    out->Fixed(y, 16, 4, "Y");
    out->Fixed(z, 12, 3, "標高");
    // The first of the three flags tells the two cases apart: 1 marks a z that is no ground
    // height. The z column itself is filled either way.
    out->Raw(ground ? "  0  0  3" : "  1  0  3");
    out->Eol();
}

// Twelve blanks take the place of a missing height, so the plan height that follows stays in its
// own columns.
void JdnGroundHeight(CRouteText* out, double height, bool ground)
{
    if (ground)
        out->Fixed(height, 12, 3, "地盤高");
    else
        out->Raw(std::string(12, ' '));
}

// ---- Cross and longitudinal sections -----------------------------------------------------

void FormatOdnText(const std::vector<const stOdnStation*>& sections, bool crossShaped, CRouteText* out)
{
    // The widths here are the columns ReadOdnStationLine and ParseOdnText read: number 1-3, name
    // 4-15, chainage 16-27, ground height 28-39, plan height 40-51, centre flag 52-54. A changed
    // width has to be changed in both places.
    Header(out);
    int64_t i = 0;
    for (const stOdnStation* s : sections) {
        const std::string name = FieldText(s->name);
        out->Record(++i, name);
        // The number has three columns, so the 1000th section and those after it get 0; a fourth
        // digit would push the name out of column 4. ParseOdnText does not read the number.
        out->Int(i > 999 ? 0 : i, 3, "番号");
        out->Name(name.c_str(), 12);
        out->Fixed(s->chainage, 12, 3, "追加距離");
        out->Fixed(s->groundHeight, 12, 3, "地盤高");
        out->Fixed(s->planHeight, 12, 3, "計画高");
        out->Int(s->centreFlag, 3, "中心の区分");
        if (crossShaped) out->Raw("  1");
        out->Eol();
        const int32_t left = OdnRowsHeld(s, s->leftCount);
        for (int32_t r = 1; r <= left; ++r) {
            const stOdnPoint* p = OdnRow(s, r);
            // The minus is what tells the reader the side. An offset of -0.0004 rounds to zero at
            // three decimals, and without its minus the point would come back on the right.
            out->LeftOffset(p->leftOffset, 10, 3, "横断点の距離");
            out->Fixed(p->leftHeight, 10, 3, "横断点の標高");
            // Two fields of ten and this blank put the name at column 22, where ParseOdnText takes
            // it from.
            if (p->leftNamed) {
                out->Raw(" ");
                out->Cut(FieldText(p->leftName).c_str(), ODN_POINT_NAME_BYTES);
            }
            out->Eol();
        }
        const int32_t right = OdnRowsHeld(s, s->rightCount);
        for (int32_t r = 1; r <= right; ++r) {
            const stOdnPoint* p = OdnRow(s, r);
            out->Fixed(p->rightOffset, 10, 3, "横断点の距離");
            out->Fixed(p->rightHeight, 10, 3, "横断点の標高");
            if (p->rightNamed) {
                out->Raw(" ");
                out->Cut(FieldText(p->rightName).c_str(), ODN_POINT_NAME_BYTES);
            }
            out->Eol();
        }
        out->Raw("E");
        out->Eol();
    }
}

void FormatJdnText(const std::vector<const stOdnStation*>& sections, const stProfilePoint* points, int32_t count,
                   CRouteText* out)
{
    Header(out);
    // These are the JDN_LEAD_LINES lines that the reader steps over.
    out->Raw("    1\r\n    1\r\n");
    int64_t i = 0;
    for (const stOdnStation* s : sections) {
        const std::string name = FieldText(s->name);
        out->Record(++i, name);
        out->Name(name.c_str(), 12);
        out->Fixed(s->chainage, 12, 3, "追加距離");
        JdnGroundHeight(out, s->groundHeight, OdnCentreHasGround(*s));
        out->Fixed(s->planHeight, 12, 3, "計画高");
        out->Eol();
    }
    // The station block is closed even when there are no sections, since ParseJdnCross refuses a
    // text without this line.
    out->Raw("E\r\n");
    // Without points the "CROSS" block is left out altogether, which ParseJdnCross reads as a
    // sound file with no longitudinal points.
    if (count <= 0) return;
    out->Raw(JDN_CROSS);
    out->Eol();
    out->Int(count, 1, "点数", false);
    out->Eol();
    // points counts from 1: element 0 is not used, and the array must reach index count.
    for (int32_t k = 1; k <= count; ++k) {
        const stProfilePoint& p = points[k];
        const std::string name = FieldText(p.name);
        out->Record(k, name);
        out->Name(name.c_str(), 12);
        out->Fixed(p.chainage, 12, 3, "追加距離");
        out->Fixed(p.groundHeight, 12, 3, "地盤高");
        out->Fixed(p.secondHeight, 12, 3, "交点標高");
        out->Int(p.stationNumber, 5, "測点番号");
        out->Eol();
    }
    out->Raw("E\r\n");
}

void ReadOdnStationLine(std::string_view text, int64_t line, double* chainage, double* groundHeight,
                        double* planHeight, int32_t* centreFlag, stNumberFaultAt* fault)
{
    // Column numbers count from 1 and include both ends, matching the widths in FormatOdnText.
    fault->Note(ReadColumnNumber(text, 16, 27, chainage), line);
    fault->Note(ReadColumnNumber(text, 28, 39, groundHeight), line);
    fault->Note(ReadColumnNumber(text, 40, 51, planHeight), line);
    // A file without the centre flag (blank or past the line's end) has none.
    *centreFlag = 0;
    const eNumberFault flag = ReadColumnInteger(text, 52, 54, centreFlag, NO_FIELD_AFTER);
    // A missing flag is accepted, but one that is present and unreadable is noted as a fault like
    // the other fields.
    if (flag != NUMBER_EMPTY) fault->Note(flag, line);
}

void ReadOdnPointLine(std::string_view text, int64_t line, double* offset, double* height, stNumberFaultAt* fault)
{
    fault->Note(ReadColumnNumber(text, 1, 10, offset), line);
    fault->Note(ReadColumnNumber(text, 11, 20, height, NO_FIELD_AFTER), line);
}

// The sign character is looked at besides the value, because "-0.000" reads as a zero that is not
// less than 0.0. The search stays within the ten offset columns, so a minus in the height or the
// name does not count.
bool OdnPointIsLeft(std::string_view text, double offset)
{
    const std::string_view field = text.substr(0, std::min<size_t>(10, text.size()));
    const size_t first = field.find_first_not_of(" \t");
    return offset < 0.0 || (first != std::string_view::npos && field[first] == '-');
}

bool ParseOdnText(std::string_view text, std::vector<stOdnSectionIn>* out, stFileCheck* why)
{
    // The list is filled while reading. After a refusal it may hold the sections read before the
    // fault, so a caller must use it only when the result is true.
    out->clear();
    if (HasNulByte(text)) return RefuseText(why, FILE_NOT_TEXT, 0);
    std::vector<std::string_view> lines;
    if (!SplitFormatLines(text, ODN_LINE_MAX_BYTES, &lines, why)) return false;
    if (lines.size() < static_cast<size_t>(ODN_HEADER_LINES))
        return RefuseText(why, FILE_TRUNCATED, static_cast<int64_t>(lines.size()), ODN_HEADER_CUT_TEXT);
    stNumberFaultAt f;
    size_t at = ODN_HEADER_LINES;
    while (at < lines.size()) {
        const std::string_view head = lines[at++];
        if (IsBlank(head)) continue;
        // at has already moved past the line, so it equals the line's number counted from 1: the
        // line at index 5 is reported as 6.
        const auto headLine = static_cast<int64_t>(at);
        // The reference stays valid because nothing else is added to the list until this section
        // has been read to its "E".
        stOdnSectionIn& s = out->emplace_back();
        s.name = ColumnText(head, 4, 15, ODN_FILE_NAME_BYTES);
        while (!s.name.empty() && s.name.back() == ' ') s.name.pop_back();
        ReadOdnStationLine(head, headLine, &s.chainage, &s.groundHeight, &s.planHeight, &s.centreFlag, &f);
        if (!f.Sound(why)) return false;
        // Point lines are read up to the section's "E". Blank lines are skipped between sections
        // but not in here, where they go to the number readers like a point line.
        for (;;) {
            if (at >= lines.size()) return RefuseText(why, FILE_TRUNCATED, static_cast<int64_t>(at), ODN_CUT_TEXT);
            const std::string_view line = lines[at++];
            if (!line.empty() && line[0] == 'E') break;
            stOdnPointIn p;
            ReadOdnPointLine(line, static_cast<int64_t>(at), &p.offset, &p.height, &f);
            if (!f.Sound(why)) return false;
            p.name = ColumnText(line, 22, 0, ODN_POINT_NAME_BYTES);
            // Sides are told apart by the offset field and not by the order of the lines. Points
            // past the limit are counted in dropped, but their numbers have been checked by then,
            // so a damaged one still refuses the file.
            std::vector<stOdnPointIn>& side = OdnPointIsLeft(line, p.offset) ? s.left : s.right;
            if (static_cast<int32_t>(side.size()) >= ODN_SIDE_POINT_LIMIT) ++s.dropped;
            else side.push_back(std::move(p));
        }
    }
    return true;
}

bool ParseJdnCross(std::string_view text, std::vector<stProfilePoint>* out, stFileCheck* why)
{
    // Station lines are passed over unparsed; just the "CROSS" block is stored. After a refusal
    // the list may hold the points read up to the fault.
    out->clear();
    if (HasNulByte(text)) return RefuseText(why, FILE_NOT_TEXT, 0);
    std::vector<std::string_view> lines;
    if (!SplitFormatLines(text, JDN_LINE_MAX_BYTES, &lines, why)) return false;
    const auto last = static_cast<int64_t>(lines.size());
    if (lines.size() < static_cast<size_t>(ODN_HEADER_LINES))
        return RefuseText(why, FILE_TRUNCATED, last, ODN_HEADER_CUT_TEXT);
    // The two lines after the header, then the station lines up to their "E".
    size_t at = ODN_HEADER_LINES + JDN_LEAD_LINES;
    while (at < lines.size() && !IsEndLine(lines[at])) ++at;
    // The increment also steps over the "E" line, so the search for "CROSS" starts right behind
    // it.
    if (at++ >= lines.size()) return RefuseText(why, FILE_TRUNCATED, last, JDN_CUT_TEXT);
    while (at < lines.size() && IsBlank(lines[at])) ++at;
    // A file that ends after its stations is accepted, with an empty list as the result.
    if (at >= lines.size()) return true;   // no longitudinal points
    if (lines[at].find(JDN_CROSS) == std::string_view::npos)
        return RefuseText(why, FILE_BAD_ENTRY, static_cast<int64_t>(at) + 1, JDN_NOT_CROSS_TEXT);
    if (++at >= lines.size()) return RefuseText(why, FILE_TRUNCATED, last, JDN_CROSS_CUT_TEXT);
    int32_t count = 0;
    const std::string_view countLine = lines[at++];
    const eNumberFault countFault =
        ReadIntegerField(countLine.data(), countLine.data() + countLine.size(), 0, INT32_MAX, &count);
    if (countFault != NUMBER_OK) return RefuseNumber(why, static_cast<int64_t>(at), countFault);
    // The count is checked against the lines before anything is stored.
    if (static_cast<int64_t>(count) > static_cast<int64_t>(lines.size() - at))
        return RefuseText(why, FILE_TRUNCATED, last, JDN_CROSS_CUT_TEXT);
    stNumberFaultAt f;
    for (int32_t k = 0; k < count; ++k, ++at) {
        const std::string_view line = lines[at];
        const auto lineNo = static_cast<int64_t>(at) + 1;
        // IsEndLine is needed here instead of a look at the first character, since a point line
        // starts with its name and "E12" would pass for the end of the block.
        if (IsEndLine(line)) return RefuseText(why, FILE_BAD_COUNT, lineNo, JDN_CROSS_FEW_TEXT);
        // The text holds no plan position, so X and Y are not set from it; they have to be filled
        // from the chainage before FormatJodnRnd can place the point.
        stProfilePoint p{};
        f.Note(ReadColumnNumber(line, 13, 24, &p.chainage), lineNo);
        f.Note(ReadColumnNumber(line, 25, 36, &p.groundHeight), lineNo);
        f.Note(ReadColumnNumber(line, 37, 48, &p.secondHeight), lineNo);
        f.Note(ReadColumnInteger(line, 49, 53, &p.stationNumber, NO_FIELD_AFTER), lineNo);
        if (!f.Sound(why)) return false;
        std::string name = ColumnText(line, 1, 12, 12);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        CopyName(p.name, PROFILE_NAME_BYTES, name);
        // This list counts from 0, while FormatJdnText and FormatJodnRnd expect the first point at
        // index 1. Points passed on to them have to be shifted by one.
        out->push_back(p);
    }
    // A count equal to the number of lines left passes the earlier check but leaves none for the
    // "E". With count 5 and five lines remaining, the loop uses them up and the cut shows here.
    if (at >= lines.size()) return RefuseText(why, FILE_TRUNCATED, last, JDN_CROSS_CUT_TEXT);
    if (!IsEndLine(lines[at])) return RefuseText(why, FILE_BAD_COUNT, static_cast<int64_t>(at) + 1, JDN_CROSS_MANY_TEXT);
    return true;
}

// ---- Section points ------------------------------------------------------------------------

void FormatJodnRnd(const std::vector<const stOdnStation*>& sections, const stProfilePoint* points, int32_t count,
                   const stJodnRndOptions& options, const std::function<bool(double x, double y)>& keep,
                   CRouteText* out, int32_t* unplaced)
{
    *unplaced = 0;
    // An empty keep function lets every point through. The test is made point by point, so a
    // section can lose its centre and still have side points written.
    auto kept = [&](double x, double y) { return !keep || keep(x, y); };
    if (!options.csv) Header(out);
    int64_t i = 0;
    for (const stOdnStation* s : sections) {
        const std::string name = FieldText(s->name);
        out->Record(++i, name);
        // Without a direction the section's plan positions mean nothing, so it is counted and left
        // out whole. Its number is used up all the same.
        if (!Placed(s)) {
            ++*unplaced;
            continue;
        }
        // A centre no ground lies under holds a placeholder height.
        const bool ground = OdnCentreHasGround(*s);
        const int32_t left = options.centreOnly ? 0 : OdnRowsHeld(s, s->leftCount);
        const int32_t right = options.centreOnly ? 0 : OdnRowsHeld(s, s->rightCount);
        if (options.csv) {
            // CSV runs across the section: left rows from the last to the first, then the centre,
            // then the right rows upwards. Two left rows and one right row give left 2, left 1,
            // centre, right 1. The random points below start with the centre instead.
            for (int32_t r = left; r >= 1; --r) {
                const stOdnPoint* p = OdnRow(s, r);
                if (kept(p->leftX, p->leftY)) CsvLine(out, name, p->leftOffset, p->leftX, p->leftY, p->leftHeight, true);
            }
            if (kept(s->centreX, s->centreY))
                CsvLine(out, name, 0.0, s->centreX, s->centreY, s->groundHeight, false, ground);
            for (int32_t r = 1; r <= right; ++r) {
                const stOdnPoint* p = OdnRow(s, r);
                if (kept(p->rightX, p->rightY))
                    CsvLine(out, name, p->rightOffset, p->rightX, p->rightY, p->rightHeight);
            }
            // A line of five empty fields closes each placed section, also when keep has let none
            // of its points through.
            out->Raw(",,,,\r\n");
            continue;
        }
        // The centre alone carries the section's name; side points get an empty one. If keep drops
        // the centre, the name does not appear.
        if (kept(s->centreX, s->centreY)) RndLine(out, name.c_str(), s->centreX, s->centreY, s->groundHeight, ground);
        for (int32_t r = 1; r <= left; ++r) {
            const stOdnPoint* p = OdnRow(s, r);
            if (kept(p->leftX, p->leftY)) RndLine(out, "", p->leftX, p->leftY, p->leftHeight);
        }
        for (int32_t r = 1; r <= right; ++r) {
            const stOdnPoint* p = OdnRow(s, r);
            if (kept(p->rightX, p->rightY)) RndLine(out, "", p->rightX, p->rightY, p->rightHeight);
        }
    }
    if (!options.withCrossings) return;
    // These points count from 1 as well. They are not tied to a section, so they are written even
    // when the sections before them were unplaced.
    for (int32_t k = 1; k <= count; ++k) {
        const stProfilePoint& p = points[k];
        if (std::fabs(p.X) < CROSSING_MIN_COORD && std::fabs(p.Y) < CROSSING_MIN_COORD) continue;
        if (!kept(p.X, p.Y)) continue;
        out->Record(k, FieldText(p.name));
        if (options.csv) {
            // A longitudinal point has no distance from a centre, so it gets offset 0.0, and the
            // separator makes it a section of its own.
            CsvLine(out, FieldText(p.name), 0.0, p.X, p.Y, p.groundHeight);
            out->Raw(",,,,\r\n");
        } else {
            RndLine(out, "", p.X, p.Y, p.groundHeight);
        }
    }
}

// ---- Quick sections ----------------------------------------------------------------------

void FormatQdnRecord(const stQdnSection& r, int32_t position, CRouteText* out)
{
    out->Record(position, FieldText(r.name));
    out->Int(position, 1, "番号", false);
    out->Raw(",");
    // Counts go out as they are held. A left count that is the negative of the right one is a form
    // ParseQdnText accepts, so it must not be clamped here.
    out->Int(r.left.count, 1, "左側点数", false);
    out->Raw(",");
    out->Int(r.right.count, 1, "右側点数", false);
    out->Raw(",");
    for (double v : {r.chainage, r.groundHeight, r.planHeight, r.startX, r.startY}) {
        out->Free(v, 4, "断面の値");
        out->Raw(",");
    }
    // A comma in the name would shift the fields behind it, and the reader refuses a header whose
    // fields do not fit.
    out->Cut(CommaFreeName(FieldText(r.name)).c_str(), QDN_FILE_NAME_BYTES);
    out->Raw(",\r\n");
    const int32_t lines = std::clamp(r.right.count, 0, QDN_SIDE_POINT_LIMIT);
    for (int32_t j = 1; j <= lines; ++j) {
        for (const stQdnSide* side : {&r.left, &r.right}) {
            for (double v : {side->distance[j], side->height[j], side->x[j], side->y[j]}) {
                out->Free(v, 4, "断面の点");
                // The comma after the last value is needed too: ParseQdnText takes a line without
                // it as cut short.
                out->Raw(",");
            }
        }
        out->Eol();
    }
    out->Raw("E\r\n");
}

bool ParseQdnText(std::string_view text, stQdnSection* b, const std::function<bool(const stQdnSection&)>& sink,
                  stFileCheck* why)
{
    // b is one buffer reused for each record, so the sink must copy what it wants to keep. Records
    // reach the sink before later ones are checked; a caller that must not act on a damaged text
    // first runs through it with an empty sink. After a refusal b can hold parts of two records.
    if (HasNulByte(text)) return RefuseText(why, FILE_NOT_TEXT, 0);
    std::vector<std::string_view> lines;
    if (!SplitFormatLines(text, QDN_LINE_MAX_BYTES, &lines, why)) return false;
    const auto last = static_cast<int64_t>(lines.size());
    stNumberFaultAt f;
    int64_t record = 0;
    size_t at = 0;
    while (at < lines.size()) {
        const std::string_view head = lines[at++];
        // Stray "E" lines and empty lines between records are passed over. A line of blanks is not
        // empty and is read as a header.
        if (head.empty() || head[0] == 'E') continue;
        const auto headLine = static_cast<int64_t>(at);
        if (++record > QDN_FILE_RECORD_LIMIT) return RefuseText(why, FILE_BAD_COUNT, headLine, QDN_TOO_MANY_TEXT);
        const std::vector<std::string_view> h = CommaFields(head);
        if (!NoFieldsPast(h, QDN_HEAD_FIELDS - 1)) return RefuseText(why, FILE_BAD_VALUE, headLine, MANY_FIELDS_TEXT);
        int32_t number = 0, left = 0, right = 0;
        f.Note(FieldInteger(h, 0, &number), headLine);
        f.Note(FieldInteger(h, 1, &left), headLine);
        f.Note(FieldInteger(h, 2, &right), headLine);
        double values[5] = {};
        // Fields 3 to 7 are chainage, ground height, plan height, start X and start Y, in the
        // order FormatQdnRecord writes them; the name follows as field 8.
        for (size_t i = 0; i < 5; ++i) f.Note(FieldNumber(h, 3 + i, &values[i]), headLine);
        if (!f.Sound(why)) return false;
        // The name and the comma after it.
        if (h.size() < QDN_HEAD_FIELDS + 1) return RefuseText(why, FILE_TRUNCATED, headLine, QDN_NO_COMMA_TEXT);
        // Left is normally between 0 and right, but exactly minus right is accepted as well: -4
        // with 4 passes, -3 with 4 is refused.
        const bool segments = right > 0 && left == -right;
        if (right < 0 || right > QDN_SIDE_POINT_LIMIT || ((left < 0 || left > right) && !segments))
            return RefuseText(why, FILE_BAD_COUNT, headLine, QDN_BAD_COUNT_TEXT);
        b->number = number;
        b->chainage = values[0];
        b->groundHeight = values[1];
        b->planHeight = values[2];
        b->startX = values[3];
        b->startY = values[4];
        CopyName(b->name, QDN_NAME_BYTES, h[QDN_HEAD_FIELDS - 1]);
        // Rows are stored from index 1. The check of right against QDN_SIDE_POINT_LIMIT above
        // keeps j within the limit, so it has to come before this loop.
        for (int32_t j = 1; j <= right; ++j, ++at) {
            if (at >= lines.size()) return RefuseText(why, FILE_TRUNCATED, last, QDN_CUT_TEXT);
            const std::string_view line = lines[at];
            const auto lineNo = static_cast<int64_t>(at) + 1;
            if (!line.empty() && line[0] == 'E') return RefuseText(why, FILE_BAD_COUNT, lineNo, QDN_FEW_LINES_TEXT);
            const std::vector<std::string_view> p = CommaFields(line);
            if (!NoFieldsPast(p, QDN_POINT_FIELDS - 1)) return RefuseText(why, FILE_BAD_VALUE, lineNo, MANY_FIELDS_TEXT);
            double* fields[QDN_POINT_FIELDS] = {&b->left.distance[j],  &b->left.height[j],  &b->left.x[j],
                                                &b->left.y[j],         &b->right.distance[j], &b->right.height[j],
                                                &b->right.x[j],        &b->right.y[j]};
            for (size_t i = 0; i < QDN_POINT_FIELDS; ++i) f.Note(FieldNumber(p, i, fields[i]), lineNo);
            if (!f.Sound(why)) return false;
            // A value cut from 12.345 to 12.3 still reads as a number; the missing comma behind it
            // is what gives the cut away. Eight values with their commas split into nine fields.
            if (p.size() < QDN_POINT_FIELDS + 1) return RefuseText(why, FILE_TRUNCATED, lineNo, QDN_NO_COMMA_TEXT);
        }
        if (at >= lines.size()) return RefuseText(why, FILE_TRUNCATED, last, QDN_CUT_TEXT);
        // After as many point lines as the right count says, the next line must start with "E"; a
        // further point line or an empty one means the count is wrong.
        if (lines[at].empty() || lines[at][0] != 'E')
            return RefuseText(why, FILE_BAD_COUNT, static_cast<int64_t>(at) + 1, QDN_MANY_LINES_TEXT);
        ++at;
        // The counts are set last, once all rows and the end line have been checked, so the sink
        // sees them together with the rows they belong to.
        b->right.count = right;
        b->left.count = left;
        // A sink that returns false stops the reading. This is reported as a read error at the
        // record's header line, not as a fault in the text.
        if (sink && !sink(*b)) return RefuseText(why, FILE_READ_ERROR, headLine);
    }
    // A text of nothing but empty and "E" lines would otherwise pass as a sound file without
    // sections.
    if (record == 0) return RefuseText(why, FILE_TRUNCATED, last, QDN_NO_RECORD_TEXT);
    return true;
}
