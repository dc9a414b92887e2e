/*
 * Builds dialogs from templates, moves values between their controls and C++ members, and passes
 * file, colour and folder choices to the host. UpdateData makes a CDataExchange and hands it to
 * DoDataExchange; the DDX_ and DDV_ functions called there share it, branch on its direction, and
 * a bad value ends the pass by an exception that becomes FALSE. CDialog fills the controls in
 * OnInitDialog and reads them back in OnOK before it ends. Window creation is bracketed by a hook
 * that carries the C++ object. The host's own dialogs run while an owner guard is in force.
 */
#include "AfxDialog.h"

#include "platform/base/NumberField.h"
#include "platform/fs/Path.h"
#include "platform/res/Resources.h"
#include "platform/text/Mbcs.h"
#include "platform/user/ModalOwners.h"

#include <algorithm>
#include <limits>
#include <cfloat>
#include <cstdlib>
#include <cstring>

namespace {

// Ends an exchange that found a bad value (caught by UpdateData).
struct DataExchangeFailure {};

CString TextOf(HWND hwnd)
{
    CString s;
    if (CWnd* w = CWnd::FromHandle(hwnd)) w->GetWindowText(s);
    return s;
}

// Disables the top-level window of owner (and the main window owning it) while
// the host shows a dialog of its own; the owner is active again after.
struct OwnerDisabled {
    explicit OwnerDisabled(HWND owner) : top(owner ? GetAncestor(owner, GA_ROOT) : nullptr), disabled(top) {}
    ~OwnerDisabled()
    {
        // Restore runs before SetActiveWindow, so the window is enabled again when it becomes
        // active. IsWindow covers an owner destroyed while the dialog was open.
        const bool activate = disabled.DisabledOwner() && IsWindow(top);
        disabled.Restore();
        if (activate) SetActiveWindow(top);
    }
    // Must stay declared before disabled: members are initialised in declaration order, and
    // disabled is built from top.
    HWND top;
    CModalOwners disabled;
};

// Tries the parent's window, then the thread's active window, then the main window. The result can
// be a child window or null, so callers that need a top-level window take the root themselves.
HWND DefaultOwner(CWnd* parent)
{
    if (parent && parent->m_hWnd) return parent->m_hWnd;
    HWND active = ::GetActiveWindow();
    if (active) return active;
    CWnd* main = AfxGetMainWnd();
    return main ? main->m_hWnd : nullptr;
}

// Splits "desc|patterns|desc|patterns||" into pairs.
std::vector<std::pair<std::string, std::string>> ParseFilter(const CString& filter)
{
    std::vector<std::pair<std::string, std::string>> out;
    std::vector<std::string> parts;
    std::string cur;
    for (int i = 0; i < filter.GetLength(); ++i) {
        const char c = filter[i];
        // In CP932 the byte of '|' (0x7C) can also be the second half of a two-byte character, as
        // in "ポ" (0x83 0x7C). Without the boundary test such a description would be cut in the
        // middle.
        if (c == '|' && MbcsIsBoundary(filter.GetString(), static_cast<size_t>(i))) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // Keeps the last piece of a filter that does not end in '|'.
    if (!cur.empty()) parts.push_back(cur);
    // "Text|*.txt||" splits into "Text", "*.txt" and "", which gives one pair; the leftover third
    // piece has no partner and is dropped.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty()) break;
        out.emplace_back(parts[i], parts[i + 1]);
    }
    return out;
}

// The frame of a file dialog with an extension panel: a window the host does
// not show itself; its close box hides it, which the host takes as Cancel.
LRESULT CALLBACK FileDialogFrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // DefWindowProc would destroy the frame, and the panel in it, while the host is still using
    // them. Hiding keeps both alive until CFileDialog::DoModal destroys the frame.
    if (msg == WM_CLOSE) {
        ::ShowWindow(hwnd, SW_HIDE);
        return 0;
    }
    return ::DefWindowProc(hwnd, msg, wParam, lParam);
}

void RegisterFileDialogFrameClass()
{
    WNDCLASS existing;
    // Runs for each panel dialog, but a class name can be registered only once, so an existing
    // class is left as it is.
    if (GetClassInfo(nullptr, FILE_DIALOG_FRAME_CLASS, &existing)) return;
    WNDCLASS wc{};
    wc.lpfnWndProc = FileDialogFrameProc;
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = FILE_DIALOG_FRAME_CLASS;
    RegisterClass(&wc);
}

