// CL3 point clouds: a 115-byte header (only its colour flag is used), then
// blocks of a 5-byte head (int32 count, one byte) and count records of
// Y, X, Z (doubles), intensity (float) and, with the colour flag, red, green
// and blue bytes. A negative count ends the file; bytes after it are damage
// (what was read before stays, and is told). A record whose Y, X or Z is
// no finite number is no point: it is counted by its number in the file.

#include "exchange/ImportAppend.h"

#include "platform/fs/FileStream.h"
#include "app/UnsavedParts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int CL3_HEADER_BYTES = 115;
constexpr int CL3_COLOUR_FLAG_AT = 110;
constexpr int CL3_BLOCK_HEAD_BYTES = 5;
constexpr int CL3_RECORD_BYTES = 28;
constexpr int CL3_COLOUR_RECORD_BYTES = 31;
constexpr size_t CL3_RECORDS_PER_READ = 65536;
constexpr float CL3_INTENSITY_MAX = 9999.0f;
constexpr int32_t CL3_GROW_MARGIN = 100;
constexpr int ESTIMATE_FROM_PERCENT = 5;

template <class T>
T Read(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

} // namespace

int ImportCl3Points(const char* path, const stImportOptions& options, const char* caption,
                    stImportFileReport* report)
{
    MarkModified(DATA_PART_POINTS);
    FILE* fp = kfopen(path, "rb");
    if (!fp) {
        report->openFailed = true;
        return IMPORT_UNUSABLE;
    }
    std::fseek(fp, 0, SEEK_END);
    const int64_t fileBytes = std::ftell(fp);
    std::rewind(fp);
    unsigned char header[CL3_HEADER_BYTES];
    if (fileBytes < CL3_HEADER_BYTES || std::fread(header, 1, CL3_HEADER_BYTES, fp) != CL3_HEADER_BYTES) {
        std::fclose(fp);
        report->damaged = true;
        return IMPORT_DONE;
    }
    const bool colour = header[CL3_COLOUR_FLAG_AT] != 0;
    const int recordBytes = colour ? CL3_COLOUR_RECORD_BYTES : CL3_RECORD_BYTES;
    const float limit = static_cast<float>(options.intensityLimit);

    CPointAppender append;
    CImportProgress progress(caption, 100);
    std::vector<unsigned char> buffer(CL3_RECORDS_PER_READ * static_cast<size_t>(recordBytes));
    int64_t position = CL3_HEADER_BYTES;
    int64_t recordNumber = 0;   // of the record read last, from 1 over all blocks
    int result = IMPORT_DONE;
    bool stop = false;
    while (!stop) {
        unsigned char head[CL3_BLOCK_HEAD_BYTES];
        const size_t got = std::fread(head, 1, CL3_BLOCK_HEAD_BYTES, fp);
        if (got == 0) break;   // the end of the file
        if (got < CL3_BLOCK_HEAD_BYTES) {
            report->damaged = true;
            break;
        }
        position += CL3_BLOCK_HEAD_BYTES;
        const int32_t count = Read<int32_t>(head);
        if (count < 0) {
            // The end mark: bytes after it are records no count reaches.
            if (position < fileBytes) report->damaged = true;
            break;
        }
        // A count the rest of the file cannot hold is damage: what is there is read.
        const int64_t left = (fileBytes - position) / recordBytes;
        int64_t take = count;
        const bool cut = take > left;
        if (cut) {
            take = left;
            report->damaged = true;
        }
        int64_t need = take;
        const int32_t readSoFar = append.Added();
        const int64_t percent = fileBytes > 0 ? position * 100 / fileBytes : 100;
        if (readSoFar > 0 && percent >= ESTIMATE_FROM_PERCENT && percent < 100)
            need = std::max<int64_t>(need, static_cast<int64_t>(readSoFar) / percent * (105 - percent));
        if (!append.Room(take, static_cast<int32_t>(std::min<int64_t>(need - take, IMPORT_POINT_LIMIT)) +
                                   CL3_GROW_MARGIN)) {
            result = IMPORT_NO_MEMORY;
            break;
        }
        for (int64_t done = 0; done < take && !stop;) {
            const size_t n = static_cast<size_t>(std::min<int64_t>(take - done, CL3_RECORDS_PER_READ));
            const size_t records = std::fread(buffer.data(), static_cast<size_t>(recordBytes), n, fp);
            if (records < n) {
                report->damaged = true;
                stop = true;
            }
            for (size_t i = 0; i < records; ++i) {
                const unsigned char* r = buffer.data() + i * static_cast<size_t>(recordBytes);
                ++recordNumber;
                const double y = Read<double>(r), x = Read<double>(r + 8), z = Read<double>(r + 16);
                if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
                    report->NoteBad(recordNumber, LINE_FAULT_RANGE);
                    continue;
                }
                float intensity = Read<float>(r + 24);
                const bool low = intensity <= limit;
                if (low && options.intensityAction == IMPORT_INTENSITY_DISCARD) {
                    ++report->discarded;
                    continue;
                }
                if (intensity >= CL3_INTENSITY_MAX) intensity = CL3_INTENSITY_MAX;
                stRndPoint* rec = append.Add();
                if (!rec) {
                    result = IMPORT_NO_MEMORY;
                    stop = true;
                    break;
                }
                rec->Y = y;
                rec->X = x;
                rec->Z = z;
                if (colour)
                    WriteRgbName(r[28], r[29], r[30], rec->name);
                else
                    WriteRgbName(255, 255, 255, rec->name);
                rec->work[IMPORT_WORK_INTENSITY_F] = FloatSlot(intensity);
                if (low && options.intensityAction == IMPORT_INTENSITY_INVALID) rec->flag1 = 1;
            }
            done += static_cast<int64_t>(records);
            position += static_cast<int64_t>(records) * recordBytes;
            progress.Step(static_cast<uint64_t>(fileBytes > 0 ? position * 100 / fileBytes : 0), append.Added());
        }
        if (result != IMPORT_DONE || cut) break;
    }
    if (std::ferror(fp)) report->damaged = true;
    // Read to its end: a file without a point is told so.
    report->pointText = result == IMPORT_DONE && !report->damaged;
    std::fclose(fp);
    if (g_RndPoints) WriteRndEndRecord(g_RndPoints, g_RndCount);
    if (append.Added() > 0) AssignIntensityClasses(g_RndPoints, append.First());
    return result;
}
