#include "tin/HoleText.h"

#include "app/DataStore.h"
#include "app/DocFileShared.h"
#include "app/PickLists.h"
#include "app/TextHelpers.h"
#include "exchange/ExportFile.h"
#include "platform/afx/Afx.h"
#include "platform/base/CString.h"
#include "platform/fs/FileStream.h"
#include "platform/res/Resources.h"
#include "points/HoleSel.h"
#include "tin/TinHoles.h"
#include "tin/TinMessages.h"
#include "tin/TinUi.h"

#include <algorithm>
#include <string>
#include <utility>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr UINT IDS_HOLE_POINT_NOT_FOUND = 5675;   // "中抜になるランダム点が見つかりません。"
constexpr double HOLE_MATCH_TOL = 0.001;          // metres in X and in Y, strict
constexpr char NO_COORDINATE_TEXT[] = "座標の行がありません。";
constexpr char HOLE_CUT_TEXT[] = "ファイルが行の途中で終わっています（最後の中抜に終わりの E がありません）。";
constexpr int32_t HOLE_END = 0;                   // a read item that ends the current hole

// The point nearest to (x, y) in plan among those within the tolerance on both
// axes, the first of equally near ones; 0 when none. The nearest, not the first
// within reach: points a hair apart (a merged scan) are each found by their own
// coordinates.
int32_t FindHolePoint(double x, double y)
{
    int32_t found = 0;
    double nearest = 0;
    for (int32_t k = 1; k <= g_RndCount; ++k) {
        const double dx = g_RndPoints[k].X - x, dy = g_RndPoints[k].Y - y;
        if (std::fabs(dx) >= HOLE_MATCH_TOL || std::fabs(dy) >= HOLE_MATCH_TOL) continue;
        const double d = dx * dx + dy * dy;
        if (!found || d < nearest) {
            found = k;
            nearest = d;
            if (d == 0) break;   // none nearer, and the first of the equally near
        }
    }
    return found;
}

// A line that ends a hole: an "E" in it and no digit.
bool IsHoleEndLine(const char* line, size_t length)
{
    const char* end = line + length;
    return std::memchr(line, 'E', length) && std::find_if(line, end, [](char c) { return c >= '0' && c <= '9'; }) == end;
}

void AppendToPickList(int32_t k)
{
    int32_t& c = g_PickList[0];
    if (c + 2 >= PICK_LIST_ENTRIES) return;
    g_PickList[++c] = k;
    g_PickList[c + 1] = g_PickList[1];
}

// Applies the hole collected in g_PickList by its kind and empties the list.
void FinishHole(int32_t kind)
{
    const int32_t ringSize = g_PickList[0] + 1;
    if (kind == HOLE_KIND_TIN_DELETE) CutTinByHole(ringSize);
    else if (kind == HOLE_KIND_AREA_VOLUME) MarkTrianglesInSelectionPolygon(ringSize);
    else MarkLinesInSelectionPolygon(ringSize, 0);
    std::memset(g_PickList, 0, sizeof(int32_t) * static_cast<size_t>(g_PickList[0] + 2));
}

bool IsPointNumber(int32_t v) { return v != TRI_NO_SIDE && TriPoint(v) >= 1 && TriPoint(v) <= g_RndCount; }
int Attr(int32_t v) { return IsPointNumber(v) ? g_RndPoints[TriPoint(v)].attr : 0; }

// Rim lines get flag 1: both ends end hole lines, and the two sides differ.
void MarkRimLines()
{
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        stTriLine& l = g_TriLines[i];
        const bool endsOnHoles = Attr(l.start) == 1 && Attr(l.end) == 1;
        const bool rim = (l.left == TRI_NO_SIDE && Attr(l.right) == 1) || Attr(l.left) + Attr(l.right) == 1;
        l.flag = endsOnHoles && rim ? 1 : 0;
    }
}

void ClearLineFlags()
{
    for (int32_t i = 1; i <= g_TriLineCount; ++i) g_TriLines[i].flag = 0;
}

// How a rim was followed.
enum eRimTrace { RIM_CLOSED, RIM_OPEN, RIM_TOO_LONG };

