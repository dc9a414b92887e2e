// The viewer snapshot (points, TIN and outline in one binary file, also the
// backups), the contour companions of a data file and the backup settings file.

#include "app/DocumentFiles.h"

#include "app/BackupSettings.h"
#include "app/DocFileShared.h"
#include "app/GroundResults.h"
#include "app/Report.h"
#include "app/StartValues.h"
#include "contour/ContourState.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/Path.h"
#include "platform/fs/SaveSet.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr size_t WRITE_BLOCK_BYTES = 1 << 20;
constexpr int32_t VEW_RND_SPARE = 100;        // records beyond the snapshot's points when the array grows

static_assert(sizeof(stBackupSettings::path) == BACKUP_FILE_PATH_BYTES);

// Buffered writes into a stream; the first failure sticks.
class CBlockWriter {
public:
    CBlockWriter(FILE* fp, CFileProgress& progress) : m_fp(fp), m_progress(progress) { m_buf.reserve(WRITE_BLOCK_BYTES); }
    void Put(const void* data, size_t bytes)
    {
        const auto* p = static_cast<const char*>(data);
        m_buf.insert(m_buf.end(), p, p + bytes);
        if (m_buf.size() >= WRITE_BLOCK_BYTES) Flush();
    }
    void Int32(int32_t v) { Put(&v, sizeof(v)); }
    // One item (point, line or entry) done.
    void Item()
    {
        if (++m_items % 1024 == 0) m_progress.Pacer().Tick(m_items);
    }
    bool Flush()
    {
        if (m_ok && !m_buf.empty()) m_ok = std::fwrite(m_buf.data(), 1, m_buf.size(), m_fp) == m_buf.size();
        m_buf.clear();
        return m_ok;
    }

private:
    FILE* m_fp;
    CFileProgress& m_progress;
    std::vector<char> m_buf;
    uint64_t m_items = 0;
    bool m_ok = true;
};

// Copies a companion over a work file and gives the copy normal attributes.
bool CopyOverWorkFile(const char* from, const char* workFile)
{
    if (!workFile[0] || !CopyFile(from, workFile, FALSE)) return false;
    SetFileAttributes(workFile, FILE_ATTRIBUTE_NORMAL);
    return true;
}

// Room for a snapshot: n points and m lines with record 0 and the end record.
// False (with its message) when an array cannot grow; the data stay usable.
bool MakeRoomForSnapshot(const stVewLayout& layout)
{
    const int64_t needPoints = static_cast<int64_t>(layout.points) + 2;
    if (g_RndCapacity < needPoints || RndBlockRecords() < needPoints || !g_RndPoints) {
        const int64_t capacity = static_cast<int64_t>(layout.points) + VEW_RND_SPARE;
        if (capacity > std::numeric_limits<int32_t>::max() || ResizeRndArray(static_cast<int32_t>(capacity)) != 0) {
            ShowNoMemory();
            return false;
        }
        g_RndCapacity = static_cast<int32_t>(capacity);
    }
    if (layout.lines > 0) {
        const int32_t capacity = CalcTriLineLoadCapacity(layout.lines, layout.points, g_TriLineCapacity);
        if (capacity < 0 || (capacity != g_TriLineCapacity && ResizeTriLineArray(capacity) != 0) || !g_TriLines) {
            ShowTinNoMemory();
            return false;
        }
        g_TriLineCapacity = capacity;
    }
    return true;
}

// The contour levels from the level work file. A companion copied over it
// (named by companion) that is damaged is refused with its name; a work file
// left from before says nothing.
void TakeContourLevels(const char* companion, bool copied)
{
    FILE* fp = g_ContourTempPath2[0] ? kfopen(g_ContourTempPath2, "rb") : nullptr;
    if (!fp) return;
    double levels[CONTOUR_LEVEL_HEADER_RECORDS];
    const stFileCheck check = ReadContourLevels(fp, levels);
    std::fclose(fp);
    if (!check.Sound()) {
        if (copied) ShowFileRefused(companion, check);
        return;
    }
    g_ContourLow = levels[0];
    g_ContourHigh = levels[1];
    g_ContourInterval = levels[2];
    g_ContourIndexInterval = levels[3];
}

} // namespace

