// The station list's renaming and width-stake dialogs.
#include "alignment/StationDialogs.h"

#include "alignment/IpPoints.h"
#include "alignment/ListText.h"
#include "alignment/RouteWindows.h"
#include "alignment/StationClicks.h"
#include "alignment/StationEdits.h"
#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "app/UnsavedParts.h"
#include "app/ViewRequests.h"
#include "ui/ColorSwatches.h"
#include "ui/TypedText.h"

#include <cstdio>
#include <cstring>

namespace {

// Runs the station chooser and the list's two modal helpers for names and width stakes. The
// chooser sets g_EditOp, and for stakes the starting index, before closing with a result code, or
// clears data after a question. The helpers share a base class with the status line and the
// restore button: opening copies the current state, applying changes the global records, and
// restoring writes the copy back. Both end in a Refresh that flags the alignment as modified,
// updates the status line, and redraws the list and the main view.
constexpr UINT IDC_APPLY = 2563, IDC_RESTORE = 1048, IDC_CLOSE_BUTTON = 1072, IDC_STATUS = 2570;
constexpr UINT IDC_INTERVAL = 2564, IDC_PREFIX = 2565, IDC_START = 2566, IDC_OFFSET = 2567;
constexpr UINT IDC_NUMBER_CHANGE = 2560, IDC_PLUS_CHAINAGE = 2561, IDC_PLUS_NUMBER = 2562;
constexpr UINT IDC_LEFT = 2575, IDC_LEFT_WIDTH = 2576, IDC_RIGHT = 2577, IDC_RIGHT_WIDTH = 2578, IDC_OUTLINE = 2579;

// The buffer takes the largest double in fixed notation, which has 309 digits before the point.
std::string Fmt(const char* format, double v)
{
    char buf[400];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// The list may be null, and the main view is redrawn all the same. The flags are set to -1, all
// bits on, before the redraw that is to use them.
void RewriteStationRows(CRsnlist* list)
{
    if (list) list->RefreshAll();
    g_RedrawFlags = -1;
    RedrawMainView();
}

}  // namespace

// ---- 2099 ----------------------------------------------------------------------------------------

namespace {

constexpr UINT IDC_CENTRE_STEP = 1074, IDC_LEFT_STEP = 1536, IDC_RIGHT_STEP = 1728;
constexpr UINT IDC_CLEAR_ALL = 1181, IDC_CLEAR_LEFT = 1535, IDC_CLEAR_RIGHT = 1727, IDC_STOP = 1073;

bool AskYes(const char* question) { return AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES; }

}  // namespace

BEGIN_MESSAGE_MAP(CRsnEdit, CDialogEx)
    ON_BN_CLICKED(IDC_CENTRE_STEP, OnCentre)
    ON_BN_CLICKED(IDC_LEFT_STEP, OnLeft)
    ON_BN_CLICKED(IDC_RIGHT_STEP, OnRight)
    ON_BN_CLICKED(IDC_CLEAR_ALL, OnClearAll)
    ON_BN_CLICKED(IDC_CLEAR_LEFT, OnClearLeft)
    ON_BN_CLICKED(IDC_CLEAR_RIGHT, OnClearRight)
    ON_BN_CLICKED(IDC_STOP, OnCancel)
END_MESSAGE_MAP()

BOOL CRsnEdit::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    // The tool steps need points to click on, and the stake steps also need stations to hang the
    // stakes on. Clearing depends on stations alone.
    const bool points = g_RndCount > 0, stations = g_RsnStationCount > 0;
    GetDlgItem(IDC_CENTRE_STEP)->EnableWindow(points);
    GetDlgItem(IDC_LEFT_STEP)->EnableWindow(points && stations);
    GetDlgItem(IDC_RIGHT_STEP)->EnableWindow(points && stations);
    for (UINT id : {IDC_CLEAR_ALL, IDC_CLEAR_LEFT, IDC_CLEAR_RIGHT}) GetDlgItem(id)->EnableWindow(stations);
    return TRUE;
}

void CRsnEdit::OnCentre()
{
    g_EditOp = EDIT_OP_STATION_CENTRE;
    EndDialog(1);
}

