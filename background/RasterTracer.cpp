// The corner transform: the affine form of a parallelogram, and otherwise the
// projective mapping of the image placement (one homography core for both).

#include "background/RasterTracer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

// Follows a line that differs from the paper colour and keeps it as ground points, which further
// methods orient, cut and measure. The image fields and corners must be set first;
// FindStartDirection then picks a direction at a pixel, and TraceFromStart or TraceFromPoint hands
// over to TraceOn. That loop lets FollowStep score rays that SampleRay builds from LineStrength
// values, and AppendPixel maps the pixel reached to ground. The steps communicate through members:
// rayBins holds just the last ray, nextX and nextY carry the position, and lastIndex marks the end
// of the trace.
RasterTracer g_RasterTracer;

namespace {

// Relative area below which four corners count as lying in a line.
constexpr double DEGENERATE_AREA = 1e-12;

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

}  // namespace

bool RasterTracer::SetCorners(double nwFirst, double nwSecond, double neFirst, double neSecond, double swFirst,
                              double swSecond, double seFirst, double seSecond)
{
    stBackImage& r = m_rec;
    // Starting from an empty record drops the mapping of earlier corners, so a refused call leaves
    // no old projective state behind.
    r = stBackImage{};
    r.cornerNW[0] = nwFirst, r.cornerNW[1] = nwSecond;
    r.cornerNE[0] = neFirst, r.cornerNE[1] = neSecond;
    r.cornerSW[0] = swFirst, r.cornerSW[1] = swSecond;
    r.cornerSE[0] = seFirst, r.cornerSE[1] = seSecond;
    r.sideTop = std::hypot(neFirst - nwFirst, neSecond - nwSecond);
    r.sideBottom = std::hypot(seFirst - swFirst, seSecond - swSecond);
    r.sideLeft = std::hypot(swFirst - nwFirst, swSecond - nwSecond);
    r.sideRight = std::hypot(seFirst - neFirst, seSecond - neSecond);
    // Both triangles of the quadrilateral must have an area, or no side may be divided by.
    const double scale = std::max({r.sideTop, r.sideBottom, r.sideLeft, r.sideRight});
    const double a1 = Cross(seFirst - swFirst, seSecond - swSecond, nwFirst - swFirst, nwSecond - swSecond);
    const double a2 = Cross(nwFirst - neFirst, nwSecond - neSecond, seFirst - neFirst, seSecond - neSecond);
    // The cross products are twice the triangle areas at SW and NE, so they are compared with the
    // longest side squared, which makes the test independent of map units. A 100 by 100 square
    // gives 10000 for both, against a limit of 1e-8.
    m_usable = scale > 0 && std::fabs(a1) > DEGENERATE_AREA * scale * scale &&
               std::fabs(a2) > DEGENERATE_AREA * scale * scale && r.sideTop > 0 && r.sideBottom > 0 &&
               r.sideLeft > 0 && r.sideRight > 0;
    if (!m_usable) return false;
    r.placeState = BACK_IMAGE_PLACED;
    PrepareImageMapping(&r);
    return true;
}

// The affine branch needs three corners and does not read NE. With SW (0, 0), SE (200, 0) and NW
// (0, 100), the position (0.5, 0.5) gives (100, 50).
void RasterTracer::MapToGround(double u, double v, double* first, double* second) const
{
    const stBackImage& r = m_rec;
    if (m_usable && Projective()) {
        ImageUVToWorld(r, u, v, first, second);
        return;
    }
    *first = r.cornerSW[0];
    *second = r.cornerSW[1];
    if (!m_usable) return;
    *first += u * (r.cornerSE[0] - r.cornerSW[0]) + v * (r.cornerNW[0] - r.cornerSW[0]);
    *second += u * (r.cornerSE[1] - r.cornerSW[1]) + v * (r.cornerNW[1] - r.cornerSW[1]);
}

