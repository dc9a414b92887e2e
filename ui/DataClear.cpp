// The clear-data choice.

#include "ui/DataClear.h"

namespace {
constexpr int IDC_RUN = 1467, IDC_STOP = 1072, IDC_ALL = 1048;
constexpr UINT IDI_RUN = 372, IDI_STOP = 373;
constexpr int ICON_UNITS = 16;

// The check box of each kind, in the order of DataClearKind.
constexpr int kBoxOfKind[CLEAR_KIND_COUNT] = {1145, 1136, 1127, 1139, 1103, 1104, 1111, 1140};
// The order in which "全てチェック" and "全て外す" click the boxes.
constexpr int kClickOrder[CLEAR_KIND_COUNT] = {1136, 1127, 1139, 1103, 1104, 1145, 1111, 1140};
constexpr char kAllText[] = "全てチェック";
constexpr char kNoneText[] = "全て外す";

// The index found is the DataClearKind. The message map sends the whole range 1103 to 1145 here,
// so an id in it that is no box of a kind gives -1 and is ignored.
int KindOfBox(UINT id)
{
    for (int k = 0; k < CLEAR_KIND_COUNT; ++k)
        if (kBoxOfKind[k] == static_cast<int>(id)) return k;
    return -1;
}
} // namespace

BEGIN_MESSAGE_MAP(CDataClear, CDialogEx)
    ON_CONTROL_RANGE(BN_CLICKED, 1103, 1145, OnBoxClicked)
    ON_BN_CLICKED(IDC_ALL, OnAllOrNone)
    ON_BN_CLICKED(IDC_RUN, OnRun)
    ON_BN_CLICKED(IDC_STOP, OnStop)
END_MESSAGE_MAP()

CDataClear::CDataClear(CWnd* parent) : CDialogEx(IDD, parent) {}

void CDataClear::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_RUN, m_Run);
    DDX_Control(dx, IDC_STOP, m_Stop);
}

BOOL CDataClear::OnInitDialog()
{
    // The base call runs DoDataExchange, which binds m_Run and m_Stop; they must be bound before
    // they get their icons.
    CDialogEx::OnInitDialog();
    m_Run.SetIconAndText(IDI_RUN, ICON_UNITS, ICON_UNITS);
    m_Stop.SetIconAndText(IDI_STOP, ICON_UNITS, ICON_UNITS);
    for (int k = 0; k < CLEAR_KIND_COUNT; ++k) {
        CheckDlgButton(kBoxOfKind[k], (m_Options[k] & DATA_CHOSEN) ? BST_CHECKED : BST_UNCHECKED);
        if (CWnd* box = GetDlgItem(kBoxOfKind[k])) box->EnableWindow((m_Options[k] & DATA_PRESENT) != 0);
    }
    for (int i = 0; i < CLEAR_KIND_COUNT; ++i) m_Boxes[i] = GetDlgItem(kClickOrder[i]);
    SetDlgItemText(IDC_ALL, m_AllChecked ? kNoneText : kAllText);
    return TRUE;
}

void CDataClear::OnBoxClicked(UINT id)
{
    const int kind = KindOfBox(id);
    if (kind < 0) return;
    const bool checked = IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED;
    // Only the chosen bit changes: a word of 3 becomes 1 here and goes back to 3 if the box is
    // ticked, so DATA_PRESENT survives.
    m_Options[kind] &= ~DATA_CHOSEN;
    if (checked) m_Options[kind] |= DATA_CHOSEN;
    // Points cleared take their TIN with them.
    if (kind == CLEAR_POINTS && checked && (m_Options[CLEAR_TIN] & DATA_PRESENT)) {
        // CheckDlgButton sends no BN_CLICKED, so OnBoxClicked does not run for the TIN; its word
        // and its box are both set here to stay in step.
        m_Options[CLEAR_TIN] |= DATA_CHOSEN;
        CheckDlgButton(kBoxOfKind[CLEAR_TIN], BST_CHECKED);
    }
}

void CDataClear::OnAllOrNone()
{
    // The flag follows the presses of this button, not the state of the boxes.
    m_AllChecked = !m_AllChecked;
    for (CWnd* box : m_Boxes) {
        if (!box || !::IsWindow(box->m_hWnd) || !box->IsWindowEnabled()) continue;
        const bool checked = box->SendMessage(BM_GETCHECK) == BST_CHECKED;
        // BM_CLICK acts like the user's click, so OnBoxClicked updates m_Options. It toggles,
        // hence the state is read just before: ticking the points has already ticked the TIN, and
        // another click would untick it.
        if (m_AllChecked != checked) box->SendMessage(BM_CLICK);
    }
    SetDlgItemText(IDC_ALL, m_AllChecked ? kNoneText : kAllText);
}
