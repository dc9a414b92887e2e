// The alignment data set's route files and reports on the document's alignment.

#include "alignment/RouteFiles.h"

#include "alignment/RouteSettings.h"
#include "app/DataStore.h"
#include "app/DocFileShared.h"
#include "app/DocumentFiles.h"
#include "app/PlaneGeometry.h"
#include "app/Report.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "platform/base/CString.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/Path.h"
#include "platform/fs/SaveSet.h"
#include "platform/res/Resources.h"
#include "sections/SectionStore.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The save set route files join while a document save runs.
CSaveSet* s_RouteSaveSet = nullptr;

constexpr UINT IDS_IP_LIMIT = 5250;          // "ＩＰ点のデータ数が制限を越えたので読み込みを中止しました。"
constexpr UINT IDS_PLUS_LIMIT = 5345;        // "プラス杭のデータ数が制限を越えたので読み込みを中止しました。"
constexpr UINT IDS_RSN_NO_MEMORY = 5796;     // "路線データ用のメモリーが確保できないので読み込みを中止しました。"
constexpr UINT IDS_CURVE_HEADER = 5067;      // "     [曲線 諸元]  %s%d       (%s)\n"
constexpr UINT IDS_CURVE_IP_LINE = 5064;
constexpr UINT IDS_CURVE_EP_LINE = 5063;
constexpr UINT IDS_CURVE_TABLE = 5069;       // header of the clothoid table
constexpr UINT IDS_SIMPLE_TABLE = 5068;      // header of the simple-curve table
constexpr UINT IDS_ROW_X = 5019, IDS_ROW_Y = 5021, IDS_ROW_L = 5015, IDS_ROW_D = 5014, IDS_ROW_TK = 5017,
               IDS_ROW_TL = 5018, IDS_ROW_XM = 5020, IDS_ROW_SO = 5016, IDS_ROW_DR = 5013, IDS_ROW_TAU = 5023,
               IDS_ROW_SIGMA = 5022;
constexpr UINT IDS_ROW_CIRCLE_TL = 5010, IDS_ROW_CIRCLE_CL = 5008, IDS_ROW_CIRCLE_SL = 5009;
constexpr UINT IDS_MAIN_POINTS_KA = 5071;    // "     [曲線主要点]  KA1  SP=..."
constexpr UINT IDS_MAIN_POINT_BTC = 5070;    // "BTC"
constexpr UINT IDS_MAIN_POINTS = 5072;       // "     [曲線主要点]\n"
constexpr UINT IDS_STATION_LIST = 5066;      // "     ＊＊＊　各点座標リスト　＊＊＊\n"

void ShowTextFault(const char* path, const CRouteText& t)
{
    ReportMessage(TextFaultMessage(path, t).c_str(), MB_OK | MB_ICONERROR);
}

void Info(UINT id) { ReportMessage(LoadStringOrEmpty(id), MB_OK | MB_ICONINFORMATION); }

// The block lives in a stack array in ReadStreamText, so raising this figure costs that much stack
// on each read.
constexpr size_t READ_BLOCK_BYTES = size_t{1} << 16;

// How reading a stream into memory ended.
enum eStreamEnd { STREAM_END, STREAM_NUL, STREAM_TOO_LONG, STREAM_ERROR };

// The rest of a stream into out, block by block: at most maxBytes, and, with
// stopAtNul, only up to the first NUL byte (out then ends before it).
eStreamEnd ReadStreamText(FILE* fp, int64_t maxBytes, bool stopAtNul, std::string* out)
{
    char buf[READ_BLOCK_BYTES];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), fp)) > 0) {
        // The limit is tested before the block is added, so out stays within maxBytes. With
        // maxBytes 100, 80 bytes held and a block of 30, the sum 110 ends the read with out still
        // at 80. Bytes already in out count too, which is why the callers clear it first.
        if (static_cast<int64_t>(out->size() + n) > maxBytes) return STREAM_TOO_LONG;
        const void* nul = stopAtNul ? std::memchr(buf, '\0', n) : nullptr;
        // With a NUL at offset 12 of the block, the 12 bytes before it are kept. The length of out
        // is then the offset of the NUL in what was read, and ReadTextStream uses it to find the
        // line.
        out->append(buf, nul ? static_cast<size_t>(static_cast<const char*>(nul) - buf) : n);
        if (nul) return STREAM_NUL;
    }
    // fread returns 0 both at the end of the stream and on an error, so ferror has to tell them
    // apart.
    return std::ferror(fp) ? STREAM_ERROR : STREAM_END;
}

// The 1-based line of a text that byte `at` lies on.
int64_t LineAt(std::string_view text, size_t at)
{
    int64_t line = 1;
    size_t next = 0;
    std::string_view skipped;
    while (NextTextLine(text, &next, &skipped) && next <= at) ++line;
    return line;
}

