#pragma once
// The water-run tool's settings: the start point, the seed square and the
// colours and spacing the flow paths are drawn with (render/FlowDraw.h).

#include <cstdint>

// The tool's settings, copied as one 184-byte block.
struct stFlowSettings {
    double startX, startY, startZ;   // the single start point (kind 0)
    double aX, aY, aZ;               // corner A of the seed square (origin)
    double bX, bY, bZ;
    double cX, cY, cZ;               // B + turn(A - B)
    double dX, dY, dZ;               // A + turn(A - B)
    double rotation;                 // degrees in [0, 360)
    double interval;                 // seed spacing, metres
    double arrowInterval;            // plan metres between arrow heads; 0 none
    int32_t count;                   // seeds per side
    int32_t mainSwatch;              // COLORREF of the main-line swatch
    int32_t arrowSwatch;             // COLORREF of the arrow swatch
    int32_t mainColor;               // back-buffer colour 0x00RRGGBB of the lines
    int32_t arrowColor;              // back-buffer colour of the arrows
    int32_t redrawAll;               // 1: a change redraws the whole scene
    int32_t kind;                    // 0 one start point, 2 seed square
    int32_t valid;                   // non-zero while lines are to be drawn
    uint8_t spare[8];
};
static_assert(sizeof(stFlowSettings) == 184);

extern stFlowSettings g_FlowSettings;
extern const stFlowSettings g_FlowDefaults;
