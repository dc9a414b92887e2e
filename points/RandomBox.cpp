/*
 * Changes the height, validity, name and plotted labels of the marked points in one pass, each
 * group under its own check box. The dialog's handlers write every choice straight into globals,
 * which ApplyBatchEdit reads, so choices outlast the dialog and no separate collecting step is
 * needed. EnableGroups derives the enabled controls from the same globals and therefore has to run
 * after a switch or the height mode changes. Name and label code are kept in g_NewPointName and
 * g_NewPointFlag3, not in batch variables. The points the TIN leaves unused can also be written to
 * a file.
 */
#include "points/RandomBox.h"

#include "app/DataSetGuard.h"
#include "app/DataStore.h"
#include "app/PointHeight.h"
#include "app/DocFileFormats.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/TextHelpers.h"
#include "app/UnsavedParts.h"
#include "platform/fs/FileStream.h"
#include "platform/res/Resources.h"
#include "points/RndTextFile.h"
#include "tin/TinMessages.h"
#include "ui/FileDialogs.h"
#include "ui/PointInputSettings.h"
#include "ui/TypedText.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <vector>

int32_t g_BatchEditZOn = 0;
// 0 sets the height to g_BatchEditZ, 1 adds g_BatchEditDZ to it.
int32_t g_BatchEditZMode = 0;
double g_BatchEditZ = 0.0;
double g_BatchEditDZ = 0.0;
int32_t g_BatchEditValidOn = 0;
int16_t g_BatchEditValid = BATCH_INVALID;
int32_t g_BatchEditNameOn = 0;
int32_t g_BatchEditPlotOn = 0;
// Screen position of the dialog's top left corner, kept for the next opening. While either element
// is BATCH_POS_NONE the dialog is not moved.
int32_t g_BatchEditPos[2] = {BATCH_POS_NONE, BATCH_POS_NONE};