// ---- Viewer snapshot ---------------------------------------------------------------------------

int WriteVewFile(FILE* fp, const char* path)
{
    if (!fp) return -1;
    CDocFileBusy busy;
    const int32_t n = std::max(g_RndCount, 0);
    const int32_t m = g_TriValid ? std::max(g_TriLineCount, 0) : 0;
    const int32_t k = g_BndList ? std::clamp(g_BndList[0], 0, BND_FILE_MAX_POINTS) : 0;
    CFileProgress progress("書き込み中... ", static_cast<uint64_t>(n) + m + k);
    CBlockWriter out(fp, progress);

    out.Int32(n);
    unsigned char record[VEW_POINT_BYTES];
    for (int32_t i = 1; i <= n; ++i) {
        FormatVewPoint(g_RndPoints[i], record);
        out.Put(record, sizeof(record));
        out.Item();
    }
    const int32_t header[4] = {0, g_TriFlag, m, TRI_HEADER_LAST};
    out.Put(header, sizeof(header));
    for (int32_t i = 1; i <= m; ++i) {
        const stTriLine& line = g_TriLines[i];
        const int32_t fields[4] = {line.start, line.end, line.left, line.right};
        out.Put(fields, sizeof(fields));
        out.Item();
    }
    out.Int32(k);
    for (int32_t i = 1; i <= k; ++i) {
        out.Int32(g_BndList[i]);
        out.Item();
    }
    const bool written = out.Flush();
    if (CloseWrittenStream(fp) && written) return 0;
    ShowWriteFailed(path);
    return -1;
}

bool WriteVewFileWhole(const char* path)
{
    CSaveSet set;
    FILE* fp = OpenSaveSetFile(set, path, "wb");
    // The snapshot writer closes the stream and names the file when it fails.
    if (!fp || WriteVewFile(fp, path) != 0) return false;
    if (set.Commit()) return true;
    ReportSaveFailureText(path, set.FailedError());
    return false;
}