// The input fields of an IP as the alignment file carries them.
void CopyIpInput(stIpPoint& to, const stIpPoint& from)
{
    // The name is a field of fixed width and is copied whole, terminator or not. Fields not listed
    // here keep what the target held, so both callers reset the target to an empty stIpPoint
    // first.
    std::memcpy(to.name, from.name, IP_NAME_BYTES);
    to.number = from.number;
    to.x = from.x;
    to.y = from.y;
    to.radius = from.radius;
    to.a1 = from.a1;
    to.a2 = from.a2;
    to.radius2 = from.radius2;
}

// Reads and parses a route file; a refusal is said.
template <typename Parse>
eTextFileRead ReadRouteText(const std::string& path, int64_t maxBytes, eFileRole role, Parse parse)
{
    std::string text;
    const eTextFileRead read = ReadTextFile(path.c_str(), maxBytes, role, &text);
    // ReadTextStream has already shown its own message for a refused text, so the result is passed
    // on without a second one. Only a refusal by parse is reported below.
    if (read != TEXT_FILE_READ) return read;
    stFileCheck why;
    if (parse(text, &why)) return TEXT_FILE_READ;
    ShowTextRefused(path.c_str(), role, why);
    return TEXT_FILE_REFUSED;
}

// The same: false when missing (silently) or refused (said).
template <typename Parse>
bool LoadRouteText(const std::string& path, int64_t maxBytes, eFileRole role, Parse parse)
{
    // Missing and refused become the same false here. A caller that must tell them apart, as
    // ReadRsnFile does, calls ReadRouteText itself.
    return ReadRouteText(path, maxBytes, role, parse) == TEXT_FILE_READ;
}

// ---- Reports ----------------------------------------------------------------------------------

// The report text with every line end as CR LF.
class CReport {
public:
    // In the format attribute the hidden this argument counts as number 1, so the format is
    // argument 2 and the values start at 3.
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char buf[1024];
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(buf, sizeof(buf), format, args);
        va_end(args);
        // vsnprintf returns the length the full text would have had, not what it stored. For a
        // result of 1500 the buffer holds 1023 characters and a terminator, so 1023 are added. A
        // negative result adds nothing.
        if (n > 0) text.append(buf, std::min(static_cast<size_t>(n), sizeof(buf) - 1));
    }
    // A format from the string table; the caller passes what it asks for.
    template <typename... Args>
    void String(UINT id, Args... args)
    {
        // A format loaded at run time cannot be checked by the compiler. The number, order and
        // types of args must match the string resource, and a std::string has to be passed as
        // c_str(). Changing a resource means checking its callers here.
        const CString format(LoadStringOrEmpty(id));
        char buf[1024];
        const int n = std::snprintf(buf, sizeof(buf), format.GetString(), args...);
        if (n > 0) text.append(buf, std::min(static_cast<size_t>(n), sizeof(buf) - 1));
    }
    // False when a value of the report is no finite number.
    bool Check(std::initializer_list<double> values)
    {
        // The flag only ever goes from true to false, so one bad value anywhere marks the whole
        // report, whatever later calls check. Callers can ignore the result, since Finish looks at
        // the flag.
        for (double v : values)
            if (!std::isfinite(v)) finite = false;
        return finite;
    }
    CRouteText Finish() const
    {
        // Line ends are converted here, once, because the formats use a bare "\n" and the file is
        // later written in binary mode, which adds no CR. Other characters, the form feed among
        // them, pass unchanged.
        CRouteText t;
        for (char c : text) {
            if (c == '\n') t.text += "\r\n";
            else t.text += c;
        }
        // The text is handed over even with a fault set. It is the fault that makes WriteRouteText
        // report the field and write nothing.
        if (!finite) t.fault = TEXT_NOT_FINITE, t.faultField = "曲線要素";
        return t;
    }
    // Holds bare "\n" line ends until Finish makes its converted copy. CurveElementPageText
    // returns this text directly.
    std::string text;
    bool finite = true;
};

// A name cut to bytes on a character boundary, for "%-n.ns" formats.
std::string CutName(const char* name, int bytes)
{
    char buf[64];
    // The precision of a "%-5.5s" format counts bytes and could split a two-byte character.
    // Cutting here first avoids that: three two-byte characters cut to 5 bytes leave two
    // characters, 4 bytes, and the format pads one blank. The limit in bytes must stay below the
    // size of buf.
    std::snprintf(buf, sizeof(buf), "%s", name);
    TruncateSjisString(buf, bytes);
    return buf;
}

// The two layouts of a curve page: the report file's, and the curve-element
// window's (its own row texts padded with ideographic blanks, another BP line,
// no form feed).
enum class CurvePageLayout { File, Window };