void RasterTracer::MapFromGround(double first, double second, double* u, double* v) const
{
    *u = *v = 0;
    if (!m_usable) return;
    // The inverse goes into temporaries so that a result that is not finite leaves the outputs at
    // (0, 0).
    double ou = 0, ov = 0;
    WorldToImageUV(m_rec, first, second, &ou, &ov);
    // The affine inverse divides by sums of side distances; they vanish only for a
    // shape that is not a parallelogram though its opposite sides are equally long.
    if (std::isfinite(ou) && std::isfinite(ov)) *u = ou, *v = ov;
}

// ---- Tracing ---------------------------------------------------------------------------------------

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr int32_t RAY_LENGTH = 1000;        // pixels: fixes the slope only, sampling stops at 32
constexpr int32_t MIN_RUN = 4;              // a line leaves only with a longer run
constexpr int32_t LONG_RUN = 20;            // a start inside a line looks for the other way
constexpr int32_t REFINE_BELOW = 6, REFINE_ABOVE = 5;
constexpr int32_t WEIGHT_TOP = 200, WEIGHT_REACH = 100;
constexpr int32_t JUNCTION_TURN = 30;

// Unit vectors and far ray ends for the 256 directions. Rounding the ends to whole pixels hardly
// changes the slope because the rays are 1000 pixels long; direction 32 ends at (707, 707).
struct DirectionTable {
    double c[TRACE_DIRECTIONS], s[TRACE_DIRECTIONS];
    int32_t dx[TRACE_DIRECTIONS], dy[TRACE_DIRECTIONS];
    DirectionTable()
    {
        for (int k = 0; k < TRACE_DIRECTIONS; ++k) {
            c[k] = std::cos(k * PI / 128.0);
            s[k] = std::sin(k * PI / 128.0);
            dx[k] = static_cast<int32_t>(RAY_LENGTH * c[k]);
            dy[k] = static_cast<int32_t>(RAY_LENGTH * s[k]);
        }
    }
};

const DirectionTable& Directions()
{
    static const DirectionTable table;
    return table;
}

inline int32_t Wrap(int32_t k)
{
    // The remainder of a negative number is negative in C++, hence the second step: -4 becomes
    // 252.
    return ((k % TRACE_DIRECTIONS) + TRACE_DIRECTIONS) % TRACE_DIRECTIONS;
}

// Circular distance between two direction numbers, 0..128.
inline int32_t Turn(int32_t a, int32_t b)
{
    // Going the shorter way round keeps neighbours across 0 close: 250 and 5 differ by 245 one
    // way, so the result is 11.
    const int32_t e = Wrap(a - b);
    return e > TRACE_DIRECTIONS / 2 ? TRACE_DIRECTIONS - e : e;
}

// Run and sum of the bins: from bin 1 until three bins in a row fall below the
// threshold (the run is the first of them), else 30 over bins 1..29.
void RunOf(const int32_t* bins, int32_t threshold, int32_t* run, int32_t* sum)
{
    *run = 30;
    *sum = 0;
    for (int j = 1; j <= 29; ++j) {
        *sum += bins[j];
        // One or two weak bins do not end a run, so small gaps in a line are bridged. With bins 1
        // to 5 strong and 6 to 8 weak the run is 6, and bin 6 is already in the sum. Stopping at
        // 29 keeps j + 2 inside the 32 bins.
        if (bins[j] < threshold && bins[j + 1] < threshold && bins[j + 2] < threshold) {
            *run = j;
            return;
        }
    }
}

// The strongest of the 12 directions around primary by score, first on ties; 0 when none is above 0.
int32_t Refine(const int32_t* score, int32_t primary)
{
    int32_t best = 0, bestScore = 0;
    // The primary direction was chosen by run length; the score decides among its neighbours. For
    // primary 2 the range -4..7 wraps to 252..255 and 0..7.
    for (int32_t k = primary - REFINE_BELOW; k <= primary + REFINE_ABOVE; ++k) {
        const int32_t d = Wrap(k);
        if (score[d] > bestScore) {
            bestScore = score[d];
            best = d;
        }
    }
    return best;
}

