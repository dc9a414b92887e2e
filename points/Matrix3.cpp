/*
 * Each result is built in a local array and copied out last, since writing straight to out would
 * spoil an input it shares.
 */
#include "points/Matrix3.h"

void Multiply3x3(double* out, const double* a, const double* b)
{
    double r[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
    for (int k = 0; k < 9; ++k) out[k] = r[k];
}

void Transpose3x3(const double* a, double* out)
{
    const double r[9] = {a[0], a[3], a[6], a[1], a[4], a[7], a[2], a[5], a[8]};
    for (int k = 0; k < 9; ++k) out[k] = r[k];
}
