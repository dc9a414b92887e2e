// The tunnel axis helpers; see TunnelAxis.h.

#include "tools/TunnelAxis.h"

#include "alignment/RouteText.h"
#include "app/DataStore.h"
#include "app/PointHeight.h"
#include "platform/fs/FileStream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Places new coordinates in a tunnel axis, derives heights from the random points and reads an
// axis from a route file. The height functions scan g_RndPoints from index 1 and pass over points
// without a height. The file reader gathers its stations apart and replaces the caller's axis only
// once the whole read has succeeded, then has the missing elevations interpolated. That step
// relies on hasElevation, which must be set before it runs.
constexpr double CONTINUES_END = 0.5;        // cosine between a new coordinate's direction and the chain's end
constexpr double SHORT_SEGMENT = 1e-6;
constexpr double ROOF_BED_RADIUS2 = 6.25;    // 2.5 m in plan
constexpr int32_t ROOF_BED_MIN_POINTS = 10;
constexpr int32_t ROOF_BED_MIN_SIDE = 5;
constexpr double ROOF_BED_MIN_SPREAD = 0.0625;   // of the development width
constexpr double ADJUST_KEEP = 0.3;
constexpr int ROUTE_HEADER_LINES = 5;
constexpr size_t ROUTE_LINE_BYTES = 99;                 // the longest line a route file has
constexpr int ROUTE_X = 25, ROUTE_Y = 40, ROUTE_Z = 55;   // 1-based first columns
constexpr int ROUTE_FIELD = 15;

struct V3 {
    double x, y, z;
};
V3 Sub(const stTunnelAxisEntry& a, const stTunnelAxisEntry& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Sub(const double* a, const stTunnelAxisEntry& b) { return {a[0] - b.x, a[1] - b.y, a[2] - b.z}; }
double Dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(const V3& a) { return std::sqrt(Dot(a, a)); }
// The cosine between a and b; 0 when either has no length.
double Cosine(const V3& a, const V3& b)
{
    const double l = Length(a) * Length(b);
    return l > 0 ? Dot(a, b) / l : 0.0;
}

constexpr char NO_HEADER_TEXT[] = "ルートファイルの見出しの５行（「*」の行）がありません。";

// A header line: the bitwise AND of its first two bytes is '*' (a line of asterisks is one).
bool IsHeaderLine(const char* line, size_t length) { return length >= 2 && (line[0] & line[1]) == '*'; }

} // namespace

int32_t TunnelAxisInsertPlace(const std::vector<stTunnelAxisEntry>& axis, const double* p)
{
    const int32_t pos = static_cast<int32_t>(axis.size());
    // Fewer than two entries give no direction to compare with, so the point is appended.
    if (pos < 2) return pos;
    int32_t place = -1;
    // The second vector points outwards from the chain's start. For a chain (0,0,0), (10,0,0) and
    // p = (-5,1,0) the cosine is about 0.98, so p goes in front.
    if (Cosine(Sub(p, axis[0]), Sub(axis[0], axis[1])) > CONTINUES_END) place = 0;
    // Tested after the start, so the far end wins when p continues both.
    if (Cosine(Sub(p, axis[pos - 1]), Sub(axis[pos - 1], axis[pos - 2])) > CONTINUES_END) place = pos;
    if (place >= 0) return place;
    double best = 0;
    for (int32_t k = 0; k + 1 < pos; ++k) {
        const V3 d = Sub(axis[k + 1], axis[k]);
        const double len = Length(d);
        if (len <= SHORT_SEGMENT) continue;
        const V3 fromStart = Sub(p, axis[k]), fromEnd = Sub(p, axis[k + 1]);
        if (Dot(fromStart, d) < 0 || Dot(fromEnd, d) > 0) continue;   // the projection lies outside the span
        const double along = Dot(fromStart, d) / len;
        // Pythagoras gives the distance from the segment's line; rounding can push the difference
        // just below zero, which the square root must not see.
        const double off = std::sqrt(std::max(0.0, Dot(fromStart, fromStart) - along * along));
        // A point farther off than the segment is long does not count as belonging to it.
        if (off > len) continue;
        // Place k + 1 puts the point between the segment's two ends. On equal distances the
        // earlier segment stays.
        if (place < 0 || off < best) place = k + 1, best = off;
    }
    return place < 0 ? pos : place;
}

