// The raster tracer on one-bit line images drawn by the test: start directions,
// blank starts, junctions, self-crossings, the 500-step cap, turns across
// direction 0, and the trace edits and measures (ground = pixel positions: the
// corners span the image one metre a pixel); then the points planned from a
// trace by interval and by turns, and their names.

#include "background/RasterTracer.h"

#include "app/DataStore.h"
#include "background/TracePoints.h"
#include "tests/support/DocumentArrays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979323846;

// A one-bit image with black (bit 1) strokes three pixels wide.
class LineImage {
public:
    LineImage(int w, int h) : width(w), height(h), stride(((w + 31) / 32) * 4), pixels(size_t(stride) * h, 0) {}
    void Dot(int x, int y)
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int c = x + dx, r = y + dy;
                if (c < 0 || r < 0 || c >= width || r >= height) continue;
                pixels[size_t(r) * stride + (c >> 3)] |= static_cast<uint8_t>(0x80u >> (c & 7));
            }
    }
    void Line(double x0, double y0, double x1, double y1)
    {
        const int n = static_cast<int>(std::ceil(std::hypot(x1 - x0, y1 - y0))) + 1;
        for (int i = 0; i <= n; ++i) Dot(static_cast<int>(std::lround(x0 + (x1 - x0) * i / n)), static_cast<int>(std::lround(y0 + (y1 - y0) * i / n)));
    }
    void Circle(double cx, double cy, double radius)
    {
        for (int i = 0; i < 2000; ++i) {
            const double a = 2 * PI * i / 2000;
            Dot(static_cast<int>(std::lround(cx + radius * std::cos(a))), static_cast<int>(std::lround(cy + radius * std::sin(a))));
        }
    }
    // Loads the tracer with the image; ground = pixels.
    void Load(RasterTracer& t) const
    {
        t.bits = pixels.data();
        t.width = width;
        t.height = height;
        t.stride = stride;
        t.bitsPerPixel = 1;
        t.lineBit = 1;
        t.threshold = TRACE_DEFAULT_THRESHOLD;
        t.SetCorners(0, height, width, height, 0, 0, width, 0);
        t.ClearTrace();
    }
    int width, height, stride;
    std::vector<uint8_t> pixels;
};

int Near(int d, int to)   // circular distance of two direction numbers
{
    const int e = ((d - to) % 256 + 256) % 256;
    return e > 128 ? 256 - e : e;
}

TEST(RasterTracer, StartDirectionOnALineAndNoneOnBlankPaper)
{
    LineImage img(400, 200);
    img.Line(20, 100, 380, 100);
    RasterTracer t;
    img.Load(t);
    EXPECT_EQ(t.FindStartDirection(200, 30), -1);   // blank paper
    EXPECT_EQ(t.direction, -1);

    // At the stroke's west end: east, no second branch.
    const int d = t.FindStartDirection(19, 100);
    EXPECT_LE(Near(d, 0), 2);
    EXPECT_EQ(t.junction, -1);
    EXPECT_GT(t.nextX, 19);
    // In the middle of the line the other way is reported as a junction.
    const int m = t.FindStartDirection(200, 100);
    ASSERT_GE(m, 0);
    ASSERT_GE(t.junction, 0);
    EXPECT_LE(Near(t.junction, m + 128), 3);

    t.bits = nullptr;
    EXPECT_EQ(t.FindStartDirection(22, 100), 0);
    EXPECT_EQ(t.LineStrength(22, 100), 0);
}

