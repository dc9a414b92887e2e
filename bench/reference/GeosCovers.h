#pragma once
// GEOS's prepared-polygon covers test, the reference timing of the merge's
// point classification.

#include <cstdint>
#include <vector>

// 1 where the ring (closed, count points) covers point k, else 0.
std::vector<uint8_t> GeosCovers(const double* xs, const double* ys, int count, const std::vector<double>& px,
                                const std::vector<double>& py);