// String-table ids of the row texts, one set for each layout. The two tables below are filled by
// position, so a new or moved member must be moved in both. CurvePage passes the same arguments
// for either set, so matching rows need the same conversions.
struct stCurveRows {
    UINT header, x, y, l, d, tk, tl, xm, so, dr, tau, sigma;
    UINT circleTl, circleCl, circleSl;
};
constexpr stCurveRows FILE_ROWS = {IDS_CURVE_TABLE, IDS_ROW_X, IDS_ROW_Y, IDS_ROW_L, IDS_ROW_D, IDS_ROW_TK,
                                   IDS_ROW_TL, IDS_ROW_XM, IDS_ROW_SO, IDS_ROW_DR, IDS_ROW_TAU, IDS_ROW_SIGMA,
                                   IDS_ROW_CIRCLE_TL, IDS_ROW_CIRCLE_CL, IDS_ROW_CIRCLE_SL};
constexpr stCurveRows WINDOW_ROWS = {5086, 5038, 5040, 5034, 5028, 5036, 5037, 5039, 5035, 5026, 5042, 5041,
                                     5007, 5005, 5006};
constexpr UINT IDS_WINDOW_MAIN_POINTS = 5087;   // "     [曲線主要点]"
// Both name tables run in the order of the values array in WindowMainPoints: start of the first
// clothoid, start and end of the circle, end of the second clothoid.
constexpr UINT WINDOW_KA_NAMES[4] = {5030, 5032, 5033, 5031};   // KA1, KE1, KE2, KA2
constexpr UINT WINDOW_BC_NAMES[4] = {5027, 5024, 5025, 5029};   // BTC, BC, EC, ETC

// The window's four main-point lines: the heading, then each name with its
// chainage, X and Y, the later lines indented under the first.
void WindowMainPoints(CReport& r, const stIpPoint& e)
{
    // The heading is copied into a CString because LoadStringOrEmpty is called again for the names
    // while the heading is still in use.
    const CString heading(LoadStringOrEmpty(IDS_WINDOW_MAIN_POINTS));
    // As many blanks as the heading is long, so that the columns of lines two to four stand under
    // those of the first.
    const std::string indent(static_cast<size_t>(heading.GetLength()), ' ');
    const UINT* names = g_MainPointNaming == MAIN_NAMES_KA ? WINDOW_KA_NAMES : WINDOW_BC_NAMES;
    // The same four points are printed under either naming; the choice changes the labels alone.
    // The ke1 values, for example, appear as KE1 or as BC.
    const double values[4][3] = {{e.ka1Chainage, e.ka1X, e.ka1Y},
                                 {e.ke1Chainage, e.ke1X, e.ke1Y},
                                 {e.ke2Chainage, e.ke2X, e.ke2Y},
                                 {e.ka2Chainage, e.ka2X, e.ka2Y}};
    for (int k = 0; k < 4; ++k)
        r.Printf("%s  %3.3s  SP=%10.5f X=%12.5f Y=%12.5f\n", k == 0 ? heading.GetString() : indent.c_str(),
                 LoadStringOrEmpty(names[k]), values[k][0], values[k][1], values[k][2]);
}

