#include "tin/LineTriangleIndex.h"

#include "app/DataStore.h"

#include <cstdlib>
#include <memory>
#include <new>

namespace {

constexpr int64_t PREFETCH_LINES = 16;   // lines ahead whose start lists are fetched early

// The lines grouped by their start point, each group in line order (a counting
// sort): the lines starting at point p are order[first[p] .. first[p + 1] - 1].
struct StartIndex {
    std::unique_ptr<int64_t[]> first;   // pointCount + 2 entries
    std::unique_ptr<int64_t[]> order;   // lineCount entries

    bool Build(const stTriLine* lines, int64_t lineCount, int64_t pointCount)
    {
        first.reset(new (std::nothrow) int64_t[pointCount + 2]());
        order.reset(new (std::nothrow) int64_t[lineCount > 0 ? lineCount : 1]);
        if (!first || !order) return false;
        for (int64_t i = 1; i <= lineCount; ++i) {
            const int64_t s = std::llabs(lines[i].start);
            if (s >= 1 && s <= pointCount) ++first[s + 1];
        }
        for (int64_t p = 1; p <= pointCount + 1; ++p) first[p] += first[p - 1];
        std::unique_ptr<int64_t[]> next(new (std::nothrow) int64_t[pointCount + 1]);
        if (!next) return false;
        for (int64_t p = 0; p <= pointCount; ++p) next[p] = first[p];
        for (int64_t i = 1; i <= lineCount; ++i) {
            const int64_t s = std::llabs(lines[i].start);
            if (s >= 1 && s <= pointCount) order[next[s]++] = i;
        }
        return true;
    }
};

bool IsPointNumber(int32_t v, int64_t pointCount)
{
    if (v == TRI_NO_SIDE) return false;
    const int64_t a = std::llabs(v);
    return a >= 1 && a <= pointCount;
}

// Line numbers in p's list that run p -> q with the given apex on the right
// (right = true) or on the left; calls f for each until f returns false.
template <class F>
void ForEachLine(const StartIndex& index, const stTriLine* lines, int64_t pointCount, int64_t p, int64_t q,
                 int64_t apex, bool right, F f)
{
    if (p < 1 || p > pointCount) return;
    for (int64_t k = index.first[p]; k < index.first[p + 1]; ++k) {
        const stTriLine& l = lines[index.order[k]];
        const int32_t side = right ? l.right : l.left;
        if (side == TRI_NO_SIDE || std::llabs(l.end) != q || std::llabs(side) != apex) continue;
        if (!f(index.order[k])) return;
    }
}

// 1 + the lines of the same rotation as the triangle of line s -> e with this apex
// on the given side; 0 when the apex is TRI_NO_SIDE or beyond pointCount.
int32_t CountSameRotation(const StartIndex& index, const stTriLine* lines, int64_t pointCount, int64_t s,
                          int64_t e, int32_t apex, bool right)
{
    if (apex == TRI_NO_SIDE || std::llabs(apex) > pointCount) return 0;
    const int64_t a = std::llabs(apex);
    int32_t n = 1;
    auto count = [&](int64_t) {
        ++n;
        return true;
    };
    ForEachLine(index, lines, pointCount, e, a, s, right, count);
    ForEachLine(index, lines, pointCount, a, s, e, right, count);
    return n;
}

} // namespace

int BuildLineTriangleIndex(const stTriLine* lines, int64_t lineCount, int64_t pointCount, int32_t* rightCounts,
                           int32_t* leftCounts, uint8_t* ownerFlags)
{
    if (lineCount < 0) lineCount = 0;
    if (pointCount < 0) pointCount = 0;
    StartIndex index;
    if (!index.Build(lines, lineCount, pointCount)) return 0;

    if (ownerFlags) {
        for (int64_t i = 0; i <= lineCount; ++i) ownerFlags[i] = 0;
        for (int64_t i = 1; i <= lineCount; ++i) {
            // The start lists of lines a little ahead are asked for early, so that
            // their fetches overlap.
            if (i + PREFETCH_LINES <= lineCount) {
                const stTriLine& ahead = lines[i + PREFETCH_LINES];
                for (const int32_t v : {ahead.end, ahead.right}) {
                    const int64_t p = std::llabs(v);
                    if (v != TRI_NO_SIDE && p >= 1 && p <= pointCount) {
                        __builtin_prefetch(&index.first[p]);
                        __builtin_prefetch(&index.order[index.first[p]]);
                    }
                }
            }
            const stTriLine& l = lines[i];
            if (!IsPointNumber(l.start, pointCount) || !IsPointNumber(l.end, pointCount) ||
                !IsPointNumber(l.right, pointCount))
                continue;
            const int64_t s = std::llabs(l.start), e = std::llabs(l.end), r = std::llabs(l.right);
            // The first line E -> R and the first line R -> S of the same rotation.
            int owned = 0;
            ForEachLine(index, lines, pointCount, e, r, s, true, [&](int64_t p) {
                owned += ownerFlags[p];
                return false;
            });
            ForEachLine(index, lines, pointCount, r, s, e, true, [&](int64_t q) {
                owned += ownerFlags[q];
                return false;
            });
            ownerFlags[i] = owned == 0 ? 1 : 0;
        }
    }

    if (rightCounts) rightCounts[0] = 0;
    if (leftCounts) leftCounts[0] = 0;
    for (int64_t i = 1; i <= lineCount && (rightCounts || leftCounts); ++i) {
        const stTriLine& l = lines[i];
        const int64_t s = std::llabs(l.start), e = std::llabs(l.end);
        if (rightCounts) rightCounts[i] = CountSameRotation(index, lines, pointCount, s, e, l.right, true);
        if (leftCounts) leftCounts[i] = CountSameRotation(index, lines, pointCount, s, e, l.left, false);
    }
    return -1;
}
