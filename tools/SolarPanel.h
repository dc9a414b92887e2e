#pragma once
// Ground-mounted solar panel tables: a table of fixed size with its front-left
// corner at a base point, eight posts in two rows standing on the TIN and a
// face tilted 20 degrees towards the north on top. Tables are never turned:
// their width runs east (+Y), their depth north (+X). They last while the
// program runs and can become random points with hole-marked TIN lines or
// background drawing elements.

#include <cstdint>

constexpr int32_t SOLAR_PANEL_LIMIT = 2000;   // tables; records 1..2000
constexpr int SOLAR_POSTS = 8;                // 1-4 the front row, 5-8 the back row, each west to east
constexpr int SOLAR_CORNERS = 4;              // front-left (the base point), front-right, back-right, back-left

struct stSolarPost {
    double X, Y;
    double groundZ, topZ;
    int32_t footPoint, topPoint;   // random points of the conversion
};
struct stSolarCorner {
    double X, Y, Z;
    int32_t point;
};
struct stSolarPanel {
    int32_t number;
    stSolarPost posts[SOLAR_POSTS];
    stSolarCorner corners[SOLAR_CORNERS];
};

extern stSolarPanel g_SolarPanels[SOLAR_PANEL_LIMIT + 1];
extern int32_t g_SolarPanelCount;

// The table's dimensions (metres).
constexpr double SOLAR_SIDE_EDGE = 1.171;                        // side edge to the nearest post column
constexpr double SOLAR_COLUMN_GAPS[3] = {3.5, 3.2, 3.5};
constexpr double SOLAR_WIDTH = 12.542;
constexpr double SOLAR_FRONT_EDGE = 0.6;                         // front edge to the front row
constexpr double SOLAR_ROW_GAP = 1.8;
constexpr double SOLAR_DEPTH = 2.9675;
constexpr double SOLAR_POST_ABOVE_FRONT = 0.7;                   // post top over the front edge's highest ground
constexpr double SOLAR_FACE_FRONT_ABOVE_TOP = 0.5;               // the face's front edge over the post top
constexpr double SOLAR_FACE_BACK_ABOVE_TOP = 1.5801;
constexpr double SOLAR_POST_ABOVE_BACK = 0.15;                   // over the back posts' ground when that is lower

enum SolarLayoutResult : int {
    SOLAR_LAID_OUT = 0,
    SOLAR_OFF_TIN = 1,   // no post stands on the TIN, or the front edge crosses none of it
};
// Fills record index for the base point (X, Y): number, corners, posts and
// heights. A post off the TIN takes the ground of the nearest post on it.
int LayoutSolarPanel(double X, double Y, int32_t index);

// Appends the table's 20 random points ("_F" corners, "_N" post tops and
// feet; out of the TIN) and 14 hole-marked TIN lines (the face and the walls
// between neighbouring posts). False when the arrays cannot grow; what was
// appended stays.
bool SolarPanelToPointsAndTin(int32_t index);
// Appends the table to the background drawing: the outline (5 vertices) and
// each post (2 vertices), colour 8 on layer -999. makeRoom first makes room
// for them in the drawing's store (the command passes EnsureVectorRoom, which
// says when the store cannot grow); false when it could not (nothing appended).
bool SolarPanelToVectorData(int32_t index, bool (*makeRoom)());

// The tables on the main view: render/SolarPanelDraw.h.