// Follows the rim lines (flag 1, in `rim`) from line k until the chain comes back
// to its first point; the ring in `ring` (count, points, closing copy). When the
// chain cannot be continued, or grows past what a ring holds, `ring` holds the
// points followed (without count).
eRimTrace TraceRim(const std::vector<int32_t>& rim, int32_t k, std::vector<int32_t>& ring)
{
    stTriLine& first = g_TriLines[k];
    first.flag = 0;
    std::vector<int32_t> chain = {TriPoint(first.start), TriPoint(first.end)};
    while (chain.back() != chain.front()) {
        if (chain.size() >= static_cast<size_t>(BND_LIST_MAX_POINTS)) {
            ring = chain;
            return RIM_TOO_LONG;
        }
        const int32_t p = chain.back(), previous = chain[chain.size() - 2];
        bool found = false;
        for (const int32_t j : rim) {
            stTriLine& l = g_TriLines[j];
            if (l.flag != 1) continue;
            const int32_t s = TriPoint(l.start), e = TriPoint(l.end);
            if (s != p && e != p) continue;
            l.flag = 0;
            const int32_t other = s == p ? e : s;
            if (other != previous) chain.push_back(other);
            found = true;
            break;
        }
        if (!found) {
            ring = chain;
            return RIM_OPEN;
        }
    }
    chain.pop_back();
    const int32_t n = static_cast<int32_t>(chain.size());
    ring.assign(static_cast<size_t>(n) + 2, 0);
    ring[0] = n;
    std::copy(chain.begin(), chain.end(), ring.begin() + 1);
    ring[static_cast<size_t>(n) + 1] = ring[1];
    OrientPolygonCcw(ring.data());
    ring[static_cast<size_t>(n) + 1] = ring[1];
    return RIM_CLOSED;
}

// The rim lines still to follow that join the points of a chain left out,
// directly or through each other, are left out with it: one rim is named once.
void DropRimOf(const std::vector<int32_t>& rim, const std::vector<int32_t>& chain)
{
    std::vector<char> on(static_cast<size_t>(g_RndCount) + 1, 0);
    for (const int32_t p : chain)
        if (p >= 1 && p <= g_RndCount) on[static_cast<size_t>(p)] = 1;
    for (bool more = true; more;) {
        more = false;
        for (const int32_t j : rim) {
            stTriLine& l = g_TriLines[j];
            if (l.flag != 1) continue;
            const int32_t a = TriPoint(l.start), b = TriPoint(l.end);
            if (!on[static_cast<size_t>(a)] && !on[static_cast<size_t>(b)]) continue;
            l.flag = 0;
            on[static_cast<size_t>(a)] = on[static_cast<size_t>(b)] = 1;
            more = true;
        }
    }
}

// The rims left out of a written file, each by the point its chain began at.
std::string LeftOutRimsText(const char* path, const std::vector<std::pair<int32_t, eRimTrace>>& leftOut)
{
    constexpr size_t NAMED_MAX = 10;
    std::string text = StringPrintf("%s\nに次の中抜の縁は書き出していません（ほかの縁は書き出しました）:", ShownFileName(path));
    for (size_t i = 0; i < leftOut.size() && i < NAMED_MAX; ++i) {
        const stRndPoint& p = g_RndPoints[leftOut[i].first];
        std::string name(p.name, strnlen(p.name, sizeof(p.name)));
        if (!name.empty()) name.insert(0, " ");
        text += StringPrintf("\n点 %d%s (%.3f, %.3f) からの縁: %s", static_cast<int>(leftOut[i].first), name.c_str(), p.X,
                             p.Y,
                             leftOut[i].second == RIM_TOO_LONG
                                 ? StringPrintf("%d 点以上あります", static_cast<int>(BND_LIST_MAX_POINTS)).c_str()
                                 : "閉じていません");
    }
    if (leftOut.size() > NAMED_MAX) text += StringPrintf("\nほか %d 個", static_cast<int>(leftOut.size() - NAMED_MAX));
    return text;
}

} // namespace

