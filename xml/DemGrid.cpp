// The grid tags of survey-authority DEM files and the places of their cells.

#include "xml/DemGrid.h"

#include "exchange/TextLineSource.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// A grid index read as a number; far-out values are held to a range no grid reaches.
int64_t ToIndex(double v)
{
    constexpr double LIMIT = 1e9;
    return std::isfinite(v) ? int64_t(std::clamp(v, -LIMIT, LIMIT)) : 0;
}

} // namespace

std::string MapTagText(const std::string& line, const char* tag)
{
    const size_t at = line.find(tag);
    if (at == std::string::npos) return {};
    const size_t from = at + std::strlen(tag);
    const size_t to = line.find('<', from);
    return line.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

bool MapTwoNumbers(const std::string& text, double* a, double* b)
{
    const char* s = text.c_str();
    char* end = nullptr;
    *a = std::strtod(s, &end);
    if (end == s) return false;
    const char* t = end;
    *b = std::strtod(t, &end);
    return end != t && std::isfinite(*a) && std::isfinite(*b);
}

void stDemGrid::Compute(const stEllipsoid& ell, int32_t zone)
{
    nx = std::max<int64_t>(highCol - lowCol + 1, 1);
    ny = std::max<int64_t>(highRow - lowRow + 1, 1);
    const double geo[4][2] = {{south, west}, {south, east}, {north, east}, {north, west}};
    double(*c)[2] = corner;
    for (int i = 0; i < 4; ++i)
        GeoToPlane(ell, &c[i][0], &c[i][1], g_ZoneOrigins.latitude[zone], g_ZoneOrigins.longitude[zone], geo[i][0],
                   geo[i][1]);
    // Half a cell inwards along each edge (signed: an edge may slope either way in the plane).
    enum { SW, SE, NE, NW };
    for (int k = 0; k < 2; ++k) {
        const double s = (c[SE][k] - c[SW][k]) / (2.0 * double(nx)), n = (c[NE][k] - c[NW][k]) / (2.0 * double(nx));
        c[SW][k] += s, c[SE][k] -= s, c[NW][k] += n, c[NE][k] -= n;
    }
    for (int k = 0; k < 2; ++k) {
        const double w = (c[NW][k] - c[SW][k]) / (2.0 * double(ny)), e = (c[NE][k] - c[SE][k]) / (2.0 * double(ny));
        c[SW][k] += w, c[NW][k] -= w, c[SE][k] += e, c[NE][k] -= e;
    }
    ready = true;
}

void stDemGrid::Point(int64_t row, int64_t col, double* X, double* Y) const
{
    const double(*c)[2] = corner;   // SW, SE, NE, NW
    const double rows = double(std::max<int64_t>(ny - 1, 1)), cols = double(std::max<int64_t>(nx - 1, 1));
    const double f = double(row - 1) / rows, g = double(col - 1) / cols;
    double left[2], right[2];
    for (int k = 0; k < 2; ++k) {
        left[k] = c[3][k] + (c[0][k] - c[3][k]) * f;
        right[k] = c[2][k] + (c[1][k] - c[2][k]) * f;
    }
    *X = left[0] + (right[0] - left[0]) * g;
    *Y = left[1] + (right[1] - left[1]) * g;
}

DemGridTag ReadDemGridTag(const std::string& line, CTextLineSource& src, stDemGrid* grid, int64_t* startCol,
                          int64_t* startRow)
{
    if (line.find('<') == std::string::npos) return DEM_TAG_NONE;
    double a, b;
    if (line.find("<gml:lowerCorner>") != std::string::npos) {
        if (MapTwoNumbers(MapTagText(line, "<gml:lowerCorner>"), &a, &b)) grid->south = a, grid->west = b;
        return DEM_TAG_SOUTH_WEST;
    }
    if (line.find("<gml:upperCorner>") != std::string::npos) {
        if (MapTwoNumbers(MapTagText(line, "<gml:upperCorner>"), &a, &b)) grid->north = a, grid->east = b;
        return DEM_TAG_READ;
    }
    const struct { const char* tag; double* value; } bounds[] = {{"<jps:westBoundLongitude>", &grid->west},
        {"<jps:eastBoundLongitude>", &grid->east}, {"<jps:southBoundLatitude>", &grid->south},
        {"<jps:northBoundLatitude>", &grid->north}};
    for (const auto& bound : bounds)
        if (line.find(bound.tag) != std::string::npos) {
            *bound.value = std::atof(MapTagText(line, bound.tag).c_str());
            return bound.value == &grid->north ? DEM_TAG_SOUTH_WEST : DEM_TAG_READ;
        }
    if (line.find("<gml:low>") != std::string::npos) {
        if (MapTwoNumbers(MapTagText(line, "<gml:low>"), &a, &b)) grid->lowCol = ToIndex(a), grid->lowRow = ToIndex(b);
        return DEM_TAG_READ;
    }
    if (line.find("<gml:high>") != std::string::npos) {
        if (MapTwoNumbers(MapTagText(line, "<gml:high>"), &a, &b))
            grid->highCol = ToIndex(a), grid->highRow = ToIndex(b);
        return DEM_TAG_RANGE;
    }
    const auto start = [&](double col, double row) {
        *startCol = ToIndex(col), *startRow = ToIndex(row);
        return DEM_TAG_START;
    };
    if (line.find("<gml:startPoint>") != std::string::npos) {
        if (MapTwoNumbers(MapTagText(line, "<gml:startPoint>"), &a, &b)) return start(a, b);
        return DEM_TAG_READ;
    }
    if (line.find("<jps:startSequence>") != std::string::npos) {
        char* text;
        size_t length;
        if (src.Next(&text, &length)) {
            const std::string next(text, length);
            if (MapTwoNumbers(MapTagText(next, "<jps:coordValues>"), &a, &b)) return start(a, b);
        }
        return DEM_TAG_READ;
    }
    if (line.find("<jps:coordValues>") != std::string::npos) {
        if (MapTwoNumbers(MapTagText(line, "<jps:coordValues>"), &a, &b)) {
            if (++grid->coordValues == 1) grid->lowCol = ToIndex(a), grid->lowRow = ToIndex(b);
            else grid->highCol = ToIndex(a), grid->highRow = ToIndex(b);
        }
        return grid->coordValues == 2 ? DEM_TAG_RANGE : DEM_TAG_READ;
    }
    return DEM_TAG_NONE;
}
