#pragma once
// Fits of the main image's corners (g_MainImage) to its control points.

#include "background/BackImage.h"

// OrderControlPoints results.
constexpr int CTL_RENUMBERED = 1;
constexpr int CTL_KEPT = 0;
constexpr int CTL_COINCIDENT = -1;
constexpr int CTL_GROUND_IN_LINE = -2;
constexpr int CTL_IMAGE_IN_LINE = -3;
constexpr int CTL_QUADS_DISAGREE = -4;
// FitImagePlacementProjective results besides those.
constexpr int FIT_DONE = 0;
constexpr int FIT_NO_CORNER = 1;        // a corner lies on or beyond the vanishing line
constexpr int FIT_PARALLEL = 5;         // the four pairs give no transformation
constexpr int FIT_MIRRORED = 6;         // the ground points turn the other way from the image points

// Corners from control points 1 to 3 (completed to a parallelogram), or the
// least-squares similarity when point 4 is set. 0 done; -1 the points fix no
// placement (at one place, in a line, or no image size): the record is unchanged;
// FIT_MIRRORED (the similarity only) when the points are better matched by a
// mirror image than by any turn: no similarity places them, the corners stay.
int FitImagePlacement();
int FitImageSimilarityLsq();
// Fractions (s, t) of pixel (px, py) inside the quadrilateral of q (points 1 to 4).
void ControlQuadUV(const double q[4][2], double px, double py, double* s, double* t);
int OrderControlPoints();
int FitImagePlacementProjective();

// Corner i of r: north-west, north-east, south-west, south-east.
double* ImageCorner(stBackImage& r, int i);
// The four side lengths of r from its corners.
void SetSidesFromCorners(stBackImage& r);
