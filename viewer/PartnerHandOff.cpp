#include "viewer/PartnerHandOff.h"

#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/EditState.h"
#include "app/FileHelpers.h"
#include "app/StartValues.h"
#include "app/TerravaDoc.h"
#include "frame/MainFrm.h"
#include "exchange/PointImport.h"
#include "mesh/MeshElevationRun.h"
#include "mesh/MeshFiles.h"
#include "mesh/MeshModel.h"
#include "mesh/MeshVolume.h"
#include "mesh/MeshVolumeRun.h"
#include "app/PickLists.h"
#include "app/StoreEdits.h"
#include "platform/afx/Afx.h"
#include "platform/fs/FileMapping.h"
#include "platform/kernel/KernelObject.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/LocalChannel.h"
#include "platform/fs/Path.h"
#include "platform/fs/SaveSet.h"
#include "render/DataExtents.h"
#include "render/ViewHistory.h"
#include "tin/AutoOutlineCommand.h"
#include "tin/Tin.h"
#include "tin/TinCoincident.h"
#include "tin/TinUi.h"
#include "viewer/HandOffFiles.h"
#include "viewer/SilentRun.h"
#include "viewer/ViewerImport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr char TEXT_DONE[] = "正常終了";
constexpr char TEXT_WRONG_VERSION[] = "Terravaのバージョンが異なります";
constexpr char TEXT_OUTLINE_FAILED[] = "外周計算パラメータが不適切";
constexpr char TEXT_NO_OUTLINE_DATA[] = "外周ファイルにデータがありません";
constexpr char TEXT_OUTLINE_READ_ONLY[] = "外周ファイル保存失敗(読取専用)";
constexpr char TEXT_NO_DATA[] = "ファイル内にデータがありません";
constexpr char TEXT_TIN_FAILED[] = "三角網計算に失敗";
constexpr char TEXT_RND_BROKEN[] = "RNDファイル異常";
constexpr char TEXT_TRI_BROKEN[] = "TRIファイル異常";
constexpr char TEXT_MSH_BROKEN[] = "作業前MSHファイル異常";
constexpr char TEXT_PLAN_MSH_BROKEN[] = "作業後MSHファイル異常";
constexpr char TEXT_INPUT_BROKEN[] = "入力ファイル異常";
constexpr char TEXT_FURTHER_BROKEN[] = "追加ファイル異常";
constexpr char TEXT_BAD_BLOCK[] = "パラメータ異常";
constexpr char TEXT_NOT_WRITTEN[] = "結果ファイル保存失敗";
constexpr char TEXT_OUTLINE_POINTS[] = "外周内部点登録中...";
constexpr char TEXT_UNTITLED[] = "未設定";

constexpr double MIN_TOLERANCE = 1e-6;
constexpr double MIN_WIDTH = 0.0001;
constexpr int32_t PLOT_MODE_HANDOFF = 3;
constexpr int32_t TOOLBAR_COMMAND = 32787;   // 表示 > ツールバー > 三角網、ランダム点編集ツール
constexpr size_t RESULT_PATH_BYTES = MAX_PATH;
// Whatever base a field holds, the result path (base + ".RND") fits.
static_assert(PARTNER_PATH_FIELD + 4 <= RESULT_PATH_BYTES);
constexpr int32_t PICKED_OUTLINE_LIMIT = 200000;
constexpr int32_t TRI_LINES_PER_POINT = 4;

enum eOp { OP_TOOLBAR = 0, OP_MESH_OVER_DATA = 1, OP_MESH_FROM_HEADER = 2, OP_VOLUMES = 3, OP_CLEAR = 4,
           OP_OUTLINE_FILE = 5, OP_TIN_MESH_OVER_DATA = 11, OP_TIN_MESH_FROM_HEADER = 12 };

bool g_HandOffRunning = false;

int32_t GetInt(const uint8_t* b, size_t at)
{
    int32_t v;
    std::memcpy(&v, b + at, sizeof v);
    return v;
}

double GetDouble(const uint8_t* b, size_t at)
{
    double v;
    std::memcpy(&v, b + at, sizeof v);
    return v;
}

// The path in a field, false when it does not end within the field.
bool GetPath(const uint8_t* b, size_t at, std::string* out)
{
    const void* nul = std::memchr(b + at, '\0', PARTNER_PATH_FIELD);
    if (!nul) return false;
    out->assign(reinterpret_cast<const char*>(b + at), static_cast<const uint8_t*>(nul) - (b + at));
    return true;
}

