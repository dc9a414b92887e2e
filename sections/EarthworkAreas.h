#pragma once
// Cut and fill areas of a cross section between its plan line and its ground
// line, and the average-end-area volumes between stations, with the rounding
// rule the earthwork lists use everywhere.

#include <cstdint>
#include <vector>

// Settings of the earthwork list that the areas and volumes use.
struct stEarthworkRounding {
    double areaTolerance = 0.1;   // areas below it count as 0
    int areaDecimals = 1;         // CA, BA
    int meanDecimals = 1;         // MCA, MBA
    int volumeDecimals = 1;       // CV, BV
    int distanceDecimals = 2;
    double reuseFactor = 1.0;
};

constexpr int32_t EARTHWORK_LINE_LIMIT = 200000;       // points of one work line
constexpr int32_t EARTHWORK_CROSSING_LIMIT = 199999;   // crossings of one side, points of one region

// Half away from zero with 0.500000001 in place of 0.5: rounded receives
// sign(v) trunc(|v| 10^d + 0.500000001) / 10^d; returns the fraction dropped.
double RoundToDecimals(double value, int decimals, double* rounded);
inline double RoundedTo(double value, int decimals)
{
    double r = 0.0;
    RoundToDecimals(value, decimals, &r);
    return r;
}

// |area| of the closed polygon x[1..n], y[1..n] (last point = first) by
// sum (x_k - x_k-1)(y_k + y_k-1) / 2; *positive set to 0 when that sum is
// positive, left alone otherwise.
double CalcPolygonArea(const double* x, const double* y, int32_t n, double* area, int* notPositive);

// A point of a work line: offset (negative left), height.
struct stOffsetHeight {
    double offset, height;
};

struct stCutFillAreas {
    double leftCut = 0.0, rightCut = 0.0, leftFill = 0.0, rightFill = 0.0;
};

// The cut and fill areas of both sides. Ground lines start at the centre;
// plan lines run outward and start at the centre when their first offset is
// within 0.001 of it. Regions lie between consecutive crossings of the two
// lines (and between the centre and the first crossing when the plan line
// starts at the centre off the ground); false when a side has more crossings,
// or a region more points, than the limits.
bool CalcCutFillAreas(const std::vector<stOffsetHeight>& groundLeft, const std::vector<stOffsetHeight>& groundRight,
                      const std::vector<stOffsetHeight>& planLeft, const std::vector<stOffsetHeight>& planRight,
                      const stEarthworkRounding& rounding, stCutFillAreas* out);

// One station's results: cut area, its average with the previous station's,
// cut volume; the same for fill.
struct stEarthworkStation {
    double distance = 0.0;   // chainage difference to the previous station
    double CA = 0.0, BA = 0.0;
    double MCA = 0.0, CV = 0.0, MBA = 0.0, BV = 0.0;
};
struct stEarthworkTotals {
    double cutVolume = 0.0, fillVolume = 0.0, reusedVolume = 0.0, balance = 0.0;
};

// MCA, CV, MBA and BV of station s from its CA and BA and the previous
// station's. Both volumes use the distance rounded to the distance decimals.
void CalcAverageEndStation(const stEarthworkStation& previous, stEarthworkStation* s,
                           const stEarthworkRounding& rounding);
// Adds a station's volumes to the totals and recomputes the reused volume and
// the balance (reused less fill, at the volume decimals; 0 never negative).
void AddEarthworkStation(const stEarthworkStation& s, const stEarthworkRounding& rounding, stEarthworkTotals* t);

// Average areas and volumes of stations whose CA and BA are set (the first
// station's stay 0), and their totals.
stEarthworkTotals CalcAverageEndVolumes(std::vector<stEarthworkStation>* stations,
                                        const stEarthworkRounding& rounding);
