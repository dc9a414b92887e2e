// The georeference of the background drawing.

#include "dxf/DxfGeoref.h"

#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "app/Geodesy.h"
#include "app/Report.h"
#include "app/TextHelpers.h"
#include "background/BackImage.h"
#include "background/PlacementFit.h"
#include "background/RasterTracer.h"
#include "dxf/DxfStore.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/Path.h"
#include "platform/fs/SaveSet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace {

constexpr double PI = 3.14159265358979323846;
std::string g_LastReport;

template <typename F>
void ForRecords(int32_t lastFileOnly, F f)
{
    if (g_DxfVertexCount <= 0) return;
    auto* v = static_cast<stDxfVertex*>(GlobalLock(g_DxfVertices));
    if (!v) return;
    const int32_t first = lastFileOnly ? std::max<int32_t>(1, g_DxfFirstOfFile) : 1;
    for (int32_t i = first; i <= g_DxfVertexCount; ++i) f(v[i]);
    GlobalUnlock(g_DxfVertices);
}

// The number in columns [from, from + width) of a line (shorter when the line
// ends before), read whole.
template <class T>
eNumberFault Column(const char* line, size_t length, size_t from, size_t width, T* value)
{
    const char* b = line + std::min(from, length);
    const char* e = line + std::min(from + width, length);
    if constexpr (std::is_same_v<T, double>) return ReadNumberField(b, e, value);
    else return ReadIntegerField(b, e, int32_t{0}, int32_t{99}, value);
}

// The working image size of the corner form.
constexpr int32_t CORNER_IMAGE_SIZE = 1024;
constexpr double CORNER_MIN_APART = 1e-12;

// Sets the shared corner transform from the corner form's corners (NW, NE, SW, SE).
bool CornerTransformReady(const stDxfGeoref& g)
{
    g_RasterTracer.width = g_RasterTracer.height = CORNER_IMAGE_SIZE;
    const double(*c)[2] = g.corners;
    return g_RasterTracer.SetCorners(c[0][0], c[0][1], c[1][0], c[1][1], c[2][0], c[2][1], c[3][0], c[3][1]);
}

// Points 1..3 apart and not in a line.
int CheckThreePoints(const double p[][2])
{
    const double ax = p[1][0] - p[0][0], ay = p[1][1] - p[0][1];
    const double len = std::hypot(ax, ay);
    if (!(len > CORNER_MIN_APART)) return -1;
    const double off = std::fabs(ax * (p[2][1] - p[0][1]) - ay * (p[2][0] - p[0][0])) / len;
    return off > CORNER_MIN_APART ? 0 : -2;
}

// Below this share of the coordinates' size, control points lie at one place.
constexpr double DXF_ONE_PLACE_SHARE = 1e-12;

// The first n drawing points, and the first n survey points, lie at more than one place.
bool PairsSpread(const stDxfGeoref& g, int n)
{
    auto spread = [n](const double (*p)[2]) {
        double cx = 0, cy = 0, sum = 0;
        for (int i = 0; i < n; ++i) cx += p[i][0] / n, cy += p[i][1] / n;
        for (int i = 0; i < n; ++i) sum += (p[i][0] - cx) * (p[i][0] - cx) + (p[i][1] - cy) * (p[i][1] - cy);
        return std::sqrt(sum / n) > DXF_ONE_PLACE_SHARE * std::max({1.0, std::fabs(cx), std::fabs(cy)});
    };
    return spread(g.drawing) && spread(g.survey);
}

}  // namespace

bool DxfControlPointsFixATransform()
{
    stDxfGeoref g = g_DxfGeoref;
    if (!g.pointFlag[0]) return false;
    CompleteDxfControlPairs(g);
    return PairsSpread(g, g.pointFlag[3] ? 4 : 3);
}

