// Fits of the main image's corners to control points, the placement files
// beside the image, and the extent check against the survey data.

#include "Placement.h"

#include "Homography.h"
#include "app/FileHelpers.h"
#include "app/StartValues.h"
#include "platform/afx/Afx.h"
#include "platform/fs/Fs.h"
#include "points/RandomSet.h"
#include "render/DataExtents.h"
#include "platform/res/Resources.h"
#include "platform/text/Mbcs.h"
#include "ui/Set19.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int32_t g_WorldFileZone = 0;
int32_t g_WorldFileDatum = 0;

namespace {

constexpr UINT IDS_MPI_TITLE = 5176;        // "********** 北西、北東、南西、南東"
constexpr UINT IDS_IMAGE_AWAY = 5300;       // "この画像データの位置情報は…位置情報を無視します"
constexpr const char* MPI_STARS = "*********************************";
constexpr int MPI_LINE_MAX = 69;
constexpr int MPI_SHORT_LINE = 20;          // a corner line this short leaves its corner as it was
constexpr int MPI_NORTHING_CHARS = 15;
constexpr double COINCIDENT = 1e-16;
constexpr double IN_LINE = 1e-16;

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

double* Corner(stBackImage& r, int i)
{
    double* c[4] = {r.cornerNW, r.cornerNE, r.cornerSW, r.cornerSE};
    return c[i];
}

void SetSidesFromCorners(stBackImage& r)
{
    r.sideTop = std::hypot(r.cornerNE[0] - r.cornerNW[0], r.cornerNE[1] - r.cornerNW[1]);
    r.sideBottom = std::hypot(r.cornerSE[0] - r.cornerSW[0], r.cornerSE[1] - r.cornerSW[1]);
    r.sideLeft = std::hypot(r.cornerSW[0] - r.cornerNW[0], r.cornerSW[1] - r.cornerNW[1]);
    r.sideRight = std::hypot(r.cornerSE[0] - r.cornerNE[0], r.cornerSE[1] - r.cornerNE[1]);
}

std::string PathWithExtension(const char* path, const char* ext)
{
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], oldExt[_MAX_EXT], out[_MAX_PATH];
    _splitpath(path, drive, dir, fname, oldExt);
    _makepath(out, drive, dir, fname, ext);
    return out;
}

void WriteMpi(const std::string& path, const double corners[4][2])
{
    FILE* fp = kfopen(path.c_str(), "wt");
    if (!fp) return;
    std::fprintf(fp, "%s\n%s\n%s\n", MPI_STARS, LoadStringOrEmpty(IDS_MPI_TITLE), MPI_STARS);
    for (int i = 0; i < 4; ++i) {
        char line[96];
        std::snprintf(line, sizeof(line), "%15.3f ", corners[i][0]);
        const size_t at = std::min<size_t>(MPI_NORTHING_CHARS, std::strlen(line));
        std::snprintf(line + at, sizeof(line) - at, "%15.3f ", corners[i][1]);
        std::fprintf(fp, "%s\n", line);
    }
    std::fclose(fp);
}

// corners (x, y) in the order NW, NE, SW, SE.
void WriteWorldFile(const std::string& path, const double c[4][2], int32_t width, int32_t height)
{
    if (path.size() <= 4 || width <= 0 || height <= 0) return;
    FILE* fp = kfopen(path.c_str(), "wt");
    if (!fp) return;
    const double A = (c[1][0] - c[0][0]) / width, D = (c[1][1] - c[0][1]) / width;
    const double B = (c[2][0] - c[0][0]) / height, E = (c[2][1] - c[0][1]) / height;
    const double C = c[0][0] + (A + B) / 2, F = c[0][1] + (D + E) / 2;
    for (double v : {A, D, B, E, C, F}) std::fprintf(fp, "%.6f\n", v);
    std::fclose(fp);
}

// A line without its end; false at end of file.
bool ReadLine(FILE* fp, std::string* line)
{
    line->clear();
    int ch;
    while ((ch = std::fgetc(fp)) != EOF) {
        if (ch == '\n') return true;
        if (ch != '\r') line->push_back(static_cast<char>(ch));
    }
    return !line->empty();
}

