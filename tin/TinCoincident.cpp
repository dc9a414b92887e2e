// Points of a TIN run at one place: the pairs, the places they join into with
// their keepers, and the search over all points of a run.

#include "tin/TinCoincident.h"

#include "app/TextHelpers.h"
#include "platform/base/CString.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace {

constexpr char TEXT_HEIGHT_EXAMPLE[] = "例: 点 %d%s の標高 %.*f と点 %d%s の標高 %.*f\n";
// Closes the bracket its head opens.
constexpr char TEXT_PLACE_EXAMPLE[] = "例: X %.3f Y %.3f の %.*f%s と %.*f%s)";

// " (name)" of a point with a name, else "".
std::string NameNote(const stRndPoint& p)
{
    const std::string name(p.name, strnlen(p.name, RND_NAME_BYTES));
    return name.empty() ? std::string() : " (" + name + ")";
}

} // namespace

void FindSamePlacePairs(const stRndPoint* points, std::vector<int32_t>* among, TinPointPairs* pairs, double within)
{
    // Squares of this side hold the pairs' search: a point's partners lie in its
    // square or in the eight around it.
    const double square = 2 * within;
    auto squareOf = [square](double v) { return static_cast<int64_t>(std::floor(v / square)); };
    auto samePlace = [within](const stRndPoint& a, const stRndPoint& b) {   // TinSamePlace at `within`
        return a.X - b.X <= within && b.X - a.X <= within && a.Y - b.Y <= within && b.Y - a.Y <= within;
    };
    std::vector<int32_t>& s = *among;
    // Equal X, Y first: each run of them chained to its first point, which alone
    // goes on to the search by squares.
    std::sort(s.begin(), s.end(), [points](int32_t a, int32_t b) {
        const stRndPoint &p = points[a], &q = points[b];
        if (p.X != q.X) return p.X < q.X;
        if (p.Y != q.Y) return p.Y < q.Y;
        return a < b;
    });
    std::vector<int32_t> firsts;
    for (size_t i = 0; i < s.size();) {
        size_t end = i + 1;
        while (end < s.size() && points[s[end]].X == points[s[i]].X && points[s[end]].Y == points[s[i]].Y) {
            pairs->emplace_back(s[i], s[end]);
            ++end;
        }
        firsts.push_back(s[i]);
        i = end;
    }
    struct Entry {
        int64_t sx, sy;
        int32_t k;
    };
    std::vector<Entry> e;
    e.reserve(firsts.size());
    for (const int32_t k : firsts) {
        const double x = points[k].X, y = points[k].Y;
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e15 || std::fabs(y) > 1e15) continue;
        e.push_back({squareOf(x), squareOf(y), k});
    }
    auto before = [](const Entry& a, const Entry& b) {
        return a.sx != b.sx ? a.sx < b.sx : (a.sy != b.sy ? a.sy < b.sy : a.k < b.k);
    };
    std::sort(e.begin(), e.end(), before);
    // Each pair once: the partners in the same square after the point, and those
    // in the squares that follow it in the order (the one above, and the three
    // of the next column). Only a pair that joins two places not yet joined is
    // kept (the places are all the pairs are for), so that thousands of points a
    // hair apart in one square give as many pairs, not millions.
    std::vector<size_t> root(e.size());
    std::iota(root.begin(), root.end(), size_t{0});
    auto find = [&root](size_t i) {
        while (root[i] != i) i = root[i] = root[root[i]];
        return i;
    };
    auto join = [&](size_t i, size_t j) {
        const size_t ri = find(i), rj = find(j);
        if (ri == rj || !samePlace(points[e[i].k], points[e[j].k])) return;
        root[std::max(ri, rj)] = std::min(ri, rj);
        pairs->emplace_back(e[i].k, e[j].k);
    };
    const int64_t next[4][2] = {{0, 1}, {1, -1}, {1, 0}, {1, 1}};
    for (size_t i = 0; i < e.size(); ++i) {
        for (size_t j = i + 1; j < e.size() && e[j].sx == e[i].sx && e[j].sy == e[i].sy; ++j) join(i, j);
        for (const auto& d : next) {
            const Entry key{e[i].sx + d[0], e[i].sy + d[1], 0};
            for (auto it = std::lower_bound(e.begin(), e.end(), key, before);
                 it != e.end() && it->sx == key.sx && it->sy == key.sy; ++it)
                join(i, static_cast<size_t>(it - e.begin()));
        }
    }
}

double TinHeightStep(int32_t decimals) { return std::pow(10.0, -static_cast<double>(decimals)); }

