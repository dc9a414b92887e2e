// The TIN as a Wavefront OBJ file: coloured vertices by surface kind, or the
// background image as texture through a material file and a copy of the image
// beside the OBJ file.
//
// The first vertices are the points in point order, each in the group (surface
// kind + 1) of the last triangle in line order that touches it; a point
// without a height that no triangle uses is left out (its Z 0 is no height)
// and counted in a message. A triangle whose corner carries another group gets
// an extra vertex for that corner (numbered after the points in the order
// written), so that each face is coloured by its own kind. Axis order of
// vertices and normals: easting, northing, elevation.

#include "exchange/SurfaceExport.h"

#include "app/DataStore.h"
#include "app/PointHeight.h"
#include "app/Report.h"
#include "app/StartValues.h"
#include "background/BackImage.h"
#include "contour/ElevColorParams.h"
#include "exchange/ExportFile.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/Path.h"
#include "platform/fs/SaveSet.h"
#include "platform/res/Resources.h"
#include "render/PointColors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <strings.h>

namespace {

constexpr char BAR_TEXT[] = "OBJファイル保存中... ";
constexpr char ONLY_IMAGES[] = "Only bmp,jpg,jpeg,tif,tiff,png are available. \nThe obj file is exported without image file.";
constexpr char OPEN_FAILED[] = "ファイル '%s' を書き込み用に開けませんでした。";
constexpr char REPLACE_TEXTURE[] = "'%s' は既にあります。\n背景画像で置き換えますか ?";
constexpr char MATERIAL_TEXT[] =
    "newmtl material0 \n\t\tKa 1.000000 1.000000 1.000000 \n\t\tKd 1.000000 1.000000 1.000000 \n"
    "\t\tKs 0.000000 0.000000 0.000000 \n\t\tTr 1.000000 \n\t\tillum 1 \n\t\tNs 0.000000 \n\t\tmap_Kd %s ";
constexpr const char* TEXTURE_EXTENSIONS[] = {"bmp", "jpg", "jpeg", "tif", "tiff", "png"};
constexpr char NAME_BREAKS_LINE[] = "ファイル名に改行が含まれているため、OBJ ファイルから背景画像を参照できません。\n"
                                    "背景画像なしで出力します。";
constexpr float COLOUR_UNIT = 0.00392f;

struct ObjNames {
    char folder[_MAX_DRIVE + _MAX_DIR];
    char base[_MAX_FNAME];
};

ObjNames SplitObjPath(const char* path)
{
    ObjNames n{};
    char drive[_MAX_DRIVE], dir[_MAX_DIR], ext[_MAX_EXT];
    _splitpath(path, drive, dir, n.base, ext);
    std::snprintf(n.folder, sizeof(n.folder), "%s%s", drive, dir);
    return n;
}

bool SameBytes(const char* a, const char* b)
{
    FILE* fa = kfopen(a, "rb");
    FILE* fb = fa ? kfopen(b, "rb") : nullptr;
    bool same = fa && fb;
    char ba[65536], bb[65536];
    while (same) {
        const size_t na = std::fread(ba, 1, sizeof(ba), fa);
        const size_t nb = std::fread(bb, 1, sizeof(bb), fb);
        if (na != nb || std::memcmp(ba, bb, na) != 0) same = false;
        if (na < sizeof(ba)) break;
    }
    if (fa) std::fclose(fa);
    if (fb) std::fclose(fb);
    return same;
}

// The copy of the image as texture. An existing file of that name that is not
// the same picture is replaced only when the user agrees, and only by a whole
// copy: the copy is made beside it and put in place when complete.
bool PlaceTextureCopy(const char* texturePath)
{
    if (std::strcmp(g_MainImagePath, texturePath) == 0) return true;
    if (GetFileAttributes(texturePath) != INVALID_FILE_ATTRIBUTES && !SameBytes(g_MainImagePath, texturePath)) {
        CString question;
        question.Format(REPLACE_TEXTURE, texturePath);
        if (ReportMessage(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
    }
    CSaveSet set;
    const char* temp = set.Add(texturePath);
    return temp && CopyFile(g_MainImagePath, temp, FALSE) != 0 && set.Commit();
}

// Texture steps: the image's type, its copy, the material file. False turns the
// texture off (the OBJ is written in colour mode).
bool PrepareTexture(const ObjNames& names)
{
    // The material file and the image are named on lines of the files.
    if (std::strpbrk(names.base, "\r\n")) {
        ReportMessage(NAME_BREAKS_LINE, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    char ext[_MAX_EXT];
    _splitpath(g_MainImagePath, nullptr, nullptr, nullptr, ext);
    const char* bare = ext[0] == '.' ? ext + 1 : ext;
    bool known = false;
    for (const char* e : TEXTURE_EXTENSIONS) known = known || strcasecmp(bare, e) == 0;
    if (!known) {
        ReportMessage(ONLY_IMAGES, MB_OK | MB_ICONERROR);
        return false;
    }
    char textureName[_MAX_FNAME + _MAX_EXT], texturePath[MAX_PATH * 2], mtlPath[MAX_PATH * 2];
    std::snprintf(textureName, sizeof(textureName), "%s%s", names.base, ext);
    std::snprintf(texturePath, sizeof(texturePath), "%s%s", names.folder, textureName);
    std::snprintf(mtlPath, sizeof(mtlPath), "%s%s.mtl", names.folder, names.base);
    if (!PlaceTextureCopy(texturePath)) return false;
    // A material file held under the name stays as it was unless the new one is written whole.
    CExportFile mtl;
    bool ok = mtl.Open(mtlPath, "wt");
    if (ok) {
        ok = std::fprintf(mtl.Stream(), MATERIAL_TEXT, textureName) > 0;
        ok = mtl.Close() && ok;
    }
    if (!ok) {
        CString text;
        text.Format(OPEN_FAILED, mtlPath);
        ReportMessage(text, MB_OK | MB_ICONERROR);
    }
    return ok;
}

struct Rgb {
    uint32_t r, g, b;
};

// The colour of a vertex of group g (1..5): the surface colour, or with point
// colours on the point's own colour (its cached colour, else its colour name).
Rgb VertexColor(const stRndPoint& p, int group)
{
    uint32_t c = SurfaceKindColor(group - 1);
    if (g_ElevColorParams.UseVertexColors) {
        const auto* b = reinterpret_cast<const uint8_t*>(p.name);
        int32_t named;
        if (b[NAME_CACHE_BYTE] == 0 && (b[9] & 1) && (b[10] & 1) && (b[11] & 1))
            c = (uint32_t{b[11]} << 16) | (uint32_t{b[10]} << 8) | b[9];
        else if (DecodeNameColor(p.name, &named))
            c = static_cast<uint32_t>(named) & 0xFFFFFFu;
    }
    return {(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF};
}

class ObjVertexWriter {
public:
    ObjVertexWriter(CExportSink& out, double scale, bool texture) : m_out(out), m_scale(scale), m_texture(texture) {}
    void Vertex(const stRndPoint& p, int group)
    {
        const double s = m_scale;
        if (m_texture) {
            double u = 0.0, v = 0.0;
            WorldToImageUV(g_MainImage, p.Y, p.X, &u, &v);
            m_out.Printf("v %.4f %.4f %.4f\nvt %.4f %.4f \n", s * p.Y, s * p.X, s * p.Z, u, v);
            return;
        }
        const Rgb c = VertexColor(p, group);
        m_out.Printf("v %.4f %.4f %.4f %.4f %.4f %.4f\n", s * p.Y, s * p.X, s * p.Z,
                     static_cast<double>(static_cast<float>(c.r) * COLOUR_UNIT),
                     static_cast<double>(static_cast<float>(c.g) * COLOUR_UNIT),
                     static_cast<double>(static_cast<float>(c.b) * COLOUR_UNIT));
    }

private:
    CExportSink& m_out;
    double m_scale;
    bool m_texture;
};

void Corners(const stTriLine& line, int32_t c[3])
{
    c[0] = TriPoint(line.start);
    c[1] = TriPoint(line.end);
    c[2] = TriPoint(line.right);
}

} // namespace

int WriteObjSurface(const char* path, int millimetres, SurfaceExportBar bar)
{
    if (!g_RndValid) return 0;
    CSurfaceExportRun run(path, "wt", bar);
    if (!run.Ok()) return -1;
    const ObjNames names = SplitObjPath(path);
    const bool texture = g_MainImage.source != 0 && PrepareTexture(names);
    const int32_t P = g_RndCount > 0 ? g_RndCount : 0;
    const int32_t L = g_TriLineCount > 0 ? g_TriLineCount : 0;
    if (!run.Begin(BAR_TEXT, static_cast<uint64_t>(P) + 2 * static_cast<uint64_t>(L))) return -1;

    // Groups live in arrays of this export: the line records stay untouched.
    std::unique_ptr<uint8_t[]> pointGroup(new (std::nothrow) uint8_t[static_cast<size_t>(P) + 1]);
    std::unique_ptr<uint8_t[]> lineGroup(new (std::nothrow) uint8_t[static_cast<size_t>(L) + 1]);
    std::unique_ptr<int32_t[]> vertexNo(new (std::nothrow) int32_t[static_cast<size_t>(P) + 1]());
    if (!pointGroup || !lineGroup || !vertexNo) {
        ReportMessage(LoadStringOrEmpty(5385), MB_OK | MB_ICONERROR);
        return -1;
    }
    const stRndPoint* pts = g_RndPoints;
    const stTriLine* lines = g_TriLines;
    const uint8_t* owners = run.Owners();
    std::memset(pointGroup.get(), 1, static_cast<size_t>(P) + 1);
    for (int32_t i = 1; i <= L; ++i) {
        if (!owners[i]) continue;
        int32_t c[3];
        Corners(lines[i], c);
        const auto g = static_cast<uint8_t>(SurfaceKind(pts[c[0]], pts[c[1]], pts[c[2]]) + 1);
        lineGroup[i] = g;
        for (int32_t k : c) pointGroup[k] = g, vertexNo[k] = 1;
    }
    int32_t kept = 0, withoutHeight = 0;
    for (int32_t i = 1; i <= P; ++i) {
        const bool keep = vertexNo[i] != 0 || !RndPointWithoutHeight(pts[i]);
        vertexNo[i] = keep ? ++kept : 0;
        withoutHeight += keep ? 0 : 1;
    }

    CExportSink& out = run.Out();
    const std::tm t = ExportLocalTime();
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "%Y/%m/%d %H:%M:%S", &t);
    out.Printf("####\n# OBJ file Generated by Terrava (%s)\n####\n", stamp);
    if (kept > 0) out.Printf("# %d points.\n", kept);
    if (g_TriLineCount > 0) out.Printf("# %d surfaces.\n# %d normal vectors.\n", g_TriLineCount, g_TriLineCount);
    out.Printf("#\n");
    if (texture) out.Printf("mtllib %s.mtl \n", names.base);
    // The group is named after the file, on one line ('\r' and '\n' are never a CP932 trail byte).
    std::string group = names.base;
    std::replace_if(group.begin(), group.end(), [](char c) { return c == '\r' || c == '\n'; }, '_');
    out.Printf("g %s\n", group.c_str());

    ObjVertexWriter vertices(out, millimetres ? 1000.0 : 1.0, texture);
    uint64_t done = 0;
    for (int32_t i = 1; i <= P; ++i) {
        if (vertexNo[i]) vertices.Vertex(pts[i], pointGroup[i]);
        run.Tick(++done);
    }
    for (int32_t i = 1; i <= L; ++i) {
        if (!owners[i]) continue;
        int32_t c[3];
        Corners(lines[i], c);
        for (int32_t k : c)
            if (pointGroup[k] != lineGroup[i]) vertices.Vertex(pts[k], lineGroup[i]);
    }
    for (int32_t i = 1; i <= L; ++i) {
        run.Tick(++done);
        if (!owners[i]) continue;
        int32_t c[3];
        Corners(lines[i], c);
        const stRndPoint &a = pts[c[0]], &b = pts[c[1]], &d = pts[c[2]];
        static constexpr double UP[3] = {0.0, 0.0, 1.0};
        const double u[3] = {b.Y - a.Y, b.X - a.X, b.Z - a.Z};
        const double w[3] = {d.Y - a.Y, d.X - a.X, d.Z - a.Z};
        double n[3];
        UnitCross(u, w, UP, n);
        out.Printf("vn %.4f %.4f %.4f\n", n[0], n[1], n[2]);
    }
    int32_t extra = kept, face = 0;
    for (int32_t i = 1; i <= L; ++i) {
        run.Tick(++done);
        if (!owners[i]) continue;
        int32_t c[3], v[3];
        Corners(lines[i], c);
        for (int k = 0; k < 3; ++k) v[k] = pointGroup[c[k]] == lineGroup[i] ? vertexNo[c[k]] : ++extra;
        ++face;
        if (texture) {
            if (face == 1) out.Printf("usemtl material0\n");
            out.Printf("f %d/%d/%d %d/%d/%d %d/%d/%d\n", v[0], v[0], face, v[1], v[1], face, v[2], v[2], face);
        } else {
            out.Printf("f %d//%d %d//%d %d//%d\n", v[0], face, v[1], face, v[2], face);
        }
    }
    const int result = run.Finish();
    if (result == 1 && withoutHeight > 0)
        ReportMessage((path + PointsWithoutHeightLeftOutNote(withoutHeight)).c_str(), MB_OK | MB_ICONINFORMATION);
    return result;
}
