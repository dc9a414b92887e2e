#pragma once
// The records and entry points of the point-cloud library libCloudlink.so, which
// reads and writes LAS files for the program. Both sides include this header.
//
// Axes: a record's X is the northing and Y the easting, as everywhere in the
// program; the library swaps them at the file boundary (a LAS file's X is the
// easting), in both directions.

#include <cstdint>

// Byte 0 major and 1 minor version, 2 year, 4 day of the year counted from 0,
// 6 set when the file holds whole point records beyond the count (they are not
// read), 7 LAS_UNIT_NOT_READ or LAS_HEIGHT_UNIT_NOT_READ when a unit could not
// be read (the last error says why) and 0 when it was, 8-55 minimum X, Y, Z and
// maximum X, Y, Z, 56 the point count.
struct stLasHeaderInfo {
    uint8_t major;
    uint8_t minor;
    uint16_t year;
    uint16_t day;
    uint8_t beyondCount;
    uint8_t unitNotRead;
    double minX, minY, minZ;
    double maxX, maxY, maxZ;
    uint64_t count;
};
static_assert(sizeof(stLasHeaderInfo) == 64);

// The coordinates' unit could not be read: plan and heights are read as they stand.
constexpr uint8_t LAS_UNIT_NOT_READ = 1;
// The heights' unit could not be read: the plan is read in metres, the heights in the plan's unit.
constexpr uint8_t LAS_HEIGHT_UNIT_NOT_READ = 2;

// One point: colour = red + green x 256 + blue x 65536. flags carries
// LAS_RECORD_HAS_COLOUR when the file holds colours, so that a black point (colour
// 0) is told from a point without colour; 0 with flags 0 means no colour.
struct stLasPointRecord {
    double X, Y, Z;
    uint16_t intensity;
    uint16_t flags;
    uint32_t colour;
};
static_assert(sizeof(stLasPointRecord) == 32);

constexpr uint16_t LAS_RECORD_HAS_COLOUR = 1;
constexpr uint64_t LAS_BATCH_RECORDS = 1000;

// Room for capacity records; the library writes records from the start and
// sets count to the number it delivered.
struct stLasBatch {
    stLasPointRecord* records;
    uint64_t capacity;
    uint64_t count;
};
static_assert(sizeof(stLasBatch) == 24);

// Paths are CP932 text. Every int result is non-zero for success. The library
// holds one file for reading and one for writing at a time.
extern "C" {
using PFN_ReadLASFileOpen = int (*)(const char* path);
using PFN_ReadLASHeader = int (*)(stLasHeaderInfo* header);
using PFN_ReadLASNextPoints = int (*)(stLasBatch* batch);
using PFN_ReadLASFileClose = void (*)();
using PFN_WriteLASFileOpen = int (*)(const char* path);
// As WriteLASFileOpen, compressed (LAZ) when compressed is non-zero whatever the
// name: a save written beside its target under a temporary name keeps the form
// the target's name asks for.
using PFN_WriteLASFileOpenAs = int (*)(const char* path, int compressed);
using PFN_WriteLASHeader = int (*)(const stLasHeaderInfo* header);
// 0 when the point cannot be stored; the file is then removed at the close.
using PFN_WriteLASPoint = int (*)(const stLasPointRecord* point);
// 0 when the file could not be completed; it is removed then.
using PFN_WriteLASFileClose = int (*)();
// The reason of the last failure, in English; empty when none. After an open
// whose header has unitNotRead set, why the unit could not be read.
using PFN_LASGetLastError = const char* (*)();
using PFN_LASPreFreeLiblary = void (*)();
}
