// The frame's mesh output commands and the options dialog of the elevation table.

#include "mesh/MeshOutputDlg.h"

#include "app/DataSetGuard.h"
#include "exchange/ExportFile.h"
#include "mesh/MeshGridText.h"
#include "mesh/MeshModel.h"
#include "mesh/MeshOutputs.h"
#include "platform/fs/FileStream.h"
#include "platform/res/Resources.h"
#include "ui/FileDialogs.h"
#include "ui/OwnerDrawButtons.h"
#include "ui/PointInputSettings.h"
#include "ui/Progress.h"
#include "ui/ProgressPacer.h"

#include <cstdio>
#include <string>

namespace {

constexpr UINT IDS_CLIPBOARD_BUSY = 5295;   // "クリップボードは他のアプリケーションで使用中です"
constexpr UINT IDS_CLIPBOARD_DONE = 5296;   // "クリップボード出力終了"
constexpr UINT IDS_RND_TITLE = 5398;        // "ランダムデータ書き込み"
constexpr UINT IDS_RND_FILTER = 5401;       // "ランダムファイル (*.RND)|*.RND|すべてのファイル|*.*|"
constexpr UINT IDS_TEXT_NAME_TITLE = 5316;  // "テキストファイル名の入力"
constexpr UINT IDS_LATTICE_FILTER = 5395;   // "ランダムデータファイル (*.RND)|*.RND|すべてのファイル|*.*||"
constexpr UINT IDS_NO_MEMORY = 5378;        // "メモリーが不足しています。"
constexpr UINT IDS_ASK_WITH_MISSING = 5493;
constexpr char LATTICE_TITLE[] = "メッシュエリアランダム点ファイル作成";
constexpr char CSV_FILTER[] = "テキスト (*.csv,*.txt)|*.csv;*.txt||";
constexpr char ASK_FILE[] = "出力データ量が大きい為、コピーに時間がかかります。\nファイルに保存しますか ?";
constexpr char CANNOT_OPEN[] = "ファイルが開けませんでした。";
constexpr char CANNOT_WRITE[] = "に書き込めませんでした。";
constexpr char NONE_IN_AREA[] = "\n\nメッシュ枠と計算エリアの内に格子点がありません。ファイルは書き込んでいません。";
constexpr char NONE_ON_TIN[] = "\n\n格子点がTINの上になく、欠測点に与える標高（書き出した点の最低・最高）もありません。"
                              "ファイルは書き込んでいません。";
constexpr char SAVED[] = "%s に保存されました。";
constexpr int PROGRESS_SIZE = 40;
constexpr DWORD KEY_RELEASE_STEP_MS = 50;
constexpr int KEY_RELEASE_STEPS = 60;   // a key held longer than 3 s is not waited for

// The high bit of GetAsyncKeyState is set while the key is down; masking with it ignores an
// earlier press already released. The lattice writer calls this once per row through its options.
bool CancelKeyHeld() { return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) || (GetAsyncKeyState('Q') & 0x8000); }

// Called by the lattice writer once a cancel is seen, so that the key press that stopped it is
// normally over before the command goes on.
void AwaitCancelKeyRelease()
{
    for (int k = 0; k < KEY_RELEASE_STEPS && CancelKeyHeld(); ++k) Sleep(KEY_RELEASE_STEP_MS);
}

// The text to the clipboard with the closing message, or the busy message.
void HandOverToClipboard(const std::string& text)
{
    // Any failure to copy is told as a busy clipboard.
    if (CopyTextToClipboard(text.c_str()))
        AfxMessageBox(LoadStringOrEmpty(IDS_CLIPBOARD_DONE), MB_OK | MB_ICONINFORMATION);
    else
        AfxMessageBox(LoadStringOrEmpty(IDS_CLIPBOARD_BUSY), MB_OK | MB_ICONERROR);
}

