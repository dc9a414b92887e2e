// Fits of the main image's corners to control points, the placement files
// beside the image, and the extent check against the survey data.

#include "Placement.h"

#include "PlacementFit.h"
#include "app/DocFileFormats.h"
#include "app/DocFileShared.h"
#include "app/FileHelpers.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "platform/afx/Afx.h"
#include "platform/base/CString.h"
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

// False (the set failed) when a corner does not fit its columns: the reader
// takes the northing from the first MPI_NORTHING_CHARS characters, so a wider
// one would be read cut, and a line is at most MPI_LINE_MAX characters.
bool WriteMpi(CSaveSet& set, const std::string& path, const double corners[4][2])
{
    std::string lines[4];
    for (int i = 0; i < 4; ++i) {
        std::string northing, easting;
        // The easting takes the rest of the line but its closing blank.
        constexpr int NORTHING = static_cast<int>(MPI_NORTHING_CHARS);
        constexpr int EASTING_MOST = static_cast<int>(MPI_LINE_MAX - MPI_NORTHING_CHARS - 1);
        if (!FixedColumn(corners[i][0], NORTHING, 3, &northing) ||
            !FixedColumn(corners[i][1], NORTHING, 3, &easting, EASTING_MOST)) {
            set.Fail();
            return false;
        }
        lines[i] = northing + easting + " ";
    }
    FILE* fp = OpenInSet(set, path);
    if (!fp) return false;
    std::fprintf(fp, "%s\n%s\n%s\n", MPI_STARS, LoadStringOrEmpty(IDS_MPI_TITLE), MPI_STARS);
    for (const std::string& line : lines) std::fprintf(fp, "%s\n", line.c_str());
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

// How far the south-east corner a world file gives (the parallelogram of the
// north-west, north-east and south-west corners) lies from the placed one, in
// ground units; 0 for a parallelogram. c: (x, y) in the order NW, NE, SW, SE.
double WorldFileCornerGap(const double c[4][2])
{
    return std::hypot(c[1][0] + c[2][0] - c[0][0] - c[3][0], c[1][1] + c[2][1] - c[0][1] - c[3][1]);
}

// Below this the world file holds the placement as the ".MPI" file's
// millimetres do.
constexpr double WORLD_FILE_GAP_TOLD = 0.0005;

// The main image placement of which the world file's gap was last told.
struct stToldGap {
    std::string image;
    double corners[4][2] = {};
};

// A world file holds an affine placement only: a main image placed on a general
// quadrilateral (four control points, projectively) has its south-east corner
// placed elsewhere by any program that reads the world file. The text that tells
// the user by how far, once for each placement of each image (empty otherwise).
std::string WorldFileCornerGapText(const std::string& world, const double c[4][2])
{
    static stToldGap told;
    const double gap = WorldFileCornerGap(c);
    if (!(gap > WORLD_FILE_GAP_TOLD)) return std::string();
    if (told.image == g_MainImagePath && std::memcmp(told.corners, c, sizeof(told.corners)) == 0)
        return std::string();
    told.image = g_MainImagePath;
    std::memcpy(told.corners, c, sizeof(told.corners));
    return StringPrintf(
        "%s\nワールドファイルは北西・北東・南西の隅で決まる平行四辺形の配置しか持てません。この画像は 4 点で配置"
        "されているため、ワールドファイルを読むプログラムでは南東の隅が、このプログラムの配置（.MPI ファイルに"
        "そのまま書かれています）から %.3f m 離れた位置に置かれます。",
        world.c_str(), gap);
}

constexpr char CORNERS_MISSING_TEXT[] = "四隅の座標の行が足りません（途中で切れています）。";
constexpr char WORLD_LINES_MISSING_TEXT[] = "6 行の値が足りません（途中で切れています）。";
constexpr char MPI_LINE_TOO_LONG_TEXT[] = "行が長すぎます（1 行 69 バイトまで）。";
constexpr char WORLD_LINE_TOO_LONG_TEXT[] = "行が長すぎます（1 行 255 バイトまで）。";
constexpr size_t WORLD_LINE_MAX = 255;
constexpr char WORLD_PITCH_ZERO_TEXT[] = "画素の大きさが 0 です（画像が線か点につぶれます）。";
constexpr char WORLD_PITCH_PARALLEL_TEXT[] = "行の向きが列の向きと重なります（画像が線につぶれます）。";
constexpr char WORLD_CORNER_RANGE_TEXT[] = "画像の隅の座標が数の範囲を超えます（画素の大きさが大きすぎます）。";
constexpr char MPI_NO_AREA_TEXT[] = "四隅の座標では画像に広さがありません（点か線になります）。";
// Below this sine two sides from one corner lie in a line.
constexpr double CORNER_SIDES_IN_LINE_SINE = 1e-12;

// Corners NW, NE, SW, SE that give the image an area: from NW the sides to NE
// and SW, and from SE those to SW and NE, have a length and are not in one line.
bool CornersSpan(const double c[4][2])
{
    auto spans = [c](int o, int a, int b) {
        const double ux = c[a][0] - c[o][0], uy = c[a][1] - c[o][1];
        const double vx = c[b][0] - c[o][0], vy = c[b][1] - c[o][1];
        const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
        return lu > 0 && lv > 0 && std::fabs(ux * vy - uy * vx) > CORNER_SIDES_IN_LINE_SINE * lu * lv;
    };
    return spans(0, 1, 2) && spans(3, 2, 1);
}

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
    if (!CornersSpan(corners)) return Refused(path, {FILE_BAD_VALUE, 0, MPI_NO_AREA_TEXT});
    for (int i = 0; i < 4; ++i) std::memcpy(ImageCorner(g_MainImage, i), corners[i], sizeof(corners[i]));
    g_MainImage.placeState = BACK_IMAGE_PLACED;
    return 1;
}

