/*
 * Puts known TINs straight into the document's global arrays and turns contour output back into
 * plain point lists that can be compared. A TIN comes in as triangles, as ready lines or as a grid
 * formula; each load frees the arrays, sets their capacities, fills the records from 1 up and last
 * writes the end records, counts and flags, so a load replaces the TIN before it. On the way out,
 * lines come from a tracer's arrays or from the two work files, and the pieces are joined before
 * two lines are compared, because one contour may arrive in several pieces, in either direction.
 */
#include "tests/contour/ContourTestTin.h"
#include "tests/tin/TestTin.h"

#include "app/StartValues.h"
#include "contour/ContourFiles.h"
#include "contour/ContourState.h"
#include "contour/ContourTrace.h"
#include "tin/Tin.h"
#include "tin/TinOrder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <numeric>
#include <random>
#include <tuple>

std::vector<stTriLine> LinesFromTriangles(const std::vector<TinTriangle>& triangles)
{
    // Directed sides a -> b with their right apex, sorted to find each side's twin.
    struct Side {
        int32_t a, b, apex;
        // Place of the side in the input, 3 * triangle + corner; it settles which of two twins
        // gives the line its direction, and later restores the input order.
        size_t order;
    };
    std::vector<Side> sides;
    sides.reserve(triangles.size() * 3);
    for (size_t t = 0; t < triangles.size(); ++t)
        for (int k = 0; k < 3; ++k)
            sides.push_back({triangles[t][k], triangles[t][(k + 1) % 3], triangles[t][(k + 2) % 3], 3 * t + k});
    // The smaller end comes first in the key, so a -> b and b -> a sort next to each other, the
    // one met earlier in front.
    auto key = [](const Side& s) { return std::make_tuple(std::min(s.a, s.b), std::max(s.a, s.b), s.order); };
    std::vector<Side> sorted = sides;
    std::sort(sorted.begin(), sorted.end(), [&](const Side& l, const Side& r) { return key(l) < key(r); });
    std::vector<std::pair<size_t, stTriLine>> lines;
    for (size_t i = 0; i < sorted.size();) {
        const Side& s = sorted[i];
        const bool twin = i + 1 < sorted.size() && std::min(sorted[i + 1].a, sorted[i + 1].b) == std::min(s.a, s.b) &&
                          std::max(sorted[i + 1].a, sorted[i + 1].b) == std::max(s.a, s.b);
        // A side with no twin lies on the edge of the TIN and has no left apex.
        const int32_t left = twin ? sorted[i + 1].apex : TRI_NO_SIDE;
        lines.push_back({s.order, stTriLine{s.a, s.b, left, s.apex, 0}});
        i += twin ? 2 : 1;
    }
    std::sort(lines.begin(), lines.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
    // Slot 0 is a filler, since line numbers start at 1; the result has one element more than
    // there are lines.
    std::vector<stTriLine> out(1, stTriLine{});
    for (const auto& l : lines) out.push_back(l.second);
    return out;
}

namespace {

// Empty document arrays with room for n points (and extra) and m lines.
void ReadyDocumentArrays(int32_t n, int32_t m, int32_t extraPoints)
{
    FreeDocumentArrays();
    // Two more than n: slot 0 is not used for a point, and one slot stays free after record n. The
    // capacities must be set before InitDocumentData.
    g_RndCapacity = n + 2 + extraPoints;
    g_TriLineCapacity = m + 2;
    g_DxfVertexCapacity = g_DxfBlockCapacity = 16;
    InitDocumentData();
}

void SetPoint(int32_t k, const TinPoint& t)
{
    stRndPoint& p = g_RndPoints[k];
    ClearRndPoint(&p);
    p.X = t.x;
    p.Y = t.y;
    p.Z = t.z;
}

// The counts and flags of a TIN of n points and m lines just written.
void CloseDocumentTin(int32_t n, int32_t m)
{
    WriteRndEndRecord(g_RndPoints, n);
    g_RndCount = n;
    WriteTriLineEndRecord(g_TriLines, m);
    g_TriLineCount = m;
    g_RndValid = -1;
    // A TIN without lines, such as a grid of a single row, keeps valid points but is not marked as
    // a valid TIN.
    g_TriValid = m > 0 ? -1 : 0;
    g_TriFlag = 0;
}

} // namespace

// Points are taken from element 0 and become records 1 to n, while lines already carry a filler in
// element 0 and keep their index. An empty line vector would therefore give a count of -1; pass at
// least the filler.
void LoadTin(const std::vector<TinPoint>& points, const std::vector<stTriLine>& lines, int32_t extraPoints)
{
    const int32_t n = static_cast<int32_t>(points.size());
    const int32_t m = static_cast<int32_t>(lines.size()) - 1;
    ReadyDocumentArrays(n, m, extraPoints);
    for (int32_t k = 1; k <= n; ++k) SetPoint(k, points[static_cast<size_t>(k - 1)]);
    for (int32_t i = 1; i <= m; ++i) g_TriLines[i] = lines[static_cast<size_t>(i)];
    CloseDocumentTin(n, m);
}

// Writes the lines directly instead of pairing triangle sides. x grows with the row and y with the
// column, and points are numbered row by row from 1.
void LoadGridTin(int rows, int cols, double x0, double y0, double dx, double dy,
                 const std::function<double(double x, double y)>& z)
{
    const int32_t n = rows * cols;
    // Three lines per cell, plus the first row's a -> b and the first column's d -> a. For 3 rows
    // and 4 columns that is 18 + 2 + 3 = 23. The loops below must write exactly this many, as the
    // capacity and the count both come from it.
    const int32_t m = rows < 2 || cols < 2 ? 0 : 3 * (rows - 1) * (cols - 1) + (rows - 1) + (cols - 1);
    ReadyDocumentArrays(n, m, 0);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const double x = x0 + r * dx, y = y0 + c * dy;
            SetPoint(r * cols + c + 1, {x, y, z(x, y)});
        }
    }
    // Cell (r, c) has the corners a (r, c), b (r, c + 1), d (r + 1, c), e (r + 1, c + 1)
    // and the triangles a-b-e and a-e-d. Its lines as first met: a -> b (top row
    // only; below, the cell above made it as b -> a), b -> e, the diagonal e -> a,
    // e -> d, and d -> a (first column only; further right, the cell on the left
    // made it as a -> d).
    auto id = [cols](int r, int c) { return static_cast<int32_t>(r * cols + c + 1); };
    int32_t i = 0;
    for (int r = 0; r + 1 < rows && m > 0; ++r) {
        for (int c = 0; c + 1 < cols; ++c) {
            const int32_t a = id(r, c), b = id(r, c + 1), d = id(r + 1, c), e = id(r + 1, c + 1);
            if (r == 0) g_TriLines[++i] = {a, b, TRI_NO_SIDE, e, 0};
            // The left apex is corner e of the next cell in the row, whose triangle a-e-d has this
            // line as its side d -> a.
            g_TriLines[++i] = {b, e, c + 2 < cols ? id(r + 1, c + 2) : TRI_NO_SIDE, a, 0};
            g_TriLines[++i] = {e, a, d, b, 0};
            // The left apex is corner e of the cell below, whose triangle a-b-e has this line as
            // its side a -> b.
            g_TriLines[++i] = {e, d, r + 2 < rows ? id(r + 2, c + 1) : TRI_NO_SIDE, a, 0};
            if (c == 0) g_TriLines[++i] = {d, a, TRI_NO_SIDE, e, 0};
        }
    }
    CloseDocumentTin(n, m);
}