void Fail(stPartnerOutcome* out, int32_t code, const char* message)
{
    out->codeSet = true;
    out->code = code;
    out->failed = true;
    out->message = message;
}

// Switches g_SilentRun on for a scope and back to what it was.
class CSilentScope {
public:
    CSilentScope() : m_was(g_SilentRun) { g_SilentRun = 1; }
    ~CSilentScope() { g_SilentRun = m_was; }

private:
    int32_t m_was;
};

double OutlineWidth(const stPartnerRequest& r)
{
    const double w = r.widthIsLength ? r.width * 0.5 : g_DataSize * r.width * 0.01;
    return w < MIN_WIDTH ? g_DataSize + 1 : w;
}

int DuplicateRule(const stPartnerRequest& r) { return r.dupRule == 0 ? DUP_RULE_HIGHEST : DUP_RULE_LOWEST; }

// Points closer than the TIN takes apart (TIN_SAME_PLACE) are merged by the
// partner's rule too: left to the TIN, the lower one would stay without a word.
double DuplicateTolerance(const stPartnerRequest& r) { return std::max(r.tolerance, TIN_SAME_PLACE); }

void ClearPickChains()
{
    g_PickList[0] = g_PickList[1] = 0;
    g_PickList2[0] = g_PickList2[1] = 0;
    for (int32_t i = 1; i <= g_RndCount; ++i)
        g_RndPoints[i].state &= static_cast<uint8_t>(~(RND_STATE_PICK1 | RND_STATE_PICK2));
}

// Everything operation 4 clears; the mesh frame's size and display only when asked.
void ClearData(bool meshFrame)
{
    if (meshFrame) {
        g_MeshLength = g_MeshWidth = 0;
        g_ShowMesh = 0;
    }
    ClearPointMarks();
    g_RndValid = g_RndCount = 0;
    g_TriValid = g_TriLineCount = 0;
    g_MeshValid = g_MeshPlanValid = g_MeshCols = g_MeshRows = 0;
    if (g_BndList) g_BndList[0] = 0;
    ClearPickChains();
    if (g_RndPoints) g_RndPoints[1].clipCode = RND_END_MARK;
}

stImportOptions HandOffImportOptions(int32_t kind)
{
    stImportOptions o;
    o.kind = kind;
    // The program's own point file is read whole, a point at 0 m too, as the
    // program opens it: its ".BND" and ".TRI" name the points by their lines,
    // and one left out would move every entry after it onto the next point.
    o.readZeroZ = kind == IMPORT_KIND_RANDOM ? 1 : 0;
    o.plotMode = PLOT_MODE_HANDOFF;
    o.addError = 0;
    o.swapXY = g_ImportSwapXY;
    return o;
}

// True when a point text read stopped early: the array could not grow, the
// file could not be read to its end, or its last line was cut off. A file that
// does not open is no such read (it gives no points).
bool PointTextCutShort(int result, const stImportFileReport& report)
{
    return result == IMPORT_NO_MEMORY || report.noMemory || report.damaged || report.faultLines[LINE_FAULT_CUT] > 0;
}

// Reads one input file by its kind. For ".RND", readBnd reads the ".BND" beside
// it, into the temporary copy when copy is given. A ".BN2" that gave outline
// entries sets *fromInput. False when the points of the file could not be read
// whole (a result from part of them is none of the file's).
bool ReadInputFile(const std::string& path, int kind, bool readBnd, char* copy, bool* fromInput)
{
    stImportFileReport report;
    bool whole = true;
    switch (kind) {
    case HANDOFF_KIND_TEXT:
        whole = !PointTextCutShort(
            ImportDelimitedPoints(path.c_str(), HandOffImportOptions(IMPORT_KIND_TEXT), nullptr, &report), report);
        break;
    case HANDOFF_KIND_DXF: {
        const int32_t before = g_RndCount;
        g_SilentRun = 1;
        stViewerReadArgs args;
        args.plotValue = PLOT_MODE_HANDOFF;
        const int read = ReadDxfEntitiesAsRnd(path.c_str(), args);
        whole = read >= VIEWER_READ_DONE && !LastViewerReadNote().endedEarly;
        SwapPointXY(before);
        break;
    }
    case HANDOFF_KIND_BN2:
        if (FILE* fp = kfopen(path.c_str(), "rt")) {
            ReadBndText(fp, path.c_str());   // closes the stream
            if (fromInput && g_BndList[0] > 0) *fromInput = true;
        }
        CalcDataExtents(0);
        break;
    case HANDOFF_KIND_RND:
        whole = !PointTextCutShort(
            ImportTextPoints(path.c_str(), HandOffImportOptions(IMPORT_KIND_RANDOM), nullptr, &report), report);
        if (readBnd) ReadOutlineBndToTemp(path.c_str(), copy);
        break;
    default:
        break;
    }
    return whole;
}

