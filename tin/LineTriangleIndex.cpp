#include "tin/LineTriangleIndex.h"

#include "app/DataStore.h"
#include "tin/TinThreads.h"
#include "tin/WorkBlock.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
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

// ---- Owner flags by the lowest corner ---------------------------------------

// The owner rule, worked out: call the lines whose (start, end, right apex) are a
// rotation of one another a class. The lowest-numbered line of a class owns its
// triangle, and so does every other line of the same rotation as that one (a
// repeated record); the lines of the other two rotations own nothing. When all
// three corners are one point the rotations coincide, and only the lowest line
// owns. So the lines are grouped under their class's lowest corner, in buckets of
// neighbouring corners (few enough for their write positions to stay in the
// cache), and each bucket is settled on its own.

constexpr uint32_t ROTATION_BITS = 2;
constexpr uint32_t STEP_MASK = (1u << ROTATION_BITS) - 1;
// At most 2^14 buckets of wide entries (1 + bucket fits 16 bits), so that a bucket
// of a large TIN stays small enough for the class tables; of packed ones (smaller
// TINs) at most 2^12: their counts and write positions stay in the nearest cache.
constexpr int OWNER_BUCKET_BITS = 14;
constexpr int OWNER_PACKED_BUCKET_BITS = 12;
constexpr size_t OWNER_TABLE_SLOTS = 1 << 17;  // class table of a thread, at most
constexpr size_t OWNER_TABLE_MIN_SLOTS = 1 << 8; // and in the kept entries' room, at least
constexpr int64_t SETTLE_BUCKETS = 16;          // buckets a thread settles at a time

// A line's right triangle: its lowest corner, the other two corners in the order
// of the line's rotation that starts there, and the line number with the rotation
// step that leads from the line's own order to that one.
struct CornerEntry {
    uint32_t low, second, third;
    uint32_t lineAndStep;    // line << ROTATION_BITS | step
};
static_assert(sizeof(CornerEntry) == 16);

bool EntryBefore(const CornerEntry& x, const CornerEntry& y)
{
    if (x.low != y.low) return x.low < y.low;
    if (x.second != y.second) return x.second < y.second;
    if (x.third != y.third) return x.third < y.third;
    return x.lineAndStep < y.lineAndStep;
}

// The magnitudes of a line's start, end and right apex (hole marks read through).
struct LineCorners {
    uint32_t s, e, r;
};

uint32_t Magnitude(int32_t v)
{
    const uint32_t sign = static_cast<uint32_t>(v >> 31);
    return (static_cast<uint32_t>(v) ^ sign) - sign;
}

LineCorners CornersOf(const stTriLine& l)
{
    return LineCorners{Magnitude(l.start), Magnitude(l.end), Magnitude(l.right)};
}

// Tests of point numbers for one count of points: magnitudes 1 .. points (v - 1
// below points, as unsigned). TRI_NO_SIDE is no point number; its magnitude lies
// beyond any real count of points, and only a count that reaches it needs the
// fields compared with it.
struct PointTest {
    uint32_t points;
    bool noSideInRange;

    explicit PointTest(int64_t pointCount)
        : points(static_cast<uint32_t>(std::min<int64_t>(pointCount, UINT32_MAX))),
          noSideInRange(pointCount >= -static_cast<int64_t>(TRI_NO_SIDE))
    {
    }
    bool Point(int32_t field, uint32_t magnitude) const
    {
        return (magnitude - 1 < points) & (!noSideInRange | (field != TRI_NO_SIDE));
    }
    // Start, end and right apex all point numbers (without branches: most lines
    // pass, and the few that do not should not hold up the lines after them).
    bool RightTriangle(const stTriLine& l, const LineCorners& c) const
    {
        const bool inRange = std::max(c.s - 1, std::max(c.e - 1, c.r - 1)) < points;
        return inRange &
               (!noSideInRange | ((l.start != TRI_NO_SIDE) & (l.end != TRI_NO_SIDE) & (l.right != TRI_NO_SIDE)));
    }
};

