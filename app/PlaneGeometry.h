#pragma once
// Plan geometry for every tool: intersections, distances and foot points, sides of
// a line, point in polygon, offsets, areas, circles, triangle planes and the
// degree / degrees-minutes-seconds conversion. Pure functions: no state, no
// allocation, safe inside parallel loops.
//
// A point is (x, y); callers pass the survey X (northing) and Y (easting) in that
// order. Polylines and polygons are parallel arrays xs, ys. Every routine sets its
// outputs to their start values at entry, so they may be read after any result.
// Tolerances are absolute, in the units of the coordinates.

#include <cstdint>
#include <string>

// Result codes shared by the routines.
constexpr int GEO_DONE = 0;
constexpr int GEO_COINCIDENT = 4;          // the points (or point and line) coincide
constexpr int GEO_DEGENERATE = 8;          // an element shorter than its tolerance, or collinear points
constexpr int GEO_PARALLEL_PLANE = 9;      // line parallel to a plane
constexpr int GEO_PARALLEL_SUBSTEP = 12;   // parallel lines found in a sub-step
constexpr int GEO_NOT_UNIT_NORMAL = 103;   // plane normal longer than a unit vector

// Results of CalcCircleFrom3Points.
constexpr int CIRCLE_DONE = 0;
constexpr int CIRCLE_COINCIDENT = 1;
constexpr int CIRCLE_COLLINEAR = 2;
constexpr int CIRCLE_NO_REAL = 3;

// Results of TestPointInPolygon.
constexpr int POLY_OUTSIDE = 1;
constexpr int POLY_INSIDE = 2;
constexpr int POLY_BOUNDARY = 3;

// Position class of DistPointToSegment.
constexpr int SEG_POS_OUTSIDE = 0;         // beyond the segment's ends
constexpr int SEG_POS_END = 1;             // at one of its ends
constexpr int SEG_POS_INSIDE = 2;          // between its ends

// Sides of ClassifyPointSide.
constexpr int SIDE_ON = 0;                 // within the band
constexpr int SIDE_LEFT = 1;               // cross product positive
constexpr int SIDE_RIGHT = 2;              // cross product negative

// Modes of ConvertDegDms.
constexpr int DMS_FROM_DEGREES = 1;        // decimal degrees to d.mmss
constexpr int DMS_TO_DEGREES = 2;          // d.mmss to decimal degrees
constexpr int DMS_PART_LIMIT = 60;         // minutes and seconds of an angle lie below this

constexpr double GEO_LENGTH_TOL = 1e-6;    // near-zero lengths, axis-parallel and parallel tests
constexpr double GEO_SIDE_MIN_LENGTH = 1e-4;   // shortest line for a side test

// 4 when (x1, y1) and (x2, y2) are at most tol apart, else 0.
int ArePointsCoincident(double x1, double y1, double x2, double y2, double tol);

// The lines through (x1, y1)-(x2, y2) and (x3, y3)-(x4, y4); 8 when parallel
// (outputs untouched then).
int IntersectLines(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                   double* x, double* y);

// Segment (x1, y1)-(x2, y2) against (x3, y3)-(x4, y4). *x, *y start as (x3, y3),
// *miss as 1; miss 0 when the segments meet (with linesOnly: when the lines meet).
// 8 for a segment shorter than tol, 12 when the lines are parallel.
int IntersectSegments(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                      int linesOnly, double tol, double axisTol, double* x, double* y, int* miss);

// Distance of (px, py) from the line through (x1, y1)-(x2, y2) and the foot point.
int DistPointToLine(double x1, double y1, double x2, double y2, double px, double py, double* dist,
                    double* footX, double* footY);

// Distance from the segment's line, foot point and SEG_POS_ class; 4 (distance 0,
// foot = the point) when the point lies within tol of the line.
int DistPointToSegment(double x1, double y1, double x2, double y2, double px, double py, double tol,
                       double* dist, double* footX, double* footY, int* posClass);

// SIDE_ of (px, py) against the directed line P1 -> P2 with a dead band.
int ClassifyPointSide(double x1, double y1, double x2, double y2, double px, double py, double band, int* side);

// Angle at P2 between P2 -> P1 and P2 -> P3 in degrees (180 straight on); signed
// negative and full 360 - angle when P3 lies right of P1 -> P2.
int CalcTurnAngle(double x1, double y1, double x2, double y2, double x3, double y3, double tol,
                  double* signedAngle, double* fullAngle);