// The IP table counts from 1: entry 1 is BP, entry count is EP, and i must lie between them, so
// count must be at least 3. Lines that do not apply to a page are printed blank, which keeps the
// rest at the same height on each page.
void CurvePage(CReport& r, const stIpPoint* ips, int32_t count, int32_t i, CurvePageLayout layout)
{
    const bool window = layout == CurvePageLayout::Window;
    const stCurveRows& rows = window ? WINDOW_ROWS : FILE_ROWS;
    const stIpPoint& e = ips[i];
    const stIpPoint& bp = ips[1];
    const stIpPoint& ep = ips[count];
    // These values are checked whatever the curve type. The page is still formatted when one is
    // not finite; the refusal comes later, from Finish.
    r.Check({e.radius, e.a1, e.a2, e.cl, e.x, e.y, e.legLength, bp.x, bp.y, bp.chainage, ep.x, ep.y, ep.legLength,
             ep.chainage, e.iaDms});
    // A turn that is neither right nor left gets a blank of the same width. Name "IP", number 3
    // and a right turn give "IP3" followed by "(R)".
    r.String(IDS_CURVE_HEADER, e.name, e.number,
             e.turnSide == TURN_RIGHT ? "R" : e.turnSide == TURN_LEFT ? "L" : " ");
    // The angle is right-aligned in nine columns, so "45-30-20" gets one leading blank and
    // "120-30-20" just fits.
    r.Printf("     IA=%9.9s  R=%10.5f  A1=%10.5f  A2=%10.5f  CL=%10.5f\n", AngleText(e.iaDms).c_str(), e.radius, e.a1,
             e.a2, e.cl);
    // BP is shown on the first page and EP on the last. With five points the pages are those of
    // IPs 2, 3 and 4: BP appears on 2, EP on 4, and page 3 has a blank line for each. With three
    // points the single page shows both.
    if (i == 2)
        r.Printf(window ? "     %-5.5s    X=%12.5f  Y=%12.5f                 SP=%12.5f\n"
                        : "     %-5.5s     X=%12.5f  Y=%12.5f                 SP=%12.5f\n",
                 CutName(bp.name, 5).c_str(), bp.x, bp.y, bp.chainage);
    else
        r.Printf("\n");
    r.String(IDS_CURVE_IP_LINE, CutName(e.name, 5).c_str(), e.number, e.x, e.y, e.legLength);
    if (i + 1 == count)
        r.String(IDS_CURVE_EP_LINE, CutName(ep.name, 5).c_str(), ep.x, ep.y, ep.legLength, ep.chainage);
    else
        r.Printf("\n");
    // Shared by the two curve branches below. A simple curve uses the first two lines; ETC belongs
    // to a curve with clothoids.
    const char* bcLines[3] = {"                    BC  SP=%10.5f  X=%12.5f  Y=%12.5f\n",
                              "                    EC  SP=%10.5f  X=%12.5f  Y=%12.5f\n",
                              "                   ETC  SP=%10.5f  X=%12.5f  Y=%12.5f\n"};
    // A point whose type is none of those tested gets the common lines above and no curve table.
    if (e.curveType == CURVE_CLOTHOID || e.curveType == CURVE_EGG) {
        // These are checked in this branch because they are printed here; a simple curve is not
        // refused over clothoid values it does not show.
        r.Check({e.x1, e.x2, e.y1, e.y2, e.circleTl, e.l1, e.l2, e.circleCl, e.d1, e.d2, e.circleSl, e.tk1, e.tk2,
                 e.tl1, e.tl2, e.xm1, e.xm2, e.so1, e.so2, e.dr1, e.dr2, e.ka1Chainage, e.ke1Chainage, e.ke2Chainage,
                 e.ka2Chainage, e.ka1X, e.ka1Y, e.ke1X, e.ke1Y, e.ke2X, e.ke2Y, e.ka2X, e.ka2Y});
        r.String(rows.header);
        // The first four rows have a third column for the circle: its angle, TL, CL and SL. The
        // rows from tk on have just the two clothoid columns.
        r.String(rows.x, e.x1, e.x2, AngleText(e.thetaDms).c_str());
        r.String(rows.y, e.y1, e.y2, e.circleTl);
        r.String(rows.l, e.l1, e.l2, e.circleCl);
        r.String(rows.d, e.d1, e.d2, e.circleSl);
        r.String(rows.tk, e.tk1, e.tk2);
        r.String(rows.tl, e.tl1, e.tl2);
        r.String(rows.xm, e.xm1, e.xm2);
        r.String(rows.so, e.so1, e.so2);
        r.String(rows.dr, e.dr1, e.dr2);
        r.String(rows.tau, AngleText(e.tau1Dms).c_str(), AngleText(e.tau2Dms).c_str());
        r.String(rows.sigma, AngleText(e.sigma1Dms).c_str(), AngleText(e.sigma2Dms).c_str());
        if (window) {
            WindowMainPoints(r, e);
        } else if (g_MainPointNaming == MAIN_NAMES_KA) {
            // This string resource carries both the heading and the KA1 line, so the three lines
            // that follow start at KE1.
            r.String(IDS_MAIN_POINTS_KA, e.ka1Chainage, e.ka1X, e.ka1Y);
            r.Printf("                   KE1  SP=%10.5f  X=%12.5f  Y=%12.5f\n", e.ke1Chainage, e.ke1X, e.ke1Y);
            r.Printf("                   KE2  SP=%10.5f  X=%12.5f  Y=%12.5f\n", e.ke2Chainage, e.ke2X, e.ke2Y);
            r.Printf("                   KA2  SP=%10.5f  X=%12.5f  Y=%12.5f\n", e.ka2Chainage, e.ka2X, e.ka2Y);
        } else {
            // The first line carries the string's "BTC" where the other style has "KA1".
            r.Printf("     [曲線主要点]  %3.3s  SP=%10.5f  X=%12.5f  Y=%12.5f\n",
                     LoadStringOrEmpty(IDS_MAIN_POINT_BTC), e.ka1Chainage, e.ka1X, e.ka1Y);
            r.Printf(bcLines[0], e.ke1Chainage, e.ke1X, e.ke1Y);
            r.Printf(bcLines[1], e.ke2Chainage, e.ke2X, e.ke2Y);
            r.Printf(bcLines[2], e.ka2Chainage, e.ka2X, e.ka2Y);
        }
    } else if (e.curveType == CURVE_SIMPLE) {
        // Without clothoids the circle's ends are the main points: ke1 is printed as BC and ke2 as
        // EC, and the ka points are not used.
        r.Check({e.circleTl, e.circleCl, e.circleSl, e.ke1Chainage, e.ke2Chainage, e.ke1X, e.ke1Y, e.ke2X, e.ke2Y});
        r.String(IDS_SIMPLE_TABLE);
        r.Printf("\n");
        r.String(rows.circleTl, e.circleTl);
        r.String(rows.circleCl, e.circleCl);
        r.String(rows.circleSl, e.circleSl);
        // Fills the table to the height of the clothoid one: the blank line above, three circle
        // rows and these seven make eleven, the number of rows from x to sigma.
        for (int k = 0; k < 7; ++k) r.Printf("\n");
        r.String(IDS_MAIN_POINTS);
        r.Printf(bcLines[0], e.ke1Chainage, e.ke1X, e.ke1Y);
        r.Printf(bcLines[1], e.ke2Chainage, e.ke2X, e.ke2Y);
        // Takes the place of the fourth main-point line, so both kinds of curve end at the same
        // height.
        r.Printf("\n");
    }
    // The form feed ends the printed page, the last one included.
    if (!window) r.Printf("\f");
}

} // namespace

