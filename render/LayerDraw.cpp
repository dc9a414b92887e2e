#include "LayerDraw.h"

#include "ProjectionInline.h"
#include "RenderTarget.h"
#include "StrokeFont.h"
#include "alignment/AlignmentRecords.h"
#include "app/TextHelpers.h"
#include "ColorTable.h"

using namespace projection_detail;

namespace {
constexpr int LABEL_MIN_SIZE = 5;      // smaller markers get no label
constexpr int VALUE_DECIMALS = 3;
}

bool DrawWorldSegment(const stViewProj* vp, double X1, double Y1, double Z1, double X2, double Y2, double Z2,
                      uint32_t color)
{
    POINT a{}, b{};
    if (vp->is3D) {
        if (ClipProjectSegment3D(vp, X1, Y1, Z1, X2, Y2, Z2, &a, &b) == SEGMENT_OUTSIDE_3D) return false;
    } else {
        const double p1[2] = {X1, Y1}, p2[2] = {X2, Y2};
        if (ClipProjectSegment2D(vp, p1, p2, &a, &b) != 0) return false;
    }
    const stFrameLine line{a.x, a.y, b.x, b.y, color};
    DrawTargetLine(&g_RenderTarget, &line);
    return true;
}

bool ProjectWorldPoint(const stViewProj* vp, double X, double Y, double Z, int* x, int* y, int* size)
{
    int32_t sx = 0, sy = 0;
    int s = vp->markerSize;
    const int code = vp->is3D ? Project3D(vp, X, Y, Z, &sx, &sy, &s) : ProjectPlan(vp, X, Y, &sx, &sy);
    if (code != 0) return false;
    *x = sx;
    *y = sy;
    *size = s;
    return true;
}

void DrawValueLabel(const stViewProj* vp, double value, int x, int y, int s, int dy, uint32_t color)
{
    if (s < LABEL_MIN_SIZE) return;
    char text[FORMAT_DECIMAL_MAX_BYTES + 1];
    const int n = FormatDecimalFast(text, VALUE_DECIMALS, value);
    const int w = 3 * s / 4;
    DrawStrokeLabelAscii(text, x - vp->screenCenterX - w * n / 2, vp->screenCenterY - y + dy, s, w, color);
}

int StationColorEntry(int32_t kind)
{
    switch (kind) {
    case RSN_KIND_EXT_START: case RSN_KIND_STRAIGHT: case RSN_KIND_CLOTHOID1: case RSN_KIND_ARC:
    case RSN_KIND_CLOTHOID2: case RSN_KIND_BEFORE_BP:
        return PAL_ALIGNMENT;
    case RSN_KIND_PLUS:
        return PAL_ALIGNMENT + 2;
    default:
        return PAL_ALIGNMENT + 1;
    }
}
