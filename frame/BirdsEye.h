#pragma once
// The view-state block that the 3D viewing program reads from the shared
// memory of the frame: what goes into it, and publishing the main view.

#include <cstddef>
#include <cstdint>

constexpr size_t BIRDS_EYE_BLOCK_SIZE = 1024;   // bytes of the shared memory
constexpr const char* BIRDS_EYE_WINDOW_CLASS = "TOLV8_95";   // the 3D program's window

// What the block says of a view. Positions are easting, height, northing.
struct stBirdsEyeView {
    bool view3D = false;
    double azimuth = 0.0, elevation = 0.0;   // radians; ignored in plan
    double eye[3] = {};                      // 3D camera; in plan the view centre and camera height
    int pickCode = 0;                        // 0 none, 1 point A, 2 point B, 5 two-point pick
    bool hasPointA = false, hasPointB = false;   // only points set are written
    double pointA[3] = {}, pointB[3] = {};
    const char* dataName = "";
    double planWidth = 0.0;                  // metres across the view
    double heightScale = 1.0, roll = 0.0;    // 3D only
    double rotation[9] = {};                 // 3D only, row by row
};

// Writes the block for view at the start of block (size bytes); bytes it does
// not name are left as they were. Returns the bytes written, or 0 (nothing
// written) when the block would not fit.
size_t WriteBirdsEyeBlock(uint8_t* block, size_t size, const stBirdsEyeView& view);

// Writes the main view's block into the frame's shared memory. No 3D program
// is ever found to be told, so auto-update ends with every publish.
void PublishBirdsEyeView();
// Publishes so far and the picks of the last one, for those who watch the link.
struct stBirdsEyePublished {
    int32_t calls;
    int32_t pickA, pickB, pickD;
};
extern stBirdsEyePublished g_BirdsEyePublished;
