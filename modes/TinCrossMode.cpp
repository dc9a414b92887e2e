// Mode 55: the surface crossings in a rectangle and their saving.

#include "modes/TinCrossMode.h"

#include "app/DataSetGuard.h"
#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "app/DocumentFiles.h"
#include "app/EditState.h"
#include "app/Feedback.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/FileHelpers.h"
#include "app/UnsavedParts.h"
#include "app/WindowHelpers.h"
#include "exchange/ExportFile.h"
#include "frame/MainFrm.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "app/PickLists.h"
#include "app/StoreEdits.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/Path.h"
#include "platform/res/Resources.h"
#include "platform/text/Mbcs.h"
#include "sections/CrossSaveDlg.h"
#include "tin/TinCrossings.h"
#include "ui/FileDialogs.h"
#include "ui/PointInputSettings.h"
#include "app/ViewRequests.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

constexpr UINT IDS_PROMPT = 5839;          // "計算範囲を囲ってください。"
constexpr UINT IDS_NO_MEMORY = 5380;       // "メモリが不足しています。"
constexpr UINT IDS_RND_FILTER = 5400;      // "ランダムファイル (*.RND)|*.RND|"
constexpr UINT IDS_RND_SAVE_TITLE = 5403;  // "ランダムファイルの保存"
constexpr UINT IDS_CANNOT_CREATE = 5335;   // "ファイルが作成できません。"
constexpr int32_t EDIT_OP_RECT = 2;
constexpr int32_t RND_EDIT_TIN_CROSS = 11;
constexpr int PROGRESS_PERCENT = 40;
constexpr const char* TEXT_ADDED = "%d 点追加されました。";
constexpr const char* TEXT_SAVED = "%s に保存されました。";
constexpr const char* HEADER_LINE = "********************";
constexpr int HEADER_LINES = 5;

void FreeCrossBuffer()
{
    // Freeing null does nothing and the pointer is cleared afterwards, so the overlapping clean-up
    // paths of the mode may each call this.
    std::free(g_TinCrossBuffer);
    g_TinCrossBuffer = nullptr;
}

void ClearToolState()
{
    g_EditOp = 0;
    g_RndEditMode = 0;
    g_TriEditMode = 0;
    g_PickPointA = 0;
}

void StatusText(const char* text)
{
    // Before the status bar has a window the text is dropped silently.
    if (g_StatusBar && g_StatusBar->m_hWnd) g_StatusBar->SetPaneText(0, text);
}

} // namespace

CString TinCrossFileName(const char* dataPath)
{
    // A data file "site.tri" gives "site.RND". A file called just ".tri" leaves nothing once its
    // extension is gone, so the whole name is kept and ".tri.RND" is offered.
    const char* base = dataPath + PathNameOffset(dataPath);
    std::string name = PathWithoutExtension(base);
    if (name.empty()) name = base;   // a name that is all extension (".tri") keeps it
    return name.empty() ? CString() : CString(name.c_str()) + ".RND";
}

void TinCrossPointName(const char* name, char* out)
{
    // The name itself keeps what the point file's name columns hold; the blanks fill the file's columns.
    CutCp932Text(name, RND_NAME_CHARS, out);
    // A cut name of 2 bytes gets 8 blanks and the terminator goes to out[10], which is why out
    // needs 11 bytes.
    size_t n = std::strlen(out);
    while (n < TIN_CROSS_NAME_CHARS) out[n++] = ' ';
    out[TIN_CROSS_NAME_CHARS] = '\0';
}