int ReadMpi(FILE* fp)
{
    std::string line;
    int corner = 0;
    while (corner < 4 && ReadLine(fp, &line)) {
        if (line.size() > MPI_LINE_MAX) line.resize(MPI_LINE_MAX);
        if (line.empty() || line[0] == '*') {
            if (corner == 0) continue;
        }
        if (static_cast<int>(line.size()) > MPI_SHORT_LINE) {
            double* c = Corner(g_MainImage, corner);
            c[1] = std::atof(line.substr(0, MPI_NORTHING_CHARS).c_str());
            c[0] = std::atof(line.c_str() + MPI_NORTHING_CHARS);
            if (corner == 3) g_MainImage.placeState = BACK_IMAGE_PLACED;
        }
        ++corner;
    }
    return 1;
}

// Asks whether C and F are a longitude and latitude and converts them; false keeps them.
void AskGeographicOrigin(const char* worldPath, double* C, double* F)
{
    char c[64], f[64];
    std::snprintf(c, sizeof(c), "%4.5f", *C);
    std::snprintf(f, sizeof(f), "%4.5f", *F);
    const std::string pad(std::strlen(c) > std::strlen(f) ? std::strlen(c) - std::strlen(f) : 0, ' ');
    char values[256];
    std::snprintf(values, sizeof(values), "X  :  %s%4.5f\nY  :  %s%4.5f\n\n", "", *C, pad.c_str(), *F);
    CString text = "位置ファイル\n";
    text += worldPath;
    text += "\nには画像左上の座標が以下の通り指定されています。\n\n";
    text += values;
    text += "緯度経度として座標変換して読込ますか？";
    if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    CSet_19 dlg(AfxGetMainWnd());
    dlg.m_Zone = g_WorldFileZone;
    dlg.m_ChosenDatum = g_WorldFileDatum;
    if (dlg.DoModal() != IDOK || dlg.m_Zone <= 0 || dlg.m_Zone > PLANE_ZONE_COUNT) return;
    g_WorldFileZone = dlg.m_Zone;
    g_WorldFileDatum = dlg.m_ChosenDatum == 1 ? 1 : 0;
    double northing = 0, easting = 0;
    ZoneGeoToPlane(g_WorldFileZone, g_WorldFileDatum, *F, *C, &northing, &easting);
    *F = northing;
    *C = easting;
}

int ReadWorldFile(FILE* fp, const char* worldPath)
{
    double v[6];
    std::string line;
    for (double& x : v) {
        if (!ReadLine(fp, &line)) return 0;
        if (line.size() > 255) line.resize(255);
        x = std::atof(line.c_str());
    }
    const double A = v[0], D = v[1], B = v[2], E = v[3];
    double C = v[4], F = v[5];
    if (C >= -180 && C <= 180 && F >= -360 && F <= 360) AskGeographicOrigin(worldPath, &C, &F);
    stBackImage& r = g_MainImage;
    r.cornerNW[0] = C - (A + B) / 2;
    r.cornerNW[1] = F - (D + E) / 2;
    r.cornerNE[0] = r.cornerNW[0] + r.width * A;
    r.cornerNE[1] = r.cornerNW[1] + r.width * D;
    r.cornerSW[0] = r.cornerNW[0] + r.height * B;
    r.cornerSW[1] = r.cornerNW[1] + r.height * E;
    r.cornerSE[0] = r.cornerNE[0] + r.height * B;
    r.cornerSE[1] = r.cornerNE[1] + r.height * E;
    r.placeState = BACK_IMAGE_PLACED;
    return 1;
}

} // namespace

// ---- Fits -----------------------------------------------------------------------------------

void ControlQuadUV(const double q[4][2], double px, double py, double* s, double* t)
{
    const double cx = (q[0][0] + q[1][0] + q[2][0] + q[3][0]) / 4, cy = (q[0][1] + q[1][1] + q[2][1] + q[3][1]) / 4;
    // Signed distance of (px, py) from line a-b, positive on the side of the centroid.
    auto dist = [&](int a, int b) {
        const double dx = q[b][0] - q[a][0], dy = q[b][1] - q[a][1];
        const double len = std::hypot(dx, dy);
        if (len == 0) return 0.0;
        const double sign = Cross(dx, dy, cx - q[a][0], cy - q[a][1]) < 0 ? -1.0 : 1.0;
        return sign * Cross(dx, dy, px - q[a][0], py - q[a][1]) / len;
    };
    const double left = dist(0, 2), right = dist(1, 3), top = dist(0, 1), bottom = dist(2, 3);
    *s = left / (left + right);
    *t = bottom / (top + bottom);
}