int FitDxfCornerTransform()
{
    stDxfGeoref& g = g_DxfGeoref;
    g.projective = 0;
    g.inForce = 0;
    const int n = g.pointFlag[3] ? 4 : 3;
    if (n == 3) {
        if (int bad = CheckThreePoints(g.drawing)) return bad;
        if (int bad = CheckThreePoints(g.survey)) return bad;
    }
    // Normalised to a square of side s from the drawing minimum (only the points in use).
    double minX = g.drawing[0][0], maxX = minX, minY = g.drawing[0][1], maxY = minY;
    for (int i = 1; i < n; ++i) {
        minX = std::min(minX, g.drawing[i][0]), maxX = std::max(maxX, g.drawing[i][0]);
        minY = std::min(minY, g.drawing[i][1]), maxY = std::max(maxY, g.drawing[i][1]);
    }
    const double spanX = maxX - minX > 0 ? maxX - minX : 1;
    const double s = std::max(spanX, maxY - minY);
    // The placement fit works on the main image's record: a virtual image takes its place.
    const stBackImage saved = g_MainImage;
    stBackImage& r = g_MainImage;
    r = stBackImage{};
    r.width = r.height = CORNER_IMAGE_SIZE;
    for (int i = 0; i < n; ++i) {
        r.imageCtl[i][0] = (g.drawing[i][1] - minY) * CORNER_IMAGE_SIZE / s;
        r.imageCtl[i][1] = (g.drawing[i][0] - minX) * CORNER_IMAGE_SIZE / s;
        r.groundCtl[i][0] = g.survey[i][0];
        r.groundCtl[i][1] = g.survey[i][1];
        r.ctlSet[i] = 1;
    }
    const int fit = n == 4 ? FitImagePlacementProjective() : FitImagePlacement();
    const stBackImage placed = g_MainImage;
    g_MainImage = saved;
    if (fit != 0) return fit;
    const double* corner[4] = {placed.cornerNW, placed.cornerNE, placed.cornerSW, placed.cornerSE};
    for (int i = 0; i < 4; ++i) g.corners[i][0] = corner[i][0], g.corners[i][1] = corner[i][1];
    if (!CornerTransformReady(g)) return CTL_COINCIDENT;
    g.projective = -1;
    g.inForce = 1;
    g.a = g.b = s;
    g.tx = minX, g.ty = minY;
    const double dY = g.corners[3][0] - g.corners[2][0], dX = g.corners[3][1] - g.corners[2][1];
    g.rotationDeg = -std::atan2(dX, dY) * 180 / PI + 0.0;
    g.scale = std::hypot(dX, dY) / s;
    return 0;
}

int ComputeDxfTransform(int32_t report)
{
    stDxfGeoref& g = g_DxfGeoref;
    if (g.pointFlag[0] == 2 && FitDxfCornerTransform() == 0) return 0;
    if (!g.pointFlag[2]) return 0;
    const int n = g.pointFlag[3] ? 4 : 3;
    // Drawing points or survey points all at one place give no transform.
    if (!PairsSpread(g, n)) return -1;
    double mx = 0, my = 0, mX = 0, mY = 0;
    for (int i = 0; i < n; ++i) {
        mx += g.drawing[i][0], my += g.drawing[i][1];
        mY += g.survey[i][0], mX += g.survey[i][1];
    }
    mx /= n, my /= n, mX /= n, mY /= n;
    double E = 0, sa = 0, sb = 0;
    for (int i = 0; i < n; ++i) {
        const double dx = g.drawing[i][0] - mx, dy = g.drawing[i][1] - my;
        const double dX = g.survey[i][1] - mX, dY = g.survey[i][0] - mY;
        E += dx * dx + dy * dy;
        sa += dX * dx + dY * dy;
        sb += dX * dy - dY * dx;
    }
    const double a = sa / E, b = sb / E;
    g.a = a, g.b = b;
    g.tx = mX - a * mx - b * my;
    g.ty = mY - a * my + b * mx;
    const double theta = std::atan2(-b, a);
    g.scale = std::fabs(std::cos(theta)) > 0.01 ? a / std::cos(theta) : -b / std::sin(theta);
    g.rotationDeg = theta * 180 / PI + 0.0;   // never "-0"
    g.projective = 0;
    double kx = 0, ky = 0;
    for (int i = 0; i < n; ++i) {
        const double x = g.drawing[i][0], y = g.drawing[i][1];
        const double rX = a * x + b * y + g.tx - g.survey[i][1], rY = -b * x + a * y + g.ty - g.survey[i][0];
        kx += rX * rX, ky += rY * rY;
    }
    // The rotation in whole seconds, rounded before it is split (never 60 seconds),
    // its sign in front of the degrees, a turn of under one degree included.
    const stDms w = SplitDegrees(std::fabs(g.rotationDeg), 0);
    const bool negative = g.rotationDeg < 0 && (w.degrees != 0 || w.minutes != 0 || w.seconds != 0);
    char degrees[16];
    std::snprintf(degrees, sizeof(degrees), "%s%d", negative ? "-" : "", w.degrees);
    char text[512];
    std::snprintf(text, sizeof(text),
                  "座標変換計算終了\n XAM=%11.3f  XBM=%11.3f  G=%e W=%4s-%2d-%2.0f  KEX=%7.3f\n"
                  " YAM=%11.3f  YBM=%11.3f H=%e  K=%11.3f  KEY=%7.3f\n",
                  mx, mX, a, degrees, w.minutes, w.seconds, std::sqrt(kx / n), my, mY, -b, g.scale,
                  std::sqrt(ky / n));
    g_LastReport = text;
    if (report) ReportMessage(text, MB_OK | MB_ICONINFORMATION);
    return 0;
}