bool AppendTinCrossPoints(const stRndPoint* buffer, int32_t n, const char* name, int16_t flag1)
{
    if (n <= 0) return true;
    // Room is made before any record is addressed, since growing can move the array, and before
    // the data is marked as modified, so a failed call leaves no trace.
    if (EnsureRndRoomFor(n) != 0) return false;
    MarkModified(DATA_PART_POINTS);
    // The blanks that pad the name to the file's columns are no part of it, as a read of the file drops them.
    size_t named = std::strlen(name);
    while (named > 0 && name[named - 1] == ' ') --named;
    const std::unique_ptr<ProgressFeedback> pace = StartBarFeedback("", PROGRESS_PERCENT, static_cast<uint64_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        // Records count from 1: with 50 points the first new one goes to index 51. g_RndCount is
        // raised after the loop, so the index must add k itself.
        stRndPoint& p = g_RndPoints[g_RndCount + 1 + k];
        std::memcpy(&p, &buffer[k], sizeof(stRndPoint));
        std::memset(p.name, 0, sizeof(p.name));
        // The field was zeroed and at most its size less one is copied, so a terminator always
        // remains.
        std::memcpy(p.name, name, std::min(named, sizeof(p.name) - 1));
        p.flag1 = flag1;
        p.flag3 = g_NewPointFlag3;
        // State and clip code are reset so that nothing the buffer carried there shows up as a
        // selection or clipping of the new point.
        p.state = 0;
        p.clipCode = 0;
        pace->Tick(static_cast<uint64_t>(k + 1));
    }
    g_RndCount += n;
    // Must follow the raised count, because the end record is placed by it.
    WriteRndEndRecord(g_RndPoints, g_RndCount);
    return true;
}

bool WriteTinCrossPoints(const char* path, const stRndPoint* buffer, int32_t n, const char* name, int16_t flag1)
{
    // A file chosen to be replaced stays as it was unless the new one is written whole.
    CExportFile out;
    if (!out.Open(path, "wt")) return false;
    FILE* fp = out.Stream();
    bool ok = true;
    // Here and in the point loop ok stops the writing at the first failure, so one failed line
    // decides the result.
    for (int i = 0; i < HEADER_LINES && ok; ++i) ok = std::fprintf(fp, "%s\n", HEADER_LINE) > 0;
    const std::unique_ptr<ProgressFeedback> pace =
        StartBarFeedback("", PROGRESS_PERCENT, static_cast<uint64_t>(std::max(n, 1)));
    std::string line;
    for (int32_t k = 0; k < n && ok; ++k) {
        // A number wider than its columns would move the ones after it: no file then.
        ok = FormatRndTextLine(line, name, buffer[k].X, buffer[k].Y, buffer[k].Z, flag1, 0, 0) &&
             std::fprintf(fp, "%s\n", line.c_str()) > 0;
        pace->Tick(static_cast<uint64_t>(k + 1));
    }
    // Close is reached when each line was written; its own result counts too, because the last
    // data may fail at that moment.
    return ok && out.Close();
}

CEModeTriCross::CEModeTriCross()
{
    // Other tools are cleared away first and the view is put back to plan before the prompt
    // appears. Activate comes last, because ClearToolState zeroes the two mode words that it sets.
    ClearToolState();
    CloseModelessWindows();
    ClearPointSelection();
    g_View3D = 0;
    RedrawMainViewFull();
    if (g_MainFrameHwnd) ::SetFocus(g_MainFrameHwnd);
    ShowModePrompt(LoadStringOrEmpty(IDS_PROMPT), true);
    Activate();
}

CEModeTriCross::~CEModeTriCross() { FreeCrossBuffer(); }

void CEModeTriCross::Activate()
{
    // Also resets the rectangle, so a drag left half done does not carry over into the next one.
    m_Press = NO_PRESS_POINT;
    g_EditOp = EDIT_OP_RECT;
    g_RndEditMode = RND_EDIT_TIN_CROSS;
    m_Rect.Reset();
    RedrawMainView();
}

