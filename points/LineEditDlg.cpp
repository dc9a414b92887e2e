/*
 * Turns clicks in the plan view into numbered point names and lets a modeless window steer how. A
 * left button-up in mode 54 reaches RenumberWhiteLinePoints, which picks a point, hands the
 * window's m_NumberMode and m_LineCount to NumberPickedPoint and shows the code that results.
 * Clicks and button handlers share g_LineCode, g_LinePrevCode, g_LineLastPoint and g_PickPointA,
 * so a handler that changes the mode calls UpdateControls afterwards to bring switches and fields
 * into line. Handlers that rename or remove points also mark the points as modified and repaint
 * the view.
 */
#include "points/LineEditDlg.h"

#include "app/DataSetGuard.h"
#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/FileHelpers.h"
#include "app/StartValues.h"
#include "app/StoreEdits.h"
#include "app/TerravaView.h"
#include "app/UnsavedParts.h"
#include "exchange/ExportFile.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "platform/fs/FileStream.h"
#include "points/LineCodes.h"
#include "render/Picking.h"
#include "ui/AlphaMessage.h"
#include "ui/DlgNumbers.h"
#include "ui/FileDialogs.h"
#include "ui/Progress.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int IDD_LINE_EDIT = 2046;
constexpr int IDC_START = 1150;            // ナンバリング開始
constexpr int IDC_CONTINUE = 1149;         // 開始(追加)
constexpr int IDC_END_NUMBERING = 1591;    // ナンバリング終了
constexpr int IDC_NEXT_CODE = 1410;        // 次点番号
constexpr int IDC_RENUMBER = 1720;         // 番号付け直し
constexpr int IDC_WIDTH = 1337;            // 幅cm
constexpr int IDC_TRIANGLE = 1173;         // 三角形作成
constexpr int IDC_SAVE = 1541;             // ファイル保存
constexpr int IDC_ERASE = 1540;            // 消去

constexpr UINT IDS_CODE_IN_USE = 5124;     // " は使用されています"
constexpr UINT IDS_RND_FILTER = 5401;      // "ランダムファイル (*.RND)|*.RND|すべてのファイル|*.*|"
constexpr UINT IDS_NO_LINE_POINTS = 5729;  // "白線データがありません"
constexpr UINT IDS_SAVE_TITLE = 5730;      // "白線ランダムデータを保存"
constexpr UINT IDS_CANNOT_CREATE = 5335;   // "ファイルが作成できません。"
constexpr UINT IDS_CANNOT_WRITE = 5340;    // "ファイル書き込みができません。"
constexpr const char* ERASE_QUESTION =
    "白線番号を消去します。\n三角網で使われていない白線の点は削除されます。\nよろしいですか";

constexpr int CODE_TEXT_MAX = 60;

// The ranges are spelled out, so neither the locale nor bytes above 127 have a part in the answer.
bool IsCodeLetter(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

CLineEditDlg* OpenWindow() { return dynamic_cast<CLineEditDlg*>(g_LineEditDlg); }

void RepaintMainView()
{
    g_RedrawFlags = -1;
    RedrawMainViewFull();
}

// A typed code: blanks in front dropped, cut at the next blank, one or two
// characters filled with '0' in front. Empty when it is no code.
std::string TidyCode(const char* text)
{
    std::string s(text);
    // For a text of blanks only, find_first_not_of gives npos; everything is erased and the length
    // test below returns the empty result.
    s.erase(0, s.find_first_not_of(' '));
    s = s.substr(0, s.find(' '));
    // OnCodeEdited treats texts under three characters itself, so from there this padding serves
    // entries typed with blanks: " 12" becomes "012".
    if (s.size() == 1) s = "00" + s;
    else if (s.size() == 2) s = "0" + s;
    // The first character must be a digit, because IsLineCodeName asks for one after the '_';
    // "A12" is turned down.
    if (s.size() != 3 || s[0] < '0' || s[0] > '9' || !IsCodeLetter(s[1]) || !IsCodeLetter(s[2])) return {};
    return s;
}

bool CodeValueInUse(int32_t value)
{
    // Points count from 1. Values are compared, not texts, and heads take part: "_015W002" has the
    // value 15 and so blocks the code 015.
    for (int32_t k = 1; k <= g_RndCount; ++k)
        if (IsLineCodeName(g_RndPoints[k].name) && ParseLineCode(g_RndPoints[k].name + 1) == value) return true;
    return false;
}

} // namespace

