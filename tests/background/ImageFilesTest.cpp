// Raster readers and writers: every fixture of data/ lands in the store's
// layout with the pixel values Pillow reads from it (data/*.pix, written by
// scripts/make-background-fixtures.sh); refused files leave the previous image
// untouched; written TIFF, BMP and JPEG files read back. Outside tools
// (tiffinfo, Pillow) are used when installed.

#include "background/BackImage.h"
#include "background/ImageCommands.h"
#include "background/ImageFiles.h"
#include "platform/fs/FsTestSwitches.h"
#include "platform/kernel/GlobalMemory.h"
#include "render/RenderTarget.h"
#include "resources/ProgramResources.h"
#include "platform/testkit/HeadlessUi.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/ReaderMutations.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Pix {
    std::string mode;
    int w = 0, h = 0;
    std::vector<std::vector<int>> rows;   // top-down
    std::vector<int> palette;             // r, g, b triples (mode P)
};

Pix LoadPix(const std::string& path)
{
    Pix p;
    std::istringstream in(ReadFileBytes(path));
    std::string line;
    std::getline(in, line);
    std::istringstream(line) >> p.mode >> p.w >> p.h;
    for (int y = 0; y < p.h && std::getline(in, line); ++y) {
        std::istringstream s(line);
        p.rows.emplace_back(std::istream_iterator<int>(s), std::istream_iterator<int>());
    }
    if (std::getline(in, line)) {
        std::istringstream s(line);
        p.palette.assign(std::istream_iterator<int>(s), std::istream_iterator<int>());
    }
    return p;
}

void ForgetMainImage()
{
    if (g_MainImageBits) GlobalFree(g_MainImageBits);
    g_MainImageBits = nullptr;
    g_MainImage = stBackImage{};
}

// Compares the main image with Pillow's values.
void ExpectStoreMatches(const Pix& p)
{
    const stBackImage& r = g_MainImage;
    ASSERT_EQ(r.width, p.w);
    ASSERT_EQ(r.height, p.h);
    EXPECT_EQ(r.stride % 4, 0);
    EXPECT_EQ(r.source, 1);
    const auto* bits = static_cast<const uint8_t*>(GlobalLock(g_MainImageBits));
    ASSERT_NE(bits, nullptr);
    const bool mono = p.mode == "1", indexed = p.mode == "P" || p.mode == "L";
    EXPECT_EQ(r.is1Bit != 0, mono);
    if (!mono) EXPECT_EQ(r.is8Bit != 0, indexed);
    if (indexed) EXPECT_EQ(r.paletteOffset, r.stride * (r.height + 1));
    for (int y = 0; y < p.h; ++y) {
        const uint8_t* row = bits + static_cast<size_t>(p.h - 1 - y) * r.stride;
        for (int x = 0; x < p.w; ++x) {
            SCOPED_TRACE(testing::Message() << "x " << x << " y " << y);
            if (mono) {
                EXPECT_EQ((row[x / 8] >> (7 - x % 8)) & 1, p.rows[y][x] ? 1 : 0);
            } else if (indexed) {
                ASSERT_EQ(row[x], p.rows[y][x]);
            } else {
                const int n = p.mode == "RGBA" ? 4 : 3;
                EXPECT_EQ(row[4 * x + 2], p.rows[y][n * x]);
                EXPECT_EQ(row[4 * x + 1], p.rows[y][n * x + 1]);
                EXPECT_EQ(row[4 * x + 0], p.rows[y][n * x + 2]);
                EXPECT_EQ(row[4 * x + 3], n == 4 ? p.rows[y][n * x + 3] : 0);
            }
        }
    }
    if (p.mode == "L")
        for (int v : {0, 100, 255}) EXPECT_EQ(g_MainImagePalette[v], static_cast<uint32_t>(v) * 0x010101u);
    for (size_t i = 0; i + 2 < p.palette.size() && p.mode == "P"; i += 3) {
        const uint32_t expected = (uint32_t(p.palette[i]) << 16) | (uint32_t(p.palette[i + 1]) << 8) | uint32_t(p.palette[i + 2]);
        EXPECT_EQ(g_MainImagePalette[i / 3], expected) << "palette " << i / 3;
    }
    GlobalUnlock(g_MainImageBits);
}

