#pragma once
// Products and transposes of row-major 3 x 3 matrices, for the point tools
// that turn the point set.

// out = a b (out may be a or b).
void Multiply3x3(double* out, const double* a, const double* b);
// out = a^T (out may be a).
void Transpose3x3(const double* a, double* out);