// ---- Shared ------------------------------------------------------------------------------------

bool ReadWholeFile(const char* path, std::string* out)
{
    out->clear();
    FILE* fp = kfopen(path, "rb");
    if (!fp) return false;
    // With no NUL stop and the largest possible limit, a result other than STREAM_END means a read
    // error. Out then keeps the bytes read so far, so the caller must test the result before using
    // it.
    const eStreamEnd end = ReadStreamText(fp, INT64_MAX, false, out);
    std::fclose(fp);
    return end == STREAM_END;
}

eTextFileRead ReadTextFile(const char* path, int64_t maxBytes, eFileRole role, std::string* out)
{
    out->clear();
    FILE* fp = OpenFileForReading(path, "rb", role == eFileRole::Companion);
    // errno has to be read straight after the failed open, before another call can change it.
    // ENOTDIR means a part of the path that should be a folder is not one, so the file cannot
    // exist there and counts as missing.
    if (!fp) return errno == ENOENT || errno == ENOTDIR ? TEXT_FILE_MISSING : TEXT_FILE_REFUSED;
    const eTextFileRead read = ReadTextStream(fp, path, maxBytes, role, out);
    std::fclose(fp);
    return read;
}

eTextFileRead ReadTextStream(FILE* fp, const char* path, int64_t maxBytes, eFileRole role, std::string* out)
{
    out->clear();
    // The stream may already have been read in part, so sizes are measured from the current
    // position: at 100 of 1100 bytes, 1000 remain and a limit of 900 refuses them. ftello gives a
    // negative value for a stream without a position, such as a pipe; the early test is then
    // skipped.
    const int64_t at = ftello(fp);
    const int64_t size = StreamBytes(fp);
    const bool tooLong = at >= 0 && size - at > maxBytes;
    if (!tooLong && at >= 0 && size > at) out->reserve(static_cast<size_t>(size - at));
    // The limit is passed on even after the size test, for a stream whose size could not be told
    // or that grows while it is read.
    const eStreamEnd end = tooLong ? STREAM_TOO_LONG : ReadStreamText(fp, maxBytes, true, out);
    stFileCheck why;
    switch (end) {
    case STREAM_END: return TEXT_FILE_READ;
    // Out ends just before the NUL, so its size is the place to look up. This must be done before
    // out is cleared below. The line is counted from where this read began.
    case STREAM_NUL: why = {FILE_NOT_TEXT, LineAt(*out, out->size())}; break;
    case STREAM_TOO_LONG: why = {FILE_BAD_SIZE, 0, TOO_LONG_TEXT}; break;
    case STREAM_ERROR: why = {FILE_READ_ERROR, 0}; break;
    }
    // A refused text leaves nothing behind that a caller could take for a short file.
    out->clear();
    ShowTextRefused(path, role, why);
    return TEXT_FILE_REFUSED;
}

void ShowTextRefused(const char* path, eFileRole role, const stFileCheck& why)
{
    if (role == eFileRole::Companion) ShowCompanionRefused(path, why);
    else ShowFileRefused(path, why);
}

// The set is borrowed, not owned, and must outlive the scope. The previous set is remembered so
// that scopes can nest.
CRouteSaveScope::CRouteSaveScope(CSaveSet* set) : m_previous(s_RouteSaveSet) { s_RouteSaveSet = set; }

// Scopes must end in the reverse order of their start, as local objects do; otherwise an older set
// would be put back too early.
CRouteSaveScope::~CRouteSaveScope() { s_RouteSaveSet = m_previous; }

std::string TooLongToReadText(const char* path, int64_t bytes, int64_t maxBytes)
{
    return StringPrintf("%s\nは書き込みませんでした。\nファイルが %lld バイトになり、読み込めるファイルの大きさ（%lld "
                        "バイト）を超えます。",
                        path, static_cast<long long>(bytes), static_cast<long long>(maxBytes));
}

