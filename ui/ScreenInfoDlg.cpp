// The display-information window.

#include "ui/ScreenInfoDlg.h"

#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/WindowHelpers.h"
#include "platform/base/NumberField.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"
#include "ui/AlphaMessage.h"
#include "ui/DlgNumbers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

// Set by the constructor once Create has succeeded and cleared in PostNcDestroy, so a non-null
// value means the window was made and has not yet been torn down.
CScreenInfoDlg* g_ScreenInfoDlg = nullptr;

namespace {

constexpr int IDC_LIST = 1545, IDC_COPY = 1048, IDC_PASTE = 1052, IDC_WHOLE = 1054, IDC_DOWN = 1055;
// The index into these three tables is the row number. It is also the case number in
// FormatViewInfoValue and the field order in OnApply. The plan uses the first three rows only, so
// the 3D rows have to stay at the end.
constexpr int kLabelIds[SCREEN_INFO_FIELDS] = {1795, 1806, 1817, 1828, 1830, 1831};
constexpr int kEditIds[SCREEN_INFO_FIELDS] = {1314, 1320, 1321, 1322, 1323, 1324};
constexpr const char* kNames[SCREEN_INFO_FIELDS] = {"中心X座標", "中心Y座標", "スケール", "方位角", "上下角", "目標点高度"};
// Read at the same index as the buttons array in OnInitDialog. The loop there runs over the
// buttons, so a button added there needs an entry here too.
constexpr UINT kIcons[] = {377, 398, 188, 2127};   // copy, paste, whole view, copy down
constexpr int ICON_UNITS = 24;
constexpr char kCaption[] = "  表示情報";
constexpr char kEmptyField[] = "空の入力欄があります。";
constexpr char kBadScale[] = "スケールには0より大きい数値を入力してください。";
// The angle ranges of the preferences' 3D fields, degrees.
constexpr double AZIMUTH_MIN = 0.0, AZIMUTH_MAX = 359.9;
constexpr double TILT_MIN = -90.0, TILT_MAX = 30.0;

int RowsOfView() { return g_View3D ? SCREEN_INFO_FIELDS : SCREEN_INFO_PLAN_ROWS; }

// The whole text (blanks around allowed) as a finite number.
bool ParseNumber(const char* text, double* v)
{
    return ReadNumberField(text, text + std::strlen(text), v) == NUMBER_OK;
}

// PostNcDestroy leaves the paint hook set, so a paint can arrive here after the window has gone.
// Both the pointer and the handle are therefore tested before the list is touched.
void AfterPaint()
{
    if (g_ScreenInfoDlg && ::IsWindow(g_ScreenInfoDlg->m_hWnd)) g_ScreenInfoDlg->UpdateInfo();
}

} // namespace

CString FormatViewInfoValue(int row)
{
    CString text;
    switch (row) {
    case 0: text.Format("%.3f", g_ViewCenterX); break;
    case 1: text.Format("%.3f", g_ViewCenterY); break;
    case 2: text.Format("%.5f", g_ViewScale); break;
    // The view keeps its angles in radians. Dividing by g_DegToRad gives the degrees shown here,
    // and OnApply multiplies by the same factor on the way back.
    case 3: text.Format("%.5f", g_ViewAzimuth / g_DegToRad); break;
    case 4: text.Format("%.5f", g_ViewElevation / g_DegToRad); break;
    case 5: text.Format("%.5f", g_ViewProj.targetZ); break;
    default: break;
    }
    return text;
}

