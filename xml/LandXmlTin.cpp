// LandXML surface to TIN lines: point merge, orientation, neighbours across
// shared edges and one owner per edge.
#include "xml/LandXmlTin.h"

#include "xml/LandXml.h"

#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "platform/fs/FileStream.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <utility>

namespace {

constexpr double MERGE_TOL = 0.001;   // plan distance per axis, metres

double Round3(double v)
{
    if (!std::isfinite(v))
        return v;
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
    if (r.ec != std::errc())
        return v;
    double out = v;
    ReadNumberField(buf, r.ptr, &out);   // the text just written reads back whole
    return out;
}

bool ValidFace(const stLandXmlFace& f, int32_t n)
{
    return f.a >= 1 && f.b >= 1 && f.c >= 1 && f.a <= n && f.b <= n && f.c <= n && f.a != f.b && f.b != f.c
        && f.a != f.c;
}

// Triangle table entry: corners in written order, the third point across each
// edge (E1 = P1->P2, E2 = P2->P3, E3 = P3->P1; -1 while none), the triangle and
// edge found there, the edges this triangle owns and its priority mark.
struct Tri {
    int32_t p[3];
    int32_t n[3] = {-1, -1, -1};
    int32_t nt[3] = {-1, -1, -1};
    int8_t ne[3] = {-1, -1, -1};
    uint8_t bits = 7;
    bool mark = false;
};

int Bits(uint8_t b) { return (b & 1) + ((b >> 1) & 1) + ((b >> 2) & 1); }

}  // namespace

void RoundPoint3(stLandXmlPoint& p)
{
    p.x = Round3(p.x);
    p.y = Round3(p.y);
    p.z = Round3(p.z);
}

bool convert_rnd_tri::Prepare(std::vector<stLandXmlPoint>& points, std::vector<stLandXmlFace>& faces)
{
    outputPoints.clear();
    hasValidFace = false;
    orientationFlag = false;
    if (points.empty() || faces.empty())
        return false;

    // Sort keys: the rounded coordinates with the position, compact so that the
    // sort and the merge walk memory in order. The position breaks ties, which
    // keeps the order of equal points as a stable sort would.
    struct Key {
        double y, x, z;
        int32_t pos;
    };
    const int64_t n = static_cast<int64_t>(points.size());
    std::vector<Key> keys(static_cast<size_t>(n));
#pragma omp parallel for schedule(static)
    for (int64_t i = 0; i < n; ++i) {
        stLandXmlPoint& p = points[i];
        p.number = static_cast<int32_t>(i);
        RoundPoint3(p);
        keys[i] = {p.y, p.x, p.z, static_cast<int32_t>(i)};
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.y != b.y)
            return a.y < b.y;
        if (a.x != b.x)
            return a.x < b.x;
        if (a.z != b.z)
            return a.z < b.z;
        return a.pos < b.pos;
    });

    // Each point in sort order against the point appended last.
    std::vector<int32_t> numberAt(static_cast<size_t>(n));
    outputPoints.reserve(static_cast<size_t>(n));
    for (const Key& k : keys) {
        bool same = false;
        if (!outputPoints.empty()) {
            const stLandXmlLinePoint& q = outputPoints.back();
            same = std::fabs(k.x - q.x) <= MERGE_TOL && std::fabs(k.y - q.y) <= MERGE_TOL
                && std::trunc(-1000.0 * k.z) == std::trunc(-1000.0 * q.z);
        }
        if (!same)
            outputPoints.push_back({k.x, k.y, k.z, std::move(points[k.pos].name), points[k.pos].line});
        numberAt[k.pos] = static_cast<int32_t>(outputPoints.size());
    }
    for (stLandXmlFace& f : faces) {
        auto map = [&](int32_t& v) { v = (v >= 0 && v < n) ? numberAt[v] : 0; };
        map(f.a);
        map(f.b);
        map(f.c);
    }
    points.clear();
    points.shrink_to_fit();

    // Orientation census over the faces of three distinct points; faces whose
    // doubled plan area is below one square unit do not count.
    const int32_t m = static_cast<int32_t>(outputPoints.size());
    int64_t positive = 0, negative = 0;
    for (const stLandXmlFace& f : faces) {
        if (!ValidFace(f, m))
            continue;
        hasValidFace = true;
        const stLandXmlLinePoint& P = outputPoints[f.a - 1];
        const stLandXmlLinePoint& Q = outputPoints[f.b - 1];
        const stLandXmlLinePoint& R = outputPoints[f.c - 1];
        double c = std::trunc((Q.y - R.y) * (P.x - R.x) - (P.y - R.y) * (Q.x - R.x));
        if (c > 0)
            ++positive;
        else if (c < 0)
            ++negative;
    }
    orientationFlag = positive > negative;
    return true;
}

