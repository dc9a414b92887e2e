#pragma once
// What the LAS tests share without windows: files built byte by byte for every
// point format, and a fixture that puts the point-cloud library (or a stand-in)
// in the program folder and sets points from a table of names.

#include "tests/exchange/ImportArrays.h"

#include "exchange/Cloudlink.h"
#include "exchange/LasExport.h"
#include "platform/kernel/Module.h"
#include "platform/text/Cp932.h"
#include "tests/support/ReportRecorder.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>


struct LasPoint {
    double e, n, z;            // easting (the file's X), northing, elevation
    uint16_t intensity = 0;
    uint16_t r = 0, g = 0, b = 0;
};

constexpr size_t RECORD_BYTES[] = {20, 28, 26, 34, 57, 63, 30, 36, 38, 59, 67};
constexpr int RED_AT[] = {-1, -1, 20, 28, -1, 28, -1, 30, 30, -1, 30};

template <class T>
void PutAt(std::string& s, size_t at, T v)
{
    std::memcpy(&s[at], &v, sizeof(T));
}

// A LAS file of version 1.minor with one variable-length record of 60 bytes
// before the points (which the reader must skip) and scale 0.01.
inline std::string LasBytes(int minor, int format, const std::vector<LasPoint>& points, int64_t claimed = -1)
{
    const size_t header = minor >= 4 ? 375 : (minor == 3 ? 235 : 227);
    const size_t vlr = 60, rec = RECORD_BYTES[format];
    std::string s(header + vlr + rec * points.size(), '\0');
    std::memcpy(&s[0], "LASF", 4);
    s[24] = 1;
    s[25] = static_cast<char>(minor);
    PutAt<uint16_t>(s, 94, static_cast<uint16_t>(header));
    PutAt<uint32_t>(s, 96, static_cast<uint32_t>(header + vlr));
    PutAt<uint32_t>(s, 100, 1);
    s[104] = static_cast<char>(format);
    PutAt<uint16_t>(s, 105, static_cast<uint16_t>(rec));
    const uint64_t count = claimed >= 0 ? static_cast<uint64_t>(claimed) : points.size();
    if (format < 6) PutAt<uint32_t>(s, 107, static_cast<uint32_t>(count));
    if (minor >= 4) PutAt<uint64_t>(s, 247, count);
    for (int a = 0; a < 3; ++a) {
        PutAt<double>(s, 131 + 8 * a, 0.01);
        PutAt<double>(s, 155 + 8 * a, a == 2 ? 0.0 : 1000.0);
    }
    for (size_t i = 0; i < points.size(); ++i) {
        const size_t at = header + vlr + i * rec;
        const LasPoint& p = points[i];
        PutAt<int32_t>(s, at, static_cast<int32_t>(std::lround((p.e - 1000.0) / 0.01)));
        PutAt<int32_t>(s, at + 4, static_cast<int32_t>(std::lround((p.n - 1000.0) / 0.01)));
        PutAt<int32_t>(s, at + 8, static_cast<int32_t>(std::lround(p.z / 0.01)));
        PutAt<uint16_t>(s, at + 12, p.intensity);
        if (RED_AT[format] >= 0) {
            PutAt<uint16_t>(s, at + RED_AT[format], p.r);
            PutAt<uint16_t>(s, at + RED_AT[format] + 2, p.g);
            PutAt<uint16_t>(s, at + RED_AT[format] + 4, p.b);
        }
    }
    return s;
}

inline std::string Utf8(const char* cp932) { return Cp932ToUtf8(cp932); }

class LasArraysTest : public ImportArraysTest {
protected:
    void SetUp() override
    {
        ImportArraysTest::SetUp();
        UseLibrary(CLOUDLINK_LIBRARY);
        g_LasOutVersionIndex = 1;
        g_LasOutValidOnly = 1;
        g_LasOutUseFillColour = 1;
        g_LasOutFillColour = RGB(255, 255, 255);
    }
    void TearDown() override
    {
        FreeCloudlink();
        SetProgramFolderForTesting(nullptr);
        ImportArraysTest::TearDown();
    }
    // The program folder holds library (or nothing when null) as libCloudlink.so.
    void UseLibrary(const char* library)
    {
        FreeCloudlink();
        const std::string folder = dir.File("program" + std::to_string(++m_folders));
        std::filesystem::create_directory(folder);
        if (library) std::filesystem::copy_file(library, folder + "/libCloudlink.so");
        SetProgramFolderForTesting((folder + "/").c_str());
    }
    int Import(const std::string& path, std::vector<CString>* readFiles = nullptr)
    {
        std::vector<CString> own;
        stImportFileReport report;
        const int r = ImportLasPoints(path.c_str(), readFiles ? readFiles : &own, nullptr, &report);
        m_damaged = report.damaged;
        return r;
    }
    // Points 1..n set from a table of names.
    static void SetPoints(const std::vector<std::string>& names)
    {
        ASSERT_EQ(ResizeRndArray(static_cast<int32_t>(names.size()) + 10), 0);
        g_RndCapacity = static_cast<int32_t>(names.size()) + 10;
        g_RndCount = static_cast<int32_t>(names.size());
        for (int32_t i = 1; i <= g_RndCount; ++i) {
            stRndPoint& p = g_RndPoints[i];
            ClearRndPoint(&p);
            p.X = 5000.0 + i * 1.25;
            p.Y = -300.0 + i * 0.5;
            p.Z = 10.0 + i * 0.001;
            std::strncpy(p.name, names[i - 1].c_str(), sizeof(p.name));
        }
        WriteRndEndRecord(g_RndPoints, g_RndCount);
    }
    bool m_damaged = false;
    int m_folders = 0;
};

// The reader called directly: its messages are kept by a recorder.
class LasTest : public LasArraysTest {
protected:
    ReportRecorder reports;
};