TEST(RasterTracer, LineStrengthWeightsTheNeighboursAndIsZeroAtTheBorder)
{
    LineImage img(40, 40);
    img.Dot(20, 20);
    img.Dot(1, 10);
    RasterTracer t;
    img.Load(t);
    EXPECT_EQ(t.LineStrength(20, 20), 255);
    EXPECT_EQ(t.LineStrength(22, 20), (2 * 255 + 2 * 255) / 16);   // its left column lit: 2 corners, 1 edge
    EXPECT_EQ(t.LineStrength(0, 10), 0);
    EXPECT_EQ(t.LineStrength(39, 10), 0);
    // 8-bit against the paper colour through the palette.
    std::vector<uint8_t> grey(9, 1);
    uint32_t palette[256] = {};
    palette[1] = 0x00306090;   // red 0x30, green 0x60, blue 0x90
    t.bits = grey.data();
    t.palette = palette;
    t.bitsPerPixel = 8;
    t.width = t.height = t.stride = 3;
    t.paperRed = t.paperGreen = t.paperBlue = 0xFF;
    EXPECT_EQ(t.LineStrength(1, 1), ((0xFF - 0x90) + (0xFF - 0x60) + (0xFF - 0x30)) / 3);
}

TEST(RasterTracer, TraceFollowsALineToItsEnd)
{
    LineImage img(600, 200);
    img.Line(20, 100, 560, 130);
    RasterTracer t;
    img.Load(t);
    ASSERT_GE(t.FindStartDirection(21, 100), 0);
    const int last = t.TraceFromStart(true);
    ASSERT_GT(last, 10);
    EXPECT_NEAR(t.traceX[0], 21.5, 1e-9);
    EXPECT_NEAR(t.traceY[last], 130.0, 4.0);
    EXPECT_NEAR(t.traceX[last], 560.0, 6.0);
    for (int i = 1; i <= last; ++i) EXPECT_GT(t.traceX[i], t.traceX[i - 1]);
    EXPECT_EQ(t.traceX[last + 1], 0.0);
    EXPECT_EQ(t.traceY[last + 1], 0.0);
}

TEST(RasterTracer, TraceStopsAtAJunctionAndBeforeCrossingItself)
{
    // A line running into a T: up and down are equally good, so the turn finds a junction.
    LineImage tee(400, 240);
    tee.Line(20, 120, 200, 120);
    tee.Line(200, 20, 200, 220);
    RasterTracer t;
    tee.Load(t);
    ASSERT_GE(t.FindStartDirection(21, 120), 0);
    const int last = t.TraceFromStart(true);
    EXPECT_NEAR(t.traceX[last], 200.0, 12.0);
    EXPECT_NEAR(t.traceY[last], 120.0, 4.0);
    EXPECT_GE(t.junction, 0);

    // A closed ring: tracing goes round and stops where the newest segment
    // would cross an earlier one; the crossing point is not kept.
    LineImage ring(300, 300);
    ring.Circle(150, 150, 80);
    ring.Load(t);
    ASSERT_GE(t.FindStartDirection(230, 150), 0);
    const int n = t.TraceFromStart(true);
    EXPECT_GT(n, 8);
    EXPECT_LT(n, TRACE_MAX_INDEX);
    EXPECT_EQ(t.FindSelfCrossing(), 0);
    EXPECT_LT(std::hypot(t.traceX[n] - t.traceX[0], t.traceY[n] - t.traceY[0]), 60.0);
}

TEST(RasterTracer, FiveHundredStepsEndALongTrace)
{
    LineImage img(20000, 24);
    img.Line(2, 12, 19997, 12);
    RasterTracer t;
    img.Load(t);
    ASSERT_GE(t.FindStartDirection(3, 12), 0);
    EXPECT_EQ(t.TraceFromStart(true), TRACE_MAX_INDEX);
    EXPECT_EQ(t.traceX[TRACE_MAX_INDEX + 1], 0.0);
    // Tracing on from a click refuses beyond the cap.
    EXPECT_EQ(t.TraceFromPoint(5, 12, true), TRACE_MAX_INDEX);
}

TEST(RasterTracer, TurnAcrossDirectionZeroIsSmall)
{
    LineImage img(400, 100);
    img.Line(100, 50, 380, 53);
    RasterTracer t;
    img.Load(t);
    for (int prev : {250, -6, 262}) {
        SCOPED_TRACE(prev);
        const int d = t.FollowStep(102, 50, 1, prev);
        ASSERT_GE(d, 0);
        EXPECT_LE(Near(d, 1), 3);
        EXPECT_EQ(t.junction, -1);
        EXPECT_EQ(t.previousDirection, prev);
    }
    // Far from the previous direction nothing is probed.
    EXPECT_EQ(t.FollowStep(102, 50, 1, 128), -1);
}

