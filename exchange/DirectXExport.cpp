// The TIN as one mesh of a DirectX text file: vertices about a local origin,
// the kept triangles and the outline walls, one material per surface kind (or
// the background image as texture), face normals, texture coordinates or
// vertex colours.
//
// File vector of a plan point (X northing, Y easting, Z): (-(Y - OY), Z, -(X - OX))
// with the origin (OX, OY) the floor of the data centre. Faces (V0, V1, V2) are
// written V0, V2, V1 (0-based); their normal (V1 - V0) x (V2 - V0) in plan axes
// is written (N_Y, N_Z, N_X). The vertices are the points in point order,
// less any point without a height that no face uses (its Z 0 is no height; the
// points left out are counted in a message), then the base vertices (outline
// points at the wall base) in point order.

#include "exchange/SurfaceExport.h"

#include "app/DataStore.h"
#include "app/PointHeight.h"
#include "app/Report.h"
#include "app/StartValues.h"
#include "background/BackImage.h"
#include "contour/ElevColorParams.h"
#include "platform/fs/Path.h"
#include "platform/res/Resources.h"
#include "render/PointColors.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

constexpr char BAR_TEXT[] = "Xファイル保存中... ";
constexpr char RESIZE_TEXT[] = "'%s' を%d×%dにリサイズしてください";
constexpr char CONVERT_TEXT[] = "'%s' をBMP形式に変換してください";
constexpr char NAME_NOT_QUOTED[] = "背景画像のファイル名に引用符か改行が含まれているため、Xファイルから参照できません。\n"
                                   "背景画像なしで出力します。";
constexpr int32_t TEXTURE_MAX = 2048;
constexpr int32_t TEXTURE_MIN = 64;
// Marks a line whose triangle is not written. Kinds are stored in the same uint8_t array, so a
// surface kind must stay below 255.
constexpr uint8_t NOT_KEPT = 0xFF;

struct XTemplate {
    const char* name;
    const char* guid;
    const char* members;   // separated by '|'
};
// A template that uses another by name stands after it here, as IndexedColor does after ColorRGBA;
// keep that order when adding one.
constexpr XTemplate TEMPLATES[] = {
    {"Header", "3D82AB43-62DA-11cf-AB39-0020AF71E433", "WORD major;|WORD minor;|DWORD flags;"},
    {"Vector", "3D82AB5E-62DA-11cf-AB39-0020AF71E433", "FLOAT x;|FLOAT y;|FLOAT z;"},
    {"Coords2d", "F6F23F44-7686-11cf-8F52-0040333594A3", "FLOAT u;|FLOAT v;"},
    {"Matrix4x4", "F6F23F45-7686-11cf-8F52-0040333594A3", "array FLOAT matrix[16];"},
    {"ColorRGBA", "35FF44E0-6C7C-11cf-8F52-0040333594A3", "FLOAT red;|FLOAT green;|FLOAT blue;|FLOAT alpha;"},
    {"ColorRGB", "D3E16E81-7835-11cf-8F52-0040333594A3", "FLOAT red;|FLOAT green;|FLOAT blue;"},
    {"IndexedColor", "1630B820-7842-11cf-8F52-0040333594A3", "DWORD index;|ColorRGBA indexColor;"},
    {"Boolean", "4885AE61-78E8-11cf-8F52-0040333594A3", "WORD truefalse;"},
    {"Boolean2d", "4885AE63-78E8-11cf-8F52-0040333594A3", "Boolean u;|Boolean v;"},
    {"MaterialWrap", "4885AE60-78E8-11cf-8F52-0040333594A3", "Boolean u;|Boolean v;"},
    {"TextureFilename", "A42790E1-7810-11cf-8F52-0040333594A3", "STRING filename;"},
    {"Material", "3D82AB4D-62DA-11cf-AB39-0020AF71E433",
     "ColorRGBA faceColor;|FLOAT power;|ColorRGB specularColor;|ColorRGB emissiveColor;|[...]"},
    {"MeshFace", "3D82AB5F-62DA-11cf-AB39-0020AF71E433",
     "DWORD nFaceVertexIndices;|array DWORD faceVertexIndices[nFaceVertexIndices];"},
    {"MeshFaceWraps", "4885AE62-78E8-11cf-8F52-0040333594A3", "DWORD nFaceWrapValues;|Boolean2d faceWrapValues;"},
    {"MeshTextureCoords", "F6F23F40-7686-11cf-8F52-0040333594A3",
     "DWORD nTextureCoords;|array Coords2d textureCoords[nTextureCoords];"},
    {"MeshMaterialList", "F6F23F42-7686-11cf-8F52-0040333594A3",
     "DWORD nMaterials;|DWORD nFaceIndexes;|array DWORD faceIndexes[nFaceIndexes];|[Material]"},
    {"MeshNormals", "F6F23F43-7686-11cf-8F52-0040333594A3",
     "DWORD nNormals;|array Vector normals[nNormals];|DWORD nFaceNormals;|array MeshFace faceNormals[nFaceNormals];"},
    {"MeshVertexColors", "1630B821-7842-11cf-8F52-0040333594A3",
     "DWORD nVertexColors;|array IndexedColor vertexColors[nVertexColors];"},
    {"Mesh", "3D82AB44-62DA-11cf-AB39-0020AF71E433",
     "DWORD nVertices;|array Vector vertices[nVertices];|DWORD nFaces;|array MeshFace faces[nFaces];|[...]"},
};

