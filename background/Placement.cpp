// Fits of the main image's corners to control points, the placement files
// beside the image, and the extent check against the survey data.

#include "Placement.h"

#include "PlacementFit.h"
#include "app/DocFileFormats.h"
#include "app/DocFileShared.h"
#include "app/FileHelpers.h"
#include "app/StartValues.h"
#include "platform/afx/Afx.h"
#include "platform/fs/Fs.h"
#include "platform/fs/SaveSet.h"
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
constexpr size_t MPI_LINE_MAX = 69;
constexpr size_t MPI_NORTHING_CHARS = 15;

std::string PathWithExtension(const char* path, const char* ext)
{
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], oldExt[_MAX_EXT], out[_MAX_PATH];
    _splitpath(path, drive, dir, fname, oldExt);
    _makepath(out, drive, dir, fname, ext);
    return out;
}

// A text stream on the temporary file of path in set; null (the set failed) when
// none can be made.
FILE* OpenInSet(CSaveSet& set, const std::string& path)
{
    const char* temp = set.Add(path.c_str());
    FILE* fp = temp ? kfopen(temp, "wt") : nullptr;
    if (!fp) set.Fail();
    return fp;
}

// Closes a stream of OpenInSet; false (the set failed) when not all reached the file.
bool CloseInSet(CSaveSet& set, FILE* fp)
{
    if (CloseWrittenStream(fp)) return true;
    set.Fail();
    return false;
}

bool WriteMpi(CSaveSet& set, const std::string& path, const double corners[4][2])
{
    FILE* fp = OpenInSet(set, path);
    if (!fp) return false;
    std::fprintf(fp, "%s\n%s\n%s\n", MPI_STARS, LoadStringOrEmpty(IDS_MPI_TITLE), MPI_STARS);
    for (int i = 0; i < 4; ++i) {
        char line[96];
        std::snprintf(line, sizeof(line), "%15.3f ", corners[i][0]);
        const size_t at = std::min<size_t>(MPI_NORTHING_CHARS, std::strlen(line));
        std::snprintf(line + at, sizeof(line) - at, "%15.3f ", corners[i][1]);
        std::fprintf(fp, "%s\n", line);
    }
    return CloseInSet(set, fp);
}

// corners (x, y) in the order NW, NE, SW, SE.
bool WriteWorldFile(CSaveSet& set, const std::string& path, const double c[4][2], int32_t width, int32_t height)
{
    if (path.size() <= 4 || width <= 0 || height <= 0) return true;
    FILE* fp = OpenInSet(set, path);
    if (!fp) return false;
    const double A = (c[1][0] - c[0][0]) / width, D = (c[1][1] - c[0][1]) / width;
    const double B = (c[2][0] - c[0][0]) / height, E = (c[2][1] - c[0][1]) / height;
    const double C = c[0][0] + (A + B) / 2, F = c[0][1] + (D + E) / 2;
    // Ten decimals: a pixel size cut to six is centimetres off at the far side of a
    // wide image; at ten the far corner of 100,000 pixels is within micrometres, and
    // the rounding noise of the corner differences (1e-14 and so) stays out of the file.
    for (double v : {A, D, B, E, C, F}) std::fprintf(fp, "%.10f\n", v);
    return CloseInSet(set, fp);
}

constexpr char CORNERS_MISSING_TEXT[] = "四隅の座標の行が足りません（途中で切れています）。";
constexpr char WORLD_LINES_MISSING_TEXT[] = "6 行の値が足りません（途中で切れています）。";
constexpr char MPI_LINE_TOO_LONG_TEXT[] = "行が長すぎます（1 行 69 バイトまで）。";
constexpr char WORLD_LINE_TOO_LONG_TEXT[] = "行が長すぎます（1 行 255 バイトまで）。";
constexpr size_t WORLD_LINE_MAX = 255;

// The end of reading a placement file: a refusal is shown, naming the file.
int Refused(const char* path, const stFileCheck& why)
{
    ShowFileRefused(path, why);
    return 0;
}