void CRsnEdit::OnLeft()
{
    // The index names the last station done, so the tool's first click sets the stake after it. If
    // stations 1 and 2 have left stakes and 3 is still on its centre, this gives 2 and the click
    // sets 3. When no stake is left on its centre it gives 0, and the tool starts again at station
    // 1.
    g_RsnEditLeftIndex = FirstStationWithStakeOnCentre(true);
    g_EditOp = EDIT_OP_STATION_LEFT;
    EndDialog(2);
}

void CRsnEdit::OnRight()
{
    g_RsnEditRightIndex = FirstStationWithStakeOnCentre(false);
    g_EditOp = EDIT_OP_STATION_RIGHT;
    EndDialog(3);
}

void CRsnEdit::OnClearAll()
{
    // Any answer but Yes leaves the chooser open with nothing changed.
    if (!AskYes("路線測点すべてを削除します。\nよろしいですか")) return;
    ClearAllRouteStations();
    EndDialog(-1);
}

void CRsnEdit::OnClearLeft()
{
    if (!AskYes("左幅杭測点すべてを削除します。\nよろしいですか")) return;
    ClearStationStakes(true);
    // With the stakes back on their centres no station counts as done, so the index returns to the
    // start.
    g_RsnEditLeftIndex = 0;
    EndDialog(-2);
}

void CRsnEdit::OnClearRight()
{
    if (!AskYes("右幅杭測点すべてを削除します。\nよろしいですか")) return;
    ClearStationStakes(false);
    g_RsnEditRightIndex = 0;
    EndDialog(-3);
}

// ---- What 2569 and 132 share ---------------------------------------------------------------------

namespace {
constexpr UINT IDI_APPLY = 372, IDI_RESTORE = 385;
constexpr double ICON_UNITS = 16;
constexpr COLORREF CHANGED_BACKGROUND = RGB(255, 255, 224);
} // namespace

BEGIN_MESSAGE_MAP(CStationChangeDlg, CDialogEx)
    ON_WM_CTLCOLOR()
    ON_NOTIFY(TTN_NEEDTEXTA, 0, OnToolTipNeedText)
END_MESSAGE_MAP()

void CStationChangeDlg::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_APPLY, m_ApplyButton);
    DDX_Control(dx, IDC_RESTORE, m_RestoreButton);
}

BOOL CStationChangeDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_ChangedBrush.CreateSolidBrush(CHANGED_BACKGROUND);
    // The base call above runs DoDataExchange, which attaches the two buttons to their controls;
    // they cannot be given icons before that.
    m_ApplyButton.SetIconAndText(IDI_APPLY, ICON_UNITS, ICON_UNITS);
    m_RestoreButton.SetIcon(IDI_RESTORE, ICON_UNITS, ICON_UNITS);
    if (m_Tips.Create(this)) m_Tips.AddWindowTool(this, &m_RestoreButton);
    ShowStatus("", false);
    return TRUE;
}

BOOL CStationChangeDlg::PreTranslateMessage(MSG* msg)
{
    // The tip control sees mouse messages only if they are relayed to it, and its window is
    // missing when Create failed. Enter is dealt with before the base class, which would otherwise
    // handle the unaltered message.
    if (m_Tips.m_hWnd) m_Tips.RelayEvent(msg);
    TurnEnterIntoTab(msg);
    return CDialogEx::PreTranslateMessage(msg);
}

void CStationChangeDlg::ShowStatus(const char* text, bool changed)
{
    // Set before the text changes, because OnCtlColor reads it when the line is painted. The
    // Invalidate below makes the whole line repaint, so the background follows the flag even if
    // the text is the same as before.
    m_Changed = changed;
    GetDlgItem(IDC_RESTORE)->EnableWindow(changed);
    SetDlgItemText(IDC_STATUS, text);
    if (CWnd* status = GetDlgItem(IDC_STATUS)) status->Invalidate();
}

HBRUSH CStationChangeDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    const HBRUSH brush = CDialogEx::OnCtlColor(dc, wnd, ctlColor);
    // Other controls, and the status line while it reports no change, keep the brush of the base
    // class.
    if (!m_Changed || !wnd || wnd->GetDlgCtrlID() != static_cast<int>(IDC_STATUS)) return brush;
    // The text background and the returned brush need the same colour: the first fills behind the
    // letters, the second the rest of the control. The brush still belongs to the dialog and has
    // to live as long as the control is painted.
    dc->SetBkColor(CHANGED_BACKGROUND);
    return static_cast<HBRUSH>(m_ChangedBrush.GetSafeHandle());
}

