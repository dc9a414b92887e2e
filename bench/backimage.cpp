// Reading large background images against their codecs alone, and the reduced
// view of a large one-bit image. Each reader is compared with the codec
// decoding the same file into a fresh buffer of the same size, in the same
// run: the readers' own work (bottom-up rows, pixel spreading) should stay
// within a fifth of the codec's time.
//   bench_backimage --benchmark_counters_tabular=true
// The files (a 20000 x 20000 8-bit LZW TIFF, a 16000 x 12000 JPEG and a
// 10000 x 10000 PNG) are written once to the temporary folder at start.

#include "background/BackImage.h"
#include "background/ImageFiles.h"
#include "platform/kernel/GlobalMemory.h"

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <omp.h>
#include <png.h>
#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Every picture has a fixed size, so times from different runs can be compared. A 20000 x 20000
// picture at one byte per pixel is 400,000,000 bytes, which still fits an int, but the byte counts
// below are worked out in size_t so that larger sides do not overflow.
constexpr int TIFF_SIDE = 20000;
constexpr int JPEG_W = 16000, JPEG_H = 12000;
constexpr int PNG_SIDE = 10000;
constexpr int MONO_SIDE = 24000;

std::string TempFile(const char* name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

// A picture with some structure, so that the codecs have real work.
uint8_t Sample(int x, int y, int c) { return static_cast<uint8_t>((x * (3 + c) + y * 5 + ((x * y) >> 7)) & 0xFF); }

// The static local runs its lambda on the first call only, and later calls return the same path.
// The reference stays valid until the program ends. An earlier file of the same name is
// overwritten.
const std::string& TiffFile()
{
    static const std::string path = [] {
        const std::string p = TempFile("terrava_bench_20000.tif");
        TIFF* t = TIFFOpen(p.c_str(), "w");
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, TIFF_SIDE);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, TIFF_SIDE);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        // With 64 rows to a strip, 20000 rows make 312 full strips and a last one of 32 rows. LZW
        // starts afresh in each strip.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 64);
        std::vector<uint8_t> row(TIFF_SIDE);
        for (int y = 0; y < TIFF_SIDE; ++y) {
            // For example, Sample(200, 100, 0) is 600 + 500 + (20000 >> 7 = 156) = 1256, and its
            // low byte is 232. The largest x * y here is just under 400,000,000, so the int
            // product cannot overflow.
            for (int x = 0; x < TIFF_SIDE; ++x) row[x] = Sample(x, y, 0);
            TIFFWriteScanline(t, row.data(), y, 0);
        }
        TIFFClose(t);
        return p;
    }();
    return path;
}

const std::string& JpegFile()
{
    static const std::string path = [] {
        const std::string p = TempFile("terrava_bench_16000.jpg");
        FILE* fp = std::fopen(p.c_str(), "wb");
        jpeg_compress_struct c{};
        jpeg_error_mgr err{};
        // The standard handler ends the process on a fatal codec error, which is why the calls
        // below have no result checks. err must live as long as c, which keeps a pointer to it.
        c.err = jpeg_std_error(&err);
        jpeg_create_compress(&c);
        jpeg_stdio_dest(&c, fp);
        c.image_width = JPEG_W;
        c.image_height = JPEG_H;
        c.input_components = 3;
        c.in_color_space = JCS_RGB;
        // The defaults depend on in_color_space, so that is set first. They also set a quality of
        // their own, so jpeg_set_quality has to follow.
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, 85, TRUE);
        jpeg_start_compress(&c, TRUE);
        std::vector<uint8_t> row(size_t(JPEG_W) * 3);
        for (int y = 0; y < JPEG_H; ++y) {
            for (int x = 0; x < JPEG_W; ++x)
                for (int k = 0; k < 3; ++k) row[3 * size_t(x) + k] = Sample(x, y, k);
            JSAMPROW r = row.data();
            jpeg_write_scanlines(&c, &r, 1);
        }
        // Finishing writes the data still buffered and the end marker, so it must come before
        // fclose.
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        std::fclose(fp);
        return p;
    }();
    return path;
}

