// LAS point clouds through the point-cloud library: the header's count grows
// the point array once, then the library hands out records 1000 at a time. A
// point with a colour is named by it (#RRGGBB, red from the low byte); a point
// without one is white, the name of a point without colour. A file whose
// colours are all 0 recorded none (a point format with colour fields left
// empty): its points are points without colour, not black ones. The intensity
// goes to the intensity slot of every point and gives the class character at
// the end.

#include "exchange/Cloudlink.h"
#include "exchange/ImportAppend.h"

#include "app/DocFileShared.h"
#include "app/Feedback.h"
#include "app/Report.h"
#include "app/MemVector.h"
#include "app/UnsavedParts.h"
#include "platform/fs/Path.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr char NO_READ_LIBRARY[] = "LAS(LAZ)ファイルを読み込むためのDLLが見つかりませんでした";
constexpr char READ_FAILED[] = "ファイルの読込に失敗しました";
constexpr char VERSION_LINE[] = "[LAS ver.%d.%d] %s%s";
constexpr char BEYOND_COUNT[] =
    "%s%s\nには、ヘッダーの点数 %llu 点を超える点レコードがあります。ヘッダーの点数の %llu 点だけを読み込みました。";
constexpr char UNIT_NOT_READ[] =
    "%s%s\nの座標の長さの単位を読めませんでした。座標と高さをファイルの数値のまま (メートルとして) 読み込みました。\n%s";
constexpr char HEIGHT_UNIT_NOT_READ[] =
    "%s%s\nの高さの長さの単位を読めませんでした。高さを平面の座標と同じ単位として読み込みました。\n%s";
constexpr int32_t LAS_GROW_MARGIN = 10;
constexpr uint32_t NO_COLOUR = 0xFFFFFFu;   // the colour a point without one is named by

void ColourName(uint32_t colour, char* name)
{
    WriteRgbName(colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF, name);
}

// "ファイルの読込に失敗しました (name.las)" with the library's reason on a line of its own.
void ShowReadFailed(const CString& failure, const stCloudlinkReadCalls& las)
{
    const char* reason = las.lastError ? las.lastError() : nullptr;
    CString text(failure);
    if (reason && *reason) {
        text += "\n";
        text += reason;
    }
    ReportMessage(text, MB_OK);
}

} // namespace

int ImportLasPoints(const char* path, std::vector<CString>* readFiles, const char* caption,
                    stImportFileReport* /*report*/)
{
    MarkModified(DATA_PART_POINTS);
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(path, drive, dir, fname, ext);
    CString failure;
    failure.Format("%s (%s%s)", READ_FAILED, fname, ext);
    if (!LoadCloudlink()) {
        ReportMessage(NO_READ_LIBRARY, MB_OK);
        return IMPORT_UNUSABLE;
    }
    const stCloudlinkReadCalls las = CloudlinkReadCalls();
    if (!las.ok) {
        ReportMessage(CLOUDLINK_ENTRY_MISSING, MB_OK);
        return IMPORT_UNUSABLE;
    }
    // The library opens what it is given and would wait on a FIFO or device: only
    // a regular file goes to it (a missing one is left to its own reason).
    FILE* probe = OpenFileForReading(path, "rb", false);
    if (!probe && errno != ENOENT && errno != ENOTDIR) return IMPORT_UNUSABLE;
    if (probe) std::fclose(probe);
    stLasHeaderInfo header;
    std::memset(&header, 0, sizeof(header));
    if (!las.open(path) || !las.header(&header)) {
        ShowReadFailed(failure, las);
        las.close();
        return IMPORT_UNUSABLE;
    }
    const char* unitReason = header.unitNotRead && las.lastError ? las.lastError() : nullptr;
    const std::string unitNotRead = unitReason ? unitReason : "";
    CString version;
    version.Format(VERSION_LINE, header.major, header.minor, fname, ext);

    CPointAppender append;
    if (!append.Room(static_cast<int64_t>(std::min<uint64_t>(header.count, IMPORT_POINT_LIMIT)), LAS_GROW_MARGIN)) {
        las.close();
        return IMPORT_NO_MEMORY;
    }
    CString message;
    if (caption && *caption)
        message.Format("%s %s", caption, version.GetString());
    else
        message = version;
    const std::unique_ptr<ProgressFeedback> pace = StartBarFeedback(message, 40, 100);

    CMemVector buffer(sizeof(stLasPointRecord), LAS_BATCH_RECORDS);
    stLasBatch batch{buffer.Records<stLasPointRecord>(), buffer.Count(), 0};
    if (!batch.records) {
        las.close();
        return IMPORT_NO_MEMORY;
    }
    int result = IMPORT_DONE;
    uint64_t taken = 0;
    uint32_t colourOr = 0;   // the OR of every colour read: 0 when the file holds none
    bool stop = false;
    while (!stop && las.next(&batch)) {
        const uint64_t n = std::min(batch.count, batch.capacity);
        for (uint64_t i = 0; i < n; ++i) {
            if (append.Full()) {
                ReportPointLimit(path);
                stop = true;
                break;
            }
            const stLasPointRecord& r = batch.records[i];
            stRndPoint* rec = append.Add();
            if (!rec) {
                result = IMPORT_NO_MEMORY;
                stop = true;
                break;
            }
            rec->X = r.X;
            rec->Y = r.Y;
            rec->Z = r.Z;
            const bool coloured = r.colour != 0 || (r.flags & LAS_RECORD_HAS_COLOUR);
            ColourName(coloured ? r.colour : NO_COLOUR, rec->name);
            colourOr |= r.colour;
            rec->work[IMPORT_WORK_INTENSITY_F] = FloatSlot(static_cast<float>(r.intensity));
            ++taken;
        }
        if (header.count > 0) pace->Tick(static_cast<uint64_t>(taken * 100.0 / static_cast<double>(header.count)));
    }
    // Fewer points than the header announced: the file ended early or a chunk
    // could not be decoded. The points of this file are taken back whole.
    if (result == IMPORT_DONE && !stop && taken < header.count) {
        g_RndCount = append.First() - 1;
        if (g_RndPoints) WriteRndEndRecord(g_RndPoints, g_RndCount);
        ShowReadFailed(failure, las);
        las.close();
        return IMPORT_UNUSABLE;
    }
    las.close();
    // Records the header does not count are not read, and said so.
    if (result == IMPORT_DONE && !stop && header.beyondCount) {
        CString beyond;
        beyond.Format(BEYOND_COUNT, fname, ext, static_cast<unsigned long long>(header.count),
                      static_cast<unsigned long long>(taken));
        ReportMessage(beyond, MB_OK | MB_ICONEXCLAMATION);
    }
    // A unit the library could not read: the numbers stand as the file holds them (the heights alone: they are
    // in the plan's unit), and the user is told why.
    if (result == IMPORT_DONE && !stop && header.unitNotRead) {
        CString said;
        said.Format(header.unitNotRead == LAS_HEIGHT_UNIT_NOT_READ ? HEIGHT_UNIT_NOT_READ : UNIT_NOT_READ, fname, ext,
                    unitNotRead.c_str());
        ReportMessage(said, MB_OK | MB_ICONEXCLAMATION);
    }
    if (readFiles) readFiles->push_back(version);
    if (colourOr == 0)
        for (int32_t i = append.First(); i <= g_RndCount; ++i) ColourName(NO_COLOUR, g_RndPoints[i].name);
    if (g_RndPoints) WriteRndEndRecord(g_RndPoints, g_RndCount);
    if (append.Added() > 0) AssignIntensityClasses(g_RndPoints, append.First());
    return result;
}