namespace {

constexpr UINT IDD_RANDOM_BOX = 2087;
constexpr int IDC_APPLY = 1765, IDC_STOP = 1072, IDC_UNUSED_FILE = 1064;
constexpr int IDC_Z_ON = 1119, IDC_SET_Z = 1775, IDC_ADD_DZ = 1476, IDC_Z = 1427, IDC_DZ = 1372;
constexpr int IDC_VALID_ON = 1109, IDC_VALID = 1274, IDC_INVALID = 1273, IDC_INVERT = 162;
constexpr int IDC_NAME_ON = 1128;
constexpr int IDC_PLOT_ON = 1134;
constexpr UINT IDI_APPLY = 372, IDI_STOP = 373;
constexpr double ICON_UNITS = 16;
constexpr double VALUE_LIMIT = 8.988465674311579e307;
constexpr int VIEW_EDGE = 10;                       // the dialog's stored corner stays this far inside the view

constexpr char TIP_OUTLINE[] = "外周点は対象外です。";
constexpr UINT IDS_RND_FILTER = 5401;               // "ランダムファイル (*.RND)|*.RND|すべてのファイル|*.*|"
constexpr UINT IDS_UNUSED_TITLE = 5570;             // "三角網未使用点ランダムデータ書き込み"
constexpr UINT IDS_NONE_FOUND = 5458;               // "該当する点がありませんでした。"
constexpr UINT IDS_WRITE_FAILED = 5340;             // "ファイル書き込みができません。"

// Either bit is enough to include a point in the batch.
constexpr uint8_t BATCH_MARKS = RND_STATE_PICK1 | RND_STATE_MARKED;

// The index is the label code held in g_NewPointFlag3 (0 none, 1 name, 2 elevation, 3 both);
// OnInitDialog relies on this order.
const int kPlotRadios[] = {IDC_PLOT_NONE, IDC_PLOT_NAME, IDC_PLOT_ELEVATION, IDC_PLOT_BOTH};

void SetUpValueEdit(CNumSpinEdit& e, double v)
{
    e.m_nDigits = 3;
    e.m_nTrimZeros = 0;
    e.m_dStep = 1.0;
    e.m_dMin = -VALUE_LIMIT;
    e.m_dMax = VALUE_LIMIT;
    e.SetValue(v);
}

// The high bit tells that the key is down now; the other bits are ignored.
bool KeyHeld(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

} // namespace

// ---- Applying -----------------------------------------------------------------------------------

void ApplyBatchEdit(int32_t limit)
{
    // Points above limit are left alone even when marked.
    const int32_t n = std::min(g_RndCount, limit);
    if (n <= 0 || !g_RndPoints) return;
    stKeptWithoutHeight kept;
    for (int32_t i = 1; i <= n; ++i) {
        stRndPoint& p = g_RndPoints[i];
        if (!(p.state & BATCH_MARKS)) continue;
        // Reached only for a marked point, so a pass that finds none does not flag the data as
        // changed.
        MarkModified(DATA_PART_POINTS);
        // A point without a height is neither raised nor made valid: its 0 is
        // no height to add to or to put into the TIN. A height set is one.
        bool noHeight = RndPointWithoutHeight(p);
        bool refused = false;
        if (g_BatchEditZOn) {
            // The height step has to come before the validity step. A point without a height that
            // gets Z 12.5 here loses noHeight and can be made valid below; if a difference were to
            // be added instead, it keeps its Z and is reported.
            if (g_BatchEditZMode != 1) p.Z = g_BatchEditZ, noHeight = false;
            else if (noHeight) refused = true;
            else p.Z += g_BatchEditDZ;
        }
        if (g_BatchEditValidOn) {
            int16_t flag1 = g_BatchEditValid == BATCH_INVERT ? static_cast<int16_t>(p.flag1 == 0 ? 1 : 0)
                                                             : g_BatchEditValid;
            // Outline points stay valid (flag1 0) whatever was chosen. The override precedes the
            // height test, so an outline point without a height is refused like any other.
            if (p.state & RND_STATE_OUTLINE) flag1 = 0;
            if (noHeight && flag1 == 0) refused = true;
            else p.flag1 = flag1;
        }
        // Both steps share the one flag, so a point refused twice is noted once, and a single
        // message after the loop covers the whole batch.
        if (refused) kept.Note(i);
        if (g_BatchEditNameOn) {
            // Clearing the field first removes the tail of a longer old name, and copying at most
            // one byte less than its size keeps a terminating zero.
            std::memset(p.name, 0, sizeof(p.name));
            std::memcpy(p.name, g_NewPointName, strnlen(g_NewPointName, sizeof(p.name) - 1));
        }
        if (g_BatchEditPlotOn) p.flag3 = g_NewPointFlag3;
    }
    if (kept.count > 0) AfxMessageBox(PointsKeptWithoutHeightText(kept).c_str(), MB_ICONINFORMATION);
}

// ---- The unused-point file ----------------------------------------------------------------------

void WriteTinUnusedPoints()
{
    CString path;
    if (!AskSavePath("RND", IDS_RND_FILTER, IDS_UNUSED_TITLE, &path) || !MayWriteOverDataSet(path)) return;
    const int result = WriteTinUnusedPointsTo(path);
    // Follows each write that MayWriteOverDataSet allowed, failed ones included, and is told
    // whether the write succeeded. Result 0 is success, 1 means no point qualified, and a negative
    // value is a write error.
    EndDataSetWrite(path, result == 0);
    if (result == 1) AfxMessageBox(IDS_NONE_FOUND, MB_ICONERROR);
    else if (result < 0) AfxMessageBox(IDS_WRITE_FAILED, MB_ICONERROR);
}

// ---- The dialog ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRandom_Box, CDialogEx)
    ON_BN_CLICKED(IDC_APPLY, OnApply)
    ON_BN_CLICKED(IDC_STOP, OnStop)
    ON_BN_CLICKED(IDC_UNUSED_FILE, OnUnusedPoints)
    ON_BN_CLICKED(IDC_Z_ON, OnZCheck)
    ON_BN_CLICKED(IDC_VALID_ON, OnValidCheck)
    ON_BN_CLICKED(IDC_NAME_ON, OnNameCheck)
    ON_BN_CLICKED(IDC_PLOT_ON, OnPlotCheck)
    ON_BN_CLICKED(IDC_SET_Z, OnSetZ)
    ON_BN_CLICKED(IDC_ADD_DZ, OnAddDZ)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_VALID, IDC_VALID, OnValidRadio)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_INVALID, IDC_INVALID, OnValidRadio)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_INVERT, IDC_INVERT, OnValidRadio)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_PLOT_BOTH, IDC_PLOT_BOTH, OnPlotRadio)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_PLOT_ELEVATION, IDC_PLOT_ELEVATION, OnPlotRadio)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_PLOT_NAME, IDC_PLOT_NAME, OnPlotRadio)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_PLOT_NONE, IDC_PLOT_NONE, OnPlotRadio)
    ON_EN_KILLFOCUS(IDC_Z, OnZKillFocus)
    ON_EN_KILLFOCUS(IDC_DZ, OnDZKillFocus)
    ON_EN_CHANGE(IDC_Z, OnZChange)
    ON_EN_CHANGE(IDC_DZ, OnDZChange)
    ON_EN_KILLFOCUS(IDC_NEW_POINT_NAME, OnNameKillFocus)
    ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

CRandom_Box::CRandom_Box(CWnd* parent) : CDialogEx(IDD_RANDOM_BOX, parent) {}