uint32_t LowestCorner(uint32_t s, uint32_t e, uint32_t r) { return std::min(s, std::min(e, r)); }

// The rotation of (s, e, r) that is the least as a triple, as the entry of line.
// Three different corners (nearly always) need only the lowest one, found by
// selection (the rotation is as random as the numbering of the points, so a
// branch on it would often be mispredicted); a repeated corner takes the
// comparison of whole triples.
[[gnu::always_inline]] inline CornerEntry LowestRotation(uint32_t s, uint32_t e, uint32_t r, int64_t line)
{
    const auto lineBits = static_cast<uint32_t>(line) << ROTATION_BITS;
    if ((s == e) | (e == r) | (r == s)) [[unlikely]] {
        const uint32_t corners[5] = {s, e, r, s, e};
        auto lessThan = [&](uint32_t k, uint32_t than) {
            for (int i = 0; i < 3; ++i)
                if (corners[k + i] != corners[than + i]) return corners[k + i] < corners[than + i];
            return false;
        };
        uint32_t step = 0;
        if (lessThan(1, step)) step = 1;
        if (lessThan(2, step)) step = 2;
        return CornerEntry{corners[step], corners[step + 1], corners[step + 2], lineBits | step};
    }
    // Steps 0, 1, 2: (s, e, r), (e, r, s), (r, s, e); chosen by masks, which the
    // compiler keeps free of branches.
    const uint32_t eFirst = e < s, eMask = 0u - eFirst;
    const uint32_t lowOfTwo = s ^ ((s ^ e) & eMask);
    const uint32_t rFirst = r < lowOfTwo, rMask = 0u - rFirst;
    const uint32_t secondOfTwo = e ^ ((e ^ r) & eMask), thirdOfTwo = r ^ ((r ^ s) & eMask);
    return CornerEntry{lowOfTwo ^ ((lowOfTwo ^ r) & rMask), secondOfTwo ^ ((secondOfTwo ^ s) & rMask),
                       thirdOfTwo ^ ((thirdOfTwo ^ e) & rMask), lineBits | (rFirst << 1 | (eFirst & ~rFirst))};
}

// Whether entry x of bucket owns, given the line and step of the lowest line of
// its class. Another line of the same rotation is a repeated record (rare): it
// owns too unless the three corners are one point. The only branch is on that
// rare case (whether the steps agree is as random as the numbering).
template <class Form>
bool Owns(Form form, const typename Form::Entry& x, uint32_t bucket, uint32_t lowest)
{
    const uint32_t lineAndStep = form.LineAndStep(x);
    const bool sameStep = (lowest & STEP_MASK) == (lineAndStep & STEP_MASK);
    if (sameStep & (lowest != lineAndStep)) [[unlikely]] return !form.OnePoint(x, bucket);
    return sameStep;
}

uint32_t ClassHash(const CornerEntry& x)
{
    return (x.low * 0x9E3779B1u) ^ (x.second * 0x85EBCA77u) ^ (x.third * 0xC2B2AE3Du);
}

// The entries of the buckets in one of two forms. Wide: the corners and the line
// as they are, 16 bytes.
struct WideEntries {
    using Entry = CornerEntry;
    static constexpr bool KEPT = false;   // made again from the lines when grouped

    Entry Make(const CornerEntry& x) const { return x; }
    bool SameClass(const Entry& x, const Entry& y) const
    {
        return (x.low == y.low) & (x.second == y.second) & (x.third == y.third);
    }
    uint32_t Slot(const Entry& x, int bits) const { return ClassHash(x) >> (32 - bits); }
    uint32_t LineAndStep(const Entry& x) const { return x.lineAndStep; }
    bool OnePoint(const Entry& x, uint32_t) const { return (x.second == x.low) & (x.third == x.low); }
    bool Before(const Entry& x, const Entry& y) const { return EntryBefore(x, y); }
};