TEST(RasterTracer, TraceFromAClickedPixelGoesOnFromTheLastPoint)
{
    LineImage img(400, 100);
    img.Line(20, 50, 380, 50);
    RasterTracer t;
    img.Load(t);
    t.traceX[0] = 20.5;
    t.traceY[0] = 50.5;
    t.lastIndex = 0;
    EXPECT_EQ(t.TraceFromPoint(20, 50, true), 0);   // the last point's own pixel
    const int last = t.TraceFromPoint(40, 50, true);
    EXPECT_GT(last, 2);
    EXPECT_NEAR(t.traceX[1], 40.5, 1e-9);
    EXPECT_NEAR(t.traceX[last], 380.0, 6.0);
}

// An L of five points: (0,0) (10,0) (20,0) (20,10) (20,20).
void LoadL(RasterTracer& t)
{
    t.ClearTrace();
    const double xs[] = {0, 10, 20, 20, 20}, ys[] = {0, 0, 0, 10, 20};
    for (int i = 0; i < 5; ++i) t.traceX[i] = xs[i], t.traceY[i] = ys[i];
    t.lastIndex = 4;
}

TEST(RasterTracer, CutsOrientationAndMeasures)
{
    RasterTracer t;
    struct Cut { const char* name; double x, y; int result, last; };
    for (const Cut& c : {Cut{"at point 0", -1, 0, 1, 0}, Cut{"at point 1", 11, 1, 1, 0}, Cut{"at point 3", 21, 9, 3, 2},
                         Cut{"at the end", 20, 30, 4, 3}}) {
        SCOPED_TRACE(c.name);
        LoadL(t);
        EXPECT_EQ(t.CutAtNearest(c.x, c.y), c.result);
        EXPECT_EQ(t.lastIndex, c.last);
    }
    t.lastIndex = 1;
    EXPECT_EQ(t.CutAtNearest(0, 0), 0);
    EXPECT_EQ(t.lastIndex, 0);

    LoadL(t);
    // The trace is turned so that it ends near the point.
    EXPECT_EQ(t.OrientTowards(19, 19), 1);
    EXPECT_EQ(t.OrientTowards(1, 1), -1);
    EXPECT_EQ(t.traceY[0], 20.0);
    EXPECT_EQ(t.traceY[4], 0.0);
    LoadL(t);
    EXPECT_DOUBLE_EQ(t.LengthUpTo(3), 30.0);
    EXPECT_DOUBLE_EQ(t.LengthUpTo(99), 40.0);
    EXPECT_EQ(t.LengthUpTo(0), 0.0);
    EXPECT_DOUBLE_EQ(t.TurnAngleAt(2), 90.0);
    EXPECT_EQ(t.TurnAngleAt(4), 0.0);
    double x, y, dist;
    t.PointAtDistance(12.0, &x, &y, &dist);
    EXPECT_DOUBLE_EQ(x, 12.0);
    EXPECT_DOUBLE_EQ(dist, -2.0);
    t.PointAtDistance(28.0, &x, &y, &dist);
    EXPECT_DOUBLE_EQ(y, 8.0);
    EXPECT_DOUBLE_EQ(dist, 2.0);
    t.PointAtDistance(99.0, &x, &y, &dist);
    EXPECT_EQ(y, 20.0);
    EXPECT_EQ(dist, 40.0);
}

} // namespace

// ---- Points from a trace ------------------------------------------------------------------------

