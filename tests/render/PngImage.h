#pragma once
// PNG files for the renderer tests: pictures written for inspection into the
// build folder, and reference pictures read from tests/render/data/.

#include <cstdint>
#include <string>
#include <vector>

// Pixels as 0x00RRGGBB, rows top to bottom.
struct TestImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Copies width x height pixels of a 32-bit buffer (fourth byte ignored).
TestImage CopyImage(const uint32_t* pixels, int width, int height, int stride);

bool WritePng(const std::string& path, const TestImage& image);
bool ReadPng(const std::string& path, TestImage* image);

// Path of a picture in the renderer tests' output folder under the build
// folder (created on first use).
std::string RenderOutputPath(const std::string& name);

// Pixels whose largest byte difference exceeds tolerance; a difference picture
// (white where they differ) goes to diff when given.
int CountDifferentPixels(const TestImage& a, const TestImage& b, int tolerance, TestImage* diff = nullptr);
