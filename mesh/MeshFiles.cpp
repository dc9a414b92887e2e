/*
 * Moves the document's mesh between the g_Mesh globals and its text files. A writer builds the
 * whole text in memory, checks its length against the reader's limit and puts it on disk through a
 * CSaveSet. A reader parses the text into local structures and checks it before it touches the
 * globals. When a mesh is replaced, the node array gets its room next, then the plan data are
 * cleared, the header is applied, and the nodes and outlines are stored; the store functions rely
 * on the counts the header has just set. A plan mesh is laid over the grid already held instead.
 * The dialogs at the end add the choice of file, the questions about unsaved work and the redraws.
 */
#include "mesh/MeshFiles.h"

#include "alignment/RouteFiles.h"
#include "app/DataSetGuard.h"
#include "app/DataStore.h"
#include "app/DocFileShared.h"
#include "app/GroundResults.h"
#include "app/UnsavedParts.h"
#include "app/TextHelpers.h"
#include "mesh/MeshModel.h"
#include "mesh/MeshText.h"
#include "platform/afx/Afx.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/SaveSet.h"
#include "platform/res/Resources.h"
#include "render/ViewHistory.h"
#include "app/ViewRequests.h"
#include "ui/FileDialogs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Read through the two functions below at each use, so writer and reader of a format always apply
// the same limit. A negative value falls back to the constant as well.
int64_t s_MshLimit = 0, s_MvoLimit = 0;   // tests' limits; 0: the constants
int64_t MshLimit() { return s_MshLimit > 0 ? s_MshLimit : MSH_FILE_MAX_BYTES; }
int64_t MvoLimit() { return s_MvoLimit > 0 ? s_MvoLimit : MVO_FILE_MAX_BYTES; }

constexpr UINT IDS_MESH_FILTER = 5361;      // "メッシュファイル (*.MSH)|*.MSH|すべてのファイル|*.*||"
constexpr UINT IDS_MESH_SAVE_TITLE = 5352;  // "メッシュデータ書き込み"
constexpr UINT IDS_MESH_OPEN_TITLE = 5353;  // "メッシュデータ読み込み"
constexpr UINT IDS_PLAN_OPEN_TITLE = 5483;  // "計画メッシュデータ読み込み"
constexpr UINT IDS_MVO_FILTER = 5371;       // "メッシュ土量ファイル (*.MVO)|*.MVO|すべてのファイル|*.*||"
constexpr UINT IDS_MVO_SAVE_TITLE = 5369;   // "メッシュ土量データ書き込み"
constexpr UINT IDS_MVO_OPEN_TITLE = 5373;   // "メッシュ土量ファイルの選択"
constexpr UINT IDS_NO_MEMORY = 5354;        // "メッシュデータ用メモリが確保できませんでした。"
constexpr UINT IDS_PITCH_DIFFERS = 5360;    // "メッシュピッチが一致していません"
constexpr UINT IDS_ROTATION_DIFFERS = 5363; // "メッシュ回転角が一致していません"
constexpr UINT IDS_ORIGIN_DIFFERS = 5367;   // "メッシュ原点座標が一致していません"
constexpr UINT IDS_COUNTS_DIFFER = 5368;    // "メッシュ測点数が一致していません"
constexpr UINT IDS_NO_ELEVATIONS = 5374;    // "メッシュ標高計算されていません"
constexpr UINT IDS_ALREADY_READ = 5472;     // "既に読み込まれているメッシュデータを選択しました"
constexpr UINT IDS_NO_VOLUMES = 5697;       // "土量計算されていません"
constexpr UINT IDS_MVO_NO_ELEVATIONS = 5745; // "標高計算されていません"
// One absolute tolerance for coordinates, angle and pitches alike. The tests use >, so a pitch of
// 5.005 fits a mesh of 5.0, while 5.02 does not.
constexpr double PLAN_FIT_TOL = 0.01;       // origin, rotation and pitch of a plan mesh
constexpr char AREAS_NOT_SAVED_TEXT[] =
    "デバック用面積計算の結果は土量ファイルに保存できません。\n"
    "ファイルには面積と書く所がなく、面積が盛土量として読まれます。";

