// Making and reading the alignment, station, curve-element and route texts.

#include "alignment/RouteText.h"

#include "app/PlaneGeometry.h"
#include "app/TextHelpers.h"
#include "platform/base/CString.h"
#include "platform/base/FieldEdge.h"
#include "platform/text/Mbcs.h"
#include "sections/SectionRecords.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr char ALG_BEFORE_BP_TAG[] = "--------";
constexpr char RSN_END[] = "**";
constexpr char YSO_END[] = "**";
constexpr char YSO_BLOCK_END[] = "_E";
constexpr char RUT_HEADER[] = "******************************";
constexpr int RUT_HEADER_LINES = 5;

// substr clamps to the line's length, so a line shorter than the prefix compares unequal instead
// of throwing.
bool StartsWith(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }
bool Contains(std::string_view line, std::string_view part) { return line.find(part) != std::string_view::npos; }

constexpr char ALG_CUT_TEXT[] = "「++++++++」の行の前でファイルが終わっています（途中で切れています）。";
constexpr char RSN_CUT_TEXT[] = "測点の途中でファイルが終わっています（途中で切れています）。";
constexpr char RSN_NO_END_TEXT[] = "終わりの「**」の行の前でファイルが終わっています（途中で切れています）。";
constexpr char YSO_CUT_TEXT[] = "曲線要素の途中でファイルが終わっています（途中で切れています）。";
constexpr char YSO_NO_EP_TEXT[] = "終点（EP）の要素の前でファイルが終わっています（途中で切れています）。";

constexpr char ALG_CUT_AFTER_SEPARATOR_TEXT[] =
    "「--------」の行の前でファイルが終わっています（途中で切れています）。";

// The 1-based number of the last line of a text (0 when it has none).
int64_t LastLine(const std::vector<std::string_view>& lines) { return static_cast<int64_t>(lines.size()); }

// The lines of a text one after the other, and the numbers read from them; a
// line asked for past the end marks the text as cut short, a field that gives
// no number is kept as the first fault.
class CLineCursor {
public:
    explicit CLineCursor(const std::vector<std::string_view>& lines, size_t at = 0) : m_lines(lines), m_at(at) {}
    bool AtEnd() const { return m_at >= m_lines.size(); }
    // The 1-based number of the line read last.
    size_t Position() const { return m_at; }
    // Past the end the line is emptied and m_short stays set for good. A parser can therefore read
    // a whole block without testing each call and ask Sound once afterwards. m_at does not move
    // then, so Position still gives the last line.
    bool Next(std::string_view* line)
    {
        if (m_at >= m_lines.size()) {
            m_short = true;
            *line = {};
            return false;
        }
        *line = m_lines[m_at++];
        return true;
    }
    // The next line as one number (0 when cut short or no number).
    double Number()
    {
        std::string_view line;
        return Next(&line) ? Whole(line) : 0.0;
    }
    // The next line as a packed d.mmss angle: minutes or seconds of 60 or more
    // are out of range (they would be read as the next minute or degree).
    double Angle()
    {
        const double v = Number();
        // After a short read v is only the 0.0 filler and is not judged. If the line gave no
        // number, that fault is already noted and this one cannot replace it.
        if (!m_short && !IsDmsAngle(v)) Note(NUMBER_OUT_OF_RANGE);
        return v;
    }
    // The line read last as one number (0 when none).
    double Whole(std::string_view line)
    {
        double v = 0.0;
        Note(ReadLineNumber(line, &v));
        return v;
    }
    // Columns of the line read last as one number (0 when none).
    double Column(std::string_view line, int first, int last, eColumnAfter after = FIELD_AFTER)
    {
        double v = 0.0;
        // Once the text has run short the line may be an empty filler, and its columns would be
        // noted as empty fields that the text does not have.
        if (!m_short) Note(ReadColumnNumber(line, first, last, &v, after));
        return v;
    }
    int32_t IntColumn(std::string_view line, int first, int last, eColumnAfter after = FIELD_AFTER)
    {
        int32_t v = 0;
        if (!m_short) Note(ReadColumnInteger(line, first, last, &v, after));
        return v;
    }
    // The skipped lines must exist though their content is not looked at: skipping past the end
    // marks the text as cut short, so a block that lacks only its closing line is refused too.
    void Skip(int n)
    {
        std::string_view line;
        for (int i = 0; i < n; ++i) Next(&line);
    }
    bool Short() const { return m_short; }
    // The refusal of what was read so far: the text cut short (cutText, at its
    // last line) or the first field that gave no number; true when sound.
    bool Sound(stFileCheck* why, const char* cutText) const
    {
        // Running short is reported ahead of a field fault noted earlier, and at the last line of
        // the text rather than at the line of that field.
        if (m_short) return RefuseText(why, FILE_TRUNCATED, LastLine(m_lines), cutText);
        return m_fault.Sound(why);
    }

private:
    // Next has already moved m_at past the line, so the 0-based index of the following line equals
    // the 1-based number of the line just read.
    void Note(eNumberFault fault) { m_fault.Note(fault, static_cast<int64_t>(m_at)); }
    const std::vector<std::string_view>& m_lines;
    size_t m_at;
    bool m_short = false;
    stNumberFaultAt m_fault;
};

