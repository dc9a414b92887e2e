#pragma once
// Pixel sets as horizontal bands: each band covers rows [y0, y1) with the same
// sorted, disjoint, non-touching x intervals [x0, x1). Bands are sorted, do not
// overlap and two neighbouring bands with equal intervals are merged, so equal
// sets have equal representations. Regions, clip areas and the wide pen's
// outlines are all of this kind. Internal to the drawing module.

#include "platform/base/Win32Types.h"

#include <vector>

namespace gdi {

struct Band {
    int y0 = 0;
    int y1 = 0;
    std::vector<int> xs;   // x0, x1 pairs
    bool operator==(const Band& o) const = default;
};

class RegionData {
public:
    RegionData() = default;
    static RegionData FromRect(int left, int top, int right, int bottom);
    static RegionData FromRect(const RECT& r) { return FromRect(r.left, r.top, r.right, r.bottom); }

    enum class Op { And, Or, Xor, Diff };
    static RegionData Combine(const RegionData& a, const RegionData& b, Op op);

    bool IsEmpty() const { return m_bands.empty(); }
    // NULLREGION, SIMPLEREGION (one rectangle) or COMPLEXREGION.
    int Type() const;
    RECT Box() const;
    bool Contains(int x, int y) const;
    bool IntersectsRect(const RECT& r) const;
    void Offset(int dx, int dy);
    const std::vector<Band>& Bands() const { return m_bands; }
    // Index of the band holding row y, or -1.
    int FindBand(int y) const;
    bool operator==(const RegionData& o) const { return m_bands == o.m_bands; }

    // Appends rows in increasing order: row y with intervals xs (sorted and
    // disjoint; touching ones are joined). Rows skipped are empty.
    void AppendRow(int y, const std::vector<int>& xs);

private:
    void AppendBand(int y0, int y1, std::vector<int> xs);
    std::vector<Band> m_bands;
};

// Merges sorted x0, x1 pairs that overlap or touch into disjoint intervals.
void NormalizeIntervals(std::vector<int>& xs);

}  // namespace gdi
