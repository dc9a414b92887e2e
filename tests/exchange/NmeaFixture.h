#pragma once
// GPS logs for the converter's tests: GGA sentences with their checksums, a
// track of fixes and a scratch folder to write the log into.

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

// XOR 0x0A; the GN form of it carries 14.
inline constexpr char FIX_0A[] = "$GPGGA,012348.00,3600.0000,N,13950.0000,E,1,08,0.9,10.2,M,,,,*0A";

// A GGA sentence at ddmm.mmmm latitude and longitude with its checksum.
inline std::string Gga(const char* lat, const char* ns, const char* lon, const char* ew, const char* quality,
                const char* hdop, const char* altitude)
{
    char body[200];
    std::snprintf(body, sizeof body, "GPGGA,000000.00,%s,%s,%s,%s,%s,08,%s,%s,M,0.0,M,,", lat, ns, lon, ew, quality,
                  hdop, altitude);
    unsigned sum = 0;
    for (const char* p = body; *p; ++p) sum ^= static_cast<unsigned char>(*p);
    char line[240];
    std::snprintf(line, sizeof line, "$%s*%02X", body, sum);
    return line;
}

// count fixes 100 m apart along the north, 0.1 m higher each.
inline std::string FixesNorth(int count = 7)
{
    std::string log;
    for (int k = 0; k < count; ++k) {
        char lat[32], alt[16];
        const double minutes = k * 0.054;
        std::snprintf(lat, sizeof lat, "%.4f", 3600 + std::floor(minutes / 60) * 100 + std::fmod(minutes, 60));
        std::snprintf(alt, sizeof alt, "%.1f", 20 + k * 0.1);
        log += Gga(lat, "N", "13950.0000", "E", "1", "0.9", alt) + "\r\n";
    }
    return log;
}

class NmeaConvertTest : public ::testing::Test {
protected:
    std::string Log(const std::string& text)
    {
        const std::string path = dir.File("log.nmea");
        EXPECT_TRUE(WriteFileBytes(path, text));
        return path;
    }
    TestTempDir dir;
};