// Room the file chooser takes above a panel, in pixels (the host lays itself out).
constexpr int kChooserHeight = 360;
constexpr int kChooserWidth = 560;

} // namespace

// ---- Data exchange ----------------------------------------------------------------------

HWND CDataExchange::PrepareCtrl(int id)
{
    HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
    // Stored even when null, so that a later Fail does not send the focus to the control of an
    // earlier field.
    m_lastControl = h;
    m_lastIsEdit = false;
    return h;
}

HWND CDataExchange::PrepareEditCtrl(int id)
{
    HWND h = PrepareCtrl(id);
    // Set after PrepareCtrl, which clears the flag.
    m_lastIsEdit = true;
    return h;
}

void CDataExchange::Fail()
{
    // While values go out to the controls the user has typed nothing wrong, so the focus stays
    // where it is.
    if (!m_bSaveAndValidate) throw DataExchangeFailure{};
    if (m_lastControl && IsWindow(m_lastControl)) {
        ::SetFocus(m_lastControl);
        // Selects the whole text, so that typing replaces the refused value.
        if (m_lastIsEdit) ::SendMessage(m_lastControl, EM_SETSEL, 0, -1);
    }
    throw DataExchangeFailure{};
}

// Runs one pass in the given direction. There is no rollback: members stored before the bad field
// keep their new values. Exceptions of other types pass through to the caller.
BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const DataExchangeFailure&) {
        return FALSE;
    }
    return TRUE;
}

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    HWND h = dx->PrepareEditCtrl(id);
    // A control missing from the template is skipped and leaves the member unchanged, here and in
    // the other DDX_ functions.
    if (!h) return;
    if (dx->m_bSaveAndValidate)
        value = TextOf(h);
    else
        ::SetWindowText(h, value);
}

namespace {

// Shared by the int and long overloads. It parses in 64 bits with the limits of T as the accepted
// range, so 3000000000 is refused for a 32-bit int rather than wrapped by the final cast.
template <typename T>
void TextSigned(CDataExchange* dx, int id, T& value)
{
    HWND h = dx->PrepareEditCtrl(id);
    if (!h) return;
    if (!dx->m_bSaveAndValidate) {
        // A 64-bit long needs at most 20 characters and the terminator.
        char buf[32];
        std::snprintf(buf, sizeof(buf), "%ld", static_cast<long>(value));
        ::SetWindowText(h, buf);
        return;
    }
    const CString text = TextOf(h);
    int64_t v = 0;
    if (ReadIntegerField(text.GetString(), text.GetString() + text.GetLength(),
                         static_cast<int64_t>(std::numeric_limits<T>::min()),
                         static_cast<int64_t>(std::numeric_limits<T>::max()), &v) != NUMBER_OK) {
        // The message comes before Fail, so the focus that Fail sets is not lost to the message
        // box. Fail throws, and value keeps its old content.
        AfxMessageBox("整数を入力してください。", MB_OK | MB_ICONEXCLAMATION);
        dx->Fail();
    }
    value = static_cast<T>(v);
}

// Shared by the double and float overloads; digits is the number of significant digits shown.
template <typename T>
void TextReal(CDataExchange* dx, int id, T& value, int digits)
{
    HWND h = dx->PrepareEditCtrl(id);
    if (!h) return;
    if (!dx->m_bSaveAndValidate) {
        char buf[64];
        // Limiting the digits to what the type can hold hides rounding noise: 0.1f with FLT_DIG
        // (6) shows as "0.1", where 15 digits would show 0.100000001490116.
        std::snprintf(buf, sizeof(buf), "%.*g", digits, static_cast<double>(value));
        ::SetWindowText(h, buf);
        return;
    }
    // The whole field, finite and within what the member holds: "nan", "0x10"
    // or 1e300 for a float never enter the member.
    const CString text = TextOf(h);
    stNumberRule rule;
    // For floating types min() is the smallest positive normal number, not the most negative one,
    // so the lower limit is the negated max().
    rule.low = -static_cast<double>(std::numeric_limits<T>::max());
    rule.high = static_cast<double>(std::numeric_limits<T>::max());
    double v = 0.0;
    if (ReadNumberField(text.GetString(), text.GetString() + text.GetLength(), &v, rule) != NUMBER_OK) {
        AfxMessageBox("数値を入力してください。", MB_OK | MB_ICONEXCLAMATION);
        dx->Fail();
    }
    value = static_cast<T>(v);
}

} // namespace