void CRandom_Box::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_APPLY, m_Apply);
    DDX_Control(dx, IDC_STOP, m_Stop);
    DDX_Control(dx, IDC_Z, m_Z);
    DDX_Control(dx, IDC_DZ, m_DZ);
    DDX_Control(dx, IDC_NEW_POINT_NAME, m_Name);
}

BOOL CRandom_Box::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the member controls; the spin edits, name
    // field and buttons cannot be used before it.
    CDialogEx::OnInitDialog();
    if (m_Tips.Create(this)) {
        for (int id : {IDC_INVERT, IDC_VALID_ON, IDC_INVALID, IDC_VALID})
            if (CWnd* c = GetDlgItem(id)) m_Tips.AddTool(c, TIP_OUTLINE);
        m_Tips.Activate(TRUE);
    }
    SetUpValueEdit(m_Z, g_BatchEditZ);
    SetUpValueEdit(m_DZ, g_BatchEditDZ);
    m_Name.SetWindowText(g_NewPointName);

    CheckDlgButton(IDC_Z_ON, g_BatchEditZOn ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_VALID_ON, g_BatchEditValidOn ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_NAME_ON, g_BatchEditNameOn ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_PLOT_ON, g_BatchEditPlotOn ? BST_CHECKED : BST_UNCHECKED);
    const int valid = g_BatchEditValid == BATCH_VALID ? IDC_VALID : g_BatchEditValid == BATCH_INVERT ? IDC_INVERT : IDC_INVALID;
    CheckDlgButton(valid, BST_CHECKED);
    const int16_t plot = g_NewPointFlag3;
    // A code outside 1 to 3 selects "none", which also keeps the array index in range.
    CheckDlgButton(plot >= 1 && plot <= 3 ? kPlotRadios[plot] : IDC_PLOT_NONE, BST_CHECKED);
    CheckDlgButton(g_BatchEditZMode == 0 ? IDC_SET_Z : IDC_ADD_DZ, BST_CHECKED);
    EnableGroups();

    // Shortcuts held as the dialog opens: Delete makes the points unused,
    // Insert valid (tested second, so it wins when both are held).
    if (KeyHeld(VK_DELETE)) ApplyShortcut(BATCH_INVALID);
    if (KeyHeld(VK_INSERT)) ApplyShortcut(BATCH_VALID);

    m_Apply.SetIconAndText(IDI_APPLY, ICON_UNITS, ICON_UNITS);
    m_Stop.SetIconAndText(IDI_STOP, ICON_UNITS, ICON_UNITS);

    if (g_BatchEditPos[0] != BATCH_POS_NONE && g_BatchEditPos[1] != BATCH_POS_NONE) {
        int x = g_BatchEditPos[0], y = g_BatchEditPos[1];
        // A corner stored on a larger view is pulled back: with a view 1000 wide, a stored x of
        // 1400 becomes 990.
        x = std::min(x, g_ViewWidth - VIEW_EDGE);
        y = std::min(y, g_ViewHeight - VIEW_EDGE);
        SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    EnableGroups();
    return TRUE;
}

void CRandom_Box::ApplyShortcut(int16_t valid)
{
    g_BatchEditValidOn = 1;
    g_BatchEditValid = valid;
    // The click is posted, not handled here, so when called from OnInitDialog it runs only after
    // the dialog is complete. If both keys are held, both settings are made before either click is
    // handled, and the last one counts.
    PostMessage(WM_COMMAND, MAKEWPARAM(IDC_APPLY, BN_CLICKED), 0);
}

// Each group's controls follow its check box; "編集" needs one box on.
void CRandom_Box::EnableGroups()
{
    auto enable = [this](int id, bool on) {
        if (CWnd* c = GetDlgItem(id)) c->EnableWindow(on ? TRUE : FALSE);
    };
    const bool z = g_BatchEditZOn == 1;
    enable(IDC_SET_Z, z);
    enable(IDC_ADD_DZ, z);
    // Only the edit that belongs to the chosen height mode can be typed into; the other stays grey
    // even with the group on.
    enable(IDC_Z, z && g_BatchEditZMode == 0);
    enable(IDC_DZ, z && g_BatchEditZMode == 1);
    for (int id : kPlotRadios) enable(id, g_BatchEditPlotOn != 0);
    for (int id : {IDC_VALID, IDC_INVALID, IDC_INVERT}) enable(id, g_BatchEditValidOn != 0);
    enable(IDC_NEW_POINT_NAME, g_BatchEditNameOn != 0);
    enable(IDC_APPLY, g_BatchEditZOn || g_BatchEditValidOn || g_BatchEditNameOn || g_BatchEditPlotOn);
}