void WriteTemplates(CExportSink& out)
{
    // The signature has to be the first bytes of the file, so nothing may be printed before this
    // call.
    out.Printf("xof 0302txt 0064\n");
    for (const XTemplate& t : TEMPLATES) {
        out.Printf("template %s {\n <%s>\n", t.name, t.guid);
        const char* m = t.members;
        // Prints one member a line. "FLOAT u;|FLOAT v;" gives n = 8 and moves 9 on, past the bar;
        // the second member has no bar, so the move is 8 and ends on the terminator. Adding 1
        // there too would run past the string.
        while (*m) {
            const char* bar = std::strchr(m, '|');
            const size_t n = bar ? static_cast<size_t>(bar - m) : std::strlen(m);
            out.Printf(" %.*s\n", static_cast<int>(n), m);
            m += n + (bar ? 1 : 0);
        }
        out.Printf("}\n\n");
    }
    out.Printf("Header{\n1;\n0;\n1;\n}\n\n");
}

bool IsPointNumber(int32_t i, int32_t count) { return i >= 1 && i <= count; }

// A face as written: vertex numbers (0-based, in file order) and its normal.
struct XFace {
    int32_t v[3];
    double n[3];   // file axes
};

struct XVertex {
    double X, Y, Z;
};

// The face (V0, V1, V2) in plan coordinates with 0-based numbers.
XFace MakeFace(const XVertex& a, int32_t ia, const XVertex& b, int32_t ib, const XVertex& c, int32_t ic)
{
    static constexpr double UP[3] = {0.0, 1.0, 0.0};   // file axes: (N_Y, N_Z, N_X)
    // Only the written numbers are swapped. The normal below comes from a, b, c in the order
    // passed, so exchanging two corners in a call turns the normal round.
    XFace f{{ia, ic, ib}, {0.0, 1.0, 0.0}};
    // Plan axes reordered to (Y, Z, X) before the cross product: the same
    // vector, already in the order the file writes.
    const double u[3] = {b.Y - a.Y, b.Z - a.Z, b.X - a.X};
    const double v[3] = {c.Y - a.Y, c.Z - a.Z, c.X - a.X};
    UnitCross(u, v, UP, f.n);
    return f;
}

// Writes items separated by ",\n"; a pass cut short by Escape says so.
class XList {
public:
    XList(CSurfaceExportRun& run, uint64_t* done) : m_run(run), m_done(done) {}
    // Before an item: the separator, the pace; false when Escape is held.
    bool Next()
    {
        if (m_count++ > 0) m_run.Out().Printf(",\n");
        // The counter moves for each item, but Escape is asked about only when Tick returns true.
        // After false the caller must give up the file, since a separator may already be written
        // without its item.
        return !(m_run.Tick(++*m_done) && m_run.EscapeHeld());
    }

private:
    CSurfaceExportRun& m_run;
    uint64_t* m_done;
    int64_t m_count = 0;
};

