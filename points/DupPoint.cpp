/*
 * Duplicate points are handled here in two ways, automatically or group by group, with a dialog
 * for the settings and one for choosing a member. The automatic way hands g_RndPoints to
 * RemoveDuplicatePoints and tidies up after a deletion. The other way sorts the points by falling
 * X, gathers each group, lets the user pick the member to keep, and deletes the rest in one pass
 * at the end. Both take their distance from g_DupTolerance, which must be set beforehand, and
 * share g_ProgressHwnd. The settings dialog runs neither: it leaves its choices in its members and
 * closes with IDOK.
 */
#include "points/DupPoint.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/TextHelpers.h"
#include "frame/MainFrm.h"
#include "points/DupRemoval.h"
#include "points/FilterRelease.h"
#include "points/FilterResults.h"
#include "ui/ColorSwatches.h"
#include "ui/Progress.h"
#include "ui/ProgressPacer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

bool g_DupGroundExtract = false;
// Borrowed from the vector in ChooseMember and set while the chooser is open; it must not be freed
// through this pointer.
int32_t* g_DupGroupList = nullptr;
int32_t g_DupGroupCount = 0;

namespace {

constexpr int IDD_DUP_POINT = 2067;
constexpr int IDC_RUN = 1005;
constexpr int IDC_LOWEST = 1576;           // 標高最低値を登録
constexpr int IDC_HIGHEST = 1565;          // 標高最高値を登録
constexpr int IDC_CHOOSE = 1964;           // ユーザー指定
constexpr int IDC_DISTANCE = 1357;
constexpr int IDC_PICTURE = 1615;
constexpr int IDC_GROUND = 1076;           // 地表面抽出
constexpr UINT IDI_RUN = 372, IDI_CLOSE = 373;
constexpr UINT PICTURE_GROUND = 424, PICTURE_DUPLICATES = 425;
constexpr double ICON_UNITS = 16;
// With three decimals this is the smallest distance that does not show as zero.
constexpr double DISTANCE_MIN = 0.001;
constexpr double DISTANCE_MAX = 8.988465674311579e+307;
constexpr double DISTANCE_STEP = 0.001;
constexpr int DISTANCE_DIGITS = 3;
constexpr const char* CAPTION_GROUND = "地表面抽出";
constexpr const char* CAPTION_DUPLICATES = "重複点チェック";

constexpr int IDD_CHOOSER = 2047;
constexpr int IDC_MEMBERS = 1545;
constexpr int IDC_DECIDE = 1757;           // 決定
constexpr int IDC_STOP = 1073;             // 中止
constexpr UINT IDS_HEAD_NUMBER = 5736, IDS_HEAD_X = 5120, IDS_HEAD_Y = 5121, IDS_HEAD_Z = 5741, IDS_HEAD_NAME = 5692;

constexpr int PROGRESS_TEMPLATE = 114;
constexpr int32_t PROGRESS_KIND_POINTS = 2;
constexpr UINT IDS_NO_MEMORY = 5386;       // "メモリ不足で実行できません。"
constexpr UINT IDS_SORTING = 5404;         // "ランダム点ソート中"
constexpr UINT IDS_STOP_QUESTION = 5610;   // "重複点チェックを中止してよろしいですか"
constexpr UINT IDS_CHECKING = 5611;        // "重複点チェック中"
constexpr UINT IDS_FOUND = 5608;           // "重複点がありました。\n重複点数 [%5ld]"
constexpr UINT IDS_NONE_FOUND = 5612;      // "重複点はありませんでした。\n全点数 [%5ld]"

HWND CreateProgressWindow()
{
    HWND owner = g_MainFrame ? g_MainFrame->GetSafeHwnd() : nullptr;
    return CreateDialogParam(nullptr, MAKEINTRESOURCE(PROGRESS_TEMPLATE), owner, ProgressDlgProc, 0);
}

// The handle is cleared even if the window has already gone, so a second call does nothing.
void DestroyProgressWindow()
{
    if (g_ProgressHwnd && IsWindow(g_ProgressHwnd)) DestroyWindow(g_ProgressHwnd);
    g_ProgressHwnd = nullptr;
}

HWND MainFrameHwnd() { return g_MainFrame ? g_MainFrame->GetSafeHwnd() : nullptr; }

// The group of the point at position o of the X-sorted list: it and every
// unmarked point after it whose X lies within tol (the first farther X ends
// the scan) and whose Y lies within tol. Members are marked.
std::vector<int32_t> GatherGroup(const std::vector<int32_t>& sorted, size_t o, double tol, std::vector<uint8_t>& marked)
{
    const int32_t s = sorted[o];
    const stRndPoint& first = g_RndPoints[s];
    std::vector<int32_t> group{s};
    // Every distance is measured from the first point, not from the last member, so a group does
    // not creep along a chain. With tol 0.5 and X values 10.0, 9.7 and 9.4, the second joins, but
    // the third ends the scan although it is only 0.3 from the second.
    for (size_t j = o + 1; j < sorted.size(); ++j) {
        const int32_t p = sorted[j];
        // Stopping here relies on the list being sorted by X. The negated test makes a NaN
        // difference count as too far.
        if (!(std::fabs(g_RndPoints[p].X - first.X) <= tol)) break;
        if (marked[static_cast<size_t>(p)] || !(std::fabs(g_RndPoints[p].Y - first.Y) <= tol)) continue;
        marked[static_cast<size_t>(p)] = 1;
        group.push_back(p);
    }
    // The first point is marked only when it has company; the caller takes this mark off again
    // once the kept member sits at its number.
    if (group.size() > 1) marked[static_cast<size_t>(s)] = 1;
    return group;
}

// The member the user keeps (index into the group): the chooser's row, at
// least the first; *stopped tells 中止.
size_t ChooseMember(std::vector<int32_t>& group, bool* stopped)
{
    // The dialog reads the group through these globals in OnInitDialog, so the vector must not
    // grow or go away before DoModal returns.
    g_DupGroupList = group.data();
    g_DupGroupCount = static_cast<int32_t>(group.size());
    CListDialog chooser(g_MainFrame);
    const INT_PTR row = chooser.DoModal();
    g_DupGroupList = nullptr;
    g_DupGroupCount = 0;
    *stopped = row == CHOOSER_STOPPED;
    // A result that is no row of the group, such as the -1 the chooser gives when no row has the
    // focus, falls back to the first member.
    return row >= 0 && static_cast<size_t>(row) < group.size() ? static_cast<size_t>(row) : 0;
}

} // namespace