void ShowOpenFailed(const char* path)
{
    CString text;
    text.Format("%s\nを開けませんでした。", path);
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
}

// The whole file, or false after the message (a missing file too).
bool ReadText(const char* path, int64_t maxBytes, std::string* text)
{
    // Just the missing file gets its message here. ReadMeshFile calls ReadTextFile directly for
    // the companion, because there a missing file is no error.
    const eTextFileRead read = ReadTextFile(path, maxBytes, eFileRole::Chosen, text);
    if (read == TEXT_FILE_MISSING) ShowOpenFailed(path);
    return read == TEXT_FILE_READ;
}

// Writes the text into set as the new file at path (lines end with CR LF in the
// file); false after the message, the set failed. A file longer than maxBytes,
// the most its reader takes, is not written: it could not be opened again.
bool WriteText(CSaveSet& set, const char* path, const std::string& text, int64_t maxBytes)
{
    // Text mode writes each '\n' as two bytes, so the length on disk is the text's size plus its
    // newlines: 1000 characters with 40 newlines make 1040 bytes. Comparing text.size() alone
    // would let through a file the reader then refuses.
    const int64_t bytes = static_cast<int64_t>(text.size() + std::count(text.begin(), text.end(), '\n'));
    if (bytes > maxBytes) {
        // The set may already hold other files, so it is failed as a whole and none of them should
        // go in place without this one.
        set.Fail();
        const std::string message =
            TooLongToReadText(path, bytes, maxBytes) + "メッシュのピッチを大きくするか、範囲を分けてください。";
        AfxMessageBox(message.c_str(), MB_OK | MB_ICONERROR);
        return false;
    }
    // The text goes to the name the set hands out, not to path itself; the file at path is
    // replaced at the commit. A null name ends in the same failure branch as a file that cannot be
    // opened.
    const char* temp = set.Add(path);
    FILE* fp = temp ? kfopen(temp, "wt") : nullptr;
    const bool written = fp && std::fwrite(text.data(), 1, text.size(), fp) == text.size();
    // The order of the tests matters: the stream is closed whenever it was opened, even after a
    // short write, and a failing close counts as a failed write because buffered text may reach
    // the disk only then.
    if (!fp || !CloseWrittenStream(fp) || !written) {
        set.Fail();
        ShowWriteFailed(path);
        return false;
    }
    return true;
}

// The set put in place; false after the message naming the file at fault.
bool CommitText(CSaveSet& set, const char* path)
{
    if (set.Commit()) return true;
    // A set can hold the mesh and its companion, so the file at fault need not be path; path is
    // named when the set gives no target.
    ShowWriteFailed(*set.FailedTarget() ? set.FailedTarget() : path);
    return false;
}

// Copies a path into a fixed name field, cut to MESH_NAME_BYTES - 1 bytes. strncpy leaves no
// terminator when the source fills the field, so it is set by hand. A Shift-JIS character can take
// two bytes and a plain cut may split one, hence the last call.
void CopyName(char* to, const char* from)
{
    std::strncpy(to, from, MESH_NAME_BYTES - 1);
    to[MESH_NAME_BYTES - 1] = '\0';
    TruncateSjisString(to, MESH_NAME_BYTES - 1);
}

// The counterpart of ApplyHeader: a header field added to one is needed in the other too, or its
// value is lost between saving and reading.
stMeshHeader CurrentHeader()
{
    stMeshHeader h;
    h.originX = g_MeshOriginX;
    h.originY = g_MeshOriginY;
    h.rotation = g_MeshRotation;
    h.length = g_MeshLength;
    h.width = g_MeshWidth;
    h.pitchL = g_MeshPitchL;
    h.pitchW = g_MeshPitchW;
    h.elevValid = g_MeshElevValid;
    h.cols = g_MeshCols;
    h.rows = g_MeshRows;
    return h;
}