void CompleteDxfControlPairs(stDxfGeoref& g)
{
    if (!g.pointFlag[0]) return;
    if (!g.pointFlag[1]) {
        g.pointFlag[1] = 1;
        g.drawing[1][0] = g.drawing[0][0] + 1.0;
        g.drawing[1][1] = g.drawing[0][1];
        g.survey[1][0] = g.survey[0][0];
        g.survey[1][1] = g.survey[0][1] + 1.0;
    }
    if (!g.pointFlag[2]) {
        g.pointFlag[2] = 1;
        const double dx = g.drawing[1][0] - g.drawing[0][0], dy = g.drawing[1][1] - g.drawing[0][1];
        g.drawing[2][0] = g.drawing[0][0] + dy;
        g.drawing[2][1] = g.drawing[0][1] - dx;
        const double dY = g.survey[1][0] - g.survey[0][0], dX = g.survey[1][1] - g.survey[0][1];
        g.survey[2][1] = g.survey[0][1] + dY;
        g.survey[2][0] = g.survey[0][0] - dX;
    }
}

bool RegisterDxfGeoref(bool projective, int32_t report)
{
    stDxfGeoref& g = g_DxfGeoref;
    if (!g.pointFlag[0] || !DxfControlPointsFixATransform()) return false;
    CompleteDxfControlPairs(g);
    g.projective = 0;
    g.pointFlag[0] = projective ? 2 : 1;
    ComputeDxfTransform(report);
    g.inForce = 1;
    ApplyDxfTransform(0);
    if (std::strlen(g_DxfFilePath) >= 5) return WriteDxiFile();
    return true;
}

std::string DxfTransformReport()
{
    return g_LastReport;
}

void ApplyDxfTransform(int32_t lastFileOnly)
{
    const stDxfGeoref g = g_DxfGeoref;
    if (g.projective) {
        if (!CornerTransformReady(g)) return;
        ForRecords(lastFileOnly, [&](stDxfVertex& r) {
            g_RasterTracer.MapToGround((r.origY - g.ty) / g.a, (r.origX - g.tx) / g.a, &r.Y, &r.X);
        });
        return;
    }
    ForRecords(lastFileOnly, [&](stDxfVertex& r) {
        r.X = g.a * r.origX + g.b * r.origY + g.tx;
        r.Y = -g.b * r.origX + g.a * r.origY + g.ty;
    });
}

void ResetDxfTransform(int32_t lastFileOnly)
{
    if (g_DxfVertexCount <= 0) return;
    ForRecords(lastFileOnly, [](stDxfVertex& r) {
        r.X = r.origX;
        r.Y = r.origY;
    });
    stDxfGeoref& g = g_DxfGeoref;
    g.a = 1, g.b = 0, g.tx = g.ty = 0, g.rotationDeg = 0, g.scale = 1;
    g.inForce = 0, g.projective = 0;
    for (int32_t& f : g.pointFlag) f = 0;
}

void SurveyToDxfPoint(double Y, double X, double* x, double* y)
{
    const stDxfGeoref& g = g_DxfGeoref;
    if (g.projective && g.a > 0 && CornerTransformReady(g)) {
        double u = 0, v = 0;
        g_RasterTracer.MapFromGround(Y, X, &u, &v);
        *x = g.tx + g.a * v;
        *y = g.ty + g.a * u;
        return;
    }
    const double d = g.a * g.a + g.b * g.b;
    if (d == 0) {
        *x = X, *y = Y;
        return;
    }
    *x = (g.a * (X - g.tx) - g.b * (Y - g.ty)) / d;
    *y = (g.b * (X - g.tx) + g.a * (Y - g.ty)) / d;
}

std::string DxiPathOf(const char* dxfPath)
{
    return PathWithoutExtension(dxfPath) + ".DXI";
}