// Asks whether C and F are a longitude and latitude; true (the zone and datum
// chosen in g_WorldFileZone and g_WorldFileDatum) when they are to be converted.
bool AskGeographicOrigin(const char* worldPath, double C, double F)
{
    const std::string c = StringPrintf("%4.5f", C), f = StringPrintf("%4.5f", F);
    const std::string pad(c.size() > f.size() ? c.size() - f.size() : 0, ' ');
    CString text = "位置ファイル\n";
    text += worldPath;
    text += "\nには画像左上の座標が以下の通り指定されています。\n\n";
    text += StringPrintf("X  :  %s\nY  :  %s%s\n\n", c.c_str(), pad.c_str(), f.c_str()).c_str();
    text += "緯度経度として座標変換して読込ますか？";
    if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
    CSet_19 dlg(AfxGetMainWnd());
    dlg.m_Zone = g_WorldFileZone;
    dlg.m_ChosenDatum = g_WorldFileDatum;
    if (dlg.DoModal() != IDOK || dlg.m_Zone <= 0 || dlg.m_Zone > PLANE_ZONE_COUNT) return false;
    g_WorldFileZone = dlg.m_Zone;
    g_WorldFileDatum = dlg.m_ChosenDatum == 1 ? 1 : 0;
    return true;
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
    const double A = v[0], D = v[1], B = v[2], E = v[3], C = v[4], F = v[5];
    // The outer corners NW, NE, SW in the file's units: half a pixel out from
    // the centre of the upper-left pixel, then the image's width and height on.
    const int32_t width = g_MainImage.width, height = g_MainImage.height;
    double nw[2] = {C - (A + B) / 2, F - (D + E) / 2};
    double ne[2] = {nw[0] + width * A, nw[1] + width * D};
    double sw[2] = {nw[0] + height * B, nw[1] + height * E};
    // Pitches that give the image no area, or corners no number holds, would
    // place an image nobody sees: refused at the line of the pitch.
    if (A == 0 && D == 0) return Refused(worldPath, {FILE_BAD_VALUE, 1, WORLD_PITCH_ZERO_TEXT});
    if (B == 0 && E == 0) return Refused(worldPath, {FILE_BAD_VALUE, 3, WORLD_PITCH_ZERO_TEXT});
    if (A * E - B * D == 0) return Refused(worldPath, {FILE_BAD_VALUE, 3, WORLD_PITCH_PARALLEL_TEXT});
    const auto finite = [](const double p[2]) { return std::isfinite(p[0]) && std::isfinite(p[1]); };
    if (!finite(nw) || !finite(ne)) return Refused(worldPath, {FILE_BAD_VALUE, 1, WORLD_CORNER_RANGE_TEXT});
    if (!finite(sw) || !std::isfinite(ne[0] + sw[0]) || !std::isfinite(ne[1] + sw[1]))
        return Refused(worldPath, {FILE_BAD_VALUE, 3, WORLD_CORNER_RANGE_TEXT});
    // Latitude and longitude have their pitches in degrees as well: each corner
    // goes to the zone, so the image covers the ground its degrees describe.
    // Only an origin that can be a longitude and a latitude is offered.
    if (C >= -180 && C <= 180 && F >= -90 && F <= 90 && AskGeographicOrigin(worldPath, C, F)) {
        for (double* corner : {nw, ne, sw}) {
            double northing = 0, easting = 0;
            ZoneGeoToPlane(g_WorldFileZone, g_WorldFileDatum, corner[1], corner[0], &northing, &easting);
            corner[0] = easting;
            corner[1] = northing;
        }
        if (!finite(nw) || !finite(ne) || !finite(sw))
            return Refused(worldPath, {FILE_BAD_VALUE, 1, WORLD_CORNER_RANGE_TEXT});
    }
    stBackImage& r = g_MainImage;
    std::memcpy(r.cornerNW, nw, sizeof nw);
    std::memcpy(r.cornerNE, ne, sizeof ne);
    std::memcpy(r.cornerSW, sw, sizeof sw);
    r.cornerSE[0] = ne[0] + sw[0] - nw[0];
    r.cornerSE[1] = ne[1] + sw[1] - nw[1];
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
                              int32_t height, std::string* failed, std::string* cornerGapNote)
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
    if (!path && fault.empty() && width > 0 && height > 0) {
        const std::string note = WorldFileCornerGapText(world, xy);
        if (cornerGapNote)
            *cornerGapNote = note;
        else if (!note.empty())
            AfxMessageBox(note.c_str(), MB_OK | MB_ICONINFORMATION);
    }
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
