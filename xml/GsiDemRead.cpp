// DEM XML files read into the random points, and the point array sized for a batch.

#include "xml/GsiDemRead.h"

#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "app/Geodesy.h"
#include "app/StartValues.h"
#include "app/UnsavedParts.h"
#include "exchange/TextLineSource.h"
#include "xml/DemGrid.h"
#include "xml/MapStore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int32_t GROW_STEP = 100000;       // points added when the array runs full
constexpr int32_t GROW_MARGIN = 50;         // free records that make it grow
constexpr int32_t GRID_ROOM = 100;          // beyond a grid's values
constexpr int64_t POINTS_PER_KIB = 70;      // the sizing estimate
// The most points the array can index (records 0 and count + 1 included).
constexpr int64_t POINT_LIMIT = std::numeric_limits<int32_t>::max() - GROW_STEP - GRID_ROOM;
constexpr char NO_DATA_NAME[] = "_W";

// Capacity to at least n records; false (capacity as it was) when it cannot grow.
bool EnsureCapacity(int64_t n)
{
    if (n <= g_RndCapacity) return true;
    if (n > POINT_LIMIT) return false;
    const int32_t old = g_RndCapacity;
    if (ResizeRndArray(int32_t(n)) != 0) {
        ResizeRndArray(old);
        return false;
    }
    g_RndCapacity = int32_t(n);
    return true;
}

// Room for at least n records, growing by half the capacity at least so that
// many files read one after another do not copy the array each time (the exact
// need is tried when the larger block cannot be had).
bool GrowTo(int64_t n)
{
    if (n <= g_RndCapacity) return true;
    const int64_t generous = std::min(POINT_LIMIT, std::max(n, int64_t(g_RndCapacity) + g_RndCapacity / 2));
    return EnsureCapacity(generous) || EnsureCapacity(n);
}

class CDemReader {
public:
    CDemReader(bool scan, CTextLineSource& src) : m_scan(scan), m_src(src)
    {
        InitEllipsoidByKey(&m_ell, DatumEllipsoidKey(g_DatumChoice));
    }
    // False once the reading ends (the scan found its corner, or the points cannot grow).
    bool Line(const char* text, size_t length);

    bool done = false;
    bool outOfMemory = false;
    bool tooLarge = false;
    stMapNumberFault bad;    // a value or tag that is no number of its kind
    bool ended = false;      // the end of the DEM (or of the document) was read
    const int32_t first = g_RndCount + 1;
    // Values were read but no grid gave them places.
    bool Unplaced() const { return !m_grid.ready && !m_valueLines.empty(); }
    int64_t FirstValueLine() const { return m_valueLines.empty() ? 0 : m_valueLines.front(); }

private:
    bool Value(const char* text, const char* end);
    void Place(int32_t from);
    bool PlaceOne(stRndPoint& p, int64_t line);

    const bool m_scan;
    CTextLineSource& m_src;
    stEllipsoid m_ell{};
    stDemGrid m_grid;
    bool m_tuple = false;
    bool m_inGrid = false;
    int64_t m_row = 1, m_col = 1;
    std::vector<int64_t> m_valueLines;   // the line of each value of this file
};

// The point of the value at line takes the current cell, and the next value the
// next cell; false (the file refused at line) when the cell lies outside the grid.
bool CDemReader::PlaceOne(stRndPoint& p, int64_t line)
{
    if (!m_grid.Holds(m_row, m_col)) {
        bad.Refuse(line, DEM_VALUE_OUTSIDE_GRID);
        return false;
    }
    m_grid.Point(m_row, m_col, &p.X, &p.Y);
    if (++m_col > m_grid.nx) m_col = 1, ++m_row;
    return true;
}

// Points from index from to the last take the cells from the current row and column on.
void CDemReader::Place(int32_t from)
{
    for (int32_t i = from; i <= g_RndCount; ++i)
        if (!PlaceOne(g_RndPoints[i], m_valueLines[size_t(i - first)])) return;
}

bool CDemReader::Value(const char* text, const char* end)
{
    if (m_scan) return true;
    double z = 0;
    if (bad.Note(m_src.LineNumber(), ReadNumberField(text, end, &z))) return false;
    if (g_RndCapacity - (int64_t(g_RndCount) + 1) < GROW_MARGIN &&
        !GrowTo(int64_t(g_RndCapacity) + GROW_STEP)) {
        outOfMemory = true;
        return false;
    }
    const bool noData = DemNoData(z);
    m_valueLines.push_back(m_src.LineNumber());
    stRndPoint& p = g_RndPoints[++g_RndCount];
    p = stRndPoint{};
    if (m_grid.ready && !PlaceOne(p, m_src.LineNumber())) return false;
    p.Z = noData ? 0 : z;
    p.flag3 = 3;
    if (noData) {
        std::memcpy(p.name, NO_DATA_NAME, sizeof NO_DATA_NAME);
        p.flag1 = 1;   // no elevation: kept out of the TIN
    }
    return true;
}