// Writes the points, TIN and outline beside the result path, with the mesh when
// one is defined: all or none. False when a file could not be written.
bool WriteResultFiles(const char* resultPath, const std::string& base)
{
    std::snprintf(g_DataFilePath, sizeof g_DataFilePath, "%s", resultPath);
    CSaveSet set;
    const char* temp = set.Add(resultPath);
    CFile file;
    if (!temp || !file.Open(temp, CFile::modeCreate | CFile::modeWrite)) return false;
    int rnd;
    {
        CArchive ar(&file, CArchive::store);
        rnd = WriteRndFile(ar);
    }
    file.Close();
    if (rnd != -1 || WriteTriFile(set) == 1 || WriteBndFile(set) == 1) return false;
    if (g_MeshValid && !WriteMeshFile(set, (base + ".MSH").c_str())) return false;
    return set.Commit();
}

void ComputeMeshElevations()
{
    CalcMeshElevationsByTriangles(g_MeshMissingRule, g_MeshMissingElev, 0, 0, 0);
}

// ---- Operations -------------------------------------------------------------------------------

void RunOutlineFile(const stPartnerRequest& r, stPartnerOutcome* out)
{
    ClearData(false);
    if (!r.readMain || r.mainInput.size() <= 4) return;
    if (!ReadInputFile(r.mainInput, ClassifyImportFileByExtension(r.mainInput.c_str()), true, nullptr, nullptr))
        return Fail(out, PARTNER_FILE_BROKEN, TEXT_INPUT_BROKEN);
    if (g_RndCount > 0) g_RndValid = -1;
    if (g_BndList[0] >= 3) return;   // an outline is there already: nothing is written
    if (g_RndCount <= 2) return Fail(out, PARTNER_NO_OUTLINE_DATA, TEXT_NO_OUTLINE_DATA);
    CalcDataExtents(0);
    SortAndCheckDuplicatePoints(DuplicateTolerance(r), DuplicateRule(r));
    if (CalcAutoOutline(OutlineWidth(r)) != 0) return Fail(out, PARTNER_OUTLINE_FAILED, TEXT_OUTLINE_FAILED);
    if (WriteOutlineBn5(r.mainInput.c_str()) == BN5_WRITTEN) {
        out->codeSet = true;
        out->code = BN5_WRITTEN;
    } else {
        Fail(out, PARTNER_NO_DATA, TEXT_OUTLINE_READ_ONLY);
    }
}