class ImageFiles : public ::testing::Test {
protected:
    void SetUp() override { RegisterTerravaResources(); ForgetMainImage(); }
    void TearDown() override { ForgetMainImage(); }
    HeadlessUi ui;
    TestTempDir dir;
};

} // namespace

TEST_F(ImageFiles, FixturesLandWithPillowsValues)
{
    const char* names[] = {
        "bmp1.bmp", "bmp4.bmp", "bmp8.bmp", "bmp8_topdown.bmp", "bmp24.bmp",
        "tif_miniswhite.tif", "tif_minisblack.tif", "tif_palette.tif", "tif_grey.tif", "tif_float.tif",
        "tif_rgb16.tif", "tif_tiled.tif", "tif_separate.tif",
        "png1.png", "png4.png", "png8_grey.png", "png8_palette.png", "png24.png", "png32.png", "png24_interlaced.png",
        "jpeg_grey.jpg", "jpeg_rgb.jpg", "jpeg_cmyk.jpg",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::string path = TestDataPath("background", name);
        ASSERT_EQ(ReadBackgroundImageFile(path.c_str()), 1) << LastImageFileProblem();
        ExpectStoreMatches(LoadPix(path + ".pix"));
    }
}

TEST_F(ImageFiles, RefusedFilesKeepThePreviousImage)
{
    ASSERT_EQ(ReadBackgroundImageFile(TestDataPath("background", "png24.png").c_str()), 1);
    HGLOBAL before = g_MainImageBits;
    const stBackImage record = g_MainImage;

    const std::string good = ReadFileBytes(TestDataPath("background", "bmp24.bmp"));
    std::string huge = good;
    const uint32_t side = 0x7FFFFFFF;
    std::memcpy(&huge[18], &side, 4);
    std::memcpy(&huge[22], &side, 4);
    std::string wide = good;
    const uint32_t big = 60000;
    std::memcpy(&wide[18], &big, 4);
    std::memcpy(&wide[22], &big, 4);
    // An 8-bit file whose information header is of no length the format has
    // (the palette would be read from inside it or from the file's first
    // bytes), and one whose palette runs into its pixels.
    const std::string bmp8 = ReadFileBytes(TestDataPath("background", "bmp8.bmp"));
    const auto withInt32 = [&](uint32_t v, size_t at) {
        std::string b = bmp8;
        std::memcpy(&b[at], &v, 4);
        return b;
    };
    std::string jpeg = ReadFileBytes(TestDataPath("background", "jpeg_rgb.jpg"));
    jpeg.resize(jpeg.size() / 2);
    std::string png = ReadFileBytes(TestDataPath("background", "png24.png"));
    png[60] ^= 0x55;   // inside the image data: the checksum fails
    struct Case { const char* name; std::string bytes; };
    const Case cases[] = {
        {"rle.bmp", ReadFileBytes(TestDataPath("background", "bmp_rle.bmp"))},
        {"header of 41 bytes.bmp", withInt32(41, 14)},
        {"header of 0xFFFFFFFF bytes.bmp", withInt32(0xFFFFFFFF, 14)},
        {"palette into the pixels.bmp", withInt32(54 + 4 * 112 - 4, 10)},
        {"deep.png", ReadFileBytes(TestDataPath("background", "png48.png"))},
        {"truncated.bmp", good.substr(0, good.size() - 10)},
        {"huge.bmp", huge},
        {"beyond the file.bmp", wide},
        {"truncated.jpg", jpeg},
        {"damaged.png", png},
        {"text.tif", "II*\0garbage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        EXPECT_EQ(ReadBackgroundImageFile(path.c_str()), 0);
        EXPECT_EQ(g_MainImageBits, before);
        EXPECT_EQ(g_MainImage.width, record.width);
        EXPECT_EQ(g_MainImage.stride, record.stride);
    }
    int32_t w, h, one;
    EXPECT_EQ(ReadBackgroundPng(dir.File("deep.png").c_str(), &w, &h, &one), PNG_NOT_READ);
    EXPECT_EQ(ReadBackgroundPng(dir.File("rle.bmp").c_str(), &w, &h, &one), PNG_NOT_PNG);
    EXPECT_EQ(ReadBackgroundPng(dir.File("none.png").c_str(), &w, &h, &one), PNG_NOT_OPENED);
    EXPECT_EQ(ReadBackgroundJpeg(dir.File("truncated.jpg").c_str(), &w, &h), JPEG_LIBRARY_ERROR);
    EXPECT_EQ(ReadBackgroundBmp(dir.File("huge.bmp").c_str()), 0);
    EXPECT_STRNE(LastImageFileProblem(), "");
}

TEST_F(ImageFiles, WrittenTiffsReadBackIdentical)
{
    ASSERT_TRUE(OutsideTools({"tiffinfo"}));
    for (const char* name : {"tif_palette.tif", "tif_minisblack.tif", "png24.png"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(ReadBackgroundImageFile(TestDataPath("background", name).c_str()), 1);
        const stBackImage r = g_MainImage;
        const int bpp = r.is1Bit ? 1 : r.is8Bit ? 8 : 32;
        const size_t bytes = static_cast<size_t>(r.stride) * r.height;
        std::vector<uint8_t> rows(bytes);
        std::memcpy(rows.data(), GlobalLock(g_MainImageBits), bytes);
        GlobalUnlock(g_MainImageBits);
        std::vector<uint32_t> palette(g_MainImagePalette, g_MainImagePalette + 256);
        const std::string out = dir.File("out.tif");
        ASSERT_EQ(WriteTiffImage(out.c_str(), rows.data(), r.width, r.height, r.stride, bpp, bpp == 8 ? palette.data() : nullptr), 1);
        const std::string info = dir.File("info.txt");
        ASSERT_EQ(std::system(("tiffinfo -c '" + out + "' > '" + info + "' 2>&1").c_str()), 0);
        const std::string text = ReadFileBytes(info);
        EXPECT_NE(text.find("PackBits"), std::string::npos) << text;
        const char* photometric = bpp == 32 ? "RGB color" : bpp == 8 ? "palette color" : "min-is-black";
        EXPECT_NE(text.find(photometric), std::string::npos) << text;
        if (bpp == 8) {
            char entry[64];
            std::snprintf(entry, sizeof(entry), "   1: %5u %5u %5u", ((palette[1] >> 16) & 0xFF) * 256,
                          ((palette[1] >> 8) & 0xFF) * 256, (palette[1] & 0xFF) * 256);
            EXPECT_NE(text.find(entry), std::string::npos) << text;
        }
        ForgetMainImage();
        ASSERT_EQ(ReadBackgroundTiff(out.c_str()), 1);
        EXPECT_EQ(g_MainImage.width, r.width);
        ASSERT_EQ(g_MainImage.stride, r.stride);
        const auto* back = static_cast<const uint8_t*>(GlobalLock(g_MainImageBits));
        for (int y = 0; y < r.height; ++y) {
            const int rowBytes = bpp == 1 ? (r.width + 7) / 8 : r.width * (bpp / 8);
            EXPECT_EQ(std::memcmp(back + size_t(y) * r.stride, &rows[size_t(y) * r.stride], rowBytes), 0) << y;
        }
        GlobalUnlock(g_MainImageBits);
        if (bpp == 8) EXPECT_EQ(std::memcmp(g_MainImagePalette, palette.data(), 1024), 0);
    }
}

TEST_F(ImageFiles, SavedBmpAndFramePicturesReadBack)
{
    ASSERT_TRUE(PythonModules({"PIL"}));
    auto pillowSays = [&](const std::string& path) {
        const std::string out = dir.File("pil.txt");
        const std::string cmd = std::string(SYSTEM_PYTHON) + " -c \"from PIL import Image; im = Image.open('" + path +
                                "'); print(im.size[0], im.size[1], *im.convert('RGB').getpixel((1, 2)))\" > '" + out + "'";
        return std::system(cmd.c_str()) == 0 ? ReadFileBytes(out) : std::string("failed");
    };
    for (const char* name : {"bmp1.bmp", "png8_palette.png", "png24.png"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(ReadBackgroundImageFile(TestDataPath("background", name).c_str()), 1);
        const std::string out = dir.File("saved.bmp");
        ASSERT_EQ(SaveBackgroundBmp(out.c_str()), 1);
        const Pix pix = LoadPix(TestDataPath("background", name) + ".pix");
        if (pix.mode != "1" && pix.mode != "P") {
            char expected[64];
            std::snprintf(expected, sizeof(expected), "%d %d %d %d %d\n", pix.w, pix.h, pix.rows[2][3], pix.rows[2][4], pix.rows[2][5]);
            EXPECT_EQ(pillowSays(out), expected);
        }
        ForgetMainImage();
        ASSERT_EQ(ReadBackgroundBmp(out.c_str()), 1);
        ExpectStoreMatches(pix);
    }

    // The view: a 21 x 9 target with a gradient, saved as BMP and as JPEG.
    ASSERT_EQ(CreateRenderTarget(21, 9, &g_RenderTarget), TARGET_OK);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 21; ++x) g_RenderTarget.pixels[y * g_RenderTarget.stride + x] = (x * 12u << 16) | (y * 25u << 8) | 200u;
    const std::string bmp = dir.File("view.bmp"), jpg = dir.File("view.jpg");
    ASSERT_EQ(SaveFrameBmp(bmp.c_str()), 1);
    ASSERT_EQ(SaveFrameJpeg(jpg.c_str(), 100), 1);
    EXPECT_EQ(pillowSays(bmp), "21 9 12 50 200\n");
    EXPECT_EQ(pillowSays(jpg).substr(0, 5), "21 9 ");
    int32_t w = 0, h = 0;
    ASSERT_EQ(ReadBackgroundJpeg(jpg.c_str(), &w, &h), JPEG_READ);
    EXPECT_EQ(w, 21);
    EXPECT_EQ(h, 9);
    EXPECT_EQ(g_MainImage.is8Bit, 0);
    ASSERT_EQ(ReadBackgroundBmp(bmp.c_str()), 1);
    const auto* p = static_cast<const uint8_t*>(GlobalLock(g_MainImageBits));
    EXPECT_EQ(p[(9 - 1 - 2) * g_MainImage.stride + 4 * 1 + 1], 50);   // (1, 2) from the top: green 2 * 25
    GlobalUnlock(g_MainImageBits);

    // A disk that fills part way through leaves an earlier file of the name as it was.
    const std::string tiffRows(size_t(g_RenderTarget.stride) * 4 * 9, '\x40');
    struct Case {
        const char* name;
        int (*save)(const char* path, const std::string& rows);
    } cases[] = {
        {"image.bmp", [](const char* path, const std::string&) { return SaveBackgroundBmp(path); }},
        {"image.tif", [](const char* path, const std::string& rows) {
             return WriteTiffImage(path, reinterpret_cast<const uint8_t*>(rows.data()), 21, 9,
                                   g_RenderTarget.stride * 4, 32, nullptr);
         }},
        {"frame.bmp", [](const char* path, const std::string&) { return SaveFrameBmp(path); }},
        {"frame.jpg", [](const char* path, const std::string&) { return SaveFrameJpeg(path, 100); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        ASSERT_TRUE(WriteFileBytes(path, "the earlier picture"));
        SimulateDiskFullAfterBytes(60);
        EXPECT_EQ(c.save(path.c_str(), tiffRows), 0);
        SimulateDiskFull(false);
        EXPECT_EQ(ReadFileBytes(path), "the earlier picture");
    }
    ReleaseRenderTarget(&g_RenderTarget);

    // A failed write leaves no file behind.
    const std::string blocked = dir.File("no/such/folder/x.bmp");
    EXPECT_EQ(SaveBackgroundBmp(blocked.c_str()), 0);
    ASSERT_FALSE(ui.MessageBoxes().empty());
    EXPECT_EQ(ui.MessageBoxes().back().text, "Failed in OpenFile!");
}

// A BMP keeps its file's size in 32 bits, a classic TIFF its offsets: a
// picture of more than 4 GB was written with that size wrapped round (a 100,000 x 14,400 picture as some
// 30 MB), a file other programs refuse or read cut short, and the save said
// done. Such a picture is now refused before anything is written, naming the
// limit, and a file of that name stays as it was. The disk fills after a
// megabyte, so that no gigabytes are written whatever the writer does.
TEST_F(ImageFiles, ABmpPastFourGigabytesIsRefused)
{
    constexpr int32_t WIDTH = 100000, HEIGHT = 14400;   // 300,000 bytes a row
    std::vector<uint32_t> row(WIDTH, 0x00406080u);
    const stFramePixels picture{row.data(), WIDTH, HEIGHT, 0};   // every row the same
    g_MainImage.source = 1;
    g_MainImage.width = WIDTH;
    g_MainImage.height = HEIGHT;
    g_MainImage.stride = 0;
    g_MainImage.is1Bit = g_MainImage.is8Bit = 0;
    g_MainImageBits = GlobalAlloc(GHND, size_t(WIDTH) * 4);
    ASSERT_NE(g_MainImageBits, nullptr);
    struct Case {
        const char* name;
        std::function<int(const char*)> save;
    } cases[] = {
        {"frame.bmp", [&](const char* path) { return SaveFramePixelsBmp(path, picture); }},
        {"image.bmp", [](const char* path) { return SaveBackgroundBmp(path); }},
        // A classic TIFF's offsets are 32 bits too: its export said only that the
        // write failed, after compressing and writing up to the failure.
        {"image.tif", [](const char* path) { return WriteMainImageTo(path); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        ASSERT_TRUE(WriteFileBytes(path, "the earlier picture"));
        ui.ClearMessageBoxes();
        SimulateDiskFullAfterBytes(1 << 20);
        EXPECT_EQ(c.save(path.c_str()), 0);
        SimulateDiskFull(false);
        EXPECT_EQ(ReadFileBytes(path), "the earlier picture");
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_NE(ui.MessageBoxes()[0].text.find("4 GB"), std::string::npos) << ui.MessageBoxes()[0].text;
        EXPECT_NE(ui.MessageBoxes()[0].text.find("4294967295"), std::string::npos) << ui.MessageBoxes()[0].text;
    }
    ForgetMainImage();
}

namespace {

// The main image as a sweep sees it: its size and kind, its pixels row by row
// and, for an 8-bit image, its palette.
reader_mutations::Loaded MainImageRead()
{
    reader_mutations::Loaded r;
    r.kind = reader_mutations::Loaded::WHOLE;
    const stBackImage& m = g_MainImage;
    r.values = {double(m.width), double(m.height), double(m.is1Bit), double(m.is8Bit)};
    const int rowBytes = m.is1Bit ? (m.width + 7) / 8 : m.is8Bit ? m.width : 4 * m.width;
    const auto* p = static_cast<const uint8_t*>(GlobalLock(g_MainImageBits));
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < rowBytes; ++x) r.values.push_back(p[size_t(y) * m.stride + x]);
    GlobalUnlock(g_MainImageBits);
    if (m.is8Bit)
        for (int i = 0; i < 256; ++i) r.values.push_back(g_MainImagePalette[i]);
    return r;
}

// The bytes written to path and read by read into the main image.
reader_mutations::Reader MainImageReader(const std::string& path, int (*read)(const char*))
{
    return [path, read](const std::string& bytes) {
        ForgetMainImage();
        WriteFileBytes(path, bytes);
        if (read(path.c_str()) != 1) return reader_mutations::Refused(0);
        return MainImageRead();
    };
}

} // namespace

// The BMP reader swept over files one slip away from a good one
// (tests/support/ReaderMutations.h): the offset of the pixels, the header size
// and the colour count made larger than the file or negative, the file cut
// before and inside each: refused, or read as exactly the pixels the file
// holds.
TEST_F(ImageFiles, BmpMutationSweep)
{
    for (const char* name : {"bmp1.bmp", "bmp8.bmp", "bmp4.bmp", "bmp24.bmp"}) {
        SCOPED_TRACE(name);
        const std::string good = ReadFileBytes(TestDataPath("background", name));
        std::vector<reader_mutations::BinaryField> fields;
        // A width or height changed within the rows the file has is an image
        // the file holds: those two fields are not changed.
        for (size_t at : {10, 14, 46}) fields.push_back({at, reader_mutations::BinaryField::COUNT});
        const reader_mutations::Reader read = MainImageReader(dir.File("in.bmp"), ReadBackgroundBmp);
        EXPECT_EQ(reader_mutations::BinarySweep({name, good, fields, read}), "");
    }
}

// A two-colour BMP names its colours in its palette: one whose first colour is
// white and second black, its pixel bits flipped, is the same picture and lands
// in the store as the usual one does (a set bit is white, as a TIFF's is).
TEST_F(ImageFiles, TwoColourBmpWithItsPaletteTheOtherWayRound)
{
    std::string bmp = ReadFileBytes(TestDataPath("background", "bmp1.bmp"));
    ASSERT_EQ(bmp.substr(54, 8), std::string("\0\0\0\0\xFF\xFF\xFF\0", 8));
    bmp.replace(54, 8, std::string("\xFF\xFF\xFF\0\0\0\0\0", 8));
    for (size_t i = 62; i < bmp.size(); ++i) bmp[i] = char(~uint8_t(bmp[i]));
    const std::string path = dir.File("white-black.bmp");
    ASSERT_TRUE(WriteFileBytes(path, bmp));
    ASSERT_EQ(ReadBackgroundBmp(path.c_str()), 1);
    ExpectStoreMatches(LoadPix(TestDataPath("background", "bmp1.bmp") + ".pix"));
}

namespace {

void PutLe16(std::string& b, uint16_t v) { b.append(reinterpret_cast<const char*>(&v), 2); }
void PutLe32(std::string& b, uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); }

} // namespace

// The TIFF reader swept as the BMP one: a grey image of 4 x 2 in one strip,
// each entry's count, the strip's offset, its byte count and its rows changed,
// the file cut before and inside each.
TEST_F(ImageFiles, TiffMutationSweep)
{
    struct Entry {
        uint16_t tag, type;
        uint32_t value;
    };
    constexpr uint16_t SHORT = 3, LONG = 4;
    constexpr uint32_t DATA_AT = 8 + 2 + 9 * 12 + 4;
    const Entry entries[] = {{256, LONG, 4},   {257, LONG, 2},       {258, SHORT, 8}, {259, SHORT, 1}, {262, SHORT, 1},
                             {273, LONG, DATA_AT}, {277, SHORT, 1}, {278, LONG, 2},  {279, LONG, 8}};
    std::string good = "II";
    PutLe16(good, 42);
    PutLe32(good, 8);
    PutLe16(good, 9);
    std::vector<reader_mutations::BinaryField> fields;
    for (const Entry& e : entries) {
        PutLe16(good, e.tag);
        PutLe16(good, e.type);
        fields.push_back({good.size(), reader_mutations::BinaryField::COUNT});   // the entry's count
        PutLe32(good, 1);
        // The strip's place, its length and its rows; a width or height within
        // the strip is an image the file holds (not changed).
        if (e.tag == 273) fields.push_back({good.size(), reader_mutations::BinaryField::INDEX});
        if (e.tag == 278 || e.tag == 279) fields.push_back({good.size(), reader_mutations::BinaryField::COUNT});
        if (e.type == SHORT) {
            PutLe16(good, static_cast<uint16_t>(e.value));
            PutLe16(good, 0);
        } else {
            PutLe32(good, e.value);
        }
    }
    PutLe32(good, 0);
    ASSERT_EQ(good.size(), DATA_AT);
    good += std::string("\x00\x40\x80\xFF\x10\x20\x30\x40", 8);
    const reader_mutations::Reader read = MainImageReader(dir.File("in.tif"), ReadBackgroundTiff);
    EXPECT_EQ(reader_mutations::BinarySweep({"grey TIFF", good, fields, read}), "");
}
