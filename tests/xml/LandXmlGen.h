#pragma once
// Writes LandXML documents from a known terrain (a grid surface with its
// heights), an alignment (line, circular curve, line with profile and one cross
// section), contour runs, CgPoints and an outline: the fixtures of the LandXML
// tests and of the reader's benchmark.

#include <cstdint>
#include <string>
#include <vector>

struct LandXmlGenOptions {
    int nx = 12, ny = 10;                // grid points, north and east
    double spacing = 10.0;               // metres
    int64_t faceCells = -1;              // cells given faces (two each); -1: all
    bool surface = true, alignment = true, contours = true, cgPoints = true, boundary = true;
    std::string surfaceName = "地表面";  // CP932, written as UTF-8
};

// The terrain the fixtures sample: height at a plan point (X north, Y east).
double LandXmlGenTerrain(double x, double y);

struct LandXmlGenPoint {
    double x, y, z;   // as written (millimetres)
};

// What a document holds, for the tests' expectations.
struct LandXmlGenResult {
    std::vector<LandXmlGenPoint> points;   // point id k at k - 1
    std::vector<int32_t> faces;            // three ids per face
    int64_t bytes = 0;
};

// The alignment's corner points (X, Y): start, curve PI, end; the tangent points
// of its curve; its radius and chainages.
constexpr double GEN_ALIGN_RADIUS = 100.0;
constexpr double GEN_BP_X = 1100, GEN_BP_Y = 2050;
constexpr double GEN_BC_X = 1100, GEN_BC_Y = 2150;
constexpr double GEN_PI_X = 1100, GEN_PI_Y = 2250;
constexpr double GEN_EC_X = 1200, GEN_EC_Y = 2250;
constexpr double GEN_EP_X = 1300, GEN_EP_Y = 2250;
constexpr double GEN_GRID_X0 = 1000, GEN_GRID_Y0 = 2000;

// False when the file cannot be written.
bool WriteLandXmlFixture(const std::string& path, const LandXmlGenOptions& options, LandXmlGenResult* result);
