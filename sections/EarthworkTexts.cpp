/*
 * Turns the results already held by the earthwork store into text: a result message, the part of
 * it to copy, the rows of the list and a tab-separated table. Nothing is calculated here, so the
 * numbers are those the last CalcDoryoSectionAreas left in the plan records and totals. The rows
 * and the table walk the stations in the same way and take their decimals from
 * DoryoResultRounding. The message functions share one rule for where the volume lines end, which
 * lets notes be inserted without reaching the copied part.
 */
#include "sections/EarthworkTexts.h"

#include "app/TextHelpers.h"
#include "platform/base/CString.h"
#include "platform/res/Resources.h"
#include "sections/EarthworkStore.h"
#include "sections/SectionRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Both message templates must begin with this many lines, each closed by a line break, because the
// end of the volume part is found by counting breaks.
constexpr int RESULT_LINES = 4;      // of the message, copied to the clipboard
constexpr UINT IDS_RESULT_SURPLUS = 5639, IDS_RESULT_DEFICIT = 5640;

// " %.<d>f" of a list cell.
std::string Cell(double v, int32_t decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, " %.*f", static_cast<int>(decimals), v);
    return buf;
}

// The name field may be filled to its last byte without a terminator, so the length is bounded.
std::string Name(const stOdnStation* g) { return std::string(g->name, strnlen(g->name, ODN_NAME_BYTES)); }

constexpr int TABLE_NAME_COLUMNS = 12;   // of the name in the copied table

// The name for the copied table's column: a longer name is cut before a
// double-byte character that would not fit whole.
std::string TableName(const stOdnStation* g) { return SjisCut(Name(g), TABLE_NAME_COLUMNS); }

}   // namespace

namespace {

// Where the message's volume lines end (just past their last line break);
// npos when it has fewer lines.
size_t ResultLinesEnd(const std::string& message)
{
    // For "a\nb\nc\nd\nq" the position moves through 2, 4, 6 and 8, and 8 is the index of q.
    size_t at = 0;
    for (int k = 0; k < RESULT_LINES; ++k) {
        const size_t nl = message.find('\n', at);
        if (nl == std::string::npos) return std::string::npos;
        at = nl + 1;
    }
    return at;
}

}   // namespace

std::string DoryoResultMessage()
{
    // A surplus of exactly 0 counts as surplus, as in the list and the table.
    const bool deficit = g_DoryoSurplus < 0.0;
    char buf[512];
    // The resource text is itself the format: its conversions must take doubles in the order cut,
    // fill, diverted, difference. The difference goes in without its sign, since the chosen
    // template tells which it is.
    std::snprintf(buf, sizeof buf, LoadStringOrEmpty(deficit ? IDS_RESULT_DEFICIT : IDS_RESULT_SURPLUS),
                  g_DoryoCutTotal, g_DoryoFillTotal, g_DoryoDiverted, std::fabs(g_DoryoSurplus));
    std::string message = buf;
    std::string note;
    if (g_DoryoPastGroundCount > 0)
        note += StringPrintf("計画線が地盤線の端を越える測点 %d 点（最初 %s）は、越えた所の面積を含みません。\n",
                             g_DoryoPastGroundCount, g_DoryoFirstPastGround.c_str());
    if (g_DoryoNoCentreGroundCount > 0)
        note += StringPrintf("中心に地盤のない測点 %d 点（最初 %s）は、両側の最初の地盤点を結ぶ線を地盤としました。\n",
                             g_DoryoNoCentreGroundCount, g_DoryoFirstNoCentreGround.c_str());
    if (!note.empty()) {
        // After the volume lines, before the question: the copied lines stay as they are.
        const size_t at = ResultLinesEnd(message);
        message.insert(at == std::string::npos ? message.size() : at, note);
    }
    return message;
}

std::string DoryoResultLines(const std::string& message)
{
    const size_t at = ResultLinesEnd(message);
    // Stepping back by one leaves out the fourth line break itself; a message with fewer breaks is
    // returned whole.
    return at == std::string::npos ? message : message.substr(0, at - 1);
}

