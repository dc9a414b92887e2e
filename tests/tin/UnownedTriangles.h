#pragma once
// Triangles planted in the document's TIN so that all three of their lines see
// them from the left (owned by no line), as a faulty merge leaves them, for the
// tests of the bad-triangle check and the orientation repair. Header only.

#include "app/DataStore.h"
#include "tests/tin/TinTestData.h"
#include "tin/LineTriangleIndex.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

inline void Reverse(stTriLine& l) { l = stTriLine{l.end, l.start, l.right, l.left, l.flag}; }

// The lines of triangle t (sorted point numbers) that name it on either side.
inline std::vector<int32_t> LinesOf(const std::array<int32_t, 3>& t)
{
    std::vector<int32_t> found;
    auto in = [&](int32_t k) { return std::find(t.begin(), t.end(), TriPoint(k)) != t.end(); };
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        const stTriLine& l = g_TriLines[i];
        if (in(l.start) && in(l.end) && ((l.right != TRI_NO_SIDE && in(l.right)) || (l.left != TRI_NO_SIDE && in(l.left))))
            found.push_back(i);
    }
    return found;
}

// Turns the lines that see an inner triangle on their right round, so that all
// three see it on their left, choosing a triangle whose lines share nothing with
// the lines in `used` and of which one line the repair can turn back (its right
// triangle described by two lines). Returns its three lines.
inline std::vector<int32_t> PlantUnownedTriangle(std::vector<int32_t>& used)
{
    std::vector<int32_t> right(static_cast<size_t>(g_TriLineCount) + 1), left(right.size());
    for (const auto& t : TriangleSet()) {
        const std::vector<int32_t> lines = LinesOf(t);
        if (lines.size() != 3) continue;
        bool usable = true;
        for (const int32_t i : lines) {
            const stTriLine& l = g_TriLines[i];
            usable = usable && l.left != TRI_NO_SIDE;
            for (const int32_t u : used)
                for (const int32_t k : {g_TriLines[u].start, g_TriLines[u].end})
                    usable = usable && std::find(t.begin(), t.end(), TriPoint(k)) == t.end();
        }
        if (!usable) continue;
        const std::vector<stTriLine> saved = LineRecords();
        for (const int32_t i : lines) {
            const stTriLine& l = g_TriLines[i];
            if (std::find(t.begin(), t.end(), l.right) != t.end() && l.right != l.start && l.right != l.end)
                Reverse(g_TriLines[i]);
        }
        BuildLineTriangleIndex(g_TriLines, g_TriLineCount, g_RndCount, right.data(), left.data(), nullptr);
        bool repairable = false;
        for (const int32_t i : lines) repairable = repairable || (left[i] > 2 && right[i] > 1);
        if (repairable && left[lines[0]] == 3) {
            used.insert(used.end(), lines.begin(), lines.end());
            return lines;
        }
        std::copy(saved.begin(), saved.end(), g_TriLines + 1);
    }
    return {};
}
