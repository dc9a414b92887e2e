// The working copy of the main background image and the store of eight image
// slots: copying into and out of slots, swapping, deleting, and the display
// colours of a one-bit main image.

#include "BackImage.h"

#include "platform/kernel/GlobalMemory.h"
#include "render/ColorTable.h"

#include <cstring>
#include <utility>

// Keeps the main background image as a set of globals and moves it through an array of slots. A
// slot consists of a record, a memory handle and a name, which have to travel together. Slot 0
// shares its handle with the working copy, so code that frees a block must also clear the other
// reference to it. Changes made to the working copy reach slot 0 only through
// WorkingCopyIntoSlotZero, while PromoteSlotZero carries slot 0 the other way.
stBackImage g_MainImage;
HGLOBAL g_MainImageBits = nullptr;
uint32_t g_MainImagePalette[256];
char g_MainImagePath[BACK_IMAGE_NAME_BYTES];
int32_t g_ShowBackImage = 0;
int32_t g_MainImageMode = 0;
int32_t g_TileShown = 0;
int32_t g_TileGridShown = 0;

// A null handle marks a free slot; the record and name alone do not make it used.
stBackImage g_BackImages[BACK_IMAGE_SLOTS];
HGLOBAL g_BackImageBits[BACK_IMAGE_SLOTS];
char g_BackImageNames[BACK_IMAGE_SLOTS][BACK_IMAGE_NAME_BYTES];
void (*g_CloseBackImageList)() = nullptr;

namespace {

constexpr int32_t OVERLAY_HIDDEN = 0;
constexpr int32_t OVERLAY_MAIN = 1;
constexpr uint32_t MONO_GREY = 0x808080;

// Colours of a record (red in the low byte) and of the display table (blue low).
uint32_t SwapRedBlue(uint32_t c)
{
    // Keeps green and the top byte in place: 0x000000FF becomes 0x00FF0000. Applying it twice
    // gives the first value back.
    return (c & 0xFF00FF00u) | ((c & 0xFF) << 16) | ((c >> 16) & 0xFF);
}

void SetPaletteEntry(int index, uint32_t bgr)
{
    std::memcpy(&g_Palette[index], &bgr, 4);
    g_Palette[index].reserved = 0;
}

void CopyPaletteOutOfBlock(const stBackImage& rec, HGLOBAL bits)
{
    if (rec.paletteOffset <= 0 || !UsableImageHandle(bits)) return;
    // The palette takes 256 entries of 4 bytes, so an offset of 40 needs a block of at least 1064
    // bytes. A smaller block leaves the previous palette in place.
    if (GlobalSize(bits) < static_cast<SIZE_T>(rec.paletteOffset) + sizeof(g_MainImagePalette)) return;
    const auto* p = static_cast<const uint8_t*>(GlobalLock(bits));
    if (!p) return;
    std::memcpy(g_MainImagePalette, p + rec.paletteOffset, sizeof(g_MainImagePalette));
    GlobalUnlock(bits);
}

// Slot 0 into the working copy; slot 0 is shown as the main image.
void PromoteSlotZero()
{
    g_BackImages[0].overlayMode = OVERLAY_MAIN;
    g_MainImage = g_BackImages[0];
    g_MainImageBits = g_BackImageBits[0];
    std::memcpy(g_MainImagePath, g_BackImageNames[0], BACK_IMAGE_NAME_BYTES);
    CopyPaletteOutOfBlock(g_MainImage, g_MainImageBits);
    // A record without an image has no colours to offer, so the two display entries keep their
    // values.
    if (g_MainImage.source != 0) {
        SetPaletteEntry(PAL_MONO_CLEAR, SwapRedBlue(static_cast<uint32_t>(g_MainImage.colorZero)));
        SetPaletteEntry(PAL_MONO_SET, SwapRedBlue(static_cast<uint32_t>(g_MainImage.colorOne)));
    }
}

// Exchanges record, handle and name as one unit. No block is copied or freed, so ownership simply
// follows the handle.
void SwapSlots(int a, int b)
{
    std::swap(g_BackImages[a], g_BackImages[b]);
    std::swap(g_BackImageBits[a], g_BackImageBits[b]);
    char name[BACK_IMAGE_NAME_BYTES];
    std::memcpy(name, g_BackImageNames[a], sizeof(name));
    std::memcpy(g_BackImageNames[a], g_BackImageNames[b], sizeof(name));
    std::memcpy(g_BackImageNames[b], name, sizeof(name));
}

} // namespace

// ---- Slot store ------------------------------------------------------------------------------

void FreeBackgroundImages()
{
    // Slot 0 is left out and the handles are compared, because StoreMainImageInFreeSlot can put
    // the main image's block into a later slot as well.
    for (int k = 1; k < BACK_IMAGE_SLOTS; ++k)
        if (UsableImageHandle(g_BackImageBits[k]) && g_BackImageBits[k] != g_MainImageBits) GlobalFree(g_BackImageBits[k]);
    for (int k = 0; k < BACK_IMAGE_SLOTS; ++k) {
        g_BackImageBits[k] = nullptr;
        g_BackImages[k] = stBackImage{};
        g_BackImageNames[k][0] = '\0';
    }
    if (g_CloseBackImageList) g_CloseBackImageList();
}