// Twice the signed area of the triangle a, b, p: positive when p lies left of the way from a to b,
// negative on the right, zero on the line.
double Orientation(double ax, double ay, double bx, double by, double px, double py)
{
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

} // namespace

int32_t RasterTracer::LineStrength(int32_t x, int32_t y) const
{
    // Refusing the outermost pixels also keeps the 3 x 3 reads below inside the image, so rays may
    // run over the edge and just collect zeros.
    if (!bits || x < 1 || x >= width - 1 || y < 1 || y >= height - 1) return 0;
    if (bitsPerPixel == 1) {
        // Every pixel is 255 or 0: count the line pixels by weight.
        const uint8_t* r0 = bits + static_cast<size_t>(y - 1) * stride;
        const uint8_t* r1 = r0 + stride;
        const uint8_t* r2 = r1 + stride;
        const auto on = [this](const uint8_t* row, int32_t c) {
            // The leftmost pixel is the highest bit of its byte: column 10 is bit 5 of byte 1.
            return static_cast<int32_t>(((row[c >> 3] >> (7 - (c & 7))) & 1) == lineBit);
        };
        const int32_t corners = on(r0, x - 1) + on(r0, x + 1) + on(r2, x - 1) + on(r2, x + 1);
        const int32_t edges = on(r0, x) + on(r1, x - 1) + on(r1, x + 1) + on(r2, x);
        // The weights add up to 16. A lone line pixel gives 255 * 4 / 16 = 63, below the default
        // threshold of 80, while a straight line one pixel wide gives 255 * 8 / 16 = 127.
        return 255 * (corners + 2 * edges + 4 * on(r1, x)) / 16;
    }
    int32_t v[3][3];
    for (int dy = -1; dy <= 1; ++dy) {
        const uint8_t* row = bits + static_cast<size_t>(y + dy) * stride;
        for (int dx = -1; dx <= 1; ++dx) {
            const int32_t c = x + dx;
            int32_t value = 0;
            if (bitsPerPixel == 1) {
                const int32_t bit = (row[c >> 3] & (0x80u >> (c & 7))) ? 1 : 0;
                value = bit == lineBit ? 255 : 0;
            } else if (bitsPerPixel == 8 || bitsPerPixel == 32) {
                int32_t b, g, r;
                if (bitsPerPixel == 8) {
                    // Without a palette the byte counts as a grey level, copied into the three
                    // channels.
                    const uint32_t p = palette ? palette[row[c]] : 0x010101u * row[c];
                    b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
                } else {
                    const uint8_t* p = row + static_cast<size_t>(c) * 4;
                    b = p[0], g = p[1], r = p[2];
                }
                // The mean channel distance from the paper colour, so lighter and darker pixels
                // count alike. Differences of 200, 150 and 100 give 150.
                value = (std::abs(b - paperBlue) + std::abs(g - paperGreen) + std::abs(r - paperRed)) / 3;
            } else {
                // Other depths have no strength anywhere, so no direction is found in them.
                return 0;
            }
            v[dy + 1][dx + 1] = value;
        }
    }
    const int32_t corners = v[0][0] + v[0][2] + v[2][0] + v[2][2];
    const int32_t edges = v[0][1] + v[1][0] + v[1][2] + v[2][1];
    return (corners + 2 * edges + 4 * v[1][1]) / 16;
}

