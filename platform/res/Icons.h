#pragma once
// Icons of the programs by resource id. The pictures are tables of pixels the
// programs register at start-up (their icon set is rendered at build time);
// an icon is shown at any size, from the registered picture of that size or,
// when there is none, scaled from the nearest larger one. An id without a
// picture of its own shows the set's placeholder (id 0); before anything is
// registered every icon is empty.

#include "platform/base/Win32Types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One picture: size x size premultiplied 0xAARRGGBB pixels, top row first.
struct IconImage {
    UINT id;
    int size;
    const uint32_t* pixels;
};

// Adds pictures (the tables stay the caller's and must outlive every use).
void RegisterIconImages(const IconImage* images, size_t count);
// True when a picture of this id itself is registered (at any size).
bool HasIconImage(UINT id);
// The picture of icon id at size x size, premultiplied 0xAARRGGBB.
void RenderProgramIcon(UINT id, int size, std::vector<uint32_t>* pixels);
// Icon handles carry their id and size: ICON_HANDLE_BASE + (size << 16) + id.
constexpr uintptr_t ICON_HANDLE_BASE = 0x03000000;
UINT IconIdOf(HICON icon);
int IconSizeOf(HICON icon);
// Lets the drawing layer find icons (DrawState with DST_ICON); done on first use
// of LoadIcon or LoadImage.
void InstallIconLookup();