// The header's values as the mesh's.
void ApplyHeader(const stMeshHeader& h)
{
    g_MeshOriginX = h.originX;
    g_MeshOriginY = h.originY;
    g_MeshRotation = h.rotation;
    g_MeshLength = h.length;
    g_MeshWidth = h.width;
    g_MeshPitchL = h.pitchL;
    g_MeshPitchW = h.pitchW;
    g_MeshElevValid = h.elevValid;
    NoteResultReadFromFile(GROUND_RESULT_MESH_HEIGHTS);
    g_MeshCols = h.cols;
    g_MeshRows = h.rows;
    // A header is enough for a valid frame, even without elevations; whether nodes exist is told
    // by g_MeshElevValid.
    g_MeshValid = 1;
}

// The nodes of a grid read from a file: counts set, records cleared (Col and Row
// kept), then each node line's fields.
void StoreNodes(const std::vector<stMeshNodeRead>& nodes, int64_t records, bool allFields)
{
    // Uses the counts ApplyHeader has just set, so it must run after it.
    g_MeshCellCount = g_MeshCols * g_MeshRows;
    CMeshCellLock lock(g_MeshCellsMem);
    stMeshCell* cells = lock.Get();
    if (!cells) return;
    // Node records start at index 1, so the last one is records - 1, held down to what the locked
    // array really has.
    const int64_t last = std::min(records - 1, lock.Held() - 1);
    for (int64_t i = 1; i <= last; ++i) {
        stMeshCell& c = cells[i];
        // A node without a line in the file keeps these zeros, and its ZFlag 0 marks its elevation
        // as missing.
        c.X = c.Y = c.CentreX = c.CentreY = c.Z = c.PlanZ = c.AvgZ = c.AvgPlanZ = c.Cut = c.Fill = 0.0;
        c.ZFlag = c.PlanFlag = 0;
    }
    for (const stMeshNodeRead& n : nodes) {
        if (n.index >= lock.Held()) continue;
        stMeshCell& c = cells[n.index];
        if (allFields) {
            // Copies the fields laid out before `spare` in one go, volumes and plan values
            // included. A field declared after `spare` would not be taken over, so the order of
            // members in stMeshCell matters here.
            std::memcpy(&c, &n.cell, offsetof(stMeshCell, spare));
        } else {
            c.X = n.cell.X;
            c.Y = n.cell.Y;
            // A mesh file has one elevation per node. The plan height starts equal to it, so a
            // node no plan mesh covers shows no difference between plan and ground.
            c.Z = c.PlanZ = n.cell.Z;
            c.Col = n.cell.Col;
            c.Row = n.cell.Row;
            c.ZFlag = n.cell.ZFlag;
        }
    }
}

// The OUTLINE array from a block: room for twice its count (empty when that
// cannot be had), the records, the copy of the first after the last.
void StoreOutline(const stMeshBlockRead& block)
{
    // Cleared first, so each early return below leaves an empty outline and not an old count over
    // new or missing records.
    g_MeshOutlineCount = 0;
    const auto n = static_cast<int32_t>(block.records.size());
    if (n == 0) return;
    // With 100 points the array gets room for 200, and a later outline of up to 100 points fits
    // without another resize.
    const int64_t room = 2 * int64_t{n};
    if (room > g_MeshOutlineCapacity) {
        if (room > INT32_MAX || ResizeMeshOutlineArray(static_cast<int32_t>(room)) != 0) return;
        g_MeshOutlineCapacity = static_cast<int32_t>(room);
    }
    CMeshOutlineLock lock(g_MeshOutlineMem);
    stMeshOutlinePt* out = lock.Get();
    // The closing copy lands at index n + 1, and index 0 is unused, so n + 2 records must be held:
    // 102 for 100 points.
    if (!out || lock.Held() < n + 2) return;
    std::copy(block.records.begin(), block.records.end(), out + 1);
    out[n + 1] = out[1];
    // The closing copy is not counted here, unlike in StorePlanLine.
    g_MeshOutlineCount = n;
}