bool WriteRouteText(const char* path, const CRouteText& text, int64_t readLimit)
{
    // A file written outside a save gets a set of its own: a file of that name
    // is replaced only by one written whole.
    CSaveSet own;
    // Inside a CRouteSaveScope the file joins that set and own stays unused. Outside one, own
    // holds this single file and is committed below.
    CSaveSet* set = s_RouteSaveSet ? s_RouteSaveSet : &own;
    // A file of this save failed already, and was named: nothing more is written.
    if (set->Failed()) return false;
    // A text with a fault is refused before a file is opened. Marking the set as failed makes
    // later writers of the same save return at once, so the user gets one message.
    if (!text.Ok()) {
        ShowTextFault(path, text);
        set->Fail();
        return false;
    }
    // A text of exactly readLimit bytes is still written, which matches the readers: they refuse
    // only what is longer.
    if (static_cast<int64_t>(text.text.size()) > readLimit) {
        ReportMessage(TooLongToReadText(path, static_cast<int64_t>(text.text.size()), readLimit).c_str(),
                      MB_OK | MB_ICONERROR);
        set->Fail();
        return false;
    }
    // The set names the file to write to, while messages keep using path, the name the user knows.
    // Binary mode leaves the CR LF ends as they were made.
    const char* target = set->Add(path);
    FILE* fp = target ? kfopen(target, "wb") : nullptr;
    if (!fp) {
        ShowWriteFailed(path);
        set->Fail();
        return false;
    }
    // An empty text passes as well: fwrite returns 0, which equals its size.
    const bool written = std::fwrite(text.text.data(), 1, text.text.size(), fp) == text.text.size();
    // The order matters. The stream is closed first, even after a short write, so it does not leak
    // and errors that show up at closing are seen. The commit runs last and only when both went
    // well. A set shared with a running save is left for that save to commit.
    if (!CloseWrittenStream(fp) || !written || (set == &own && !own.Commit())) {
        ShowWriteFailed(path);
        set->Fail();
        return false;
    }
    // When the file joined a running save, true means it was written whole, not yet that it is in
    // place.
    return true;
}

std::string RouteCompanion(const char* path, const char* ext)
{
    return CompanionOf(path ? path : "", ext);
}

// ---- Alignment file -----------------------------------------------------------------------------

stAlgSettings AlgSettingsFromGlobals()
{
    // Must list the same fields as ApplyAlgSettings, since the pair is used to take the settings
    // and put them back.
    stAlgSettings s;
    std::copy(g_StationPitch, g_StationPitch + 2, s.pitch);
    std::copy(g_OdnWidth, g_OdnWidth + 2, s.width);
    s.startChainage = g_RsnStartChainage;
    s.startNumber = g_RsnStartNumber;
    s.calcMode = g_RsnCalcMode;
    s.mainNaming = g_MainPointNaming;
    std::copy(g_AlgExtension, g_AlgExtension + 2, s.extension);
    return s;
}

bool LoadAlgFile(const char* path, stAlgFile* out)
{
    // Fills only the caller's stAlgFile; the document changes when ApplyAlgFile is called. The
    // parser gets the table size as its limit, which is what lets ApplyAlgFile copy without a
    // bounds test.
    return LoadRouteText(path, ALG_FILE_MAX_BYTES, eFileRole::Chosen, [&](const std::string& text, stFileCheck* why) {
        return ParseAlgText(text, IP_TABLE_SIZE, out, why);
    });
}

void ApplyAlgSettings(const stAlgSettings& s)
{
    std::copy(s.pitch, s.pitch + 2, g_StationPitch);
    std::copy(s.width, s.width + 2, g_OdnWidth);
    g_RsnStartChainage = s.startChainage;
    g_RsnStartNumber = s.startNumber;
    g_RsnCalcMode = s.calcMode;
    g_MainPointNaming = s.mainNaming;
    std::copy(s.extension, s.extension + 2, g_AlgExtension);
}

void ApplyAlgFile(const char* path, const stAlgFile& file)
{
    char name[_MAX_FNAME];
    _splitpath(path, nullptr, nullptr, name, nullptr);
    // A base name longer than the buffer is cut, and the result is terminated either way.
    std::snprintf(g_DefaultSaveName, sizeof(g_DefaultSaveName), "%s", name);
    // Without its "++++++++" line the file has no stationing lengths and no
    // plus stations: those of the alignment before are not kept with it.
    ApplyAlgSettings(file.settings);
    g_IpCount = static_cast<int32_t>(file.ips.size());
    // The curve values of the alignment before do not belong to these IPs: they
    // come from the curve-element file or the next station computation.
    for (int32_t i = 1; i <= g_IpCount; ++i) {
        g_IpPoints[i] = stIpPoint{};
        // The tables of the document count from 1 and the vector from 0, so file.ips[0] goes to
        // g_IpPoints[1]. Slot 0 is left alone.
        CopyIpInput(g_IpPoints[i], file.ips[static_cast<size_t>(i - 1)]);
    }
    if (file.ipsCut) Info(IDS_IP_LIMIT);
    g_PlusStationCount = static_cast<int32_t>(file.plus.size());
    // Plus stations start at slot 1 too. An empty list copies nothing, and the count of 0 set
    // above hides what the table held.
    std::copy(file.plus.begin(), file.plus.end(), g_PlusStations + 1);
    if (file.plusCut) Info(IDS_PLUS_LIMIT);
    g_ShowIpNames = -1;
}