void CStationChangeDlg::OnToolTipNeedText(NMHDR* nm, LRESULT* result)
{
    *result = 0;
    auto* info = reinterpret_cast<NMTTDISPINFO*>(nm);
    // idFrom is a window handle only when TTF_IDISHWND is set; without the flag it is a plain id
    // and the cast would be meaningless.
    if (!(info->uFlags & TTF_IDISHWND) ||
        ::GetDlgCtrlID(reinterpret_cast<HWND>(nm->idFrom)) != static_cast<int>(IDC_RESTORE))
        return;
    std::snprintf(info->szText, sizeof(info->szText), "%s", "最初の状態に戻します。");
    *result = 1;
}

// ---- 2569 ----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRsnNameChg, CStationChangeDlg)
    ON_BN_CLICKED(IDC_APPLY, OnApply)
    ON_BN_CLICKED(IDC_RESTORE, OnRestore)
    ON_BN_CLICKED(IDC_CLOSE_BUTTON, OnCloseButton)
    ON_BN_CLICKED(IDC_NUMBER_CHANGE, OnNumberChange)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_PLUS_CHAINAGE, IDC_PLUS_NUMBER, OnPlusChange)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_INTERVAL, IDC_OFFSET, OnFieldDone)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

BOOL CRsnNameChg::OnInitDialog()
{
    CStationChangeDlg::OnInitDialog();
    ShowFields();
    // The dialog object outlives one opening, so the names of the last one are dropped first.
    // Entry n - 1 then holds the name of station n, its length bounded because a name may fill its
    // field without a closing zero.
    m_SavedNames.clear();
    for (int32_t n = 1; n <= g_RsnStationCount; ++n)
        m_SavedNames.emplace_back(g_RsnStations[n].name, strnlen(g_RsnStations[n].name, RSN_NAME_BYTES));
    return TRUE;
}