int FitImageSimilarityLsq()
{
    stBackImage& r = g_MainImage;
    double mx = 0, my = 0, mX = 0, mY = 0;
    for (int i = 0; i < 4; ++i) {
        mx += r.imageCtl[i][0] / 4; my += r.imageCtl[i][1] / 4;
        mX += r.groundCtl[i][0] / 4; mY += r.groundCtl[i][1] / 4;
    }
    double S = 0, sa = 0, sb = 0;
    for (int i = 0; i < 4; ++i) {
        const double x = r.imageCtl[i][0] - mx, y = r.imageCtl[i][1] - my;
        const double X = r.groundCtl[i][0] - mX, Y = r.groundCtl[i][1] - mY;
        S += x * x + y * y;
        sa += x * X + y * Y;
        sb += x * Y - y * X;
    }
    if (!(S > 0)) return -1;   // all image points in one place: no scale to fit
    const double a = sa / S, b = sb / S;
    const double TX = mX - a * mx + b * my, TY = mY - b * mx - a * my;
    const double px[4][2] = {{0, double(r.height)}, {double(r.width), double(r.height)}, {0, 0}, {double(r.width), 0}};
    for (int i = 0; i < 4; ++i) {
        double* c = Corner(r, i);
        c[0] = a * px[i][0] - b * px[i][1] + TX;
        c[1] = b * px[i][0] + a * px[i][1] + TY;
    }
    r.placeState = BACK_IMAGE_PLACED;
    return 0;
}

int FitImagePlacement()
{
    stBackImage& r = g_MainImage;
    if (r.ctlSet[3]) return FitImageSimilarityLsq();
    if (r.width <= 0 || r.height <= 0) return -1;
    r.mapKind = 0;
    double(*im)[2] = r.imageCtl;
    double(*gr)[2] = r.groundCtl;
    if (!r.ctlSet[2]) {
        const double ratio = static_cast<double>(r.height) / r.width;
        const double dx = im[1][0] - im[0][0], dy = im[1][1] - im[0][1];
        const double DX = gr[1][0] - gr[0][0], DY = gr[1][1] - gr[0][1];
        im[2][0] = im[0][0] + ratio * dy; im[2][1] = im[0][1] - ratio * dx;
        gr[2][0] = gr[0][0] + ratio * DY; gr[2][1] = gr[0][1] - ratio * DX;
    }
    for (int k = 0; k < 2; ++k) {
        im[3][k] = im[2][k] + im[1][k] - im[0][k];
        gr[3][k] = gr[2][k] + gr[1][k] - gr[0][k];
    }
    r.ctlSet[2] = r.ctlSet[3] = 1;
    // The outer pixel edges, as the other fits place them.
    const double px[4][2] = {{0, double(r.height)}, {double(r.width), double(r.height)}, {0, 0}, {double(r.width), 0}};
    for (int i = 0; i < 4; ++i) {
        double s = 0, t = 0;
        ControlQuadUV(im, px[i][0], px[i][1], &s, &t);
        double* c = Corner(r, i);
        MainImageUVToWorld(s, t, &c[0], &c[1]);
    }
    r.placeState = BACK_IMAGE_PLACED;
    return 0;
}