const std::string& PngFile()
{
    static const std::string path = [] {
        const std::string p = TempFile("terrava_bench_10000.png");
        FILE* fp = std::fopen(p.c_str(), "wb");
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, fp);
        png_set_compression_level(png, 3);
        // Without interlacing, one pass over the rows from top to bottom writes the whole picture.
        png_set_IHDR(png, info, PNG_SIDE, PNG_SIDE, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<uint8_t> row(size_t(PNG_SIDE) * 3);
        for (int y = 0; y < PNG_SIDE; ++y) {
            for (int x = 0; x < PNG_SIDE; ++x)
                for (int k = 0; k < 3; ++k) row[3 * size_t(x) + k] = Sample(x, y, k);
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        std::fclose(fp);
        return p;
    }();
    return path;
}

// Empties the global image between iterations, so that each read starts without the last one's
// pixels. Clearing the handle makes a second call harmless. It runs inside the timed loops, just
// as the codec loops free their own buffers there.
void FreeMainImage()
{
    if (g_MainImageBits) GlobalFree(g_MainImageBits);
    g_MainImageBits = nullptr;
    g_MainImage = stBackImage{};
}

// ---- TIFF ---------------------------------------------------------------------------------

void BM_ReadTiff8Lzw(benchmark::State& state)
{
    // Asking for the path before the loop keeps the making of the file out of the measured time.
    // The other file benchmarks do the same.
    const std::string& path = TiffFile();
    for (auto _ : state) {
        // SkipWithError does not leave the loop body, so FreeMainImage still runs after a failed
        // read.
        if (ReadBackgroundTiff(path.c_str()) != 1) state.SkipWithError("not read");
        FreeMainImage();
    }
}

void BM_CodecTiff8Lzw(benchmark::State& state)
{
    const std::string& path = TiffFile();
    for (auto _ : state) {
        TIFF* t = TIFFOpen(path.c_str(), "r");
        // Plain new leaves the bytes unset, where make_unique would first clear all 400,000,000 of
        // them and add that to the codec's time.
        std::unique_ptr<uint8_t[]> buf(new uint8_t[size_t(TIFF_SIDE) * TIFF_SIDE]);
        // Rows are read in rising order because LZW data can only be decoded forwards within a
        // strip.
        for (int y = 0; y < TIFF_SIDE; ++y) TIFFReadScanline(t, buf.get() + size_t(y) * TIFF_SIDE, y, 0);
        TIFFClose(t);
        benchmark::DoNotOptimize(buf.get());
    }
}

// ---- JPEG ---------------------------------------------------------------------------------

void BM_ReadJpeg(benchmark::State& state)
{
    const std::string& path = JpegFile();
    for (auto _ : state) {
        int32_t w, h;
        if (ReadBackgroundJpeg(path.c_str(), &w, &h) != JPEG_READ) state.SkipWithError("not read");
        FreeMainImage();
    }
}

void BM_CodecJpeg(benchmark::State& state)
{
    const std::string& path = JpegFile();
    for (auto _ : state) {
        FILE* fp = std::fopen(path.c_str(), "rb");
        jpeg_decompress_struct d{};
        jpeg_error_mgr err{};
        d.err = jpeg_std_error(&err);
        jpeg_create_decompress(&d);
        jpeg_stdio_src(&d, fp);
        jpeg_read_header(&d, TRUE);
        jpeg_start_decompress(&d);
        // The output sizes are set by jpeg_start_decompress, so they are read only after it. Here
        // a row is 16000 x 3 = 48000 bytes.
        const size_t row = size_t(d.output_width) * d.output_components;
        std::unique_ptr<uint8_t[]> buf(new uint8_t[row * d.output_height]);
        // The library advances output_scanline with each row it delivers, so it serves as both
        // loop counter and row index.
        while (d.output_scanline < d.output_height) {
            JSAMPROW r = buf.get() + row * d.output_scanline;
            jpeg_read_scanlines(&d, &r, 1);
        }
        jpeg_finish_decompress(&d);
        jpeg_destroy_decompress(&d);
        std::fclose(fp);
        benchmark::DoNotOptimize(buf.get());
    }
}

// ---- PNG ----------------------------------------------------------------------------------

void BM_ReadPng(benchmark::State& state)
{
    const std::string& path = PngFile();
    for (auto _ : state) {
        int32_t w, h, one;
        if (ReadBackgroundPng(path.c_str(), &w, &h, &one) != PNG_READ_COLOR) state.SkipWithError("not read");
        FreeMainImage();
    }
}

void BM_CodecPng(benchmark::State& state)
{
    const std::string& path = PngFile();
    for (auto _ : state) {
        FILE* fp = std::fopen(path.c_str(), "rb");
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, fp);
        png_read_info(png, info);
        // No transformations are requested, so a row keeps the file's layout: 10000 x 3 = 30000
        // bytes.
        const size_t row = png_get_rowbytes(png, info);
        const png_uint_32 h = png_get_image_height(png, info);
        std::unique_ptr<uint8_t[]> buf(new uint8_t[row * h]);
        std::vector<png_bytep> rows(h);
        // png_read_image takes a pointer for every row. They point into one block, top row first.
        for (png_uint_32 y = 0; y < h; ++y) rows[y] = buf.get() + row * y;
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(fp);
        benchmark::DoNotOptimize(buf.get());
    }
}