// Compares two point numbers by the X of their points, with the sign turned round: for X values 5
// and 8 the result is 1, so the 8 sorts first. Equal X gives 0.
int CompareRndXDescending(int32_t a, int32_t b)
{
    const double xa = g_RndPoints[a].X, xb = g_RndPoints[b].X;
    return xa < xb ? 1 : xa > xb ? -1 : 0;
}

// ---- Automatic removal -------------------------------------------------------------------------

int FindDuplicatePoints(int kind)
{
    // Any other kind leaves before the progress window exists, so there is nothing to undo.
    if (kind != DUP_KEEP_HIGHEST && kind != DUP_KEEP_LOWEST) return 0;
    g_ProgressHwnd = CreateProgressWindow();
    const int deleted = RemoveDuplicatePoints(MainFrameHwnd(), kind, g_DupTolerance, g_RndPoints, true, false, 1);
    // The main frame is enabled before the progress window it owns is destroyed; with a disabled
    // owner, Windows could hand the activation to another application.
    if (g_MainFrame) g_MainFrame->EnableWindow(TRUE);
    DestroyProgressWindow();
    // Only an actual deletion changes the point numbers, so otherwise the outline and the TIN
    // stay.
    if (deleted > 0) {
        ReleaseOutlineAndTin();
        ShrinkAfterDeletion(deleted);
    }
    return 0;
}

// ---- The scan with a chooser per group -------------------------------------------------------------