std::vector<CString> SplitViewInfoLine(const char* text)
{
    std::vector<CString> pieces;
    if (!text) return pieces;
    // The length is capped before copying, so a text without a terminator within
    // SCREEN_INFO_PASTE_BYTES is not read past that limit.
    std::string s(text, strnlen(text, SCREEN_INFO_PASTE_BYTES));
    const char* blanks = " \t\r\n";
    const size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos) return pieces;
    s = s.substr(first, s.find_last_not_of(blanks) - first + 1);
    size_t start = 0;
    std::string line;
    while (start <= s.size()) {
        // find returns npos on the last line. Taking the smaller of that and the size turns it
        // into the end of the text.
        const size_t end = std::min(s.find('\n', start), s.size());
        line = s.substr(start, end - start);
        if (!line.empty()) break;
        start = end + 1;
    }
    size_t at = 0;
    while (at <= line.size()) {
        // Traced on "10.5,,3": the comma at 4 gives "10.5", the comma at 5 equals the start and
        // gives nothing, and the missing third comma becomes 7, which gives "3". Because empty
        // pieces are dropped, "3" is the second piece and not the third.
        const size_t comma = std::min(line.find(',', at), line.size());
        if (comma > at) pieces.emplace_back(line.substr(at, comma - at).c_str());
        at = comma + 1;
    }
    return pieces;
}

// ---- The window ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CScreenInfoDlg, CDialogEx)
    ON_BN_CLICKED(IDC_COPY, CopyInfoToClipboard)
    ON_BN_CLICKED(IDC_PASTE, PasteFromClipboard)
    ON_BN_CLICKED(IDC_DOWN, CopyInfoToEdits)
    ON_NOTIFY(TTN_NEEDTEXTA, 0, OnToolTipNeedText)
END_MESSAGE_MAP()

CScreenInfoDlg::CScreenInfoDlg(CWnd* parent) : CDialogEx(IDD, parent)
{
    // Create runs OnInitDialog, and with it the first UpdateInfo, before the pointer below is set.
    // When it fails, neither the pointer nor the paint hook is changed.
    if (!Create(IDD, parent)) return;
    g_ScreenInfoDlg = this;
    g_AfterMainViewPaint = AfterPaint;
    SetWindowText(kCaption);
}

void CScreenInfoDlg::PostNcDestroy()
{
    if (g_ScreenInfoDlg == this) g_ScreenInfoDlg = nullptr;
    CDialogEx::PostNcDestroy();
    // The object frees itself here, so it must come from new, and no member may be used after this
    // line.
    delete this;
}

void CScreenInfoDlg::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_LIST, m_InfoList);
    for (int i = 0; i < SCREEN_INFO_FIELDS; ++i) {
        DDX_Control(dx, kLabelIds[i], m_Labels[i]);
        DDX_Control(dx, kEditIds[i], m_Edits[i]);
    }
    DDX_Control(dx, IDC_COPY, m_CopyButton);
    DDX_Control(dx, IDC_PASTE, m_PasteButton);
    DDX_Control(dx, IDC_WHOLE, m_WholeButton);
    DDX_Control(dx, IDC_DOWN, m_DownButton);
}

BOOL CScreenInfoDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    CSXButton* buttons[] = {&m_CopyButton, &m_PasteButton, &m_WholeButton, &m_DownButton};
    for (size_t i = 0; i < std::size(buttons); ++i) buttons[i]->SetIcon(kIcons[i], ICON_UNITS, ICON_UNITS);
    UpdateInfo();
    if (m_Tips.Create(this))
        for (CSXButton* b : {&m_CopyButton, &m_PasteButton, &m_WholeButton, &m_DownButton}) m_Tips.AddWindowTool(this, b);
    PlaceDialogOnView(this, 0, 0);
    return TRUE;
}

BOOL CScreenInfoDlg::PreTranslateMessage(MSG* msg)
{
    // A tooltip control sees the mouse only through relayed messages. The handle is tested because
    // messages can pass here before the control is created, or when creating it failed.
    if (m_Tips.m_hWnd) m_Tips.RelayEvent(msg);
    return CDialogEx::PreTranslateMessage(msg);
}