// A main-point line of the curve-element file: chainage 1-10, Y 11-25, X 26-40.
void ReadMainPoint(CLineCursor& c, double* chainage, double* x, double* y)
{
    // The columns hold Y before X, but the pointers are taken as x, then y. At the end of the text
    // all three values become 0 and the caller's Sound refuses the block.
    std::string_view line;
    c.Next(&line);
    *chainage = c.Column(line, 1, 10);
    *y = c.Column(line, 11, 25);
    *x = c.Column(line, 26, 40, NO_FIELD_AFTER);
}

// Takes y before x, in column order, the other way round from ReadMainPoint. All arguments are
// doubles, so the compiler does not notice a swap.
void WriteMainPoint(CRouteText* out, double chainage, double y, double x)
{
    out->Fixed(chainage, 10, 3, "追加距離");
    out->Fixed(y, 15, 5, "Y");
    out->Fixed(x, 15, 5, "X");
    out->Eol();
}

// The value has the line to itself and is read back as a whole line, so it may outgrow its width:
// 123456.5 with width 10 and 5 decimals is written as the 12 characters "123456.50000".
void WriteValueLine(CRouteText* out, double v, int width, int decimals, const char* field)
{
    out->Fixed(v, width, decimals, field, false);
    out->Eol();
}

void WriteLine(CRouteText* out, std::string_view s)
{
    out->Raw(s);
    out->Eol();
}

// Used only to name the record in a fault message; the text itself gets name and number as
// separate fields.
std::string IpLabel(const stIpPoint& ip)
{
    char label[32];
    std::snprintf(label, sizeof(label), "%s%d", ip.name, ip.number);
    return label;
}

} // namespace

// ---- Making a text ---------------------------------------------------------------------

void CRouteText::Record(int64_t record, std::string name)
{
    // Stays in force until the next call. Record 0 makes TextFaultMessage speak of the heading
    // line instead of a numbered record.
    m_record = record;
    m_name = std::move(name);
}

void CRouteText::Fail(int32_t why, const char* field)
{
    // The first fault wins. From then on Fixed, Int, Cut and Name add nothing, while Raw and Eol
    // still append, so the text has holes and is usable only when Ok() holds. The field name is
    // kept as a pointer and must outlive the object, as the string literals passed here do.
    if (fault != TEXT_SOUND) return;
    fault = why;
    faultRecord = m_record;
    faultName = m_name;
    faultField = field;
}