bool CDemReader::Line(const char* text, size_t length)
{
    const char* lt = static_cast<const char*>(std::memchr(text, '<', length));
    if (!lt) {
        if (!m_tuple) return true;
        const char* comma = static_cast<const char*>(std::memchr(text, ',', length));
        return comma ? Value(comma + 1, text + length) : true;
    }
    const std::string line(text, length);
    if (line.find("</DEM>") != std::string::npos || line.find("</Dataset>") != std::string::npos) ended = true;
    if (line.find("<mesh") != std::string::npos) {
        m_inGrid = true;
        m_row = m_col = 1;
        return true;
    }
    if (line.find("<gml:tupleList>") != std::string::npos) {
        m_tuple = true;
        // Values may follow the tag on its own line.
        const size_t comma = line.find(',');
        return comma != std::string::npos ? Value(line.data() + comma + 1, line.data() + line.size()) : true;
    }
    if (line.find("</gml:tupleList>") != std::string::npos) {
        m_tuple = false;
        return true;
    }
    if (m_tuple && line.find(',') != std::string::npos)
        return Value(line.data() + line.find(',') + 1, line.data() + line.size());
    if (line.find("<alti>") != std::string::npos) {
        if (!m_inGrid) return true;
        const std::string value = MapTagText(line, "<alti>");
        return Value(value.data(), value.data() + value.size());
    }
    int64_t startCol = 0, startRow = 0;
    eNumberFault fault = NUMBER_OK;
    switch (ReadDemGridTag(line, m_src, &m_grid, &startCol, &startRow, &fault)) {
    case DEM_TAG_BAD:
        if (m_scan) return true;   // the read tells it
        bad.Note(m_src.LineNumber(), fault);
        return false;
    case DEM_TAG_NONE:
    case DEM_TAG_READ: return true;
    case DEM_TAG_SOUTH_WEST:
        if (m_scan) {
            GuessPlaneZone(m_grid.south, m_grid.west, &g_PlaneZone);
            done = true;
        }
        return !done;
    case DEM_TAG_RANGE: {
        if (m_scan) return true;
        const int64_t nx = m_grid.highCol - m_grid.lowCol + 1, ny = m_grid.highRow - m_grid.lowRow + 1;
        // The size is checked before anything is allocated for it.
        if (nx < 1 || ny < 1 || nx > POINT_LIMIT || ny > POINT_LIMIT / nx) {
            tooLarge = true;
            return false;
        }
        m_grid.Compute(m_ell, PlaneZoneOrGuess(m_grid.south, m_grid.west));
        if (!GrowTo(int64_t(g_RndCount) + nx * ny + GRID_ROOM)) {
            if (int64_t(g_RndCount) + nx * ny + GRID_ROOM > POINT_LIMIT) tooLarge = true;
            else outOfMemory = true;
            return false;
        }
        // Values read before the grid was known take their cells now.
        m_row = m_col = 1;
        Place(first);
        return !bad.Any();
    }
    case DEM_TAG_START:
        // The values of this file so far move to their places from the start cell on.
        m_col = startCol + 1, m_row = startRow + 1;
        if (m_grid.ready) Place(first);
        return !bad.Any();
    }
    return true;
}

} // namespace

GsiDemResult ReadGsiDemFile(int32_t scan, const char* path, stMapNumberFault* fault)
{
    CTextLineSource src(path);
    if (!src.Opened()) return GsiDemResult::NotOpened;
    CDemReader reader(scan != 0, src);
    char* text;
    size_t length;
    while (!reader.done && src.Next(&text, &length)) {
        // A line the reader cannot see whole would give its values cut short.
        if (src.Overlong()) {
            reader.bad.Refuse(src.LineNumber(), LINE_TOO_LONG_TEXT);
            break;
        }
        if (!reader.Line(text, length)) break;
    }
    if (scan) return GsiDemResult::Read;

    // A file that ends before its DEM does is cut: its values may miss their start point.
    if (!reader.ended && src.LineNumber() > 0 && !reader.outOfMemory && !reader.tooLarge && !src.Failed())
        reader.bad.Cut(src.LineNumber());
    if (reader.Unplaced()) reader.bad.Refuse(reader.FirstValueLine(), DEM_NO_GRID);
    GsiDemResult dropped = GsiDemResult::Read;
    if (reader.bad.Any()) dropped = GsiDemResult::BadValue;
    else if (reader.outOfMemory) dropped = GsiDemResult::OutOfMemory;
    else if (reader.tooLarge) dropped = GsiDemResult::TooLarge;
    else if (src.Failed()) dropped = GsiDemResult::Unreadable;
    if (dropped != GsiDemResult::Read) {
        if (fault) *fault = reader.bad;
        g_RndCount = reader.first - 1;
        if (g_RndPoints) WriteRndEndRecord(g_RndPoints, g_RndCount);
        return dropped;
    }
    if (g_RndPoints) WriteRndEndRecord(g_RndPoints, g_RndCount);
    if (g_RndCount >= reader.first) {
        MarkModified(DATA_PART_POINTS);
        return GsiDemResult::Read;
    }
    return GsiDemResult::NoValues;
}

void SettleGsiDemPoints() { g_RndValid = g_RndCount > 0 ? -1 : 0; }

bool ReserveGsiDemPoints(int64_t totalBytes)
{
    const int64_t estimate = int64_t(g_RndCount) + (totalBytes / 1024) * POINTS_PER_KIB;
    return estimate <= g_RndCapacity || EnsureCapacity(std::min(estimate, POINT_LIMIT));
}