// ---- Reduced view -------------------------------------------------------------------------

void BM_ReducedView1Bit(benchmark::State& state)
{
    stBackImage rec{};
    rec.width = rec.height = MONO_SIDE;
    rec.is1Bit = 1;
    rec.stride = ImageStride(MONO_SIDE, 1);
    // The block holds one row more than rec.height.
    const size_t bytes = size_t(rec.stride) * (MONO_SIDE + 1);
    // GHND gives a movable, zeroed block, so its bytes can be reached only through GlobalLock.
    HGLOBAL bits = GlobalAlloc(GHND, bytes);
    auto* p = static_cast<uint8_t*>(GlobalLock(bits));
    // The fixed seed gives the same bits in every run, so timings are of the same picture.
    std::mt19937 rng(7);
    for (size_t i = 0; i < bytes; i += 4) {
        const uint32_t v = rng();
        // The last word is cut to what is left: with 10 bytes, the copies would be 4, 4 and 2.
        std::memcpy(p + i, &v, std::min<size_t>(4, bytes - i));
    }
    GlobalUnlock(bits);
    const int level = static_cast<int>(state.range(0));
    for (auto _ : state) {
        stImageView view;
        MakeReducedImageView(&view, bits, rec, level);
        benchmark::DoNotOptimize(view.pixels);
        FreeImageView(&view);
    }
    GlobalFree(bits);
    // Counts source pixels, not reduced ones: 24000 x 24000 is 0.576 Gpixel per iteration, so 0.1
    // s each would show 5.76.
    state.counters["Gpixel/s"] = benchmark::Counter(double(MONO_SIDE) * MONO_SIDE * 1e-9, benchmark::Counter::kIsIterationInvariantRate);
    // This is the most threads OpenMP may use, not a count of those that ran.
    state.counters["threads"] = omp_get_max_threads();
}

} // namespace

BENCHMARK(BM_ReadTiff8Lzw)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CodecTiff8Lzw)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadJpeg)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CodecJpeg)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadPng)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CodecPng)->Unit(benchmark::kMillisecond)->Iterations(3);
// Wall time is used because the processor time measured by default is the main thread's alone and
// would miss work done on other threads. The Gpixel/s rate follows the same clock. The arguments 4
// and 8 are the levels passed to MakeReducedImageView.
BENCHMARK(BM_ReducedView1Bit)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

BENCHMARK_MAIN();