void DDX_Text(CDataExchange* dx, int id, int& value) { TextSigned(dx, id, value); }
void DDX_Text(CDataExchange* dx, int id, long& value) { TextSigned(dx, id, value); }
void DDX_Text(CDataExchange* dx, int id, double& value) { TextReal(dx, id, value, DBL_DIG); }
void DDX_Text(CDataExchange* dx, int id, float& value) { TextReal(dx, id, value, FLT_DIG); }

// Has its own body because TextSigned prints through long: where long has 32 bits, 4000000000
// would show as -294967296.
void DDX_Text(CDataExchange* dx, int id, UINT& value)
{
    HWND h = dx->PrepareEditCtrl(id);
    if (!h) return;
    if (!dx->m_bSaveAndValidate) {
        char buf[32];
        std::snprintf(buf, sizeof(buf), "%u", value);
        ::SetWindowText(h, buf);
        return;
    }
    const CString text = TextOf(h);
    int64_t v = 0;
    if (ReadIntegerField(text.GetString(), text.GetString() + text.GetLength(), int64_t{0},
                         static_cast<int64_t>(std::numeric_limits<UINT>::max()), &v) != NUMBER_OK) {
        AfxMessageBox("正の整数を入力してください。", MB_OK | MB_ICONEXCLAMATION);
        dx->Fail();
    }
    value = static_cast<UINT>(v);
}

