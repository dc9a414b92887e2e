#pragma once
// Placing the main image on the ground: fits from control points, the ".MPI"
// placement file and the world file beside the image, and the check that a
// placement read from disk lies near the survey data. All work on g_MainImage.

#include "background/BackImage.h"

#include <cstdint>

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

extern int32_t g_WorldFileZone;         // last zone chosen for a geographic world file
extern int32_t g_WorldFileDatum;        // 1 world geodetic system, 0 Tokyo datum

// Corners from control points 1 to 3 (completed to a parallelogram), or the
// least-squares similarity when point 4 is set. 0 done, -1 no usable points.
int FitImagePlacement();
int FitImageSimilarityLsq();
// Fractions (s, t) of pixel (px, py) inside the quadrilateral of q (points 1 to 4).
void ControlQuadUV(const double q[4][2], double px, double py, double* s, double* t);
int OrderControlPoints();
int FitImagePlacementProjective();

// The ".MPI" and world file of the main image (path null), or of a picture of
// the view saved at path whose corners are stored (northing, easting) in
// corners and whose size is width x height pixels. ext: the world file's
// extension without the point, or null for the usual one.
void WriteImagePlacementFiles(const char* path, const stBackImage* corners, const char* ext,
                              int32_t width = 0, int32_t height = 0);
// mode 0: 1 when a placement file opens; mode 1: reads it into the corners.
int ReadImagePlacementFiles(int32_t mode);
// 1 (after asking) when the placed main image lies away from the data.
int CheckImagePlacement();
// The world file name written beside an image; ext as above.
void WorldFileNameFor(const char* imagePath, const char* ext, char* out);