bool EstimateRoofBedHeight(double X, double Y, double width, double* z)
{
    if (!g_RndPoints) return false;
    std::vector<double> near;
    for (int32_t i = 1; i <= g_RndCount; ++i) {
        const double dx = g_RndPoints[i].X - X, dy = g_RndPoints[i].Y - Y;
        if (dx * dx + dy * dy < ROOF_BED_RADIUS2 && !RndPointWithoutHeight(g_RndPoints[i]))
            near.push_back(g_RndPoints[i].Z);
    }
    // On each refusal z keeps the caller's value.
    if (static_cast<int32_t>(near.size()) < ROOF_BED_MIN_POINTS) return false;
    double mean = 0;
    for (double h : near) mean += h;
    mean /= static_cast<double>(near.size());
    double above = 0, below = 0;
    int32_t nAbove = 0, nBelow = 0;
    // Heights are split about their mean into an upper and a lower group; a height equal to the
    // mean joins neither.
    for (double h : near) {
        if (h > mean) above += h, ++nAbove;
        if (h < mean) below += h, ++nBelow;
    }
    if (nAbove < ROOF_BED_MIN_SIDE || nBelow < ROOF_BED_MIN_SIDE) return false;
    above /= nAbove, below /= nBelow;
    // The group means must lie at least a sixteenth of the width apart, which is 0.5 for a width
    // of 8. Means of 6 and 1 then give the height 3.5.
    if (above - below < width * ROOF_BED_MIN_SPREAD) return false;
    *z = (above + below) / 2;
    return true;
}

void AdjustHeightToNearbyPoints(double X, double Y, double width, double* z)
{
    if (!g_RndPoints) return;
    // Here the width itself is the search radius in plan, with the edge included.
    const double r2 = width * width;
    // A point without a height has none to move towards.
    const auto near = [&](int32_t i) {
        const double dx = g_RndPoints[i].X - X, dy = g_RndPoints[i].Y - Y;
        return dx * dx + dy * dy <= r2 && !RndPointWithoutHeight(g_RndPoints[i]);
    };
    double sum = 0;
    int32_t count = 0;
    for (int32_t i = 1; i <= g_RndCount; ++i)
        if (near(i)) sum += g_RndPoints[i].Z - *z, ++count;
    // Deviations smaller than 0.3 of the damped mean are left out below. The added 1 damps the
    // mean and avoids a division by zero. For z = 10 and heights 11, 12 and 10.1 the threshold is
    // 0.3 x 3.1 / 4 = 0.2325, so 10.1 drops out and z becomes 10 + 3 / 3 = 11.
    const double keep = std::fabs(ADJUST_KEEP * sum / (count + 1));
    double kept = 0;
    int32_t nKept = 0;
    for (int32_t i = 1; i <= g_RndCount; ++i) {
        if (!near(i)) continue;
        const double dev = g_RndPoints[i].Z - *z;
        if (std::fabs(dev) >= keep) kept += dev, ++nKept;
    }
    *z += kept / (nKept + 1);
}

void InterpolateTunnelAxisHeights(std::vector<stTunnelAxisEntry>& axis)
{
    const int32_t n = static_cast<int32_t>(axis.size());
    for (int32_t k = 0; k < n; ++k) {
        // hasElevation is not set on filled entries, so a filled height never serves as the source
        // for another.
        if (axis[k].hasElevation) continue;
        int32_t prev = k - 1, next = k + 1;
        while (prev >= 0 && !axis[prev].hasElevation) --prev;
        while (next < n && !axis[next].hasElevation) ++next;
        // Heights are spread by index, not by distance: between 10 at entry 1 and 16 at entry 4,
        // entries 2 and 3 get 12 and 14. Beyond the outermost known height that height is
        // repeated, and without any known height the axis stays unchanged.
        if (prev >= 0 && next < n)
            axis[k].z = axis[prev].z + (axis[next].z - axis[prev].z) * (k - prev) / (next - prev);
        else if (prev >= 0)
            axis[k].z = axis[prev].z;
        else if (next < n)
            axis[k].z = axis[next].z;
        else
            return;
    }
}