void CScreenInfoDlg::UpdateInfo()
{
    if (!m_InfoList.m_hWnd) return;
    const int rows = RowsOfView();
    // A rebuild happens only when the row count changes, that is on the first call and on a switch
    // between plan and 3D. An ordinary repaint just rewrites the values below, so text being typed
    // in the fields survives it.
    if (m_InfoList.GetItemCount() != rows) {
        // The last column goes first, since deleting column 0 would move column 1 into its place.
        m_InfoList.DeleteColumn(1);
        m_InfoList.DeleteColumn(0);
        m_InfoList.DeleteAllItems();
        for (CEdit& edit : m_Edits) edit.SetWindowText("");
        m_InfoList.ResetGrid(rows, 2);
        for (int row = 0; row < rows; ++row) m_InfoList.SetItemText(row, 0, kNames[row]);
        for (int i = SCREEN_INFO_PLAN_ROWS; i < SCREEN_INFO_FIELDS; ++i) {
            m_Labels[i].ShowWindow(g_View3D ? SW_SHOW : SW_HIDE);
            m_Edits[i].ShowWindow(g_View3D ? SW_SHOW : SW_HIDE);
        }
        for (int i = 0; i < SCREEN_INFO_FIELDS; ++i) m_Labels[i].SetWindowText(kNames[i]);
        m_InfoList.SetBkColor(GetSysColor(COLOR_BTNFACE));
        CRect list;
        m_InfoList.GetWindowRect(&list);
        // Half the list width after a small margin: with a list 300 wide and 32-pixel icons the
        // margin is 32 * 4 * 0.03125 = 4, and the column becomes 148.
        m_InfoList.SetColumnWidth(0, static_cast<int>((list.Width() - GetSystemMetrics(SM_CXICON) * 4 * 0.03125) / 2));
        // On the last column this style stretches the column over the width that is left.
        m_InfoList.SetColumnWidth(1, LVSCW_AUTOSIZE_USEHEADER);
        m_InfoList.MarkItem(0);
        m_InfoList.MarkItem(1);
    }
    for (int row = 0; row < m_InfoList.GetItemCount(); ++row) m_InfoList.SetItemText(row, 1, FormatViewInfoValue(row));
}

void CScreenInfoDlg::OnApply()
{
    const int needed = RowsOfView();
    CString texts[SCREEN_INFO_FIELDS];
    for (int i = 0; i < SCREEN_INFO_FIELDS; ++i) m_Edits[i].GetWindowText(texts[i]);
    // Only the rows of the present view have to be filled, so a hidden 3D field may stay empty in
    // the plan. All checks come before the first write to the view, which means a refused entry
    // changes nothing.
    for (int i = 0; i < needed; ++i) {
        if (texts[i].IsEmpty()) {
            AfxMessageBox(kEmptyField, MB_ICONHAND);
            return;
        }
    }
    // A scale that is no number above 0 would leave the view undrawable.
    double scale = 0;
    if (!ParseNumber(texts[2], &scale) || !(scale > 0)) {
        AfxMessageBox(kBadScale, MB_ICONHAND);
        m_Edits[2].SetFocus();
        m_Edits[2].SetSel(0, -1);
        return;
    }
    g_ViewCenterX = TypedNumber(texts[0]);
    g_ViewCenterY = TypedNumber(texts[1]);
    g_ViewScale = scale;
    if (g_View3D) {
        // Values outside the range are cut to its ends and not wrapped: 400 becomes 359.9, and -10
        // becomes 0, not 350.
        g_ViewAzimuth = std::clamp(TypedNumber(texts[3]), AZIMUTH_MIN, AZIMUTH_MAX) * g_DegToRad;
        g_ViewElevation = std::clamp(TypedNumber(texts[4]), TILT_MIN, TILT_MAX) * g_DegToRad;
        const double h = TypedNumber(texts[5]);
        // The height goes into the projection and into both requested values, with the pending
        // flag raised, so that all of them agree before the redraw.
        g_ViewProj.targetZ = h;
        g_ViewRequestPending = 1;
        g_RequestedTargetZ = h;
        g_RequestedSideViewOffset = h;
    }
    if (g_MainView) RedrawMainViewFull();
    // Shows what was really set, also when there is no main view to paint. A tilt typed as 45 is
    // listed as 30.00000 while its field still reads 45.
    UpdateInfo();
}

