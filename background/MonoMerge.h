#pragma once
// Merging the shown, placed one-bit slots into one one-bit image over their
// joint extent at the pixel size of the main image: every dark (0) pixel of
// every source stays dark, everything else is white (1).

#include "platform/base/Win32Types.h"

#include <cstdint>

constexpr int32_t MONO_MERGE_MAX_SIDE = 65000;   // pixels; a larger extent coarsens the pixel size

struct stMonoImageOut {
    int32_t width;       // a multiple of 32
    int32_t height;
    int32_t stride;      // width / 8
    int32_t flags;       // MONO_OUT_FILLED when filled
    uint8_t* pixels;     // locked pixels during the merge; null on return
    int32_t reduced;     // 1: the extent needed more than MONO_MERGE_MAX_SIDE pixels, p was coarsened
};
constexpr int32_t MONO_OUT_FILLED = 0x10001;

// Slots that take part: a block, and source, is1Bit, placeState and overlayMode set.
bool IsMergeableSlot(int k);
// Eligible slots, 0 unless slot 0 is one of them.
int CountMergeableSlots();
// The merged block (g_MainImage then describes it) or null: slot 0 not eligible,
// fewer than two eligible slots, or no memory. The caller keeps and restores
// g_MainImage and g_MainImageBits around the call and frees the block.
HGLOBAL MergeBackgroundImages(stMonoImageOut* out);