// Passes the raw check state, so a three-state box can give 2 (BST_INDETERMINATE) besides 0 and 1.
void DDX_Check(CDataExchange* dx, int id, int& value)
{
    HWND h = dx->PrepareCtrl(id);
    if (!h) return;
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessage(h, BM_GETCHECK, 0, 0));
    else
        ::SendMessage(h, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

// The member holds the position of the checked button within its group, not a control id. With
// three buttons and the second checked, saving gives 1. Loading sets or clears every button of the
// group, so -1 leaves none checked.
void DDX_Radio(CDataExchange* dx, int id, int& value)
{
    HWND first = dx->PrepareCtrl(id);
    if (!first) return;
    // Stays -1 when no button of the group is checked.
    if (dx->m_bSaveAndValidate) value = -1;
    // The group: from the first radio button to the next control with WS_GROUP.
    int index = 0;
    for (HWND h = first; h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        // The first button normally carries WS_GROUP itself, so it must not end the loop.
        if (h != first && (GetWindowLongPtr(h, GWL_STYLE) & WS_GROUP)) break;
        // Other controls between the buttons are passed over without taking an index.
        if (!(::SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) continue;
        if (dx->m_bSaveAndValidate) {
            if (::SendMessage(h, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
        } else {
            ::SendMessage(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

// -1 stands for no selection both ways: CB_GETCURSEL returns it as CB_ERR, and CB_SETCURSEL with
// -1 clears the selection.
void DDX_CBIndex(CDataExchange* dx, int id, int& index)
{
    HWND h = dx->PrepareCtrl(id);
    if (!h) return;
    if (dx->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessage(h, CB_GETCURSEL, 0, 0));
    else
        ::SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_CBString(CDataExchange* dx, int id, CString& value)
{
    HWND h = dx->PrepareCtrl(id);
    if (!h) return;
    if (dx->m_bSaveAndValidate) {
        value = TextOf(h);
        return;
    }
    // Searches from the top for an item that begins with value and selects it; when there is none,
    // the text is set on the combo box itself.
    if (::SendMessage(h, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString())) == CB_ERR)
        ::SetWindowText(h, value);
}

// Meant for single-selection list boxes; -1 (LB_ERR) means that no row is selected.
void DDX_LBIndex(CDataExchange* dx, int id, int& index)
{
    HWND h = dx->PrepareCtrl(id);
    if (!h) return;
    if (dx->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessage(h, LB_GETCURSEL, 0, 0));
    else
        ::SendMessage(h, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_Slider(CDataExchange* dx, int id, int& value)
{
    HWND h = dx->PrepareCtrl(id);
    if (!h) return;
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessage(h, TBM_GETPOS, 0, 0));
    else
        ::SendMessage(h, TBM_SETPOS, TRUE, value);
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    // The first pass binds the control, whatever its direction; later passes must not subclass it
    // again. They also return before PrepareCtrl, so the last prepared control stays that of the
    // field before.
    if (control.m_hWnd) return;
    HWND h = dx->PrepareCtrl(id);
    if (h) control.SubclassWindow(h);
}

// Call it right after the DDX_ call for the same field, because Fail puts the focus on the last
// control prepared. Both limits are allowed values. The member already holds the refused number
// when this fails.
void DDV_MinMaxInt(CDataExchange* dx, int value, int minVal, int maxVal)
{
    if (!dx->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
    CString msg;
    msg.Format("%d から %d の整数を入力してください。", minVal, maxVal);
    AfxMessageBox(msg, MB_OK | MB_ICONEXCLAMATION);
    dx->Fail();
}

void DDV_MinMaxDouble(CDataExchange* dx, double value, double minVal, double maxVal)
{
    // Written as "inside the range" so that a NaN, for which both comparisons are false, is
    // refused too.
    if (!dx->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
    CString msg;
    msg.Format("%.*g から %.*g の数値を入力してください。", DBL_DIG, minVal, DBL_DIG, maxVal);
    AfxMessageBox(msg, MB_OK | MB_ICONEXCLAMATION);
    dx->Fail();
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars)
{
    if (!dx->m_bSaveAndValidate) {
        // On loading, the limit goes to the last prepared control, so this call must directly
        // follow the DDX_Text of its field. It only restrains typing; text set by the program can
        // be longer, hence the check on saving.
        if (dx->m_lastControl) ::SendMessage(dx->m_lastControl, EM_LIMITTEXT, static_cast<WPARAM>(maxChars), 0);
        return;
    }
    if (value.GetLength() <= maxChars) return;
    CString msg;
    msg.Format("%d 文字以内で入力してください。", maxChars);
    AfxMessageBox(msg, MB_OK | MB_ICONEXCLAMATION);
    dx->Fail();
}

// ---- Dialogs ----------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDialog, CWnd)
IMPLEMENT_DYNAMIC(CDialogEx, CDialog)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(LPCSTR templateName, CWnd* parent) : m_pParentWnd(parent)
{
    // Takes the number that MAKEINTRESOURCE packs into the pointer. A pointer to a real string is
    // not a resource number and leaves m_nIDHelp at 0.
    if (IS_INTRESOURCE(templateName)) m_nIDHelp = static_cast<UINT>(reinterpret_cast<uintptr_t>(templateName));
}

// Handles only the initialisation message; FALSE leaves the others to the remaining handling. The
// result of OnInitDialog is passed on, where TRUE lets the system place the first focus.
INT_PTR AfxDlgProc(HWND hwnd, UINT msg, WPARAM, LPARAM)
{
    if (msg != WM_INITDIALOG) return FALSE;
    // Finds the object only if it is already attached to the window at this point, which is why
    // creation is wrapped in the AfxHookWindowCreate calls.
    auto* dlg = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hwnd));
    return dlg ? dlg->OnInitDialog() : TRUE;
}

HWND CDialog::OwnerHandle() const
{
    HWND owner = DefaultOwner(m_pParentWnd);
    // Only a top-level window can own another, so a parent that is a child control or page is
    // replaced by its root.
    return owner ? GetAncestor(owner, GA_ROOT) : nullptr;
}

INT_PTR CDialog::DoModal()
{
    AfxInitWindowLayer();
    // Set before the window is created, because OnInitDialog runs during creation and may already
    // call EndDialog or IsModal.
    m_modal = true;
    AfxHookWindowCreate(this);
    HWND h = CreateDialogFromTemplate(static_cast<int>(m_nIDHelp), OwnerHandle(), AfxDlgProc,
                                      reinterpret_cast<LPARAM>(this));
    // Unhooked before the modal run, so that windows created later are not taken for this
    // object's.
    AfxUnhookWindowCreate();
    if (!h) {
        m_modal = false;
        return -1;
    }
    INT_PTR result = RunModalDialog(h);
    // The run can end with the window already destroyed, so the handle is tested first.
    if (IsWindow(h)) ::DestroyWindow(h);
    m_modal = false;
    return result;
}

// Returns as soon as the window exists, so this object must live as long as the window does.
BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    AfxInitWindowLayer();
    m_nIDHelp = templateId;
    // A null parent keeps the one given to the constructor.
    if (parent) m_pParentWnd = parent;
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : (AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : nullptr);
    AfxHookWindowCreate(this);
    HWND h = CreateDialogFromTemplate(static_cast<int>(templateId), owner, AfxDlgProc, reinterpret_cast<LPARAM>(this));
    AfxUnhookWindowCreate();
    return h != nullptr;
}

BOOL CDialog::OnInitDialog()
{
    // The first exchange also binds the DDX_Control members, so an override should call this base
    // version before it uses them.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // A refused field keeps the dialog open, with the focus already on that field.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

// Ends without an exchange, so what was typed does not reach the members.
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int result)
{
    ::EndDialog(m_hWnd, result);
    // A modeless dialog has no modal run to end. It is hidden, and its window stays until
    // something destroys it.
    if (!m_modal && m_hWnd) ShowWindow(SW_HIDE);
}

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    // Only keyboard messages, from WM_KEYDOWN to WM_SYSCHAR, get the dialog treatment below.
    if (msg->message < WM_KEYDOWN || msg->message > WM_SYSCHAR) return CWnd::PreTranslateMessage(msg);
    if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)) return FALSE;
    // Escape in a modeless window, or in a page of one, does what its close
    // box does, once the key's handling is over.
    if (!m_modal && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
        HWND root = GetAncestor(m_hWnd, GA_ROOT);
        const auto* top = root ? dynamic_cast<const CDialog*>(CWnd::FromHandlePermanent(root)) : nullptr;
        // Under a modal root Escape goes on to IsDialogMessage, which turns it into IDCANCEL.
        if (top && !top->m_modal) {
            ::PostMessage(root, WM_SYSCOMMAND, SC_CLOSE, 0);
            return TRUE;
        }
    }
    return ::IsDialogMessage(m_hWnd, msg);
}

void CDialog::NextDlgCtrl() const
{
    // FALSE asks for the next tab stop and TRUE, in PrevDlgCtrl, for the previous one; the search
    // wraps round at either end.
    if (HWND next = ::GetNextDlgTabItem(m_hWnd, ::GetFocus(), FALSE)) ::SetFocus(next);
}

void CDialog::PrevDlgCtrl() const
{
    if (HWND prev = ::GetNextDlgTabItem(m_hWnd, ::GetFocus(), TRUE)) ::SetFocus(prev);
}

void CDialog::GotoDlgCtrl(CWnd* control)
{
    if (!control) return;
    control->SetFocus();
    // Only controls that report DLGC_HASSETSEL, such as edit fields, understand EM_SETSEL.
    if (control->SendMessage(WM_GETDLGCODE) & DLGC_HASSETSEL) control->SendMessage(EM_SETSEL, 0, -1);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    // Commands and their UI updates that the dialog does not handle go on to the application.
    // Other notification codes concern this dialog's own controls and stop here.
    if (nCode != CN_COMMAND && nCode != CN_UPDATE_COMMAND_UI) return FALSE;
    CWinApp* app = AfxGetApp();
    return app ? app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

void CDialogEx::SetBackgroundColor(COLORREF color, BOOL repaint)
{
    m_backgroundColor = color;
    if (repaint && m_hWnd) Invalidate();
}

// ---- Controls ------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

BOOL CStatic::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // WS_CHILD is added here and in the other Create methods, so callers need not pass it.
    return CWnd::CreateEx(0, WC_STATIC, text, style | WS_CHILD, rect, parent, id);
}

BOOL CButton::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::CreateEx(0, WC_BUTTON, text, style | WS_CHILD, rect, parent, id);
}

// Draws nothing by default; an owner-drawn button needs an override.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (msg == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        // Returning TRUE marks the message as handled by the control, and result is what the
        // sender of WM_DRAWITEM gets back.
        if (result) *result = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(msg, wParam, lParam, result);
}

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::CreateEx(0, WC_EDIT, "", style | WS_CHILD, rect, parent, id);
}

void CEdit::GetSel(int& start, int& end) const
{
    DWORD s = 0, e = 0;
    // The positions come through the pointers because the return value packs them into 16 bits
    // each, too few for long texts.
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    start = static_cast<int>(s);
    end = static_cast<int>(e);
}

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::CreateEx(0, WC_COMBOBOX, "", style | WS_CHILD, rect, parent, id);
}

void CComboBox::GetLBText(int index, CString& text) const
{
    int n = GetLBTextLen(index);
    // CB_ERR is negative, so a bad index gives an empty string.
    if (n < 0) {
        text.Empty();
        return;
    }
    // One more than the length, for the terminator. ReleaseBuffer must follow before text is used
    // again, as it sets the string's length from what was written.
    char* buf = text.GetBuffer(n + 1);
    GetLBText(index, buf);
    text.ReleaseBuffer();
}

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::CreateEx(0, WC_LISTBOX, "", style | WS_CHILD, rect, parent, id);
}