namespace {

void LoadStraight(RasterTracer& t, double length)
{
    t.ClearTrace();
    t.traceX[1] = length;
    t.lastIndex = 1;
}

std::vector<double> Distances(const std::vector<stTracePoint>& pts)
{
    std::vector<double> s;
    for (const stTracePoint& p : pts) s.push_back(p.first);
    return s;
}

TEST(TracePoints, ByIntervalAddsOrReplacesTheEnd)
{
    RasterTracer t;
    LoadStraight(t, 25.0);
    std::vector<stTracePoint> pts = PlanTracePointsByInterval(t, 10.0, 100.0, 110.0);
    EXPECT_EQ(Distances(pts), (std::vector<double>{0, 10, 20, 25}));
    EXPECT_DOUBLE_EQ(pts[1].z, 104.0);
    EXPECT_DOUBLE_EQ(pts.back().z, 110.0);
    LoadStraight(t, 24.0);
    EXPECT_EQ(Distances(PlanTracePointsByInterval(t, 10.0, 0, 0)), (std::vector<double>{0, 10, 24}));
    LoadStraight(t, 0.0);
    EXPECT_TRUE(PlanTracePointsByInterval(t, 10.0, 0, 0).empty());
}

// A closed square of side 10 from (0, 0) round to (0, 0.5).
void LoadSquare(RasterTracer& t)
{
    t.ClearTrace();
    const double xs[] = {0, 10, 10, 0, 0}, ys[] = {0, 0, 10, 10, 0.5};
    for (int i = 0; i < 5; ++i) t.traceX[i] = xs[i], t.traceY[i] = ys[i];
    t.lastIndex = 4;
}

TEST(TracePoints, ClosedTracesDoNotRepeatTheStart)
{
    RasterTracer t;
    LoadSquare(t);
    const std::vector<stTracePoint> byInterval = PlanTracePointsByInterval(t, 10.0, 0, 0);
    ASSERT_EQ(byInterval.size(), 4u);   // the corners; the end near the start is left out
    EXPECT_EQ(byInterval.back().first, 0.0);
    EXPECT_EQ(byInterval.back().second, 10.0);

    bool closed = false;
    const std::vector<stTracePoint> byTurns = PlanTracePointsByTurns(t, 100.0, 45.0, 0, 0, &closed);
    ASSERT_EQ(byTurns.size(), 5u);   // every corner turns 90 degrees, and the end
    EXPECT_TRUE(closed);
    // With a short interval the long sides get points between the corners.
    const std::vector<stTracePoint> dense = PlanTracePointsByTurns(t, 4.0, 45.0, 0, 0, &closed);
    EXPECT_EQ(dense.size(), 5u + 4 * 2);   // two between each pair of corners
    EXPECT_DOUBLE_EQ(dense[1].first, 10.0 / 3);
}

TEST(TracePoints, NamesAreCutWithoutSplittingACharacterAndPointsAppended)
{
    char name[RND_NAME_BYTES];
    // What the point file's 8 name columns hold: the save would otherwise cut more without a word.
    CopyTracePointName(name, "ABCDEFG等高");   // 7 bytes, then a character across byte 8
    EXPECT_STREQ(name, "ABCDEFG");
    CopyTracePointName(name, "ABCDEFGHIJKLMN");
    EXPECT_STREQ(name, "ABCDEFGH");

    ResetDocumentArrays(20, 40);
    RasterTracer t;
    LoadStraight(t, 25.0);
    const std::vector<stTracePoint> pts = PlanTracePointsByInterval(t, 10.0, 5.0, 5.0);
    ASSERT_EQ(AppendTracePoints(pts, 2 * 2 + 10, "C1", 1, 2), 4);
    EXPECT_EQ(g_RndCount, 4);
    EXPECT_EQ(g_RndPoints[2].Y, 10.0);   // easting from the first coordinate
    EXPECT_EQ(g_RndPoints[2].flag1, 1);
    EXPECT_EQ(g_RndPoints[2].flag2, 2);
    EXPECT_STREQ(g_RndPoints[4].name, "C1");
    EXPECT_EQ(g_RndPoints[5].clipCode, RND_END_MARK);
}

} // namespace
