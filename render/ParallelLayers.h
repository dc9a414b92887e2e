#pragma once
// The layers that can hold millions of elements, drawn by parallel loops straight
// into g_RenderTarget: the random points (plan, and 3D with the depth test), the
// TIN edges and the contours traced on the TIN while drawing. Each call sets the
// projection up once and returns when every thread is done; threads may race on
// a pixel (the last writer wins).

#include <cstdint>

constexpr double POINT_DEPTH_BIAS = -0.02;   // points lie this many view-size fifths in front

// Points 1..n (n limited by g_VisiblePointCount) in their colours, screen set-up.
void DrawPointsParallel();
// 3D: the points with the depth test, slightly in front of the surface; with
// names or elevations shown each point's clip-code byte gets its drawing result.
void DrawPointsDepthParallel();
// Every TIN line in entry 30 (hole lines 31), or between the colours of two
// colour-named ends; centred set-up.
void DrawTinEdgesParallel();
// Contours at every multiple of g_SimpleContourInterval through the triangle on
// the right of each line whose mask byte is non-zero (every line when mask is
// null); every fifth level from an index level on in entry 53, the others 52.
void DrawSimpleContoursParallel(const uint8_t* mask);
