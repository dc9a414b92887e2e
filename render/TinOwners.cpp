// Owner bytes of the document's TIN, kept between frames by a fingerprint of
// the lines' point fields.

#include "TinOwners.h"

#include "app/DataStore.h"
#include "tin/LineTriangleIndex.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int32_t HASH_CHUNK = 1 << 16;   // lines a chunk; fixed, so the result is the same on any thread count
constexpr uint64_t HASH_MUL = 0x9E3779B97F4A7C15ull;

uint64_t Mix(uint64_t h, uint64_t v)
{
    h ^= v + HASH_MUL + (h << 6) + (h >> 2);
    return h * HASH_MUL;
}

// Start, end, left and right of every line, with the counts.
uint64_t Fingerprint(const stTriLine* lines, int32_t count, int32_t points)
{
    const int32_t chunks = (count + HASH_CHUNK - 1) / HASH_CHUNK;
    std::vector<uint64_t> part(static_cast<size_t>(chunks));
#pragma omp parallel for schedule(static)
    for (int32_t c = 0; c < chunks; ++c) {
        uint64_t h = static_cast<uint64_t>(c) + 1;
        const int32_t last = std::min(count, (c + 1) * HASH_CHUNK);
        for (int32_t i = c * HASH_CHUNK + 1; i <= last; ++i) {
            const stTriLine& l = lines[i];
            h = Mix(h, (static_cast<uint64_t>(static_cast<uint32_t>(l.start)) << 32) | static_cast<uint32_t>(l.end));
            h = Mix(h, (static_cast<uint64_t>(static_cast<uint32_t>(l.left)) << 32) | static_cast<uint32_t>(l.right));
        }
        part[static_cast<size_t>(c)] = h;
    }
    uint64_t h = Mix(static_cast<uint64_t>(count), static_cast<uint64_t>(points));
    for (const uint64_t p : part) h = Mix(h, p);
    return h;
}

struct Kept {
    std::vector<uint8_t> owners;
    uint64_t fingerprint = 0;
    bool valid = false;
};

Kept& KeptOwners()
{
    static Kept kept;
    return kept;
}

}  // namespace

bool FillTinOwnerBytes(uint8_t* owners)
{
    const int32_t count = g_TriLineCount;
    if (!g_TriLines || count <= 0) {
        owners[0] = 0;
        return true;
    }
    Kept& kept = KeptOwners();
    const uint64_t f = Fingerprint(g_TriLines, count, g_RndCount);
    if (!kept.valid || kept.fingerprint != f || kept.owners.size() != static_cast<size_t>(count) + 1) {
        kept.valid = false;
        try {
            kept.owners.assign(static_cast<size_t>(count) + 1, 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (!BuildLineTriangleIndex(g_TriLines, count, g_RndCount, nullptr, nullptr, kept.owners.data())) return false;
        kept.fingerprint = f;
        kept.valid = true;
    }
    std::memcpy(owners, kept.owners.data(), static_cast<size_t>(count) + 1);
    return true;
}

void ForgetTinOwnerBytes()
{
    Kept& kept = KeptOwners();
    kept.valid = false;
    std::vector<uint8_t>().swap(kept.owners);
}
