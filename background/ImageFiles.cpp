// BMP, TIFF, PNG and JPEG readers into the main image's working copy and the
// writers of the main image and the rendered view. The codecs are libtiff,
// libpng and libjpeg; this file turns their top-down scanlines into the
// store's bottom-up rows and back.

#include "ImageFiles.h"

#include "BackImage.h"
#include "app/Report.h"
#include "app/ShellState.h"
#include "platform/base/CString.h"
#include "platform/base/WinConst.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/Fs.h"
#include "platform/fs/SaveSet.h"
#include "platform/kernel/GlobalMemory.h"

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// With sides up to 1,048,576 pixels a 32-bit row takes at most 4 MiB, so the stride fits an
// int32_t and the products in AllocImage cannot overflow 64 bits.
constexpr int32_t MAX_IMAGE_SIDE = 1 << 20;                  // pixels
constexpr uint64_t MAX_IMAGE_BYTES = uint64_t{1} << 34;      // 16 GiB of pixel block
constexpr size_t PALETTE_BYTES = 1024;
constexpr uint16_t MAX_SAMPLES = 16;                         // per pixel, alpha and extra samples included
constexpr uint64_t MAX_TILE_BYTES = uint64_t{1} << 28;
constexpr size_t BLOCK_SPARE = 2048;                         // palette and slack behind the spare row
constexpr const char* MSG_ERROR_CAPTION = "Error";

// One reason shared by the readers: cleared when a read starts, set through Refuse and fetched
// with LastImageFileProblem. An empty text after a failed read means that no particular reason was
// noted.
std::string g_problem;

void Refuse(const char* text) { g_problem = text; }

// Builds 0x00RRGGBB. In little-endian memory that is blue, green, red, 0, the byte order of the
// 32-bit store pixels, so an entry can be copied into a pixel as it is: Bgr(255, 128, 0) is
// 0xFF8000, stored as 00 80 FF 00.
uint32_t Bgr(uint8_t r, uint8_t g, uint8_t b) { return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b; }

void GreyRamp(uint32_t* palette)
{
    for (uint32_t i = 0; i < 256; ++i) palette[i] = Bgr(i, i, i);
}

// A pixel block being filled; freed unless committed.
struct NewImage {
    // Owned and kept locked from AllocImage until CommitImage, which sets it to null when the main
    // image takes the block over.
    HGLOBAL bits = nullptr;
    uint8_t* p = nullptr;
    int32_t width = 0, height = 0, stride = 0, bpp = 0;
    uint32_t palette[256] = {};
    bool hasPalette = false;
    NewImage() = default;
    NewImage(const NewImage&) = delete;
    NewImage& operator=(const NewImage&) = delete;
    // Lets a reader return at any point after AllocImage without cleaning up. After a commit bits
    // is null and nothing is freed.
    ~NewImage()
    {
        if (bits) {
            GlobalUnlock(bits);
            GlobalFree(bits);
        }
    }
    // Store row 0 is the bottom line of the picture. The cast makes the offset 64 bits wide where
    // size_t is, so large images do not overflow an int.
    uint8_t* Row(int32_t storeRow) { return p + static_cast<size_t>(storeRow) * stride; }
    // Top-down file row i in the store.
    uint8_t* FileRow(int32_t i) { return Row(height - 1 - i); }
};

// Checks the size (overflow-safe) and allocates a zero-filled block with one spare row and room for a palette.
bool AllocImage(NewImage* img, int64_t width, int64_t height, int bpp)
{
    if (width <= 0 || height <= 0 || width > MAX_IMAGE_SIDE || height > MAX_IMAGE_SIDE) {
        Refuse("画像の大きさが扱える範囲にありません");
        return false;
    }
    // Rows are padded to four bytes. An image 5 wide and 3 high at 8 bits has rowBytes 5 and
    // stride 8, so the block takes 8 * 4 + 2048 = 2080 bytes. At 1 bit a width of 10 needs 2 bytes
    // and also gets a padded stride of 4.
    const uint64_t rowBytes = bpp == 1 ? (uint64_t(width) + 7) / 8 : uint64_t(width) * (bpp / 8);
    const uint64_t stride = (rowBytes + 3) / 4 * 4;
    const uint64_t total = stride * (uint64_t(height) + 1) + BLOCK_SPARE;
    if (total > MAX_IMAGE_BYTES || total > SIZE_MAX) {
        Refuse("画像が大きすぎます");
        return false;
    }
    // GHND returns zeroed memory. The readers rely on it: row padding and the fourth byte of TIFF
    // colour pixels are not written later and stay 0.
    img->bits = GlobalAlloc(GHND, static_cast<SIZE_T>(total));
    if (!img->bits) {
        Refuse("画像を読み込むメモリがありません");
        return false;
    }
    img->p = static_cast<uint8_t*>(GlobalLock(img->bits));
    img->width = static_cast<int32_t>(width);
    img->height = static_cast<int32_t>(height);
    img->stride = static_cast<int32_t>(stride);
    img->bpp = bpp;
    return img->p != nullptr;
}

// A slot can hold the same handle as the main image, as when SaveMainBackgroundImage puts it in
// slot 0. Freeing that block would leave the slot with a dead handle.
bool HeldBySlot(HGLOBAL h)
{
    for (HGLOBAL s : g_BackImageBits)
        if (s == h) return true;
    return false;
}

// The new block becomes the main image's; the previous block is freed unless a slot keeps it.
void CommitImage(NewImage* img, bool is1Bit, bool is8Bit)
{
    stBackImage& r = g_MainImage;
    r.width = img->width;
    r.height = img->height;
    r.stride = img->stride;
    r.is1Bit = is1Bit ? 1 : 0;
    r.is8Bit = is8Bit ? 1 : 0;
    // An offset of 0 says that the block carries no palette; it is replaced below for an 8-bit
    // image that has one.
    r.paletteOffset = 0;
    if (img->hasPalette) {
        std::memcpy(g_MainImagePalette, img->palette, PALETTE_BYTES);
        if (is8Bit) {
            // The palette sits behind the spare row. For the 8-bit image of 5 x 3 with stride 8
            // that is byte 32, followed by 1024 bytes that fit in BLOCK_SPARE.
            r.paletteOffset = img->stride * (img->height + 1);
            std::memcpy(img->p + r.paletteOffset, img->palette, PALETTE_BYTES);
        }
    }
    r.source = 1;
    r.overlayMode = 1;   // a new image overwrites what lies under it
    // Releases the lock taken in AllocImage. From here on users lock the block themselves, as the
    // writers do.
    GlobalUnlock(img->bits);
    if (g_MainImageBits && !HeldBySlot(g_MainImageBits)) GlobalFree(g_MainImageBits);
    g_MainImageBits = img->bits;
    // Ownership has passed to g_MainImageBits; without this the destructor of NewImage would free
    // the main image's pixels.
    img->bits = nullptr;
}

// Byte x of a row of packed samples of `bits` bits (1, 2, 4 or 8), sample i.
inline uint32_t PackedSample(const uint8_t* row, int32_t i, int bits)
{
    if (bits == 8) return row[i];
    const int64_t bit = int64_t{i} * bits;
    // The first sample lies in the highest bits of a byte. With 4 bits, sample 3 starts at bit 12:
    // byte 1, shift 8 - 4 - 4 = 0, mask 15, which is the low half of that byte.
    return (row[bit >> 3] >> (8 - bits - (bit & 7))) & ((1u << bits) - 1);
}

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// The bytes are put together one by one, so neither alignment nor the byte order of the machine
// matters. The top byte is made unsigned first because shifting it as an int could reach the sign
// bit.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
void Put16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
void Put32(uint8_t* p, uint32_t v) { Put16(p, v); Put16(p + 2, v >> 16); }

