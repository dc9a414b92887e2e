#pragma once
// The main-point table: the points where straights, arcs and clothoids of an
// alignment meet, each with the radii and the clothoid parameter of the element
// that begins there. The route SIMA reader and the main-point list fill it.

#include <cstdint>

constexpr int MAIN_POINT_LIMIT = 10000;      // entries 1..10000
constexpr int MAIN_POINT_FILL_LIMIT = 9999;  // the readers stop here
constexpr int MAIN_POINT_NAME_BYTES = 16;

struct stMainPoint {
    char name[MAIN_POINT_NAME_BYTES];   // at most 15 bytes
    double x, y;
    double startRadius;       // radius at the start of the element (0 straight)
    double endRadius;         // radius at its end; positive turns right, negative left
    double parameter;         // clothoid parameter A; 0 none
    double centreX, centreY;  // work of the IP calculation
    int32_t elementKind;      // work: 0 straight, 1 arc, 2-4 clothoids
    int32_t tangentValid;     // work: tangentX/Y hold a second point on the tangent
    double tangentX, tangentY;
    uint8_t spare[64];
};
static_assert(sizeof(stMainPoint) == 160);

extern stMainPoint g_MainPoints[MAIN_POINT_LIMIT + 1];
extern int32_t g_MainPointCount;