int WriteAlgFile(CArchive& ar)
{
    CRouteText text;
    FormatAlgText(AlgSettingsFromGlobals(), g_IpPoints, g_IpCount, g_PlusStations, g_PlusStationCount, &text);
    const CString path = ar.GetFile()->GetFilePath();
    // The text is made complete before the archive's file is touched, so a value that cannot be
    // written leaves that file without a partial text from here. This path writes straight to the
    // archive and does not use the save set.
    if (!text.Ok()) {
        ShowTextFault(path, text);
        return 0;
    }
    if (!ar.GetFile()->Write(text.text.data(), static_cast<UINT>(text.text.size()))) {
        ShowWriteFailed(path);
        return 0;
    }
    return -1;
}

int SaveAlgFile(const char* path)
{
    CRouteText text;
    FormatAlgText(AlgSettingsFromGlobals(), g_IpPoints, g_IpCount, g_PlusStations, g_PlusStationCount, &text);
    return WriteRouteText(RouteCompanion(path, ".ALG").c_str(), text) ? -1 : 0;
}

int ReadAlgFile(const char* path)
{
    stAlgFile file;
    // The file is parsed into a local object, so a missing or damaged one returns before the
    // document's alignment is changed.
    if (!LoadAlgFile(path, &file)) return -1;
    ApplyAlgFile(path, file);
    return 0;
}

int ReadOtherAlgFile(const char* path)
{
    // Room for the route's IPs and its separator.
    const int32_t room = IP_TABLE_SIZE - g_OtherIpCount - 1;
    // With two free slots room is 1: one IP and the separator fit. With one free slot room is 0,
    // and the route is refused before its file is read.
    if (room < 1) {
        Info(IDS_IP_LIMIT);
        return -1;
    }
    stAlgFile file;
    const std::string alg = RouteCompanion(path, ".ALG");
    if (!LoadRouteText(alg, ALG_FILE_MAX_BYTES, eFileRole::Chosen, [&](const std::string& text, stFileCheck* why) {
            return ParseAlgText(text, room, &file, why);
        }))
        return -1;
    // Entries are added after the routes already there, with the count raised before each use
    // because the table counts from 1. The parser stopped at room, so the separator below still
    // fits.
    for (const stIpPoint& ip : file.ips) {
        stIpPoint& to = g_OtherIpPoints[++g_OtherIpCount];
        to = stIpPoint{};
        CopyIpInput(to, ip);
    }
    // Marks the end of this route, so that its last IP is not taken together with the first one of
    // the route added next.
    stIpPoint& separator = g_OtherIpPoints[++g_OtherIpCount];
    separator = stIpPoint{};
    separator.number = IP_SEPARATOR;
    if (file.ipsCut) Info(IDS_IP_LIMIT);
    g_ShowOtherAlignments = 1;
    return 0;
}

// ---- Station, curve-element and route files ----------------------------------------------------

int WriteRsnFile(const char* path)
{
    CRouteText text;
    // The count is used only when the array exists; a null array is written as zero stations.
    FormatRsnText(g_RsnStations, g_RsnStations ? g_RsnStationCount : 0, &text);
    return WriteRouteText(RouteCompanion(path, ".RSN").c_str(), text, RSN_FILE_MAX_BYTES) ? -1 : 0;
}

int ReadRsnFile(const char* path)
{
    std::vector<stRsnStation> stations;
    // ReadRouteText is called rather than LoadRouteText because the two failures differ below: a
    // refused file leaves g_DataName as it was, a missing one clears it, and both return -1.
    const eTextFileRead read = ReadRouteText(RouteCompanion(path, ".RSN"), RSN_FILE_MAX_BYTES, eFileRole::Companion,
                                             [&](const std::string& text, stFileCheck* why) {
                                                 return ParseRsnText(text, &stations, why);
                                             });
    if (read == TEXT_FILE_REFUSED) return -1;
    g_DataName[0] = '\0';
    if (read == TEXT_FILE_MISSING) return -1;
    const int32_t count = static_cast<int32_t>(stations.size());
    // The array gets 100 spare entries: 250 stations read make room for 350. The first test keeps
    // count + 100 from overflowing and, standing first, prevents the resize from being tried with
    // such a count.
    if (count > INT32_MAX - 101 || ResizeRsnArray(count + 100) != 0 || !g_RsnStations) {
        Info(IDS_RSN_NO_MEMORY);
        return -1;
    }
    g_RsnStationCapacity = count + 100;
    // stations[0] goes to slot 1. The test on count avoids calling memcpy with the data pointer of
    // an empty vector, which may be null.
    if (count > 0) std::memcpy(static_cast<void*>(g_RsnStations + 1), stations.data(), sizeof(stRsnStation) * stations.size());
    g_RsnStationCount = count;
    g_ShowAlignment = -1;
    return 0;
}