std::vector<std::vector<std::string>> DoryoListRows()
{
    const stDoryoStationTables st;
    if (!st.Present()) return {};
    const int32_t n = std::max(g_DoryoSectionCount, 0);
    // Station k has row k - 1, the totals take rows n to n + 2, and the last row stays empty. With
    // n = 2 the stations are rows 0 and 1, the totals 2 to 4, the empty one 5.
    std::vector<std::vector<std::string>> rows(static_cast<size_t>(n) + 4,
                                               std::vector<std::string>(DORYO_LIST_COLUMNS));
    const stEarthworkRounding r = DoryoResultRounding();
    const int32_t D = r.distanceDecimals, A = r.areaDecimals, M = r.meanDecimals, V = r.volumeDecimals;
    for (int32_t k = 1; k <= n; ++k) {
        const stOdnStation* g = st.ground.Station(k);
        const stOdnSftStation* p = st.design.Station(k);
        // A station lacking either record keeps its blank row, so later stations don't shift;
        // DoryoListTableText drops the line instead.
        if (!g || !p) continue;
        char number[16];
        std::snprintf(number, sizeof number, "%4d ", k);
        const double* v = p->values;   // CA, MCA, CV, BA, MBA, BV
        rows[static_cast<size_t>(k - 1)] = {number,         " " + Name(g), Cell(g->chainage, D), Cell(g->distance, D),
                                            Cell(v[0], A),  Cell(v[1], M), Cell(v[2], V),        Cell(v[3], A),
                                            Cell(v[4], M),  Cell(v[5], V)};
    }
    // Labels go in the MCA column, cut amounts under CV (6) and fill amounts under BV (9).
    std::vector<std::string>* total = &rows[static_cast<size_t>(n)];
    (*total)[5] = LoadStringOrEmpty(5130);
    (*total)[6] = Cell(g_DoryoCutTotal, V);
    (*total)[9] = Cell(g_DoryoFillTotal, V);
    total = &rows[static_cast<size_t>(n) + 1];
    (*total)[5] = LoadStringOrEmpty(5162);
    (*total)[6] = Cell(g_DoryoDiverted, V);
    total = &rows[static_cast<size_t>(n) + 2];
    // A surplus stands in the cut column, a deficit in the fill column without its sign.
    if (g_DoryoSurplus >= 0.0) {
        (*total)[5] = LoadStringOrEmpty(5135);
        (*total)[6] = Cell(g_DoryoSurplus, V);
    } else {
        (*total)[5] = LoadStringOrEmpty(5153);
        (*total)[9] = Cell(std::fabs(g_DoryoSurplus), V);
    }
    return rows;
}

std::string DoryoListTableText()
{
    const stDoryoStationTables st;
    if (!st.Present()) return {};
    std::string t;
    // Nothing is put between the headings, so any separator has to come from the strings
    // themselves.
    for (UINT id : {5259, 5046, 5083, 5096, 5074, 5089, 5044, 5073, 5088, 5043}) t += LoadStringOrEmpty(id);
    t += "\n";
    const stEarthworkRounding r = DoryoResultRounding();
    const int32_t D = r.distanceDecimals, A = r.areaDecimals, M = r.meanDecimals, V = r.volumeDecimals;
    auto num = [](double v, int width, int32_t decimals) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%*.*f\t", width, static_cast<int>(decimals), v);
        return std::string(buf);
    };
    char buf[128];
    for (int32_t k = 1; k <= g_DoryoSectionCount; ++k) {
        const stOdnStation* g = st.ground.Station(k);
        const stOdnSftStation* p = st.design.Station(k);
        if (!g || !p) continue;
        // The width pads by bytes on the left, which is why the name is cut to 12 columns first.
        std::snprintf(buf, sizeof buf, "%4d\t%12s\t", k, TableName(g).c_str());
        t += buf;
        const double* v = p->values;
        t += num(g->chainage, 12, D) + num(g->distance, 8, D) + num(v[0], 9, A) + num(v[1], 9, M) +
             num(v[2], 12, V) + num(v[3], 9, A) + num(v[4], 9, M) + num(v[5], 12, V) + "\n";
    }
    // The totals in one of three fixed variants: 0, 1 or 2 decimals.
    const int T = std::min<int32_t>(std::max<int32_t>(V, 0), 2);
    // The blank fields repeat the widths of a station line so that the amounts fall under CV and
    // BV; a null amount prints as blanks. With volumes at 3 decimals, a station's 1.234 would
    // stand as 1.23 in a total.
    auto totalLine = [&](const char* label, const double* cut, const double* fill) {
        auto field = [&](const double* v) { return v ? num(*v, 12, T) : std::string(12, ' ') + "\t"; };
        std::snprintf(buf, sizeof buf, "%4.4s\t%12.12s\t%12.12s\t%8.8s\t%9.9s\t%9.9s\t", "", "", "", "", "", label);
        return buf + field(cut) + std::string(9, ' ') + "\t" + std::string(9, ' ') + "\t" + field(fill) + "\n";
    };
    const double deficit = std::fabs(g_DoryoSurplus);
    t += totalLine(LoadStringOrEmpty(5514), &g_DoryoCutTotal, &g_DoryoFillTotal);
    t += totalLine(LoadStringOrEmpty(5786), &g_DoryoDiverted, nullptr);
    if (g_DoryoSurplus >= 0.0) t += totalLine(LoadStringOrEmpty(5571), &g_DoryoSurplus, nullptr);
    else t += totalLine(LoadStringOrEmpty(5758), nullptr, &deficit);
    return t;
}