void ShuffleDocumentTin(uint32_t seed, bool shuffleLines)
{
    ShuffleTinNumbering(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, seed, shuffleLines);
}

// True when an order is kept with line ends for the present line count, and every line's two
// places in it lead back through PointAt to the points the line names.
bool DocumentOrderFollowsTheLines()
{
    if (!DocumentTinOrderKept()) return false;
    CTinOrder* order = DocumentTinOrder();
    if (!order || !order->EndsMadeFor(g_TriLineCount)) return false;
    const stTinLineEnds* ends = order->LineEnds(g_TriLines, g_TriLineCount);
    const int32_t* pointAt = order->PointAt();
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        const stTriLine& l = g_TriLines[i];
        // The sign of a stored end is dropped, as only its size is the point number.
        const int32_t s = std::abs(l.start), e = std::abs(l.end);
        // Lines naming a point outside 1 to g_RndCount are left out of the comparison and do not
        // make it fail.
        if (s < 1 || e < 1 || s > g_RndCount || e > g_RndCount) continue;
        if (pointAt[ends[i].start] != s || pointAt[ends[i].end] != e) return false;
    }
    return true;
}

void LoadTin(const std::vector<TinPoint>& points, const std::vector<TinTriangle>& triangles)
{
    LoadTin(points, LinesFromTriangles(triangles));
}

