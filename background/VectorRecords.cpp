// The records the vector tools add to the background-drawing store; see VectorRecords.h.

#include "background/VectorRecords.h"

#include "app/DataSetGuard.h"
#include "app/DataStore.h"
#include "app/UnsavedParts.h"
#include "dxf/DxfLayers.h"
#include "exchange/TextExports.h"
#include "exchange/DxfExports.h"
#include "platform/res/Resources.h"
#include "ui/FileDialogs.h"

#include <algorithm>
#include <cstdio>

// Keeps the background-drawing store's records growing, appended and saved as DXF. A caller first
// makes room, then appends; each append takes the layer and colour from the globals below and
// marks the data unsaved. That mark stays until a save has written the file, and it decides
// whether the save question appears at all. The store is reached through a global handle, locked
// only while a record is filled in.
int32_t g_TraceVectorLayer = 0;
int32_t g_TraceVectorColour = 0;
double g_TraceElevationSaved = 0.0;
int32_t g_VectorSave3D = 1;
int32_t g_VectorDataUnsaved = 0;

extern char g_VectorFileName[MAX_PATH];

namespace {

constexpr const char* NOTHING_TO_SAVE = "保存するデータがありません";
constexpr const char* WRITE_FAILED = "ファイル書き込みに失敗しました。";
constexpr const char* SAVE_QUESTION = "作成したDXFデータを保存しますか";
constexpr const char* ROUND_QUESTION = "数値図化用に出力DXFの座標値を丸めますか ? (cm)";
constexpr const char* SAVE_TITLE = "DXF保存";
constexpr const char* SAVE_FILTER = "DXFファイル (*.DXF)|*.DXF|すべてのファイル|*.*||";

} // namespace

bool GrowVectorStoreFor(int32_t more)
{
    if (more <= 0 || g_DxfVertexCapacity - g_DxfVertexCount >= more) return true;
    const int32_t old = g_DxfVertexCapacity;
    // Summed in 64 bits, since a count near the 32-bit limit plus the request would overflow
    // before the check below.
    const int64_t wanted = static_cast<int64_t>(g_DxfVertexCount) + more;
    if (wanted > INT32_MAX / 2) return false;
    if (ResizeDxfVertexArray(static_cast<int32_t>(wanted)) != 0 || !g_DxfVertices) {
        // The capacity variable is still the old one here, so the array is asked back to that size
        // and the two agree.
        if (old > 0) ResizeDxfVertexArray(old);
        return false;
    }
    g_DxfVertexCapacity = static_cast<int32_t>(wanted);
    return true;
}

bool EnsureVectorRoom()
{
    if (g_DxfVertices && g_DxfVertexCapacity - g_DxfVertexCount >= VECTOR_FREE_MIN) return true;
    const int32_t old = g_DxfVertexCapacity;
    // With capacity 5000 and count 4950 only 50 are free, so the new capacity is 15000.
    const int32_t wanted = std::max(old, g_DxfVertexCount) + VECTOR_GROWTH;
    if (ResizeDxfVertexArray(wanted) == 0 && g_DxfVertices) {
        g_DxfVertexCapacity = wanted;
        return true;
    }
    if (old > 0) ResizeDxfVertexArray(old);
    AfxMessageBox(LoadStringOrEmpty(IDS_DXF_MEMORY), MB_OK | MB_ICONERROR);
    return false;
}

int32_t AppendVectorRecord(uint8_t kind, double X, double Y, double Z)
{
    // The index written must stay below the capacity: with capacity 100, a count of 98 fills index
    // 99 and a count of 99 is refused. Records start at index 1, which leaves 0 free to mean
    // failure.
    if (g_DxfVertexCount + 1 >= g_DxfVertexCapacity) return 0;
    auto* v = static_cast<stDxfVertex*>(GlobalLock(g_DxfVertices));
    if (!v) return 0;
    // A slot past the count may still hold an old record's selection: the new record starts clear.
    stDxfVertex& r = v[++g_DxfVertexCount];
    r = stDxfVertex{};
    r.kind = kind;
    r.X = r.origX = X;
    r.Y = r.origY = Y;
    r.Z = Z;
    r.layer = g_TraceVectorLayer;
    r.colour = g_TraceVectorColour;
    GlobalUnlock(g_DxfVertices);
    // The mark never falls here: at count 8 and mark 12, the new record makes the count 9 and the
    // mark stays 12.
    g_DxfElementCount = std::max(g_DxfElementCount, g_DxfVertexCount);
    MarkVectorDataUnsaved();
    g_DxfGeoref.dxfLoaded = 1;
    return g_DxfVertexCount;
}

void MarkVectorDataUnsaved()
{
    g_VectorDataUnsaved = 1;
    MarkModified(DATA_PART_DRAWINGS);
}

void ResetVectorGeorefWhenEmpty()
{
    if (g_DxfVertexCount > 0) return;
    stDxfGeoref& g = g_DxfGeoref;
    g.a = 1, g.b = 0, g.tx = g.ty = 0, g.rotationDeg = 0, g.scale = 1;
    g.inForce = 0, g.projective = 0;
    for (int32_t& f : g.pointFlag) f = 0;
}

bool SaveVectorDataAs(CWnd* owner, bool askRounding)
{
    if (g_DxfVertexCount <= 0) {
        AfxMessageBox(NOTHING_TO_SAVE, MB_OK | MB_ICONERROR);
        return false;
    }
    CKEZFileDialog dlg(FALSE, "DXF", g_VectorFileName[0] ? g_VectorFileName : nullptr,
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, SAVE_FILTER, owner);
    dlg.m_ofn.lpstrTitle = SAVE_TITLE;
    if (dlg.DoModal() != IDOK) return false;
    const CString path = dlg.GetPathName();
    // Not over a drawing changed on disk since it was read or saved here, unasked.
    if (path.IsEmpty() || !MaySaveOverHeldFile(HELD_FILE_DRAWING, path)) return false;
    // Asked only once a path is accepted; otherwise coordinates go out unrounded.
    uint8_t round = 0;
    if (askRounding && HasMapCodeLayers())
        round = AfxMessageBox(ROUND_QUESTION, MB_YESNO | MB_ICONQUESTION) == IDYES ? 1 : 0;
    if (!WriteVectorDataFile(path, round)) return false;
    // Reached only after a successful write, so a cancelled or failed save leaves the records
    // unsaved.
    g_VectorDataUnsaved = 0;
    MarkUnmodified(DATA_PART_DRAWINGS);
    NoteHeldFile(HELD_FILE_DRAWING, path);
    return true;
}

bool WriteVectorDataFile(const char* path, uint8_t roundCm)
{
    if (WriteVectorDataDxf(path, g_VectorSave3D == 1 ? 1 : 0, roundCm) == 0) return true;
    // The general message appears only when ShowDxfRefusal returns false, so the user gets one
    // message, not two.
    if (!ShowDxfRefusal(path)) AfxMessageBox(WRITE_FAILED, MB_OK | MB_ICONERROR);
    return false;
}

void OfferVectorSave(CWnd* owner, bool askRounding)
{
    if (!g_VectorDataUnsaved) return;
    // After No or a cancelled save the flag stays set, and the next call asks again.
    if (AfxMessageBox(SAVE_QUESTION, MB_YESNO | MB_ICONQUESTION) == IDYES) SaveVectorDataAs(owner, askRounding);
}
