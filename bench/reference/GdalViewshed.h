#pragma once
// GDAL's viewshed as a reference timing: compiled apart, without the program's
// character set, and only when GDAL's development files are installed.

// Seconds of GDALViewshedGenerate over an n x n grid of float heights (row 0 the
// northern row, `cell` metres square) from the observer at column / row
// (fractional, from the north-west corner) at eyeHeight above the ground, with
// the curvature coefficient 1, into an in-memory raster; processor time of the
// calling thread.
double GdalViewshedSeconds(const float* heights, int n, double cell, double column, double row, double eyeHeight,
                           double targetHeight);
