// The merge of one-bit slots against outside resamplers: a source placed as a
// parallelogram against gdalwarp of the same image with its world file, a
// source placed as a general quadrilateral against OpenCV's warpPerspective
// (nearest neighbour, through python3). The dark pixels of each source's
// footprint must agree on at least 99 % of the output pixels.

#include "background/BackImage.h"
#include "background/MonoMerge.h"
#include "platform/kernel/GlobalMemory.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double PIXEL = 0.1;

struct Quad {
    double nw[2], ne[2], sw[2], se[2];   // easting, northing
};

// A one-bit image of w x h with dark 6 x 6 blocks in a fixed scatter, rows from the bottom.
std::vector<uint8_t> Pattern(int w, int h, int seed)
{
    std::vector<uint8_t> dark(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) dark[static_cast<size_t>(y) * w + x] = ((x / 6) * 7 + (y / 6) * 13 + seed) % 5 < 2;
    return dark;
}

void SetSlot(int k, int w, int h, const Quad& q, const std::vector<uint8_t>& dark)
{
    stBackImage& s = g_BackImages[k];
    s = stBackImage{};
    s.width = w;
    s.height = h;
    s.stride = ImageStride(w, 1);
    s.is1Bit = s.source = s.overlayMode = 1;
    std::memcpy(s.cornerNW, q.nw, sizeof(q.nw));
    std::memcpy(s.cornerNE, q.ne, sizeof(q.ne));
    std::memcpy(s.cornerSW, q.sw, sizeof(q.sw));
    std::memcpy(s.cornerSE, q.se, sizeof(q.se));
    s.sideTop = std::hypot(q.ne[0] - q.nw[0], q.ne[1] - q.nw[1]);
    s.sideBottom = std::hypot(q.se[0] - q.sw[0], q.se[1] - q.sw[1]);
    s.sideLeft = std::hypot(q.nw[0] - q.sw[0], q.nw[1] - q.sw[1]);
    s.sideRight = std::hypot(q.ne[0] - q.se[0], q.ne[1] - q.se[1]);
    s.placeState = BACK_IMAGE_PLACED;
    PrepareImageMapping(&s);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(s.stride) * h);
    auto* p = static_cast<uint8_t*>(GlobalLock(block));
    std::memset(p, 0xFF, static_cast<size_t>(s.stride) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (dark[static_cast<size_t>(y) * w + x])
                p[static_cast<size_t>(y) * s.stride + x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
    GlobalUnlock(block);
    g_BackImageBits[k] = block;
    if (k == 0) {
        g_MainImage = s;
        g_MainImageBits = block;
    }
}

// The source as an 8-bit PGM, top row first, dark 0 and white 255.
std::string Pgm(int w, int h, const std::vector<uint8_t>& dark)
{
    std::string s = "P5\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) s += static_cast<char>(dark[static_cast<size_t>(y) * w + x] ? 0 : 255);
    return s;
}

// w x h bytes of a PGM (P5, maxval 255) or empty.
std::vector<uint8_t> ReadPgm(const std::string& path, int w, int h)
{
    const std::string b = ReadFileBytes(path);
    int fw = 0, fh = 0, maxval = 0, used = 0;
    if (std::sscanf(b.c_str(), "P5 %d %d %d%n", &fw, &fh, &maxval, &used) < 3 || fw != w || fh != h) return {};
    const size_t start = static_cast<size_t>(used) + 1;
    if (b.size() < start + static_cast<size_t>(w) * h) return {};
    return std::vector<uint8_t>(b.begin() + static_cast<ptrdiff_t>(start), b.begin() + static_cast<ptrdiff_t>(start) + w * h);
}

class MonoMergeOutside : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (int k = 0; k < BACK_IMAGE_SLOTS; ++k) {
            if (g_BackImageBits[k]) GlobalFree(g_BackImageBits[k]);
            g_BackImageBits[k] = nullptr;
            g_BackImages[k] = stBackImage{};
        }
        g_MainImageBits = nullptr;
        g_MainImage = stBackImage{};
    }
    TestTempDir dir;
};

} // namespace