// Serves only to tell which of two colours is darker. The result is not limited to 255; white
// gives 306.
double Brightness(uint32_t bgr)
{
    return 0.6 * ((bgr >> 8) & 0xFF) + 0.3 * ((bgr >> 16) & 0xFF) + 0.3 * (bgr & 0xFF);
}

// Puts the stream back where it was, so it can be called in the middle of a read. A negative
// result means the size could not be found.
int64_t FileBytes(FILE* fp)
{
    const long at = std::ftell(fp);
    if (std::fseek(fp, 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(fp);
    std::fseek(fp, at, SEEK_SET);
    return size;
}

} // namespace

const char* LastImageFileProblem() { return g_problem.c_str(); }

// ---- BMP ------------------------------------------------------------------------------------

int ReadBmpPixels(FILE* fp)
{
    g_problem.clear();
    uint8_t head[54];
    // The 54 bytes are the 14 of the file header and the first 40 of the information header, which
    // the accepted header sizes have in common.
    if (std::fseek(fp, 0, SEEK_SET) != 0 || std::fread(head, 1, 54, fp) != 54 || head[0] != 'B' || head[1] != 'M')
        return BMP_FAILED;
    const uint32_t pixelOffset = Le32(head + 10);
    const uint32_t headerSize = Le32(head + 14);
    const int64_t width = static_cast<int32_t>(Le32(head + 18));
    // The height is signed: a negative one marks rows stored from the top down. Widening it to 64
    // bits first keeps the negation below from overflowing for the smallest 32-bit value.
    const int64_t rawHeight = static_cast<int32_t>(Le32(head + 22));
    const int bits = Le16(head + 28);
    const uint32_t compression = Le32(head + 30);
    const uint32_t colorsUsed = Le32(head + 46);
    if (compression != 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24) || headerSize < 40) {
        Refuse("圧縮された、またはこの色数のBMPは読めません");
        return BMP_FAILED;
    }
    // The information headers the format has; the palette follows the header
    // and ends before the pixels.
    if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 64 && headerSize != 108 && headerSize != 124) {
        Refuse("BMPの情報ヘッダーの長さが正しくありません");
        return BMP_FAILED;
    }
    // A count of 0 stands for the full table, and a larger count is cut to what the pixel bits can
    // address. A 4-bit file gets 16 entries both for 0 and for 300; a 24-bit file gets none.
    uint32_t paletteEntries = bits <= 8 ? std::min<uint32_t>(colorsUsed ? colorsUsed : (1u << bits), 1u << bits) : 0;
    // For an 8-bit file with a 40-byte header and 256 colours the pixels may start no earlier than
    // 14 + 40 + 1024 = 1078.
    const bool paletteFits = uint64_t{14} + headerSize + uint64_t{4} * paletteEntries <= pixelOffset;
    if (bits == 1 && !paletteFits) paletteEntries = 0;   // a two-colour image without its colours: black and white
    if (!paletteFits && bits > 1) {
        Refuse("BMPのカラーパレットが画素データに重なっています");
        return BMP_FAILED;
    }
    const int64_t height = rawHeight < 0 ? -rawHeight : rawHeight;
    if (width <= 0 || height <= 0 || width > MAX_IMAGE_SIDE || height > MAX_IMAGE_SIDE) {
        Refuse("画像の大きさが扱える範囲にありません");
        return BMP_FAILED;
    }
    // The rows must be in the file before anything is allocated for them.
    const uint64_t fileRow = (uint64_t(width) * bits + 31) / 32 * 4;
    const int64_t size = FileBytes(fp);
    // File rows are padded to four bytes as well: 5 pixels of 24 bits take 16 bytes. Two such rows
    // starting at offset 54 therefore need a file of at least 86 bytes.
    if (size < 0 || uint64_t(pixelOffset) + fileRow * uint64_t(height) > uint64_t(size)) {
        Refuse("ファイルが途中で切れています");
        return BMP_FAILED;
    }
    // Whether 4-bit and 8-bit images keep their indexes is the caller's choice through
    // keepPalette. If kept, both are stored with one byte per pixel; otherwise each index is
    // replaced by its colour in a 32-bit pixel.
    const bool keep = g_MainImage.keepPalette != 0;
    const int storeBpp = bits == 1 ? 1 : (bits <= 8 && keep) ? 8 : 32;
    NewImage img;
    if (!AllocImage(&img, width, height, storeBpp)) return BMP_FAILED;
    // Starts out all zero, so a pixel whose index lies beyond the entries of the file comes out
    // black instead of reading stray memory.
    uint32_t palette[256] = {};
    if (paletteEntries > 0) {
        // No more entries than the bits of a pixel can name.
        const uint32_t entries = paletteEntries;
        std::vector<uint8_t> pal(size_t(entries) * 4);
        if (std::fseek(fp, long(14 + headerSize), SEEK_SET) != 0 || std::fread(pal.data(), 1, pal.size(), fp) != pal.size())
            return BMP_FAILED;
        // The file keeps each entry as blue, green, red and a reserved byte, which is dropped.
        for (uint32_t i = 0; i < entries; ++i) palette[i] = Bgr(pal[4 * i + 2], pal[4 * i + 1], pal[4 * i]);
        if (bits > 1) {
            std::memcpy(img.palette, palette, PALETTE_BYTES);
            img.hasPalette = true;
        }
    }
    // A two-colour image is kept with a set bit white: one whose second colour
    // is the darker has its bits flipped.
    const bool invert = bits == 1 && paletteEntries == 2 && Brightness(palette[1]) < Brightness(palette[0]);
    std::vector<uint8_t> row(fileRow);
    if (std::fseek(fp, long(pixelOffset), SEEK_SET) != 0) return BMP_FAILED;
    for (int64_t i = 0; i < height; ++i) {
        if (std::fread(row.data(), 1, row.size(), fp) != row.size()) return BMP_FAILED;
        // Bottom-up files already have the order of the store. In a top-down file of height 3 the
        // first row read goes to store row 2.
        uint8_t* out = img.Row(int32_t(rawHeight < 0 ? height - 1 - i : i));
        if (bits == 1) {
            std::memcpy(out, row.data(), std::min<size_t>(row.size(), size_t(img.stride)));
            if (invert)
                for (size_t b = 0; b < std::min<size_t>(row.size(), size_t(img.stride)); ++b) out[b] = uint8_t(~out[b]);
        } else if (bits == 24) {
            for (int64_t x = 0; x < width; ++x) {
                // The file's blue, green, red order is also that of the store, so the three bytes
                // are copied together and only the fourth is added.
                std::memcpy(out + 4 * x, row.data() + 3 * x, 3);
                out[4 * x + 3] = 0;
            }
        } else {
            for (int64_t x = 0; x < width; ++x) {
                const uint32_t index = PackedSample(row.data(), int32_t(x), bits);
                if (storeBpp == 8) out[x] = uint8_t(index);
                else std::memcpy(out + 4 * x, &palette[index], 4);
            }
        }
    }
    CommitImage(&img, bits == 1, storeBpp == 8);
    return BMP_READ;
}