// A PLANLINE polyline of plan list entry `entry` after the records there: room for
// twice what the array would then hold when it must grow; the entry's First and
// Last, and a counted copy of its first record. An empty block, or one the array
// cannot take, leaves the entry without a polyline (Last 0) and the polylines
// before as they were.
void StorePlanLine(int32_t entry, const stMeshBlockRead& block)
{
    stMeshPlanEntry& e = g_MeshPlanList[entry];
    // The polylines lie one after the other, each followed by its counted closing copy. A first
    // one of 4 points takes 1 to 4 with its copy at 5, making the count 5; a second of 3 points
    // then takes 6 to 8 with its copy at 9.
    e.First = g_MeshPlanOutlineCount + 1;
    e.Last = 0;
    const auto m = static_cast<int64_t>(block.records.size());
    if (m == 0) return;
    // This is the index of the closing copy, which is why the lock below must hold one record more
    // than it.
    const int64_t needed = g_MeshPlanOutlineCount + m + 1;
    if (needed > g_MeshPlanOutlineCapacity) {
        const int64_t room = 2 * needed;
        if (room > INT32_MAX || ResizeMeshPlanLineArray(static_cast<int32_t>(room)) != 0) return;
        g_MeshPlanOutlineCapacity = static_cast<int32_t>(room);
    }
    CMeshOutlineLock lock(g_MeshPlanOutlineMem);
    stMeshOutlinePt* out = lock.Get();
    if (!out || lock.Held() < needed + 1) return;
    std::copy(block.records.begin(), block.records.end(), out + e.First);
    e.Last = static_cast<int32_t>(e.First + m - 1);
    out[e.Last + 1] = out[e.First];
    // The count moves on as the last step, so a return before it leaves the next polyline to start
    // at the same place.
    g_MeshPlanOutlineCount = e.Last + 1;
}

// The message of the last failing fit check of a plan mesh, 0 when it fits.
UINT PlanMeshMismatch(const stMeshHeader& h)
{
    // Each test overwrites the one before, so the order ranks the messages: a file with another
    // pitch and other node counts is reported for its counts.
    UINT id = 0;
    if (h.elevValid == 0) id = IDS_NO_ELEVATIONS;
    if (std::fabs(h.originX - g_MeshOriginX) > PLAN_FIT_TOL || std::fabs(h.originY - g_MeshOriginY) > PLAN_FIT_TOL)
        id = IDS_ORIGIN_DIFFERS;
    if (std::fabs(h.rotation - g_MeshRotation) > PLAN_FIT_TOL) id = IDS_ROTATION_DIFFERS;
    if (std::fabs(h.pitchL - g_MeshPitchL) > PLAN_FIT_TOL || std::fabs(h.pitchW - g_MeshPitchW) > PLAN_FIT_TOL)
        id = IDS_PITCH_DIFFERS;
    if (h.cols != g_MeshCols || h.rows != g_MeshRows) id = IDS_COUNTS_DIFFER;
    return id;
}

// The refit comes before the drawing, since the mesh just read may lie far from the area in view.
void RedrawAfterRead()
{
    RefitViewToData();
    RedrawMainViewFull();
}

} // namespace

void SetMeshFileLimitsForTesting(int64_t mshBytes, int64_t mvoBytes)
{
    s_MshLimit = mshBytes;
    s_MvoLimit = mvoBytes;
}

// ---- Writers --------------------------------------------------------------------------------

bool WriteMeshFile(const char* path)
{
    // The mesh and its area replace the files before together, or neither does.
    CSaveSet set;
    // When the first call fails it has already shown its message, and the commit is skipped.
    return WriteMeshFile(set, path) && CommitText(set, path);
}

