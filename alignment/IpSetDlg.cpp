// The IP entry dialog; see IpSetDlg.h.
#include "alignment/IpSetDlg.h"

#include "alignment/IpClicks.h"
#include "alignment/IpEdits.h"
#include "alignment/ListText.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "app/UnsavedParts.h"
#include "render/ViewHistory.h"
#include "ui/TypedText.h"

#include <cmath>
#include <cstring>

namespace {

// The EN_KILLFOCUS range in the message map runs from IDC_IP_NAME (1487) to IDC_IP_Y (1494), so an
// entry field needs an id within it to reach OnFieldDone. IDC_IP_NO at 1495 lies just outside.
constexpr UINT IDC_IP_NO = 1495, IDC_IP_X = 1493, IDC_IP_Y = 1494, IDC_IP_NAME = 1487, IDC_IP_NUMBER = 1488, IDC_IP_RADIUS = 1491;
constexpr UINT IDC_IP_A1 = 1489, IDC_IP_A2 = 1490, IDC_IP_REGISTER = 2164;
constexpr UINT IDI_REGISTER = 372, IDI_CANCEL = 373;
constexpr double ICON_UNITS = 16;

} // namespace

BEGIN_MESSAGE_MAP(CIpSet, CDialogEx)
    ON_BN_CLICKED(IDC_IP_REGISTER, OnRegister)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_IP_NAME, IDC_IP_Y, OnFieldDone)
    ON_WM_RBUTTONDOWN()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

void CIpSet::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_IP_REGISTER, m_Register);
    DDX_Control(dx, IDCANCEL, m_Cancel);
}

BOOL CIpSet::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_Register.SetIconAndText(IDI_REGISTER, ICON_UNITS, ICON_UNITS);
    m_Cancel.SetIconAndText(IDI_CANCEL, ICON_UNITS, ICON_UNITS);
    // Points of EP and of the section tool have neither number nor curve.
    const bool plain = g_EditOp == EDIT_OP_IP_END || g_EditOp == EDIT_OP_SECTION_SET;
    for (UINT id : {IDC_IP_NUMBER, IDC_IP_RADIUS, IDC_IP_A1, IDC_IP_A2}) GetDlgItem(id)->EnableWindow(!plain);
    ShowFields(false);
    return TRUE;
}

// Formats g_EditIp into the fields. Numbers written through m_Shown are what OnFieldDone later
// compares against. With no row selected the fields stay as they are unless always is set.
void CIpSet::ShowFields(bool always)
{
    if (g_IpListSel == 0 && !always) return;
    m_Shown.Show(this, IDC_IP_X, "%.5f", g_EditIp.x);
    m_Shown.Show(this, IDC_IP_Y, "%.5f", g_EditIp.y);
    // strnlen bounds the read, since a name that fills its array has no terminating zero.
    CString name(g_EditIp.name, static_cast<int>(strnlen(g_EditIp.name, sizeof g_EditIp.name)));
    SetDlgItemText(IDC_IP_NAME, name);
    CString number;
    number.Format("%5d", g_EditIp.number);
    SetDlgItemText(IDC_IP_NUMBER, number);
    m_Shown.Show(this, IDC_IP_RADIUS, "%10.3f", g_EditIp.radius);
    m_Shown.Show(this, IDC_IP_A1, "%10.3f", g_EditIp.a1);
    m_Shown.Show(this, IDC_IP_A2, "%10.3f", g_EditIp.a2);
    CString no;
    no.Format("NO. %d", g_IpListSel);
    SetDlgItemText(IDC_IP_NO, no);
}

BOOL CIpSet::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        const CWnd* focus = GetFocus();
        const HWND focused = focus ? focus->m_hWnd : nullptr;
        // Enter in a field acts as Tab: the focus moves on and the kill-focus handler stores the
        // value. On the two buttons Enter keeps its meaning.
        if (focused != m_Register.m_hWnd && focused != m_Cancel.m_hWnd) msg->wParam = VK_TAB;
    }
    return CDialogEx::PreTranslateMessage(msg);
}

// Stores one field in g_EditIp, then shows the whole record again. An id inside the message range
// but not in the switch changes nothing.
void CIpSet::OnFieldDone(UINT id)
{
    // A coordinate or curve value the user left as shown keeps every decimal it has.
    const bool number = id == IDC_IP_X || id == IDC_IP_Y || id == IDC_IP_RADIUS || id == IDC_IP_A1 || id == IDC_IP_A2;
    // An x of 1.23456789 is shown as 1.23457; without this return, merely leaving the field would
    // store the rounded value.
    if (number && !m_Shown.Changed(this, static_cast<int>(id))) return;
    CString text;
    GetDlgItemText(id, text);
    double v = 0;
    // A value that is no finite number leaves the field as it was.
    const bool finite = ReadCellNumber(text.GetString(), &v);
    switch (id) {
    case IDC_IP_NAME:
        // A name with characters the program's text lacks is refused: the name before is shown again.
        if (!RefuseTextNotHeld(GetDlgItem(IDC_IP_NAME)->m_hWnd, "点名")) SetIpName(g_EditIp.name, text.GetString());
        break;
    case IDC_IP_NUMBER: {
        int32_t n = 0;
        // A blank number field reads as 0 and is stored; text that is no int32 keeps the old
        // number.
        if (ReadCellInteger(TrimCell(text.GetString()), &n)) g_EditIp.number = n;
        break;
    }
    case IDC_IP_X:
        if (finite) g_EditIp.x = v;
        break;
    case IDC_IP_Y:
        if (finite) g_EditIp.y = v;
        break;
    case IDC_IP_RADIUS:
        if (finite) g_EditIp.radius = v;
        break;
    case IDC_IP_A1:
    case IDC_IP_A2:
        // Unlike the radius, these two take no negative value: -5 is dropped and the old value is
        // shown again below.
        if (finite && v >= 0) (id == IDC_IP_A1 ? g_EditIp.a1 : g_EditIp.a2) = v;
        break;
    default: return;
    }
    ShowFields(true);
}

void CIpSet::OnRegister()
{
    // Takes in what is typed even where no focus change came before; fields already stored and
    // unchanged drop out in OnFieldDone.
    for (UINT id : {IDC_IP_X, IDC_IP_Y, IDC_IP_NAME, IDC_IP_NUMBER, IDC_IP_RADIUS, IDC_IP_A1, IDC_IP_A2}) OnFieldDone(id);
    const int32_t n = g_IpListSel;
    // With a count of 5, row 3 overwrites an entry, row 6 appends and raises the count to 6, and
    // row 7 writes nothing.
    if (n > 0 && n <= IP_TABLE_SIZE && n <= g_IpCount + 1) {
        g_IpPoints[n] = g_EditIp;
        if (n == g_IpCount + 1) ++g_IpCount;
        MarkModified(DATA_PART_ALIGNMENT);
        UpdateExtentsForIp(n);
        g_RedrawFlags = -1;
    }
    EndDialog(0);
}

// The table needs no undoing because only OnRegister writes to it; g_EditIp keeps whatever was
// typed.
void CIpSet::OnCancel()
{
    g_IpListSel = 0;
    g_RedrawFlags = 0;
    EndDialog(IDCANCEL);
}

// Leaves g_RedrawFlags alone, unlike OnCancel; the selection is cleared in OnDestroy.
void CIpSet::OnRButtonDown(UINT, CPoint) { EndDialog(-1); }

void CIpSet::OnDestroy()
{
    // Runs on every way out, before DoModal returns, so an opener that needs the row afterwards
    // must have kept its own copy.
    g_IpListSel = 0;
    CDialogEx::OnDestroy();
}
