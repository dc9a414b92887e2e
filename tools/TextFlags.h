#pragma once
// Text flags: map annotations with a label, an optional linked document, an
// anchor in world coordinates, a leader length, a colour and a size class. The
// table and its switches; drawing is in render/, the file and dialog with the
// flag tools.

#include <cstdint>

constexpr int TEXT_FLAG_LIMIT = 5000;        // records 1..5000
constexpr int TEXT_FLAG_LABEL_BYTES = 258;
constexpr int TEXT_FLAG_LINK_BYTES = 262;
constexpr int TEXT_FLAG_SIZE_CLASSES = 3;    // 1 small, 2 medium, 3 large
constexpr int TEXT_FLAG_MIN_HEIGHT = 10;     // the dialog keeps the class heights within these
constexpr int TEXT_FLAG_MAX_HEIGHT = 64;

struct stTextFlag {
    char label[TEXT_FLAG_LABEL_BYTES];   // CP932, NUL-terminated
    char link[TEXT_FLAG_LINK_BYTES];     // bare file name of the linked document; empty = none
    double x, y, z;                      // anchor: X northing, Y easting, elevation
    uint8_t visible3D;                   // 3D drawing scratch: 0 = the anchor was seen in the last frame
    int32_t leader;                      // pixels the label stands above the anchor in 3D
    int32_t color;                       // 1..4: palette entries 76..79
    int32_t size;                        // size class 1..3
};

extern stTextFlag g_TextFlags[TEXT_FLAG_LIMIT + 1];
extern int32_t g_TextFlagCount;
extern int32_t g_SelectedTextFlag;   // 1-based; 0 none
extern int32_t g_ShowTextFlags;      // non-zero: the text flags are drawn
// Font heights in pixels of the size classes 1..3; entry 0 is not used.
extern int32_t g_TextFlagSizes[TEXT_FLAG_SIZE_CLASSES + 1];
