// The viewer's import dialog and the reading of its own kinds.

#include "viewer/ViewerImportDlg.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "render/DataExtents.h"
#include "app/ViewRequests.h"
#include "viewer/ViewerImport.h"

namespace {
constexpr char VIEWER_IMPORT_CAPTION[] = "データ取り込み";
constexpr char MEMORY_ERROR[] = "Memory ERROR!";
constexpr char ALL_FILES[] = "すべてのファイル|*.*|";
} // namespace

CViewerImportDlg::CViewerImportDlg(CWnd* parent) : CTorikomiDlg(parent) {}

BOOL CViewerImportDlg::OnInitDialog()
{
    // The base runs first, so the caption set after it is the one that stays.
    CTorikomiDlg::OnInitDialog();
    SetWindowText(VIEWER_IMPORT_CAPTION);
    return TRUE;
}

std::vector<stImportKindEntry> CViewerImportDlg::Kinds() const
{
    // The viewer's kinds are appended to the base list, and all three share the default columns.
    std::vector<stImportKindEntry> kinds = CTorikomiDlg::Kinds();
    const std::vector<stColumnItem> columns = DefaultColumnItems();
    kinds.push_back({IMPORT_KIND_VIEWER_DXF, "ＤＸＦ", columns});
    kinds.push_back({IMPORT_KIND_VIEWER_3DD, "RIEGL (3dd)", columns});
    kinds.push_back({IMPORT_KIND_VIEWER_LATLON, "緯度経度データ Trimble ＳｋｙMaster", columns});
    return kinds;
}

CString CViewerImportDlg::KindFilter(int32_t kind) const
{
    switch (kind) {
    case IMPORT_KIND_VIEWER_DXF: return CString("DXF File (*.dxf)|*.dxf|") + ALL_FILES;
    case IMPORT_KIND_VIEWER_3DD: return CString("RIEGL File (*.3dd)|*.3dd|") + ALL_FILES;
    case IMPORT_KIND_VIEWER_LATLON: return CString("Text File (*.txt)|*.txt|") + ALL_FILES;
    default: return CTorikomiDlg::KindFilter(kind);
    }
}

void CViewerImportDlg::ReadChosenFiles()
{
    // A null reader marks a kind of the main program, which the base class reads.
    if (ViewerReaderOfKind(g_ImportKind))
        ReadViewerFiles(this, g_ImportKind, m_Files);
    else
        CTorikomiDlg::ReadChosenFiles();
}

int ReadViewerFiles(CWnd* owner, int32_t kind, const std::vector<CString>& paths)
{
    const ViewerReader reader = ViewerReaderOfKind(kind);
    // A kind without a viewer reader returns here, with the points and the view untouched.
    if (!reader) return VIEWER_READ_DONE;
    stViewerReadArgs args;
    args.keepZero = g_ImportReadZeroZ;
    args.plotValue = g_ImportPlotMode;
    args.jitter = g_ImportAddError;
    args.precision = g_ImportErrorDigits;
    int result = VIEWER_READ_DONE;
    bool anyFailed = false;
    for (const CString& path : paths) {
        // Kept so that the message can tell this file's share: 1000 points before and 1250 after
        // give 250.
        const int32_t before = g_RndCount;
        result = reader(path.GetString(), args);
        // Leaving the loop drops the remaining files, but the steps below it still run and show
        // the points already read.
        if (result == VIEWER_READ_NO_MEMORY) {
            MessageBox(SafeHwnd(owner), MEMORY_ERROR, "", MB_OK | MB_ICONERROR);
            break;
        }
        if (result == VIEWER_READ_FAILED) {
            // As the other point readers do: the points read before the error stay, and it is said.
            anyFailed = true;
            stImportFileReport report;
            report.damaged = true;
            MessageBox(SafeHwnd(owner), ImportProblemText(path, report, g_RndCount - before), "",
                       MB_OK | MB_ICONERROR);
            continue;
        }
        // A file refused for a number (none of its points stay), or a drawing without its end.
        const std::string note = ViewerReadNoteText(path.GetString(), LastViewerReadNote());
        // The note describes the last read only, so it is taken before the next file. A refused
        // number counts as a failure; a drawing without its end only warns.
        if (!note.empty()) {
            anyFailed = anyFailed || result == VIEWER_READ_REFUSED;
            MessageBox(SafeHwnd(owner), note.c_str(), "",
                       MB_OK | (result == VIEWER_READ_REFUSED ? MB_ICONERROR : MB_ICONEXCLAMATION));
        }
    }
    // result holds the last file's value only. If the first file fails and the second reads well,
    // VIEWER_READ_DONE becomes VIEWER_READ_FAILED here.
    if (anyFailed && result != VIEWER_READ_NO_MEMORY) result = VIEWER_READ_FAILED;
    // Tests the whole array, so points from earlier imports also bring a refit when these files
    // add none.
    if (g_RndCount > 0) {
        // Only 0 is replaced; another value already set is kept.
        if (g_RndValid == 0) g_RndValid = -1;
        CalcDataExtents(0);
        RedrawMainViewFull();
    }
    return result;
}