// Writes the cell table as CSV to path under a progress bar; false (and said) when
// the file cannot be created or written.
bool WriteMeshVolumeCsv(const char* path, const stMeshCell* cells, int32_t cols, int32_t rows, bool perNode,
                        bool areas)
{
    // A file chosen to be replaced stays as it was unless the new one is written whole.
    CExportFile out;
    if (!out.Open(path, "wt")) {
        AfxMessageBox(CANNOT_OPEN, MB_OK);
        return false;
    }
    FILE* fp = out.Stream();
    // From here ok latches the first failed write: both loops test it, so nothing more is written
    // after a failure.
    bool ok = std::fputs(MeshVolumeTableHeader(',', areas).c_str(), fp) >= 0;
    {
        // The bar's range is kept at 1 or more for a table without rows. The block ends the bar
        // before the file is closed and a message box appears.
        CProgressBar bar("", PROGRESS_SIZE, static_cast<uint64_t>(rows > 0 ? rows : 1), TRUE, 0);
        CProgressPacer pace(&bar);
        const int32_t lastCol = MeshVolumeTableLast(cols, perNode), lastRow = MeshVolumeTableLast(rows, perNode);
        for (int32_t r = 1; ok && r <= lastRow; ++r) {
            pace.Tick(static_cast<uint64_t>(r));
            for (int32_t c = 1; ok && c <= lastCol; ++c) {
                // Cells are numbered from 1, row after row, and a row is cols records long even
                // when lastCol is smaller. With cols = 5, row 3 column 2 is cell 2 + 2 * 5 = 12.
                // The 64-bit product keeps a large mesh from overflowing.
                const std::string line = MeshVolumeTableLine(cells[c + static_cast<int64_t>(r - 1) * cols], ',');
                ok = std::fputs(line.c_str(), fp) >= 0;
            }
        }
    }
    // Buffered text may fail to reach the disk only at closing, so the result of Close counts as
    // well. After a failed write Close is not called.
    ok = ok && out.Close();
    if (!ok) {
        const std::string text = std::string(path) + CANNOT_WRITE;
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONERROR);
        return false;
    }
    CString done;
    done.Format(SAVED, path);
    AfxMessageBox(done, MB_OK);
    return true;
}

}   // namespace

// ---- Options of the elevation table ------------------------------------------------------

BEGIN_MESSAGE_MAP(CMeshHClip, CDialogEx)
    ON_BN_CLICKED(IDC_WITH_MISSING, OnWithMissing)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_ORDER_ROWS, IDC_ORDER_COLUMNS, OnOrder)
    ON_BN_CLICKED(IDC_START, OnOK)
    ON_BN_CLICKED(IDC_STOP, OnCancel)
END_MESSAGE_MAP()

BOOL CMeshHClip::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    // OnWithMissing flips this member without reading the check box, so both must start out unset
    // or they would stay opposite.
    m_WithMissing = 0;
    m_Order = 0;
    CheckDlgButton(IDC_WITH_MISSING, BST_UNCHECKED);
    CheckRadioButton(IDC_ORDER_ROWS, IDC_ORDER_COLUMNS, IDC_ORDER_ROWS);
    return TRUE;
}

// ---- The commands ------------------------------------------------------------------------

void RunMeshClipboardCommand()
{
    CMeshHClip dlg;
    // OnCancel ends the dialog with 0 and OnOK with 1, so IDOK and IDCANCEL do not apply here.
    if (dlg.DoModal() == 0) return;
    std::string text;
    {
        // The text is built as a copy inside this block, so the cells are unlocked before the
        // clipboard is opened and the message waits for the user.
        CMeshCellLock lock(g_MeshCellsMem);
        // Record 0 is not a node, so the array must hold one record more than there are nodes: a
        // 10 x 20 mesh needs 201.
        if (!lock.Get() || lock.Held() <= static_cast<int64_t>(g_MeshCols) * g_MeshRows) return;
        text = MeshGridClipboardText(CurrentMeshGridHeader(), lock.Get(), g_MeshCols, g_MeshRows, dlg.m_Order,
                                     dlg.m_WithMissing != 0);
    }
    HandOverToClipboard(text);
}

