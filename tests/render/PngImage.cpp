/*
 * Converts between packed 32-bit pixels and 8-bit RGB PNG data through libpng's simplified API,
 * and counts how far two pictures differ. CopyImage strips row padding and the top byte from a raw
 * buffer, giving the same layout that ReadPng produces, so the two can be compared directly. File
 * and libpng failures come back as false.
 */
#include "PngImage.h"

#include "tests/support/TestSupport.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

TestImage CopyImage(const uint32_t* pixels, int width, int height, int stride)
{
    // The stride counts pixels, not bytes; the copy's rows are packed at width.
    TestImage image{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.pixels[static_cast<size_t>(y) * width + x] = pixels[static_cast<size_t>(y) * stride + x] & 0xFFFFFFu;
    return image;
}

bool WritePng(const std::string& path, const TestImage& image)
{
    std::vector<uint8_t> rgb(static_cast<size_t>(image.width) * image.height * 3);
    // The buffer is sized from width and height but filled by pixel count, so the two must agree.
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        rgb[3 * i] = static_cast<uint8_t>(image.pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(image.pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(image.pixels[i]);
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only computes the size needed; the second call does the writing.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, rgb.data(), 0, nullptr)) return false;
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, rgb.data(), 0, nullptr)) return false;
    bytes.resize(size);
    return WriteFileBytes(path, bytes);
}

bool ReadPng(const std::string& path, TestImage* image)
{
    const std::string bytes = ReadFileBytes(path);
    if (bytes.empty()) return false;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return false;
    // Must follow the begin call, which sets the format from the file's header; PNG_IMAGE_SIZE and
    // the conversion to RGB both depend on it.
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) return false;
    image->width = static_cast<int>(png.width);
    image->height = static_cast<int>(png.height);
    image->pixels.resize(static_cast<size_t>(image->width) * image->height);
    for (size_t i = 0; i < image->pixels.size(); ++i)
        image->pixels[i] = (uint32_t{rgb[3 * i]} << 16) | (uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
    return true;
}

std::string RenderOutputPath(const std::string& name)
{
    const std::string dir = RENDER_TEST_OUTPUT;
    std::error_code ec;
    // This overload reports errors through ec instead of throwing, and an existing folder is no
    // error.
    std::filesystem::create_directories(dir, ec);
    return dir + "/" + name;
}

int CountDifferentPixels(const TestImage& a, const TestImage& b, int tolerance, TestImage* diff)
{
    // One more than a full mismatch can give; diff stays untouched.
    if (a.width != b.width || a.height != b.height) return a.width * a.height + 1;
    if (diff) *diff = TestImage{a.width, a.height, std::vector<uint32_t>(a.pixels.size(), 0)};
    int count = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        int worst = 0;
        // For 0x102030 against 0x122038 the differences are 8, 0 and 2, so the pixel counts at
        // tolerance 7 but not at 8.
        for (int s = 0; s < 24; s += 8)
            worst = std::max(worst, std::abs(static_cast<int>((a.pixels[i] >> s) & 0xFF) -
                                             static_cast<int>((b.pixels[i] >> s) & 0xFF)));
        if (worst > tolerance) {
            ++count;
            if (diff) diff->pixels[i] = 0xFFFFFF;
        }
    }
    return count;
}
