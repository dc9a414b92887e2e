#pragma once
// The display colour table: 256 colours that every layer of the view draws with,
// its defaults, and the packed copy the renderer reads (rebuilt before every
// paint). Entries are stored blue, green, red, 0, so an entry read as a 32-bit
// value is a pixel 0x00RRGGBB of the render target.

#include <cstdint>

constexpr int PALETTE_SIZE = 256;

struct stPaletteEntry {
    uint8_t blue;
    uint8_t green;
    uint8_t red;
    uint8_t reserved;         // 0 in the table; cleared again in the packed copy
};
static_assert(sizeof(stPaletteEntry) == 4);

// Entries with a fixed use.
constexpr int PAL_BACKGROUND = 10;
constexpr int PAL_RND = 20;                 // ordinary random points
constexpr int PAL_RND_FLAG1 = 21;           // points whose first file flag is set
constexpr int PAL_RND_OUTLINE = 22;         // state bit 0x01
constexpr int PAL_RND_PICK1 = 23;           // first pick list
constexpr int PAL_RND_PICK2 = 24;           // second pick list
constexpr int PAL_RND_WORK = 25;            // TIN work mark or state bit 0x04
constexpr int PAL_TIN = 30;
constexpr int PAL_TIN_HOLE = 31;
constexpr int PAL_OUTLINE = 40;
constexpr int PAL_IP = 42;
constexpr int PAL_ALIGNMENT = 43;           // 43-45
constexpr int PAL_SECTION = 46;             // and 58
constexpr int PAL_MESH = 47;                // 47, 48
constexpr int PAL_MESH_ELEV = 49;
constexpr int PAL_SLICE_OFF = 21;           // slice contours undecided or not in use (entry shared)
constexpr int PAL_SLICE_MARKED = 22;        // the highlighted and the marked slice contours (entry shared)
constexpr int PAL_CONTOUR = 50;             // and ground slice contours
constexpr int PAL_CONTOUR_INDEX = 51;       // and storage slice contours
constexpr int PAL_SIMPLE_CONTOUR = 52;
constexpr int PAL_SIMPLE_CONTOUR_INDEX = 53;
constexpr int PAL_GRID = 54;                // 54, 55
constexpr int PAL_MESH_CUT = 56;
constexpr int PAL_MESH_FILL = 57;
constexpr int PAL_DXF = 60;                 // DXF colours 0-15 at 60-75
constexpr int PAL_DXF_COUNT = 16;
constexpr int PAL_TEXT_FLAG = 76;           // text-flag colours 1-4 at 76-79
constexpr int PAL_MONO_CLEAR = 80;          // 1-bit background image: clear bit
constexpr int PAL_MONO_SET = 240;           // 1-bit background image: set bit
constexpr int PAL_STATIC_COPY = 80;         // entries 0-15 are copied to 80-95 at start
constexpr int PAL_STATIC_COPY_COUNT = 16;

extern stPaletteEntry g_Palette[PALETTE_SIZE];
extern uint32_t g_DisplayPixelColors[PALETTE_SIZE];   // packed copy: 0x00RRGGBB

// Palette entry of each display-file key p000-p040 (the colour dialog's swatches).
constexpr int PALETTE_KEY_COUNT = 41;
extern const int32_t g_PaletteIndex[PALETTE_KEY_COUNT];

// The visible rectangle of the view for the overlay drawing.
extern int32_t g_ViewLeft;
extern int32_t g_ViewTop;

// Static system colours, then the defaults, then entries 0-15 copied to 80-95.
void InitDisplayColors();
// Writes the default colours into the entries that have one (not the static
// system colours); every other entry of table is left as it is.
void SetDefaultDisplayColors(stPaletteEntry* table);
// Rebuilds g_DisplayPixelColors from g_Palette and sets g_ViewLeft and g_ViewTop to 0.
void PackDisplayColors();
