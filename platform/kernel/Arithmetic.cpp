/*
 * Scales one int by the ratio of two others.
 */
#include "Arithmetic.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

int MulDiv(int a, int b, int c)
{
    if (c == 0) return -1;
    const int64_t product = static_cast<int64_t>(a) * b;
    int64_t quotient = product / c;
    const int64_t remainder = product % c;
    // For 7 * 1 / 2 the quotient 3 leaves 1; 2 * 1 >= 2, so it becomes 4.
    if (2 * std::llabs(remainder) >= std::llabs(static_cast<int64_t>(c)))
        quotient += ((product < 0) == (c < 0)) ? 1 : -1;
    if (quotient > INT_MAX || quotient < INT_MIN) return -1;
    return static_cast<int>(quotient);
}
