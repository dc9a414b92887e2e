#pragma once
// GPS receiver logs (NMEA 0183): the position fixes of the GGA sentences with a
// right checksum, in the plane rectangular coordinates of a zone on GRS80, and
// the route (".RUT"), random-point (".RND") and alignment (".ALG") files made
// of them. Nothing here touches the program's point data or its datum choice.

#include "app/DocFileFormats.h"

#include <cstdint>
#include <string>
#include <vector>

class ProgressFeedback;

struct stNmeaFix {
    double X;         // northing
    double Y;         // easting
    double Z;         // altitude
    uint8_t output;   // 1: written
    bool hasZ = true; // false: the sentence gave no altitude (Z 0 is no height)
};

// Fills fields (field 0 the sentence name with its "$") when line holds a
// "$GPGGA" sentence whose checksum (two hexadecimal digits after "*") is the
// XOR of the characters between "$" and "*". Empty fields keep their place.
bool ParseGgaSentence(const char* line, std::vector<std::string>* fields);

// The fix of a parsed GGA sentence: GGA_FIX with the latitude and longitude
// (degrees) and the altitude (0 when its field is empty, *hasAltitude false
// then, when given) in the northern and eastern hemispheres with a fix (quality
// not 0); GGA_NO_FIX for any other sentence; GGA_BAD with *fault when the
// quality, a coordinate or the altitude is no whole number of its kind
// ("3600.0x", "nan", a latitude beyond 90°).
enum eGgaFix { GGA_FIX, GGA_NO_FIX, GGA_BAD };
eGgaFix GgaPosition(const std::vector<std::string>& fields, double* latitude, double* longitude, double* altitude,
                    eNumberFault* fault, bool* hasAltitude = nullptr);

// The first usable fix of the log (for guessing its zone); false when the log
// has none or cannot be read.
bool FirstNmeaPosition(const char* path, double* latitude, double* longitude);

// Reads every usable fix of the log into fixes, converted into zone (1..19) on
// GRS80, each marked for output. False when the log cannot be opened, or
// (fixes empty, *damage when given naming the line and the reason) when a GGA
// sentence with a right checksum holds a number that is no number of its kind.
bool ReadNmeaFixes(const char* path, int32_t zone, std::vector<stNmeaFix>* fixes, stFileCheck* damage = nullptr);

// Keeps the output mark only on every interval-th fix (the first always).
void ThinNmeaFixes(std::vector<stNmeaFix>* fixes, int32_t interval);

// The output path with its extension replaced by ext (".RUT" ...).
std::string NmeaOutputPath(const std::string& typed, const char* ext);

// The three files of the marked fixes (a fix without altitude: blank height
// columns in the route file, the first flag in the random-point file); false
// (and no file) when the file cannot be written, or when a fix has a number
// wider than its columns (an altitude of a damaged log, a position far outside
// the zone): *refusal (when given) then names the file, the fix and the field.
// pace (when given) is ticked with the index of each fix.
bool WriteNmeaRoute(const char* path, const std::vector<stNmeaFix>& fixes, ProgressFeedback* pace = nullptr,
                    std::string* refusal = nullptr);
bool WriteNmeaRandom(const char* path, const std::vector<stNmeaFix>& fixes, ProgressFeedback* pace = nullptr,
                     std::string* refusal = nullptr);
bool WriteNmeaAlignment(const char* path, const std::vector<stNmeaFix>& fixes, ProgressFeedback* pace = nullptr,
                        std::string* refusal = nullptr);