// The four corner lines after the asterisk lines: the northing in the first
// MPI_NORTHING_CHARS characters, the easting after them, each one whole number.
// The corners change only when all four were read.
int ReadMpi(FILE* fp, const char* path)
{
    CLineReader lines(fp);
    const char* line;
    size_t length;
    double corners[4][2];
    int corner = 0;
    while (corner < 4 && lines.Next(&line, &length)) {
        if (corner == 0 && (length == 0 || line[0] == '*')) continue;
        const int64_t n = lines.LineNumber();
        if (length > MPI_LINE_MAX) return Refused(path, {FILE_LINE_TOO_LONG, n, MPI_LINE_TOO_LONG_TEXT});
        const char* split = line + std::min<size_t>(length, MPI_NORTHING_CHARS);
        eNumberFault fault = ReadNumberField(line, split, &corners[corner][1]);
        if (fault == NUMBER_OK) fault = ReadNumberField(split, line + length, &corners[corner][0]);
        if (fault != NUMBER_OK) return Refused(path, NumberDamage(n, fault));
        ++corner;
    }
    if (!lines.EndDamage().Sound()) return Refused(path, lines.EndDamage());
    if (corner < 4) return Refused(path, {FILE_TRUNCATED, lines.LineNumber(), CORNERS_MISSING_TEXT});
    for (int i = 0; i < 4; ++i) std::memcpy(ImageCorner(g_MainImage, i), corners[i], sizeof(corners[i]));
    g_MainImage.placeState = BACK_IMAGE_PLACED;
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
    CLineReader lines(fp);
    const char* line;
    size_t length;
    for (double& x : v) {
        if (!lines.Next(&line, &length)) {
            if (!lines.EndDamage().Sound()) return Refused(worldPath, lines.EndDamage());
            return Refused(worldPath, {FILE_TRUNCATED, lines.LineNumber(), WORLD_LINES_MISSING_TEXT});
        }
        if (length > WORLD_LINE_MAX)
            return Refused(worldPath, {FILE_LINE_TOO_LONG, lines.LineNumber(), WORLD_LINE_TOO_LONG_TEXT});
        const eNumberFault fault = ReadNumberField(line, line + length, &x);
        if (fault != NUMBER_OK) return Refused(worldPath, NumberDamage(lines.LineNumber(), fault));
    }
    const double A = v[0], D = v[1], B = v[2], E = v[3];
    double C = v[4], F = v[5];
    // Only an origin that can be a longitude and a latitude is offered for conversion.
    if (C >= -180 && C <= 180 && F >= -90 && F <= 90) AskGeographicOrigin(worldPath, &C, &F);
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

bool WriteImagePlacementFiles(const char* path, const stBackImage* corners, const char* ext, int32_t width,
                              int32_t height, std::string* failed)
{
    double c[4][2];   // (northing, easting) for the ".MPI" file
    double xy[4][2];  // (easting, northing) for the world file
    std::string mpiPath;
    char worldPath[_MAX_PATH];
    if (!path) {
        const stBackImage& r = g_MainImage;
        if (r.source == 0 || std::strlen(g_MainImagePath) < 5) return true;
        mpiPath = PathWithExtension(g_MainImagePath, ".MPI");
        if (r.placeState == BACK_IMAGE_UNPLACED) {
            kremove(mpiPath.c_str());
            return true;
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
        if (!corners || std::strlen(path) < 5) return true;
        mpiPath = path;
        const double* src[4] = {corners->cornerNW, corners->cornerNE, corners->cornerSW, corners->cornerSE};
        for (int i = 0; i < 4; ++i) {
            c[i][0] = src[i][0]; c[i][1] = src[i][1];
            xy[i][0] = src[i][1]; xy[i][1] = src[i][0];
        }
        WorldFileNameFor(path, ext ? ext : "BPW", worldPath);
    }
    // The two files replace the ones before together, or neither does.
    CSaveSet set;
    const std::string world = worldPath;
    const std::string fault = !WriteMpi(set, mpiPath, c)                         ? mpiPath
                              : !WriteWorldFile(set, world, xy, width, height) ? world
                              : set.Commit()                                   ? std::string()
                              : *set.FailedTarget()                            ? set.FailedTarget()
                                                                               : mpiPath;
    if (failed) *failed = fault;
    return fault.empty();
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
        result = mode == 0 ? 1 : ReadMpi(fp, mpiPath.c_str());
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
