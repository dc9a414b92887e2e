#pragma once
// The main view's state and projection as a plan view for tests that pick,
// select or draw in pixels without painting a scene. Header only: used by
// test programs that link the system's code.

#include "app/StartValues.h"
#include "platform/base/Geometry.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"

#include <cmath>

// A plan view of width x height pixels at scale pixels a metre centred on
// (centreX, centreY): the world point (X, Y) shows at
// (width / 2 + scale (Y - centreY), height / 2 - scale (X - centreX)).
inline void LoadPlanView(int width, int height, double scale, double centreX, double centreY)
{
    g_View3D = g_SideView = 0;
    g_ViewWidth = width;
    g_ViewHeight = height;
    g_ViewScale = scale;
    g_ViewCenterX = centreX;
    g_ViewCenterY = centreY;
    g_ViewProj.screenWidth = width;
    g_ViewProj.screenHeight = height;
    g_ViewProj.screenCenterX = width / 2;
    g_ViewProj.screenCenterY = height / 2;
    LoadViewIntoProjection();
}

// The pixel, rounded, at which the world point (X, Y) shows in the plan view
// LoadPlanView made: where a test clicks to hit it.
inline CPoint PlanPixel(double X, double Y)
{
    return {static_cast<int>(std::lround(g_ViewWidth / 2 + g_ViewScale * (Y - g_ViewCenterY))),
            static_cast<int>(std::lround(g_ViewHeight / 2 - g_ViewScale * (X - g_ViewCenterX)))};
}