int32_t RasterTracer::SampleRay(int32_t x, int32_t y, int32_t ex, int32_t ey, int32_t s)
{
    if (!bits) return 0;
    if (s < 1) s = 1;
    const int32_t adx = std::abs(ex - x), ady = std::abs(ey - y);
    const bool xMajor = adx >= ady;
    const int32_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
    const int32_t sx = ex >= x ? 1 : -1, sy = ey >= y ? 1 : -1;
    std::fill(std::begin(rayBins), std::end(rayBins), 0);
    // At most 32 pixels are read however far the end point lies. With s = 2 they fill 16 bins and
    // the rest stay 0, which limits a run to 16 for a positive threshold.
    const int32_t samples = std::min(major, 31) + 1;
    int32_t err = major / 2, px = x, py = y, bin = 0, sum = 0, inBin = 0;
    for (int32_t i = 0; i < samples && bin < TRACE_BINS; ++i) {
        if (i > 0) {
            if (xMajor) px += sx;
            else py += sy;
            err -= minor;
            // The minor axis advances when the error is used up. On a diagonal of 707 by 707 it
            // goes 353, -354, back to 353, so both axes step at each sample.
            if (err <= 0) {
                if (xMajor) py += sy;
                else px += sx;
                err += major;
            }
        }
        sum += LineStrength(px, py);
        if (++inBin == s) {
            rayBins[bin++] = sum / s;
            sum = inBin = 0;
        }
    }
    return major + 1;
}

int32_t RasterTracer::FindStartDirection(int32_t x, int32_t y)
{
    junction = -1;
    direction = -1;
    if (!bits) return 0;
    const DirectionTable& t = Directions();
    int32_t run[TRACE_DIRECTIONS], sum[TRACE_DIRECTIONS];
    // Starting at MIN_RUN with a strict comparison means that a run of 5 is the shortest accepted,
    // and that the first direction wins a tie.
    int32_t primary = -1, bestRun = MIN_RUN;
    for (int32_t k = 0; k < TRACE_DIRECTIONS; ++k) {
        SampleRay(x, y, x + t.dx[k], y + t.dy[k], 1);
        RunOf(rayBins, threshold, &run[k], &sum[k]);
        if (run[k] > bestRun) {
            bestRun = run[k];
            primary = k;
        }
    }
    if (primary < 0) return -1;
    const int32_t d = Refine(sum, primary);
    direction = d;
    if (run[d] > LONG_RUN) {
        int32_t bar = sum[d] / 64;
        // The way back is sought in the 80 directions around the opposite one, from 40 below to 39
        // above primary + 128. A low bar of 1/64 of the main sum lets even a weak continuation
        // count; the strongest one wins.
        for (int32_t k = primary + 88; k <= primary + 167; ++k) {
            const int32_t e = Wrap(k);
            if (run[e] >= 2 && sum[e] > bar) {
                junction = e;
                bar = sum[e];
            }
        }
    }
    currentX = x;
    currentY = y;
    nextX = x + static_cast<int32_t>(t.c[d] * run[d]);
    nextY = y + static_cast<int32_t>(t.s[d] * run[d]);
    return d;
}

int32_t RasterTracer::FollowStep(int32_t x, int32_t y, int32_t s, int32_t prev)
{
    junction = -1;
    if (!bits) return 0;
    const DirectionTable& t = Directions();
    int32_t run[TRACE_DIRECTIONS], score[TRACE_DIRECTIONS];
    int32_t primary = -1;
    int64_t best = 0;
    for (int32_t k = 0; k < TRACE_DIRECTIONS; ++k) {
        const int32_t e = Turn(k, prev);
        // Straight on weighs 200, and each unit of turn costs 1. At a turn of 100, about 141
        // degrees, the weight is 100, so a run must be more than twice as long to beat one
        // straight ahead. Sharper turns are not sampled, which keeps the trace from running back
        // along itself.
        const int32_t w = e <= WEIGHT_REACH ? WEIGHT_TOP - e : 0;
        run[k] = score[k] = 0;
        if (w == 0) continue;
        int32_t sum = 0;
        SampleRay(x, y, x + t.dx[k], y + t.dy[k], s);
        RunOf(rayBins, threshold, &run[k], &sum);
        score[k] = w * sum;
        if (run[k] > MIN_RUN && int64_t{run[k]} * w > best) {
            best = int64_t{run[k]} * w;
            primary = k;
        }
    }
    if (primary < 0) {
        direction = -1;
        return -1;
    }
    const int32_t d = Refine(score, primary);
    // A turn of more than 30 units, about 42 degrees, suggests that the trace has met another
    // line. If that line also continues roughly opposite to d with over 4/5 of its score, junction
    // is set and TraceOn stops.
    if (Turn(d, prev) > JUNCTION_TURN) {
        const int32_t bar = (4 * score[d]) / 5;
        for (int32_t k = d + 118; k <= d + 137; ++k)
            if (score[Wrap(k)] > bar) junction = Wrap(k);
    }
    currentX = x;
    currentY = y;
    // A run counts bins, so it is multiplied by s to get pixels: run 10 with s = 2 along direction
    // 0 moves 20 columns.
    nextX = x + static_cast<int32_t>(t.c[d] * run[d] * s);
    nextY = y + static_cast<int32_t>(t.s[d] * run[d] * s);
    previousDirection = prev;
    direction = d;
    return d;
}

