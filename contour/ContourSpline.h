#pragma once
// Spline smoothing of traced runs. Method 1 is a cubic B-spline that takes the
// run's points as control points: it touches only the end points of an open run
// and gives a closed curve for a closed run. Method 2 passes a piecewise cubic
// through a control polyline made from the run's points (chord-length
// parameter, derivatives from a tridiagonal system, Hermite spans), evaluated in
// chunks of at most 19 control points. The contour writer runs both over the
// trace buffer, the slice calculation over its own polyline (the Slice entries);
// all write the output buffer g_SplineOutX/Y from index 1.

#include <cstdint>
#include <vector>

constexpr int SPLINE_MIN_SAMPLES_PER_SPAN = 2;
constexpr int SPLINE_MAX_SAMPLES_PER_SPAN = 200;
constexpr double SPLINE_MIN_STEP = 0.0001;           // shorter segments count as none
constexpr double SPLINE_LONG_RATIO = 4.0;            // a segment this many times longer than its neighbour...
constexpr double SPLINE_SHORT_RATIO = 0.25;          // ...or shorter gets an extra control point
constexpr int SPLINE_CHUNK_FLUSH = 15;               // more control points than this: evaluate a chunk
constexpr int SPLINE_OUTPUT_PER_CAPACITY = 10;       // method 2 output limit: 10 x the point capacity

// The output and slice input buffers, 1-based, 10 x g_RndCapacity + 20 entries
// each; null while not allocated.
extern double* g_SplineOutX;
extern double* g_SplineOutY;
extern double* g_SliceSplineInX;
extern double* g_SliceSplineInY;
// Allocates the four buffers (their pages are touched only when used). 0, or -1
// when any is missing (all freed).
int32_t AllocSplineBuffers();
void FreeSplineBuffers();

// ---- Sample counts of a run ------------------------------------------------------------------

// Length of the polyline x, y over points u..v.
double PolylineLength(const double* x, const double* y, int32_t u, int32_t v);
// Method 2 over a run of segments >= 2 segments and the given length: trunc(length /
// spacing) / (segments - 1) samples per span, kept within 2..200.
int32_t ThroughPointsSamplesPerSpan(double length, double spacing, int32_t segments);
// Method 1 over such a run: trunc(length / spacing) samples, 2 x segments when that is
// below 2 x segments - 2, at most mostSamples, at least 2.
int32_t SmoothingSampleCount(double length, double spacing, int32_t segments, int64_t mostSamples);

// ---- Method 1 ----------------------------------------------------------------------------

// Knots t[-3..n+3] of the last BuildSplineKnots: g_SplineKnots[k] for k >= -3.
extern const int32_t* g_SplineKnots;
// Open run of n segments: t[-3..0] = 0, t[i] = i, t[n+1..n+3] = n. Closed: t[i] = i.
void BuildSplineKnots(int32_t n, int32_t closed);
// The span f of x (largest i in n-1..0 with x >= t[i], else 0) and the four cubic
// B-spline values there by the Cox-de Boor recursion, a ratio over a zero knot
// difference counting 0. basis[r] weighs the control point of knot index f-1+r.
void BSplineBasis(double x, int32_t* span, int32_t n, const int32_t* knots, double basis[4]);
// count samples (count >= 2) of the curve over the control points of run points
// first..first+n of x, y, at parameters t[0] .. t[n] evenly spaced, into
// outX/outY[1..count]. The control point of knot index k is run point first+t[k]
// for an open run (so the end points are doubled), first+k wrapped into 0..n for
// a closed one.
void SmoothingSplineSamples(const double* x, const double* y, int32_t n, int32_t first, int32_t closed,
                            const int32_t* knots, int32_t count, double* outX, double* outY);
// The same over the trace buffer and over the slice buffer, with g_SplineKnots.
void EvalSmoothingSpline(int32_t n, int32_t first, int32_t closed, int32_t count);
void EvalSliceSmoothingSpline(int32_t n, int32_t first, int32_t closed, int32_t count);

// ---- Method 2 ----------------------------------------------------------------------------

struct stSplinePoint {
    double x, y;
};
// The whole control polyline of run points first..last, in order (what the chunks
// are cut from), with a the half mean segment length 0.5 x length / (last - first):
// - a closed run starts with a point Q0 ahead of its start;
// - each point gets itself, preceded by the midpoint of the segment before it when
//   that is longer than a, with an extra point on a segment 4 times longer than its
//   neighbour at twice the neighbour's length from the shared point;
// - a closed run ends with its second point again.
std::vector<stSplinePoint> SplineControlPoints(const double* x, const double* y, int32_t first, int32_t last,
                                               int32_t closed, double length);
// Method 2 over run points first..last of x, y with m samples per span: samples
// into outX/outY from index 1, their number in *count. False when the count
// would pass limit; the samples stored so far stay. Samples that are not finite
// are dropped.
bool SplineThroughPointsOn(const double* x, const double* y, int32_t first, int32_t last, int32_t closed,
                           double length, int32_t samplesPerSpan, double* outX, double* outY, int64_t limit,
                           int32_t* count);
// The same over the trace buffer and over the slice buffer, limit 10 x g_RndCapacity.
bool SplineThroughPoints(int32_t first, int32_t last, int32_t closed, double length, int32_t samplesPerSpan,
                         int32_t* count);
bool SliceSplineThroughPoints(int32_t first, int32_t last, int32_t closed, double length, int32_t samplesPerSpan,
                              int32_t* count);
