#pragma once
// The sampled terrain profile under a plan line that the live profile overlay
// draws: n + 1 samples along the line (0 at the start, n at the end), each
// with the highest and the lowest height it received, from the TIN or from the
// random points in a strip. Both builders run one parallel loop whose threads
// fill arrays of their own, merged afterwards, so the result equals a run on
// one thread.

#include <cstdint>
#include <string>
#include <vector>

class CTinLineGrid;
struct stRndPoint;
struct stTriLine;

constexpr double PROFILE_NO_HIGH = -999.0;
constexpr double PROFILE_NO_LOW = 9999999.0;
constexpr int PROFILE_MAX_SAMPLES = 4000;

// The two sample arrays of one profile (n + 1 each, filled with the no-height values).
struct stLineProfile {
    std::vector<double> high, low;
    explicit stLineProfile(int n) : high(static_cast<size_t>(n) + 1, PROFILE_NO_HIGH), low(static_cast<size_t>(n) + 1, PROFILE_NO_LOW) {}
    int Samples() const { return static_cast<int>(high.size()) - 1; }
};

// The TIN of lines[1..lineCount] crossed by (x1, y1) -> (x2, y2) (X northing):
// each triangle crossed gives its two crossings' heights and, linearly between
// them, every sample between; a line end inside a triangle counts as a crossing
// at its plane height. Returns the number of triangles crossed. threads 0: one
// thread for a few lines to read, else the default count. With a grid built on these arrays only the lines it gives for the
// segment are read (the same result, without reading every line).
int CalcTinLineProfile(double x1, double y1, double x2, double y2, const stRndPoint* points, int32_t pointCount,
                       const stTriLine* lines, int32_t lineCount, stLineProfile* out, int threads = 0,
                       const CTinLineGrid* grid = nullptr);
// The valid points (first flag 0) of points[1..count] within halfWidth of the
// line and between its ends, by their sample; then short gaps filled (leading, trailing and interior
// runs up to trunc(5 w / (L / n)) + 1 samples, at least 3). Returns the samples
// that received a height before the filling; 0 when n < 2 or no points.
int CalcRndLineProfile(double x1, double y1, double x2, double y2, const stRndPoint* points, int32_t count,
                       double halfWidth, stLineProfile* out, int threads = 0);

// Half the band of random points an overlay without a TIN reads: half the
// extraction width, 1 m when that is below 1 mm.
double OverlayStripHalfWidth(double extractWidth);
// The band's label, "抽出幅: 0.20m" (the full width).
std::string OverlayStripLabel(double halfWidth);
// The lowest or highest height's label, "LOW: 12.3m" (which "LOW" or "HIGH");
// a height that prints as zero reads 0.0, never -0.0.
std::string OverlayHeightLabel(const char* which, double height);

// A series of overlays on a TIN that does not change meanwhile (a drag): from
// the first overlay after Begin until End the overlays read the TIN through one
// search grid of it, built then; a series whose arrays moved or changed in count
// builds it again. Outside a series every overlay reads every line.
void BeginProfileOverlaySeries();
void EndProfileOverlaySeries();
// The grid of the running series over the document's TIN, built at its first
// use; null outside a series or without the memory for it (every line is read then).
const CTinLineGrid* ProfileOverlaySeriesGrid();