void CListBox::GetText(int index, CString& text) const
{
    int n = GetTextLen(index);
    // As in CComboBox::GetLBText, a bad index empties the text.
    if (n < 0) {
        text.Empty();
        return;
    }
    char* buf = text.GetBuffer(n + 1);
    SendMessage(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buf));
    text.ReleaseBuffer();
}

UINT CListBox::ItemFromPoint(CPoint pt, BOOL& outside) const
{
    // Both the point and the answer are packed in 16-bit halves: a result of 0x00010004 means row
    // 4 with outside set.
    const auto r = static_cast<uintptr_t>(SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y))));
    outside = HIWORD(r) != 0;
    return LOWORD(r);
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

BOOL CListBox::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (msg == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (result) *result = TRUE;
        return TRUE;
    }
    // Rows are measured through the control too. The base MeasureItem changes nothing, so the
    // height already in the structure stands.
    if (msg == WM_MEASUREITEM) {
        MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        if (result) *result = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(msg, wParam, lParam, result);
}

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::CreateEx(0, PROGRESS_CLASS, "", style | WS_CHILD, rect, parent, id);
}

void CProgressCtrl::GetRange(int& lower, int& upper) const
{
    PBRANGE r{};
    // Both limits are read from the structure; the return value carries only one of them.
    SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&r));
    lower = r.iLow;
    upper = r.iHigh;
}

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::CreateEx(0, TRACKBAR_CLASS, "", style | WS_CHILD, rect, parent, id);
}

