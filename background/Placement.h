#pragma once
// Placing the main image on the ground: the fits from control points
// (background/PlacementFit), the ".MPI" placement file and the world file beside the image, and the check that a
// placement read from disk lies near the survey data. All work on g_MainImage.

#include "background/BackImage.h"
#include "background/PlacementFit.h"

#include <cstdint>
#include <string>

extern int32_t g_WorldFileZone;         // last zone chosen for a geographic world file
extern int32_t g_WorldFileDatum;        // 1 world geodetic system, 0 Tokyo datum

// The ".MPI" and world file of the main image (path null), or of a picture of
// the view saved at path whose corners are stored (northing, easting) in
// corners and whose size is width x height pixels. ext: the world file's
// extension without the point, or null for the usual one. Both files are
// replaced together or not at all: false when they were not, with the file at
// fault in failed (when given); nothing is shown about that. A main image
// placed on corners that are no parallelogram has its south-east corner placed
// elsewhere by the world file: that is told once for each placement, with how
// far, or with cornerGapNote given that text is put there (empty: nothing to
// tell) for the caller to show once its other files are written.
bool WriteImagePlacementFiles(const char* path, const stBackImage* corners, const char* ext,
                              int32_t width = 0, int32_t height = 0, std::string* failed = nullptr,
                              std::string* cornerGapNote = nullptr);
// mode 0: 1 when a placement file opens; mode 1: reads it into the corners.
int ReadImagePlacementFiles(int32_t mode);
// 1 (after asking) when the placed main image lies away from the data.
int CheckImagePlacement();
// The world file name written beside an image; ext as above.
void WorldFileNameFor(const char* imagePath, const char* ext, char* out);