void SetMonoImageColors()
{
    if (!g_MainImageBits) return;
    const bool mono = g_MainImage.is1Bit != 0;
    // A one-bit image shows clear bits grey and set bits black; for other images the two entries
    // are the other way round.
    SetPaletteEntry(PAL_MONO_CLEAR, mono ? MONO_GREY : 0);
    SetPaletteEntry(PAL_MONO_SET, mono ? 0 : MONO_GREY);
}

void WorkingCopyIntoSlotZero()
{
    // Overwrites the slot's handle without freeing it, so a different block held there must
    // already have another owner.
    g_BackImages[0] = g_MainImage;
    g_BackImageBits[0] = g_MainImageBits;
    std::memcpy(g_BackImageNames[0], g_MainImagePath, BACK_IMAGE_NAME_BYTES);
}

int StoreMainImageInFreeSlot()
{
    for (int k = 0; k < BACK_IMAGE_SLOTS; ++k) {
        if (g_BackImageBits[k]) continue;
        g_BackImages[k] = g_MainImage;
        // The block is shared, not duplicated: the slot and the working copy now hold the same
        // handle.
        g_BackImageBits[k] = g_MainImageBits;
        std::memcpy(g_BackImageNames[k], g_MainImagePath, BACK_IMAGE_NAME_BYTES);
        g_BackImageNames[k][BACK_IMAGE_NAME_BYTES - 1] = '\0';
        return k;
    }
    return -1;
}

void MoveMainImageDown()
{
    constexpr int32_t OVERLAY_HALF = 4;
    if (g_MainImage.placeState == BACK_IMAGE_UNPLACED || !g_MainImageBits) {
        if (UsableImageHandle(g_MainImageBits)) GlobalFree(g_MainImageBits);
        // Slot 0 may mirror the block just freed, so its handle must not survive.
        if (g_BackImageBits[0] == g_MainImageBits) g_BackImageBits[0] = nullptr;
        g_MainImageBits = nullptr;
        return;
    }
    WorkingCopyIntoSlotZero();
    constexpr int last = BACK_IMAGE_SLOTS - 1;
    // Freed before the shift, which overwrites this handle.
    if (UsableImageHandle(g_BackImageBits[last])) GlobalFree(g_BackImageBits[last]);
    // Runs from the top down so that no slot is overwritten before it has been copied. Images in
    // slots 0 and 1 end up in slots 1 and 2.
    for (int k = last - 1; k >= 0; --k) {
        g_BackImages[k + 1] = g_BackImages[k];
        g_BackImageBits[k + 1] = g_BackImageBits[k];
        std::memcpy(g_BackImageNames[k + 1], g_BackImageNames[k], BACK_IMAGE_NAME_BYTES);
        if (g_BackImages[k + 1].overlayMode != OVERLAY_HIDDEN) g_BackImages[k + 1].overlayMode = OVERLAY_HALF;
    }
    // The old main image now belongs to slot 1, so the handle is cleared both here and in the
    // working copy.
    g_BackImages[0] = stBackImage{};
    g_BackImageBits[0] = nullptr;
    g_BackImageNames[0][0] = '\0';
    g_MainImageBits = nullptr;
}

void MakeSlotMainImage(int k)
{
    if (k < 0 || k >= BACK_IMAGE_SLOTS) return;
    // The former main image goes to slot k as slot 0 recorded it, so newer changes in the working
    // copy have to be mirrored beforehand.
    if (k != 0) SwapSlots(0, k);
    PromoteSlotZero();
}

void DeleteBackImageSlot(int k)
{
    if (k < 0 || k >= BACK_IMAGE_SLOTS) return;
    if (UsableImageHandle(g_BackImageBits[k])) {
        // Compared before the free, so that the working copy does not keep a dead handle.
        if (g_BackImageBits[k] == g_MainImageBits) g_MainImageBits = nullptr;
        GlobalFree(g_BackImageBits[k]);
    }
    g_BackImageBits[k] = nullptr;
    g_BackImageNames[k][0] = '\0';
    g_BackImages[k].placeState = BACK_IMAGE_UNPLACED;
    g_BackImages[k].source = 0;
    g_BackImages[k].overlayMode = OVERLAY_HIDDEN;
    // The later slots move down by one until an empty one has been moved.
    for (int i = k; i + 1 < BACK_IMAGE_SLOTS; ++i) {
        const bool nextEmpty = g_BackImageBits[i + 1] == nullptr;
        SwapSlots(i, i + 1);
        if (nextEmpty) break;
    }
    // The last slot is emptied unless an image beyond a gap stayed there.
    if (!g_BackImageBits[BACK_IMAGE_SLOTS - 1]) {
        g_BackImages[BACK_IMAGE_SLOTS - 1] = stBackImage{};
        g_BackImageNames[BACK_IMAGE_SLOTS - 1][0] = '\0';
    }
    // Slot 0 is promoted even when a later slot was deleted. If it is empty, the working copy is
    // cleared, although images may remain beyond a gap.
    if (g_BackImageBits[0]) {
        PromoteSlotZero();
    } else {
        g_MainImage = stBackImage{};
        g_MainImageBits = nullptr;
        g_MainImagePath[0] = '\0';
    }
}