void SettleSamePlaces(const stRndPoint* points, const TinPointPairs& pairs, const std::vector<uint8_t>& onOutline,
                      double heightStep, std::vector<int32_t>* leftOut, stTinCoincidence* about)
{
    leftOut->clear();
    *about = {};
    if (pairs.empty()) return;
    // The points of the pairs, and a root per point (union by the smaller index).
    std::vector<int32_t> ids;
    ids.reserve(2 * pairs.size());
    for (const auto& [a, b] : pairs) {
        ids.push_back(a);
        ids.push_back(b);
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    auto index = [&ids](int32_t k) {
        return static_cast<size_t>(std::lower_bound(ids.begin(), ids.end(), k) - ids.begin());
    };
    std::vector<size_t> root(ids.size());
    std::iota(root.begin(), root.end(), size_t{0});
    auto find = [&root](size_t i) {
        while (root[i] != i) i = root[i] = root[root[i]];
        return i;
    };
    for (const auto& [a, b] : pairs) {
        const size_t ra = find(index(a)), rb = find(index(b));
        if (ra != rb) root[std::max(ra, rb)] = std::min(ra, rb);
    }
    auto outline = [&](int32_t k) { return onOutline[static_cast<size_t>(k)] != 0; };
    std::vector<int32_t> keeper(ids.size(), 0);
    for (size_t i = 0; i < ids.size(); ++i) {
        const size_t r = find(i);
        const int32_t k = ids[i];
        if (keeper[r] == 0 || TinKeepsFirst(points[k], k, outline(k), points[keeper[r]], keeper[r], outline(keeper[r])))
            keeper[r] = k;
    }
    std::vector<uint8_t> outlineAbove(ids.size(), 0);   // by root
    for (size_t i = 0; i < ids.size(); ++i) {
        const size_t r = find(i);
        const int32_t k = ids[i], kept = keeper[r];
        if (k == kept || outline(k)) continue;
        leftOut->push_back(k);   // ascending: ids are
        if (about->example == 0) {
            about->example = k;
            about->keptAt = kept;
        }
        if (outline(kept) && points[k].Z < points[kept].Z && !outlineAbove[r]) {
            outlineAbove[r] = 1;
            ++about->outlineAbove;
        }
    }
    about->leftOut = static_cast<int32_t>(leftOut->size());
    // Heights at each place: its lowest and highest point (the smaller number on a
    // tie), told when they differ by what shows at the decimals.
    std::vector<int32_t> low(ids.size(), 0), high(ids.size(), 0);
    for (size_t i = 0; i < ids.size(); ++i) {
        const size_t r = find(i);
        const int32_t k = ids[i];
        if (low[r] == 0 || points[k].Z < points[low[r]].Z) low[r] = k;
        if (high[r] == 0 || points[k].Z > points[high[r]].Z) high[r] = k;
    }
    for (size_t i = 0; i < ids.size(); ++i) {   // ascending: a place at its smallest number first
        if (find(i) != i) continue;
        const double rise = points[high[i]].Z - points[low[i]].Z;
        if (!(rise >= heightStep / 2)) continue;
        if (about->heightPlaces++ == 0) {
            about->lowAt = low[i];
            about->highAt = high[i];
        }
        about->largestRise = std::max(about->largestRise, rise);
    }
}

std::vector<int32_t> FindCoincidentPoints(const stRndPoint* points, int32_t count,
                                          const std::vector<uint8_t>& onOutline, double minX, double maxX, double minY,
                                          double maxY, double heightStep, stTinCoincidence* about)
{
    std::vector<int32_t> taken;
    for (int32_t k = 1; k <= count; ++k) {
        const stRndPoint& p = points[k];
        const bool outline = onOutline[static_cast<size_t>(k)] != 0;
        if (!outline && (p.flag2 != 0 || p.flag1 != 0)) continue;
        if (!(p.X >= minX && p.X < maxX && p.Y >= minY && p.Y < maxY)) continue;
        taken.push_back(k);
    }
    TinPointPairs pairs;
    FindSamePlacePairs(points, &taken, &pairs);
    std::vector<int32_t> leftOut;
    SettleSamePlaces(points, pairs, onOutline, heightStep, &leftOut, about);
    return leftOut;
}

stTinCoincidence SamePlaceHeights(const stRndPoint* points, int32_t count, double within, double heightStep)
{
    std::vector<int32_t> among;
    for (int32_t k = 1; k <= count; ++k)
        if (points[k].flag1 == 0) among.push_back(k);
    TinPointPairs pairs;
    FindSamePlacePairs(points, &among, &pairs, within);
    std::vector<int32_t> merged;
    stTinCoincidence about;
    SettleSamePlaces(points, pairs, std::vector<uint8_t>(static_cast<size_t>(std::max(count, 0)) + 1, 0), heightStep,
                     &merged, &about);
    return about;
}

std::string SamePlaceHeightsNote(const stRndPoint* points, const stTinCoincidence& about, int32_t decimals,
                                 const char* head, SamePlaceExample example)
{
    if (about.heightPlaces == 0) return std::string();
    const int d = decimals;
    CString places(std::to_string(about.heightPlaces).c_str());
    FormatWithSeparators(places);
    const stRndPoint &low = points[about.lowAt], &high = points[about.highAt];
    const std::string told = StringPrintf(head, static_cast<const char*>(places), d, about.largestRise);
    if (example == SamePlaceExample::BY_PLACE)
        return told + StringPrintf(TEXT_PLACE_EXAMPLE, low.X, low.Y, d, low.Z, NameNote(low).c_str(), d, high.Z,
                                   NameNote(high).c_str());
    return told + StringPrintf(TEXT_HEIGHT_EXAMPLE, about.lowAt, NameNote(low).c_str(), d, low.Z, about.highAt,
                               NameNote(high).c_str(), d, high.Z);
}

std::string MergeHeightsNote(const stRndPoint* points, int32_t count, double distance, int32_t decimals,
                             const char* head, SamePlaceExample example)
{
    const stTinCoincidence about =
        SamePlaceHeights(points, count, std::min(distance, SHOTS_ONE_PLACE), TinHeightStep(decimals));
    return SamePlaceHeightsNote(points, about, decimals, head, example);
}

std::vector<uint8_t> OutlineMembers(int32_t count, const int32_t* outline)
{
    std::vector<uint8_t> on(static_cast<size_t>(count) + 1, 0);
    for (int32_t i = 1; i <= outline[0]; ++i)
        if (outline[i] >= 1 && outline[i] <= count) on[static_cast<size_t>(outline[i])] = 1;
    return on;
}