void CScreenInfoDlg::CopyInfoToClipboard()
{
    const int rows = m_InfoList.GetItemCount();
    CString text;
    // The values come first, on one line joined by commas, as in "1.000,2.000,500.00000" for the
    // plan. SplitViewInfoLine reads only the first non-empty line, so the title and the name/value
    // lines added below do not disturb a later paste.
    for (int row = 0; row < rows; ++row) {
        if (row) text += ",";
        text += m_InfoList.GetItemText(row, 1);
    }
    text += "\n";
    if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        if (CDocument* doc = frame->GetActiveDocument()) text += doc->GetTitle() + "\n";
    for (int row = 0; row < rows; ++row) text += m_InfoList.GetItemText(row, 0) + "\t" + m_InfoList.GetItemText(row, 1) + "\n";
    CopyTextToClipboard(text);
}

void CScreenInfoDlg::PasteFromClipboard()
{
    std::string pasted;
    if (OpenClipboard(m_hWnd)) {
        // The handle belongs to the clipboard: it is locked, copied and unlocked but not freed,
        // and the copy has to be finished before CloseClipboard.
        if (auto data = static_cast<HGLOBAL>(GetClipboardData(CF_TEXT))) {
            const size_t size = std::min<size_t>(GlobalSize(data), SCREEN_INFO_PASTE_BYTES);
            if (const auto* p = static_cast<const char*>(GlobalLock(data))) {
                pasted.assign(p, strnlen(p, size));
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
    }
    const std::vector<CString> pieces = SplitViewInfoLine(pasted.c_str());
    // Fields beyond the last piece keep their text, and extra pieces are dropped. The view itself
    // does not change until OnApply.
    for (size_t i = 0; i < pieces.size() && i < static_cast<size_t>(SCREEN_INFO_FIELDS); ++i)
        m_Edits[i].SetWindowText(pieces[i]);
}

void CScreenInfoDlg::CopyInfoToEdits()
{
    // Only the rows the list has (between a switch of the view and the next paint they may not fit it).
    const int rows = std::min(m_InfoList.GetItemCount(), RowsOfView());
    for (int row = 0; row < rows; ++row) {
        CString text;
        const double shown = std::atof(m_InfoList.GetItemText(row, 1));   // not file data: the list's own text
        // Uses the decimals of FormatViewInfoValue, three for the centre and five for the rest, so
        // the field reads like the list.
        text.Format(row < 2 ? "%.3f" : "%.5f", shown);
        m_Edits[row].SetWindowText(text);
    }
}

void CScreenInfoDlg::OnToolTipNeedText(NMHDR* nm, LRESULT* result)
{
    *result = 0;
    auto* info = reinterpret_cast<NMTTDISPINFO*>(nm);
    // idFrom is a window handle only when this flag is set; otherwise it must not be passed to
    // GetDlgCtrlID.
    if (!(info->uFlags & TTF_IDISHWND)) return;
    const char* text = nullptr;
    switch (::GetDlgCtrlID(reinterpret_cast<HWND>(nm->idFrom))) {
    case IDC_COPY: text = "表示情報をクリップボードにコピー"; break;
    case IDC_PASTE: text = "クリップボードから貼り付け"; break;
    case IDC_WHOLE: text = "全体表示"; break;
    case IDC_DOWN: text = "表示情報を下にコピー"; break;
    default: return;
    }
    // szText is a fixed buffer inside the notification, and snprintf cuts a longer text and still
    // terminates it.
    std::snprintf(info->szText, sizeof(info->szText), "%s", text);
    *result = 1;
}
