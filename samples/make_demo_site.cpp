// Writes the demo site the program opens when it is started without a file: a
// few thousand survey-like points of a small valley between two hills, inside an
// outline of 48 boundary points. Deterministic: the same files on every run.
//
//   build/samples/make_demo_site <folder>   writes <folder>/demo_site.RND and .BND

#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/StartValues.h"
#include "platform/afx/Afx.h"
#include "platform/fs/SaveSet.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr double kOriginX = -31250.0;   // northing of the site centre, metres (plane zone 9)
constexpr double kOriginY = -10480.0;   // easting
constexpr double kRadiusX = 180.0;      // half axes of the elliptic site
constexpr double kRadiusY = 260.0;
constexpr int kOutlinePoints = 48;

// Ground height (metres) at a local offset: two hills, a valley and a gentle slope.
double Ground(double dx, double dy)
{
    const double hillA = 18.0 * std::exp(-((dx - 60) * (dx - 60) + (dy + 90) * (dy + 90)) / (2 * 70.0 * 70.0));
    const double hillB = 12.0 * std::exp(-((dx + 70) * (dx + 70) + (dy - 120) * (dy - 120)) / (2 * 60.0 * 60.0));
    const double valley = -6.0 * std::exp(-(dx - 0.35 * dy) * (dx - 0.35 * dy) / (2 * 25.0 * 25.0));
    return 32.0 + 0.02 * dy + hillA + hillB + valley;
}

// A small fixed pseudo-random sequence (the same site on every machine).
uint32_t g_seed = 12345;
double Noise()
{
    g_seed = g_seed * 1103515245u + 12345u;
    return ((g_seed >> 8) & 0xFFFF) / 65535.0 - 0.5;
}

void AddPoint(double dx, double dy, const char* name)
{
    const int i = ++g_RndCount;
    ClearRndPoint(&g_RndPoints[i]);
    g_RndPoints[i].X = kOriginX + dx;
    g_RndPoints[i].Y = kOriginY + dy;
    g_RndPoints[i].Z = std::round(Ground(dx, dy) * 1000.0) / 1000.0;
    std::snprintf(g_RndPoints[i].name, sizeof(g_RndPoints[i].name), "%s", name);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_demo_site <folder>\n");
        return 2;
    }
    InitDocumentData();
    char name[16];
    // The outline: boundary points round the ellipse, counter-clockwise.
    for (int k = 0; k < kOutlinePoints; ++k) {
        const double a = 2.0 * M_PI * k / kOutlinePoints;
        std::snprintf(name, sizeof(name), "B%d", k + 1);
        AddPoint(kRadiusX * std::cos(a), kRadiusY * std::sin(a), name);
        g_BndList[k + 1] = g_RndCount;
    }
    g_BndList[kOutlinePoints + 1] = g_BndList[1];
    g_BndList[0] = kOutlinePoints;
    // Survey lines every 6.5 m across the site, a point every 6-9 m along each.
    int serial = 0;
    for (double dx = -kRadiusX + 5; dx < kRadiusX - 5; dx += 6.5) {
        for (double dy = -kRadiusY; dy < kRadiusY; dy += 7.5 + 1.5 * Noise()) {
            const double px = dx + 1.5 * Noise(), py = dy;
            if ((px * px) / ((kRadiusX - 4) * (kRadiusX - 4)) + (py * py) / ((kRadiusY - 4) * (kRadiusY - 4)) >= 1.0)
                continue;
            if (g_RndCount + 2 >= g_RndCapacity && ResizeRndArray(g_RndCapacity + 10000) != 0) return 1;
            std::snprintf(name, sizeof(name), "P%d", ++serial);
            AddPoint(px, py, name);
        }
    }
    WriteRndEndRecord(g_RndPoints, g_RndCount);
    g_RndValid = -1;
    std::snprintf(g_DataFilePath, MAX_PATH, "%s/demo_site.RND", argv[1]);
    CFile file;
    if (!file.Open(g_DataFilePath, CFile::modeCreate | CFile::modeWrite)) return 1;
    CArchive ar(&file, CArchive::store);
    const int written = WriteRndFile(ar);
    file.Close();
    CSaveSet set;
    if (written != -1 || WriteBndFile(set) != -1 || !set.Commit()) return 1;
    std::printf("%d points, %d outline points\n", g_RndCount, kOutlinePoints);
    return 0;
}