void RunTinAndMesh(int32_t op, const stPartnerRequest& r, const char* resultPath, stPartnerOutcome* out)
{
    ClearData(false);
    bool fromInput = false, copied = false;
    const bool further = !r.further.empty();
    if (r.readMain && r.mainInput.size() > 4) {
        const int kind = ClassifyImportFileByExtension(r.mainInput.c_str());
        if (!ReadInputFile(r.mainInput, kind, true, out->tempOutline, &fromInput))
            return Fail(out, PARTNER_FILE_BROKEN, TEXT_INPUT_BROKEN);
        if (kind == HANDOFF_KIND_RND) {
            if (g_BndList[0] > 2) {
                copied = out->tempOutline[0] != '\0';
                if (further) CompactToOutlinePoints();
            } else {
                out->tempOutline[0] = '\0';
            }
        }
        if (g_RndCount > 0) g_RndValid = -1;
        if (g_RndCount > 2 && g_BndList[0] < 3) {
            CalcDataExtents(0);
            if (!ReadOutlineBnd(r.mainInput.c_str())) {
                SortAndCheckDuplicatePoints(DuplicateTolerance(r), DuplicateRule(r));
                if (CalcAutoOutline(OutlineWidth(r)) != 0) return Fail(out, PARTNER_OUTLINE_FAILED, TEXT_OUTLINE_FAILED);
            }
            if (further) CompactToOutlinePoints();
        } else if (g_RndCount <= 2 && g_BndList[0] < 3) {
            return Fail(out, PARTNER_NO_OUTLINE_DATA, TEXT_NO_OUTLINE_DATA);
        }
    }
    for (const std::string& path : r.further) {
        if (path.size() < 5) continue;
        const int kind = ClassifyImportFileByExtension(path.c_str());
        if (kind != HANDOFF_KIND_BN2 && !ReadInputFile(path, kind, false, nullptr, nullptr))
            return Fail(out, PARTNER_FILE_BROKEN, TEXT_FURTHER_BROKEN);
    }
    if (g_RndCount <= 3) return Fail(out, PARTNER_NO_DATA, TEXT_NO_DATA);

    g_RndValid = -1;
    if (g_BndList[0] > 2) {
        if (r.deleteUnused) {
            CSilentScope silent;
            DeleteUnusedPoints();
        } else {
            OrientPolygonCcw(g_BndList);
            MarkPointsInPolygon(g_BndList, MARK_POLYGON_TIN);
            MarkOutsidePointsUnused();
        }
    }
    g_BndList[0] = 0;
    ClearPointMarks();
    SortAndCheckDuplicatePoints(DuplicateTolerance(r), DuplicateRule(r));
    const double width = OutlineWidth(r);
    int traced = 0;
    if (!fromInput && !copied) {
        traced = CalcAutoOutline(width);
    } else {
        if (fromInput)
            if (FILE* fp = kfopen(r.mainInput.c_str(), "rt")) ReadBndText(fp, r.mainInput.c_str());
        if (copied)
            if (FILE* fp = kfopen(out->tempOutline, "rt")) ReadBndText(fp, out->tempOutline);
        const int32_t n = g_BndList[0];
        if (n > 2 && n < PICKED_OUTLINE_LIMIT && !r.keepOutline) {
            std::copy(g_BndList, g_BndList + n + 2, g_PickList);
            g_BndList[0] = 0;
            traced = CalcAutoOutline(width);
            g_PickList[0] = g_PickList[1] = 0;
        }
    }
    if (traced != 0) return Fail(out, PARTNER_OUTLINE_FAILED, TEXT_OUTLINE_FAILED);

    // Room for the lines; the capacity follows only a resize that worked.
    const int64_t want = int64_t(TRI_LINES_PER_POINT) * g_RndCount;
    if (g_TriLineCapacity < want && want <= INT32_MAX && ResizeTriLineArray(static_cast<int32_t>(want)) == 0)
        g_TriLineCapacity = static_cast<int32_t>(want);
    g_TriLineCount = 0;
    OrientPolygonCcw(g_BndList);
    ShowStatusText(TEXT_OUTLINE_POINTS);
    MarkPointsOutsideOutline();
    {
        CSilentScope silent;
        CalcTin();
    }
    if (!g_TriValid) return Fail(out, PARTNER_TIN_FAILED, TEXT_TIN_FAILED);

    if (!r.skipMesh) {
        CSilentScope silent;
        if (op == OP_MESH_OVER_DATA)
            DefineMeshOverData(r.pitch);
        else
            ReadMeshMsh(r.mesh1.c_str());
        // A mesh asked for and not read (its header file missing or damaged)
        // fails the request as the mesh over a TIN does: results without the
        // mesh are not the ones asked for, and nothing is written.
        if (!g_MeshValid) return Fail(out, PARTNER_FILE_BROKEN, TEXT_MSH_BROKEN);
        ComputeMeshElevations();
    }
    if (std::strlen(resultPath) > 4 && g_TriLineCount > 0 && !WriteResultFiles(resultPath, r.base))
        Fail(out, PARTNER_RESULT_NOT_WRITTEN, TEXT_NOT_WRITTEN);
}