// Packed, when the numbers of points and lines allow (smaller TINs): one 64-bit
// number of, from the highest bits down, the lowest corner's bits below those its
// bucket fixes, the other two corners, and the line with its step. Entries of one
// class have the same bits above the line, and the numbers sort as wide entries
// do. Half the bytes, so each entry is made once, while the lines are counted,
// and kept by line for the grouping (which then only moves numbers).
struct PackedEntries {
    using Entry = uint64_t;
    static constexpr bool KEPT = true;    // made once, kept by line until grouped
    int shift = 0;       // bits of the lowest corner below its bucket
    int pointBits = 0;   // bits of a point number
    int lineBits = 0;    // bits of a line and its step

    // Whether the three fields fit below the highest bit (so that no shift of
    // an entry reaches 64).
    bool Fits() const { return shift + 2 * pointBits + lineBits < 64; }
    Entry Make(const CornerEntry& x) const
    {
        const uint64_t lowBits = x.low & ((uint64_t{1} << shift) - 1);
        return (((lowBits << pointBits | x.second) << pointBits | x.third) << lineBits) | x.lineAndStep;
    }
    bool SameClass(Entry x, Entry y) const { return (x >> lineBits) == (y >> lineBits); }
    uint32_t Slot(Entry x, int bits) const
    {
        return static_cast<uint32_t>(((x >> lineBits) * 0x9E3779B97F4A7C15u) >> (64 - bits));
    }
    uint32_t LineAndStep(Entry x) const { return static_cast<uint32_t>(x & ((uint64_t{1} << lineBits) - 1)); }
    bool OnePoint(Entry x, uint32_t bucket) const
    {
        const uint64_t pointMask = (uint64_t{1} << pointBits) - 1;
        const uint64_t third = (x >> lineBits) & pointMask;
        const uint64_t second = (x >> (lineBits + pointBits)) & pointMask;
        const uint64_t low = uint64_t{bucket} << shift | x >> (lineBits + 2 * pointBits);
        return (second == low) & (third == low);
    }
    bool Before(Entry x, Entry y) const { return x < y; }
};

// Bits of the numbers up to v (v >= 0).
int BitsOf(int64_t v) { return static_cast<int>(std::bit_width(static_cast<uint64_t>(v))); }

// The work memory of FindTriangleOwners, carved from one block.
struct OwnerWork {
    size_t bytes = 0;
    int shift = 0;                  // bucket of corner p: p >> shift
    int64_t buckets = 0;
    PackedEntries packing;
    bool packed = false;
    void* entries = nullptr;        // by bucket, packed or wide
    uint64_t* kept = nullptr;       // packed: by line
    uint16_t* lineBuckets = nullptr; // per line: 1 + bucket of its entry, 0 for none
    int parts = 1;
    uint32_t* counts = nullptr;     // per part and bucket: entries, then the next write position
    uint32_t* bucketStart = nullptr;
    uint32_t* tables = nullptr;     // per thread: tableSlots slots
    size_t tableSlots = OWNER_TABLE_SLOTS;