stTunnelRouteResult ReadTunnelRouteFile(const char* path, double heightDiff, std::vector<stTunnelAxisEntry>* axis)
{
    stTunnelRouteResult result;
    FILE* fp = kfopen(path, "r");
    if (!fp) return result;
    CLineReader lines(fp, ROUTE_LINE_BYTES);
    const char* text = nullptr;
    size_t length = 0;
    // Closes the file as well, so a refusal must return at once and not touch the reader again.
    const auto refuse = [&](const stFileCheck& check) {
        std::fclose(fp);
        result.status = TUNNEL_ROUTE_DAMAGED;
        result.check = check;
        return result;
    };
    for (int i = 0; i < ROUTE_HEADER_LINES; ++i)
        if (!lines.Next(&text, &length) || !IsHeaderLine(text, length)) break;
    // A bad fifth line also ends the loop at line number 5, so the text of the last line is tested
    // once more.
    if (lines.LineNumber() < ROUTE_HEADER_LINES || !IsHeaderLine(text, length)) {
        if (lines.TooLong()) return refuse({FILE_LINE_TOO_LONG, lines.LineNumber(), LINE_TOO_LONG_TEXT});
        return refuse({FILE_TRUNCATED, lines.LineNumber(), NO_HEADER_TEXT});
    }
    // The stations, read whole before the axis changes.
    std::vector<stTunnelAxisEntry> read;
    // An empty line (a hand edit) is passed over: the stations after it are read too.
    while (static_cast<int32_t>(read.size()) < TUNNEL_ROUTE_MAX && lines.Next(&text, &length)) {
        if (length == 0) continue;
        const std::string_view line(text, length);
        stTunnelAxisEntry e{};
        // X takes columns 25 to 39 and Y 40 to 54, while Z runs from 55 to the end of the line.
        eNumberFault fault = ReadColumnNumber(line, ROUTE_X, ROUTE_X + ROUTE_FIELD - 1, &e.x);
        if (fault == NUMBER_OK) fault = ReadColumnNumber(line, ROUTE_Y, ROUTE_Y + ROUTE_FIELD - 1, &e.y);
        if (fault == NUMBER_OK) {
            // A station without a height (blank or left off) takes one from its neighbours.
            fault = ReadColumnNumber(line, ROUTE_Z, static_cast<int>(line.size()), &e.z);
            if (fault == NUMBER_EMPTY) fault = NUMBER_OK, e.z = 0;
        }
        if (fault != NUMBER_OK) return refuse(NumberDamage(lines.LineNumber(), fault));
        // Decided before the height difference is added, which would otherwise make a missing
        // height look like a given one. A height of exactly 0 in the file counts as missing.
        e.hasElevation = e.z != 0;
        e.z += heightDiff;
        read.push_back(e);
    }
    // The loop also ends when a line cannot be read, so both causes are checked before the
    // stations are accepted.
    if (lines.TooLong()) return refuse({FILE_LINE_TOO_LONG, lines.LineNumber(), LINE_TOO_LONG_TEXT});
    if (lines.Failed()) return refuse({FILE_READ_ERROR, 0});
    std::fclose(fp);
    *axis = std::move(read);
    result.status = TUNNEL_ROUTE_READ;
    result.count = static_cast<int32_t>(axis->size());
    // Set when the limit was reached, whether or not the file holds further stations.
    result.full = result.count == TUNNEL_ROUTE_MAX;
    InterpolateTunnelAxisHeights(*axis);
    return result;
}