int ReadBackgroundBmp(const char* path)
{
    // Set before the read because ReadBmpPixels takes its storage format from it: read this way,
    // 4-bit and 8-bit files arrive as 8-bit indexes.
    g_MainImage.keepPalette = 1;
    FILE* fp = kfopen(path, "rb");
    if (!fp) return 0;
    int r = BMP_FAILED;
    // An allocation failure is caught here so that the stream is still closed; the unfinished
    // pixel block is freed as the stack unwinds.
    try {
        r = ReadBmpPixels(fp);
    } catch (const std::bad_alloc&) {
        Refuse("画像を読み込むメモリがありません");
    }
    std::fclose(fp);
    if (r != BMP_READ) return 0;
    g_MainImage.placeState = BACK_IMAGE_UNPLACED;
    return 1;
}

// ---- TIFF -----------------------------------------------------------------------------------

namespace {

// The libtiff handlers are global to the process, so they are put back when the scope ends.
// Declare it before the TIFF handle: destructors run in reverse order, and closing the file then
// still happens in silence.
struct TiffQuiet {
    TIFFErrorHandler error = TIFFSetErrorHandler(nullptr);
    TIFFErrorHandler warning = TIFFSetWarningHandler(nullptr);
    ~TiffQuiet()
    {
        TIFFSetErrorHandler(error);
        TIFFSetWarningHandler(warning);
    }
};

// libtiff over a stream of the file layer (whose write streams have no descriptor).
tmsize_t TiffRead(thandle_t h, void* buf, tmsize_t n) { return tmsize_t(std::fread(buf, 1, size_t(n), static_cast<FILE*>(h))); }
tmsize_t TiffWrite(thandle_t h, void* buf, tmsize_t n) { return tmsize_t(std::fwrite(buf, 1, size_t(n), static_cast<FILE*>(h))); }
// libtiff expects the new position back and an all-ones value on failure. The stream call returns
// just 0 or an error, so the position is asked for separately.
toff_t TiffSeek(thandle_t h, toff_t off, int whence)
{
    FILE* fp = static_cast<FILE*>(h);
    if (fseeko(fp, off_t(off), whence) != 0) return toff_t(-1);
    return toff_t(ftello(fp));
}
// Closing is left to the owner of the stream, TiffFile or OutFile. Closing it here as well would
// close the same FILE twice.
int TiffCloseStream(thandle_t) { return 0; }
// Measures by seeking to the end and then returns to the old position, since libtiff may be in the
// middle of reading or writing.
toff_t TiffSize(thandle_t h)
{
    FILE* fp = static_cast<FILE*>(h);
    const off_t at = ftello(fp);
    fseeko(fp, 0, SEEK_END);
    const off_t size = ftello(fp);
    fseeko(fp, at, SEEK_SET);
    return toff_t(size);
}
// A result of 0 says that the file cannot be mapped, and libtiff then goes through TiffRead.
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}

TIFF* OpenTiffStream(FILE* fp, const char* mode)
{
    return TIFFClientOpen("image", mode, fp, TiffRead, TiffWrite, TiffSeek, TiffCloseStream, TiffSize, TiffMap, TiffUnmap);
}

// Holds the stream together with the libtiff handle over it. A null tif covers both a file that
// did not open and one that libtiff does not accept.
struct TiffFile {
    FILE* fp = nullptr;
    TIFF* tif = nullptr;
    explicit TiffFile(const char* path) : fp(kfopen(path, "rb"))
    {
        if (fp) tif = OpenTiffStream(fp, "r");
    }
    ~TiffFile()
    {
        // The handle goes first, because libtiff may still use the stream while closing.
        if (tif) TIFFClose(tif);
        if (fp) std::fclose(fp);
    }
};

struct TiffLayout {
    uint32_t width = 0, height = 0;
    uint16_t photometric = 0, bits = 0, samples = 0, planar = 0, format = SAMPLEFORMAT_UINT;
    bool hasPhotometric = false;
};

// Tags that are absent take the defaults of the format where it has one. The photometric tag has
// none, so its presence is recorded; a missing width or height stays 0 and is refused by
// AllocImage.
void ReadLayout(TIFF* tif, TiffLayout* t)
{
    t->hasPhotometric = TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &t->photometric) == 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &t->bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &t->samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &t->planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &t->format);
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &t->width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &t->height);
}

int KindOf(const TiffLayout& t)
{
    if (!t.hasPhotometric) return TIFF_KIND_NONE;
    // Tested before the photometric switch, so a one-bit single-sample image is bilevel even when
    // it carries a colour map. ReadTiffImage then uses that map to decide whether to flip the
    // bits.
    if (t.bits == 1 && t.samples == 1 && t.planar == PLANARCONFIG_CONTIG) return TIFF_KIND_BILEVEL;
    switch (t.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK: return TIFF_KIND_GREY;
    case PHOTOMETRIC_RGB: return TIFF_KIND_RGB;
    case PHOTOMETRIC_PALETTE: return TIFF_KIND_PALETTE;
    default: return TIFF_KIND_NONE;
    }
}

// Calls put(fileRow, sample, bytes) for every scanline (and every plane of a
// separate-plane file); tiled files of 8-bit contiguous samples tile by tile.
template <typename Put>
bool ForEachTiffRow(TIFF* tif, const TiffLayout& t, Put put)
{
    if (TIFFIsTiled(tif)) {
        // Tiles with other sample sizes or separate planes are refused, because the copying below
        // counts one byte per sample.
        if (t.planar != PLANARCONFIG_CONTIG || t.bits != 8) return false;
        uint32_t tw = 0, th = 0;
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
        const tmsize_t tileBytes = TIFFTileSize(tif);
        // The sizes come from the file and are checked before anything is allocated for them: a
        // tile may take up to 256 MiB and a band of tiles up to 1 GiB.
        if (tw == 0 || th == 0 || tileBytes <= 0 || uint64_t(tileBytes) > MAX_TILE_BYTES ||
            uint64_t(t.width) * t.samples * th > 4 * MAX_TILE_BYTES)
            return false;
        const size_t pixelBytes = t.samples;
        std::vector<uint8_t> tile(static_cast<size_t>(tileBytes));
        // One row of tiles is gathered across the full width, so put receives whole picture rows
        // just as it does from a file with scanlines.
        std::vector<uint8_t> band(size_t(t.width) * pixelBytes * th);
        for (uint32_t y0 = 0; y0 < t.height; y0 += th) {
            for (uint32_t x0 = 0; x0 < t.width; x0 += tw) {
                if (TIFFReadTile(tif, tile.data(), x0, y0, 0, 0) < 0) return false;
                // Tiles at the right edge reach past the picture. With a width of 300 and tiles of
                // 256 the second starts at 256 and gives 44 columns, while its own rows are still
                // 256 pixels apart.
                const uint32_t cols = std::min(tw, t.width - x0);
                for (uint32_t r = 0; r < th && y0 + r < t.height; ++r)
                    std::memcpy(&band[(size_t(r) * t.width + x0) * pixelBytes], &tile[size_t(r) * tw * pixelBytes],
                                cols * pixelBytes);
            }
            for (uint32_t r = 0; r < th && y0 + r < t.height; ++r)
                put(y0 + r, 0, &band[size_t(r) * t.width * pixelBytes]);
        }
        return true;
    }
    const tmsize_t lineBytes = TIFFScanlineSize(tif);
    if (lineBytes <= 0) return false;
    std::vector<uint8_t> line(static_cast<size_t>(lineBytes));
    // For separate planes the whole picture is passed once per sample, so put sees each row number
    // t.samples times. Rows are read in rising order within a plane, as compressed data requires.
    const uint16_t planes = t.planar == PLANARCONFIG_SEPARATE ? t.samples : 1;
    for (uint16_t s = 0; s < planes; ++s)
        for (uint32_t y = 0; y < t.height; ++y) {
            if (TIFFReadScanline(tif, line.data(), y, s) < 0) return false;
            put(y, s, line.data());
        }
    return true;
}

} // namespace

