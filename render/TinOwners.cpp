// Owner bytes of the document's TIN, kept between frames by a fingerprint of
// the lines' point fields (TinLineFingerprint).

#include "TinOwners.h"

#include "app/DataStore.h"
#include "app/Feedback.h"
#include "tin/LineTriangleIndex.h"
#include "tin/TinOrder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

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
    const uint64_t f = TinLineFingerprint(g_TriLines, count, g_RndCount);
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