// ---- Mode 54 -----------------------------------------------------------------------------

void CEModeLineNumber::Activate() { RedrawMainViewFull(); }

void CEModeLineNumber::OnLButtonUp(UINT flags, CPoint point)
{
    if (!g_LineEditDlg) return;
    if (RenumberWhiteLinePoints(flags, point)) RepaintMainView();
}

bool RenumberWhiteLinePoints(UINT flags, CPoint point)
{
    CLineEditDlg* dlg = OpenWindow();
    // The mouse flags have no bit for Alt, so the keyboard is asked; a negative GetKeyState means
    // the key is down.
    if (!dlg || g_ProgressHwnd || (flags & (MK_SHIFT | MK_CONTROL)) || GetKeyState(VK_MENU) < 0) return false;
    const int32_t picked = PickNearestPoint(point.x, point.y, MODE_PICK_RADIUS2);
    if (picked == 0) return false;
    if (!NumberPickedPoint(dlg->m_NumberMode, picked, &dlg->m_LineCount)) return false;
    MarkModified(DATA_PART_POINTS);
    // The click may have changed g_LineCode. m_hWnd is null before Create and after the window is
    // destroyed, while the object still exists.
    if (dlg->m_hWnd) dlg->SetDlgItemText(IDC_NEXT_CODE, g_LineCode);
    return true;
}

// ---- The window ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CLineEditDlg, CDialogEx)
    ON_WM_ACTIVATE()
    ON_BN_CLICKED(IDC_START, OnStartNumbering)
    ON_BN_CLICKED(IDC_CONTINUE, OnContinueLine)
    ON_BN_CLICKED(IDC_END_NUMBERING, OnEndNumbering)
    ON_BN_CLICKED(IDC_TRIANGLE, OnTriangle)
    ON_BN_CLICKED(IDC_RENUMBER, OnRenumber)
    ON_BN_CLICKED(IDC_ERASE, OnErase)
    ON_BN_CLICKED(IDC_SAVE, OnSaveFile)
    ON_EN_KILLFOCUS(IDC_NEXT_CODE, OnCodeEdited)
    ON_EN_KILLFOCUS(IDC_WIDTH, OnWidthEdited)
END_MESSAGE_MAP()

CLineEditDlg::CLineEditDlg(CWnd* parent) : CDialogEx(IDD_LINE_EDIT, parent)
{
    g_LineEditDlg = this;
    // The point numbered last follows its point when other windows delete points.
    HoldPointNumbers(this, {&g_LineLastPoint});
    // OnInitDialog runs inside Create, so the pointer and the held point number have to be set up
    // before it.
    Create(IDD_LINE_EDIT, parent);
}

CLineEditDlg::~CLineEditDlg()
{
    ReleasePointNumbers(this);
    // Only its own entry is cleared, so a pointer to another instance would survive.
    if (g_LineEditDlg == this) g_LineEditDlg = nullptr;
    g_PickPointA = 0;
    if (g_MainView && IsWindow(g_MainView->m_hWnd))
        if (CEventModeParent* holder = MainModeHolder()) holder->RemoveMode(MODE_LINE_NUMBER);
}

void CLineEditDlg::PostNcDestroy()
{
    if (g_LineEditDlg == this) g_LineEditDlg = nullptr;
    // The window owns itself: it must be created with new, and nothing may touch the object after
    // this line.
    delete this;
}

BOOL CLineEditDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_NumberMode = LINE_NUMBER_OFF;
    ResetLineCode();
    UpdateControls();
    return TRUE;
}

