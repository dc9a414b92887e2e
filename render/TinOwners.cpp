// Owner bytes of the document's TIN, kept between frames by a fingerprint of
// the lines' point fields.

#include "TinOwners.h"

#include "app/DataStore.h"
#include "app/Feedback.h"
#include "tin/LineTriangleIndex.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

constexpr int32_t HASH_CHUNK = 1 << 16;   // lines a chunk; fixed, so the result is the same on any thread count
constexpr int HASH_LANES = 4;

uint64_t Mix(uint64_t h, uint64_t v)
{
    return MixFingerprint(h, v);
}

uint64_t MixLine(uint64_t h, const stTriLine& l)
{
    h = Mix(h, (static_cast<uint64_t>(static_cast<uint32_t>(l.start)) << 32) | static_cast<uint32_t>(l.end));
    return Mix(h, (static_cast<uint64_t>(static_cast<uint32_t>(l.left)) << 32) | static_cast<uint32_t>(l.right));
}

// Start, end, left and right of every line, with the counts.
uint64_t Fingerprint(const stTriLine* lines, int32_t count, int32_t points)
{
    const int32_t chunks = (count + HASH_CHUNK - 1) / HASH_CHUNK;
    std::vector<uint64_t> part(static_cast<size_t>(chunks));
#pragma omp parallel for schedule(static)
    for (int32_t c = 0; c < chunks; ++c) {
        // HASH_LANES chains, the k-th line of the chunk in chain k % HASH_LANES:
        // one chain would wait on its multiplications at every line.
        uint64_t h[HASH_LANES];
        for (int k = 0; k < HASH_LANES; ++k) h[k] = static_cast<uint64_t>(c) * HASH_LANES + k + 1;
        const int32_t first = c * HASH_CHUNK + 1, last = std::min(count, (c + 1) * HASH_CHUNK);
        int32_t i = first;
        for (; i + HASH_LANES - 1 <= last; i += HASH_LANES)
            for (int k = 0; k < HASH_LANES; ++k) h[k] = MixLine(h[k], lines[i + k]);
        for (int k = 0; i <= last; ++i, ++k) h[k] = MixLine(h[k], lines[i]);
        uint64_t all = h[0];
        for (int k = 1; k < HASH_LANES; ++k) all = Mix(all, h[k]);
        part[static_cast<size_t>(c)] = all;
    }
    uint64_t h = Mix(static_cast<uint64_t>(count), static_cast<uint64_t>(points));
    for (const uint64_t p : part) h = Mix(h, p);
    return h;
}

CKeptBytes& KeptOwners()
{
    static CKeptBytes kept;
    return kept;
}

// Counts the times the flags were made: what was kept under an earlier making
// is not taken for what the present one keeps.
uint64_t g_OwnerMakings = 0;

}  // namespace

bool FillTinOwnerBytes(uint8_t* owners, ProgressFeedback* progress)
{
    const int32_t count = g_TriLineCount;
    if (!g_TriLines || count <= 0) {
        owners[0] = 0;
        return true;
    }
    CKeptBytes& kept = KeptOwners();
    const uint64_t f = Fingerprint(g_TriLines, count, g_RndCount);
    if (progress) progress->Tick(1);
    const size_t bytes = static_cast<size_t>(count) + 1;
    if (kept.CopyIf(f, owners, bytes)) return true;
    kept.Forget();
    std::vector<uint8_t> made;
    try {
        made.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The search's steps after the fingerprint; the last is kept for the copy.
    stTinPassTick tick;
    if (progress) {
        tick.context = progress;
        tick.tick = [](void* context, int steps) {
            static_cast<ProgressFeedback*>(context)->Tick(static_cast<uint64_t>(std::min(1 + steps, TIN_OWNER_STEPS - 1)));
        };
    }
    if (!BuildLineTriangleIndex(g_TriLines, count, g_RndCount, nullptr, nullptr, made.data(), tick)) return false;
    std::memcpy(owners, made.data(), bytes);
    if (progress) progress->Tick(TIN_OWNER_STEPS);
    kept.Keep(f, std::move(made));
    ++g_OwnerMakings;
    return true;
}

uint64_t KeptTinFingerprint()
{
    const uint64_t key = KeptOwners().Key();
    return key ? MixFingerprint(key, g_OwnerMakings) | 1 : 0;
}

void ForgetTinOwnerBytes()
{
    KeptOwners().Forget();
}

// ---- Kept bytes ---------------------------------------------------------------------------

bool CKeptBytes::CopyIf(uint64_t key, uint8_t* out, size_t size) const
{
    if (!m_Valid || m_Key != key || m_Bytes.size() != size) return false;
    std::memcpy(out, m_Bytes.data(), size);
    return true;
}

void CKeptBytes::Keep(uint64_t key, std::vector<uint8_t>&& bytes)
{
    m_Bytes = std::move(bytes);
    m_Key = key;
    m_Valid = true;
}

void CKeptBytes::Forget()
{
    m_Valid = false;
    std::vector<uint8_t>().swap(m_Bytes);
}