// Returns the grid as points and triangles without touching the document. An empty flip leaves
// every cell with the diagonal a-e; where flip answers true the cell is cut along b-d. In a 2 by 2
// grid that is {1,2,4}, {1,4,3} against {1,2,3}, {2,4,3}.
GridTin MakeGridTin(int rows, int cols, double x0, double y0, double dx, double dy,
                    const std::function<double(double, double)>& z, const std::function<bool(int, int)>& flip)
{
    GridTin g;
    g.points.reserve(static_cast<size_t>(rows) * static_cast<size_t>(cols));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const double x = x0 + r * dx, y = y0 + c * dy;
            g.points.push_back({x, y, z(x, y)});
        }
    }
    auto id = [cols](int r, int c) { return static_cast<int32_t>(r * cols + c + 1); };
    g.triangles.reserve(2 * static_cast<size_t>(rows) * static_cast<size_t>(cols));
    for (int r = 0; r + 1 < rows; ++r) {
        for (int c = 0; c + 1 < cols; ++c) {
            const int32_t a = id(r, c), b = id(r, c + 1), d = id(r + 1, c), e = id(r + 1, c + 1);
            if (flip && flip(r, c)) {
                g.triangles.push_back({a, b, d});
                g.triangles.push_back({b, e, d});
            } else {
                g.triangles.push_back({a, b, e});
                g.triangles.push_back({a, e, d});
            }
        }
    }
    return g;
}

// ---- Work files ----------------------------------------------------------------------------

namespace {

// Copies the bytes out because values in the packed records start at offsets such as 2 and 10,
// which need not be aligned. It does not check the length; callers do that first.
template <typename T>
T At(const std::string& bytes, size_t offset)
{
    T v;
    std::memcpy(&v, bytes.data() + offset, sizeof(T));
    return v;
}

// A stream record is a 2-byte code and two doubles; an index record is a double and a 4-byte
// offset.
constexpr size_t RECORD = 18, INDEX_RECORD = 12;

} // namespace

// Checks the two files against each other while reading. On a fault sound stays unset, problem
// says why, and parts may hold those read up to then.
ContourFilesRead ReadContourFiles(const std::string& stream, const std::string& index)
{
    ContourFilesRead r;
    if (index.size() < 4 * INDEX_RECORD || index.size() % INDEX_RECORD != 0) {
        r.problem = "level index length " + std::to_string(index.size());
        return r;
    }
    for (size_t i = 0; i < 4; ++i) {
        r.leading[i] = At<double>(index, i * INDEX_RECORD);
        // Reading goes on after this fault; the text left in problem keeps the result from being
        // sound at the end.
        if (At<int32_t>(index, i * INDEX_RECORD + 8) != 0) r.problem = "leading record with an offset";
    }
    if (stream.size() % RECORD != 0) {
        r.problem = "stream length " + std::to_string(stream.size());
        return r;
    }
    for (size_t at = 0; at < stream.size();) {
        ContourPartRead part;
        part.code = At<int16_t>(stream, at);
        part.level = At<double>(stream, at + 2);
        const double count = At<double>(stream, at + 10);
        part.offset = static_cast<int64_t>(at);
        // Written as !(count >= 0) so that NaN is refused too; fractions fail the comparison with
        // the whole number. A part takes one header record and count point records, so three
        // points fill 72 bytes, and all of them must fit in the stream.
        if (part.code < 1 || part.code > 3 || !(count >= 0) || count != static_cast<double>(static_cast<int64_t>(count)) ||
            at + RECORD * (1 + static_cast<size_t>(count)) > stream.size()) {
            r.problem = "bad part header at " + std::to_string(at);
            return r;
        }
        at += RECORD;
        for (int64_t k = 0; k < static_cast<int64_t>(count); ++k, at += RECORD) {
            if (At<int16_t>(stream, at) != 0) {
                r.problem = "point record with code at " + std::to_string(at);
                return r;
            }
            part.points.push_back({At<double>(stream, at + 2), At<double>(stream, at + 10)});
        }
        r.parts.push_back(std::move(part));
    }
    if (index.size() / INDEX_RECORD - 4 != r.parts.size()) {
        r.problem = "index records " + std::to_string(index.size() / INDEX_RECORD - 4) + " for " +
                    std::to_string(r.parts.size()) + " parts";
        return r;
    }
    // Past the four leading records, index record i repeats the level of part i exactly and gives
    // the byte offset of its header. After a first part of three points, the second must say 72.
    for (size_t i = 0; i < r.parts.size(); ++i) {
        const size_t at = (4 + i) * INDEX_RECORD;
        if (At<double>(index, at) != r.parts[i].level || At<int32_t>(index, at + 8) != r.parts[i].offset) {
            r.problem = "index record " + std::to_string(i + 1) + " does not name its part";
            return r;
        }
    }
    r.sound = r.problem.empty();
    return r;
}

// ---- Traced lines ------------------------------------------------------------------------