// Two hex digits as a colour share from 0 to 1: "FF" gives 1, "80" gives 128 / 255, about 0.502.
// Both characters must be readable; no end of string is looked for.
double HexPair(const char* s) { return (HexDigitValue(s[0]) * 16 + HexDigitValue(s[1])) / 255.0; }

} // namespace

// Works from the name and size alone and neither opens nor changes the image. Both results end
// with a NUL, so a message of size 1 means there is nothing to advise. The texture name has no
// folder.
void DirectXTextureAdvice(const char* imagePath, int32_t width, int32_t height, std::vector<char>* message,
                          std::vector<char>* textureName)
{
    char fname[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(imagePath, nullptr, nullptr, fname, ext);
    const std::string imageName = std::string(fname) + ext;
    std::string texture = imageName;
    const int32_t M = std::max(width, height);
    // A power of two has a single bit set, so M & (M - 1) is 0 for 1024 but not for 1000.
    // 1024×1024 passes, while 1000×1000 and 1024×512 ask for a resize.
    const bool resize = width != height || (width != 0 && (M & (M - 1)) != 0);
    std::string text;
    if (resize) {
        // The advised side is the largest power of two not above the longer side, held between 64
        // and 2048: 3000 gives 2048, 1000 gives 512, 20 gives 16 and is raised to 64.
        int32_t n = TEXTURE_MAX;
        if (M < TEXTURE_MAX) {
            n = 1;
            while (n * 2 <= M) n *= 2;
            n = std::max(n, TEXTURE_MIN);
        }
        CString s;
        s.Format(RESIZE_TEXT, texture.c_str(), n, n);
        text = s.GetString();
    }
    std::string upper = ext;
    // The cast is needed because toupper is undefined for negative char values, which bytes of a
    // Japanese name can be.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // ".JP" covers both .JPG and .JPEG. For any other type the file refers to the .BMP name the
    // user is asked to create, not to the present image; this text follows the resize advice on a
    // new line.
    if (upper.find(".BMP") == std::string::npos && upper.find(".JP") == std::string::npos) {
        texture = std::string(fname) + ".BMP";
        CString s;
        s.Format(CONVERT_TEXT, imageName.c_str());
        text = text.empty() ? std::string(s.GetString()) : text + "\n" + s.GetString();
    }
    message->assign(text.begin(), text.end());
    message->push_back('\0');
    textureName->assign(texture.begin(), texture.end());
    textureName->push_back('\0');
}

// Works in two stages: one pass over the lines picks the faces and numbers the vertices, then the
// lists are written from those numbers. Returns 0 without valid data or after Escape, -1 when the
// run cannot start or memory is short, else what Finish gives.
int WriteDirectXSurface(const char* path, double alpha, double centreX, double centreY, SurfaceExportBar bar)
{
    // Tested before the run object is made, so without a surface nothing is done with the path.
    if (!g_RndValid || !g_TriValid) return 0;
    CSurfaceExportRun run(path, "wt", bar);
    if (!run.Ok()) return -1;

    bool texture = g_MainImage.placeState != 0 && g_MainImage.source != 0 && g_ShowBackImage &&
                   g_MainImage.is1Bit == 0;
    std::vector<char> advice, textureName;
    if (texture) {
        DirectXTextureAdvice(g_MainImagePath, g_MainImage.width, g_MainImage.height, &advice, &textureName);
        // The texture is named in a quoted string on one line of the file.
        if (std::strpbrk(textureName.data(), "\"\r\n")) {
            ReportMessage(NAME_NOT_QUOTED, MB_OK | MB_ICONEXCLAMATION);
            texture = false;
        } else if (advice.size() > 1) {
            ReportMessage(advice.data(), MB_OK | MB_ICONINFORMATION);
        }
    }

    const int32_t P = g_RndCount > 0 ? g_RndCount : 0;
    const int32_t L = g_TriLineCount > 0 ? g_TriLineCount : 0;
    // The total is an estimate, as the vertices and faces kept are counted only later. The casts
    // come before the products, which could overflow 32 bits with very many lines.
    if (!run.Begin(BAR_TEXT, 2 * static_cast<uint64_t>(P) + 4 * static_cast<uint64_t>(L))) return -1;
    const stRndPoint* pts = g_RndPoints;
    const stTriLine* lines = g_TriLines;
    const uint8_t* owners = run.Owners();
    const bool plannedOnly = g_ElevColorParams.PlannedOnly != 0;
    const bool hideHoles = g_ElevColorParams.HideHoles != 0;

    // Points and lines are numbered from 1, hence the extra element. The two point arrays start
    // zeroed because 0 means "no vertex"; kind needs no start value, as the next loop sets each
    // entry it later reads.
    std::unique_ptr<uint8_t[]> kind(new (std::nothrow) uint8_t[static_cast<size_t>(L) + 1]);
    std::unique_ptr<int32_t[]> baseNo(new (std::nothrow) int32_t[static_cast<size_t>(P) + 1]());
    std::unique_ptr<int32_t[]> vertexNo(new (std::nothrow) int32_t[static_cast<size_t>(P) + 1]());
    if (!kind || !baseNo || !vertexNo) {
        ReportMessage(LoadStringOrEmpty(5385), MB_OK | MB_ICONERROR);
        return -1;
    }
    int64_t nT = 0, wallEdges = 0;
    int K = 0;
    for (int32_t i = 1; i <= L; ++i) {
        const stTriLine& l = lines[i];
        kind[i] = NOT_KEPT;
        // A line without a left side lies on the outline and carries a wall. Its ends are only
        // flagged here and numbered later. This stands before the owner test, so an outline line
        // counts even when it owns no triangle.
        if (l.left == TRI_NO_SIDE && IsPointNumber(TriPoint(l.start), P) && IsPointNumber(TriPoint(l.end), P)) {
            baseNo[TriPoint(l.start)] = 1;
            baseNo[TriPoint(l.end)] = 1;
            ++wallEdges;
        }
        // A non-zero owner entry makes this line the one that writes the triangle start, end,
        // right; the other lines pass on here.
        if (!owners[i]) continue;
        // Corners are flagged before the two filters below, so a point used only by a triangle
        // that is filtered out still keeps its vertex.
        for (const int32_t corner : {TriPoint(l.start), TriPoint(l.end), TriPoint(l.right)})
            if (IsPointNumber(corner, P)) vertexNo[corner] = 1;
        const int k = SurfaceKind(pts[TriPoint(l.start)], pts[TriPoint(l.end)], pts[TriPoint(l.right)]);
        if (plannedOnly && k == SURFACE_GROUND) continue;
        if (hideHoles && l.start < 0 && l.end < 0) continue;
        kind[i] = static_cast<uint8_t>(k);
        K = std::max(K, k);
        ++nT;
    }
    int32_t outlinePoints = 0, kept = 0, withoutHeight = 0;
    for (int32_t p = 1; p <= P; ++p) {
        // Turns the flags into running numbers from 1 in point order. With four points, the third
        // unused and without height and the others on the outline, vertexNo becomes 1, 2, 0, 3 and
        // baseNo the same, with kept = 3.
        if (baseNo[p]) baseNo[p] = ++outlinePoints;
        const bool keep = vertexNo[p] != 0 || baseNo[p] != 0 || !RndPointWithoutHeight(pts[p]);
        vertexNo[p] = keep ? ++kept : 0;
        withoutHeight += keep ? 0 : 1;
    }
    const int64_t V = static_cast<int64_t>(kept) + outlinePoints;
    // Two triangles for each outline line. The counts are written ahead of their lists, so this
    // must agree with what forEachFace delivers, including its plannedOnly exit.
    const int64_t W = plannedOnly ? 0 : 2 * wallEdges;
    const int64_t faces = nT + W;
    // Material 0 is the plain white one and kind k uses material k + 1. With K = 2 there are four
    // materials, numbers 0 to 3.
    const int nM = std::min(K, 4) + 2;
    const double base = WallBaseLevel(DataZMin(), DataZMax());
    // The vectors are declared FLOAT, and single precision resolves only about 0.016 at 150000;
    // taking the origin off keeps the decimals.
    const double OX = std::floor(centreX), OY = std::floor(centreY);
    const bool bandColours = g_ElevColorParams.ColorScheme != ELEV_SCHEME_SLOPE;

    CExportSink& out = run.Out();
    WriteTemplates(out);
    // Kept as comments so that plan coordinates can be recovered: X is OFFSETX less the third file
    // value, Y is OFFSETY less the first.
    out.Printf("//Terrava OFFSETX= %+14.5f\n", OX);
    out.Printf("//Terrava OFFSETY= %+14.5f\n", OY);

    auto plan = [&](int32_t p) { return XVertex{pts[p].X, pts[p].Y, pts[p].Z}; };
    auto basePlan = [&](int32_t p) { return XVertex{pts[p].X, pts[p].Y, base}; };
    auto index = [&](int32_t p) { return vertexNo[p] - 1; };
    // Base vertices follow the kept points. In the example above, point 4 has index 2 and its base
    // vertex index 3 + 3 - 1 = 5, the last of six.
    auto baseIndex = [&](int32_t p) { return kept + baseNo[p] - 1; };
    // Calls f(face) for every face in file order; false when f asked to stop.
    auto forEachFace = [&](auto&& f) {
        // The corner numbers, materials and normals are matched by position, so all three lists
        // are written through this one walk and its order must not depend on the caller.
        for (int32_t i = 1; i <= L; ++i) {
            if (kind[i] == NOT_KEPT) continue;
            const int32_t a = TriPoint(lines[i].start), b = TriPoint(lines[i].end), c = TriPoint(lines[i].right);
            if (!f(MakeFace(plan(a), index(a), plan(b), index(b), plan(c), index(c)), kind[i])) return false;
        }
        if (plannedOnly) return true;
        for (int32_t i = 1; i <= L; ++i) {
            const stTriLine& l = lines[i];
            const int32_t s = TriPoint(l.start), e = TriPoint(l.end);
            // The same condition as in the counting pass; changing only one of them makes the face
            // counts disagree with the lists.
            if (l.left != TRI_NO_SIDE || !IsPointNumber(s, P) || !IsPointNumber(e, P)) continue;
            // The wall rectangle is cut along the diagonal from the base of s to the top of e.
            // Kind -1 tells the callers that the face is a wall.
            if (!f(MakeFace(plan(s), index(s), basePlan(s), baseIndex(s), plan(e), index(e)), -1)) return false;
            if (!f(MakeFace(basePlan(s), baseIndex(s), basePlan(e), baseIndex(e), plan(e), index(e)), -1)) return false;
        }
        return true;
    };
    auto cancel = [&] {
        run.Discard();
        return 0;
    };

    uint64_t done = 0;
    out.Printf("Mesh {\n %lld;\n", static_cast<long long>(V));
    {
        XList list(run, &done);
        auto vertex = [&](const XVertex& v) { out.Printf(" %7.5f;%7.5f;%7.5f;", -(v.Y - OY), v.Z, -(v.X - OX)); };
        for (int32_t p = 1; p <= P; ++p) {
            if (!vertexNo[p]) continue;
            if (!list.Next()) return cancel();
            vertex(plan(p));
        }
        // Runs in the same point order in which baseNo was numbered, so a vertex's place in the
        // file equals its baseIndex.
        for (int32_t p = 1; p <= P; ++p) {
            if (!baseNo[p]) continue;
            if (!list.Next()) return cancel();
            vertex(basePlan(p));
        }
    }
    out.Printf(";\n\n %lld;\n", static_cast<long long>(faces));
    {
        XList list(run, &done);
        if (!forEachFace([&](const XFace& f, int) {
                if (!list.Next()) return false;
                out.Printf(" 3;%d,%d,%d;", f.v[0], f.v[1], f.v[2]);
                return true;
            }))
            return cancel();
    }
    out.Printf(";\n\n MeshMaterialList {\n  %d;\n  %lld;\n", nM, static_cast<long long>(faces));
    {
        XList list(run, &done);
        if (!forEachFace([&](const XFace&, int k) {
                if (!list.Next()) return false;
                // Kind 0 gives material 1; walls, and every face under the slope scheme, take
                // material 0.
                out.Printf("  %d", k >= 0 && bandColours ? k + 1 : 0);
                return true;
            }))
            return cancel();
    }
    // Two semicolons here, because these items are bare numbers, while the items of the other
    // lists bring their own.
    out.Printf(";;\n");
    // Power, specular colour and emissive colour, all zero, in the member order of the Material
    // template.
    auto materialTail = [&] { out.Printf("   0.000000;\n   0.000000;0.000000;0.000000;;\n   0.000000;0.000000;0.000000;;\n"); };
    out.Printf("  Material {\n   1.000000;1.000000;1.000000;%8.6f;;\n", alpha);
    materialTail();
    out.Printf("  }\n");
    for (int m = 1; m < nM; ++m) {
        out.Printf("  Material {\n");
        // Only the material of kind 0 carries the image; the other kinds keep their own colour.
        if (texture && m == 1) {
            out.Printf("   1.000000;1.000000;1.000000;%8.6f;;\n", alpha);
            materialTail();
            out.Printf("   TextureFilename {\n    \"%s\";\n   }\n", textureName.data());
        } else {
            // Red is in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 0xFF8000 gives 1, about
            // 0.502 and 0.
            const uint32_t c = SurfaceKindColor(m - 1);
            out.Printf("   %8.6f;%8.6f;%8.6f;%8.6f;;\n", ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                       (c & 0xFF) / 255.0, alpha);
            materialTail();
        }
        out.Printf("  }\n");
    }
    out.Printf(" }\n MeshNormals {\n  %lld;\n", static_cast<long long>(faces));
    {
        XList list(run, &done);
        if (!forEachFace([&](const XFace& f, int) {
                if (!list.Next()) return false;
                out.Printf("  %8.6f;%8.6f;%8.6f;", f.n[0], f.n[1], f.n[2]);
                return true;
            }))
            return cancel();
    }
    out.Printf(";\n  %lld;\n", static_cast<long long>(faces));
    // Each face has one normal of its own, so all three corners of face j name normal j and the
    // face is shaded flat. This loop does not go through XList, so it neither moves the bar nor
    // asks for Escape.
    for (int64_t j = 0; j < faces; ++j) {
        if (j > 0) out.Printf(",\n");
        out.Printf("  3;%lld,%lld,%lld;", static_cast<long long>(j), static_cast<long long>(j),
                   static_cast<long long>(j));
    }
    out.Printf(";\n }\n");
    if (texture) {
        out.Printf(" MeshTextureCoords {\n  %lld;\n", static_cast<long long>(V));
        XList list(run, &done);
        for (int32_t p = 1; p <= P; ++p) {
            if (!vertexNo[p]) continue;
            if (!list.Next()) return cancel();
            double u = 0.0, v = 0.0;
            WorldToImageUV(g_MainImage, pts[p].Y, pts[p].X, &u, &v);
            // DirectX counts v from the top edge of the image, hence the flip: 0.25 is written as
            // 0.75.
            out.Printf("  %8.6f;%8.6f;", u, 1.0 - v);
        }
        // The list must have an entry for every vertex, base vertices too. Their values do not
        // show, as walls use material 0, which has no texture.
        for (int32_t k = 0; k < outlinePoints; ++k) {
            if (!list.Next()) return cancel();
            out.Printf("  %8.6f;%8.6f;", 0.0, 1.0);
        }
        out.Printf(";\n }\n");
    } else if (g_ElevColorParams.UseVertexColors) {
        out.Printf(" MeshVertexColors {\n  %lld;\n", static_cast<long long>(V));
        XList list(run, &done);
        for (int64_t k = 0, p = 0; k < V; ++k) {
            if (!list.Next()) return cancel();
            double r = 1.0, g = 1.0, b = 1.0;
            if (k < kept)
                while (!vertexNo[++p]) {}
            // A "#" name holds red, green and blue as hex pairs from its second character. Other
            // points, and the base vertices, stay white.
            if (k < kept && pts[p].name[0] == '#') {
                const char* name = pts[p].name;
                r = HexPair(name + 1);
                g = HexPair(name + 3);
                b = HexPair(name + 5);
            }
            out.Printf("  %lld;%8.6f;%8.6f;%8.6f;%8.6f;", static_cast<long long>(k), r, g, b, alpha);
        }
        out.Printf(";\n }\n");
    }
    out.Printf("}\n");
    const int result = run.Finish();
    // Told only after Finish reports 1, so a file that was not completed brings no note about
    // points left out of it.
    if (result == 1 && withoutHeight > 0)
        ReportMessage((path + PointsWithoutHeightLeftOutNote(withoutHeight)).c_str(), MB_OK | MB_ICONINFORMATION);
    return result;
}