void CRsnNameChg::ShowFields()
{
    CheckDlgButton(IDC_NUMBER_CHANGE, m_Settings.numberStations ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_PLUS_NUMBER, m_Settings.plusChange == RENAME_PLUS_NUMBER ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_PLUS_CHAINAGE, m_Settings.plusChange == RENAME_PLUS_CHAINAGE ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(IDC_PREFIX, m_Settings.prefix.c_str());
    // m_Shown remembers the text it puts up, which lets OnFieldDone tell a typed number from one
    // merely left again.
    m_Shown.Show(this, IDC_INTERVAL, "%.3f", m_Settings.interval);
    SetDlgItemText(IDC_START, Fmt("%.0f", m_Settings.startNumber).c_str());
    m_Shown.Show(this, IDC_OFFSET, "%.3f", m_Settings.offset);
    UpdateApply();
}

void CRsnNameChg::UpdateApply()
{
    // With neither renumbering nor a change of plus stations chosen there is nothing to apply.
    GetDlgItem(IDC_APPLY)->EnableWindow(m_Settings.numberStations || m_Settings.plusChange != RENAME_PLUS_NONE);
}

void CRsnNameChg::OnFieldDone(UINT id)
{
    // A number left as shown keeps its value: the text has three decimals.
    if ((id == IDC_INTERVAL || id == IDC_OFFSET) && !m_Shown.Changed(this, static_cast<int>(id))) return;
    CString text;
    // An interval of 20.12345 is shown as 20.123. Leaving it untouched returns above and keeps all
    // five decimals; reading the text here would cut the stored value to 20.123.
    GetDlgItemText(id, text);
    double v = 0;
    const bool finite = ReadCellNumber(text.GetString(), &v);
    switch (id) {
    case IDC_PREFIX:
        // Letters with characters the program's text lacks are refused: the letters before are shown again.
        if (!RefuseTextNotHeld(GetDlgItem(IDC_PREFIX)->m_hWnd, "文字")) m_Settings.prefix = TrimCell(text.GetString());
        break;
    case IDC_INTERVAL:
        // Zero, negative or unreadable input leaves the old interval, which the second switch puts
        // back into the field.
        if (finite && v > 0) m_Settings.interval = v;
        break;
    case IDC_START: {
        int32_t n = 0;
        if (ReadCellInteger(TrimCell(text.GetString()), &n)) m_Settings.startNumber = n;
        break;
    }
    case IDC_OFFSET:
        if (finite) m_Settings.offset = v;
        break;
    default: break;
    }
    // Only this field is shown again: the others may hold text not yet taken.
    switch (id) {
    case IDC_PREFIX: SetDlgItemText(id, m_Settings.prefix.c_str()); break;
    case IDC_INTERVAL: m_Shown.Show(this, IDC_INTERVAL, "%.3f", m_Settings.interval); break;
    case IDC_START: SetDlgItemText(id, Fmt("%.0f", m_Settings.startNumber).c_str()); break;
    default: m_Shown.Show(this, IDC_OFFSET, "%.3f", m_Settings.offset); break;
    }
}

void CRsnNameChg::OnNumberChange()
{
    m_Settings.numberStations = IsDlgButtonChecked(IDC_NUMBER_CHANGE) != 0;
    UpdateApply();
}

void CRsnNameChg::OnPlusChange(UINT id)
{
    const int32_t change = id == IDC_PLUS_NUMBER ? RENAME_PLUS_NUMBER : RENAME_PLUS_CHAINAGE;
    // The two boxes exclude each other but may both be off: ticking one replaces the other's
    // choice, and unticking it gives RENAME_PLUS_NONE. ShowFields then brings the other box into
    // line.
    m_Settings.plusChange = IsDlgButtonChecked(id) ? change : RENAME_PLUS_NONE;
    ShowFields();
}

void CRsnNameChg::Refresh(const char* status, bool changed)
{
    // Applied or restored: the stations differ from the alignment's files.
    MarkModified(DATA_PART_ALIGNMENT);
    ShowStatus(status, changed);
    RewriteStationRows(m_ListWindow);
}

void CRsnNameChg::OnApply()
{
    if (g_RsnStationCount < 1) return;
    // Takes in a field that still has the focus, so that the rename uses what is on the screen.
    // Text that is refused falls back to the old setting.
    for (UINT id : {IDC_PREFIX, IDC_INTERVAL, IDC_START, IDC_OFFSET}) OnFieldDone(id);
    ApplyStationRename(m_Settings, g_StationPitch[0], g_PlusStations, g_PlusStationCount, g_RsnStations,
                       g_RsnStationCount);
    Refresh("\tリストの点名が変更されました。", true);
}

void CRsnNameChg::OnRestore()
{
    // Goes back to the names at opening however many times the rename was applied, since applying
    // does not touch m_SavedNames. Both counts bound the loop, so it reads no entry that was not
    // saved. Writing the whole zero-filled field leaves no bytes of a longer name behind.
    for (int32_t n = 1; n <= g_RsnStationCount && static_cast<size_t>(n) <= m_SavedNames.size(); ++n) {
        char name[RSN_NAME_BYTES] = {};
        std::snprintf(name, sizeof name, "%s", m_SavedNames[static_cast<size_t>(n - 1)].c_str());
        std::memcpy(g_RsnStations[n].name, name, sizeof name);
    }
    Refresh("\tリストの点名は最初の状態に戻りました。", false);
}

// ---- 132 -----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRsnHabaChg, CStationChangeDlg)
    ON_BN_CLICKED(IDC_APPLY, OnApply)
    ON_BN_CLICKED(IDC_RESTORE, OnRestore)
    ON_BN_CLICKED(IDC_CLOSE_BUTTON, OnCloseButton)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_LEFT, IDC_OUTLINE, OnOption)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_LEFT, IDC_OUTLINE, OnWidth)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

BOOL CRsnHabaChg::OnInitDialog()
{
    CStationChangeDlg::OnInitDialog();
    BuildDocumentStakeOutline(&m_Outline);
    // The options last from one opening to the next, but the outline is built anew; a choice of
    // the outline kept from before cannot stand when there is none now.
    if (m_Outline.Empty()) m_Options.outline = false;
    // Starts at record 1, so station n is entry n - 1 of the copy. Without a station array both
    // ends are null and the copy is empty.
    m_Copy.assign(g_RsnStations ? g_RsnStations + 1 : nullptr, g_RsnStations ? g_RsnStations + 1 + g_RsnStationCount : nullptr);
    ShowOptions();
    return TRUE;
}