void TiffImageInfo(const char* path, int32_t* width, int32_t* height, int32_t* kind)
{
    // If the file cannot be opened, kind reports none and width and height are left unset, so a
    // caller must look at kind first.
    TiffQuiet quiet;
    *kind = TIFF_KIND_NONE;
    TiffFile f(path);
    if (!f.tif) return;
    TiffLayout t;
    ReadLayout(f.tif, &t);
    *width = int32_t(t.width);
    *height = int32_t(t.height);
    *kind = KindOf(t);
}

namespace {

int ReadTiffImage(const char* path)
{
    TiffQuiet quiet;
    TiffFile f(path);
    if (!f.tif) return 0;
    TiffLayout t;
    ReadLayout(f.tif, &t);
    const int kind = KindOf(t);
    if (kind == TIFF_KIND_NONE) {
        Refuse("この種類のTIFFは読めません");
        return 0;
    }
    NewImage img;
    // Grey and palette images of any accepted depth are stored with one byte per pixel, and RGB
    // images with four.
    const int bpp = kind == TIFF_KIND_BILEVEL ? 1 : kind == TIFF_KIND_RGB ? 32 : 8;
    const bool floatGrey = kind == TIFF_KIND_GREY && t.format == SAMPLEFORMAT_IEEEFP && t.bits == 32;
    // Accepts grey and palette images with a single sample, RGB with at least three, and grey
    // values in 32-bit floating point. Later code relies on this: the unpacking handles just these
    // bit depths, and palette indexes stay below 256.
    if (t.samples == 0 || t.samples > MAX_SAMPLES || (kind != TIFF_KIND_RGB && t.samples != 1 && kind != TIFF_KIND_BILEVEL) ||
        (kind == TIFF_KIND_RGB && (t.samples < 3 || (t.bits != 1 && t.bits != 2 && t.bits != 4 && t.bits != 8 && t.bits != 16))) ||
        (kind == TIFF_KIND_PALETTE && t.bits > 8) ||
        (kind == TIFF_KIND_GREY && !floatGrey && t.bits != 1 && t.bits != 2 && t.bits != 4 && t.bits != 8 && t.bits != 16)) {
        Refuse("この種類のTIFFは読めません");
        return 0;
    }
    if (!AllocImage(&img, t.width, t.height, bpp)) return 0;
    bool invert = false;
    if (kind == TIFF_KIND_PALETTE || (kind == TIFF_KIND_BILEVEL && t.photometric == PHOTOMETRIC_PALETTE)) {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (!TIFFGetField(f.tif, TIFFTAG_COLORMAP, &red, &green, &blue) || t.bits > 8) return 0;
        const uint32_t entries = 1u << t.bits;
        // Colour map entries have 16 bits per component and the upper byte is kept, so 0xFFFF
        // becomes 255. The three arrays belong to libtiff and last as long as the open file.
        for (uint32_t i = 0; i < entries; ++i)
            img.palette[i] = Bgr(uint8_t(red[i] >> 8), uint8_t(green[i] >> 8), uint8_t(blue[i] >> 8));
        img.hasPalette = kind == TIFF_KIND_PALETTE;
        if (kind == TIFF_KIND_BILEVEL) invert = Brightness(img.palette[1]) < Brightness(img.palette[0]);
    } else if (kind == TIFF_KIND_GREY) {
        GreyRamp(img.palette);
        img.hasPalette = true;
    }
    // Here a zero bit means white, the reverse of the store, where a set bit is white.
    if (kind == TIFF_KIND_BILEVEL && t.photometric == PHOTOMETRIC_MINISWHITE) invert = true;
    const uint32_t maxValue = t.bits < 16 ? (1u << t.bits) - 1 : 0xFFFF;
    const bool minIsWhite = t.photometric == PHOTOMETRIC_MINISWHITE;
    // Counts the bytes that hold pixels and not the padded stride: a scanline from libtiff can be
    // shorter than the stride, and copying more would read past its end.
    const int32_t rowBytes = (img.width + 7) / 8;
    const bool ok = ForEachTiffRow(f.tif, t, [&](uint32_t y, uint16_t plane, const uint8_t* line) {
        uint8_t* out = img.FileRow(int32_t(y));
        if (kind == TIFF_KIND_BILEVEL) {
            for (int32_t b = 0; b < rowBytes; ++b) out[b] = invert ? uint8_t(~line[b]) : line[b];
        } else if (kind == TIFF_KIND_PALETTE) {
            for (int32_t x = 0; x < img.width; ++x) out[x] = uint8_t(PackedSample(line, x, t.bits));
        } else if (floatGrey) {
            for (int32_t x = 0; x < img.width; ++x) {
                float v;
                std::memcpy(&v, line + 4 * size_t(x), 4);
                // Shows the value within its hundred, so the shades repeat every 100 units: 250
                // leaves 50 and gives 127, while -30 leaves 70 and gives 179. The clamp catches
                // values just under 100, which scale to slightly more than 255; NaN and infinity
                // become 0.
                const double g = (v - 100.0 * std::floor(v / 100.0)) * 2.559;
                out[x] = std::isfinite(g) ? uint8_t(std::clamp(g, 0.0, 255.0)) : 0;
            }
        } else if (kind == TIFF_KIND_GREY) {
            for (int32_t x = 0; x < img.width; ++x) {
                uint32_t v;
                if (t.bits == 16) {
                    uint16_t s;
                    std::memcpy(&s, line + 2 * size_t(x), 2);
                    v = s;
                } else {
                    v = PackedSample(line, x, t.bits);
                }
                if (minIsWhite) v = maxValue - v;
                // Stretches the sample to the full range: a 4-bit 5 becomes 5 * 255 / 15 = 85. If
                // the minimum is white, it is first turned into 10 and gives 170. The largest
                // product, 65535 * 255, still fits 32 bits.
                out[x] = uint8_t(v * 255 / maxValue);
            }
        } else {   // RGB: blue, green, red, 0 from contiguous pixels or one plane at a time
            // In contiguous data the step covers all samples of a pixel, so alpha and extra
            // samples are passed over. A separate plane holds one sample per pixel.
            const int perPixel = t.planar == PLANARCONFIG_SEPARATE ? 1 : t.samples;
            const int first = t.planar == PLANARCONFIG_SEPARATE ? plane : 0;
            // Planes after the third carry no colour and write nothing.
            const int count = t.planar == PLANARCONFIG_SEPARATE ? (plane < 3 ? 1 : 0) : 3;
            for (int32_t x = 0; x < img.width; ++x)
                for (int c = 0; c < count; ++c) {
                    const int64_t i = int64_t(x) * perPixel + c;
                    uint8_t v;
                    if (t.bits == 16) {
                        uint16_t s;
                        std::memcpy(&s, line + 2 * i, 2);
                        v = uint8_t(s >> 8);
                    } else {
                        // The sample moves to the top bits of the byte, so a 4-bit 15 becomes 240.
                        v = uint8_t(PackedSample(line, int32_t(i), t.bits) << (8 - t.bits));
                    }
                    // Red, sample 0, goes to byte 2 and blue, sample 2, to byte 0. With separate
                    // planes first is the plane number, so each pass fills one byte of every
                    // pixel.
                    out[4 * size_t(x) + 2 - (first + c)] = v;
                }
        }
    });
    // Up to here only img has been written, so a damaged file leaves the main image as it was.
    if (!ok) {
        Refuse("TIFFファイルが壊れています");
        return 0;
    }
    g_MainImage.keepPalette = bpp == 8 ? 1 : g_MainImage.keepPalette;
    g_MainImage.placeState = BACK_IMAGE_UNPLACED;
    CommitImage(&img, kind == TIFF_KIND_BILEVEL, bpp == 8);
    return 1;
}

} // namespace