// Half a pixel is added to store the pixel's centre, which lets TraceFromPoint recover the same
// column and row by truncation. Callers make sure that lastIndex is below TRACE_MAX_INDEX, and
// width and height must not be 0.
void RasterTracer::AppendPixel(int32_t x, int32_t y)
{
    ++lastIndex;
    MapToGround((x + 0.5) / width, (y + 0.5) / height, &traceX[lastIndex], &traceY[lastIndex]);
}

int32_t RasterTracer::TraceOn(bool fine)
{
    while (bits && lastIndex < TRACE_MAX_INDEX) {
        const int32_t d = FollowStep(nextX, nextY, fine ? 1 : 2, direction);
        // At a junction FollowStep has already moved nextX and nextY, but the point is not added;
        // the trace ends at the last point before it.
        if (d == -1 || junction != -1) break;
        AppendPixel(nextX, nextY);
        // A crossing needs two segments that share no point, so at least four points. The point
        // that closes the crossing is taken off again.
        if (lastIndex >= 3 && FindSelfCrossing()) {
            traceX[lastIndex] = traceY[lastIndex] = 0.0;
            --lastIndex;
            break;
        }
    }
    // The slot after the last point is zeroed. At index 500 this writes slot 501, which the 504
    // slots allow for.
    traceX[lastIndex + 1] = traceY[lastIndex + 1] = 0.0;
    return lastIndex;
}

int32_t RasterTracer::TraceFromStart(bool fine)
{
    lastIndex = 0;
    // The position goes back to the start pixel, so the step proposed by FindStartDirection is
    // worked out again by FollowStep; just its direction is used.
    nextX = currentX;
    nextY = currentY;
    MapToGround((currentX + 0.5) / width, (currentY + 0.5) / height, &traceX[0], &traceY[0]);
    return TraceOn(fine);
}

int32_t RasterTracer::TraceFromPoint(int32_t x, int32_t y, bool fine)
{
    direction = -1;
    double u = 0, v = 0;
    MapFromGround(traceX[lastIndex], traceY[lastIndex], &u, &v);
    const auto column = static_cast<int32_t>(width * u), row = static_cast<int32_t>(height * v);
    if ((x == column && y == row) || lastIndex > TRACE_MAX_INDEX - 1) return lastIndex;
    // The clicked pixel gives the heading for the next step: 10 columns and 10 rows further gives
    // 32. The value can be negative, which FollowStep accepts because Turn wraps it.
    direction = static_cast<int32_t>(std::atan2(double(y - row), double(x - column)) * 128.0 / PI);
    nextX = x;
    nextY = y;
    AppendPixel(x, y);
    return TraceOn(fine);
}

// ---- The trace ---------------------------------------------------------------------------------------

int32_t RasterTracer::FindSelfCrossing() const
{
    const int32_t n = lastIndex;
    if (n < 2) return 0;
    const double ax = traceX[n - 1], ay = traceY[n - 1], bx = traceX[n], by = traceY[n];
    // The segment just before the last one shares a point with it and is left out. Adding 1 to the
    // index keeps 0 free to mean no crossing; the strict signs below ignore segments that merely
    // touch.
    for (int32_t i = 0; i <= n - 3; ++i) {
        const double cx = traceX[i], cy = traceY[i], dx = traceX[i + 1], dy = traceY[i + 1];
        if (Orientation(cx, cy, dx, dy, ax, ay) * Orientation(cx, cy, dx, dy, bx, by) < 0.0 &&
            Orientation(ax, ay, bx, by, cx, cy) * Orientation(ax, ay, bx, by, dx, dy) < 0.0)
            return i + 1;
    }
    return 0;
}