void CSliderCtrl::SetRange(int minVal, int maxVal, BOOL redraw)
{
    // The first change does not repaint, so the slider is drawn at most once, with both limits in
    // place.
    SetRangeMin(minVal, FALSE);
    SetRangeMax(maxVal, redraw);
}

// ---- Common dialogs ----------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)
IMPLEMENT_DYNAMIC(CColorDialog, CDialog)

COLORREF CColorDialog::c_customColors[16] = {
    0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
    0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
};

// The extension, name and filter go into members, while the title, folder and template in m_ofn
// are plain pointers that the caller must keep valid until DoModal has read them.
CFileDialog::CFileDialog(BOOL openFileDialog, LPCSTR defaultExt, LPCSTR fileName, DWORD flags, LPCSTR filter,
                         CWnd* parent)
    : m_bOpenFileDialog(openFileDialog), m_defaultExt(defaultExt), m_fileName(fileName), m_filter(filter)
{
    m_pParentWnd = parent;
    m_ofn.Flags = flags;
}

INT_PTR CFileDialog::DoModal()
{
    FileDialogRequest request;
    request.open = m_bOpenFileDialog != FALSE;
    request.multiSelect = (m_ofn.Flags & OFN_ALLOWMULTISELECT) != 0;
    request.overwritePrompt = (m_ofn.Flags & OFN_OVERWRITEPROMPT) != 0;
    request.fileMustExist = (m_ofn.Flags & OFN_FILEMUSTEXIST) != 0;
    request.title = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : "";
    request.initialDir = m_ofn.lpstrInitialDir ? m_ofn.lpstrInitialDir : "";
    request.fileName = m_fileName.GetString();
    request.defaultExt = m_defaultExt.GetString();
    request.filters = ParseFilter(m_filter);
    request.filterIndex = static_cast<int>(m_ofn.nFilterIndex);
    request.owner = DefaultOwner(m_pParentWnd);
    // Comes after all fields are filled, so an override has the last word, and before the panel is
    // made, so the frame gets the changed title.
    PrepareRequest(request);
    IUiHost* host = GetUiHost();
    if (!host) return IDCANCEL;
    HWND frame = nullptr;
    // The panel must exist before the host is called, since the request carries its handle and
    // callbacks.
    if ((m_ofn.Flags & OFN_ENABLETEMPLATE) && m_ofn.lpTemplateName) {
        frame = CreatePanel(request);
        if (!frame) return IDCANCEL;
    }
    FileDialogResult result;
    {
        // The inner scope enables the owner again before the frame is destroyed; otherwise the
        // activation could pass to some other window when the frame goes.
        OwnerDisabled guard(request.owner);
        result = host->FileDialog(request);
    }
    if (frame && ::IsWindow(frame)) ::DestroyWindow(frame);
    if (!result.ok || result.paths.empty()) return IDCANCEL;
    // Replaces paths left by an earlier run or by the nameAccepted callback.
    m_paths.clear();
    for (const std::string& p : result.paths) m_paths.emplace_back(p);
    m_ofn.nFilterIndex = static_cast<DWORD>(result.filterIndex);
    return IDOK;
}