void ReportDuplicatePoints()
{
    const int32_t n = g_RndCount;
    const double tol = g_DupTolerance;
    CMemVector groupMem(sizeof(int32_t)), markMem(sizeof(int32_t)), sortedMem(sizeof(int32_t));
    const uint64_t entries = static_cast<uint64_t>(std::max(n, 0)) + 5;
    if (!groupMem.Resize(sizeof(int32_t), entries) || !markMem.Resize(sizeof(int32_t), entries) ||
        !sortedMem.Resize(sizeof(int32_t), entries)) {
        AfxMessageBox(IDS_NO_MEMORY, MB_OK | MB_ICONERROR);
        return;
    }
    g_ProgressKind = PROGRESS_KIND_POINTS;
    g_ProgressDoneCount = 0;
    g_ProgressHwnd = CreateProgressWindow();
    if (g_ProgressHwnd) {
        SetWindowText(g_ProgressHwnd, LoadStringOrEmpty(IDS_SORTING));
        ShowWindow(g_ProgressHwnd, SW_SHOW);
    }

    std::vector<int32_t> sorted;
    // Point numbers start at 1, hence also the extra entry in marked. A point with a non-zero
    // flag1 never enters the list, so it is neither offered nor deleted.
    for (int32_t k = 1; k <= n; ++k)
        if (g_RndPoints[k].flag1 == 0) sorted.push_back(k);
    // The stable sort keeps points of equal X in number order, so the lowest number among them
    // comes first.
    std::stable_sort(sorted.begin(), sorted.end(), [](int32_t a, int32_t b) { return CompareRndXDescending(a, b) < 0; });
    std::vector<uint8_t> marked(static_cast<size_t>(n) + 1, 0);
    if (g_ProgressHwnd) SetWindowText(g_ProgressHwnd, LoadStringOrEmpty(IDS_CHECKING));
    auto bar = std::make_unique<CProgressBar>("", 40, sorted.size(), TRUE, 0);
    CProgressPacer pace(bar.get(), g_ProgressHwnd);

    // A long, because the %5ld of the message reads it through a variadic call.
    long duplicates = 0;
    // Swapping a chosen member to the group's first index moves points, as the
    // deletion at the end does: either drops the outline and the TIN, which
    // name points by number.
    bool anyGroup = false, swapped = false;
    // The last point has nobody after it to form a group with. Writing o + 1 also keeps an empty
    // list from wrapping the unsigned size below zero.
    for (size_t o = 0; o + 1 < sorted.size(); ++o) {
        ++g_ProgressDoneCount;
        // The key is looked at only when the pacer ticks, so Q may take effect some points later.
        const bool keyHeld = pace.Tick(o) && pace.AbortKey('Q');
        const int32_t s = sorted[o];
        bool stopAsked = keyHeld;
        if (!marked[static_cast<size_t>(s)]) {
            std::vector<int32_t> group = GatherGroup(sorted, o, tol, marked);
            if (group.size() > 1) {
                anyGroup = true;
                // One member of each group survives: a group of four adds three.
                duplicates += static_cast<long>(group.size()) - 1;
                bool stopped = false;
                const size_t keep = ChooseMember(group, &stopped);
                if (keep != 0) {
                    // The kept data move to the first member's number and the first member's data
                    // take the place that will be deleted. With the group 7, 3, 12 and row 2
                    // chosen, the data of 12 go to 7, and 3 and 12 stay marked.
                    std::swap(g_RndPoints[s], g_RndPoints[group[keep]]);
                    swapped = true;
                }
                // Without this the whole group would be deleted, the chosen member included.
                marked[static_cast<size_t>(s)] = 0;
                stopAsked = stopped || keyHeld;
            }
        }
        if (!stopAsked) continue;
        // Any answer but OK goes on with the next point; the other members of the group just
        // handled stay marked for deletion.
        if (::MessageBox(MainFrameHwnd(), LoadStringOrEmpty(IDS_STOP_QUESTION), "", MB_OKCANCEL | MB_ICONQUESTION) !=
            IDOK)
            continue;
        bar.reset();
        DestroyProgressWindow();
        // Stopping here skips CompactPoints, so no point is deleted, but swaps already made
        // remain.
        if (swapped) ReleaseOutlineAndTin();
        return;
    }

    // The pacer was built on the bar's raw pointer, so no tick may follow this.
    bar.reset();
    // Deletion waits until the scan is over because sorted and marked refer to points by number,
    // and compacting renumbers them.
    g_RndCount = CompactPoints(g_RndPoints, n, [&marked](int32_t k) { return marked[static_cast<size_t>(k)] != 0; });
    DestroyProgressWindow();
    CString text;
    if (anyGroup) text.Format(LoadStringOrEmpty(IDS_FOUND), duplicates);
    else text.Format(LoadStringOrEmpty(IDS_NONE_FOUND), static_cast<long>(n));
    ::MessageBox(MainFrameHwnd(), text, "", MB_OK | MB_SYSTEMMODAL | MB_ICONINFORMATION);
    if (swapped || g_RndCount != n) ReleaseOutlineAndTin();
}

// ---- The dialog ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDupPoint, CDialogEx)
    ON_BN_CLICKED(IDC_RUN, OnRun)
    ON_BN_CLICKED(IDC_LOWEST, OnLowest)
    ON_BN_CLICKED(IDC_HIGHEST, OnHighest)
    ON_BN_CLICKED(IDC_CHOOSE, OnChoose)
    ON_BN_CLICKED(IDC_GROUND, OnGroundSwitch)
    ON_EN_KILLFOCUS(IDC_DISTANCE, OnDistanceEdited)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CDupPoint::CDupPoint(CWnd* parent) : CDialogEx(IDD_DUP_POINT, parent)
{
    if (g_MainFrame) g_MainFrame->UpdateSideBarsCmdUI();
}