// Runs the whole job for one rectangle: buffer, crossings, save dialog, output and end of the
// mode. The count n steers it: above the capacity or -1 leaves at once and the mode stays, below
// -1 reports a lack of memory and the mode stays, 0 ends it without a dialog, and a positive count
// opens the dialog.
void CEModeTriCross::OnLButtonUp(UINT flags, CPoint point)
{
    m_Rect.OnLButtonUp(flags, point);
    const RECT r = m_Rect.m_Result;
    // A buffer from an earlier rectangle is released before the pointer is overwritten; otherwise
    // it would leak.
    FreeCrossBuffer();
    g_TinCrossBuffer = static_cast<stRndPoint*>(std::calloc(TIN_CROSS_CAPACITY, sizeof(stRndPoint)));
    if (!g_TinCrossBuffer) {
        AfxMessageBox(LoadStringOrEmpty(IDS_NO_MEMORY), MB_OK | MB_ICONERROR);
        return;
    }
    int32_t n = 0;
    // While a progress window is open no search starts; n stays 0 and the mode ends as for an
    // empty rectangle.
    if (!g_ProgressHwnd) {
        // With g_RndEditMode set by Activate, this leaves the crossings in g_TinCrossBuffer and
        // returns their number.
        n = SelectPointsInRect(r.left, r.top, r.right, r.bottom);
        if (n > TIN_CROSS_CAPACITY || n == -1) {
            // Too many points or crossings: a smaller rectangle is wanted, the mode stays.
            if (n > TIN_CROSS_CAPACITY) {
                CString text;
                text.Format("交点数が %d 点を超えました。\n範囲を小さくして選択しなおしてください", TIN_CROSS_CAPACITY);
                MessageBox(nullptr, text, "Error", MB_OK);
            }
            FreeCrossBuffer();
            RedrawMainViewFull();
            return;
        }
        if (n < -1) AfxMessageBox(LoadStringOrEmpty(IDS_NO_MEMORY), MB_OK | MB_ICONERROR);
        if (n > 0) {
            CCrossSave dialog;
            dialog.m_Count = n;
            if (dialog.DoModal() == IDOK) {
                char name[TIN_CROSS_NAME_CHARS + 1];
                TinCrossPointName(dialog.m_Name, name);
                // Points saved as valid carry 0 in the first flag, the others 1.
                const int16_t flag1 = dialog.m_Valid ? 0 : 1;
                if (dialog.m_Target == CROSS_SAVE_TO_DATA) {
                    if (AppendTinCrossPoints(g_TinCrossBuffer, n, name, flag1)) {
                        CString text;
                        text.Format(TEXT_ADDED, static_cast<int>(n));
                        StatusText(text);
                    }
                } else {
                    CKEZFileDialog save(FALSE, "RND", TinCrossFileName(g_DataFilePath), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                                        LoadStringOrEmpty(IDS_RND_FILTER));
                    save.m_ofn.lpstrTitle = LoadStringOrEmpty(IDS_RND_SAVE_TITLE);
                    save.m_ofn.lpstrInitialDir = g_WorkFolder;
                    // The tests run left to right: MayWriteOverDataSet is asked about the chosen
                    // path after the user has confirmed it and the point data is known to be
                    // valid.
                    if (save.DoModal() == IDOK && g_RndValid && MayWriteOverDataSet(save.GetPathName())) {
                        const CString path = save.GetPathName();
                        const bool written = WriteTinCrossPoints(path, g_TinCrossBuffer, n, name, flag1);
                        // Called for success and failure alike, to close what MayWriteOverDataSet
                        // began, and before any message is shown.
                        EndDataSetWrite(path, written);
                        if (written) {
                            CString text;
                            text.Format(TEXT_SAVED, path.GetString());
                            StatusText(text);
                        } else {
                            AfxMessageBox(LoadStringOrEmpty(IDS_CANNOT_CREATE), MB_OK | MB_ICONERROR);
                        }
                    }
                }
            }
        }
    }
    // A cancelled dialog or a failed save also ends the mode, because n is still positive. After
    // EndOwnMode the code uses globals alone, no member of this object.
    if (n >= 0) {
        ClearToolState();
        FreeCrossBuffer();
        EndOwnMode(MODE_TRI_CROSS);
    }
    RedrawMainViewFull();
    // Needed for the path with n below -1, which skips the block above; on the other path the
    // pointer is already null.
    FreeCrossBuffer();
}

void CEModeTriCross::OnRButtonDblClk(UINT, CPoint) { EndOwnMode(MODE_TRI_CROSS); }

void CEModeTriCross::OnEnd()
{
    // Covers an end from outside, such as the right double click, where the button-up clean-up
    // does not run.
    ClearToolState();
    FreeCrossBuffer();
}