void CRandom_Box::OnZCheck()
{
    g_BatchEditZOn = IsDlgButtonChecked(IDC_Z_ON) == BST_CHECKED ? 1 : 0;
    EnableGroups();
}

void CRandom_Box::OnValidCheck()
{
    g_BatchEditValidOn = IsDlgButtonChecked(IDC_VALID_ON) == BST_CHECKED ? 1 : 0;
    EnableGroups();
}

void CRandom_Box::OnNameCheck()
{
    g_BatchEditNameOn = IsDlgButtonChecked(IDC_NAME_ON) == BST_CHECKED ? 1 : 0;
    EnableGroups();
}

void CRandom_Box::OnPlotCheck()
{
    g_BatchEditPlotOn = IsDlgButtonChecked(IDC_PLOT_ON) == BST_CHECKED ? 1 : 0;
    EnableGroups();
}

void CRandom_Box::OnSetZ()
{
    g_BatchEditZMode = 0;
    EnableGroups();
}

void CRandom_Box::OnAddDZ()
{
    g_BatchEditZMode = 1;
    EnableGroups();
}

// The message map enters each radio button as a range of one id, because a range handler is told
// which button was clicked.
void CRandom_Box::OnValidRadio(UINT id)
{
    g_BatchEditValid = id == IDC_VALID ? BATCH_VALID : id == IDC_INVERT ? BATCH_INVERT : BATCH_INVALID;
}

void CRandom_Box::OnPlotRadio(UINT id)
{
    const int16_t code = PlotLabelsOfRadio(id);
    // A negative code means the id is none of the label buttons, and the setting stays.
    if (code >= 0) g_NewPointFlag3 = code;
}

void CRandom_Box::OnZKillFocus()
{
    // Limits are applied on leaving the field, not on each change, so that a half-typed number is
    // not corrected under the user's hands.
    m_Z.ApplyLimits();
    g_BatchEditZ = m_Z.GetValue();
}

void CRandom_Box::OnDZKillFocus()
{
    m_DZ.ApplyLimits();
    g_BatchEditDZ = m_DZ.GetValue();
}

// A value the wheel (or typing) put into a spin edit is kept at once.
void CRandom_Box::OnZChange()
{
    // A change message can arrive while the dialog is still being built, before the member is
    // attached to its window.
    if (::IsWindow(m_Z.m_hWnd)) g_BatchEditZ = m_Z.GetValue();
}

void CRandom_Box::OnDZChange()
{
    if (::IsWindow(m_DZ.m_hWnd)) g_BatchEditDZ = m_DZ.GetValue();
}

void CRandom_Box::OnNameKillFocus()
{
    // A name with characters the program's text lacks is refused: the name before is shown again.
    if (!RefuseTextNotHeld(m_Name.m_hWnd, "点名")) {
        CString text;
        m_Name.GetWindowText(text);
        SetNewPointName(text);
    }
    // Runs on both paths, so the field shows the name as stored, including whatever
    // SetNewPointName made of the typed text.
    m_Name.SetWindowText(g_NewPointName);
}

BOOL CRandom_Box::PreTranslateMessage(MSG* msg)
{
    if (m_Tips.m_hWnd) m_Tips.RelayEvent(msg);
    if (msg->message == WM_KEYDOWN) {
        const HWND focus = ::GetFocus();
        const int id = focus && ::IsChild(m_hWnd, focus) ? ::GetDlgCtrlID(focus) : 0;
        switch (msg->wParam) {
        case VK_RETURN:
            // Enter in a field moves on to the next control like Tab instead of pressing the
            // default button; on the two buttons it keeps its usual meaning.
            if (id != IDC_APPLY && id != IDC_STOP) msg->wParam = VK_TAB;
            break;
        case VK_INSERT:
            ApplyShortcut(BATCH_VALID);
            return TRUE;
        case VK_DELETE:
            // In the three text fields Delete must go on erasing characters. Insert has no such
            // exception and applies "valid" from any control.
            if (id == IDC_NEW_POINT_NAME || id == IDC_Z || id == IDC_DZ) break;
            ApplyShortcut(BATCH_INVALID);
            return TRUE;
        default: break;
        }
    }
    return CDialogEx::PreTranslateMessage(msg);
}

void CRandom_Box::OnWindowPosChanged(WINDOWPOS* pos)
{
    CDialogEx::OnWindowPosChanged(pos);
    CRect r;
    GetWindowRect(&r);
    // A position is stored only when both coordinates are positive; a corner at (-5, 40) leaves
    // the previous one in place.
    if (r.left > 0 && r.top > 0) {
        g_BatchEditPos[0] = r.left;
        g_BatchEditPos[1] = r.top;
    }
}