void CDupPoint::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_RUN, m_Run);
    DDX_Control(dx, IDCANCEL, m_Close);
    DDX_Control(dx, IDC_DISTANCE, m_DistanceEdit);
}

BOOL CDupPoint::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    // The mode starts at the lowest point on every opening, while the distance and the ground
    // switch come from the members.
    m_Mode = DUP_MODE_LOWEST;
    CheckRadioButton(IDC_LOWEST, IDC_CHOOSE, IDC_LOWEST);
    m_DistanceEdit.m_nDigits = DISTANCE_DIGITS;
    m_DistanceEdit.m_dMin = DISTANCE_MIN;
    m_DistanceEdit.m_dMax = DISTANCE_MAX;
    m_DistanceEdit.m_dStep = DISTANCE_STEP;
    m_DistanceEdit.SetValue(m_Distance);
    m_Run.SetIconAndText(IDI_RUN, ICON_UNITS, ICON_UNITS);
    m_Close.SetIconAndText(IDI_CLOSE, ICON_UNITS, ICON_UNITS);
    // The box must be set before ApplyGroundSwitch, which reads it back into m_GroundExtract and
    // would otherwise clear the member.
    CheckDlgButton(IDC_GROUND, m_GroundExtract ? BST_CHECKED : BST_UNCHECKED);
    ApplyGroundSwitch();
    // At the view's top right corner, two frame widths inside.
    if (g_MainView && ::IsWindow(g_MainView->m_hWnd) && g_MainView->IsWindowEnabled() && IsWindowEnabled()) {
        CRect view, dialog;
        g_MainView->GetWindowRect(&view);
        GetWindowRect(&dialog);
        // With the view's right edge at 1900, a dialog 400 wide and a frame width of 3, x is 1900
        // - 400 - 6 = 1494.
        const int x = view.right - dialog.Width() - 2 * GetSystemMetrics(SM_CXDLGFRAME);
        const int y = view.top + 2 * GetSystemMetrics(SM_CYDLGFRAME);
        SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}

BOOL CDupPoint::PreTranslateMessage(MSG* msg)
{
    // Enter acts as Tab, so it leaves the distance field, which stores the value through
    // OnDistanceEdited, instead of pressing the default button.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) msg->wParam = VK_TAB;
    return CDialogEx::PreTranslateMessage(msg);
}

// Nothing is restored on cancel: an edited distance or ground switch stays in the members, so the
// caller has to go by the result.
void CDupPoint::OnCancel() { EndDialog(0); }

void CDupPoint::OnRun() { EndDialog(IDOK); }

// Runs when the field loses the focus. A click on the run button takes the focus first, so the
// distance is stored before OnRun closes the dialog.
void CDupPoint::OnDistanceEdited()
{
    m_DistanceEdit.ApplyLimits();
    m_Distance = m_DistanceEdit.GetValue();
}

void CDupPoint::OnGroundSwitch() { ApplyGroundSwitch(); }

// Brings the caption, the mode and the picture in line with the check box. Ground extraction has
// no choice by the user, so that mode falls back to the lowest point; switching ground extraction
// off again does not bring it back.
void CDupPoint::ApplyGroundSwitch()
{
    m_GroundExtract = IsDlgButtonChecked(IDC_GROUND) == BST_CHECKED;
    SetWindowText(m_GroundExtract ? CAPTION_GROUND : CAPTION_DUPLICATES);
    if (CWnd* choose = GetDlgItem(IDC_CHOOSE)) choose->EnableWindow(!m_GroundExtract);
    if (m_GroundExtract && m_Mode == DUP_MODE_CHOOSE) {
        m_Mode = DUP_MODE_LOWEST;
        CheckRadioButton(IDC_LOWEST, IDC_CHOOSE, IDC_LOWEST);
    }
    Invalidate();
}