HWND CFileDialog::CreatePanel(FileDialogRequest& request)
{
    AfxInitWindowLayer();
    RegisterFileDialogFrameClass();
    HWND owner = request.owner ? GetAncestor(request.owner, GA_ROOT) : nullptr;
    // Created without WS_VISIBLE and shown only after it has its final size.
    HWND frame = ::CreateWindowEx(0, FILE_DIALOG_FRAME_CLASS, request.title.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                  0, 0, kChooserWidth, kChooserHeight, owner, nullptr, nullptr, nullptr);
    if (!frame) return nullptr;
    m_nIDHelp = static_cast<UINT>(reinterpret_cast<uintptr_t>(m_ofn.lpTemplateName));
    AfxHookWindowCreate(this);
    HWND panel = CreateDialogFromTemplate(static_cast<int>(m_nIDHelp), frame, AfxDlgProc, reinterpret_cast<LPARAM>(this));
    AfxUnhookWindowCreate();
    // Creating the panel runs OnInitDialog, which is overridable code, so the frame is tested
    // again before use.
    if (!panel || !::IsWindow(frame)) {
        if (::IsWindow(frame)) ::DestroyWindow(frame);
        return nullptr;
    }
    // The panel below the chooser; the frame as wide as the wider of the two.
    RECT panelRect, frameRect, frameClient;
    ::GetWindowRect(panel, &panelRect);
    ::GetWindowRect(frame, &frameRect);
    ::GetClientRect(frame, &frameClient);
    const int panelWidth = panelRect.right - panelRect.left, panelHeight = panelRect.bottom - panelRect.top;
    const int clientWidth = std::max(frameClient.right, panelWidth);
    // SetWindowPos takes outer sizes, so the borders and caption are added back. With a client
    // width of 544 in the 560 wide frame, extraX is 16, and a panel 600 wide gives a frame 616
    // wide.
    const int extraX = (frameRect.right - frameRect.left) - frameClient.right;
    const int extraY = (frameRect.bottom - frameRect.top) - frameClient.bottom;
    ::SetWindowPos(panel, nullptr, 0, kChooserHeight, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(frame, nullptr, 0, 0, clientWidth + extraX, kChooserHeight + panelHeight + extraY,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(panel, SW_SHOW);
    ::ShowWindow(frame, SW_SHOWNA);
    request.panel = panel;
    // The callbacks hold a bare this; the request is a local of DoModal, and the object must
    // outlive the host's use of it.
    request.typeChanged = [this](int filterIndex) {
        m_ofn.nFilterIndex = static_cast<DWORD>(filterIndex);
        OnTypeChange();
    };
    request.nameAccepted = [this](const std::vector<std::string>& paths, int filterIndex) {
        m_paths.clear();
        for (const std::string& p : paths) m_paths.emplace_back(p);
        m_ofn.nFilterIndex = static_cast<DWORD>(filterIndex);
        // The sense is turned round: OnFileNameOK returns non-zero to refuse, while the host
        // expects true to accept. Paths of a refused try are overwritten by the next one.
        return OnFileNameOK() == FALSE;
    };
    return frame;
}

void CFileDialog::OnCancel()
{
    // As the panel of a file dialog: Cancel of the whole dialog.
    if (m_hWnd && (GetStyle() & WS_CHILD)) {
        if (HWND frame = ::GetParent(m_hWnd)) ::ShowWindow(frame, SW_HIDE);
        return;
    }
    CDialog::OnCancel();
}

CString CFileDialog::GetPathName() const { return m_paths.empty() ? CString() : m_paths.front(); }

CString CFileDialog::GetFileName() const
{
    CString p = GetPathName();
    // Takes the later of the two kinds of separator. ReverseFind gives -1 for a missing one, so a
    // bare name comes back whole.
    int cut = std::max(p.ReverseFind('/'), p.ReverseFind('\\'));
    return cut >= 0 ? p.Mid(cut + 1) : p;
}

CString CFileDialog::GetFileExt() const
{
    CString name = GetFileName();
    // The last dot decides: "a.tar.gz" has the extension "gz" and the title "a.tar".
    int dot = name.ReverseFind('.');
    return dot >= 0 ? name.Mid(dot + 1) : CString();
}

CString CFileDialog::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot >= 0 ? name.Left(dot) : name;
}

CString CFileDialog::GetFolderPath() const
{
    CString p = GetPathName();
    int cut = std::max(p.ReverseFind('/'), p.ReverseFind('\\'));
    // The separator itself is left out: "/data/a.txt" gives "/data". A path without one gives an
    // empty string.
    return cut >= 0 ? p.Left(cut) : CString();
}

POSITION CFileDialog::GetStartPosition() const
{
    // A position is the index plus one, so that the first path does not look like the null that
    // ends the walk.
    return m_paths.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

CString CFileDialog::GetNextPathName(POSITION& pos) const
{
    const size_t i = reinterpret_cast<uintptr_t>(pos) - 1;
    // A null pos makes i wrap to the largest value, and the test catches it before any access.
    if (!pos || i >= m_paths.size()) {
        pos = nullptr;
        return CString();
    }
    // With two paths, position 1 returns the first and becomes 2; position 2 returns the second
    // and becomes null.
    pos = (i + 1 < m_paths.size()) ? reinterpret_cast<POSITION>(static_cast<uintptr_t>(i + 2)) : nullptr;
    return m_paths[i];
}

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent)
{
    m_pParentWnd = parent;
    m_cc.rgbResult = initial;
    m_cc.Flags = flags;
    // The array is static, so all colour dialogs share it and custom colours set in one appear in
    // the next.
    m_cc.lpCustColors = c_customColors;
}

INT_PTR CColorDialog::DoModal()
{
    IUiHost* host = GetUiHost();
    if (!host) return IDCANCEL;
    // The host works on a copy, so Cancel leaves the current colour as it was.
    COLORREF color = m_cc.rgbResult;
    HWND owner = DefaultOwner(m_pParentWnd);
    OwnerDisabled guard(owner);
    if (!host->ChooseColor(owner, &color, m_cc.lpCustColors)) return IDCANCEL;
    m_cc.rgbResult = color;
    return IDOK;
}

bool AfxBrowseForFolder(CWnd* owner, LPCSTR title, LPCSTR initialFolder, CString& folder)
{
    IUiHost* host = GetUiHost();
    if (!host) return false;
    FolderDialogRequest request;
    request.title = title ? title : "";
    request.initialDir = initialFolder ? initialFolder : "";
    request.owner = DefaultOwner(owner);
    std::string chosen;
    OwnerDisabled guard(request.owner);
    // Cancel leaves folder unchanged.
    if (!host->BrowseFolder(request, &chosen)) return false;
    while (chosen.size() > 1 && PathEndsWithSeparator(chosen.c_str())) chosen.pop_back();
    // The trimming stops at one character, so a root such as "/" survives, while "/data/" becomes
    // "/data".
    folder = chosen;
    return true;
}
