#pragma once
// A LandXML surface (points with ids, faces naming them) to the program's TIN
// line file: duplicate points merged and renumbered, faces turned to one
// orientation, each edge written once with the triangles on both its sides.

#include <cstdint>
#include <string>
#include <vector>

struct stLandXmlPoint;
struct stLandXmlFace;

struct stLandXmlLinePoint {
    double x = 0, y = 0, z = 0;
    std::string name;
    int32_t line = 0;   // line of the document it ends on (points written to a point file)
    bool hasZ = true;   // false: no height, written with the first flag that keeps it out of a TIN
};

class convert_rnd_tri {
public:
    virtual ~convert_rnd_tri() = default;

    // Merges the points (rounded to millimetres; equal plan position within
    // 0.001 and equal truncated millimetre height), rewrites the faces (0-based
    // positions on entry) to merged 1-based numbers, counts the orientations and
    // empties the point list. False when either list is empty.
    bool Prepare(std::vector<stLandXmlPoint>& points, std::vector<stLandXmlFace>& faces);
    // Writes the ".tri" lines of the faces; degenerate faces (two equal numbers)
    // are left out. True when at least one line was written.
    bool WriteTri(const char* pathCp932, const std::vector<stLandXmlFace>& faces);

    std::vector<stLandXmlLinePoint> outputPoints;   // element k is point k + 1
    bool hasValidFace = false;                      // a face of three distinct points exists
    bool orientationFlag = false;                   // faces are reversed when written
};

void RoundPoint3(stLandXmlPoint& p);