// Enter moves on like Tab (a field takes its value when it loses the focus),
// except on a button.
BOOL CLineEditDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        const HWND focus = ::GetFocus();
        const int id = focus && ::IsChild(m_hWnd, focus) ? ::GetDlgCtrlID(focus) : 0;
        // Changing the message in place makes the base class see Tab; the focus moves and the
        // EN_KILLFOCUS handler reads the field. Left as Enter, it could reach the default button
        // or OnOK, which closes the window.
        if (id == IDC_NEXT_CODE || id == IDC_WIDTH) msg->wParam = VK_TAB;
    }
    return CDialogEx::PreTranslateMessage(msg);
}

// The base class's OnOK calls EndDialog, which would only hide a modeless window. DestroyWindow
// leads on to PostNcDestroy, where the object is deleted.
void CLineEditDlg::OnOK() { DestroyWindow(); }

void CLineEditDlg::OnCancel() { DestroyWindow(); }

// Getting the focus back after another tool brings mode 54 back.
void CLineEditDlg::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    CDialogEx::OnActivate(state, other, minimized);
    if (state == WA_INACTIVE || !g_MainView) return;
    CEventModeParent* holder = MainModeHolder();
    // While mode 54 is still present, an ordinary activation must not restart it.
    if (!holder || holder->HasMode(MODE_LINE_NUMBER)) return;
    HideAlphaMessage();
    RestartModeOnFocus(MODE_LINE_NUMBER, &g_LineEditDlg);
}

void CLineEditDlg::UpdateControls()
{
    char width[16];
    std::snprintf(width, sizeof(width), "%4d", g_LineWidth);
    SetDlgItemText(IDC_WIDTH, width);
    SetDlgItemText(IDC_NEXT_CODE, g_LineCode);
    CheckDlgButton(IDC_TRIANGLE, m_Triangle ? BST_CHECKED : BST_UNCHECKED);
    // Line and triangle numbering share the start switch; continuing has its own, and with
    // numbering off both are released.
    const bool numbering = m_NumberMode == LINE_NUMBER_LINE || m_NumberMode == LINE_NUMBER_TRIANGLE;
    CheckDlgButton(IDC_START, numbering ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CONTINUE, m_NumberMode == LINE_NUMBER_CONTINUE ? BST_CHECKED : BST_UNCHECKED);
}

// Leaves g_LineCode and m_Triangle alone, so the next code survives the end of a line. Callers
// refresh the controls themselves.
void CLineEditDlg::EndNumbering()
{
    m_NumberMode = LINE_NUMBER_OFF;
    m_LineCount = 0;
    g_LineLastPoint = 0;
    g_LinePrevCode[0] = '\0';
    g_PickPointA = 0;
}

void CLineEditDlg::OnStartNumbering()
{
    g_EditOp = 0;
    const bool on = IsDlgButtonChecked(IDC_START) == BST_CHECKED;
    m_NumberMode = !on ? LINE_NUMBER_OFF : m_Triangle ? LINE_NUMBER_TRIANGLE : LINE_NUMBER_LINE;
    CheckDlgButton(IDC_CONTINUE, BST_UNCHECKED);
    // A code typed or reached earlier is kept. It is too short after OnContinueLine, which empties
    // it, and then a free one is looked for.
    if (std::strlen(g_LineCode) < 3) ResetLineCode();
    g_LinePrevCode[0] = '\0';
    g_LineLastPoint = 0;
    m_LineCount = 0;
    g_PickPointA = 0;
    UpdateControls();
    g_ShowPointNames = -1;
}

void CLineEditDlg::OnContinueLine()
{
    g_EditOp = 0;
    m_NumberMode = IsDlgButtonChecked(IDC_CONTINUE) == BST_CHECKED ? LINE_NUMBER_CONTINUE : LINE_NUMBER_OFF;
    m_Triangle = 0;
    CheckDlgButton(IDC_START, BST_UNCHECKED);
    // The empty code means that none has been chosen; OnStartNumbering and OnEndNumbering notice
    // its length and reset it.
    g_LineCode[0] = '\0';
    g_LinePrevCode[0] = '\0';
    g_LineLastPoint = 0;
    m_LineCount = 0;
    g_PickPointA = 0;
    UpdateControls();
}