bool WriteMeshFile(CSaveSet& set, const char* path)
{
    std::string text;
    stMeshHeader h = CurrentHeader();
    AppendMeshHeader(text, h);
    if (g_MeshElevValid) {
        CMeshCellLock lock(g_MeshCellsMem);
        if (const stMeshCell* cells = lock.Get()) {
            // The product is formed in 64 bits, as rows times columns can pass the 32-bit range,
            // and is held down to the last record in the array.
            const int64_t last = std::min<int64_t>(int64_t{g_MeshRows} * g_MeshCols, lock.Held() - 1);
            for (int64_t i = 1; i <= last; ++i) AppendMshNodeLine(text, cells[i]);
        }
        // A single point makes no outline. The records from index 1 are written without the
        // closing copy, which StoreOutline makes again on reading.
        if (g_MeshOutlineCount > 1) {
            CMeshOutlineLock outline(g_MeshOutlineMem);
            if (outline.Get() && outline.Held() > g_MeshOutlineCount)
                AppendOutlineBlock(text, MESH_OUTLINE_KEY, outline.Get() + 1, g_MeshOutlineCount);
        }
    }
    if (!WriteText(set, path, text, MshLimit())) return false;
    char companion[MAX_PATH];
    CompanionPath(path, ".MBO", companion);
    // A negative count is taken as no area, and a count too large is held to the most points an
    // area may have.
    const int32_t points = std::clamp(g_MeshAreaPolyCount, 0, MESH_AREA_MAX_POINTS);
    if (points == 0) {
        // An older area no longer belongs to this mesh.
        if (!set.Remove(companion)) {
            ShowWriteFailed(companion);
            return false;
        }
        return true;
    }
    return WriteText(set, companion, MakeMboText(g_MeshAreaPoly, points), MBO_FILE_MAX_BYTES);
}

// Refuses without a message when there is nothing fit to save; SaveMvoFileDialog tests the same
// conditions beforehand and tells the user.
bool WriteMvoFile(const char* path)
{
    // The file has no place to say its fills are areas: readers would take them as volumes.
    if (!g_MeshValid || !g_MeshElevValid || !g_MeshVolumeValid || MeshVolumesAreAreas()) return false;
    std::string text;
    AppendMvoHeader(text, CurrentHeader(), MeshVolumesPerNode());
    {
        // The array locks end with this block, before the file is written and before a message box
        // can open.
        CMeshCellLock lock(g_MeshCellsMem);
        if (const stMeshCell* cells = lock.Get()) {
            const int64_t last = std::min<int64_t>(int64_t{g_MeshRows} * g_MeshCols, lock.Held() - 1);
            for (int64_t i = 1; i <= last; ++i) AppendMvoNodeLine(text, cells[i]);
            CMeshOutlineLock outline(g_MeshOutlineMem);
            if (g_MeshOutlineCount > 1 && outline.Get() && outline.Held() > g_MeshOutlineCount)
                AppendOutlineBlock(text, MESH_OUTLINE_KEY, outline.Get() + 1, g_MeshOutlineCount);
            CMeshOutlineLock plan(g_MeshPlanOutlineMem);
            if (g_MeshPlanOutlineCount > 1 && plan.Get()) {
                for (int32_t i = 1; i <= g_MeshPlanListCount && i <= MESH_PLAN_LIST_SIZE; ++i) {
                    const stMeshPlanEntry& e = g_MeshPlanList[i];
                    // Last 0 marks an entry without a polyline. The other tests drop a range that
                    // is reversed or reaches past the locked array.
                    if (e.Last == 0 || e.First < 1 || e.Last < e.First || e.Last >= plan.Held()) continue;
                    char key[32];
                    // The entry's Number goes into the key, so entry 3 ends in ",3"; ReadMvoStream
                    // takes it back from there.
                    std::snprintf(key, sizeof(key), "%s,%d", MESH_PLANLINE_KEY, e.Number);
                    AppendOutlineBlock(text, key, plan.Get() + e.First, e.Last - e.First + 1);
                }
            }
        }
    }
    CSaveSet set;
    if (!WriteText(set, path, text, MvoLimit()) || !CommitText(set, path)) return false;
    // Set after the commit, so a failed save leaves the name of the last volume file in place.
    CopyName(g_MeshVolFileName, path);
    return true;
}