// The picture of the chosen operation, as large as the frame 1615 allows, centred in it.
void CDupPoint::OnPaint()
{
    CPaintScope paint(this);
    CWnd* frame = GetDlgItem(IDC_PICTURE);
    if (!paint.Dc() || !frame) return;
    CRect r;
    frame->GetWindowRect(&r);
    ScreenToClient(&r);
    // A frame of 100 x 60 gives a picture of 60, drawn 20 from the left edge and 0 from the top.
    const int size = std::min(r.Width(), r.Height());
    // LoadImage takes a size of 0 as the resource's own size, which would draw outside an empty
    // frame.
    if (size <= 0) return;
    const UINT picture = m_GroundExtract ? PICTURE_GROUND : PICTURE_DUPLICATES;
    auto icon = static_cast<HICON>(LoadImage(AfxGetInstanceHandle(), MAKEINTRESOURCE(picture), IMAGE_ICON, size, size, 0));
    if (!icon) return;
    paint.Dc()->DrawState(CPoint(r.left + (r.Width() - size) / 2, r.top + (r.Height() - size) / 2), CSize(size, size),
                          icon, DST_ICON);
}

// ---- The chooser ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CListDialog, CDialogEx)
    ON_BN_CLICKED(IDC_DECIDE, OnChoose)
    ON_BN_CLICKED(IDC_STOP, OnStop)
    ON_NOTIFY(NM_DBLCLK, IDC_MEMBERS, OnDoubleClick)
END_MESSAGE_MAP()

CListDialog::CListDialog(CWnd* parent) : CDialogEx(IDD_CHOOSER, parent) {}

void CListDialog::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_MEMBERS, m_List);
}

BOOL CListDialog::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    CRect r;
    m_List.GetClientRect(&r);
    // The column widths below add up to twelve parts, with room left for two scroll bars. A client
    // width of 634 and bars of 17 give 600 / 12 = 50, so the columns are 100, 150, 150, 100 and
    // 100 wide.
    const int w = (r.Width() - 2 * GetSystemMetrics(SM_CXVSCROLL)) / 12;
    m_List.InsertColumn(0, LoadStringOrEmpty(IDS_HEAD_NUMBER), LVCFMT_LEFT, 2 * w);
    m_List.InsertColumn(1, LoadStringOrEmpty(IDS_HEAD_X), LVCFMT_CENTER, 3 * w);
    m_List.InsertColumn(2, LoadStringOrEmpty(IDS_HEAD_Y), LVCFMT_CENTER, 3 * w);
    m_List.InsertColumn(3, LoadStringOrEmpty(IDS_HEAD_Z), LVCFMT_LEFT, 2 * w);
    m_List.InsertColumn(4, LoadStringOrEmpty(IDS_HEAD_NAME), LVCFMT_LEFT, 2 * w);
    // The rows follow the order of the group, because ChooseMember uses the row number as the
    // index into it; sorting the list would keep the wrong point.
    for (int32_t i = 0; i < g_DupGroupCount && g_DupGroupList; ++i) {
        const int32_t k = g_DupGroupList[i];
        const stRndPoint& p = g_RndPoints[k];
        char text[64];
        std::snprintf(text, sizeof(text), "%6d", k);
        const int row = m_List.InsertItem(i, text);
        std::snprintf(text, sizeof(text), "%6.4f", NoNegativeZero(p.X, 4));
        m_List.SetItemText(row, 1, text);
        std::snprintf(text, sizeof(text), "%6.4f", NoNegativeZero(p.Y, 4));
        m_List.SetItemText(row, 2, text);
        std::snprintf(text, sizeof(text), "%6.3f", NoNegativeZero(p.Z, 3));
        m_List.SetItemText(row, 3, text);
        // A name may fill all its bytes without a terminator; the extra zero byte ends it.
        char name[RND_NAME_BYTES + 1] = {};
        std::memcpy(name, p.name, RND_NAME_BYTES);
        m_List.SetItemText(row, 4, name);
    }
    // OnChoose goes by the focus, so confirming at once keeps the first member.
    if (m_List.GetItemCount() > 0) m_List.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    return TRUE;
}

// The base class would close with IDOK, which is 1 and would be taken for the second row.
void CListDialog::OnOK() { OnChoose(); }

// Likewise IDCANCEL is 2 and would pass for the third row, so a stop has its own result.
void CListDialog::OnCancel() { EndDialog(static_cast<int>(CHOOSER_STOPPED)); }

// The result is the focused row, not the selected one. At most one row has the focus, so the
// direction of the search does not matter.
void CListDialog::OnChoose()
{
    for (int i = m_List.GetItemCount() - 1; i >= 0; --i)
        if (m_List.GetItemState(i, LVIS_FOCUSED) & LVIS_FOCUSED) {
            EndDialog(i);
            return;
        }
    EndDialog(-1);
}

void CListDialog::OnDoubleClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    // The first click has already moved the focus to the row, so OnChoose finds it.
    OnChoose();
}