    OwnerWork(int64_t lineCount, int64_t pointCount, int threads, uint8_t* base)
    {
        const int pointBits = BitsOf(pointCount);
        packing = PackedEntries{std::max(0, pointBits - OWNER_PACKED_BUCKET_BITS), pointBits,
                                BitsOf(lineCount) + static_cast<int>(ROTATION_BITS)};
        packed = packing.Fits();
        shift = packed ? packing.shift : std::max(0, pointBits - OWNER_BUCKET_BITS);
        buckets = (pointCount >> shift) + 1;
        parts = TinPassParts(threads);
        CWorkCarver c(base);
        entries = c.Take<uint8_t>((static_cast<size_t>(lineCount) + 1) *
                                  (packed ? sizeof(PackedEntries::Entry) : sizeof(WideEntries::Entry)));
        if (packed) kept = c.Take<uint64_t>(static_cast<size_t>(lineCount) + 1);
        lineBuckets = c.Take<uint16_t>(static_cast<size_t>(lineCount) + 1);
        counts = c.Take<uint32_t>(static_cast<size_t>(parts) * static_cast<size_t>(buckets));
        bucketStart = c.Take<uint32_t>(static_cast<size_t>(buckets) + 1);
        // The class tables are needed only once the kept entries are grouped:
        // packed, they take the kept entries' room, as large as it allows (a
        // bucket too large for its table is sorted instead, with the same result).
        const size_t keptSlots = packed ? (static_cast<size_t>(lineCount) + 1) * sizeof(uint64_t) /
                                              (static_cast<size_t>(threads) * sizeof(uint32_t))
                                        : 0;
        if (keptSlots >= OWNER_TABLE_MIN_SLOTS) {
            tableSlots = std::bit_floor(std::min(keptSlots, OWNER_TABLE_SLOTS));
            tables = reinterpret_cast<uint32_t*>(kept);
        } else {
            tables = c.Take<uint32_t>(static_cast<size_t>(threads) * tableSlots);
        }
        bytes = c.Used();
    }
    uint32_t* Counts(int part) const { return counts + static_cast<size_t>(part) * static_cast<size_t>(buckets); }
};

// Settles sorted entries: each class a run, its first entry the lowest line. The
// owner flags start as 1 for every entry; those that do not own are cleared.
template <class Form>
void SettleSorted(Form form, typename Form::Entry* first, typename Form::Entry* last, uint32_t bucket,
                  uint8_t* ownerFlags)
{
    using Entry = typename Form::Entry;
    std::sort(first, last, [&](const Entry& x, const Entry& y) { return form.Before(x, y); });
    for (const Entry* run = first; run != last;) {
        const Entry* end = run + 1;
        while (end != last && form.SameClass(*end, *run)) ++end;
        const uint32_t lowest = form.LineAndStep(*run);
        for (const Entry* x = run + 1; x != end; ++x)
            if (!Owns(form, *x, bucket, lowest)) ownerFlags[form.LineAndStep(*x) >> ROTATION_BITS] = 0;
        run = end;
    }
}

// Settles the n entries of a bucket. They are in line order, so the first entry
// of a class met is the class's lowest line: one pass through a table of the
// classes met (open addressing, at least four times as many slots as entries,
// each 1 + the place of its class's first entry, 0 for none) settles them all.
// Every entry writes its flag, the first of a class too (it owns), so that the
// only branch is the rare step past a slot of another class. A bucket too large
// for the table is sorted instead.
template <class Form>
void SettleBucket(Form form, typename Form::Entry* first, uint32_t n, uint32_t bucket, uint32_t* table,
                  size_t tableSlots, uint8_t* ownerFlags)
{
    if (n < 2) return;
    if (4 * size_t{n} > tableSlots) {
        SettleSorted(form, first, first + n, bucket, ownerFlags);
        return;
    }
    int bits = 2;
    while ((uint32_t{1} << bits) < 4 * n) ++bits;
    const uint32_t mask = (1u << bits) - 1;
    std::memset(table, 0, (size_t{mask} + 1) * sizeof(uint32_t));
    for (uint32_t k = 0; k < n; ++k) {
        uint32_t at = form.Slot(first[k], bits);
        // An empty slot has x compared with itself.
        uint32_t held = table[at];
        while (!form.SameClass(first[(held != 0 ? held : k + 1) - 1], first[k])) {
            at = (at + 1) & mask;
            held = table[at];
        }
        held = held != 0 ? held : k + 1;
        table[at] = held;
        ownerFlags[form.LineAndStep(first[k]) >> ROTATION_BITS] =
            Owns(form, first[k], bucket, form.LineAndStep(first[held - 1]));
    }
}