void CLineEditDlg::OnEndNumbering()
{
    // Has to come before EndNumbering, which sets the mode to off and would hide that a line was
    // being continued.
    if (m_NumberMode == LINE_NUMBER_CONTINUE || std::strlen(g_LineCode) < 3) ResetLineCode();
    EndNumbering();
    UpdateControls();
}

void CLineEditDlg::OnTriangle()
{
    m_Triangle = IsDlgButtonChecked(IDC_TRIANGLE) == BST_CHECKED ? 1 : 0;
    // Switching the kind of mark stops the numbering; the user has to press start again, and
    // OnStartNumbering then clears the line state and picks the mode from m_Triangle.
    m_NumberMode = LINE_NUMBER_OFF;
    UpdateControls();
}

void CLineEditDlg::OnRenumber()
{
    RenumberLineChains();
    EndNumbering();
    UpdateControls();
    MarkModified(DATA_PART_POINTS);
    RepaintMainView();
}

void CLineEditDlg::OnErase()
{
    if (CountLineCodePoints() > 0) {
        // A refusal leaves everything as it was, a running numbering included.
        if (AfxMessageBox(ERASE_QUESTION, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
        EraseLineNumbering();
        MarkModified(DATA_PART_POINTS);
    } else {
        ResetLineCode();
    }
    EndNumbering();
    UpdateControls();
    RepaintMainView();
}

void CLineEditDlg::OnSaveFile()
{
    if (CountLineCodePoints() == 0) {
        AfxMessageBox(IDS_NO_LINE_POINTS, MB_OK);
        return;
    }
    CKEZFileDialog dlg(FALSE, "RND", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LoadStringOrEmpty(IDS_RND_FILTER),
                       this);
    dlg.m_ofn.lpstrTitle = LoadStringOrEmpty(IDS_SAVE_TITLE);
    dlg.m_ofn.lpstrInitialDir = g_WorkFolder;
    if (dlg.DoModal() != IDOK || !MayWriteOverDataSet(dlg.GetPathName())) return;
    // A file chosen to be replaced stays as it was unless the new one is written whole.
    CExportFile out;
    if (!out.Open(dlg.GetPathName(), "wb")) {
        AfxMessageBox(IDS_CANNOT_CREATE, MB_OK | MB_ICONERROR);
        return;
    }
    // Close counts as part of the write: a failure in either is reported, and Close is not reached
    // when the writing failed. EndDataSetWrite is told the outcome in both cases.
    const bool written = WriteLineCodePoints(out.Stream()) && out.Close();
    EndDataSetWrite(dlg.GetPathName(), written);
    if (!written) AfxMessageBox(IDS_CANNOT_WRITE, MB_OK | MB_ICONERROR);
}

void CLineEditDlg::OnCodeEdited()
{
    char text[CODE_TEXT_MAX + 1] = {};
    GetDlgItemText(IDC_NEXT_CODE, text, sizeof(text));
    // The raw length counts, blanks included: "12" asks for a fresh code, while " 12" is taken as
    // the code 012.
    if (std::strlen(text) < 3) {
        ResetLineCode();
    } else if (const std::string code = TidyCode(text); !code.empty()) {
        if (CodeValueInUse(ParseLineCode(code.c_str()))) {
            AfxMessageBox((code + LoadStringOrEmpty(IDS_CODE_IN_USE)).c_str(), MB_OK);
        } else {
            // TidyCode returns exactly three characters, so these four bytes include the closing
            // NUL.
            std::memcpy(g_LineCode, code.c_str(), LINE_CODE_BYTES);
        }
    }
    // Also puts the standing code back over an entry that was refused.
    SetDlgItemText(IDC_NEXT_CODE, g_LineCode);
}

void CLineEditDlg::OnWidthEdited()
{
    char text[32] = {};
    GetDlgItemText(IDC_WIDTH, text, sizeof(text));
    const long width = TypedInteger(text);
    // A width outside the range is dropped, and the field goes back to the old value below.
    if (width >= LINE_WIDTH_MIN && width <= LINE_WIDTH_MAX) g_LineWidth = width;
    char shown[16];
    std::snprintf(shown, sizeof(shown), "%4d", g_LineWidth);
    SetDlgItemText(IDC_WIDTH, shown);
}
