// The save choices for generated points: name, validity and where they go.

#include "sections/CrossSaveDlg.h"

#include "platform/text/Mbcs.h"
#include "ui/TypedText.h"

#include <cstring>

namespace {

constexpr int IDC_COUNT = 2467, IDC_NAME = 1437;
constexpr int IDC_TO_FILE = 1633, IDC_TO_DATA = 1636, IDC_VALID = 1637, IDC_INVALID = 1638;
constexpr UINT IDI_OK = 372, IDI_CANCEL = 373;
constexpr int ICON_UNITS = 16;
constexpr const char* TEXT_COUNT = "交点数 : %d 点";

} // namespace

// The loop counts whole characters and stops before the one that would pass maxBytes, so the
// result can be a byte shorter than allowed. With maxBytes 3 and two double-byte characters, n
// reaches 2, the second would make 4, and out gets 2 bytes with the zero at out[2].
void CutCp932Text(const char* text, size_t maxBytes, char* out)
{
    size_t n = 0;
    for (const char* p = text; *p;) {
        const size_t len = MbcsCharLen(p);
        if (n + len > maxBytes) break;
        n += len;
        p += len;
    }
    std::memcpy(out, text, n);
    out[n] = '\0';
}

BEGIN_MESSAGE_MAP(CCrossSave, CDialogEx)
    ON_BN_CLICKED(IDC_TO_FILE, OnToFile)
    ON_BN_CLICKED(IDC_TO_DATA, OnToData)
    ON_BN_CLICKED(IDC_VALID, OnValidPoints)
    ON_BN_CLICKED(IDC_INVALID, OnInvalidPoints)
END_MESSAGE_MAP()

CCrossSave::CCrossSave(CWnd* parent) : CDialogEx(DLG_CROSS_SAVE, parent) {}

void CCrossSave::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_NAME, m_NameEdit);
    DDX_Control(dx, IDOK, m_Ok);
    DDX_Control(dx, IDCANCEL, m_Cancel);
}

// The target and the name start afresh each time the dialog opens; m_Valid and m_Count keep what
// the caller set, so the caller must set them before DoModal.
BOOL CCrossSave::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_Target = CROSS_SAVE_TO_FILE;
    m_Name[0] = '\0';
    m_NameEdit.SetWindowText("");
    CheckDlgButton(IDC_TO_FILE, BST_CHECKED);
    CheckDlgButton(IDC_TO_DATA, BST_UNCHECKED);
    CheckDlgButton(IDC_VALID, m_Valid ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_INVALID, m_Valid ? BST_UNCHECKED : BST_CHECKED);
    CString count;
    count.Format(TEXT_COUNT, static_cast<int>(m_Count));
    SetDlgItemText(IDC_COUNT, count);
    m_Ok.SetIconAndText(IDI_OK, ICON_UNITS, ICON_UNITS);
    m_Cancel.SetIconAndText(IDI_CANCEL, ICON_UNITS, ICON_UNITS);
    return TRUE;
}

BOOL CCrossSave::PreTranslateMessage(MSG* msg)
{
    // Enter moves on, except on the cancel button.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && ::GetFocus() != SafeHwnd(&m_Cancel))
        msg->wParam = VK_TAB;
    return CDialogEx::PreTranslateMessage(msg);
}

void CCrossSave::OnOK()
{
    // A name with characters the program's text lacks is refused: the dialog stays for another.
    if (RefuseTextNotHeld(m_NameEdit.m_hWnd, "点名")) {
        m_NameEdit.SetFocus();
        return;
    }
    CString text;
    m_NameEdit.GetWindowText(text);
    // One byte less than the buffer is passed, since CutCp932Text writes its zero behind the text:
    // 63 + 1 = 64.
    CutCp932Text(text, CROSS_SAVE_NAME_BYTES - 1, m_Name);
    EndDialog(IDOK);
}

// The two destination boxes exclude each other by hand: a click clears the other box, and m_Target
// follows the box that was clicked.
void CCrossSave::OnToFile()
{
    CheckDlgButton(IDC_TO_DATA, BST_UNCHECKED);
    m_Target = CROSS_SAVE_TO_FILE;
}

void CCrossSave::OnToData()
{
    CheckDlgButton(IDC_TO_FILE, BST_UNCHECKED);
    m_Target = CROSS_SAVE_TO_DATA;
}

// Both validity handlers read their own box and write the one m_Valid, with opposite sense: a
// checked "invalid" box gives 0.
void CCrossSave::OnValidPoints() { m_Valid = IsDlgButtonChecked(IDC_VALID) ? 1 : 0; }

void CCrossSave::OnInvalidPoints() { m_Valid = IsDlgButtonChecked(IDC_INVALID) ? 0 : 1; }