// ---- Readers --------------------------------------------------------------------------------

bool ReadMeshFile(const char* path)
{
    std::string text, companionText;
    if (!ReadText(path, MshLimit(), &text)) return false;
    stMshRead msh;
    stFileCheck check = ReadMshText(text, &msh);
    if (!check.Sound()) {
        ShowFileRefused(path, check);
        return false;
    }
    char companion[MAX_PATH];
    CompanionPath(path, ".MBO", companion);
    // Read before the mesh is touched: a companion that is refused stops the whole read, while a
    // missing one just means no area came with the file.
    const eTextFileRead areaRead = ReadTextFile(companion, MBO_FILE_MAX_BYTES, eFileRole::Chosen, &companionText);
    if (areaRead == TEXT_FILE_REFUSED) return false;
    const bool hasArea = areaRead == TEXT_FILE_READ;
    std::vector<stMeshAreaPt> area;
    if (hasArea && !(check = ReadMboText(companionText, &area)).Sound()) {
        ShowFileRefused(companion, check);
        return false;
    }
    const stMeshHeader& h = msh.header;
    // Without elevations the file brings no nodes, so no room is asked for and the node array is
    // left alone.
    const int64_t records = h.elevValid ? MeshGridRecords(h.cols, h.rows) : 0;
    if (h.elevValid && !EnsureMeshCellRoom(records)) {
        AfxMessageBox(LoadStringOrEmpty(IDS_NO_MEMORY), MB_OK | MB_ICONERROR);
        return false;
    }

    // Nothing below refuses the file any more. The plan heights and polylines belong to the grid
    // being replaced, so they go first.
    ClearPlanMesh();
    ApplyHeader(msh.header);
    CopyName(g_MeshFileName, path);
    if (g_MeshElevValid) {
        StoreNodes(msh.nodes, records, false);
        g_MeshVolumeValid = 0;   // the nodes' volumes are gone with the old records
        g_ShowMesh = -1;
        g_ShowMeshElev = 0;
        g_MeshOutlineCount = 0;
        if (msh.hasOutline) StoreOutline(msh.outline);
        // Must follow StoreNodes, which sets the cell centres to zero and fills in the node
        // coordinates.
        CalcMeshCellCentres();
    }
    if (hasArea) {
        g_MeshAreaPolyCount = static_cast<int32_t>(area.size());
        // The parsed points count from 0 and the document's array from 1, so area[0] goes to
        // g_MeshAreaPoly[1].
        for (size_t i = 0; i < area.size(); ++i) {
            g_MeshAreaPoly[i + 1].x = area[i].x;
            g_MeshAreaPoly[i + 1].y = area[i].y;
        }
    }
    return true;
}

// The header read here serves just for the comparison and is never applied: the grid, the ground
// elevations and the mesh's file name stay as they are.
bool ReadPlanMeshFile(const char* path)
{
    std::string text;
    if (!ReadText(path, MshLimit(), &text)) return false;
    // The header first: a file of another grid is named as such, whatever its nodes.
    stMeshHeader header;
    stFileCheck check = ReadMeshHeader(SplitTextLines(text), &header);
    if (!check.Sound()) {
        ShowFileRefused(path, check);
        return false;
    }
    UINT mismatch = PlanMeshMismatch(header);
    for (int32_t i = 1; i <= g_MeshPlanListCount && i <= MESH_PLAN_LIST_SIZE; ++i)
        if (std::strstr(g_MeshPlanList[i].Name, path)) mismatch = IDS_ALREADY_READ;
    if (mismatch) {
        AfxMessageBox(LoadStringOrEmpty(mismatch), MB_OK | MB_ICONERROR);
        return false;
    }
    stMshRead msh;
    if (!(check = ReadMshText(text, &msh)).Sound()) {
        ShowFileRefused(path, check);
        return false;
    }
    // Taken after the last check of the file, so a refused file uses up no place in the list.
    // Entries count from 1, and 0 means the list is full.
    const int32_t entry = AppendMeshPlanEntry();
    if (!entry) {
        AfxMessageBox(MESH_PLAN_LIST_FULL_TEXT, MB_OK | MB_ICONERROR);
        return false;
    }
    CopyName(g_MeshPlanList[entry].Name, path);
    {
        CMeshCellLock lock(g_MeshCellsMem);
        if (stMeshCell* cells = lock.Get()) {
            for (const stMeshNodeRead& n : msh.nodes) {
                // A node missing in this file keeps the plan height it had, so several plan meshes
                // can cover different parts of one grid. Where two overlap, the one read later
                // wins: with nodes 1 to 50 from entry 1 and 40 to 80 from entry 2, nodes 40 to 50
                // end with PlanFlag 2.
                if (n.cell.ZFlag == 0 || n.index >= lock.Held()) continue;
                cells[n.index].PlanZ = n.cell.Z;
                cells[n.index].PlanFlag = entry;
            }
        }
    }
    if (msh.hasOutline) StorePlanLine(entry, msh.outline);
    g_MeshPlanValid = 1;
    return true;
}

