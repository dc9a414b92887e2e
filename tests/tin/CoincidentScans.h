#pragma once
// Point sets on one plane with several returns at one X, Y, for the TIN tests of
// points at one X, Y: loaded into the document's arrays, and the check that no
// triangle is flat or turned over. Header only.

#include "app/DataStore.h"
#include "platform/base/CString.h"
#include "tests/tin/TinTestData.h"
#include "tin/TinPredicates.h"

#include <cstdint>
#include <string>
#include <vector>

// The ground the lowest return of every pulse lies on.
inline double Ground(double x, double y) { return 10.0 + 0.25 * x - 0.5 * y; }

// A point set: the sites (each on the ground) and, per site, the extra returns
// at its X, Y above it.
struct Scan {
    std::vector<Site> sites;
    std::vector<int> extraReturns;   // per site
};

// The document: the square outline 0..side, then the sites on the ground, then
// every extra return (3 m and more above the ground) at its site's X, Y; heights
// of the outline corners on the ground too. Returns the number of extra returns.
inline int LoadScan(double side, const Scan& scan)
{
    std::vector<Site> all = scan.sites;
    for (size_t i = 0; i < scan.sites.size(); ++i)
        for (int r = 0; r < scan.extraReturns[i]; ++r) all.push_back(scan.sites[i]);
    LoadDocument(SquareOutline(side), all);
    for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].Z = Ground(g_RndPoints[k].X, g_RndPoints[k].Y);
    // The extra returns: above the ground, so that a TIN through one of them is seen.
    const int32_t firstExtra = 4 + static_cast<int32_t>(scan.sites.size()) + 1;
    for (int32_t k = firstExtra; k <= g_RndCount; ++k) g_RndPoints[k].Z += 3.0 + (k % 7);
    return g_RndCount - firstExtra + 1;
}

inline Scan PlainSites(std::vector<Site> sites) { return Scan{sites, std::vector<int>(sites.size(), 0)}; }

// The first line whose right or left apex is not strictly on its side by the
// exact predicate on the stored X, Y, or whose triangle there has a doubled area
// (turning the TIN's way) below minDoubleArea: a triangle without area, or one
// turned over; "" when none.
inline std::string FlatOrTurnedTriangle(double minDoubleArea = 0.0)
{
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        const stTriLine& l = g_TriLines[i];
        const stRndPoint &a = g_RndPoints[l.start], &b = g_RndPoints[l.end];
        for (const int32_t apex : {l.right, l.left}) {
            if (apex <= 0) continue;
            const stRndPoint& c = g_RndPoints[apex];
            const double side = TinOrient(a.X, a.Y, b.X, b.Y, c.X, c.Y);
            const double area = apex == l.right ? -side : side;
            if (area <= 0 || area < minDoubleArea)
                return "line " + std::to_string(i) + " (" + std::to_string(l.start) + " -> " + std::to_string(l.end) +
                       "), apex " + std::to_string(apex);
        }
    }
    return "";
}

// A square with a pair at one X, Y sharing a jitter offset: the way the TIN used to
// stop "失敗しました".
inline void LoadPairs()
{
    Scan s = PlainSites(UniformSites(200, 1, 99, 49));
    s.sites[64] = s.sites[0];
    s.sites[100] = s.sites[1];
    LoadScan(100, s);
    g_RndPoints[4 + 65].Z += 2;   // the later of the first pair is the higher one
}

// The question about LoadPairs: the pair at site 0 differs by 2 m, told with
// the heights at 2 decimals.
inline std::string LeftOutText()
{
    return StringPrintf(reinterpret_cast<const char*>(
                            u8"他の点と X, Y が同じ点が 2 点あります (例: 点 5 と点 69)。\n"
                            u8"三角網には X, Y ごとに 1 点しか使えません。\n"
                            u8"X, Y が同じで標高の違う位置が 1 か所あります (最大の差 2.00 m)。\n"
                            u8"例: 点 5 の標高 %.2f と点 69 の標高 %.2f\n\n"
                            u8"重複点チェックを実行する場合は「はい」\n"
                            u8"X, Y ごとに標高の最も低い点で三角網を作成する場合は「いいえ」\n"
                            u8"計算しない場合は「キャンセル」を選択してください。"),
                        g_RndPoints[5].Z, g_RndPoints[69].Z);
}
