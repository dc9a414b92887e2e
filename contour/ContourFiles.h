#pragma once
// The two contour work files. Work file 1 is a stream of parts: a header record
// (code, level, point count) and that many point records (X northing, Y easting).
// Work file 2 indexes it: four leading records (lowest level, highest level,
// interval, index interval), then one record per part (level, byte offset of the
// part's header in work file 1). Little-endian, records unpadded, no file header.

#include "app/DocFileFormats.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#pragma pack(push, 1)
struct stContourRec {
    int16_t code;        // 0 point record; 1, 2 or 3 part header (CONTOUR_CODE_...)
    double levelOrX;     // header: level in metres; point: X
    double countOrY;     // header: points that follow, as a double; point: Y
};
struct stContourIndexRec {
    double value;        // level, or one of the four leading parameters
    int32_t offset;      // byte offset of the part's header in work file 1; 0 in the leading records
};
#pragma pack(pop)
static_assert(sizeof(stContourRec) == 18);
static_assert(sizeof(stContourIndexRec) == 12);

constexpr int16_t CONTOUR_CODE_POINT = 0;
constexpr int16_t CONTOUR_CODE_SMOOTHING = 1;        // smoothing spline
constexpr int16_t CONTOUR_CODE_THROUGH_POINTS = 2;   // spline through the end points
constexpr int16_t CONTOUR_CODE_STRAIGHT = 3;         // straight polyline (also two-point runs and slice contours)
constexpr int32_t CONTOUR_PART_MAX_POINTS = 2000;
constexpr int CONTOUR_LEADING_RECORDS = 4;

// Both work files open for writing. A polyline longer than 2000 points becomes
// several parts of the same level and code: the first holds points 1..2000, each
// further part starts with the last point written before it. Every part is
// preceded by its index record. The first write or close that fails ends the
// writing; FailedPath names the file.
class CContourWorkFiles {
public:
    CContourWorkFiles() = default;
    ~CContourWorkFiles();
    CContourWorkFiles(const CContourWorkFiles&) = delete;
    CContourWorkFiles& operator=(const CContourWorkFiles&) = delete;

    // append false: both files are made anew and work file 2 gets the four
    // leading records; true: both are extended. The writing goes to files beside
    // them, which replace them together at Close. False when a file cannot be
    // opened (FailedPath names it; nothing stays open).
    bool Open(const char* streamPath, const char* indexPath, bool append, const double leading[CONTOUR_LEADING_RECORDS]);
    // Points x[0..count-1], y[0..count-1] as parts; false once writing failed.
    bool WritePart(int16_t code, double level, const double* x, const double* y, int32_t count);
    // A part of no points: its index record and a header counting 0.
    bool WriteEmptyPart(int16_t code, double level);
    // Writes what is buffered, closes both and puts them in place of the files
    // named; false when anything failed, and then the files named are as they were.
    bool Close();

    bool Failed() const { return !m_failedPath.empty(); }
    const char* FailedPath() const { return m_failedPath.c_str(); }
    // Parts written since Open.
    int32_t PartCount() const { return m_parts; }

private:
    struct stOutFile {
        FILE* fp = nullptr;
        std::string path;
        std::string temp;                 // written beside path while open
        std::unique_ptr<char[]> buffer;   // WRITE_BUFFER_BYTES, written before it is read
        size_t used = 0;
    };
    bool Put(stOutFile& f, const void* bytes, size_t size);
    bool PutPoints(const double* x, const double* y, int32_t count);
    bool Flush(stOutFile& f);
    bool Fail(const stOutFile& f);
    void CloseQuietly();
    bool PutInPlace();

    stOutFile m_stream, m_index;
    int64_t m_offset = 0;          // bytes in work file 1
    int32_t m_parts = 0;
    std::string m_failedPath;
};

// Work file 1 read part by part, as the mesh and section calculations read the
// contours: a header record (its code not examined; the count a double), then the
// points. A part whose count is negative, not a whole number or beyond the file's
// remaining records, whose level or a point of which is not finite, a record cut
// short or a read error end the reading as damage (Check() says where); the end
// of the file after a whole part is the end.
class CContourPartReader {
public:
    CContourPartReader() = default;
    ~CContourPartReader() { Close(); }
    CContourPartReader(const CContourPartReader&) = delete;
    CContourPartReader& operator=(const CContourPartReader&) = delete;

    // False when the file cannot be opened.
    bool Open(const char* path);
    // The next part into level and x[0..count-1], y[0..count-1] (the vectors keep
    // their room between parts); false at the end or on damage.
    bool Next(double* level, std::vector<double>& x, std::vector<double>& y);
    // The header code of the part Next gave last (CONTOUR_CODE_...).
    int16_t Code() const { return m_code; }
    // Sound until damage was met; record is the 1-based part.
    const stFileCheck& Check() const { return m_check; }
    void Close();

private:
    FILE* m_fp = nullptr;
    int64_t m_remaining = 0;          // records after the current position
    int64_t m_part = 0;
    int16_t m_code = CONTOUR_CODE_POINT;
    stFileCheck m_check;
    std::vector<stContourRec> m_records;
};