// FindTriangleOwners in the given form of entries, as passes of the walker's
// team.
template <class Form>
void FindOwners(CTinTeamPasses::Walker& walk, Form form, const OwnerWork& w, const stTriLine* lines,
                int64_t lineCount, int64_t pointCount, uint8_t* ownerFlags, uint8_t* endMarks)
{
    using Entry = typename Form::Entry;
    const PointTest test(pointCount);
    walk.Share(w.parts, [&](int64_t part) {
        // Locals: the byte stores below could otherwise alias what the loop reads.
        const PointTest points = test;
        const Form f = form;
        const int shift = w.shift;
        uint16_t* lineBuckets = w.lineBuckets;
        uint64_t* kept = w.kept;
        uint32_t* counts = w.Counts(static_cast<int>(part));
        std::fill(counts, counts + w.buckets, 0u);
        int64_t first = 0, last = 0;
        TinPartLines(static_cast<int>(part), w.parts, lineCount, &first, &last);
        for (int64_t i = first; i <= last; ++i) {
            const stTriLine& l = lines[i];
            const LineCorners c = CornersOf(l);
            const bool valid = points.RightTriangle(l, c);
            ownerFlags[i] = valid;
            uint32_t low;
            if constexpr (Form::KEPT) {
                const CornerEntry x = LowestRotation(c.s, c.e, c.r, i);
                kept[i] = f.Make(x);
                low = x.low;
            } else {
                low = LowestCorner(c.s, c.e, c.r);
            }
            const uint32_t bucket = low >> shift;
            lineBuckets[i] = static_cast<uint16_t>(valid ? bucket + 1 : 0);
            if (valid) ++counts[bucket];
            if (!endMarks) continue;
            // Several parts may mark one point: the same byte, written alike.
            if (points.Point(l.start, c.s)) __atomic_store_n(&endMarks[c.s], uint8_t{1}, __ATOMIC_RELAXED);
            if (points.Point(l.end, c.e)) __atomic_store_n(&endMarks[c.e], uint8_t{1}, __ATOMIC_RELAXED);
        }
    });
    // The threads' tables side by side, each as large as the largest bucket needs:
    // the memory touched stays together (on a first run it is memory the system
    // has to supply, by whole large pages).
    const auto tableStride = static_cast<size_t>(walk.Once([&] {
        uint32_t at = 0, largest = 0;
        for (int64_t b = 0; b < w.buckets; ++b) {
            w.bucketStart[b] = at;
            for (int part = 0; part < w.parts; ++part) {
                uint32_t& n = w.Counts(part)[b];
                const uint32_t here = n;
                n = at;
                at += here;
            }
            largest = std::max(largest, at - w.bucketStart[b]);
        }
        w.bucketStart[w.buckets] = at;
        size_t stride = 4;
        while (stride < 4 * size_t{largest} && stride < w.tableSlots) stride *= 2;
        return static_cast<int64_t>(stride);
    }));
    walk.Share(w.parts, [&](int64_t part) {
        const Form f = form;
        const uint16_t* lineBuckets = w.lineBuckets;
        const uint64_t* kept = w.kept;
        auto* entries = static_cast<Entry*>(w.entries);
        uint32_t* next = w.Counts(static_cast<int>(part));
        int64_t first = 0, last = 0;
        TinPartLines(static_cast<int>(part), w.parts, lineCount, &first, &last);
        for (int64_t i = first; i <= last; ++i) {
            const uint32_t bucket = lineBuckets[i];
            if (bucket == 0) continue;
            if constexpr (Form::KEPT) {
                entries[next[bucket - 1]++] = kept[i];
            } else {
                const LineCorners c = CornersOf(lines[i]);
                entries[next[bucket - 1]++] = f.Make(LowestRotation(c.s, c.e, c.r, i));
            }
        }
    });
    uint32_t* table = w.tables + static_cast<size_t>(omp_get_thread_num()) * tableStride;
    walk.Share((w.buckets + SETTLE_BUCKETS - 1) / SETTLE_BUCKETS, [&](int64_t item) {
        auto* entries = static_cast<Entry*>(w.entries);
        const int64_t end = std::min(w.buckets, (item + 1) * SETTLE_BUCKETS);
        for (int64_t b = item * SETTLE_BUCKETS; b < end; ++b) {
            SettleBucket(form, entries + w.bucketStart[b], w.bucketStart[b + 1] - w.bucketStart[b],
                         static_cast<uint32_t>(b), table, w.tableSlots, ownerFlags);
        }
    });
}

} // namespace

