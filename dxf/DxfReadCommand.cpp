// Reading a background drawing for the user: whether to discard the drawing
// held, the bar while the file is read, and what the read came to.

#include "dxf/DxfReadCommand.h"

#include "dxf/DxfLayers.h"
#include "app/DataSetGuard.h"
#include "app/DocFileShared.h"
#include "app/DataStore.h"
#include "platform/afx/Afx.h"
#include "ui/Progress.h"
#include "ui/ProgressPacer.h"

#include <cstdio>

bool ReadBackgroundDxf(const char* path, const stDxfReadOptions& options, bool askDiscard)
{
    // The drawing let go comes back when the file is refused.
    CHeldDrawing held;
    if (askDiscard && g_DxfVertexCount > 0 && AfxMessageBox("現在の背景DXFデータを削除しますか", MB_YESNO | MB_ICONQUESTION) == IDYES &&
        !held.LetGo(path))
        return false;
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
    if (result != DxfReadResult::Ok) held.PutBack();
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