// Makes the end nearer to the given position the last point, where further tracing appends.
// Returns -1 when the order was reversed, 1 when it was kept, and 0 for fewer than three points.
int32_t RasterTracer::OrientTowards(double first, double second)
{
    if (lastIndex < 2) return 0;
    const double dLast = std::hypot(first - traceX[lastIndex], second - traceY[lastIndex]);
    const double dFirst = std::hypot(first - traceX[0], second - traceY[0]);
    if (!(dLast > dFirst)) return 1;
    std::reverse(traceX, traceX + lastIndex + 1);
    std::reverse(traceY, traceY + lastIndex + 1);
    return -1;
}

int32_t RasterTracer::CutAtNearest(double first, double second)
{
    if (lastIndex < 2) {
        lastIndex = 0;
        return 0;
    }
    int32_t nearest = 0;
    double best = INFINITY;
    for (int32_t i = 0; i <= lastIndex; ++i) {
        const double d = (first - traceX[i]) * (first - traceX[i]) + (second - traceY[i]) * (second - traceY[i]);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    if (nearest == 0) {
        lastIndex = 0;
        return 1;
    }
    // The nearest point goes too: if it is point 5, points 0 to 4 stay and 5 is returned. Cut
    // slots keep their old values, so readers must stop at lastIndex.
    lastIndex = std::max(0, nearest - 1);
    return nearest;
}

double RasterTracer::LengthUpTo(int32_t n) const
{
    double length = 0.0;
    for (int32_t i = 0; i < std::min(n, lastIndex); ++i)
        length += std::hypot(traceX[i + 1] - traceX[i], traceY[i + 1] - traceY[i]);
    return length;
}

double RasterTracer::TurnAngleAt(int32_t i) const
{
    // The end points have no turn. Inside, a change from east to north gives +90 degrees.
    if (i < 1 || i >= lastIndex) return 0.0;
    const auto heading = [this](int32_t a) {
        const double dx = traceX[a + 1] - traceX[a], dy = traceY[a + 1] - traceY[a];
        return dx == 0.0 && dy == 0.0 ? 0.0 : std::atan2(dy, dx);
    };
    return (heading(i) - heading(i - 1)) * 180.0 / PI;
}

// signedDistance tells how far the nearer trace point is, negative when it lies behind. On a
// segment of length 10, a position 3 along gives -3 and one 8 along gives 2. From the full length
// on, the last point and the total length come back.
void RasterTracer::PointAtDistance(double s, double* first, double* second, double* signedDistance) const
{
    *first = traceX[0];
    *second = traceY[0];
    *signedDistance = 0.0;
    if (s < 0.0) return;
    double walked = 0.0;
    for (int32_t i = 0; i < lastIndex; ++i) {
        const double len = std::hypot(traceX[i + 1] - traceX[i], traceY[i + 1] - traceY[i]);
        if (len > 0.0 && walked <= s && s < walked + len) {
            const double t = (s - walked) / len;
            *first = traceX[i] + t * (traceX[i + 1] - traceX[i]);
            *second = traceY[i] + t * (traceY[i + 1] - traceY[i]);
            *signedDistance = t < 0.5 ? -t * len : (1.0 - t) * len;
            return;
        }
        walked += len;
    }
    *first = traceX[lastIndex];
    *second = traceY[lastIndex];
    *signedDistance = walked;
}

// Direction, junction and the current pixel keep their values.
void RasterTracer::ClearTrace()
{
    std::fill(std::begin(traceX), std::end(traceX), 0.0);
    std::fill(std::begin(traceY), std::end(traceY), 0.0);
    lastIndex = 0;
}