int ReadVewFile(const char* path)
{
    FILE* fp = kfopen(path, "rb");
    if (!fp) return -1;
    const int32_t countBefore = g_RndCount;
    CDocFileBusy busy;
    const int64_t bytes = std::max<int64_t>(StreamBytes(fp), 0);
    CFileProgress progress("読み込み中... ", static_cast<uint64_t>(bytes) * 2);

    // Pass 1 checks the whole file; nothing changes before it is found sound.
    stVewLayout layout;
    stFileCheck check = CheckVewFile(fp, &layout, progress.Progress());
    if (!check.Sound() || !g_BndList || !MakeRoomForSnapshot(layout)) {
        std::fclose(fp);
        if (!check.Sound()) ShowFileRefused(path, check);
        return -1;
    }

    struct stShifted {   // pass 2's bytes follow pass 1's on the bar
        CFileProgress* progress;
        uint64_t base;
    } shifted{&progress, static_cast<uint64_t>(bytes)};
    const stFileProgress pass2{[](void* c, uint64_t done) {
                                   auto* s = static_cast<stShifted*>(c);
                                   s->progress->Pacer().Tick(s->base + done);
                               },
                               &shifted};
    // Pass 2 reads into arrays of its own: a file changed since pass 1 is
    // refused with the points, TIN and outline held before untouched.
    const int32_t lineCount = std::max(layout.lines, 0);
    std::vector<stRndPoint> points;
    std::vector<stTriLine> lines;
    std::vector<int32_t> list;
    try {
        points.resize(static_cast<size_t>(layout.points) + 2);
        lines.resize(static_cast<size_t>(lineCount) + 2);
        list.resize(BND_LIST_ENTRIES);
    } catch (const std::bad_alloc&) {
        std::fclose(fp);
        ShowNoMemory();
        return -1;
    }
    stShortenedNames shortened;
    check = ReadVewContent(fp, layout, points.data(), lines.data(), list.data(), pass2, &shortened);
    std::fclose(fp);
    if (!check.Sound()) {
        ShowFileRefused(path, check);
        return -1;
    }
    std::copy(points.begin(), points.end(), g_RndPoints);
    if (lineCount > 0) std::copy(lines.begin(), lines.end(), g_TriLines);
    std::copy(list.begin(), list.end(), g_BndList);

    ForgetUnreadCompanions();
    g_RndCount = layout.points;
    g_RndValid = -1;
    g_TriFlag = layout.triFlag;
    g_TriLineCount = std::max(layout.lines, 0);
    g_TriValid = layout.lines > 0 ? -1 : 0;

    g_ContourValid = 0;
    g_ShowContours = 0;
    const std::string ct1Path = CompanionOf(path, ".ct1"), ct2Path = CompanionOf(path, ".ct2");
    const char* ct1 = ct1Path.c_str();
    const char* ct2 = ct2Path.c_str();
    if (PathFileExists(ct1) && CopyOverWorkFile(ct1, g_ContourTempPath1)) g_ContourValid = -1;
    NoteResultReadFromFile(GROUND_RESULT_CONTOURS);
    // The levels the contours were traced at come with them; without them no
    // level file of the data set before stays to be shown or saved as theirs.
    const bool levelsCopied = g_ContourValid && PathFileExists(ct2) && CopyOverWorkFile(ct2, g_ContourTempPath2);
    if (!levelsCopied && g_ContourTempPath2[0]) DeleteFile(g_ContourTempPath2);
    SetElevationRangeAndContourDefaults();
    if (levelsCopied) TakeContourLevels(ct2, true);
    if (g_RndCount != countBefore) LimitPointDisplayMode();
    if (shortened.count > 0)
        ReportMessage((std::string(path) + "\n\n" + ShortenedNamesText(shortened)).c_str(), MB_OK | MB_ICONINFORMATION);
    return 0;
}

// ---- Contour companions ----------------------------------------------------------------------------

int CopyContourFiles(const char* path, CSaveSet& set)
{
    const std::string ct1Path = CompanionOf(path, ".CT1"), ct2Path = CompanionOf(path, ".CT2");
    const char* ct1 = ct1Path.c_str();
    const char* ct2 = ct2Path.c_str();
    if (!g_ContourValid && g_ContourFilesStale) {
        // Contour files of ground replaced since are no part of the set any more.
        for (const char* target : {ct1, ct2})
            if (!set.Remove(target)) {
                ReportSaveFailureText(target, set.FailedError());
                return 1;
            }
        return -1;
    }
    if (!g_ContourValid) {
        // Contour files the open could not read go to another place as they are.
        for (const char* target : {ct1, ct2})
            if (CarryUnreadCompanion(set, target) == CARRY_FAILED) return 1;
        return -1;
    }
    // Contours read without a level file beside them hold no levels: the contour
    // file is saved alone. A level file the open could not read goes along as it
    // is; one of other contours at the new place goes.
    const bool levelsHeld = g_ContourTempPath2[0] && PathFileExists(g_ContourTempPath2);
    for (const auto& [work, target] : {std::pair<const char*, const char*>{g_ContourTempPath1, ct1}, {g_ContourTempPath2, ct2}}) {
        if (work == g_ContourTempPath2 && !levelsHeld) {
            const CompanionCarry carried = CarryUnreadCompanion(set, target);
            if (carried == CARRY_FAILED) return 1;
            if (carried == CARRY_NONE && !set.Remove(target)) {
                ReportSaveFailureText(target, set.FailedError());
                return 1;
            }
            continue;
        }
        if (!MayReplaceCompanion(target)) return 1;
        const char* temp = set.Add(target);
        if (!temp || !CopyFile(work, temp, FALSE)) {
            set.Fail();
            ShowWriteFailed(target);
            return 1;
        }
    }
    return 0;
}