int BuildLineTriangleIndex(const stTriLine* lines, int64_t lineCount, int64_t pointCount, int32_t* rightCounts,
                           int32_t* leftCounts, uint8_t* ownerFlags, const stTinPassTick& tick)
{
    if (lineCount < 0) lineCount = 0;
    if (pointCount < 0) pointCount = 0;
    if (ownerFlags && lineCount <= TRI_OWNER_MAX_LINES) {
        const int threads = TinPassThreads(lineCount);
        const size_t bytes = TriangleOwnerWorkBytes(lineCount, pointCount, threads);
        CWorkBlock<uint8_t> work(LargePageBlockBytes(bytes));
        if (!work) return 0;
        FindTriangleOwners(lines, lineCount, pointCount, ownerFlags, nullptr, threads,
                           LargePageStart(work.Data(), bytes), tick);
        ownerFlags = nullptr;
    }
    if (!ownerFlags && !rightCounts && !leftCounts) return -1;
    StartIndex index;
    if (!index.Build(lines, lineCount, pointCount)) return 0;

    // Line by line through the start lists, for more lines than the grouping takes.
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

size_t TriangleOwnerWorkBytes(int64_t lineCount, int64_t pointCount, int threads)
{
    return OwnerWork(std::max<int64_t>(lineCount, 0), std::max<int64_t>(pointCount, 0), threads, nullptr).bytes;
}

// 1. Per part of the lines: the entries counted by bucket (packed ones made and
//    kept by line); the owner flag of each line set when the line has a right
//    triangle; the ends marked.
// 2. Write positions: bucket by bucket, the parts' entries in part order.
// 3. Per part: the entries written to their buckets (packed: the kept ones moved).
// 4. The buckets settled, on any thread (a line is in one bucket only, and the
//    result of a bucket does not depend on the order of its entries).
void FindTriangleOwners(const stTriLine* lines, int64_t lineCount, int64_t pointCount, uint8_t* ownerFlags,
                        uint8_t* endMarks, int threads, void* work, const stTinPassTick& tick)
{
    CTinTeamPasses passes(tick);
#pragma omp parallel num_threads(std::max(threads, 1))
    {
        CTinTeamPasses::Walker walk(passes);
        FindTriangleOwners(walk, lines, lineCount, pointCount, ownerFlags, endMarks, threads, work);
    }
}

void FindTriangleOwners(CTinTeamPasses::Walker& walk, const stTriLine* lines, int64_t lineCount, int64_t pointCount,
                        uint8_t* ownerFlags, uint8_t* endMarks, int threads, void* work)
{
    if (lineCount < 0) lineCount = 0;
    if (pointCount < 0) pointCount = 0;
    const OwnerWork w(lineCount, pointCount, threads, static_cast<uint8_t*>(work));
    walk.Once([&] {
        ownerFlags[0] = 0;
        if (endMarks) std::memset(endMarks, 0, static_cast<size_t>(pointCount) + 1);
        return int64_t{0};
    });
    if (w.packed) {
        FindOwners(walk, w.packing, w, lines, lineCount, pointCount, ownerFlags, endMarks);
    } else {
        FindOwners(walk, WideEntries{}, w, lines, lineCount, pointCount, ownerFlags, endMarks);
    }
}