int ReadOtherRsnFile(const char* path)
{
    std::vector<stRsnStation> stations;
    if (!LoadRouteText(RouteCompanion(path, ".RSN"), RSN_FILE_MAX_BYTES, eFileRole::Chosen,
                       [&](const std::string& text, stFileCheck* why) { return ParseRsnText(text, &stations, why); }))
        return -1;
    // Computed in 64 bits so that the sum cannot overflow before it is tested. The 50 covers the
    // separator and leaves spare room: 200 held and 80 read ask for 330, of which 281 are used
    // afterwards.
    const int64_t need = static_cast<int64_t>(g_OtherRsnStationCount) + static_cast<int64_t>(stations.size()) + 50;
    if (need > INT32_MAX || ResizeOtherRsnArray(static_cast<int32_t>(need)) != 0 || !g_OtherRsnStations) {
        // The routes read before stay.
        Info(IDS_RSN_NO_MEMORY);
        return -1;
    }
    g_OtherRsnStationCapacity = static_cast<int32_t>(need);
    // The global pointer is read after the resize, which may have moved the array. New stations
    // follow those of the earlier routes.
    for (const stRsnStation& s : stations) g_OtherRsnStations[++g_OtherRsnStationCount] = s;
    stRsnStation& separator = g_OtherRsnStations[++g_OtherRsnStationCount];
    separator = stRsnStation{};
    separator.kind = RSN_KIND_SEPARATOR;
    g_ShowOtherAlignments = 1;
    return 0;
}

int WriteYsoFile(const char* path)
{
    CRouteText text;
    FormatYsoText(g_IpPoints, g_IpCount, &text);
    return WriteRouteText(RouteCompanion(path, ".YSO").c_str(), text) ? -1 : 0;
}

int ReadYsoFile(const char* path)
{
    // The parser works on a copy of the whole table, slot 0 included, and the copy goes back only
    // on success, so a damaged file cannot leave half-read curves. The alignment must be in place
    // first: g_IpCount is passed to the parser, and ApplyAlgFile clears the curve values.
    std::vector<stIpPoint> copy(g_IpPoints, g_IpPoints + IP_TABLE_SIZE + 1);
    if (!LoadRouteText(RouteCompanion(path, ".YSO"), YSO_FILE_MAX_BYTES, eFileRole::Companion,
                       [&](const std::string& text, stFileCheck* why) {
            return ParseYsoText(text, copy.data(), g_IpCount, why);
        }))
        return -1;
    std::copy(copy.begin(), copy.end(), g_IpPoints);
    return 0;
}

int WriteRutFile(const char* path)
{
    // The lock is held until the function returns, so the block stays available while its stations
    // are listed and formatted.
    COdnBlockLock lock(g_OdnBlockMem);
    CRouteText text;
    FormatRutText(ListOdnStations(lock.Block()), &text);
    return WriteRouteText(RouteCompanion(path, ".RUT").c_str(), text) ? -1 : 0;
}

// ---- Reports ------------------------------------------------------------------------------------

std::string AngleText(double dms) { return DmsPartsText(dms, '-'); }

int WriteCurveElementText(const char* path)
{
    // Two points are just BP and EP, with no IP between them to report. The -1 here means there
    // was nothing to write, not that a write failed.
    if (g_IpCount <= 2) return -1;
    CReport r;
    for (int32_t i = 2; i <= g_IpCount - 1; ++i) CurvePage(r, g_IpPoints, g_IpCount, i, CurvePageLayout::File);
    return WriteRouteText(path, r.Finish()) ? -1 : 0;
}

std::string CurveElementPageText(int32_t i)
{
    // An index outside the range is answered with an empty text, so the caller need not check it
    // first.
    if (g_IpCount <= 2 || i < 2 || i > g_IpCount - 1) return {};
    CReport r;
    CurvePage(r, g_IpPoints, g_IpCount, i, CurvePageLayout::Window);
    // Finish is not used, so the lines keep their bare "\n" and the finite check made while
    // formatting does not hold the page back.
    return r.text;
}

int WriteStationText(const char* path)
{
    if (g_RsnStationCount <= 0 || !g_RsnStations) return -1;
    CReport r;
    r.String(IDS_STATION_LIST);
    for (int32_t i = 1; i <= g_RsnStationCount; ++i) {
        const stRsnStation& s = g_RsnStations[i];
        // A station name may fill its field with no terminator. The extra zeroed byte ends it, so
        // CutName can read it as a string.
        char name[RSN_NAME_BYTES + 1] = {};
        std::memcpy(name, s.name, RSN_NAME_BYTES);
        r.Check({s.chainage, s.x, s.y});
        // The number in parentheses is the station's place in the table, from 1. It widens beyond
        // four digits from 10000 on, which moves the rest of that line to the right.
        r.Printf("     (%4d) %-12.12s SP=%10.5f X=%12.5f Y=%12.5f\n", i, CutName(name, 12).c_str(), s.chainage, s.x,
                 s.y);
    }
    return WriteRouteText(path, r.Finish()) ? -1 : 0;
}