namespace {

// "%*.*f" of v for decimals 0..6 and |v| x 10^decimals below 2^31, away from
// a rounding tie, without printf: the scaled value then lies within 2^-22 of
// its exact product, so rounding it gives printf's digits. -1 otherwise.
int FormatFixedFast(double v, int width, int decimals, char* buf, int size)
{
    static const double SCALE[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    constexpr double LIMIT = 2147483648.0;   // 2^31
    constexpr double TIE_MARGIN = 1e-6;
    if (decimals < 0 || decimals > 6 || width < 0) return -1;   // a negative width pads on the right
    const double scaled = std::fabs(v) * SCALE[decimals];
    // Written as a negated comparison so that a NaN is turned away as well.
    if (!(scaled < LIMIT)) return -1;
    const double whole = std::floor(scaled);
    // Near a tie the scaled product can no longer tell which side the value is on. 2.675 with 2
    // decimals scales to 267.5, yet the stored double lies slightly below the tie, so printf has
    // to decide from the exact value.
    if (std::fabs(scaled - whole - 0.5) < TIE_MARGIN) return -1;
    uint64_t m = static_cast<uint64_t>(whole) + (scaled - whole > 0.5 ? 1 : 0);
    char digits[32];
    int n = 0;
    // Digits come out lowest first and zeros are added until one stands before the point. For 0.05
    // with 3 decimals m is 50, which gives 0, 5, 0, 0; written backwards with the point after
    // index 3 this is "0.050".
    do {
        digits[n++] = static_cast<char>('0' + m % 10);
        m /= 10;
    } while (m > 0 || n <= decimals);   // at least one digit before the point
    // signbit rather than v < 0, because printf also writes a minus for -0.0 and for negative
    // values that round to zero. PutNumber decides whether that minus stays.
    const bool negative = std::signbit(v);
    const int length = n + (decimals > 0 ? 1 : 0) + (negative ? 1 : 0);
    const int pad = width > length ? width - length : 0;
    // The terminator needs one byte more than the text, hence >=. The caller then falls back to
    // snprintf, which reports the full length without overrunning the buffer.
    if (pad + length >= size) return -1;
    char* out = buf;
    for (int k = 0; k < pad; ++k) *out++ = ' ';
    if (negative) *out++ = '-';
    for (int k = n - 1; k >= 0; --k) {
        *out++ = digits[k];
        if (k == decimals && decimals > 0) *out++ = '.';
    }
    *out = '\0';
    return pad + length;
}

}   // namespace

void CRouteText::Fixed(double v, int width, int decimals, const char* field, bool strict)
{
    PutNumber(v, width, decimals, field, strict, false);
}

void CRouteText::LeftOffset(double offset, int width, int decimals, const char* field)
{
    // An offset of 0.0 becomes -0.0 here and is written with its minus, "-0.000" at 3 decimals.
    // The width is enforced only when there is one; with width 0 each text would count as too
    // wide.
    PutNumber(-std::fabs(offset), width, decimals, field, width > 0, true);
}

void CRouteText::PutNumber(double v, int width, int decimals, const char* field, bool strict, bool keepZeroSign)
{
    if (!Ok()) return;
    if (!std::isfinite(v)) return Fail(TEXT_NOT_FINITE, field);
    // The largest double has 309 digits before the point in "%f", so sign, point and the decimals
    // used here fit as well.
    char buf[400];
    const auto format = [&](double x) {
        const int n = FormatFixedFast(x, width, decimals, buf, static_cast<int>(sizeof(buf)));
        return n >= 0 ? n : std::snprintf(buf, sizeof(buf), "%*.*f", width, decimals, x);
    };
    // A value that rounds to zero is formatted a second time below, from 0.0. Deleting the minus
    // from the text instead would leave the field one character short and move the columns after
    // it.
    int n = format(v);
    // A minus before nothing but zeros: the value rounds to zero and is written as zero.
    if (!keepZeroSign && n > 0 && n < static_cast<int>(sizeof(buf)) && std::strchr(buf, '-') &&
        !std::strpbrk(buf, "123456789"))
        n = format(0.0);
    // A number too wide for its field would push the rest of the line to the right and be read
    // back wrongly. 1234567.123 with width 10 and 3 decimals needs 11 characters, so the text is
    // failed instead.
    if (n < 0 || n >= static_cast<int>(sizeof(buf)) || (strict && n > width)) return Fail(TEXT_TOO_WIDE, field);
    text.append(buf, static_cast<size_t>(n));
}

void CRouteText::Int(int64_t v, int width, const char* field, bool strict)
{
    if (!Ok()) return;
    char buf[64];
    const int n = std::snprintf(buf, sizeof(buf), "%*" PRId64, width, v);
    // A negative width means left-aligned, so its size is what counts: 12 with width -6 gives "12"
    // and four blanks.
    if (n < 0 || (strict && n > std::abs(width))) return Fail(TEXT_TOO_WIDE, field);
    text.append(buf, static_cast<size_t>(n));
}

void CRouteText::Cut(const char* name, int bytes)
{
    if (!Ok()) return;
    char buf[512];
    std::snprintf(buf, sizeof(buf), "%s", name ? name : "");
    // The name was first copied into the buffer, at most 511 bytes of it, so the limit is held to
    // what the buffer can contain. A null name counts as empty.
    TruncateSjisString(buf, std::min(bytes, static_cast<int>(sizeof(buf)) - 1));
    text += buf;
}

void CRouteText::Name(const char* name, int width)
{
    if (!Ok()) return;
    const size_t before = text.size();
    Cut(name, width);
    // Pads by the bytes really added, which may be fewer than the limit. Three double-byte
    // characters in a width of 5 are cut to 4 bytes, and one blank fills the place of the split
    // character. Cut must not add more than width bytes, or the unsigned difference would wrap.
    text.append(static_cast<size_t>(width) - (text.size() - before), ' ');
}

std::string TextFaultMessage(const char* path, const CRouteText& t)
{
    // Meaningful only after a fault, as the fault fields are filled in by Fail alone.
    std::string where;
    if (t.faultRecord > 0 && !t.faultName.empty())
        where = StringPrintf("%lld 件目（%s）の", static_cast<long long>(t.faultRecord), t.faultName.c_str());
    else if (t.faultRecord > 0)
        where = StringPrintf("%lld 件目の", static_cast<long long>(t.faultRecord));
    else
        where = "見出し行の";
    return StringPrintf("%s\nは書き込めませんでした。\n%s %s が%s。", path, where.c_str(), t.faultField,
                        t.fault == TEXT_NOT_FINITE ? "数値になっていません" : "欄の桁数に収まりません");
}

// ---- Reading a text ----------------------------------------------------------------------

bool NextTextLine(std::string_view text, size_t* at, std::string_view* line)
{
    // After a last line without a line end *at is one past the text's size, so the test is >= and
    // not ==. A text that ends in a line end gives no extra empty line.
    if (*at >= text.size()) return false;
    const size_t start = *at;
    size_t end = start;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    *line = text.substr(start, end - start);
    // Steps onto the LF of a CR LF pair so that the pair ends one line; otherwise an empty line
    // would follow each line and the line numbers in refusals would be doubled.
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    *at = end + 1;
    return true;
}

std::vector<std::string_view> SplitTextLines(std::string_view text)
{
    // Left in place, the mark would form a line of its own after the last line end and be read as
    // a record.
    if (!text.empty() && text.back() == '\x1a') text.remove_suffix(1);
    std::vector<std::string_view> lines;
    size_t at = 0;
    std::string_view line;
    while (NextTextLine(text, &at, &line)) lines.push_back(line);
    return lines;
}

bool RefuseText(stFileCheck* why, int32_t damage, int64_t line, const char* detail)
{
    if (why) *why = {damage, line, detail};
    return false;
}

bool RefuseNumber(stFileCheck* why, int64_t line, eNumberFault fault)
{
    if (why) *why = NumberDamage(line, fault);
    return false;
}

bool HasNulByte(std::string_view text) { return text.find('\0') != std::string_view::npos; }

bool SplitFormatLines(std::string_view text, size_t maxBytes, std::vector<std::string_view>* lines, stFileCheck* why)
{
    *lines = SplitTextLines(text);
    if (lines->empty()) return RefuseText(why, FILE_TRUNCATED, 0, EMPTY_FILE_TEXT);
    for (size_t i = 0; i < lines->size(); ++i)
        if ((*lines)[i].size() > maxBytes)
            return RefuseText(why, FILE_LINE_TOO_LONG, static_cast<int64_t>(i) + 1, LINE_TOO_LONG_TEXT);
    return true;
}

namespace {

// Columns first..last (1-based) of a line: [*b, *e); false past the line's end.
bool ColumnSpan(std::string_view line, int first, int last, const char** b, const char** e)
{
    // Columns are 1-based and inclusive while the span is half open, so only the first is lowered
    // by one. The end is held to the line's length: "12.5" read as columns 1 to 10 gives its 4
    // bytes, not a fault.
    const size_t from = static_cast<size_t>(first - 1);
    if (from >= line.size()) return false;
    *b = line.data() + from;
    *e = line.data() + std::min(line.size(), static_cast<size_t>(last));
    return true;
}

// A digit, sign or point in the column after a field that no field holds: the
// field's number ran on into it, or a number wider than its field before it
// moved the line's fields on by a column.
bool RunsPast(std::string_view line, int last, eColumnAfter after)
{
    // The 1-based number of the last column is also the 0-based index of the column after it: for
    // a field that ends in column 40, index 40 is column 41.
    const auto next = static_cast<size_t>(last);   // 0-based
    return after == NO_FIELD_AFTER && next < line.size() && NumberRunsOn(line.data() + next, line.data() + line.size());
}

} // namespace

eNumberFault ReadColumnNumber(std::string_view line, int first, int last, double* value, eColumnAfter after)
{
    const char *b, *e;
    if (!ColumnSpan(line, first, last, &b, &e)) return NUMBER_EMPTY;
    // The run-on test comes first because the columns alone can hold a perfectly readable number
    // that only lacks its last digits.
    return RunsPast(line, last, after) ? NUMBER_NOT_NUMBER : ReadNumberField(b, e, value);
}

eNumberFault ReadColumnInteger(std::string_view line, int first, int last, int32_t* value, eColumnAfter after)
{
    const char *b, *e;
    if (!ColumnSpan(line, first, last, &b, &e)) return NUMBER_EMPTY;
    return RunsPast(line, last, after) ? NUMBER_NOT_NUMBER : ReadIntegerField(b, e, INT32_MIN, INT32_MAX, value);
}

eNumberFault ReadLineNumber(std::string_view line, double* value)
{
    return ReadNumberField(line.data(), line.data() + line.size(), value);
}

std::string ColumnText(std::string_view line, int first, int last, int maxBytes)
{
    const size_t b = static_cast<size_t>(first - 1);
    // substr throws when it starts past the end, so a line without these columns returns an empty
    // text here.
    if (b >= line.size()) return {};
    const size_t e = last > 0 ? std::min(line.size(), static_cast<size_t>(last)) : line.size();
    return SjisCut(line.substr(b, e - b), maxBytes > 0 ? maxBytes : INT32_MAX);
}

std::string CommaFreeName(std::string_view name)
{
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // Both bytes of a character are copied together. Taken singly, the second byte of the
        // character 83 83 would pass for a lead byte and carry a following comma through
        // unchanged. A lead byte that ends the name has no partner and is copied as it is.
        if (IsSjisLeadByte(c) && i + 1 < name.size()) {
            out.append(name.substr(i, 2));
            ++i;
        } else if (c == ',') {
            // These are the CP932 bytes of the character, so the result is one byte longer for
            // each comma replaced.
            out += "\x81\x43";   // "，"
        } else {
            out += name[i];
        }
    }
    return out;
}

