#pragma once
// Plane projective transformations (homographies) through four point pairs: the
// one core behind the placement of a background image and the corner transform
// of traced rasters. A transformation is 3 x 3, row-major, h[8] = 1 after solving:
//   x' = (h0 x + h1 y + h2) / w,  y' = (h3 x + h4 y + h5) / w,  w = h6 x + h7 y + h8.

// Solves for the transformation that carries src[i] to dst[i] (i = 0..3). False
// when three points of either set are in line (the system is singular).
bool SolveHomography(const double src[4][2], const double dst[4][2], double h[9]);
// The inverse transformation, scaled so that h[8] = 1 where it can be; false when singular.
bool InvertHomography(const double h[9], double inv[9]);
// The denominator w of a point (its sign tells the side of the vanishing line).
double HomographyW(const double h[9], double x, double y);
// Applies h; false (outputs untouched) when w is 0.
bool ApplyHomography(const double h[9], double x, double y, double* ox, double* oy);