void RunVolumes(const stPartnerRequest& r, stPartnerOutcome* out)
{
    g_MeshElevDecimals = g_MeshVolumeDecimals = std::clamp(r.decimals, 0, 3);
    g_MeshVolumeZeroTol = r.volumeZero;
    g_MeshVolumeValid = 0;
    {
        CSilentScope silent;
        // Volumes against a mesh that was not read are no volumes of the two files.
        if (!ReadMeshFile((r.mesh1 + ".MSH").c_str())) return Fail(out, PARTNER_FILE_BROKEN, TEXT_MSH_BROKEN);
        if (!ReadPlanMeshFile((r.mesh2 + ".MSH").c_str())) return Fail(out, PARTNER_FILE_BROKEN, TEXT_PLAN_MSH_BROKEN);
        CalcMeshVolumeFourPointAverage(0, 0);
        if (g_MeshVolumeValid && !r.base.empty() && !WriteMvoFile((r.base + ".MVO").c_str()))
            Fail(out, PARTNER_RESULT_NOT_WRITTEN, TEXT_NOT_WRITTEN);
    }
    CMeshCellLock lock(g_MeshCellsMem);
    const int64_t last = int64_t(g_MeshCols) * g_MeshRows;
    if (out->failed || !lock.Get() || last < 1 || lock.Held() <= last) return;
    out->volumes = true;
    out->cut = lock.Get()[last].Cut;
    out->fill = lock.Get()[last].Fill;
    out->codeSet = true;
    out->code = PARTNER_VOLUMES_DONE;
}

void RunMeshOverTin(int32_t op, const stPartnerRequest& r, char* resultPath, stPartnerOutcome* out)
{
    const std::string& base = op == OP_TIN_MESH_OVER_DATA ? r.mesh1 : r.mesh2;
    ClearData(false);
    stImportFileReport report;
    const int read =
        ImportTextPoints((base + ".RND").c_str(), HandOffImportOptions(IMPORT_KIND_RANDOM), nullptr, &report);
    // The .TRI counts every point line of the .RND: one left out (a line that
    // is no point) renumbers the rest, and the fault is the .RND's, not the .TRI's.
    if (g_RndCount <= 2 || PointTextCutShort(read, report) || report.badLines > 0)
        return Fail(out, PARTNER_FILE_BROKEN, TEXT_RND_BROKEN);
    g_RndValid = -1;
    const std::string tri = base + ".TRI";
    if (FILE* fp = kfopen(tri.c_str(), "rb")) {
        ReadTriFile(fp, tri.c_str());
        std::fclose(fp);
    }
    g_MeshValid = 0;
    if (g_TriLineCount <= 0) return Fail(out, PARTNER_FILE_BROKEN, TEXT_TRI_BROKEN);
    g_TriValid = -1;
    {
        CSilentScope silent;
        if (op == OP_TIN_MESH_OVER_DATA)
            DefineMeshOverData(r.pitch);
        else
            ReadMeshMsh(base.c_str());
        if (!g_MeshValid) return Fail(out, PARTNER_FILE_BROKEN, TEXT_MSH_BROKEN);
        ComputeMeshElevations();
    }
    // Without a base name nothing is written (and nothing deleted).
    if (std::strlen(resultPath) > 4 && !WriteMeshFile((r.base + ".MSH").c_str()))
        Fail(out, PARTNER_RESULT_NOT_WRITTEN, TEXT_NOT_WRITTEN);
    std::snprintf(resultPath, RESULT_PATH_BYTES, "%s.RND", r.base.c_str());
}

void PutMessage(uint8_t* block, const char* text)
{
    char message[PARTNER_MESSAGE_BYTES] = {};
    std::snprintf(message, sizeof message, "%s", text);
    std::memcpy(block + PB_MESSAGE, message, sizeof message);
}

// The extents of the new data, the view kept as it was.
void RefreshExtents()
{
    CalcDataExtents(1);
    if (g_MainFrame) g_MainFrame->Invalidate(FALSE);
}

} // namespace

// ---- The block ----------------------------------------------------------------------------------

