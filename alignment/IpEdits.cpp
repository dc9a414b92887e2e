// Edits of the IP and main-point tables, and the IP calculation.
#include "alignment/IpEdits.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "alignment/ListText.h"
#include "alignment/MainPoints.h"
#include "app/DataStore.h"
#include "app/PlaneGeometry.h"
#include "app/TextHelpers.h"
#include "app/UnsavedParts.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Column 0 is the running row number, which the copies write on every line and no edit stores.
// Each title carries its own tab, so titles join into a header line as they are, and the paste
// functions match a first line against the same table.
constexpr int IP_COLUMNS = 8;
const char* const IP_HEADERS[IP_COLUMNS] = {" Ｎｏ\t",         "  点名\t",      "  番号\t",
                                            "     Ｘ座標 \t", "     Ｙ座標 \t", "       半径 \t",
                                            "パラメータ１\t", "パラメータ２\t"};
constexpr int MAIN_COLUMNS = 7;
const char* const MAIN_HEADERS[MAIN_COLUMNS] = {"No\t", "点名\t", "X\t", "Y\t", "始点半径\t", "パラメータ\t",
                                                "終点半径\t"};

std::string Fmt(const char* format, double v)
{
    // 400 bytes hold even the largest double in fixed notation: 309 digits before the point plus
    // sign, point and five decimals.
    char buf[400];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

std::string FmtInt(const char* format, long long v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// Copies a fixed-length name field into a zeroed buffer, so the result is terminated even when the
// field is not. bytes must stay below 32 to leave that last zero; callers pass the field size
// minus 1.
std::string NameText(const char* name, int bytes)
{
    char buf[32] = {};
    std::memcpy(buf, name, static_cast<size_t>(bytes));
    return buf;
}

// Maps an IP column to its number field for display, edit and paste. Null marks the columns that
// hold no double, so a caller must rule these out before dereferencing. CopyIpsText has its own
// switch over the same columns, and a change of order must be made in both.
double* IpValue(stIpPoint& p, int col)
{
    switch (col) {
    case 3: return &p.x;
    case 4: return &p.y;
    case 5: return &p.radius;
    case 6: return &p.a1;
    case 7: return &p.a2;
    default: return nullptr;
    }
}

// The main-point list has no number column, so X and Y sit one column earlier than in IpValue: X
// is 2 here and 3 there.
double* MainValue(stMainPoint& p, int col)
{
    switch (col) {
    case 2: return &p.x;
    case 3: return &p.y;
    case 4: return &p.startRadius;
    case 5: return &p.parameter;
    case 6: return &p.endRadius;
    default: return nullptr;
    }
}

void SetMainName(stMainPoint& p, std::string_view text) { SetMainPointName(p.name, text); }

// Rows to copy: the selected rows of the range when any is, else the range.
std::vector<int32_t> CopyRows(const std::vector<uint8_t>& rowSelected, const stCellSelection& sel, int32_t count,
                              int columns, int* firstCol, int* lastCol)
{
    int32_t first = 1, last = count;
    *firstCol = 1;
    *lastCol = columns - 1;
    if (!sel.OneCellOrNone()) {
        *firstCol = sel.firstCol < 1 ? 1 : sel.firstCol;
        *lastCol = sel.lastCol > columns - 1 ? columns - 1 : sel.lastCol;
        // Window rows count from 0 and table entries from 1: rows 2 to 4 of a ten-entry table give
        // entries 3 to 5. A last row below the table's end is cut back to count.
        first = sel.firstRow + 1;
        last = sel.lastRow + 1 < count ? sel.lastRow + 1 : count;
    }
    // The row flags narrow the range and do not widen it: a flagged row outside first..last is
    // left out. When some row is flagged, entries past the end of rowSelected count as not
    // selected.
    bool anySelected = false;
    for (uint8_t s : rowSelected) anySelected |= s != 0;
    std::vector<int32_t> rows;
    for (int32_t n = first; n <= last; ++n)
        if (!anySelected || (static_cast<size_t>(n) <= rowSelected.size() && rowSelected[static_cast<size_t>(n - 1)]))
            rows.push_back(n);
    return rows;
}

// The tangent point of main point i given as the start of the segment from it
// to centre (cx, cy) shifted sideways by distance.
void TangentFromCentre(stMainPoint& p, double cx, double cy, double distance)
{
    // The segment to the centre is a radius, so its start moved sideways lies on the line through
    // p at right angles to it, which is the tangent. The distance only has to keep the two points
    // apart.
    double x1, y1, x2, y2;
    if (OffsetSegment(p.x, p.y, cx, cy, distance, 0.001, &x1, &y1, &x2, &y2) != 0) return;
    p.tangentX = x1;
    p.tangentY = y1;
    p.tangentValid = 1;
}

void SetTangent(stMainPoint& p, double x, double y)
{
    p.tangentX = x;
    p.tangentY = y;
    p.tangentValid = 1;
}

// Main point i's element kind: 0 straight, 1 arc, 2 clothoid from a straight,
// 3 clothoid to a straight, 4 clothoid between two radii.
int32_t ElementKind(const stMainPoint& p)
{
    // Only zero or non-zero counts, so the sign of a radius plays no part. A parameter without a
    // start radius gives kind 2 even when the end radius is 0 as well, so code that divides by
    // that radius must test it; kinds 3 and 4 do guarantee a non-zero start radius.
    const bool r1 = p.startRadius != 0, r2 = p.endRadius != 0, a = p.parameter != 0;
    return !a ? (r1 || r2 ? 1 : 0) : (!r1 ? 2 : (!r2 ? 3 : 4));
}

// Direction (dx, dy) turned by angle radians towards the side a positive
// radius turns to when radius > 0, the other side when it is negative.
void TurnDirection(double* dx, double* dy, double radius, double angle)
{
    // For a positive radius, (1, 0) turns towards (0, 1), that is from +X towards +Y, which is
    // clockwise on a map with X north.
    const double s = radius > 0 ? 1.0 : -1.0;
    const double c = std::cos(angle), n = std::sin(angle) * s;
    // Both results need the old pair, so it is saved before dx is overwritten.
    const double x = *dx, y = *dy;
    *dx = c * x - n * y;
    *dy = c * y + n * x;
}

// The direction of travel where the arc of main point i meets its neighbour,
// from a straight there or from a clothoid between the arc and a straight (the
// straight's direction turned by the clothoid's angle A^2 / 2R^2); false when
// neither shows it. atEnd: at the arc's end (main point i + 1).
bool ArcEndDirection(const stMainPoint* mp, int32_t n, int32_t i, bool atEnd, double* dx, double* dy)
{
    // Kinds are worked out with ElementKind because this runs before CalcIpsFromMainPoints
    // refreshes the elementKind fields. i must lie in 1..n-1, so that main point i + 1 exists.
    if (!atEnd) {
        if (i > 1 && ElementKind(mp[i - 1]) == 0) {
            *dx = mp[i].x - mp[i - 1].x;
            *dy = mp[i].y - mp[i - 1].y;
            return true;
        }
        const stMainPoint& k = mp[i - 1];
        // The test i < 3 stands first and keeps the reads behind it inside entries 1..n. A kind 2
        // element may lack an end radius, and the angle below divides by it.
        if (i < 3 || ElementKind(k) != 2 || k.endRadius == 0 || ElementKind(mp[i - 2]) != 0) return false;
        *dx = k.x - mp[i - 2].x;
        *dy = k.y - mp[i - 2].y;
        // With A = 100 and R = 200 the turn is 10000 / 80000 = 0.125 radians, about 7.2 degrees.
        TurnDirection(dx, dy, k.endRadius, k.parameter * k.parameter / (2.0 * k.endRadius * k.endRadius));
        return true;
    }
    const stMainPoint& q = mp[i + 1];
    if (i + 1 < n && ElementKind(q) == 0) {
        *dx = mp[i + 2].x - q.x;
        *dy = mp[i + 2].y - q.y;
        return true;
    }
    // The straight starts at main point i + 2 and needs i + 3 for its direction, hence i + 2 must
    // be below n. Kind 3 implies a start radius, so no zero test is needed for the division.
    if (i + 2 >= n || ElementKind(q) != 3 || ElementKind(mp[i + 2]) != 0) return false;
    *dx = mp[i + 3].x - mp[i + 2].x;
    *dy = mp[i + 3].y - mp[i + 2].y;
    // The angle is negated because the turn runs against the travel, from the straight back to the
    // start of the clothoid, where the arc ends.
    TurnDirection(dx, dy, q.startRadius, -q.parameter * q.parameter / (2.0 * q.startRadius * q.startRadius));
    return true;
}

// The first main point whose arc turns through more than 180 degrees, shown by
// the direction of travel at either end of it (ArcEndDirection): that direction
// and the arc's chord make an angle of half the arc's turn, so over 90 degrees
// there. The IP table holds one curve of less than 180 degrees an IP, and the
// arc's centre is taken on the minor arc's side: such an arc cannot become
// IPs. 0 for none.
int32_t WideArcMainPoint(const stMainPoint* mp, int32_t n)
{
    for (int32_t i = 1; i < n; ++i) {
        const stMainPoint& p = mp[i];
        const stMainPoint& q = mp[i + 1];
        // The centre is later placed from endRadius alone, so an arc without one is passed over
        // here too.
        if (ElementKind(p) != 1 || p.endRadius == 0) continue;
        const double cx = q.x - p.x, cy = q.y - p.y;
        for (const bool atEnd : {false, true}) {
            double dx = 0, dy = 0;
            // A negative dot product means an angle over 90 degrees. An arc turning 270 degrees
            // stands at 135 degrees to its chord (cosine about -0.71) and is reported; one turning
            // 120 degrees stands at 60 degrees (cosine 0.5) and passes.
            if (ArcEndDirection(mp, n, i, atEnd, &dx, &dy) && dx * cx + dy * cy < 0) return i;
        }
    }
    return 0;
}

}  // namespace

void SetMainPointName(char* name, std::string_view text)
{
    // name must have room for MAIN_POINT_NAME_BYTES, since the whole buffer is written back. Its
    // zeros clear what a longer earlier name left in the field.
    char buf[MAIN_POINT_NAME_BYTES] = {};
    const size_t n = text.size() < sizeof buf - 1 ? text.size() : sizeof buf - 1;
    std::memcpy(buf, text.data(), n);
    TruncateSjisString(buf, MAIN_POINT_NAME_KEEP);
    std::memcpy(name, buf, sizeof buf);
}

void SetIpName(char* name, std::string_view text)
{
    char buf[IP_NAME_BYTES] = {};
    const size_t n = text.size() < sizeof buf - 1 ? text.size() : sizeof buf - 1;
    std::memcpy(buf, text.data(), n);
    // Three double-byte characters take 6 bytes; a cut at 5 would split the third, so two of them,
    // 4 bytes, remain.
    TruncateSjisString(buf, IP_NAME_KEEP);
    std::memcpy(name, buf, sizeof buf);
}

// ---- IP list ----------------------------------------------------------------

std::string IpCellText(int32_t i, int col)
{
    if (i < 1 || i > g_IpCount) return {};
    stIpPoint& p = g_IpPoints[i];
    switch (col) {
    case 0: return FmtInt("%4lld", i);
    case 1: {
        // The cut is made on a copy, so a stored name longer than the list shows stays whole in
        // the table.
        std::string name = NameText(p.name, IP_NAME_BYTES - 1);
        char buf[IP_NAME_BYTES] = {};
        std::snprintf(buf, sizeof buf, "%s", name.c_str());
        TruncateSjisString(buf, IP_NAME_KEEP);
        return buf;
    }
    case 2: return FmtInt(" %lld", p.number);
    case 3: case 4: return Fmt(" %.5f", NoNegativeZero(*IpValue(p, col), 5));
    // The decimal count given to NoNegativeZero must match the format, so that both work on the
    // same rounding.
    default: return IpValue(p, col) ? Fmt(" %5.3f", NoNegativeZero(*IpValue(p, col), 3)) : std::string();
    }
}

// Window row r stands for entry r + 1, and row g_IpCount is the empty row below the table. A name
// typed there stays cell text (KeepText) until a number is entered; that creates the IP, which
// then takes its name from nameCell. Other columns of that row are cleared.
StationEdit EditIpCell(int row, int col, std::string_view text, std::string_view nameCell)
{
    const std::string t = TrimCell(text);
    double v = 0.0;
    const bool finite = ReadCellNumber(t, &v);
    if (row >= 0 && row < g_IpCount) {
        stIpPoint& p = g_IpPoints[row + 1];
        if (col == 1) {
            SetIpName(p.name, t);
            return AlignmentChanged(StationEdit::Stored);
        }
        if (col == 2) {
            int32_t n = 0;
            // The number is read into a local first, so a refused text leaves the stored one
            // unchanged.
            if (!ReadCellInteger(t, &n)) return StationEdit::NotFinite;
            p.number = n;
            return AlignmentChanged(StationEdit::Stored);
        }
        double* field = IpValue(p, col);
        if (!field) return StationEdit::None;
        if (!finite) return StationEdit::NotFinite;
        *field = v;
        return AlignmentChanged(StationEdit::Stored);
    }
    if (row == g_IpCount && !t.empty()) {
        if (col == 1) return StationEdit::KeepText;
        if (col != 2) return StationEdit::ClearCell;
        int32_t n = 0;
        if (!ReadCellInteger(t, &n)) return StationEdit::NotFinite;
        if (g_IpCount >= IP_TABLE_SIZE) return StationEdit::NoMemory;
        stIpPoint& p = g_IpPoints[++g_IpCount];
        // The slot can still hold an IP that DeleteIpRows dropped from the count, so the whole
        // record is cleared. X, Y and the curve values start at 0 until they are edited.
        std::memset(&p, 0, sizeof p);
        SetIpName(p.name, TrimCell(nameCell));
        p.number = n;
        return AlignmentChanged(StationEdit::Appended);
    }
    return StationEdit::ClearCell;
}

std::string CopyIpsText(const std::vector<uint8_t>& rowSelected, const stCellSelection& selection)
{
    if (g_IpCount < 1) return {};
    int c0, c1;
    const std::vector<int32_t> rows = CopyRows(rowSelected, selection, g_IpCount, IP_COLUMNS, &c0, &c1);
    // The row number is written whatever columns are selected. The header tells PasteIps which
    // columns follow; without it the row number would be read as the name.
    std::string text = IP_HEADERS[0];
    for (int c = c0; c <= c1; ++c) text += IP_HEADERS[c];
    text += "\n";
    char buf[400];
    for (int32_t i : rows) {
        const stIpPoint& p = g_IpPoints[i];
        text += FmtInt("%4lld", i);
        for (int c = c0; c <= c1; ++c) {
            switch (c) {
            case 1: std::snprintf(buf, sizeof buf, "\t%6s", NameText(p.name, IP_NAME_BYTES - 1).c_str()); break;
            case 2: std::snprintf(buf, sizeof buf, "\t%6d", p.number); break;
            case 3: std::snprintf(buf, sizeof buf, "\t%14.5f", NoNegativeZero(p.x, 5)); break;
            case 4: std::snprintf(buf, sizeof buf, "\t%14.5f", NoNegativeZero(p.y, 5)); break;
            case 5: std::snprintf(buf, sizeof buf, "\t%12.3f", NoNegativeZero(p.radius, 3)); break;
            case 6: std::snprintf(buf, sizeof buf, "\t%12.3f", NoNegativeZero(p.a1, 3)); break;
            default: std::snprintf(buf, sizeof buf, "\t%12.3f", NoNegativeZero(p.a2, 3)); break;
            }
            text += buf;
        }
        text += "\n";
    }
    return text;
}

StationEdit InsertIpCopy(const stCellSelection& selection)
{
    if (g_IpCount < 1) return StationEdit::Empty;
    if (g_IpCount == 1) return StationEdit::OnePoint;
    if (!selection.any) return StationEdit::NoRow;
    // This test must come before the move, which writes one entry beyond the count: with 500 IPs
    // that would be past the end of the array.
    if (g_IpCount >= IP_TABLE_SIZE) return StationEdit::NoMemory;
    // With five IPs and row index 1 selected, c is 2: entries 2 to 5 move to 3 to 6 and entry 2
    // keeps its content, so 2 and 3 are equal, number included. The ranges overlap, hence memmove.
    const int32_t c = selection.firstRow + 1;
    if (c <= g_IpCount)
        std::memmove(&g_IpPoints[c + 1], &g_IpPoints[c], sizeof(stIpPoint) * static_cast<size_t>(g_IpCount - c + 1));
    ++g_IpCount;
    return AlignmentChanged(StationEdit::Done);
}

StationEdit DeleteIpRows(const stCellSelection& selection)
{
    if (g_IpCount < 1) return StationEdit::None;
    if (!selection.any) return StationEdit::NoRow;
    const int32_t e = selection.firstRow + 1;
    const int32_t f = selection.lastRow + 1 < g_IpCount ? selection.lastRow + 1 : g_IpCount;
    if (e > g_IpCount || f < e) return StationEdit::None;
    // With ten IPs and row indexes 2 to 4 selected, e is 3 and f is 5: the five entries 6 to 10
    // move to 3 to 7 and the count becomes 7. When f is the last entry, nothing is moved.
    std::memmove(&g_IpPoints[e], &g_IpPoints[f + 1], sizeof(stIpPoint) * static_cast<size_t>(g_IpCount - f));
    g_IpCount -= f - e + 1;
    return AlignmentChanged(StationEdit::Done);
}

// Works in two passes: all lines are first parsed into a local list, and the table is touched only
// once every line is accepted. A refusal halfway therefore leaves the table as it was.
StationEdit PasteIps(std::string_view text, int* added, int* dropped, int* badLine, std::string* badColumn)
{
    *added = *dropped = *badLine = 0;
    std::vector<std::string_view> lines = SplitClipboardLines(text);
    // This order serves text without a header. A copied header line sets its own order, and its
    // line is then skipped.
    std::vector<int> columns = {1, 2, 3, 4, 5, 6, 7};
    size_t first = 0;
    if (!lines.empty() && MapCopiedHeader(lines[0], IP_HEADERS, IP_COLUMNS, &columns)) first = 1;
    std::vector<stIpPoint> ips;
    for (size_t i = first; i < lines.size(); ++i) {
        if (IsBlankCell(lines[i])) continue;   // a blank line holds no IP
        stIpPoint p;
        // Fields that a short line does not reach stay 0, so a line ending after Y gives an IP
        // without radius or clothoids.
        std::memset(&p, 0, sizeof p);
        std::vector<std::string_view> fields = SplitTabFields(lines[i]);
        for (size_t f = 0; f < fields.size() && f < columns.size(); ++f) {
            const int col = columns[f];
            // X and Y: a blank cell is no 0.
            if ((col == 3 || col == 4) && IsBlankCell(fields[f]))
                return RefuseBlankCell(i, IP_HEADERS[col], badLine, badColumn);
            // Column 0, the row number of a copied table, meets none of the tests and is ignored;
            // the position in the table gives the new one.
            const bool refused = col == 2 ? !ReadCellInteger(TrimCell(fields[f]), &p.number)
                                          : col >= 3 && !ReadCellNumber(fields[f], IpValue(p, col));
            if (col == 1) {
                SetIpName(p.name, TrimCell(fields[f]));
            } else if (refused) {
                *badLine = static_cast<int>(i) + 1;
                return StationEdit::NotFinite;
            }
        }
        // A line that ends before X or Y would put the IP at 0: refused.
        if (const int missing = MissingPastedColumn(fields.size(), columns, {3, 4}))
            return RefuseBlankCell(i, IP_HEADERS[missing], badLine, badColumn);
        ips.push_back(p);
    }
    for (const stIpPoint& p : ips) {
        // With 498 IPs and five pasted lines, two are added and three counted as dropped.
        if (g_IpCount >= IP_TABLE_SIZE) {
            ++*dropped;
            continue;
        }
        g_IpPoints[++g_IpCount] = p;
        ++*added;
    }
    // When the table was already full the result is None, and only dropped tells the caller why
    // nothing came in.
    return *added ? AlignmentChanged(StationEdit::Done) : StationEdit::None;
}

void RenumberIps(int32_t start)
{
    // With start 10 the third IP gets 12. The alignment is marked as modified only if some number
    // really changes.
    bool changed = false;
    for (int32_t i = 1; i <= g_IpCount; ++i) {
        const int32_t number = start + i - 1;
        changed = changed || g_IpPoints[i].number != number;
        g_IpPoints[i].number = number;
    }
    if (changed) MarkModified(DATA_PART_ALIGNMENT);
}

// ---- Main-point list --------------------------------------------------------

std::string MainPointCellText(int32_t i, int col)
{
    if (i < 1 || i > g_MainPointCount) return {};
    stMainPoint& p = g_MainPoints[i];
    if (col == 0) return FmtInt("%4lld", i);
    if (col == 1) {
        char buf[MAIN_POINT_NAME_BYTES] = {};
        std::memcpy(buf, p.name, sizeof buf - 1);
        TruncateSjisString(buf, MAIN_POINT_NAME_KEEP);
        return buf;
    }
    const double* v = MainValue(p, col);
    if (!v) return {};
    // X and Y, columns 2 and 3, show five decimals; radii and parameter show three.
    return Fmt(col <= 3 ? " %.5f" : " %5.3f", NoNegativeZero(*v, col <= 3 ? 5 : 3));
}

// Follows the same pattern as EditIpCell, except that in the empty row it is the X value that
// creates the point. Its remaining values start at 0 until they are edited.
StationEdit EditMainPointCell(int row, int col, std::string_view text, std::string_view nameCell)
{
    const std::string t = TrimCell(text);
    double v = 0.0;
    const bool finite = ReadCellNumber(t, &v);
    if (row >= 0 && row < g_MainPointCount) {
        stMainPoint& p = g_MainPoints[row + 1];
        if (col == 1) {
            SetMainName(p, t);
            return AlignmentChanged(StationEdit::Stored);
        }
        double* field = MainValue(p, col);
        if (!field) return StationEdit::None;
        if (!finite) return StationEdit::NotFinite;
        *field = v;
        return AlignmentChanged(StationEdit::Stored);
    }
    if (row == g_MainPointCount && !t.empty()) {
        if (col == 1) return StationEdit::KeepText;
        if (col != 2) return StationEdit::ClearCell;
        if (!finite) return StationEdit::NotFinite;
        if (g_MainPointCount >= MAIN_POINT_LIMIT) return StationEdit::NoMemory;
        stMainPoint& p = g_MainPoints[++g_MainPointCount];
        std::memset(&p, 0, sizeof p);
        SetMainName(p, TrimCell(nameCell));
        p.x = v;
        return AlignmentChanged(StationEdit::Appended);
    }
    return StationEdit::ClearCell;
}

std::string CopyMainPointsText(const std::vector<uint8_t>& rowSelected, const stCellSelection& selection)
{
    if (g_MainPointCount < 1) return {};
    int c0, c1;
    const std::vector<int32_t> rows = CopyRows(rowSelected, selection, g_MainPointCount, MAIN_COLUMNS, &c0, &c1);
    // A selection lying wholly below the last main point gives no text instead of a header without
    // rows.
    if (rows.empty()) return {};
    std::string text = MAIN_HEADERS[0];
    for (int c = c0; c <= c1; ++c) text += MAIN_HEADERS[c];
    text += "\n";
    char buf[400];
    for (int32_t i : rows) {
        stMainPoint& p = g_MainPoints[i];
        text += FmtInt("%4lld", i);
        for (int c = c0; c <= c1; ++c) {
            if (c == 1) std::snprintf(buf, sizeof buf, "\t%14s", NameText(p.name, MAIN_POINT_NAME_BYTES - 1).c_str());
            else std::snprintf(buf, sizeof buf, c <= 3 ? "\t%14.5f" : "\t%12.3f", NoNegativeZero(*MainValue(p, c), c <= 3 ? 5 : 3));
            text += buf;
        }
        text += "\n";
    }
    return text;
}

StationEdit InsertMainPointCopy(const stCellSelection& selection)
{
    if (g_MainPointCount < 1) return StationEdit::None;
    if (g_MainPointCount == 1) return StationEdit::OnePoint;
    if (!selection.any) return StationEdit::NoRow;
    // Just one existing row can be doubled, so a selection over several rows changes nothing.
    if (selection.firstRow != selection.lastRow || selection.firstRow >= g_MainPointCount) return StationEdit::None;
    if (g_MainPointCount >= MAIN_POINT_LIMIT) return StationEdit::NoMemory;
    const int32_t at = selection.firstRow + 1;
    std::memmove(&g_MainPoints[at + 1], &g_MainPoints[at],
                 sizeof(stMainPoint) * static_cast<size_t>(g_MainPointCount - at + 1));
    ++g_MainPointCount;
    return AlignmentChanged(StationEdit::Done);
}

StationEdit DeleteMainPointRows(const std::vector<uint8_t>& rowSelected)
{
    int32_t kept = 0;
    // Closes the gaps in place. kept never runs ahead of n, so an entry is read before its slot is
    // overwritten: with entry 2 of 4 marked, entries 3 and 4 move to 2 and 3. Entries past the end
    // of rowSelected are kept.
    for (int32_t n = 1; n <= g_MainPointCount; ++n) {
        const bool gone = static_cast<size_t>(n) <= rowSelected.size() && rowSelected[static_cast<size_t>(n - 1)];
        if (!gone) g_MainPoints[++kept] = g_MainPoints[n];
    }
    if (kept == g_MainPointCount) return StationEdit::None;
    g_MainPointCount = kept;
    return AlignmentChanged(StationEdit::Done);
}

StationEdit PasteMainPoints(std::string_view text, int* added, int* dropped, int* badLine, std::string* badColumn)
{
    *added = *dropped = *badLine = 0;
    std::vector<std::string_view> lines = SplitClipboardLines(text);
    // Pasted lines give name, X, Y, start radius, parameter, end radius.
    std::vector<int> columns = {1, 2, 3, 4, 5, 6};
    size_t first = 0;
    if (!lines.empty() && MapCopiedHeader(lines[0], MAIN_HEADERS, MAIN_COLUMNS, &columns)) first = 1;
    // Points are gathered here first, so that a refused line leaves g_MainPoints untouched.
    std::vector<stMainPoint> points;
    for (size_t i = first; i < lines.size(); ++i) {
        if (IsBlankCell(lines[i])) continue;   // a blank line holds no point
        stMainPoint p;
        std::memset(&p, 0, sizeof p);
        std::vector<std::string_view> fields = SplitTabFields(lines[i]);
        for (size_t f = 0; f < fields.size() && f < columns.size(); ++f) {
            const int col = columns[f];
            // X and Y: a blank cell is no 0.
            if ((col == 2 || col == 3) && IsBlankCell(fields[f]))
                return RefuseBlankCell(i, MAIN_HEADERS[col], badLine, badColumn);
            // A name is taken as it is and cut to length, so it cannot refuse the paste; column 0
            // of a copied table is skipped.
            if (col == 1) SetMainName(p, TrimCell(fields[f]));
            else if (col >= 2 && !ReadCellNumber(fields[f], MainValue(p, col))) {
                *badLine = static_cast<int>(i) + 1;
                return StationEdit::NotFinite;
            }
        }
        // A line that ends before X or Y would put the point at 0: refused.
        if (const int missing = MissingPastedColumn(fields.size(), columns, {2, 3}))
            return RefuseBlankCell(i, MAIN_HEADERS[missing], badLine, badColumn);
        points.push_back(p);
    }
    for (const stMainPoint& p : points) {
        if (g_MainPointCount >= MAIN_POINT_LIMIT) {
            ++*dropped;
            continue;
        }
        g_MainPoints[++g_MainPointCount] = p;
        ++*added;
    }
    return *added ? AlignmentChanged(StationEdit::Done) : StationEdit::None;
}

// The steps build on each other: centres give tangents, and tangents give the crossings that
// become curve IPs. For four main points of kinds straight, arc, straight, straight the result is
// five IPs: main points 1 and 2, the crossing of the tangents at 2 and 3 with the arc's radius,
// then main points 3 and 4. They carry the numbers 1, 2, 2, 3 and 4.
bool CalcIpsFromMainPoints(int32_t* wideArc)
{
    const int32_t n = g_MainPointCount;
    if (wideArc) *wideArc = 0;
    // A single point makes no route: the IP table is kept and the call still counts as successful.
    if (n < 2) return true;
    stMainPoint* mp = g_MainPoints;
    // Checked before anything is written, so that a refusal changes neither table.
    if (const int32_t wide = WideArcMainPoint(mp, n)) {
        if (wideArc) *wideArc = wide;
        return false;
    }
    const int32_t m = g_IpCount;
    // The old table's second and last but one IPs supply tangents at the route's two ends, where a
    // curve element has no neighbour to give one. Fewer than three old IPs have no such inner
    // point.
    const double ip2x = m > 2 ? g_IpPoints[2].x : 0, ip2y = m > 2 ? g_IpPoints[2].y : 0;
    const double ipmx = m > 2 ? g_IpPoints[m - 1].x : 0, ipmy = m > 2 ? g_IpPoints[m - 1].y : 0;

    // 1. Element kinds and arc centres.
    for (int32_t i = 1; i <= n; ++i) {
        stMainPoint& p = mp[i];
        p.elementKind = ElementKind(p);
        if (p.elementKind == 1 && std::fabs(p.endRadius) > 0 && i < n) {
            const double R = std::fabs(p.endRadius);
            const double mx = (p.x + mp[i + 1].x) / 2, my = (p.y + mp[i + 1].y) / 2;
            const double c = std::hypot(mp[i + 1].x - p.x, mp[i + 1].y - p.y);
            // A chord longer than the diameter has no arc: the centre sits on it.
            const double t = std::asin(std::min(1.0, c / (2 * R)));
            // d is the distance from the chord's middle to the centre, R cos t. For R = 100 and a
            // chord of 120, sin t is 0.6 and cos t 0.8, so d = 100 - 20 = 80. The sign of the
            // radius then picks the side of the chord.
            double d = R - std::fabs((1 - std::cos(t)) * R);
            if (p.endRadius > 0) d = -d;
            double x1, y1, x2, y2;
            if (OffsetSegment(p.x, p.y, mx, my, d, 0.001, &x1, &y1, &x2, &y2) == 0) {
                // The segment runs from the main point to the chord's middle, so its shifted end
                // is the centre.
                p.centreX = x2;
                p.centreY = y2;
            }
        }
    }
    // 2. A second point on the tangent through every main point.
    for (int32_t i = 1; i <= n; ++i) mp[i].tangentValid = 0;
    // The flags were cleared in a loop of their own because an arc also sets the tangent of the
    // next main point; clearing them here one by one would wipe that out.
    for (int32_t i = 1; i <= n; ++i) {
        stMainPoint& p = mp[i];
        switch (p.elementKind) {
        case 0:
            // A straight behind an arc keeps the tangent the arc has just set, which the crossing
            // for that arc needs.
            if (p.tangentValid) break;
            if (i < n) SetTangent(p, mp[i + 1].x, mp[i + 1].y);
            else if (i > 1 && mp[i - 1].elementKind == 3) {
                // At the end of a closing clothoid the last main point has no straight after it,
                // so the old last but one IP shows the direction.
                if (m > 2) SetTangent(p, ipmx, ipmy);
            } else if (i > 1) SetTangent(p, mp[i - 1].x, mp[i - 1].y);
            break;
        case 1:
            TangentFromCentre(p, p.centreX, p.centreY, 5.0);
            // The arc's end is the next main point, and its radius to the same centre gives the
            // tangent there.
            if (i < n) TangentFromCentre(mp[i + 1], p.centreX, p.centreY, 5.0);
            break;
        case 2:
            // Between the ends, the straight leading here from the previous main point is itself
            // the tangent.
            if (i == 1) { if (m > 2) SetTangent(p, ip2x, ip2y); }
            else if (i == n) { if (m > 2) SetTangent(p, ipmx, ipmy); }
            else SetTangent(p, mp[i - 1].x, mp[i - 1].y);
            break;
        case 3:
            // Between the ends, this clothoid starts where the arc of the previous main point
            // stops, so its tangent is square to that arc's radius.
            if (i == 1) { if (m > 2) SetTangent(p, ip2x, ip2y); }
            else if (i == n) { if (m > 2) SetTangent(p, ipmx, ipmy); }
            else TangentFromCentre(p, mp[i - 1].centreX, mp[i - 1].centreY, 5.0);
            break;
        default:
            if (i == 1) {
                if (m > 2) {
                    SetTangent(p, ip2x, ip2y);
                    double x1, y1, x2, y2;
                    // No arc precedes a route that opens with a clothoid between two radii. Its
                    // centre is found by going startRadius sideways from the tangent and is stored
                    // in the scratch entry 0, where step 3 reads it as that of main point j - 1.
                    if (OffsetSegment(p.x, p.y, ip2x, ip2y, -p.startRadius, 0.001, &x1, &y1, &x2, &y2) == 0) {
                        mp[0].centreX = x1;
                        mp[0].centreY = y1;
                    }
                }
            } else {
                TangentFromCentre(p, mp[i - 1].centreX, mp[i - 1].centreY, 5.0);
            }
            break;
        }
    }
    // 3. The IPs: every main point, and the crossing of the tangents of two
    // main points that an element with a curve joins.
    g_IpCount = 0;
    // Marked before the table is refilled, so a run that stops at a full table is marked as well.
    MarkModified(DATA_PART_ALIGNMENT);
    auto add = [](double x, double y, int32_t number, const char* name) -> stIpPoint* {
        // A null result means the table is full; the callers then return false and leave the IPs
        // made so far in place.
        if (g_IpCount >= IP_TABLE_SIZE) return nullptr;
        stIpPoint& ip = g_IpPoints[++g_IpCount];
        std::memset(&ip, 0, sizeof ip);
        std::snprintf(ip.name, sizeof ip.name, "%s", name);
        ip.number = number;
        ip.x = x;
        ip.y = y;
        return &ip;
    };
    for (int32_t j = 1; j <= n; ++j) {
        const stMainPoint& p = mp[j];
        // Of two main points closer than 0.001 only the later one becomes an IP, which avoids a
        // leg of no length. The last main point is not subject to this test.
        if (j < n && std::hypot(p.x - mp[j + 1].x, p.y - mp[j + 1].y) < 0.001) continue;
        if (!add(p.x, p.y, j, "")) return false;
        if (j == n) break;
        const stMainPoint& q = mp[j + 1];
        // A straight followed by a straight, an arc or an opening clothoid has no curve between p
        // and q, so no crossing is needed.
        if (p.elementKind == 0 && q.elementKind <= 2) continue;
        double x, y;
        // A non-zero result gives no usable crossing, so this element adds no curve IP and the
        // loop goes on with the next main point.
        if (IntersectLines(p.x, p.y, p.tangentX, p.tangentY, q.x, q.y, q.tangentX, q.tangentY, &x, &y) != 0) continue;
        stIpPoint* ip = add(x, y, j, "IP");
        if (!ip) return false;
        // Radii and parameters are stored without sign. An opening clothoid fills the entry
        // parameter a1, a closing one the exit parameter a2.
        switch (p.elementKind) {
        case 1: ip->radius = std::fabs(p.endRadius); break;
        case 2: ip->radius = std::fabs(p.endRadius); ip->a1 = std::fabs(p.parameter); break;
        case 3: ip->radius = std::fabs(p.startRadius); ip->a2 = std::fabs(p.parameter); break;
        case 4:
            ip->radius = std::fabs(p.startRadius);
            ip->a1 = std::fabs(p.parameter);
            ip->radius2 = std::fabs(p.endRadius);
            // For a clothoid between two radii the ke1 and ke2 fields carry the centres of the
            // arcs before and after it, not points on the route.
            ip->ke1X = mp[j - 1].centreX;
            ip->ke1Y = mp[j - 1].centreY;
            ip->ke2X = q.centreX;
            ip->ke2Y = q.centreY;
            break;
        default: break;
        }
    }
    return true;
}

// Tries the main points in table order for each station and stops at the first one near enough, so
// where two lie within reach the lower entry gives the name.
void NameStationsFromMainPoints()
{
    if (g_MainPointCount < 1) return;
    for (int32_t s = 1; s <= g_RsnStationCount; ++s) {
        stRsnStation& st = g_RsnStations[s];
        for (int32_t i = 1; i <= g_MainPointCount; ++i) {
            if (std::hypot(g_MainPoints[i].x - st.x, g_MainPoints[i].y - st.y) >= 0.002) continue;
            char name[RSN_NAME_BYTES] = {};
            std::memcpy(name, g_MainPoints[i].name, RSN_NAME_BYTES - 1);
            TruncateSjisString(name, 14);
            // The whole name field is compared, so running this again over unchanged names does
            // not mark the alignment as modified.
            if (std::memcmp(st.name, name, sizeof name) != 0) MarkModified(DATA_PART_ALIGNMENT);
            std::memcpy(st.name, name, sizeof name);
            break;
        }
    }
}