void RunMeshRandomPointsCommand()
{
    CKEZFileDialog dlg(FALSE, "RND", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LoadStringOrEmpty(IDS_RND_FILTER));
    dlg.m_ofn.lpstrTitle = LoadStringOrEmpty(IDS_RND_TITLE);
    if (dlg.DoModal() != IDOK || !MayWriteOverDataSet(dlg.GetPathName())) return;
    const bool withMissing = AfxMessageBox(LoadStringOrEmpty(IDS_ASK_WITH_MISSING), MB_YESNO | MB_ICONQUESTION) == IDYES;
    // The write is an argument and so runs first; EndDataSetWrite then learns whether it
    // succeeded. Each MayWriteOverDataSet that allowed the write is followed by this call.
    EndDataSetWrite(dlg.GetPathName(), WriteMeshRandomPoints(dlg.GetPathName(), withMissing));
}

void RunTriangleArrayCommand()
{
    CKEZFileDialog dlg(FALSE, ".RND", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       LoadStringOrEmpty(IDS_LATTICE_FILTER));
    dlg.m_ofn.lpstrTitle = LATTICE_TITLE;
    if (dlg.DoModal() != IDOK) return;
    const CString path = dlg.GetPathName();
    // The points and the TIN beside them are written over only as a save would.
    if (path.IsEmpty() || !MayWriteOverDataSet(path)) return;
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    stLatticeRndOptions options;
    // These flags go to points with a height from the TIN. A filled point gets 1 as its first flag
    // instead, but keeps flag3.
    options.flag1 = g_NewPointFlag1;
    options.flag3 = g_NewPointFlag3;
    options.cancel = CancelKeyHeld;
    options.awaitRelease = AwaitCancelKeyRelease;
    const int result = WriteTriangleArrayRnd(path, options);
    // Only a finished lattice counts as written. After a cancel, a failure or an empty lattice the
    // writer leaves its file set uncommitted, and false is passed on.
    EndDataSetWrite(path, result == LATTICE_RND_DONE);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    // A cancelled run matches none of these cases and brings up no box; the writer has already put
    // its notice in the status text.
    if (result == LATTICE_RND_CANNOT_WRITE) {
        AfxMessageBox(std::string(path.GetString()).append(CANNOT_WRITE).c_str(), MB_OK | MB_ICONERROR);
    } else if (result == LATTICE_RND_NONE_IN_AREA || result == LATTICE_RND_NONE_ON_TIN) {
        std::string text = path.GetString();
        text += result == LATTICE_RND_NONE_IN_AREA ? NONE_IN_AREA : NONE_ON_TIN;
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONINFORMATION);
    } else if (result == LATTICE_RND_NO_MEMORY) {
        AfxMessageBox(LoadStringOrEmpty(IDS_NO_MEMORY), MB_OK | MB_ICONERROR);
    }
}

void RunMeshVolumeTableCommand()
{
    const int32_t cols = g_MeshCols, rows = g_MeshRows;
    // The product is taken in 64 bits. A mesh of 200 x 100 = 20000 nodes already goes to a file,
    // one of 199 x 100 = 19900 to the clipboard.
    const bool toFile = static_cast<int64_t>(cols) * rows >= MESH_TABLE_FILE_NODES;
    CString path;
    if (toFile) {
        if (AfxMessageBox(ASK_FILE, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
        CKEZFileDialog dlg(FALSE, "CSV", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, CSV_FILTER);
        dlg.m_ofn.lpstrTitle = LoadStringOrEmpty(IDS_TEXT_NAME_TITLE);
        if (dlg.DoModal() != IDOK) return;
        path = dlg.GetPathName();
    }
    // Locked only after the question and the file dialog, so the cells are not held while the user
    // decides. The check below uses the same cols and rows as the choice of output.
    CMeshCellLock lock(g_MeshCellsMem);
    if (!lock.Get() || lock.Held() <= static_cast<int64_t>(cols) * rows) return;
    const bool perNode = MeshVolumesPerNode();
    // The result is not needed, as WriteMeshVolumeCsv tells success and failure itself. The file
    // is separated by commas, the clipboard text by tabs.
    if (toFile)
        WriteMeshVolumeCsv(path, lock.Get(), cols, rows, perNode, MeshVolumesAreAreas());
    else
        HandOverToClipboard(MeshVolumeTableText(lock.Get(), cols, rows, perNode, '\t', MeshVolumesAreAreas()));
}