bool ReadPartnerBlock(const uint8_t* b, size_t size, stPartnerRequest* r, const char** reason)
{
    *reason = "";
    if (!b || size < PARTNER_BLOCK_BYTES) {
        *reason = "short block";
        return false;
    }
    r->version = GetInt(b, PB_VERSION);
    r->readMain = GetInt(b, PB_READ_MAIN);
    const int32_t further = std::max(GetInt(b, PB_FURTHER_COUNT), 0);
    r->swapXY = GetInt(b, PB_SWAP_XY);
    r->dupRule = GetInt(b, PB_DUP_RULE);
    r->widthIsLength = GetInt(b, PB_WIDTH_UNIT);
    r->decimals = GetInt(b, PB_DECIMALS);
    r->deleteUnused = GetInt(b, PB_DELETE_UNUSED);
    r->skipMesh = GetInt(b, PB_SKIP_MESH);
    r->keepOutline = GetInt(b, PB_KEEP_OUTLINE);
    r->width = GetDouble(b, PB_WIDTH);
    r->tolerance = GetDouble(b, PB_TOLERANCE);
    r->pitch = GetDouble(b, PB_PITCH);
    r->volumeZero = GetDouble(b, PB_VOLUME_ZERO);
    // A number that is no number or infinite is a damaged block: an infinite
    // tolerance would merge every point into one, an infinite pitch leaves no mesh.
    for (double v : {r->width, r->tolerance, r->pitch, r->volumeZero})
        if (!std::isfinite(v)) {
            *reason = "number not finite";
            return false;
        }
    r->tolerance = std::max(r->tolerance, MIN_TOLERANCE);
    if (further > PARTNER_MAX_FURTHER) {
        *reason = "too many further files";
        return false;
    }
    if (size < PB_FURTHER + PARTNER_PATH_FIELD * static_cast<size_t>(further)) {
        *reason = "further files beyond the block";
        return false;
    }
    if (!GetPath(b, PB_BASE, &r->base) || !GetPath(b, PB_MAIN_INPUT, &r->mainInput) ||
        !GetPath(b, PB_MESH1, &r->mesh1) || !GetPath(b, PB_MESH2, &r->mesh2)) {
        *reason = "path without end";
        return false;
    }
    r->further.assign(static_cast<size_t>(further), std::string());
    for (int32_t i = 0; i < further; ++i)
        if (!GetPath(b, PB_FURTHER + PARTNER_PATH_FIELD * static_cast<size_t>(i), &r->further[static_cast<size_t>(i)])) {
            *reason = "path without end";
            return false;
        }
    return true;
}

// ---- Running a request --------------------------------------------------------------------------

void RunPartnerOperation(int32_t op, const stPartnerRequest& r, char* resultPath, stPartnerOutcome* out,
                         void (*showToolbar)())
{
    switch (op) {
    case OP_TOOLBAR:
        out->codeSet = true;
        out->code = PARTNER_DONE_TOOLBAR;
        if (showToolbar) showToolbar();
        break;
    case OP_MESH_OVER_DATA:
    case OP_MESH_FROM_HEADER:
        RunTinAndMesh(op, r, resultPath, out);
        break;
    case OP_VOLUMES:
        RunVolumes(r, out);
        break;
    case OP_CLEAR:
        std::snprintf(resultPath, RESULT_PATH_BYTES, " ");
        ClearData(true);
        break;
    case OP_OUTLINE_FILE:
        RunOutlineFile(r, out);
        break;
    case OP_TIN_MESH_OVER_DATA:
    case OP_TIN_MESH_FROM_HEADER:
        RunMeshOverTin(op, r, resultPath, out);
        break;
    default:
        break;
    }
}

namespace {

void PostToolbarCommand()
{
    if (g_MainFrame) g_MainFrame->PostMessage(WM_COMMAND, TOOLBAR_COMMAND, 0);
}

} // namespace