bool NoFieldsPast(const std::vector<std::string_view>& fields, size_t last)
{
    for (size_t i = last + 1; i < fields.size(); ++i)
        if (!IsBlankLine(fields[i].data(), fields[i].size())) return false;
    return true;
}

void CopyName(char* field, int fieldBytes, std::string_view text)
{
    const std::string s = SjisCut(text, fieldBytes - 1);
    // The whole field is cleared first, so the text always ends in a zero and nothing of a longer
    // earlier name stays behind it.
    std::memset(field, 0, static_cast<size_t>(fieldBytes));
    std::memcpy(field, s.data(), s.size());
}

// ---- Alignment file --------------------------------------------------------------------------

void FormatAlgText(const stAlgSettings& s, const stIpPoint* ips, int32_t ipCount, const double* plus,
                   int32_t plusCount, CRouteText* out)
{
    out->Record(0, "");
    out->Fixed(s.pitch[0], 10, 3, "縦断測点間隔");
    out->Fixed(s.pitch[1], 10, 3, "横断間隔");
    out->Fixed(s.width[0], 10, 3, "左横断幅");
    out->Fixed(s.width[1], 10, 3, "右横断幅");
    out->Fixed(s.startChainage, 10, 3, "BP追加距離");
    out->Int(s.startNumber, 4, "測点開始番号");
    out->Int(s.calcMode, 2, "測点名の形式");
    out->Int(s.mainNaming, 2, "主要点名の形式");
    out->Eol();
    // Entry 0 of both ips and plus is not used; the counts are also the last indexes.
    for (int32_t i = 1; i <= ipCount; ++i) {
        const stIpPoint& ip = ips[i];
        out->Record(i, IpLabel(ip));
        out->Name(ip.name, ALG_NAME_BYTES);
        // The first and last entries are BP and EP. Their three blanks keep X in column 9, after 5
        // bytes of name and 3 of number.
        if (i == 1 || i == ipCount) out->Raw("   ");
        else out->Int(ip.number, 3, "番号");
        out->Fixed(ip.x, 15, 5, "X");
        out->Fixed(ip.y, 15, 5, "Y");
        out->Fixed(ip.radius, 10, 3, "R");
        out->Fixed(ip.a1, 10, 3, "A1");
        out->Fixed(ip.a2, 10, 3, "A2");
        out->Fixed(ip.radius2, 10, 3, "R2");
        out->Eol();
    }
    out->Record(0, "");
    // The distance after EP, index 1, comes before the one after BP's tag, index 0, and
    // ParseAlgText relies on that order. Each tag fills columns 1 to 8, so the value stands in
    // columns 9 to 23.
    out->Raw(ALG_SEPARATOR);
    out->Fixed(s.extension[1], 15, 5, "EP+測点距離");
    out->Eol();
    out->Raw(ALG_BEFORE_BP_TAG);
    out->Fixed(s.extension[0], 15, 5, "BP-測点距離");
    out->Eol();
    for (int32_t i = 1; i <= plusCount; ++i) {
        out->Record(i, "");
        out->Fixed(plus[i], 15, 5, "プラス杭");
        out->Eol();
    }
}

