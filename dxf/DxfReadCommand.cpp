// Reading a background drawing for the user: whether to discard the drawing
// held, the bar while the file is read, and what the read came to.

#include "dxf/DxfReadCommand.h"

#include "dxf/DxfLayers.h"
#include "app/DataSetGuard.h"
#include "app/DocFileShared.h"
#include "app/DataStore.h"
#include "app/UnsavedParts.h"
#include "platform/afx/Afx.h"
#include "ui/Progress.h"
#include "ui/ProgressPacer.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

namespace {

// The drawing the user let go for a file, kept until the file is read: a file
// refused puts it back as it was.
struct stHeldDrawing {
    std::vector<stDxfVertex> records;   // 1 .. count of the store
    std::vector<stDxfLayer> layers;
    int32_t elements = 0;
    int32_t has3D = 0;
    bool unsaved = false;
};

// A copy of the drawing in the store; false when there is no memory for it.
bool HoldDrawing(stHeldDrawing* held)
{
    const auto* v = static_cast<const stDxfVertex*>(GlobalLock(g_DxfVertices));
    if (!v) return false;
    try {
        held->records.assign(v + 1, v + 1 + g_DxfVertexCount);
        held->layers = g_DxfLayers;
    } catch (const std::bad_alloc&) {
        GlobalUnlock(g_DxfVertices);
        return false;
    }
    GlobalUnlock(g_DxfVertices);
    held->elements = g_DxfElementCount;
    held->has3D = g_DxfHas3D;
    held->unsaved = (ModifiedParts() & DATA_PART_DRAWINGS) != 0;
    return true;
}

// The held drawing back in the store, after a refused read left it empty (the
// store only grew meanwhile).
void PutDrawingBack(const stHeldDrawing& held)
{
    const auto count = static_cast<int32_t>(held.records.size());
    auto* v = g_DxfVertexCapacity > count ? static_cast<stDxfVertex*>(GlobalLock(g_DxfVertices)) : nullptr;
    if (!v) return;
    std::copy(held.records.begin(), held.records.end(), v + 1);
    GlobalUnlock(g_DxfVertices);
    g_DxfVertexCount = count;
    g_DxfElementCount = held.elements;
    g_DxfHas3D = held.has3D;
    g_DxfLayers = held.layers;
    if (held.unsaved) MarkModified(DATA_PART_DRAWINGS);
}

} // namespace

bool ReadBackgroundDxf(const char* path, const stDxfReadOptions& options, bool askDiscard)
{
    // The drawing let go comes back when the file is refused.
    stHeldDrawing held;
    bool discarded = false;
    if (askDiscard && g_DxfVertexCount > 0 && AfxMessageBox("現在の背景DXFデータを削除しますか", MB_YESNO | MB_ICONQUESTION) == IDYES) {
        if (!HoldDrawing(&held)) {
            char text[400];
            std::snprintf(text, sizeof(text), "%s\nを読み込みませんでした。\n今の背景DXFデータを残しておくメモリが足りません。",
                          path);
            AfxMessageBox(text, MB_OK | MB_ICONERROR);
            return false;
        }
        DiscardDxfStore();
        discarded = true;
    }
    DxfReadResult result;
    stDxfReadReport report;
    {
        // The bar in the status bar; the frame takes no input while the file is read.
        const uint64_t bytes = DxfFileBytes(path);
        CProgressBar bar("DXF 読込中 ", 40, bytes > 0 ? bytes - 1 : 0);
        CProgressPacer pace(&bar);
        CWnd* main = AfxGetMainWnd();
        bool disabled = false;
        result = ReadDxfIntoStore(path, options, [&](uint64_t done) {
            if (!pace.Tick(done)) return;
            if (main && !disabled) main->EnableWindow(FALSE), disabled = true;
        }, &report);
        if (disabled) main->EnableWindow(TRUE);
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
    }
    if (discarded && result != DxfReadResult::Ok) PutDrawingBack(held);
    char text[400];
    switch (result) {
    case DxfReadResult::Ok:
        // A save of the drawing over this file asks when it changed on disk since.
        NoteHeldFile(HELD_FILE_DRAWING, path);
        if (report.Any() || report.records == 0 || report.headerUnit != 0)
            AfxMessageBox(DxfLeftOutText(path, report).c_str(), MB_OK | MB_ICONEXCLAMATION);
        return true;
    case DxfReadResult::CannotOpen:
        std::snprintf(text, sizeof(text), "%s\nを読み込めません。", path);
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
        return false;
    case DxfReadResult::Binary:
        std::snprintf(text, sizeof(text), "%s\nはバイナリ形式のDXFです。アスキー形式で保存し直してください。", path);
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
        return false;
    case DxfReadResult::BadValue: {
        stFileCheck why;
        why.damage = FILE_BAD_VALUE;
        why.record = report.badLine;
        why.detail = report.badReason;
        ShowFileRefused(path, why);
        return false;
    }
    case DxfReadResult::TooBig:
        std::snprintf(text, sizeof(text), "%s is too big", path);
        if (CWnd* main = AfxGetMainWnd()) main->MessageBox(text, "Memory Error", MB_OK | MB_ICONINFORMATION);
        else AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    return false;
}