int OrderControlPoints()
{
    stBackImage& r = g_MainImage;
    struct Widest { double cosMin = 2, cosMax = -2; int i = 0, j = 1, k = 2; };
    auto scan = [](const double p[4][2], Widest* w) {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 4; ++k) {
                    if (i == j || j == k || i == k) continue;
                    const double ax = p[j][0] - p[i][0], ay = p[j][1] - p[i][1];
                    const double bx = p[k][0] - p[i][0], by = p[k][1] - p[i][1];
                    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
                    if (la < COINCIDENT || lb < COINCIDENT) return false;
                    const double c = (ax * bx + ay * by) / (la * lb);
                    if (c < w->cosMin) { w->cosMin = c; w->i = i; w->j = j; w->k = k; }
                    w->cosMax = std::max(w->cosMax, c);
                }
        return true;
    };
    Widest g, m;
    if (!scan(r.groundCtl, &g) || !scan(r.imageCtl, &m)) return CTL_COINCIDENT;
    if (g.cosMin <= -1 + IN_LINE || g.cosMax >= 1 - IN_LINE) return CTL_GROUND_IN_LINE;
    if (m.cosMin <= -1 + IN_LINE || m.cosMax >= 1 - IN_LINE) return CTL_IMAGE_IN_LINE;
    const int i0 = g.i, j0 = g.j, k0 = g.k, o = 6 - i0 - j0 - k0;
    auto opposite = [&](const double p[4][2]) {
        const double dx = p[k0][0] - p[j0][0], dy = p[k0][1] - p[j0][1];
        const double a = Cross(dx, dy, p[i0][0] - p[j0][0], p[i0][1] - p[j0][1]);
        const double b = Cross(dx, dy, p[o][0] - p[j0][0], p[o][1] - p[j0][1]);
        return a * b < 0;
    };
    const bool groundOpposite = opposite(r.groundCtl), imageOpposite = opposite(r.imageCtl);
    if (groundOpposite != imageOpposite) return CTL_QUADS_DISAGREE;
    if (!groundOpposite) return CTL_KEPT;
    const int order[4] = {j0, i0, k0, o};
    double gr[4][2], im[4][2];
    for (int n = 0; n < 4; ++n)
        for (int c = 0; c < 2; ++c) { gr[n][c] = r.groundCtl[order[n]][c]; im[n][c] = r.imageCtl[order[n]][c]; }
    std::memcpy(r.groundCtl, gr, sizeof(gr));
    std::memcpy(r.imageCtl, im, sizeof(im));
    return CTL_RENUMBERED;
}

int FitImagePlacementProjective()
{
    const int order = OrderControlPoints();
    if (order < 0) return order;
    stBackImage& r = g_MainImage;
    if (r.width <= 0 || r.height <= 0) return CTL_COINCIDENT;
    double frac[4][2];
    double minCol = 1e300, maxCol = -1e300, minRow = 1e300, maxRow = -1e300;
    for (int i = 0; i < 4; ++i) {
        frac[i][0] = r.imageCtl[i][0] / r.width;
        frac[i][1] = r.imageCtl[i][1] / r.height;
        minCol = std::min(minCol, r.imageCtl[i][0]); maxCol = std::max(maxCol, r.imageCtl[i][0]);
        minRow = std::min(minRow, r.imageCtl[i][1]); maxRow = std::max(maxRow, r.imageCtl[i][1]);
    }
    if (minCol == maxCol || minRow == maxRow) return CTL_COINCIDENT;
    double h[9];
    if (!SolveHomography(frac, r.groundCtl, h)) return FIT_PARALLEL;
    // Every image corner must lie on the control points' side of the vanishing line.
    const double side = HomographyW(h, frac[0][0], frac[0][1]);
    const double unit[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    bool found = true;
    for (int i = 0; i < 4; ++i) {
        if (HomographyW(h, unit[i][0], unit[i][1]) * side <= 0) { found = false; continue; }
        double* c = Corner(r, i);
        ApplyHomography(h, unit[i][0], unit[i][1], &c[0], &c[1]);
    }
    if (!found) {
        r.mapKind = 0;
        r.placeState = BACK_IMAGE_UNPLACED;
        return FIT_NO_CORNER;
    }
    r.placeState = BACK_IMAGE_PROJECTIVE;
    SetSidesFromCorners(r);
    return FIT_DONE;
}

// ---- Placement files ------------------------------------------------------------------------

void WorldFileNameFor(const char* imagePath, const char* ext, char* out)
{
    if (ext) {
        const std::string dotted = std::string(".") + ext;
        std::snprintf(out, _MAX_PATH, "%s", PathWithExtension(imagePath, dotted.c_str()).c_str());
        return;
    }
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], imageExt[_MAX_EXT];
    _splitpath(imagePath, drive, dir, fname, imageExt);
    struct Rule { const char* a; const char* b; const char* world; };
    static const Rule RULES[] = {{".tif", ".tiff", ".TFW"}, {".jpg", ".jpeg", ".JGW"}, {".bmp", nullptr, ".BPW"},
                                 {".png", nullptr, ".PGW"}};
    for (const Rule& rule : RULES) {
        if (MbcsCompareNoCase(imageExt, rule.a) == 0 || (rule.b && MbcsCompareNoCase(imageExt, rule.b) == 0)) {
            _makepath(out, drive, dir, fname, rule.world);
            return;
        }
    }
    std::snprintf(out, _MAX_PATH, "%sw", imagePath);
}