// Works through the text in stages: settings line, IP lines up to the separator, the two
// stationing lines, then plus stations. Field faults are gathered and judged by Sound after the IP
// lines, after the stationing lines and at the end. When it returns false *out may already be
// partly filled and must not be used.
bool ParseAlgText(std::string_view text, int32_t ipLimit, stAlgFile* out, stFileCheck* why, int32_t plusLimit)
{
    *out = stAlgFile{};
    if (HasNulByte(text)) return RefuseText(why, FILE_NOT_TEXT, 0);
    std::vector<std::string_view> lines;
    if (!SplitFormatLines(text, ALG_LINE_MAX_BYTES, &lines, why)) return false;
    CLineCursor c(lines);
    std::string_view line;
    c.Next(&line);
    stAlgSettings& s = out->settings;
    s.pitch[0] = c.Column(line, 1, 10);
    s.pitch[1] = c.Column(line, 11, 20);
    s.width[0] = c.Column(line, 21, 30);
    s.width[1] = c.Column(line, 31, 40);
    s.startChainage = c.Column(line, 41, 50);
    s.startNumber = c.IntColumn(line, 51, 54);
    s.calcMode = c.IntColumn(line, 55, 56);
    s.mainNaming = c.IntColumn(line, 57, 58, NO_FIELD_AFTER);

    while (!c.AtEnd()) {
        c.Next(&line);
        if (Contains(line, ALG_SEPARATOR)) {
            out->hasSeparator = true;
            break;
        }
        // Lines past the limit are still stepped over, because the separator and everything behind
        // it must be found. Their fields are not checked.
        if (static_cast<int32_t>(out->ips.size()) >= ipLimit) {
            out->ipsCut = true;
            continue;
        }
        stIpPoint ip{};
        // The writer pads the name to 5 bytes; the blanks are taken off so that a name reads back
        // as it was before padding.
        std::string name = ColumnText(line, 1, ALG_NAME_BYTES, ALG_NAME_BYTES);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        CopyName(ip.name, IP_NAME_BYTES, name);
        // BP and EP are written without a number.
        const std::string_view number = line.size() > ALG_NAME_BYTES ? line.substr(ALG_NAME_BYTES, 3) : "";
        // A blank field would be noted as a fault by IntColumn, so the number is read only when
        // something stands there and otherwise stays 0.
        if (!IsBlankLine(number.data(), number.size())) ip.number = c.IntColumn(line, 6, 8);
        ip.x = c.Column(line, 9, 23);
        ip.y = c.Column(line, 24, 38);
        ip.radius = c.Column(line, 39, 48);
        ip.a1 = c.Column(line, 49, 58);
        ip.a2 = c.Column(line, 59, 68);
        ip.radius2 = c.Column(line, 69, 78, NO_FIELD_AFTER);
        out->ips.push_back(ip);
    }
    // Judged before the missing separator, so that a bad field in an IP line is reported with its
    // own line.
    if (!c.Sound(why, ALG_CUT_TEXT)) return false;
    if (!out->hasSeparator) return RefuseText(why, FILE_TRUNCATED, LastLine(lines), ALG_CUT_TEXT);
    // line still holds the separator line on which the loop stopped, and the cursor still numbers
    // it for a fault.
    s.extension[1] = c.Column(line, 9, 23, NO_FIELD_AFTER);
    c.Next(&line);
    s.extension[0] = c.Column(line, 9, 23, NO_FIELD_AFTER);
    if (!c.Sound(why, ALG_CUT_AFTER_SEPARATOR_TEXT)) return false;
    while (!c.AtEnd()) {
        c.Next(&line);
        if (IsBlankLine(line.data(), line.size())) continue;
        // Blank lines were passed over above, so trailing ones do not set plusCut. Nothing follows
        // the plus stations, so reading can stop here, unlike at the IP limit. The vector is
        // filled from index 0, whereas FormatAlgText takes its array from index 1.
        if (static_cast<int32_t>(out->plus.size()) >= plusLimit) {
            out->plusCut = true;
            break;
        }
        out->plus.push_back(c.Whole(line));
    }
    return c.Sound(why, ALG_CUT_TEXT);
}