std::vector<ContourLine> TraceRuns(const CContourTracer& t)
{
    std::vector<ContourLine> runs;
    for (int32_t i = 1; i <= t.Count(); ++i) {
        if (t.Pen()[i] == CONTOUR_PEN_MOVE || runs.empty()) {
            // A run of a single point draws nothing and is dropped, here when the next run starts
            // and after the loop for the last one.
            if (!runs.empty() && runs.back().size() < 2) runs.pop_back();
            runs.emplace_back();
        }
        runs.back().push_back({t.X()[i], t.Y()[i]});
    }
    if (!runs.empty() && runs.back().size() < 2) runs.pop_back();
    return runs;
}

namespace {

// Compares each axis by itself, so two points can be up to about 1.41 times the tolerance apart.
bool Near(const std::array<double, 2>& a, const std::array<double, 2>& b, double tolerance)
{
    return std::fabs(a[0] - b[0]) <= tolerance && std::fabs(a[1] - b[1]) <= tolerance;
}

bool Closed(const ContourLine& l, double tolerance) { return l.size() > 2 && Near(l.front(), l.back(), tolerance); }

} // namespace

// Joins open lines that share an end until a whole pass finds no pair. Closed lines are left alone
// even where another line touches them. Where more than two ends meet, the order of the lines
// decides which are joined. Every line needs at least one point.
std::vector<ContourLine> JoinLines(std::vector<ContourLine> lines, double tolerance)
{
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < lines.size() && !joined; ++i) {
            if (Closed(lines[i], tolerance)) continue;
            for (size_t j = i + 1; j < lines.size() && !joined; ++j) {
                if (Closed(lines[j], tolerance)) continue;
                ContourLine a = lines[i], b = lines[j];
                // Turns or swaps the copies so that a ends where b begins: P-Q and R-Q become P-Q
                // and Q-R, then P-Q-R.
                if (Near(a.back(), b.back(), tolerance)) std::reverse(b.begin(), b.end());
                else if (Near(a.front(), b.front(), tolerance)) std::reverse(a.begin(), a.end());
                else if (Near(a.front(), b.back(), tolerance)) std::swap(a, b);
                if (!Near(a.back(), b.front(), tolerance)) continue;
                // The shared point is already the end of a, so b's first point is skipped.
                a.insert(a.end(), b.begin() + 1, b.end());
                lines[i] = a;
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(j));
                // Erasing shifts the later lines, so both loops stop and the search starts again.
                joined = true;
            }
        }
    }
    return lines;
}

// Both lines need the same number of points, and two empty lines do not count as the same.
bool SameLine(const ContourLine& a, const ContourLine& b, double tolerance)
{
    if (a.size() != b.size() || a.empty()) return false;
    const size_t n = a.size();
    auto matches = [&](const ContourLine& x, const ContourLine& y) {
        for (size_t i = 0; i < n; ++i)
            if (!Near(x[i], y[i], tolerance)) return false;
        return true;
    };
    ContourLine r(b.rbegin(), b.rend());
    if (!Closed(a, tolerance) || !Closed(b, tolerance)) return matches(a, b) || matches(a, r);
    // Closed: any starting point, either direction (the repeated last point aside).
    ContourLine ring(a.begin(), a.end() - 1);
    for (const ContourLine* other : {&b, static_cast<const ContourLine*>(&r)}) {
        ContourLine o(other->begin(), other->end() - 1);
        // Tries each shift of the other ring: A B C D A and C D A B C become ABCD and CDAB, which
        // agree at s = 2.
        for (size_t s = 0; s < ring.size(); ++s) {
            bool all = true;
            for (size_t i = 0; i < ring.size() && all; ++i) all = Near(ring[i], o[(i + s) % o.size()], tolerance);
            if (all) return true;
        }
    }
    return false;
}

// Writes every contour as one straight part. A null path stands for the document's own temporary
// path and a null leading for the values below. A failed open, write or close gives false.
bool WriteTestContours(const std::vector<TestContour>& contours, const char* stream, const char* index,
                       const double* leading)
{
    static const double kLeading[CONTOUR_LEADING_RECORDS] = {0, 0, 1, 5};
    CContourWorkFiles files;
    if (!files.Open(stream ? stream : g_ContourTempPath1, index ? index : g_ContourTempPath2, false,
                    leading ? leading : kLeading))
        return false;
    for (const TestContour& c : contours) {
        std::vector<double> x, y;
        for (const auto& [px, py] : c.points) {
            x.push_back(px);
            y.push_back(py);
        }
        if (!files.WritePart(CONTOUR_CODE_STRAIGHT, c.level, x.data(), y.data(), static_cast<int32_t>(x.size())))
            return false;
    }
    return files.Close();
}
