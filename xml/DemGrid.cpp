// The grid tags of survey-authority DEM files and the places of their cells.

#include "xml/DemGrid.h"

#include "exchange/TextLineSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Turns single lines of a DEM file into a grid description, and that description into plane
// positions. ReadDemGridTag finds a known tag, checks its numbers, stores them in the caller's
// stDemGrid and tells by its result what has become known. When the index range is complete the
// caller runs Compute, which projects the envelope's corners and sets ready. Point only
// interpolates between those corners, so until Compute has run it gives 0, 0.
constexpr int64_t INDEX_MAX = 1000000000;   // beyond any grid

// The words of text between blanks, tabs and line ends.
std::vector<std::string_view> Words(std::string_view text)
{
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::strchr(" \t\r\n", text[i])) ++i;
        const size_t from = i;
        while (i < text.size() && !std::strchr(" \t\r\n", text[i])) ++i;
        if (i > from) words.push_back(text.substr(from, i - from));
    }
    return words;
}

// Two grid indices separated by blanks, each a whole number of 0 to INDEX_MAX.
eNumberFault TwoIndices(const std::string& text, int64_t* a, int64_t* b)
{
    const std::vector<std::string_view> w = Words(text);
    int64_t v[2];
    // The words present are read before they are counted, so a fault in the first one wins over a
    // missing second.
    for (size_t k = 0; k < 2 && k < w.size(); ++k) {
        const eNumberFault f = ReadIntegerField(w[k].data(), w[k].data() + w[k].size(), int64_t{0}, INDEX_MAX, &v[k]);
        if (f != NUMBER_OK) return f;
    }
    if (w.size() != 2) return w.size() < 2 ? NUMBER_EMPTY : NUMBER_NOT_NUMBER;
    *a = v[0], *b = v[1];
    return NUMBER_OK;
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

eNumberFault MapTwoNumbers(const std::string& text, double* a, double* b)
{
    const std::vector<std::string_view> w = Words(text);
    double v[2];
    for (size_t k = 0; k < 2 && k < w.size(); ++k) {
        const eNumberFault f = ReadNumberField(w[k].data(), w[k].data() + w[k].size(), &v[k]);
        if (f != NUMBER_OK) return f;
    }
    if (w.size() != 2) return w.size() < 2 ? NUMBER_EMPTY : NUMBER_NOT_NUMBER;
    *a = v[0], *b = v[1];
    return NUMBER_OK;
}

eNumberFault MapLatLongFault(double latitude, double longitude)
{
    constexpr double LATITUDE_MAX = 90, LONGITUDE_MAX = 180;
    // A NaN fails either comparison and so also comes out as NUMBER_OUT_OF_RANGE.
    return std::fabs(latitude) <= LATITUDE_MAX && std::fabs(longitude) <= LONGITUDE_MAX ? NUMBER_OK
                                                                                        : NUMBER_OUT_OF_RANGE;
}

void stDemGrid::Compute(const stEllipsoid& ell, int32_t zone)
{
    // Both index bounds are inclusive: 0 to 224 makes 225 columns. The floor of 1 keeps the
    // divisors below above zero when the range is reversed.
    nx = std::max<int64_t>(highCol - lowCol + 1, 1);
    ny = std::max<int64_t>(highRow - lowRow + 1, 1);
    const double geo[4][2] = {{south, west}, {south, east}, {north, east}, {north, west}};
    double(*c)[2] = corner;
    for (int i = 0; i < 4; ++i)
        GeoToPlane(ell, &c[i][0], &c[i][1], g_ZoneOrigins.latitude[zone], g_ZoneOrigins.longitude[zone], geo[i][0],
                   geo[i][1]);
    // Half a cell inwards along each edge (signed: an edge may slope either way in the plane).
    enum { SW, SE, NE, NW };
    // The envelope runs along the outer cell edges, while corner holds cell centres. With 4
    // columns over an edge of 400, s is 400 / 8 = 50, so the ends move to 50 and 350 and the
    // centres lie 100 apart. Both shifts are taken before any corner moves.
    for (int k = 0; k < 2; ++k) {
        const double s = (c[SE][k] - c[SW][k]) / (2.0 * double(nx)), n = (c[NE][k] - c[NW][k]) / (2.0 * double(nx));
        c[SW][k] += s, c[SE][k] -= s, c[NW][k] += n, c[NE][k] -= n;
    }
    // This pass starts from the corners already moved along the rows, so its two edges run through
    // the centres of the first and last columns.
    for (int k = 0; k < 2; ++k) {
        const double w = (c[NW][k] - c[SW][k]) / (2.0 * double(ny)), e = (c[NE][k] - c[SE][k]) / (2.0 * double(ny));
        c[SW][k] += w, c[NW][k] -= w, c[SE][k] += e, c[NE][k] -= e;
    }
    ready = true;
}

void stDemGrid::Point(int64_t row, int64_t col, double* X, double* Y) const
{
    const double(*c)[2] = corner;   // SW, SE, NE, NW
    // These are the gaps between centres, one fewer than the cells; a single row or column uses 1
    // to avoid dividing by zero.
    const double rows = double(std::max<int64_t>(ny - 1, 1)), cols = double(std::max<int64_t>(nx - 1, 1));
    const double f = double(row - 1) / rows, g = double(col - 1) / cols;
    double left[2], right[2];
    // Row 1 has f = 0 and lies at the north end; with 3 rows, row 2 has f = 0.5. The row's west
    // and east ends are found first, then the column is placed between them.
    for (int k = 0; k < 2; ++k) {
        left[k] = c[3][k] + (c[0][k] - c[3][k]) * f;
        right[k] = c[2][k] + (c[1][k] - c[2][k]) * f;
    }
    *X = left[0] + (right[0] - left[0]) * g;
    *Y = left[1] + (right[1] - left[1]) * g;
}

DemGridTag ReadDemGridTag(const std::string& line, CTextLineSource& src, stDemGrid* grid, int64_t* startCol,
                          int64_t* startRow, eNumberFault* fault)
{
    if (line.find('<') == std::string::npos) return DEM_TAG_NONE;
    // Stores every outcome, good ones included. In the chains below || stops at the first fault,
    // so that one is kept, and a and b are range-checked only once they are set.
    const auto bad = [&](eNumberFault f) {
        *fault = f;
        return f != NUMBER_OK;
    };
    double a, b;
    int64_t i, j;
    if (line.find("<gml:lowerCorner>") != std::string::npos) {
        if (bad(MapTwoNumbers(MapTagText(line, "<gml:lowerCorner>"), &a, &b)) || bad(MapLatLongFault(a, b)))
            return DEM_TAG_BAD;
        // The corner tags give latitude first, the index tags column first.
        grid->south = a, grid->west = b;
        return DEM_TAG_SOUTH_WEST;
    }
    if (line.find("<gml:upperCorner>") != std::string::npos) {
        if (bad(MapTwoNumbers(MapTagText(line, "<gml:upperCorner>"), &a, &b)) || bad(MapLatLongFault(a, b)))
            return DEM_TAG_BAD;
        grid->north = a, grid->east = b;
        return DEM_TAG_READ;
    }
    const struct { const char* tag; double* value; } bounds[] = {{"<jps:westBoundLongitude>", &grid->west},
        {"<jps:eastBoundLongitude>", &grid->east}, {"<jps:southBoundLatitude>", &grid->south},
        {"<jps:northBoundLatitude>", &grid->north}};
    for (const auto& bound : bounds)
        if (line.find(bound.tag) != std::string::npos) {
            const std::string text = MapTagText(line, bound.tag);
            double v = 0;
            if (bad(ReadNumberField(text.data(), text.data() + text.size(), &v))) return DEM_TAG_BAD;
            const bool latitude = bound.value == &grid->south || bound.value == &grid->north;
            if (bad(latitude ? MapLatLongFault(v, 0) : MapLatLongFault(0, v))) return DEM_TAG_BAD;
            *bound.value = v;
            // The corner is announced at the north bound, so west and south must already have been
            // read by then.
            return bound.value == &grid->north ? DEM_TAG_SOUTH_WEST : DEM_TAG_READ;
        }
    if (line.find("<gml:low>") != std::string::npos) {
        if (bad(TwoIndices(MapTagText(line, "<gml:low>"), &i, &j))) return DEM_TAG_BAD;
        grid->lowCol = i, grid->lowRow = j;
        return DEM_TAG_READ;
    }
    if (line.find("<gml:high>") != std::string::npos) {
        if (bad(TwoIndices(MapTagText(line, "<gml:high>"), &i, &j))) return DEM_TAG_BAD;
        grid->highCol = i, grid->highRow = j;
        // The caller computes the grid on this result, so the low indices must have come before
        // the high ones.
        return DEM_TAG_RANGE;
    }
    if (line.find("<gml:startPoint>") != std::string::npos) {
        if (bad(TwoIndices(MapTagText(line, "<gml:startPoint>"), startCol, startRow))) return DEM_TAG_BAD;
        return DEM_TAG_START;
    }
    if (line.find("<jps:startSequence>") != std::string::npos) {
        char* text;
        size_t length;
        // This takes the following line out of src, so the caller's loop does not see it and a
        // fault is reported at that line. At the end of the input the start cell stays as it was.
        if (src.Next(&text, &length)) {
            const std::string next(text, length);
            if (bad(TwoIndices(MapTagText(next, "<jps:coordValues>"), startCol, startRow))) return DEM_TAG_BAD;
            return DEM_TAG_START;
        }
        return DEM_TAG_READ;
    }
    if (line.find("<jps:coordValues>") != std::string::npos) {
        if (bad(TwoIndices(MapTagText(line, "<jps:coordValues>"), &i, &j))) return DEM_TAG_BAD;
        if (++grid->coordValues == 1) grid->lowCol = i, grid->lowRow = j;
        else grid->highCol = i, grid->highRow = j;
        return grid->coordValues == 2 ? DEM_TAG_RANGE : DEM_TAG_READ;
    }
    return DEM_TAG_NONE;
}