int32_t RunPartnerHandOff(int32_t op, char* resultPath)
{
    resultPath[0] = '\0';
    if (g_HandOffRunning) return PARTNER_ANSWER_BUSY;
    g_HandOffRunning = true;
    g_TriEditMode = g_RndEditMode = 0;
    int32_t answer = PARTNER_ANSWER_DONE;
    HANDLE mapping = OpenFileMapping(FILE_MAP_ALL_ACCESS, FALSE, PARTNER_MAPPING_NAME);
    uint8_t* block = mapping ? static_cast<uint8_t*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0)) : nullptr;
    if (!block) {
        if (mapping) CloseHandle(mapping);
        g_HandOffRunning = false;
        return answer;
    }
    const size_t size = GetMappedViewBytes(block);
    stPartnerRequest request;
    const char* reason = "";
    stPartnerOutcome out;
    if (!ReadPartnerBlock(block, size, &request, &reason)) {
        answer = PARTNER_ANSWER_REFUSED;
        if (size >= PB_MESSAGE + PARTNER_MESSAGE_BYTES) {
            const int32_t code = PARTNER_BAD_BLOCK;
            std::memcpy(block + PB_RESULT, &code, sizeof code);
            PutMessage(block, TEXT_BAD_BLOCK);
        }
    } else if (request.version != PARTNER_BLOCK_VERSION) {
        const int32_t code = PARTNER_WRONG_VERSION;
        std::memcpy(block + PB_RESULT, &code, sizeof code);
        PutMessage(block, TEXT_WRONG_VERSION);
    } else {
        ClearViewHistory();
        g_ImportSwapXY = request.swapXY != 0;
        if (request.base.empty()) {
            std::snprintf(g_DataFilePath, sizeof g_DataFilePath, "NoName.RND");
        } else {
            std::snprintf(resultPath, RESULT_PATH_BYTES, "%s.RND", request.base.c_str());
            std::snprintf(g_DataFilePath, sizeof g_DataFilePath, "%s", resultPath);
        }
        RunPartnerOperation(op, request, resultPath, &out, PostToolbarCommand);
        if (out.codeSet) std::memcpy(block + PB_RESULT, &out.code, sizeof out.code);
        PutMessage(block, out.failed ? out.message : TEXT_DONE);
        if (out.volumes) {
            std::memcpy(block + PB_CUT, &out.cut, sizeof out.cut);
            std::memcpy(block + PB_FILL, &out.fill, sizeof out.fill);
        }
        if (out.tempOutline[0]) kremove(out.tempOutline);
    }
    if (std::strlen(resultPath) < 5) resultPath[0] = '\0';
    if (size >= PARTNER_BLOCK_BYTES && GetInt(block, PB_RESULT) > 10) g_ShowMesh = 0;
    UnmapViewOfFile(block);
    CloseHandle(mapping);
    RefreshExtents();
    g_HandOffRunning = false;
    return answer;
}

int32_t HandlePartnerHandOff(int32_t op)
{
    char resultPath[RESULT_PATH_BYTES];
    const int32_t answer = RunPartnerHandOff(op, resultPath);
    if (answer == PARTNER_ANSWER_BUSY) return answer;
    CDocument* doc = g_MainDoc;
    if (doc) doc->SetModifiedFlag(FALSE);
    if (std::strlen(resultPath) < 4) {
        if (doc) doc->SetTitle(TEXT_UNTITLED);
    } else {
        if (doc) doc->SetPathName(resultPath);
        char drive[_MAX_DRIVE], dir[_MAX_DIR];
        _splitpath(resultPath, drive, dir, nullptr, nullptr);
        std::snprintf(g_WorkFolder, sizeof g_WorkFolder, "%s%s", drive, dir);
    }
    return answer;
}

// ---- The channel -----------------------------------------------------------------------------

CPartnerListener::CPartnerListener() : m_channel(new CLocalChannel) {}

CPartnerListener::~CPartnerListener()
{
    Unwatch();
    delete m_channel;
}

bool CPartnerListener::Start(const char* name) { return m_channel->Listen(name); }

bool CPartnerListener::Watch(HWND hwnd, UINT msg)
{
    Unwatch();
    m_watchWindow = hwnd;
    m_watchMessage = msg;
    if (Rewatch()) return true;
    Unwatch();
    return false;
}

bool CPartnerListener::Rewatch()
{
    if (!m_watchWindow) return false;
    const std::vector<int> now = m_channel->Descriptors();
    // A connection the channel let go (dropped, or taken for its answer) is or
    // soon will be closed, and its number may become another descriptor's:
    // its watch ends before any is set again.
    for (int fd : m_watched)
        if (std::find(now.begin(), now.end(), fd) == now.end()) WatchReadable(m_watchWindow, fd, 0);
    m_watched.clear();
    bool all = !now.empty();
    for (int fd : now) {
        if (!WatchReadable(m_watchWindow, fd, m_watchMessage)) {
            all = false;
            continue;
        }
        m_watched.push_back(fd);
    }
    return all;
}

void CPartnerListener::Unwatch()
{
    for (int fd : m_watched) WatchReadable(m_watchWindow, fd, 0);
    m_watched.clear();
    m_watchWindow = nullptr;
    m_watchMessage = 0;
}

int CPartnerListener::Poll()
{
    int run = 0, connection = -1;
    int32_t op = 0;
    while (m_channel->NextRequest(&connection, &op)) {
        // Watches of connections the next reply closes end first.
        Rewatch();
        if (g_HandOffRunning) {
            m_channel->Reply(connection, PARTNER_ANSWER_BUSY);
            continue;
        }
        m_channel->Reply(connection, HandlePartnerHandOff(op));
        ++run;
    }
    Rewatch();
    return run;
}