int32_t ReadMvoStream(const char* path, FILE* fp)
{
    std::string text;
    const bool read = ReadTextStream(fp, path, MvoLimit(), eFileRole::Chosen, &text) == TEXT_FILE_READ;
    // Closed before the result is looked at, so each return below leaves the stream closed and the
    // caller must not close it again.
    std::fclose(fp);
    if (!read) return 0;
    stMvoRead mvo;
    const stFileCheck check = ReadMvoText(text, &mvo);
    if (!check.Sound()) {
        ShowFileRefused(path, check);
        return 0;
    }
    const stMeshHeader& h = mvo.header;
    const int64_t records = h.elevValid ? MeshGridRecords(h.cols, h.rows) : 0;
    // The last step that can refuse the file; it has to come before ClearPlanMesh, or a failure
    // would leave the mesh half replaced.
    if (h.elevValid && !EnsureMeshCellRoom(records)) {
        AfxMessageBox(LoadStringOrEmpty(IDS_NO_MEMORY), MB_OK | MB_ICONERROR);
        return 0;
    }

    ClearPlanMesh();
    ApplyHeader(mvo.header);
    CopyName(g_MeshFileName, path);
    if (!g_MeshElevValid) {
        AfxMessageBox(LoadStringOrEmpty(IDS_MVO_NO_ELEVATIONS), MB_OK);
    } else {
        // Unlike a mesh file, this one gives cut, fill and plan values per node, so the full
        // records are taken.
        StoreNodes(mvo.nodes, records, true);
        g_MeshCellCount = g_MeshCols * g_MeshRows;
        g_MeshOutlineCount = 0;
        if (mvo.hasOutline) StoreOutline(mvo.outline);
        // The old ranges point into polylines that are about to be overwritten.
        for (stMeshPlanEntry& e : g_MeshPlanList) e.First = e.Last = 0;
        for (const stMeshBlockRead& block : mvo.plans) {
            const int32_t entry = AppendMeshPlanEntry();
            // Polylines beyond the size of the list are dropped, and the rest of the file still
            // counts as read.
            if (!entry) break;
            // The number from the file replaces the entry's own, so saving again writes the same
            // key.
            g_MeshPlanList[entry].Number = block.number;
            StorePlanLine(entry, block);
        }
        g_MeshVolumeValid = 1;
        g_MeshVolumeNodes = mvo.nodeVolumes ? 1 : 0;
        // WriteMvoFile never saves areas, so the fills read here are volumes.
        g_MeshVolumeAreas = 0;
        CalcMeshCellCentres();
    }
    g_MeshPlanValid = 1;
    g_ShowMesh = -1;
    g_ShowMeshElev = 0;
    return 1;
}

// ---- Dialogs --------------------------------------------------------------------------------