bool ReadHoleText(FILE* fp, const char* path)
{
    if (!fp) return false;
    ClearPointSelection();
    CHoleSel dialog;
    if (dialog.DoModal() != IDOK) {   // closed without OK: no hole is applied
        std::fclose(fp);
        return false;
    }
    const int32_t kind = dialog.m_Kind;
    // The whole text first: the point of every vertex, HOLE_END for each end of
    // a hole. Nothing is applied unless every line is read and matched.
    std::vector<int32_t> items;
    CLineReader lines(fp);
    const char* line;
    size_t length;
    while (lines.Next(&line, &length)) {
        if (IsBlankLine(line, length)) continue;   // empty lines between vertices or holes are read past
        // A line holding an "E" and no digit ("E", "END") ends the hole; one with
        // digits is a vertex ("4.5E+00,...") and refused when it is a bad one ("1.0E+400").
        double x = 0, y = 0, z = 0;
        int field = 0;
        const eNumberFault fault = ReadCoordinateLine(line, line + length, &x, &y, &z, &field);
        if (fault != NUMBER_OK && IsHoleEndLine(line, length)) {
            items.push_back(HOLE_END);
            continue;
        }
        if (fault != NUMBER_OK) {
            std::fclose(fp);
            ShowFileRefused(path, NumberDamage(lines.LineNumber(), fault));
            return false;
        }
        const int32_t k = FindHolePoint(x, y);
        if (!k) {
            std::fclose(fp);
            CString text;
            text.Format("%s\n%lld 行目: %s", ShownFileName(path), static_cast<long long>(lines.LineNumber()),
                        LoadStringOrEmpty(IDS_HOLE_POINT_NOT_FOUND));
            TinReportMessage(text, MB_OK | MB_ICONERROR);
            return false;
        }
        items.push_back(k);
    }
    std::fclose(fp);
    stFileCheck why = lines.EndDamage();
    if (why.Sound() && items.empty()) why = {FILE_TRUNCATED, 0, NO_COORDINATE_TEXT};
    // A last hole without its "E" whose last line the file ends inside: the text
    // was cut there, and the ring read so far is not the hole.
    if (why.Sound() && items.back() != HOLE_END && !lines.Ended())
        why = {FILE_TRUNCATED, lines.LineNumber(), HOLE_CUT_TEXT};
    if (!why.Sound()) {
        ShowFileRefused(path, why);
        return false;
    }
    for (const int32_t k : items) {
        if (k == HOLE_END) FinishHole(kind);
        else AppendToPickList(k);
    }
    FinishHole(kind);
    ClearPointSelection();
    return true;
}

int WriteHoleText(const char* path)
{
    bool anyHole = false;
    for (int32_t i = 1; i <= g_TriLineCount && !anyHole; ++i) anyHole = g_TriLines[i].start < 0 || g_TriLines[i].end < 0;
    if (!anyHole) {
        ClearLineFlags();
        return HOLE_TEXT_NO_HOLES;
    }
    ResetTinEdgeMarks();
    MarkRimLines();
    // A file chosen to be replaced stays as it was unless the new one is written whole.
    CExportFile out;
    if (!out.Open(path, "wt")) {
        ClearLineFlags();
        return HOLE_TEXT_NOT_WRITTEN;
    }
    FILE* fp = out.Stream();
    ClearPointSelection();

    std::vector<int32_t> rim, ring;
    std::vector<std::pair<int32_t, eRimTrace>> leftOut;
    for (int32_t i = 1; i <= g_TriLineCount; ++i)
        if (g_TriLines[i].flag == 1) rim.push_back(i);
    for (const int32_t k : rim) {
        if (g_TriLines[k].flag != 1) continue;
        const eRimTrace traced = TraceRim(rim, k, ring);
        if (traced != RIM_CLOSED) {
            leftOut.emplace_back(ring.front(), traced);
            DropRimOf(rim, ring);
            continue;
        }
        for (int32_t i = 1; i <= ring[0] + 1; ++i) {
            const stRndPoint& p = g_RndPoints[ring[static_cast<size_t>(i)]];
            std::fprintf(fp, "%s\n", ExactCoordinateLine(p.X, p.Y, p.Z, 3).c_str());
        }
        std::fputs("E\n", fp);
    }
    const bool written = out.Close();
    ClearPointSelection();
    ClearLineFlags();
    if (written && !leftOut.empty()) TinReportMessage(LeftOutRimsText(path, leftOut).c_str(), MB_OK | MB_ICONEXCLAMATION);
    return written ? HOLE_TEXT_WRITTEN : HOLE_TEXT_NOT_WRITTEN;
}