void CRsnHabaChg::ShowOptions()
{
    CheckDlgButton(IDC_LEFT, m_Options.left ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_RIGHT, m_Options.right ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_OUTLINE, m_Options.outline ? BST_CHECKED : BST_UNCHECKED);
    GetDlgItem(IDC_OUTLINE)->EnableWindow(!m_Outline.Empty());
    GetDlgItem(IDC_LEFT_WIDTH)->EnableWindow(m_Options.left);
    GetDlgItem(IDC_RIGHT_WIDTH)->EnableWindow(m_Options.right);
    m_Shown.Show(this, IDC_LEFT_WIDTH, "%.3f", m_Options.leftWidth);
    m_Shown.Show(this, IDC_RIGHT_WIDTH, "%.3f", m_Options.rightWidth);
    // All three boxes may be off, for instance after unticking the outline, and then there is
    // nothing to apply.
    GetDlgItem(IDC_APPLY)->EnableWindow(m_Options.left || m_Options.right || m_Options.outline);
}

void CRsnHabaChg::OnOption(UINT id)
{
    // The message range runs from 2575 to 2579 and so takes in the ids of the two width fields,
    // which are no options.
    if (id != IDC_LEFT && id != IDC_RIGHT && id != IDC_OUTLINE) return;
    const bool on = IsDlgButtonChecked(id) != 0;
    if (id == IDC_OUTLINE) {
        m_Options.outline = on;
        // Fixed widths and the outline are two ways to place the same stakes, so choosing one side
        // drops the other. Left and right can be on together.
        if (on) m_Options.left = m_Options.right = false;
    } else {
        (id == IDC_LEFT ? m_Options.left : m_Options.right) = on;
        if (on) m_Options.outline = false;
    }
    ShowOptions();
}

void CRsnHabaChg::OnWidth(UINT id)
{
    // A width left as shown keeps its value: the text has three decimals.
    if (id != IDC_LEFT_WIDTH && id != IDC_RIGHT_WIDTH) return;
    if (!m_Shown.Changed(this, static_cast<int>(id))) return;
    CString text;
    GetDlgItemText(id, text);
    double v = 0;
    double& width = id == IDC_LEFT_WIDTH ? m_Options.leftWidth : m_Options.rightWidth;
    // A width must be above zero; otherwise the field is filled again with the old one.
    if (ReadCellNumber(text.GetString(), &v) && v > 0) width = v;
    m_Shown.Show(this, static_cast<int>(id), "%.3f", width);
}

void CRsnHabaChg::Refresh(const char* status, bool changed)
{
    // Applied or restored: the stations differ from the alignment's files.
    MarkModified(DATA_PART_ALIGNMENT);
    ShowStatus(status, changed);
    RewriteStationRows(m_ListWindow);
}

void CRsnHabaChg::OnApply()
{
    // The marks that go into the change come from the list window, so without it nothing is
    // applied.
    if (g_RsnStationCount < 1 || !m_ListWindow) return;
    // Takes in a width still being typed when the button is used.
    OnWidth(IDC_LEFT_WIDTH);
    OnWidth(IDC_RIGHT_WIDTH);
    std::vector<uint8_t> marks;
    m_ListWindow->GetMarkedStations(&marks);
    ApplyWidthStakeChange(m_Copy, marks, m_Options, m_Outline, g_RsnStations, g_RsnStationCount);
    Refresh("\t変更されました。", true);
}

void CRsnHabaChg::OnRestore()
{
    // Puts back whole records, not just the stakes. As applying leaves m_Copy alone, this is the
    // state at opening even after several changes.
    for (int32_t n = 1; n <= g_RsnStationCount && static_cast<size_t>(n) <= m_Copy.size(); ++n)
        g_RsnStations[n] = m_Copy[static_cast<size_t>(n - 1)];
    Refresh("\t最初の状態に戻りました。", false);
}