// ---- Station file ------------------------------------------------------------------------------

void FormatRsnText(const stRsnStation* stations, int32_t count, CRouteText* out)
{
    for (int32_t i = 1; i <= count; ++i) {
        const stRsnStation& s = stations[i];
        // The name may fill its whole field without a terminator, so its length is bounded here
        // and a copy with one more byte is made for Cut below.
        out->Record(i, std::string(s.name, strnlen(s.name, RSN_NAME_BYTES)));
        out->Fixed(s.chainage, 15, 5, "追加距離");
        out->Int(s.kind, 5, "種別");
        out->Int(s.number, 5, "番号");
        // Seven blanks after 15 + 5 + 5 columns put the name in column 33, where ParseRsnText
        // looks for it.
        out->Raw("       ");
        char name[RSN_NAME_BYTES + 1] = {};
        std::memcpy(name, s.name, RSN_NAME_BYTES);
        out->Cut(name, RSN_NAME_BYTES);
        out->Eol();
        const double pairs[3][2] = {{s.y, s.x}, {s.leftY, s.leftX}, {s.rightY, s.rightX}};
        for (const auto& p : pairs) {
            out->Fixed(p[0], 15, 5, "Y");
            out->Fixed(p[1], 15, 5, "X");
            out->Eol();
        }
        WriteLine(out, "E");
    }
    WriteLine(out, RSN_END);
}

// Fills the vector from index 0, while FormatRsnText reads its array from index 1. After a refusal
// the stations before the damaged one are still in it.
bool ParseRsnText(std::string_view text, std::vector<stRsnStation>* out, stFileCheck* why)
{
    out->clear();
    if (HasNulByte(text)) return RefuseText(why, FILE_NOT_TEXT, 0);
    std::vector<std::string_view> lines;
    if (!SplitFormatLines(text, RSN_LINE_MAX_BYTES, &lines, why)) return false;
    CLineCursor c(lines);
    std::string_view line;
    bool ended = false;
    // The loop stops at the "**" line or at the end of the text, and ended tells the two apart. A
    // text with only "**" is valid and gives no stations.
    while (c.Next(&line) && !(ended = StartsWith(line, RSN_END))) {
        stRsnStation s{};
        s.chainage = c.Column(line, 1, 15);
        s.kind = c.IntColumn(line, 16, 20);
        s.number = c.IntColumn(line, 21, 25, NO_FIELD_AFTER);
        CopyName(s.name, RSN_NAME_BYTES, ColumnText(line, 33, 0, RSN_FILE_NAME_BYTES));
        double* pairs[3][2] = {{&s.y, &s.x}, {&s.leftY, &s.leftX}, {&s.rightY, &s.rightX}};
        for (auto& p : pairs) {
            c.Next(&line);
            *p[0] = c.Column(line, 1, 15);
            *p[1] = c.Column(line, 16, 30, NO_FIELD_AFTER);
        }
        c.Skip(1);
        // Judged for each station before it is stored, so the refusal names the first damaged
        // block and no half-read station enters the list.
        if (!c.Sound(why, RSN_CUT_TEXT)) return false;
        out->push_back(s);
    }
    if (!ended) return RefuseText(why, FILE_TRUNCATED, LastLine(lines), RSN_NO_END_TEXT);
    return true;
}

// ---- Curve-element file --------------------------------------------------------------------------

