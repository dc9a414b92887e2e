// The scene layers that draw nothing yet.

#include "SceneLayers.h"

void DrawMapTiles(int) {}
void DrawMapTileGrid() {}
void DrawBackgroundImages() {}
void DrawBackgroundImage3D(HGLOBAL, const stBackImage*) {}
void DrapeImageOnTin(const uint8_t*, const stTextureDesc*, int) {}

int DrawWorldText(const char*, uint32_t, double, double, double, double, double, double)
{
    return 0;
}

void DrawWorldText3D(const char*, uint32_t, double, double, double, double, double, double) {}

void DrawCoordinateGrid(int) {}
void DrawPointsAndLabels(int) {}

int DrawTextFlags3D()
{
    return 0;
}

void DrawTextFlags(int) {}

int DrawAlignmentLayer(uint8_t)
{
    return 0;
}

void DrawMeshLayer() {}
void DrawSlopeArrows(const uint8_t*) {}

int DrawContourFileLines()
{
    return 0;
}

void DrawSections3D() {}
void DrawOrientationGizmo() {}
void DrawViewMarks() {}
void DrawBackgroundDxf() {}