namespace {

constexpr size_t DXI_LINE_MAX = 127;   // characters of a line of the file
constexpr size_t DXI_FIELD_WIDTH = 15, DXI_FLAG_WIDTH = 2;

// The control points and flags of a ".DXI" stream into g (nothing else of g
// is written); refused with the line when a line is missing or a field holds
// no whole number.
stFileCheck ReadDxiValues(FILE* fp, stDxfGeoref* g)
{
    CLineReader lines(fp, DXI_LINE_MAX);
    const char* line = nullptr;
    size_t length = 0;
    bool more = lines.Next(&line, &length);
    while (more && length > 0 && line[0] == '*') more = lines.Next(&line, &length);
    for (int point = 0; point <= DXF_CONTROL_POINTS; ++point) {
        if (!more) {
            stFileCheck cut;
            cut.damage = lines.TooLong() ? FILE_LINE_TOO_LONG : lines.Failed() ? FILE_READ_ERROR : FILE_TRUNCATED;
            cut.record = lines.LineNumber() + (lines.TooLong() ? 0 : 1);
            if (cut.damage == FILE_TRUNCATED) cut.detail = "ファイルが途中で終わっています";
            return cut;
        }
        // Nothing but blanks after the last column: a number wider than its
        // column moves the others.
        const size_t used = point < DXF_CONTROL_POINTS ? 4 * DXI_FIELD_WIDTH : DXF_CONTROL_POINTS * DXI_FLAG_WIDTH;
        eNumberFault f = length > used && !IsBlankLine(line + used, length - used) ? NUMBER_NOT_NUMBER : NUMBER_OK;
        if (point < DXF_CONTROL_POINTS) {
            double* to[4] = {&g->survey[point][1], &g->survey[point][0], &g->drawing[point][1],
                             &g->drawing[point][0]};
            for (size_t k = 0; k < 4 && f == NUMBER_OK; ++k)
                f = Column(line, length, k * DXI_FIELD_WIDTH, DXI_FIELD_WIDTH, to[k]);
        } else {
            for (size_t k = 0; k < DXF_CONTROL_POINTS && f == NUMBER_OK; ++k)
                f = Column(line, length, k * DXI_FLAG_WIDTH, DXI_FLAG_WIDTH, &g->pointFlag[k]);
        }
        if (f != NUMBER_OK) return NumberDamage(lines.LineNumber(), f);
        if (point < DXF_CONTROL_POINTS) more = lines.Next(&line, &length);
    }
    return {};
}

} // namespace

namespace {

// The ".DXI" beside the drawing held when it was not read with the drawing.
std::string s_dxiNotRead;

} // namespace

void NoteDxiNotRead() { s_dxiNotRead = DxiPathOf(g_DxfFilePath); }

int ReadDxiFile(int32_t readValues, stFileCheck* damage)
{
    stDxfGeoref& g = g_DxfGeoref;
    g.inForce = 0;
    if (!g.dxfLoaded) return 0;
    FILE* fp = kfopen(DxiPathOf(g_DxfFilePath).c_str(), "rb");
    if (!fp) return 0;
    if (readValues) {
        stDxfGeoref read = g;
        const stFileCheck check = ReadDxiValues(fp, &read);
        if (!check.Sound()) {
            std::fclose(fp);
            if (damage) *damage = check;
            return -1;
        }
        g = read;
        s_dxiNotRead.clear();
    }
    std::fclose(fp);
    return 1;
}

bool WriteDxiFile()
{
    const stDxfGeoref& g = g_DxfGeoref;
    if (!g.dxfLoaded) return true;
    const std::string path = DxiPathOf(g_DxfFilePath);
    if (!g.inForce) {
        if (path != s_dxiNotRead) kremove(path.c_str());
        return true;
    }
    // Three decimals as always when they hold the point; a drawing in kilometres
    // or other large units needs more for the fit to come back as it was.
    std::string points;
    for (int i = 0; i < DXF_CONTROL_POINTS; ++i) {
        for (const double v : {g.survey[i][1], g.survey[i][0], g.drawing[i][1], g.drawing[i][0]}) {
            // A wider number would move the others, and the file would be
            // refused when read.
            std::string text;
            if (!ExactFixedColumn(v, static_cast<int>(DXI_FIELD_WIDTH), 3, &text)) return false;
            points += text;
        }
        points += '\n';
    }
    // The file replaces the one before only when written whole.
    CSaveSet set;
    const char* temp = set.Add(path.c_str());
    FILE* fp = temp ? kfopen(temp, "wb") : nullptr;
    if (!fp) return false;
    for (int i = 0; i < 3; ++i) std::fputs("*********************************\n", fp);
    std::fputs(points.c_str(), fp);
    std::fprintf(fp, "%2d%2d%2d%2d\n", g.pointFlag[0], g.pointFlag[1], g.pointFlag[2], g.pointFlag[3]);
    const bool written = !std::ferror(fp);
    if (std::fclose(fp) != 0 || !written || !set.Commit()) return false;
    s_dxiNotRead.clear();   // the file holds the control points held now
    return true;
}
