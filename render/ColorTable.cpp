// The display colour table, its defaults and its packed copy.

#include "ColorTable.h"

namespace {

// Fills the colour table from lists of entry number and colour, then packs it into the 32-bit
// pixels used for drawing. Start-up writes the static colours, the defaults and a copied block of
// entries, in that order. g_Palette is the source and g_DisplayPixelColors is derived from it, so
// a change to the table shows in the packed copy after PackDisplayColors has run.
struct stColorDefault {
    int16_t entry;
    int16_t red, green, blue;
};

// Ends a list; a negative number cannot be a table entry.
constexpr int16_t COLOR_LIST_END = -1;

// The 20 static system colours.
constexpr stColorDefault STATIC_COLORS[] = {
    {0, 0, 0, 0},        {1, 191, 0, 0},       {2, 0, 191, 0},       {3, 191, 191, 0},
    {4, 0, 0, 191},      {5, 191, 0, 191},     {6, 0, 191, 191},     {7, 191, 191, 191},
    {8, 192, 220, 192},  {9, 164, 200, 220},   {246, 255, 251, 240}, {247, 160, 160, 164},
    {248, 128, 128, 128}, {249, 255, 0, 0},    {250, 0, 255, 0},     {251, 255, 255, 0},
    {252, 0, 0, 255},    {253, 255, 0, 255},   {254, 0, 255, 255},   {255, 255, 255, 255},
    {COLOR_LIST_END, 0, 0, 0},
};

// Default colours of the entries with a use.
constexpr stColorDefault DEFAULT_COLORS[] = {
    {PAL_BACKGROUND, 0, 0, 0},
    {11, 0, 0, 0},
    {PAL_RND, 255, 255, 255},
    {PAL_RND_FLAG1, 255, 0, 255},
    {PAL_RND_WORK, 200, 200, 0},
    {PAL_RND_OUTLINE, 255, 0, 0},
    {PAL_RND_PICK1, 255, 250, 0},
    {PAL_RND_PICK2, 255, 0, 255},
    {PAL_TIN, 0, 150, 50},
    {PAL_TIN_HOLE, 255, 0, 0},
    {PAL_OUTLINE, 255, 0, 0},
    {41, 0, 255, 255},
    {PAL_IP, 255, 255, 0},
    {PAL_ALIGNMENT, 255, 255, 255},
    {PAL_ALIGNMENT + 1, 255, 0, 255},
    {PAL_ALIGNMENT + 2, 0, 255, 255},
    {PAL_SECTION, 255, 255, 0},
    {58, 255, 255, 255},
    {PAL_MESH, 255, 0, 255},
    {PAL_MESH + 1, 0, 0, 255},
    {PAL_MESH_ELEV, 0, 255, 255},
    {PAL_CONTOUR, 255, 255, 255},
    {PAL_CONTOUR_INDEX, 255, 255, 0},
    {PAL_SIMPLE_CONTOUR, 150, 150, 150},
    {PAL_SIMPLE_CONTOUR_INDEX, 150, 150, 0},
    {PAL_GRID, 80, 80, 80},
    {PAL_GRID + 1, 150, 200, 200},
    {PAL_MESH_CUT, 255, 255, 0},
    {PAL_MESH_FILL, 0, 255, 0},
    {59, 0, 255, 255},
    // DXF colours 0-15
    {PAL_DXF + 0, 255, 255, 255},
    {PAL_DXF + 1, 255, 0, 0},
    {PAL_DXF + 2, 255, 255, 0},
    {PAL_DXF + 3, 0, 255, 0},
    {PAL_DXF + 4, 0, 255, 255},
    {PAL_DXF + 5, 0, 0, 255},
    {PAL_DXF + 6, 255, 0, 255},
    {PAL_DXF + 7, 200, 200, 200},
    {PAL_DXF + 8, 150, 150, 150},
    {PAL_DXF + 9, 150, 0, 0},
    {PAL_DXF + 10, 150, 150, 0},
    {PAL_DXF + 11, 0, 150, 0},
    {PAL_DXF + 12, 0, 150, 150},
    {PAL_DXF + 13, 0, 0, 150},
    {PAL_DXF + 14, 150, 0, 150},
    {PAL_DXF + 15, 100, 100, 100},
    // text-flag colours 1-4
    {PAL_TEXT_FLAG + 0, 255, 255, 255},
    {PAL_TEXT_FLAG + 1, 0, 255, 255},
    {PAL_TEXT_FLAG + 2, 255, 255, 0},
    {PAL_TEXT_FLAG + 3, 255, 0, 255},
    {PAL_MONO_CLEAR, 0, 0, 0},
    {PAL_MONO_SET, 128, 128, 128},
    {COLOR_LIST_END, 0, 0, 0},
};

// Each list must close with COLOR_LIST_END, as no length is passed. Should an entry appear twice,
// the later line wins. Components are cut to a byte, so they must stay within 0 to 255.
void WriteColors(stPaletteEntry* table, const stColorDefault* list)
{
    for (; list->entry != COLOR_LIST_END; ++list) {
        stPaletteEntry& e = table[list->entry];
        e.red = static_cast<uint8_t>(list->red);
        e.green = static_cast<uint8_t>(list->green);
        e.blue = static_cast<uint8_t>(list->blue);
        e.reserved = 0;
    }
}

} // namespace

stPaletteEntry g_Palette[PALETTE_SIZE];
uint32_t g_DisplayPixelColors[PALETTE_SIZE];
int32_t g_ViewLeft = 0;
int32_t g_ViewTop = 0;

// The position is the key number: p003 sets entry 25 and p021 entry 80. Reordering would attach
// stored colours to other entries, and a missing value at the end would silently become entry 0.
const int32_t g_PaletteIndex[PALETTE_KEY_COUNT] = {
    0,  20, 21, 25, 22, 40, 10, 30, 31, 50, 51, 52, 53, 54, 55, 42, 46, 58, 43, 44, 45,
    80, 240, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 47, 48};

void InitDisplayColors()
{
    WriteColors(g_Palette, STATIC_COLORS);
    SetDefaultDisplayColors(g_Palette);
    // Must come last, because entries 10 and 11 get their colours from the defaults and are copied
    // to 90 and 91. The copy also overwrites PAL_MONO_CLEAR (80) with entry 0; both are black.
    for (int i = 0; i < PAL_STATIC_COPY_COUNT; ++i)
        g_Palette[PAL_STATIC_COPY + i] = g_Palette[i];
}

// Needs a table reaching at least to entry 240, the highest one written. The packed copy is not
// updated here.
void SetDefaultDisplayColors(stPaletteEntry* table)
{
    WriteColors(table, DEFAULT_COLORS);
}

void PackDisplayColors()
{
    for (int i = 0; i < PALETTE_SIZE; ++i) {
        const stPaletteEntry& e = g_Palette[i];
        // PAL_TIN, with red 0, green 150 and blue 50, becomes 0x00009632. The reserved byte is
        // left out, so the top byte is 0 whatever the table holds.
        g_DisplayPixelColors[i] = static_cast<uint32_t>(e.blue) | (static_cast<uint32_t>(e.green) << 8) |
                                  (static_cast<uint32_t>(e.red) << 16);
    }
    g_ViewLeft = 0;
    g_ViewTop = 0;
}