bool convert_rnd_tri::WriteTri(const char* pathCp932, const std::vector<stLandXmlFace>& faces)
{
    const int32_t pointCount = static_cast<int32_t>(outputPoints.size());
    std::vector<Tri> tris;
    tris.reserve(faces.size());
    for (const stLandXmlFace& f : faces) {
        if (!ValidFace(f, pointCount))
            continue;   // degenerate after the merge, or naming no point
        Tri t;
        t.p[0] = f.a;
        t.p[1] = orientationFlag ? f.c : f.b;
        t.p[2] = orientationFlag ? f.b : f.c;
        tris.push_back(t);
    }
    const int32_t triCount = static_cast<int32_t>(tris.size());
    if (triCount == 0)
        return false;

    // Triangles of each point (compressed lists, in triangle order).
    std::vector<int32_t> first(pointCount + 2, 0);
    for (const Tri& t : tris)
        for (int k = 0; k < 3; ++k)
            ++first[t.p[k] + 1];
    std::partial_sum(first.begin(), first.end(), first.begin());
    std::vector<int32_t> cells(first.back());
    {
        std::vector<int32_t> fill(first.begin(), first.end() - 1);
        for (int32_t i = 0; i < triCount; ++i)
            for (int k = 0; k < 3; ++k)
                cells[fill[tris[i].p[k]]++] = i;
    }

    // Neighbours: the triangle holding the same edge the other way round.
    // Triangles of opposite orientation never pair.
    for (int32_t i = 0; i < triCount; ++i) {
        Tri& t = tris[i];
        for (int k = 0; k < 3; ++k) {
            int32_t s = t.p[k], e = t.p[(k + 1) % 3];
            for (int32_t c = first[s]; c < first[s + 1]; ++c) {
                int32_t j = cells[c];
                if (j == i)
                    continue;
                Tri& u = tris[j];
                for (int q = 0; q < 3; ++q) {
                    if (u.p[q] == e && u.p[(q + 1) % 3] == s) {
                        t.n[k] = u.p[(q + 2) % 3];
                        t.nt[k] = j;
                        t.ne[k] = static_cast<int8_t>(q);
                        u.n[q] = t.p[(k + 2) % 3];
                        u.nt[q] = i;
                        u.ne[q] = static_cast<int8_t>(k);
                    }
                }
            }
        }
    }

    // Ownership: every shared edge ends with one owner. Triangles on the outside
    // are visited first; one left without any edge is marked and, in another
    // attempt, visited first as well.
    for (int attempt = 0; attempt < 3; ++attempt) {
        for (Tri& t : tris) {
            t.bits = 7;
            if (t.n[0] == -1 || t.n[1] == -1 || t.n[2] == -1)
                t.mark = true;
        }
        for (int pass = 0; pass < 2; ++pass) {
            for (int32_t i = triCount - 1; i >= 0; --i) {
                Tri& t = tris[i];
                if (t.mark != (pass == 0))
                    continue;
                for (int k = 0; k < 3; ++k) {
                    if (!(t.bits & (1 << k)) || t.nt[k] < 0)
                        continue;
                    Tri& u = tris[t.nt[k]];
                    uint8_t ubit = static_cast<uint8_t>(1 << t.ne[k]);
                    if (Bits(t.bits) >= 2 && (u.bits & ubit))
                        t.bits &= static_cast<uint8_t>(~(1 << k));
                    else
                        u.bits &= static_cast<uint8_t>(~ubit);
                }
            }
        }
        bool bare = false;
        for (Tri& t : tris)
            if (t.bits == 0) {
                t.mark = true;
                bare = true;
            }
        if (!bare)
            break;
    }

    // Outside lines first, then inner lines; triangles from the last to the first.
    std::vector<int32_t> out;
    out.reserve(4 + 4 * static_cast<size_t>(triCount) * 2);
    out.insert(out.end(), {0, 0, 0, 0});
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t i = triCount - 1; i >= 0; --i) {
            const Tri& t = tris[i];
            for (int k = 0; k < 3; ++k) {
                if (!(t.bits & (1 << k)) || ((t.n[k] == -1) != (pass == 0)))
                    continue;
                out.insert(out.end(), {t.p[k], t.p[(k + 1) % 3], t.n[k] == -1 ? TRI_NO_SIDE : t.n[k],
                                       t.p[(k + 2) % 3]});
            }
        }
    }
    const int32_t lines = static_cast<int32_t>(out.size() / 4 - 1);
    if (lines == 0)
        return false;
    out[2] = lines;
    FILE* fp = kfopen(pathCp932, "wb");
    if (!fp)
        return false;
    bool ok = std::fwrite(out.data(), sizeof(int32_t), out.size(), fp) == out.size();
    ok = (std::fclose(fp) == 0) && ok;
    return ok;
}
