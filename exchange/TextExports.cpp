// The commands of the mesh elevation text and the TIN coordinate text, and
// their two-answer forms.

#include "exchange/TextExports.h"

#include "app/DataStore.h"
#include "app/Report.h"
#include "exchange/DxfWriter.h"
#include "mesh/MeshModel.h"
#include "platform/base/CString.h"
#include "platform/res/Resources.h"

#include <string>

namespace {

constexpr UINT IDS_NOT_CREATED = 5336;        // "ファイルが作成できませんでした。"
constexpr UINT IDS_NOT_CREATED_TITLE = 5339;  // "ファイル作成失敗"
constexpr UINT IDS_ASK_MISSING = 5492;        // "欠損点も出力しますか"
// Both texts begin with a blank line because they are appended directly to the file path.
constexpr char NO_ELEVATION[] = "\n\n標高の求まったメッシュ点がありません。ファイルは書き込んでいません。";
constexpr char NO_NODES[] = "\n\nメッシュ点がありません。ファイルは書き込んでいません。";

} // namespace

void ShowFileNotCreated(HWND owner)
{
    ::MessageBox(owner, LoadStringOrEmpty(IDS_NOT_CREATED), LoadStringOrEmpty(IDS_NOT_CREATED_TITLE),
                 MB_OK | MB_ICONERROR);
}

bool ShowDxfRefusal(const char* path)
{
    // An empty refusal text means the write failed for another reason, so the caller still has to
    // report it.
    if (DxfRefusalText().empty()) return false;
    // A null path becomes "" here, since a std::string cannot be built from a null pointer.
    ReportMessage((std::string(path ? path : "") + "\n" + DxfRefusalText()).c_str(), MB_OK | MB_ICONERROR);
    return true;
}

void WriteMeshElevationText(const char* path)
{
    CMeshtxt_type form;
    // The first button returns 0 (CSV); IDOK and the close box's IDCANCEL are both nonzero and
    // select numbered lines.
    const bool numbered = form.DoModal() != 0;
    const bool withMissing = AfxMessageBox(LoadStringOrEmpty(IDS_ASK_MISSING), MB_YESNO | MB_ICONQUESTION) == IDYES;
    // Taken after both questions, so the cells are not locked while the user answers; held until
    // the function returns.
    CMeshCellLock lock(g_MeshCellsMem);
    // Widened before multiplying: 50,000 x 50,000 is 2,500,000,000, beyond a signed 32-bit
    // integer.
    const int64_t count = static_cast<int64_t>(g_MeshCols) * g_MeshRows;
    // Held() must exceed the count, not just equal it: a 100 x 50 mesh needs at least 5001.
    // Otherwise the writer gets a null pointer.
    const bool whole = g_MeshValid && lock.Get() && count > 0 && lock.Held() > count;
    const int result =
        WriteMeshElevationLines(path, whole ? lock.Get() : nullptr, g_MeshCols, g_MeshRows, numbered, withMissing);
    if (result < 0) {
        ShowFileNotCreated();
    } else if (result > 0) {
        std::string text = path;
        text += whole ? NO_ELEVATION : NO_NODES;
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONINFORMATION);
    }
}

void WriteTinCoordinateText(const char* path, int32_t eastingFirst)
{
    int32_t wide = 0;
    const int result =
        WriteTinCoordinateLines(path, g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, eastingFirst, &wide);
    // Tested before the general nonzero case, which would hide the point number returned in wide.
    if (result == TIN_TEXT_TOO_WIDE) {
        const std::string text = StringPrintf("%s\n\n点 %d の座標または標高が、ファイルの16桁に収まりません。"
                                              "ファイルは書き込んでいません。",
                                              path, static_cast<int>(wide));
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONERROR);
    } else if (result != 0) {
        ShowFileNotCreated();
    }
}

// ---- The two-answer dialogs ----------------------------------------------------------

BEGIN_MESSAGE_MAP(CTwoAnswerDlg, CDialogEx)
    ON_BN_CLICKED(1048, OnFirst)
    ON_BN_CLICKED(1053, OnSecond)
END_MESSAGE_MAP()

CZahyoukei* g_ZahyoukeiDlg = nullptr;

CZahyoukei::~CZahyoukei()
{
    // Cleared only if it still points here: when a second dialog has replaced the first,
    // destroying the first keeps the second's pointer.
    if (g_ZahyoukeiDlg == this) g_ZahyoukeiDlg = nullptr;
}