TEST_F(MonoMergeOutside, AffineAndProjectiveSourcesAgreeWithGdalwarpAndOpenCv)
{
    ASSERT_TRUE(OutsideTools({"gdalwarp", "gdal_translate"}));
    ASSERT_TRUE(PythonModules({"cv2"}));
    // Slot 0: the main image, axis-aligned at 0.1 m; slot 1 turned and sheared;
    // slot 2 a general quadrilateral. They do not overlap.
    const int w0 = 160, h0 = 100, w1 = 240, h1 = 180, w2 = 220, h2 = 200;
    const std::vector<uint8_t> d0 = Pattern(w0, h0, 0), d1 = Pattern(w1, h1, 1), d2 = Pattern(w2, h2, 2);
    SetSlot(0, w0, h0, {{0, 10}, {16, 10}, {0, 0}, {16, 0}}, d0);
    const Quad affine{{22, 30}, {45, 38}, {27, 12}, {50, 20}};
    SetSlot(1, w1, h1, affine, d1);
    const Quad projective{{55, 33}, {80, 36}, {58, 2}, {74, 8}};
    SetSlot(2, w2, h2, projective, d2);
    ASSERT_EQ(g_BackImages[1].placeState, BACK_IMAGE_PLACED);
    ASSERT_EQ(g_BackImages[2].placeState, BACK_IMAGE_PROJECTIVE);

    stMonoImageOut out;
    HGLOBAL merged = MergeBackgroundImages(&out);
    ASSERT_NE(merged, nullptr);
    const stBackImage m = g_MainImage;
    const int W = out.width, H = out.height;
    const double minE = m.cornerSW[0], minN = m.cornerSW[1];
    const double maxE = minE + W * PIXEL, maxN = minN + H * PIXEL;
    ASSERT_NEAR(m.cornerNE[0], maxE, 1e-6);
    ASSERT_NEAR(m.cornerNE[1], maxN, 1e-6);
    std::vector<uint8_t> ours(static_cast<size_t>(W) * H);   // top row first, 1 dark
    {
        const auto* p = static_cast<const uint8_t*>(GlobalLock(merged));
        for (int yb = 0; yb < H; ++yb)
            for (int x = 0; x < W; ++x)
                ours[static_cast<size_t>(H - 1 - yb) * W + x] = !(p[static_cast<size_t>(yb) * out.stride + x / 8] & (0x80 >> (x % 8)));
        GlobalUnlock(merged);
        GlobalFree(merged);
    }

    // gdalwarp of slot 1 with its world file (the centre of the top-left pixel).
    ASSERT_TRUE(WriteFileBytes(dir.File("affine.pgm"), Pgm(w1, h1, d1)));
    const double A = (affine.ne[0] - affine.nw[0]) / w1, D = (affine.ne[1] - affine.nw[1]) / w1;
    const double B = (affine.sw[0] - affine.nw[0]) / h1, E = (affine.sw[1] - affine.nw[1]) / h1;
    char wld[256];
    std::snprintf(wld, sizeof(wld), "%.12f\n%.12f\n%.12f\n%.12f\n%.12f\n%.12f\n", A, D, B, E,
                  affine.nw[0] + (A + B) / 2, affine.nw[1] + (D + E) / 2);
    ASSERT_TRUE(WriteFileBytes(dir.File("affine.wld"), wld));
    char cmd[1024];
    std::snprintf(cmd, sizeof(cmd),
                  "gdalwarp -q -r near -dstnodata 128 -te %.6f %.6f %.6f %.6f -ts %d %d '%s' '%s' >/dev/null 2>&1 && "
                  "gdal_translate -q -of PNM '%s' '%s' >/dev/null 2>&1",
                  minE, minN, maxE, maxN, W, H, dir.File("affine.pgm").c_str(), dir.File("affine.tif").c_str(),
                  dir.File("affine.tif").c_str(), dir.File("affine_out.pgm").c_str());
    ASSERT_EQ(std::system(cmd), 0);

    // warpPerspective of slot 2: pixel centres of the source to those of the output.
    ASSERT_TRUE(WriteFileBytes(dir.File("proj.pgm"), Pgm(w2, h2, d2)));
    const auto col = [&](const double* c) { return (c[0] - minE) / PIXEL - 0.5; };
    const auto row = [&](const double* c) { return (maxN - c[1]) / PIXEL - 0.5; };
    char py[2048];
    std::snprintf(py, sizeof(py),
                  "import cv2, numpy as np\n"
                  "s = cv2.imread('%s', cv2.IMREAD_GRAYSCALE)\n"
                  "src = np.float32([[-0.5,-0.5],[%d-0.5,-0.5],[-0.5,%d-0.5],[%d-0.5,%d-0.5]])\n"
                  "dst = np.float32([[%.9f,%.9f],[%.9f,%.9f],[%.9f,%.9f],[%.9f,%.9f]])\n"
                  "M = cv2.getPerspectiveTransform(src, dst)\n"
                  "o = cv2.warpPerspective(s, M, (%d, %d), flags=cv2.INTER_NEAREST, borderMode=cv2.BORDER_CONSTANT, "
                  "borderValue=128)\n"
                  "cv2.imwrite('%s', o)\n",
                  dir.File("proj.pgm").c_str(), w2, h2, w2, h2, col(projective.nw), row(projective.nw),
                  col(projective.ne), row(projective.ne), col(projective.sw), row(projective.sw), col(projective.se),
                  row(projective.se), W, H, dir.File("proj_out.pgm").c_str());
    ASSERT_TRUE(WriteFileBytes(dir.File("warp.py"), py));
    ASSERT_EQ(std::system((std::string(SYSTEM_PYTHON) + " '" + dir.File("warp.py") + "' >/dev/null 2>&1").c_str()), 0);

    for (const char* name : {"affine_out.pgm", "proj_out.pgm"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> ref = ReadPgm(dir.File(name), W, H);
        ASSERT_EQ(ref.size(), static_cast<size_t>(W) * H);
        size_t inside = 0, agree = 0;
        for (size_t i = 0; i < ref.size(); ++i) {
            if (ref[i] == 128) continue;   // outside the source
            ++inside;
            agree += (ref[i] == 0) == (ours[i] != 0) ? 1 : 0;
        }
        ASSERT_GT(inside, static_cast<size_t>(w1 * h1) / 2);
        EXPECT_GE(static_cast<double>(agree) / inside, 0.99) << agree << " of " << inside;
    }
}