void LoadContFiles()
{
    char name[_MAX_FNAME];
    _splitpath(g_DataFilePath, nullptr, nullptr, name, nullptr);
    std::snprintf(g_DataName, sizeof(g_DataName), "%s", name);

    g_ContourValid = 0;
    g_ShowContours = 0;
    const std::string ct1Path = CompanionOf(g_DataFilePath, ".ct1"), ct2Path = CompanionOf(g_DataFilePath, ".ct2");
    const char* ct1 = ct1Path.c_str();
    const char* ct2 = ct2Path.c_str();
    bool levelsCopied = false;
    if (PathFileExists(ct1)) {
        if (!CopyOverWorkFile(ct1, g_ContourTempPath1)) {
            ShowWriteFailed(g_ContourTempPath1);
            // Not read: both files stay through the saves of this data set.
            NoteUnreadCompanion(ct1);
            NoteUnreadIfPresent(ct2);
            return;
        }
        g_ContourValid = -1;
        NoteResultReadFromFile(GROUND_RESULT_CONTOURS);
        g_ShowContours = -1;
        if (PathFileExists(ct2)) {
            levelsCopied = CopyOverWorkFile(ct2, g_ContourTempPath2);
            if (!levelsCopied) {
                ShowWriteFailed(g_ContourTempPath2);
                // Not read: the level file stays through the saves of this data set.
                NoteUnreadCompanion(ct2);
            }
        }
    }

    TakeContourLevels(ct2, levelsCopied);
}

// ---- Backup settings -------------------------------------------------------------------------------

int WriteBackupSettings()
{
    // The settings held are replaced only by a file written whole.
    CSaveSet set;
    const char* temp = set.Add(g_ParamFilePath);
    FILE* fp = temp ? kfopen(temp, "wt") : nullptr;
    if (!fp) return 0;
    // The path is one line: one holding a line break (a data file so named) is
    // not kept, so that its part before the break is never read back as the
    // backup's and the switch after it stays in its line. The backup is named
    // again before each use.
    const char* path = std::strpbrk(g_BackupFilePath, "\r\n") ? "" : g_BackupFilePath;
    const bool ok = std::fprintf(fp, "%d\n%d\n%s\n%d\n", static_cast<int>(BackupPromptSetting()),
                                 static_cast<int>(g_BackupInterval), path,
                                 g_BackupToWorkFolder ? 1 : 0) > 0;
    if (!CloseWrittenStream(fp) || !ok || !set.Commit()) return 0;
    g_ParamFileDamaged = false;
    return -1;
}

int ReadBackupSettings()
{
    g_ParamFileDamaged = false;
    if (!g_ParamFilePath[0]) return 0;
    // A file there that cannot be opened (a folder of its name, a link loop, no
    // permission) is no missing file: told, and kept from the reminder's backups
    // as a damaged one is, with the settings held.
    FILE* fp = OpenKeptFileForReading(g_ParamFilePath, "rt");
    if (!fp) {
        g_ParamFileDamaged = errno != ENOENT && errno != ENOTDIR;
        return 0;
    }
    stBackupSettings s;
    s.prompt = g_BackupPrompt;
    s.interval = g_BackupInterval;
    std::memcpy(s.path, g_BackupFilePath, sizeof(s.path));
    s.toWorkFolder = g_BackupToWorkFolder;
    const stFileCheck check = ReadBackupSettingsText(fp, &s);
    std::fclose(fp);
    // A line not read keeps its setting's default: the user is told, and the
    // file stays as it is for the user to mend (the reminder does not replace it).
    g_ParamFileDamaged = !check.Sound();
    if (g_ParamFileDamaged) ShowSettingsLineUnread(g_ParamFilePath, check);
    g_BackupPrompt = s.prompt;
    g_BackupInterval = s.interval;
    std::memcpy(g_BackupFilePath, s.path, sizeof(g_BackupFilePath));
    g_BackupToWorkFolder = s.toWorkFolder;
    return -1;
}