void FormatYsoText(const stIpPoint* ips, int32_t count, CRouteText* out)
{
    // Writes a block per entry, its length set by the kind: 3 lines for BP, 40 for clothoid and
    // egg curves, 12 for a simple curve, 7 for a bend without curve, and 5 lines at most for EP.
    // ParseYsoText finds its way by counting these lines, so a value added, dropped or moved here
    // needs the same change there.
    for (int32_t k = 1; k <= count; ++k) {
        const stIpPoint& e = ips[k];
        out->Record(k, IpLabel(e));
        out->Name(e.name, 4);
        if (k == 1 || k == count) out->Raw("      ");
        else out->Int(e.number, -6, "番号");
        // Name and number take 4 + 6 columns, so Y and X stand in columns 11 to 25 and 26 to 40,
        // as on a main-point line.
        out->Fixed(e.y, 15, 5, "Y");
        out->Fixed(e.x, 15, 5, "X");
        out->Eol();
        if (k == 1) {
            WriteMainPoint(out, e.chainage, e.y, e.x);
            WriteLine(out, YSO_BLOCK_END);
            continue;
        }
        // EP has the end marker where other blocks have their kind, and no "_E" line after its
        // main point.
        if (k == count) {
            WriteLine(out, YSO_END);
            WriteValueLine(out, e.legLength, 10, 5, "区間長");
            WriteMainPoint(out, e.chainage, e.y, e.x);
            continue;
        }
        const bool clothoid = e.curveType == CURVE_CLOTHOID || e.curveType == CURVE_EGG;
        WriteLine(out, clothoid ? "CL" : e.curveType == CURVE_SIMPLE ? "TN" : "TP");
        WriteLine(out, e.turnSide == TURN_RIGHT ? "R" : "L");
        WriteValueLine(out, e.iaDms, 8, 4, "交角");
        if (clothoid) {
            for (double v : {e.a1, e.a2, e.radius, e.cl, e.l1, e.dr1, e.xm1, e.x1, e.y1, e.so1, e.tk1, e.tl1, e.d1})
                WriteValueLine(out, v, 10, 5, "第一曲線の要素");
            for (double v : {e.tau1Dms, e.sigma1Dms}) WriteValueLine(out, v, 8, 4, "第一曲線の角度");
            for (double v : {e.l2, e.dr2, e.xm2, e.x2, e.y2, e.so2, e.tk2, e.tl2, e.d2})
                WriteValueLine(out, v, 10, 5, "第二曲線の要素");
            for (double v : {e.tau2Dms, e.sigma2Dms, e.thetaDms}) WriteValueLine(out, v, 8, 4, "第二曲線の角度");
            for (double v : {e.circleTl, e.circleCl, e.circleSl, e.legLength}) WriteValueLine(out, v, 10, 5, "円曲線の要素");
            WriteMainPoint(out, e.ka1Chainage, e.ka1Y, e.ka1X);
            WriteMainPoint(out, e.ke1Chainage, e.ke1Y, e.ke1X);
            WriteMainPoint(out, e.ke2Chainage, e.ke2Y, e.ke2X);
            WriteMainPoint(out, e.ka2Chainage, e.ka2Y, e.ka2X);
        } else if (e.curveType == CURVE_SIMPLE) {
            for (double v : {e.radius, e.circleTl, e.circleCl, e.circleSl, e.legLength})
                WriteValueLine(out, v, 10, 5, "円曲線の要素");
            WriteMainPoint(out, e.ke1Chainage, e.ke1Y, e.ke1X);
            WriteMainPoint(out, e.ke2Chainage, e.ke2Y, e.ke2X);
        } else {
            WriteValueLine(out, e.legLength, 10, 5, "区間長");
            WriteMainPoint(out, e.chainage, e.y, e.x);
        }
        WriteLine(out, YSO_BLOCK_END);
    }
}