// The segment shifted sideways by distance; positive moves it to SIDE_RIGHT.
int OffsetSegment(double x1, double y1, double x2, double y2, double distance, double tol, double* nx1,
                  double* ny1, double* nx2, double* ny2);

// The corner at b of the path a -> b -> c shifted sideways by distance
// (OffsetSegment's sense): where the two shifted segments' lines meet, or the
// shifted end of a -> b when they are parallel (GEO_DEGENERATE then).
int OffsetCorner(double ax, double ay, double bx, double by, double cx, double cy, double distance, double tol,
                 double* x, double* y);
// The polyline xs, ys[0..n-1] shifted sideways by distance (OffsetSegment's
// sense), mitred: vertex 0 at the shifted start, each inner vertex at the
// OffsetCorner of its two segments, the last at the shifted end. A segment
// shorter than tol stays where it is. outX, outY have room for n points.
void OffsetPolyline(const double* xs, const double* ys, int n, double distance, double tol, double* outX,
                    double* outY);

// Area of the triangle over the base (x1, y1)-(x2, y2) with apex (px, py).
int CalcTriangleArea2D(double x1, double y1, double x2, double y2, double px, double py, double tol,
                       double* area);

// Circle through three points: CIRCLE_ codes.
int CalcCircleFrom3Points(double x1, double y1, double x2, double y2, double x3, double y3, double tol,
                          double* centreX, double* centreY, double* radius);

// Adds the trapezoid sum of the polyline a[0..count-1], b[0..count-1] to
// *accumulator; *flag becomes 0 when the total is positive, then the total
// becomes its absolute value. Always 0.
int SumTrapezoidArea(const double* a, const double* b, int count, double* accumulator, int* flag);

// Crossing-number test of (x, y) against the ring xs, ys (first point repeated at
// the end, count points): POLY_ codes. With checkVerticalEdges a point on an edge
// parallel to the test line counts as on the boundary.
int TestPointInPolygon(const double* xs, const double* ys, int count, double x, double y,
                       int checkVerticalEdges);

// Crossings of the segment with the polyline of count edges (count + 1 vertices):
// the number of crossings, the first and the last one.
int IntersectSegmentWithPolyline(const double* xs, const double* ys, int count, double x1, double y1,
                                 double x2, double y2, double* firstX, double* firstY, double* lastX,
                                 double* lastY);

// The plane a x + b y + c z + d = 0 through a triangle, (a, b, c) of unit length.
int CalcTrianglePlane(const double x[3], const double y[3], const double z[3], double tol, double collinearTol,
                      double* a, double* b, double* c, double* d);

// The line through the 3D points P1, P2 against a plane with a unit normal.
int IntersectLineWithPlane(const double p1[3], const double p2[3], const double plane[4], double tol,
                           double parallelTol, double point[3]);

// Decimal degrees and d.mmss (DMS_ modes; other modes give the value back).
void ConvertDegDms(double value, int mode, double* result);
// Whether packed d.mmss (either sign, any degrees) has minutes and seconds below
// 60: 12.6000 or 12.5960 is no angle, though ConvertDegDms would read it as 13
// degrees or the next minute. Decimal degrees, gon and radians have no such rule.
bool IsDmsAngle(double dms);
// Whether minutes or seconds given apart (d-m-s fields, "12 30 15") lie in [0, 60).
inline bool IsDmsPart(double minutesOrSeconds) { return minutesOrSeconds >= 0 && minutesOrSeconds < DMS_PART_LIMIT; }
// Packed d.mmss rounded to whole seconds, which carry into the minutes and
// degrees (12.30596, 12 degrees 30' 59.6", is 12.3100); the sign kept.
double WholeSecondsDms(double dms);
// Packed d.mmss as its parts in whole seconds, each part after a separator
// ("12-30-15" with '-'): the seconds rounded before the split, so parts of a
// second carry into the minutes and degrees (12.30596 is "12-31-00"), and a sign
// in front of the degrees for an angle that does not round to zero.
std::string DmsPartsText(double dms, char separator);
// A direction in decimal degrees as d.mmss in [0, 360): taken modulo 360 first,
// and one that rounds up to 360°00'00" is north, 0.
double DirectionDms(double degrees);