void WriteImagePlacementFiles(const char* path, const stBackImage* corners, const char* ext, int32_t width,
                              int32_t height)
{
    double c[4][2];   // (northing, easting) for the ".MPI" file
    double xy[4][2];  // (easting, northing) for the world file
    std::string mpiPath;
    char worldPath[_MAX_PATH];
    if (!path) {
        const stBackImage& r = g_MainImage;
        if (r.source == 0 || std::strlen(g_MainImagePath) < 5) return;
        mpiPath = PathWithExtension(g_MainImagePath, ".MPI");
        if (r.placeState == BACK_IMAGE_UNPLACED) {
            kremove(mpiPath.c_str());
            return;
        }
        const double* src[4] = {r.cornerNW, r.cornerNE, r.cornerSW, r.cornerSE};
        for (int i = 0; i < 4; ++i) {
            c[i][0] = src[i][1]; c[i][1] = src[i][0];
            xy[i][0] = src[i][0]; xy[i][1] = src[i][1];
        }
        width = r.width;
        height = r.height;
        WorldFileNameFor(g_MainImagePath, ext, worldPath);
    } else {
        if (!corners || std::strlen(path) < 5) return;
        mpiPath = path;
        const double* src[4] = {corners->cornerNW, corners->cornerNE, corners->cornerSW, corners->cornerSE};
        for (int i = 0; i < 4; ++i) {
            c[i][0] = src[i][0]; c[i][1] = src[i][1];
            xy[i][0] = src[i][1]; xy[i][1] = src[i][0];
        }
        WorldFileNameFor(path, ext ? ext : "BPW", worldPath);
    }
    WriteMpi(mpiPath, c);
    WriteWorldFile(worldPath, xy, width, height);
}

int ReadImagePlacementFiles(int32_t mode)
{
    stBackImage& r = g_MainImage;
    r.placeState = BACK_IMAGE_UNPLACED;
    if (r.source == 0) return 0;
    const std::string mpiPath = PathWithExtension(g_MainImagePath, ".MPI");
    FILE* fp = kfopen(mpiPath.c_str(), "rt");
    int result = 0;
    if (fp) {
        result = mode == 0 ? 1 : ReadMpi(fp);
    } else {
        CString world;
        if (FindWorldFileForImage(g_MainImagePath, world) == IMAGE_KIND_NONE) return 0;
        fp = kfopen(world, "rt");
        if (!fp) return 0;
        result = mode == 0 ? 1 : ReadWorldFile(fp, world);
    }
    std::fclose(fp);
    if (mode != 0 && result) {
        SetSidesFromCorners(r);
        PrepareImageMapping(&r);
    }
    return result;
}

int CheckImagePlacement()
{
    const stBackImage& r = g_MainImage;
    if (r.placeState == BACK_IMAGE_UNPLACED) return 0;
    double x0 = r.cornerNW[0], x1 = x0, y0 = r.cornerNW[1], y1 = y0;
    for (const double* c : {r.cornerNE, r.cornerSW, r.cornerSE}) {
        x0 = std::min(x0, c[0]); x1 = std::max(x1, c[0]);
        y0 = std::min(y0, c[1]); y1 = std::max(y1, c[1]);
    }
    const double cx = g_DataCenterY, cy = g_DataCenterX, half = g_DataSize;
    const bool outside = cy - half > y1 || cx + half < x0 || x1 < cx - half || y0 > cy + half;
    if (!outside) return 0;
    if (AfxMessageBox(IDS_IMAGE_AWAY, MB_YESNO) != IDNO) g_MainImage.placeState = BACK_IMAGE_UNPLACED;
    return 1;
}
