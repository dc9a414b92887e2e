// The slice contours' commands with the windows: the conversion into ordinary
// contours asked and shown, and the slice lists' copies put on the clipboard.

#include "contour/SliceContours.h"

#include "app/DocFileShared.h"
#include "app/GroundResults.h"
#include "app/UnsavedParts.h"
#include "app/ViewRequests.h"
#include "contour/ContourState.h"
#include "platform/afx/Afx.h"
#include "platform/res/Resources.h"
#include "render/Scene.h"

#include <cstring>

namespace {

constexpr UINT IDS_INCLUDE_INVALID = 5634;   // "数量計算に無効のデータを出力しますか"
constexpr UINT IDS_CLIPBOARD_BUSY = 5295;    // "クリップボードは他のアプリケーションで使用中です"
constexpr UINT IDS_CANNOT_COPY = 5302;       // "コピーできません"

} // namespace

bool PutSliceTextOnClipboard(HWND owner, const CString& text)
{
    // The extra byte carries the terminating zero that CF_TEXT needs, so an empty text still makes
    // a block of one byte.
    const SIZE_T size = static_cast<SIZE_T>(text.GetLength()) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    char* bytes = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
    if (!bytes) {
        if (block) GlobalFree(block);
        ShowNoMemory();
        return false;
    }
    std::memcpy(bytes, text.GetString(), size);
    GlobalUnlock(block);
    if (!OpenClipboard(owner)) {
        MessageBox(owner, LoadStringOrEmpty(IDS_CLIPBOARD_BUSY), LoadStringOrEmpty(IDS_CANNOT_COPY), MB_OK);
        // The block was never handed over, so it is still owned here and has to be freed.
        GlobalFree(block);
        return false;
    }
    EmptyClipboard();
    const bool set = SetClipboardData(CF_TEXT, block) != nullptr;
    CloseClipboard();
    // Once SetClipboardData succeeds the system owns the block. Only a refused one may be freed;
    // freeing it after success would pull the text from under the clipboard.
    if (!set) GlobalFree(block);
    return set;
}

void ConvertSliceContoursToContours(HWND owner, bool fullRedraw)
{
    const int answer = MessageBox(owner, LoadStringOrEmpty(IDS_INCLUDE_INVALID), "", MB_YESNO | MB_ICONQUESTION);
    // Both answers convert: Yes takes every contour, No leaves out the invalid and undecided ones.
    // A failure returns before the flags below change, so the view goes on showing the contours it
    // had.
    if (WriteContourWorkFiles(answer == IDYES ? 1 : 0) != 0) return;
    g_ShowContours = -1;
    g_ContourValid = -1;
    NoteResultMadeFrom(GROUND_RESULT_CONTOURS, GROUND_RESULT_SLICE_CONTOURS);
    g_LineLayersDrawn = 0;
    MarkModified(DATA_PART_CONTOURS);
    if (fullRedraw)
        RedrawMainViewFull();
    else
        RedrawMainView();
}
