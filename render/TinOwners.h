#pragma once
// Which TIN line draws each triangle: one owner byte per line, non-zero when the
// line owns the triangle on its right (start, end, right apex), every triangle
// owned by exactly one line. The flags are kept while the TIN stays the same, so
// a frame of an unchanged TIN only copies them.

#include "tin/TinOrder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ProgressFeedback;

// Fills owners[0 .. g_TriLineCount] (entry 0 is 0) for the document's TIN. False
// when the work memory cannot be had (nothing written). progress, when given, is
// ticked with the steps done, up to TIN_OWNER_STEPS.
bool FillTinOwnerBytes(uint8_t* owners, ProgressFeedback* progress = nullptr);
constexpr int TIN_OWNER_STEPS = 32;
// Forgets the kept flags.
void ForgetTinOwnerBytes();
// The fingerprint of the lines whose flags are kept and of that making of the
// flags (0 when none are kept): what the drawing keeps of the TIN between
// frames is keyed by it, so forgetting the flags forgets that too.
uint64_t KeptTinFingerprint();

// Bytes kept from frame to frame under a key: a fingerprint of all they were
// made from.
class CKeptBytes {
public:
    // Copies the bytes to out when they were kept under key with this size.
    bool CopyIf(uint64_t key, uint8_t* out, size_t size) const;
    // Keeps bytes under key.
    void Keep(uint64_t key, std::vector<uint8_t>&& bytes);
    void Forget();
    // The key of the kept bytes, 0 when none are kept.
    uint64_t Key() const { return m_Valid ? m_Key : 0; }

private:
    std::vector<uint8_t> m_Bytes;
    uint64_t m_Key = 0;
    bool m_Valid = false;
};
