#include "modes/PendingServices.h"

#include "app/EditState.h"

void SelectOudanSectionAtClick(int, int) {}

int CheckSectionSiblingRunning() { return 0; }

void PickTextFlagAt(UINT, CPoint) {}

const char* TextFlagLinkedFile(int32_t) { return ""; }

namespace {

void ClearOut(double* a, double* b) { *a = *b = 0.0; }

} // namespace

int32_t SnapToDxfVertex(int, int, double* X, double* Y, int* px, int* py)
{
    ClearOut(X, Y);
    *px = *py = 0;
    return 0;
}

int32_t SnapToDxfLine(int, int, double* X, double* Y, double* Z, int* px, int* py)
{
    ClearOut(X, Y);
    *Z = 0.0;
    *px = *py = 0;
    return 0;
}

int32_t SnapToDxfCrossing(int, int, int32_t, int32_t) { return 0; }

int32_t SnapToDxfIntersection(POINT, double* XY, double* Z12)
{
    ClearOut(&XY[0], &XY[1]);
    ClearOut(&Z12[0], &Z12[1]);
    return 0;
}
