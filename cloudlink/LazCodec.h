#pragma once
// Compressed LAS point data (LAZ), both ways: point formats 0 to 3 in
// point-wise chunks (point, GPS time, colour and extra bytes, version 2 of
// each) and formats 6 to 8 in layered chunks (version 3 items, LazLayered.cpp).
// A chunk starts with its first point stored plainly; every following point is
// coded against the points before it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cloudlink {

// The items of a point record as the compression record lists them.
enum eLazItem : uint16_t {
    LAZ_ITEM_BYTE = 0,
    LAZ_ITEM_POINT10 = 6,
    LAZ_ITEM_GPSTIME11 = 7,
    LAZ_ITEM_RGB12 = 8,
    LAZ_ITEM_POINT14 = 10,
    LAZ_ITEM_RGB14 = 11,
    LAZ_ITEM_RGBNIR14 = 12,
    LAZ_ITEM_BYTE14 = 14,
};

struct stLazItem {
    uint16_t type = 0, size = 0, version = 0;
};

struct stLazLayout {
    uint16_t compressor = 0;   // 2: point-wise chunks, 3: layered chunks
    uint32_t chunkPoints = 0;   // 0xFFFFFFFF: chunks of varying size
    std::vector<stLazItem> items;
    size_t recordBytes = 0;   // the sum of the item sizes
};

constexpr char LAZ_VLR_USER[] = "laszip encoded";
constexpr uint16_t LAZ_VLR_RECORD = 22204;
constexpr uint32_t LAZ_VARIABLE_CHUNKS = 0xFFFFFFFFu;
constexpr uint16_t LAZ_POINTWISE = 2, LAZ_LAYERED = 3;

// The compression record's payload; false with why when it describes a layout
// this decoder does not read.
bool ParseLazLayout(const unsigned char* payload, size_t size, stLazLayout* layout, std::string* why);

// The chunk table at the table's bytes: for each chunk its points (counted
// from chunkPoints when the chunks are of one size) and its bytes. A table of
// more than maxChunks chunks, or whose coded data runs out, is damaged (found
// as soon as the data runs out, so a long garbage table costs little).
struct stLazChunk {
    uint64_t points = 0, bytes = 0;
};
bool ParseLazChunkTable(const unsigned char* data, size_t size, uint32_t chunkPoints, uint64_t maxChunks,
                        std::vector<stLazChunk>* chunks, std::string* why);

// Decodes the points of one chunk into plain records of layout.recordBytes;
// false with why when the chunk is damaged (out is then not to be used).
bool DecodeLazChunk(const stLazLayout& layout, const unsigned char* data, size_t size, size_t points, unsigned char* out,
                    std::string* why);

// Writing: the layout of point format 0 to 3, its compression record's
// payload, a chunk coded from plain records (appended to out) and the chunk table.
constexpr uint32_t LAZ_CHUNK_POINTS = 50000;
stLazLayout LazLayoutForFormat(int format, uint32_t chunkPoints = LAZ_CHUNK_POINTS);
std::vector<unsigned char> LazLayoutPayload(const stLazLayout& layout);
void EncodeLazChunk(const stLazLayout& layout, const unsigned char* records, size_t points,
                    std::vector<unsigned char>* out);
std::vector<unsigned char> EncodeLazChunkTable(const std::vector<stLazChunk>& chunks, uint32_t chunkPoints);

} // namespace cloudlink