int ReadBackgroundTiff(const char* path)
{
    g_problem.clear();
    // The row buffers are vectors that can throw; a failed allocation is turned into an ordinary
    // refusal here.
    try {
        return ReadTiffImage(path);
    } catch (const std::bad_alloc&) {
        Refuse("画像を読み込むメモリがありません");
        return 0;
    }
}

// ---- PNG ------------------------------------------------------------------------------------

namespace {

// The parts of a PNG read that hold C resources; all of it sits outside the
// function that calls setjmp, so a longjmp skips no destructor.
struct PngRead {
    FILE* fp = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_bytep> rows;
    ~PngRead()
    {
        // The info struct may be missing if its creation failed; the read struct is then destroyed
        // alone.
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (fp) std::fclose(fp);
    }
};

// 0 read; PNG_NOT_READ on a library error or a depth not handled.
int DecodePng(PngRead* s, NewImage* img, int* depthOut)
{
    // Errors inside libpng land here a second time. Locals with destructors must not be added to
    // this function; the pixel block and the row table belong to the caller's objects and are
    // released there.
    if (setjmp(png_jmpbuf(s->png))) return PNG_NOT_READ;
    png_init_io(s->png, s->fp);
    // Tells libpng that the signature has been consumed, which matches the stream position 8 that
    // ReadBackgroundPng sets.
    png_set_sig_bytes(s->png, 8);
    png_read_info(s->png, s->info);
    png_uint_32 w = 0, h = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(s->png, s->info, &w, &h, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    // Bits per pixel over all channels: 8-bit RGB gives 24 and RGBA 32. Grey with alpha at 8 bits
    // gives 16 and is refused below, as are 2-bit images.
    const int depth = bitDepth * png_get_channels(s->png, s->info);
    *depthOut = depth;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24 && depth != 32) {
        Refuse("この色数のPNGは読めません");
        return PNG_NOT_READ;
    }
    const int storeBpp = depth == 1 ? 1 : depth <= 8 ? 8 : 32;
    if (!AllocImage(img, w, h, storeBpp)) return PNG_NOT_READ;
    png_set_interlace_handling(s->png);
    png_read_update_info(s->png, s->info);
    s->rows.resize(h);
    // The pointers run from the last store row to the first, so libpng decodes the top-down file
    // straight into bottom-up order. A decoded row is never longer than its store row, which
    // leaves room to spread it afterwards.
    for (png_uint_32 i = 0; i < h; ++i) s->rows[i] = img->FileRow(int32_t(i));
    png_read_image(s->png, s->rows.data());
    png_read_end(s->png, nullptr);
    // Spread in place from the file's layout, right to left.
    for (png_uint_32 i = 0; i < h; ++i) {
        uint8_t* r = s->rows[i];
        if (depth == 4) {
            // Pixel x is read from byte x / 2, which is never to the right of where it is written,
            // so going from the right overwrites nothing still needed. An even x takes the high
            // half of the byte, so x = 5 takes the low half of byte 2.
            for (int64_t x = int64_t(w) - 1; x >= 0; --x) r[x] = (r[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
        } else if (depth == 24) {
            for (int64_t x = int64_t(w) - 1; x >= 0; --x) {
                // All three are read before anything is written, because at the left end the
                // source and target bytes overlap.
                const uint8_t red = r[3 * x], green = r[3 * x + 1], blue = r[3 * x + 2];
                r[4 * x] = blue; r[4 * x + 1] = green; r[4 * x + 2] = red; r[4 * x + 3] = 0;
            }
        } else if (depth == 32) {
            // The pixel size is already right, so red and blue just change places and the fourth
            // byte keeps what the file had.
            for (png_uint_32 x = 0; x < w; ++x) std::swap(r[4 * x], r[4 * x + 2]);
        }
    }
    if (depth <= 8) {
        if (depth == 1) {
            img->palette[0] = 0;
            img->palette[1] = 0xFFFFFF;
        } else if (depth == 8) {
            GreyRamp(img->palette);
        } else if (colorType == PNG_COLOR_TYPE_GRAY) {
            // Spreads 16 grey levels over the full range: 1 becomes 17 and 15 becomes 255.
            for (uint32_t i = 0; i < 16; ++i) img->palette[i] = Bgr(uint8_t(i * 17), uint8_t(i * 17), uint8_t(i * 17));
        }
        png_colorp pal = nullptr;
        int count = 0;
        // A palette in the file replaces the defaults set above, for as many entries as it has.
        if (png_get_PLTE(s->png, s->info, &pal, &count) == PNG_INFO_PLTE)
            for (int i = 0; i < std::min(count, 256); ++i) img->palette[i] = Bgr(pal[i].red, pal[i].green, pal[i].blue);
        img->hasPalette = true;
    }
    return 0;
}

} // namespace

int ReadBackgroundPng(const char* path, int32_t* width, int32_t* height, int32_t* is1Bit)
{
    g_problem.clear();
    PngRead s;
    s.fp = kfopen(path, "rb");
    if (!s.fp) return PNG_NOT_OPENED;
    uint8_t sig[9];
    // Asks for one byte beyond the signature, so a file that ends right after it is turned away
    // here.
    if (std::fread(sig, 1, 9, s.fp) != 9 || png_sig_cmp(sig, 0, 8) != 0) return PNG_NOT_PNG;
    std::fseek(s.fp, 8, SEEK_SET);
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!s.png) return PNG_NOT_READ;
    // Errors jump back to the setjmp in DecodePng and warnings are dropped, so libpng prints
    // nothing.
    png_set_error_fn(s.png, nullptr, [](png_structp p, png_const_charp) { png_longjmp(p, 1); },
                     [](png_structp, png_const_charp) {});
    s.info = png_create_info_struct(s.png);
    if (!s.info) return PNG_NOT_READ;
    NewImage img;
    int depth = 0;
    int decoded = PNG_NOT_READ;
    try {
        decoded = DecodePng(&s, &img, &depth);
    } catch (const std::bad_alloc&) {
        Refuse("画像を読み込むメモリがありません");
    }
    if (decoded != 0) {
        // Fills in a general reason only if AllocImage or DecodePng has not noted a more exact
        // one.
        if (g_problem.empty()) Refuse("PNGファイルが壊れています");
        return PNG_NOT_READ;
    }
    *width = img.width;
    *height = img.height;
    *is1Bit = depth == 1 ? 1 : 0;
    g_MainImage.placeState = BACK_IMAGE_UNPLACED;
    CommitImage(&img, depth == 1, depth <= 8);
    return depth <= 8 ? PNG_READ_INDEXED : PNG_READ_COLOR;
}

// ---- JPEG -----------------------------------------------------------------------------------

namespace {

struct JpegError {
    // Must stay the first member: libjpeg keeps a pointer to it, which JpegErrorExit casts back to
    // the whole JpegError to reach jump.
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

// libjpeg does not expect this handler to return, so it jumps to the setjmp of DecodeJpeg or
// EncodeJpeg. One of them must have set jump before decoding or encoding starts.
void JpegErrorExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

void JpegQuietMessage(j_common_ptr) {}

// Pillow's rounding of a * b / 255.
inline int MulDiv255(int a, int b)
{
    // Rounds without a division: 200 * 100 gives 20128 with the 128 added, then (78 + 20128) >> 8
    // = 78, where the exact quotient is 78.4. For 255 * 255 it gives 255.
    const int t = a * b + 128;
    return ((t >> 8) + t) >> 8;
}

struct JpegRead {
    FILE* fp = nullptr;
    jpeg_decompress_struct cinfo{};
    JpegError err{};
    // Set once the decompressor exists, so the destructor does not destroy one that was never
    // created.
    bool created = false;
    std::vector<uint8_t> cmykRow;
    ~JpegRead()
    {
        if (created) jpeg_destroy_decompress(&cinfo);
        if (fp) std::fclose(fp);
    }
};

int DecodeJpeg(JpegRead* s, NewImage* img)
{
    // Library errors return here by longjmp, which runs no destructors; that is why the CMYK row
    // and the pixel block live in the caller's objects.
    if (setjmp(s->err.jump)) return JPEG_LIBRARY_ERROR;
    jpeg_read_header(&s->cinfo, TRUE);
    const int comps = s->cinfo.num_components;
    const bool cmyk = s->cinfo.jpeg_color_space == JCS_CMYK || s->cinfo.jpeg_color_space == JCS_YCCK;
    // libjpeg turns YCCK into CMYK but has no step from there to RGB, so the loop below does that
    // itself.
    if (cmyk) s->cinfo.out_color_space = JCS_CMYK;
    else if (comps == 3) s->cinfo.out_color_space = JCS_RGB;
    else if (comps == 1) s->cinfo.out_color_space = JCS_GRAYSCALE;
    else {
        Refuse("この種類のJPEGは読めません");
        return JPEG_LIBRARY_ERROR;
    }
    jpeg_start_decompress(&s->cinfo);
    const bool grey = s->cinfo.output_components == 1;
    // The two failures are told apart by the word for memory in the reason that AllocImage left.
    // Changing that message means changing this search too.
    if (!AllocImage(img, s->cinfo.output_width, s->cinfo.output_height, grey ? 8 : 32))
        return g_problem.find("メモリ") != std::string::npos ? JPEG_NO_MEMORY : JPEG_LIBRARY_ERROR;
    if (grey) {
        GreyRamp(img->palette);
        img->hasPalette = true;
    }
    if (cmyk) s->cmykRow.resize(size_t(img->width) * 4);
    // Files with an Adobe marker are taken to hold inverted ink values, which are turned round
    // before the conversion.
    const bool adobeInverted = s->cinfo.saw_Adobe_marker;
    while (s->cinfo.output_scanline < s->cinfo.output_height) {
        uint8_t* out = img->FileRow(int32_t(s->cinfo.output_scanline));
        // Other images are decoded directly into the store row; RGB fills its first three quarters
        // and is spread below.
        JSAMPROW row = cmyk ? s->cmykRow.data() : out;
        jpeg_read_scanlines(&s->cinfo, &row, 1);
        if (cmyk) {
            for (int32_t x = 0; x < img->width; ++x) {
                const uint8_t* p = &s->cmykRow[4 * size_t(x)];
                int c[4];
                for (int k = 0; k < 4; ++k) c[k] = adobeInverted ? 255 - p[k] : p[k];
                // What black leaves over is the upper limit of each colour. With K = 55 it is 200;
                // C = 128 takes away 100 and leaves red 100, and C = 255 leaves 0.
                const int nk = 255 - c[3];
                out[4 * x + 2] = uint8_t(nk - MulDiv255(c[0], nk));
                out[4 * x + 1] = uint8_t(nk - MulDiv255(c[1], nk));
                out[4 * x + 0] = uint8_t(nk - MulDiv255(c[2], nk));
                out[4 * x + 3] = 0;
            }
        } else if (!grey) {
            // Runs from the right for the same reason as in DecodePng: a pixel grows from three to
            // four bytes within the same row.
            for (int64_t x = int64_t(img->width) - 1; x >= 0; --x) {
                const uint8_t r = out[3 * x], g = out[3 * x + 1], b = out[3 * x + 2];
                out[4 * x] = b; out[4 * x + 1] = g; out[4 * x + 2] = r; out[4 * x + 3] = 0;
            }
        }
    }
    jpeg_finish_decompress(&s->cinfo);
    return JPEG_READ;
}

} // namespace

int ReadBackgroundJpeg(const char* path, int32_t* width, int32_t* height)
{
    g_problem.clear();
    JpegRead s;
    s.fp = kfopen(path, "rb");
    if (!s.fp) return JPEG_NOT_OPENED;
    // The error manager has to be attached before jpeg_create_decompress, because libjpeg reports
    // even creation errors through it.
    s.cinfo.err = jpeg_std_error(&s.err.mgr);
    s.err.mgr.error_exit = JpegErrorExit;
    s.err.mgr.output_message = JpegQuietMessage;
    jpeg_create_decompress(&s.cinfo);
    s.created = true;
    jpeg_stdio_src(&s.cinfo, s.fp);
    NewImage img;
    // Preset to the result for an allocation that throws, since the catch below does not set it.
    int r = JPEG_NO_MEMORY;
    try {
        r = DecodeJpeg(&s, &img);
    } catch (const std::bad_alloc&) {
        Refuse("画像を読み込むメモリがありません");
    }
    if (r != JPEG_READ) {
        if (g_problem.empty()) Refuse("JPEGファイルが壊れています");
        return r;
    }
    *width = img.width;
    *height = img.height;
    g_MainImage.placeState = BACK_IMAGE_UNPLACED;
    CommitImage(&img, false, img.bpp == 8);
    return JPEG_READ;
}

// ---- Any of the four ----------------------------------------------------------------------------

int ReadBackgroundImageFile(const char* path)
{
    g_problem.clear();
    FILE* fp = kfopen(path, "rb");
    if (!fp) return 0;
    // The format is recognised by the first bytes, so a wrong extension does no harm here. n
    // guards each test against files shorter than the mark it looks for.
    uint8_t head[8] = {};
    const size_t n = std::fread(head, 1, 8, fp);
    // Closed before a reader is chosen, as each reader opens the path again for itself.
    std::fclose(fp);
    int32_t w = 0, h = 0, one = 0;
    if (n >= 2 && head[0] == 'B' && head[1] == 'M') return ReadBackgroundBmp(path);
    if (n >= 4 && ((head[0] == 'I' && head[1] == 'I') || (head[0] == 'M' && head[1] == 'M'))) return ReadBackgroundTiff(path);
    if (n >= 8 && head[0] == 0x89 && head[1] == 'P') {
        const int r = ReadBackgroundPng(path, &w, &h, &one);
        return r == PNG_READ_COLOR || r == PNG_READ_INDEXED ? 1 : 0;
    }
    if (n >= 2 && head[0] == 0xFF && head[1] == 0xD8) return ReadBackgroundJpeg(path, &w, &h) == JPEG_READ ? 1 : 0;
    Refuse("画像ファイルの形式が分かりません");
    return 0;
}

// ---- Writers --------------------------------------------------------------------------------

namespace {

// An output file written beside its target and put in place by Close: one not
// closed in full leaves an earlier file of the name as it was.
struct OutFile {
    CSaveSet set;
    FILE* fp = nullptr;
    explicit OutFile(const char* p, const char* mode = "wb")
    {
        // The data goes to the name that the save set hands out and not to p itself. Without such
        // a name fp stays null, which callers must test before writing.
        const char* temp = set.Add(p);
        fp = temp ? kfopen(temp, mode) : nullptr;
    }
    ~OutFile()
    {
        if (fp) std::fclose(fp);
    }
    bool Close()
    {
        // Buffered data may fail to reach the disk until fclose, so its result counts as part of
        // the write. Call this once and with an open fp.
        const bool ok = std::ferror(fp) == 0 && std::fclose(fp) == 0;
        fp = nullptr;
        if (!ok) set.Fail();
        // A failure has been marked in the set before Commit is reached, and the result is true
        // only if both the stream and the commit succeeded.
        return set.Commit() && ok;
    }
};

void ErrorBox(const char* text) { ReportMessageTo(g_MainFrameHwnd, text, MSG_ERROR_CAPTION, MB_OK); }

// A BMP keeps its file's size in 32 bits: a larger picture is refused, with a
// message, before anything is written (its size would wrap round).
constexpr uint64_t BMP_MAX_FILE_BYTES = 0xFFFFFFFFu;
bool BmpSizeFits(uint32_t paletteBytes, uint32_t rowBytes, int32_t height)
{
    // At 24 bits a picture of 40000 x 40000 has rows of 120000 bytes and would need 4,800,000,054
    // bytes, so it is refused. A height below 1 counts as no rows.
    const uint64_t bytes = 54 + uint64_t{paletteBytes} + uint64_t{rowBytes} * uint64_t(height > 0 ? height : 0);
    if (bytes <= BMP_MAX_FILE_BYTES) return true;
    ErrorBox(StringPrintf("BMP ファイルは 4 GB（%llu バイト）までです。この画像は %llu バイトになるため書き込みませんでした。",
                          static_cast<unsigned long long>(BMP_MAX_FILE_BYTES), static_cast<unsigned long long>(bytes))
                 .c_str());
    return false;
}

// Writes the 54 bytes of both headers. The file size is computed in 32 bits, so BmpSizeFits must
// have passed first. The height stays positive, which tells readers that the bottom row comes
// first.
void BmpHeader(uint8_t* h, int32_t width, int32_t height, int bits, uint32_t paletteBytes, uint32_t rowBytes)
{
    std::memset(h, 0, 54);
    h[0] = 'B';
    h[1] = 'M';
    Put32(h + 2, 54 + paletteBytes + rowBytes * uint32_t(height));
    Put32(h + 10, 54 + paletteBytes);
    Put32(h + 14, 40);
    Put32(h + 18, uint32_t(width));
    Put32(h + 22, uint32_t(height));
    Put16(h + 26, 1);
    Put16(h + 28, uint32_t(bits));
    if (bits == 1) Put32(h + 46, 2);
    if (bits == 8) Put32(h + 46, 256);
}

} // namespace

int SaveBackgroundBmp(const char* path)
{
    const stBackImage& r = g_MainImage;
    if (r.source == 0 || !g_MainImageBits) return 0;
    const int bits = r.is1Bit ? 1 : r.is8Bit ? 8 : 24;
    const uint32_t paletteBytes = bits == 1 ? 8 : bits == 8 ? 1024 : 0;
    // 32-bit pixels are written as 24-bit ones, so their row length is worked out anew: 5 pixels
    // take 15 bytes, padded to 16. The stride of the other formats is already padded to four bytes
    // and serves as it is.
    const uint32_t rowBytes = bits == 24 ? (uint32_t(r.width) * 3 + 3) / 4 * 4 : uint32_t(r.stride);
    if (!BmpSizeFits(paletteBytes, rowBytes, r.height)) return 0;
    const auto* src = static_cast<const uint8_t*>(GlobalLock(g_MainImageBits));
    if (!src) return 0;
    OutFile out(path);
    if (!out.fp) {
        GlobalUnlock(g_MainImageBits);
        ErrorBox("Failed in OpenFile!");
        return 0;
    }
    uint8_t head[54];
    BmpHeader(head, r.width, r.height, bits, paletteBytes, rowBytes);
    bool ok = std::fwrite(head, 1, 54, out.fp) == 54;
    if (ok && bits == 1) {
        // Black and then white, to match the store, where a set bit is white.
        const uint8_t pal[8] = {0, 0, 0, 0, 255, 255, 255, 0};
        ok = std::fwrite(pal, 1, 8, out.fp) == 8;
    } else if (ok && bits == 8) {
        ok = std::fwrite(g_MainImagePalette, 1, 1024, out.fp) == 1024;
    }
    std::vector<uint8_t> row(rowBytes);
    for (int32_t y = 0; ok && y < r.height; ++y) {
        // Rows go out in store order, because a BMP with a positive height is bottom-up as well.
        const uint8_t* s = src + size_t(y) * r.stride;
        if (bits == 24) {
            for (int32_t x = 0; x < r.width; ++x) std::memcpy(&row[3 * size_t(x)], s + 4 * size_t(x), 3);
            ok = std::fwrite(row.data(), 1, rowBytes, out.fp) == rowBytes;
        } else {
            ok = std::fwrite(s, 1, rowBytes, out.fp) == rowBytes;
        }
    }
    GlobalUnlock(g_MainImageBits);
    // Close is reached only after a complete write; otherwise out is dropped uncommitted and an
    // earlier file of that name stays.
    if (!ok || !out.Close()) {
        ErrorBox("Failed in WriteFile!");
        return 0;
    }
    return 1;
}

namespace {

// A classic TIFF keeps its offsets in 32 bits: a picture whose file could pass
// 4 GB is refused, with a message, before anything is written (the writer would
// fail part way, after compressing and writing up to the limit). The size is
// the most the file can take: rows that PackBits cannot shorten grow by a byte
// in 128, and the header, the directory and a colour map stay under
// TIFF_HEAD_BYTES.
constexpr uint64_t TIFF_MAX_FILE_BYTES = 0xFFFFFFFFu;
constexpr uint64_t TIFF_HEAD_BYTES = 4096;
bool TiffSizeFits(int32_t width, int32_t height, int32_t bitsPerPixel)
{
    const uint64_t w = uint64_t(width);
    const uint64_t rowBytes = bitsPerPixel == 32 ? 3 * w : bitsPerPixel == 8 ? w : (w + 7) / 8;
    // The extra term is the PackBits growth, rounded up: a colour row of 1000 pixels has 3000
    // bytes plus 24, so 3024 are counted.
    const uint64_t bytes = TIFF_HEAD_BYTES + (rowBytes + (rowBytes + 127) / 128) * uint64_t(height);
    if (bytes <= TIFF_MAX_FILE_BYTES) return true;
    ErrorBox(StringPrintf("TIFF ファイルは 4 GB（%llu バイト）までです。この画像は最大 %llu バイトになるため書き込みませんでした。",
                          static_cast<unsigned long long>(TIFF_MAX_FILE_BYTES), static_cast<unsigned long long>(bytes))
                 .c_str());
    return false;
}

} // namespace

int WriteTiffImage(const char* path, const uint8_t* rows, int32_t width, int32_t height, int32_t stride,
                   int32_t bitsPerPixel, const uint32_t* palette)
{
    if (width <= 0 || height <= 0 || !rows) return 0;
    // Passes on -1 so that the caller knows the user has been told; the plain failures return 0
    // without a message.
    if (!TiffSizeFits(width, height, bitsPerPixel)) return -1;
    TiffQuiet quiet;
    OutFile out(path, "w+b");   // libtiff reads back what it wrote
    if (!out.fp) return 0;
    TIFF* tif = OpenTiffStream(out.fp, "w");
    if (!tif) return 0;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    std::vector<uint16_t> map;
    if (bitsPerPixel == 32) {
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    } else if (bitsPerPixel == 8) {
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        if (palette) {
            map.resize(768);
            for (int i = 0; i < 256; ++i) {
                // The map wants 16 bits per component, so 255 becomes 65280. ReadTiffImage takes
                // the upper byte and gets 255 back.
                map[i] = uint16_t(((palette[i] >> 16) & 0xFF) * 256);
                map[256 + i] = uint16_t(((palette[i] >> 8) & 0xFF) * 256);
                map[512 + i] = uint16_t((palette[i] & 0xFF) * 256);
            }
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
            TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
        } else {
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        }
    } else {
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        // Matches the store, where a set bit is white, so the bits are written unchanged.
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    }
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(height));
    bool ok = true;
    std::vector<uint8_t> line(bitsPerPixel == 32 ? size_t(width) * 3 : size_t(stride));
    for (int32_t i = 0; ok && i < height; ++i) {
        // TIFF rows run from the top down, so the last store row is written first.
        const uint8_t* s = rows + size_t(height - 1 - i) * stride;
        if (bitsPerPixel == 32) {
            for (int32_t x = 0; x < width; ++x) {
                line[3 * size_t(x)] = s[4 * size_t(x) + 2];
                line[3 * size_t(x) + 1] = s[4 * size_t(x) + 1];
                line[3 * size_t(x) + 2] = s[4 * size_t(x)];
            }
        } else {
            // TIFFWriteScanline takes a writable buffer, so it gets a copy and the locked image
            // stays untouched. The copy includes the stride's padding, of which libtiff uses only
            // its own scanline length.
            std::memcpy(line.data(), s, line.size());
        }
        ok = TIFFWriteScanline(tif, line.data(), uint32_t(i), 0) == 1;
    }
    // TIFFClose returns nothing, so flushing first is the way to notice an error in the last data.
    ok = ok && TIFFFlush(tif) == 1;
    // Must come before out.Close, as libtiff may still write through the stream while closing.
    TIFFClose(tif);
    return ok && out.Close() ? 1 : 0;
}

int SaveFramePixelsBmp(const char* path, const stFramePixels& t)
{
    if (!t.pixels || t.width <= 0 || t.height <= 0) return 0;
    // OutFile opens a file beside the target, so opening it would not show that the target is
    // read-only; that has to be asked here.
    if (PathFileExists(path) && (GetFileAttributes(path) & FILE_ATTRIBUTE_READONLY)) {
        ErrorBox("Read Only File!");
        return 0;
    }
    const uint32_t rowBytes = (uint32_t(t.width) * 3 + 3) / 4 * 4;
    if (!BmpSizeFits(0, rowBytes, t.height)) return 0;
    OutFile out(path);
    if (!out.fp) {
        ErrorBox("Failed in OpenFile!");
        return 0;
    }
    uint8_t head[54];
    BmpHeader(head, t.width, t.height, 24, 0, rowBytes);
    if (std::fwrite(head, 1, 54, out.fp) != 54) {
        ErrorBox("Failed in WriteFile!");
        return 0;
    }
    std::vector<uint8_t> row(rowBytes);
    bool ok = true;
    // The frame is stored from the top down, the reverse of the main image, so the rows are
    // written from the last to the first.
    for (int32_t y = t.height - 1; ok && y >= 0; --y) {
        // pixels points to 32-bit values, so stride counts pixels here and not bytes as it does
        // for the main image.
        const uint32_t* s = t.pixels + size_t(y) * t.stride;
        for (int32_t x = 0; x < t.width; ++x) std::memcpy(&row[3 * size_t(x)], &s[x], 3);
        ok = std::fwrite(row.data(), 1, rowBytes, out.fp) == rowBytes;
    }
    if (!ok || !out.Close()) {
        ErrorBox("Failed in WriteFile!!");
        return 0;
    }
    return 1;
}

namespace {

struct JpegWrite {
    jpeg_compress_struct cinfo{};
    JpegError err{};
    bool created = false;
    // Kept in the struct and not in EncodeJpeg, where a longjmp would skip its destructor.
    std::vector<uint8_t> row;
    ~JpegWrite()
    {
        if (created) jpeg_destroy_compress(&cinfo);
    }
};

bool EncodeJpeg(JpegWrite* s, FILE* fp, const stFramePixels& t, int quality)
{
    if (setjmp(s->err.jump)) return false;
    jpeg_stdio_dest(&s->cinfo, fp);
    s->cinfo.image_width = JDIMENSION(t.width);
    s->cinfo.image_height = JDIMENSION(t.height);
    s->cinfo.input_components = 3;
    s->cinfo.in_color_space = JCS_RGB;
    // Needs in_color_space to be set already, and must precede jpeg_set_quality, whose tables it
    // would otherwise replace with the defaults.
    jpeg_set_defaults(&s->cinfo);
    jpeg_set_quality(&s->cinfo, std::clamp(quality, 0, 100), TRUE);
    jpeg_start_compress(&s->cinfo, TRUE);
    s->row.resize(size_t(t.width) * 3);
    // JPEG scanlines also run from the top down, so the frame rows keep their order.
    for (int32_t y = 0; y < t.height; ++y) {
        const uint32_t* p = t.pixels + size_t(y) * t.stride;
        for (int32_t x = 0; x < t.width; ++x) {
            // A pixel is 0x00RRGGBB, so red comes from bits 16 to 23; the casts drop the bits
            // above each component.
            s->row[3 * size_t(x)] = uint8_t(p[x] >> 16);
            s->row[3 * size_t(x) + 1] = uint8_t(p[x] >> 8);
            s->row[3 * size_t(x) + 2] = uint8_t(p[x]);
        }
        JSAMPROW r = s->row.data();
        jpeg_write_scanlines(&s->cinfo, &r, 1);
    }
    jpeg_finish_compress(&s->cinfo);
    return true;
}

} // namespace

int SaveFramePixelsJpeg(const char* path, const stFramePixels& t, int quality)
{
    if (!t.pixels || t.width <= 0 || t.height <= 0) return 0;
    OutFile out(path);
    // Said as for a BMP: a picture the user asked for is never missing without a word.
    if (!out.fp) {
        ErrorBox("Failed in OpenFile!");
        return 0;
    }
    // Declared after out so that it is destroyed first, while the stream it writes to is still
    // open.
    JpegWrite s;
    s.cinfo.err = jpeg_std_error(&s.err.mgr);
    s.err.mgr.error_exit = JpegErrorExit;
    s.err.mgr.output_message = JpegQuietMessage;
    jpeg_create_compress(&s.cinfo);
    s.created = true;
    // A failed encoding skips Close, so the partial file is not put in place of an earlier one.
    if (!EncodeJpeg(&s, out.fp, t, quality) || !out.Close()) {
        ErrorBox("Failed in WriteFile!!");
        return 0;
    }
    return 1;
}
