#pragma once
// LAS files of versions 1.0 to 1.4: a reader of point formats 0 to 10 and a
// writer of formats 1 (version 1.1), 3 (1.2, 1.3) and 7 (1.4). Paths are UTF-8.
// Compressed point data (LAZ) of formats 0 to 3 and 6 to 8 is read chunk by
// chunk, and written when asked for.

#include "cloudlink/CloudlinkApi.h"
#include "cloudlink/LasUnits.h"
#include "cloudlink/LazCodec.h"

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace cloudlink {

// Decoding threads of compressed files: CLOUDLINK_DECODE_THREADS when its whole
// value is a number of 1 to LAZ_DECODE_THREADS_MAX, else up to four (the
// processors there are).
constexpr size_t LAZ_DECODE_THREADS_MAX = 64;
size_t LazDecodeThreads(const char* asked);

class CLasReader {
public:
    ~CLasReader() { Close(); }
    // Opens the file and checks its header against the file size; false with
    // Error() when the file is not a LAS file this reader can take whole.
    bool Open(const std::string& path);
    void Header(stLasHeaderInfo* out) const { *out = m_info; }
    // Up to max records; 0 at the end or on a read error (Error() set).
    size_t Next(stLasPointRecord* out, size_t max);
    // Up to max records as the file stores them (decoded when compressed),
    // RecordBytes() each; 0 at the end or on a read error.
    size_t NextRecords(unsigned char* out, size_t max);
    size_t RecordBytes() const { return m_recordBytes; }
    void Close();
    const std::string& Error() const { return m_error; }
    // Why the coordinates' unit, or the heights' alone, could not be read (the
    // header says which); empty when it was.
    const std::string& UnitNotRead() const { return m_unitNotRead; }

private:
    // A decoded chunk waiting to be handed out (why set when it failed).
    struct stDecodedChunk {
        std::vector<unsigned char> records;
        size_t points = 0;
        std::string why;
    };
    // Where a compressed file's chunks are, which comes next, and the chunks
    // decoded ahead.
    struct stLazState {
        stLazLayout layout;
        std::vector<stLazChunk> chunks;
        size_t chunk = 0;
        uint64_t next = 0;   // file position of that chunk
        size_t threads = 1;
        std::deque<stDecodedChunk> ready;
    };
    bool Fail(const std::string& why);
    bool ExtendedRecordsFit(uint64_t at, uint32_t count, uint64_t pointOffset, uint64_t size);
    bool ReadUnits(const unsigned char* h, size_t headerBytes, uint64_t pointOffset, uint64_t size,
                   stLasUnits* units);
    bool Refill();
    bool OpenLaz(const unsigned char* h, size_t headerBytes, uint64_t pointOffset, uint64_t size, uint64_t count);
    bool RefillLaz();
    void DecodeAhead();
    void JudgeColours(size_t records);

    std::unique_ptr<stLazState> m_laz;
    FILE* m_fp = nullptr;
    stLasHeaderInfo m_info{};
    int m_format = 0;
    size_t m_recordBytes = 0;
    int m_colourAt = -1;   // byte of red in a record, -1 without colour
    double m_scale[3]{}, m_offset[3]{};
    uint64_t m_left = 0;   // records not yet read from the file
    std::vector<unsigned char> m_chunk;
    size_t m_chunkRecords = 0, m_chunkAt = 0;
    bool m_judged = false, m_eightBit = false;
    bool m_lazBeyondCount = false;   // whole chunks after the header's count
    std::string m_error;
    std::string m_unitNotRead;   // why the coordinates' unit could not be read; empty when it was
    bool m_heightUnitOnly = false;   // only the heights' unit: the plan is in metres
};

class CLasWriter {
public:
    ~CLasWriter();
    // Compressed (LAZ) points when compressed.
    bool Open(const std::string& path, bool compressed);
    // Version 1.1 to 1.4; the extents give the offsets and the scale.
    bool Header(const stLasHeaderInfo& h);
    bool Point(const stLasPointRecord& p);
    // Writes the counts and extents of the points written and closes; on any
    // failure (now or before) the file is removed and false returned.
    bool Close();
    bool IsOpen() const { return m_fp != nullptr; }
    const std::string& Error() const { return m_error; }

private:
    bool Fail(const std::string& why);
    bool Flush();
    bool WriteHeaderBlock();

    FILE* m_fp = nullptr;
    std::string m_path;
    bool m_failed = false, m_headerDone = false;
    int m_minor = 2, m_format = 3;
    size_t m_recordBytes = 0, m_headerBytes = 0;
    double m_scale[3]{0.001, 0.001, 0.001};
    double m_offset[3]{};
    int32_t m_min[3]{}, m_max[3]{};
    uint64_t m_count = 0;
    uint16_t m_year = 0, m_day = 0;
    std::vector<unsigned char> m_buffer;
    std::string m_error;
    // Compressed output: the chunks written so far.
    bool m_lazOut = false;
    stLazLayout m_layout;
    size_t m_vlrBytes = 0;
    std::vector<stLazChunk> m_chunks;
};

// Whether the name ends in ".laz" without regard to case.
bool IsLazName(const std::string& path);

} // namespace cloudlink