int32_t OpenMeshFileDialog()
{
    CKEZFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, LoadStringOrEmpty(IDS_MESH_FILTER));
    dlg.m_ofn.lpstrTitle = LoadStringOrEmpty(IDS_MESH_OPEN_TITLE);
    // The mesh read replaces the one held: its unsaved changes are asked about first.
    if (dlg.DoModal() != IDOK || !MayReplaceParts(DATA_PART_MESH)) return 0;
    const bool read = ReadMeshFile(dlg.GetPathName());
    if (read) {
        // Done just after a successful read: a refused file leaves the held mesh, and with it any
        // unsaved changes, as they were.
        MarkUnmodified(DATA_PART_MESH);
        NoteHeldFile(HELD_FILE_MESH, dlg.GetPathName());
    }
    RedrawAfterRead();
    return read ? 1 : 0;
}

bool SaveMeshFileDialog()
{
    CKEZFileDialog dlg(FALSE, "MSH", g_MeshFileName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       LoadStringOrEmpty(IDS_MESH_FILTER));
    dlg.m_ofn.lpstrTitle = LoadStringOrEmpty(IDS_MESH_SAVE_TITLE);
    // Not over a mesh file changed on disk since it was read or saved here, unasked.
    if (dlg.DoModal() != IDOK || !MaySaveOverHeldFile(HELD_FILE_MESH, dlg.GetPathName()) ||
        !WriteMeshFile(dlg.GetPathName()))
        return false;
    MarkUnmodified(DATA_PART_MESH);
    // Later saves compare the file on disk with this note before writing over it.
    NoteHeldFile(HELD_FILE_MESH, dlg.GetPathName());
    return true;
}

// Does not ask about unsaved changes, because the held mesh is not replaced. The result needs no
// test, since ReadPlanMeshFile has shown its own message, and the view is not refitted because the
// plan mesh shares the current grid.
void OpenPlanMeshFileDialog()
{
    CKEZFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, LoadStringOrEmpty(IDS_MESH_FILTER));
    dlg.m_ofn.lpstrTitle = LoadStringOrEmpty(IDS_PLAN_OPEN_TITLE);
    if (dlg.DoModal() != IDOK) return;
    ReadPlanMeshFile(dlg.GetPathName());
    RedrawMainViewFull();
}

// Both refusals come before the dialog opens, so no file name is asked for when nothing can be
// saved.
bool SaveMvoFileDialog()
{
    if (!g_MeshValid || !g_MeshElevValid || !g_MeshVolumeValid) {
        AfxMessageBox(LoadStringOrEmpty(IDS_NO_VOLUMES), MB_OK | MB_ICONERROR);
        return false;
    }
    if (MeshVolumesAreAreas()) {
        AfxMessageBox(AREAS_NOT_SAVED_TEXT, MB_OK | MB_ICONERROR);
        return false;
    }
    char name[MAX_PATH];
    CompanionPath(g_MeshFileName, ".MVO", name);
    CKEZFileDialog dlg(FALSE, "MVO", name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LoadStringOrEmpty(IDS_MVO_FILTER));
    dlg.m_ofn.lpstrTitle = LoadStringOrEmpty(IDS_MVO_SAVE_TITLE);
    return dlg.DoModal() == IDOK && WriteMvoFile(dlg.GetPathName());
}

int32_t OpenMvoFileDialog()
{
    CKEZFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, LoadStringOrEmpty(IDS_MVO_FILTER));
    dlg.m_ofn.lpstrTitle = LoadStringOrEmpty(IDS_MVO_OPEN_TITLE);
    // The volume file's mesh replaces the one held, as a mesh file read does.
    if (dlg.DoModal() != IDOK || !MayReplaceParts(DATA_PART_MESH)) return 0;
    const CString path = dlg.GetPathName();
    // Text mode turns CR LF back into '\n', the reverse of what WriteText does.
    FILE* fp = kfopen(path, "rt");
    if (!fp) {
        ShowOpenFailed(path);
        return 0;
    }
    // From here the stream belongs to ReadMvoStream, which closes it on success and failure alike.
    if (ReadMvoStream(path, fp) != 1) return 0;
    RedrawAfterRead();
    return 1;
}