bool ParseYsoText(std::string_view text, stIpPoint* ips, int32_t count, stFileCheck* why)
{
    if (HasNulByte(text)) return RefuseText(why, FILE_NOT_TEXT, 0);
    std::vector<std::string_view> lines;
    if (!SplitFormatLines(text, YSO_LINE_MAX_BYTES, &lines, why)) return false;
    // The first three lines are the BP block. It is not read: ips[1] gets only its curve type, and
    // the cursor starts behind it.
    if (lines.size() < 3) return RefuseText(why, FILE_TRUNCATED, LastLine(lines), YSO_CUT_TEXT);
    if (count >= 1) ips[1].curveType = CURVE_BP;
    CLineCursor c(lines, 3);
    std::string_view marker, side;
    // Complete once EP is read, or the blocks of the table's IPs.
    bool complete = count <= 1;
    for (int32_t k = 1; !complete && !c.AtEnd();) {
        c.Skip(1);   // the name line
        c.Next(&marker);
        // A lone blank line ends the loop with complete still false, so it is refused below for
        // the missing EP and not as a block cut in the middle.
        if (c.Short()) {
            // A blank last line is no block.
            if (c.Position() == lines.size() && IsBlankLine(lines.back().data(), lines.back().size())) break;
            return RefuseText(why, FILE_TRUNCATED, LastLine(lines), YSO_CUT_TEXT);
        }
        // With count 3 the blocks go to entries 2 and 3, and a further one ends the reading as
        // complete. A text that stops right after entry 3 without EP is still refused.
        if (++k > count) {
            complete = true;
            break;
        }
        stIpPoint& e = ips[k];
        if (Contains(marker, "CL")) {
            c.Next(&side);
            e.turnSide = Contains(side, "L") ? TURN_LEFT : TURN_RIGHT;
            e.iaDms = c.Angle();
            // A1, A2 and R are passed over: the entry keeps those of the caller's table, whose
            // radius and radius2 also decide below between clothoid and egg. The ips table must
            // therefore hold its input values before the call.
            c.Skip(3);
            for (double* v : {&e.cl, &e.l1, &e.dr1, &e.xm1, &e.x1, &e.y1, &e.so1, &e.tk1, &e.tl1, &e.d1})
                *v = c.Number();
            e.tau1Dms = c.Angle();
            e.sigma1Dms = c.Angle();
            for (double* v : {&e.l2, &e.dr2, &e.xm2, &e.x2, &e.y2, &e.so2, &e.tk2, &e.tl2, &e.d2}) *v = c.Number();
            for (double* v : {&e.tau2Dms, &e.sigma2Dms, &e.thetaDms}) *v = c.Angle();
            for (double* v : {&e.circleTl, &e.circleCl, &e.circleSl, &e.legLength}) *v = c.Number();
            ReadMainPoint(c, &e.ka1Chainage, &e.ka1X, &e.ka1Y);
            ReadMainPoint(c, &e.ke1Chainage, &e.ke1X, &e.ke1Y);
            ReadMainPoint(c, &e.ke2Chainage, &e.ke2X, &e.ke2Y);
            ReadMainPoint(c, &e.ka2Chainage, &e.ka2X, &e.ka2Y);
            c.Skip(1);
            // An entry with a second radius is an egg section; the block looks the same.
            e.curveType = e.radius > 0.0 && e.radius2 > 0.0 ? CURVE_EGG : CURVE_CLOTHOID;
        } else if (Contains(marker, "TN")) {
            c.Next(&side);
            e.curveType = CURVE_SIMPLE;
            e.turnSide = Contains(side, "L") ? TURN_LEFT : TURN_RIGHT;
            e.iaDms = c.Angle();
            // The radius line, again left to the table's own value.
            c.Skip(1);
            for (double* v : {&e.circleTl, &e.circleCl, &e.circleSl, &e.legLength}) *v = c.Number();
            ReadMainPoint(c, &e.ke1Chainage, &e.ke1X, &e.ke1Y);
            ReadMainPoint(c, &e.ke2Chainage, &e.ke2X, &e.ke2Y);
            c.Skip(1);
        } else if (Contains(marker, "TP")) {
            c.Next(&side);
            e.curveType = CURVE_ANGLE;
            e.turnSide = Contains(side, "L") ? TURN_LEFT : TURN_RIGHT;
            e.iaDms = c.Angle();
            e.legLength = c.Number();
            // Read so that all three fields of the line are checked, then dropped; the entry keeps
            // the coordinates it came with.
            double y, x;
            ReadMainPoint(c, &e.chainage, &x, &y);
            c.Skip(1);
        } else if (Contains(marker, YSO_END)) {
            e.curveType = CURVE_EP;
            e.legLength = c.Number();
            double y, x;
            ReadMainPoint(c, &e.chainage, &x, &y);
            // The break below leaves the loop before the check that closes the other blocks, so EP
            // needs its own.
            if (!c.Sound(why, YSO_CUT_TEXT)) return false;
            complete = true;
            break;
        }
        if (!c.Sound(why, YSO_CUT_TEXT)) return false;
    }
    if (!complete) return RefuseText(why, FILE_TRUNCATED, LastLine(lines), YSO_NO_EP_TEXT);
    return true;
}

// ---- Route file ------------------------------------------------------------------------------

void FormatRutText(const std::vector<const stOdnStation*>& sections, CRouteText* out)
{
    for (int i = 0; i < RUT_HEADER_LINES; ++i) WriteLine(out, RUT_HEADER);
    int64_t record = 0;
    for (const stOdnStation* s : sections) {
        // One byte longer than the record's name field, so the copy is terminated even when the
        // name fills the field.
        char name[ODN_NAME_BYTES + 1] = {};
        std::memcpy(name, s->name, ODN_NAME_BYTES);
        out->Record(++record, name);
        out->Name(name, 12);
        out->Fixed(s->chainage, 12, 3, "追加距離");
        out->Fixed(s->centreX, 15, 4, "X");
        out->Fixed(s->centreY, 15, 4, "Y");
        // A centre without ground holds a placeholder, no height: its columns
        // stay blank, which the route readers take as a station without one.
        if (OdnCentreHasGround(*s))
            out->Fixed(s->groundHeight, 10, 3, "標高");
        else
            out->Raw(std::string(10, ' '));
        out->Eol();
    }
}
