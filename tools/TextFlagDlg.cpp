// The text-flag window and its mode's mouse; see TextFlagDlg.h.

#include "tools/TextFlagDlg.h"

#include "app/DataStore.h"
#include "app/DocFileShared.h"
#include "app/DocumentFiles.h"
#include "app/EditState.h"
#include "app/PointHeight.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/WindowHelpers.h"
#include "background/BackImage.h"
#include "background/ImageColors.h"
#include "app/EditPoint.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/PressMode.h"
#include "modes/ToolWindows.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/Path.h"
#include "platform/base/NumberField.h"
#include "platform/fs/SaveSet.h"
#include "platform/kernel/Clock.h"
#include "platform/res/Resources.h"
#include "platform/text/Mbcs.h"
#include "render/Picking.h"
#include "render/ViewProjection.h"
#include "tin/TinHeight.h"
#include "ui/AlphaMessage.h"
#include "ui/DlgNumbers.h"
#include "ui/FileDialogs.h"
#include "ui/TypedText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

constexpr int IDC_ADD = 1653, IDC_EDIT = 1668, IDC_DELETE = 1667;
constexpr int IDC_READ = 1712, IDC_SAVE = 1747, IDC_CLOSE = 1189;
constexpr int IDC_ALL_LEADERS = 1402, IDC_LABEL = 1433, IDC_LINK = 1438, IDC_BROWSE = 1543;
constexpr int IDC_X = 1443, IDC_Y = 1446, IDC_Z = 1448, IDC_LEADER = 1444;
constexpr char POSITION_FORMAT[] = "%.3f";
constexpr int IDC_COLOR_RADIOS[TEXT_FLAG_COLORS] = {1633, 1636, 1637, 1638};
constexpr int IDC_SWATCHES[TEXT_FLAG_COLORS] = {1615, 1616, 1617, 1618};
constexpr int IDC_SIZE_PIXELS = 1364, IDC_SIZE_CLASS = 1246;
constexpr int IDC_REGISTER = 1765, IDC_CANCEL_EDIT = 1072;

constexpr UINT IDS_ASK_APPEND = 5502;      // "現在のデータに追加しますか？"
constexpr UINT IDS_TFG_FILTER = 5319;      // "テキストフラグファイル (*.TFG)|*.TFG|..."
constexpr UINT IDS_TFG_READ_TITLE = 5317;  // "テキストフラグデータ読込"
constexpr UINT IDS_TFG_SAVE_TITLE = 5318;  // "テキストフラグデータ保存"
constexpr UINT IDS_TABLE_FULL = 5637;      // "制限に達しました    "
constexpr UINT IDS_ASK_SAVE = 5683;        // "追加、編集したテキストフラグデータを保存しますか？"
constexpr UINT IDS_NO_LABEL = 5763;        // "文字を入力してください      "
constexpr UINT IDS_LINK_FOLDER = 5837;     // "リンクファイルはランダムデータファイルと同じフォルダにコピーしてください。"
constexpr char LINK_COMMA_TEXT[] =
    "リンクファイルの名前に「,」があるため登録できません。\n名前を変えたファイルをリンクしてください。";
constexpr char LINK_FILTER[] =
    "All Files|*.*|PDF Files|*.PDF|BMP Files|*.BMP|Jpeg Files|*.jpg|TIFF Files|*.tif|Doc Files|*.doc|TEXT "
    "Files|*.txt|";
const char* const SIZE_NAMES[TEXT_FLAG_SIZE_CLASSES] = {"小", "中", "大"};

constexpr int MODE_PICK_REACH = 15;        // pixels, x plus y distance, of the mode's flag pick
constexpr int PLAIN_PICK_REACH = 30;       // the same in the plain mode
constexpr int DRAG_SLOP = 4;               // pixels the mouse may move before a press becomes a drag
constexpr int32_t POINT_RADIUS2 = 4800;    // squared pixels of the nearest random point
constexpr int32_t EDIT_PICK_RADIUS2 = 2000;
constexpr int32_t DELETE_PICK_RADIUS2 = 400;
constexpr int COLLAPSE_MARGIN = 10;        // pixels below the last control shown
constexpr int CURSOR_HALF = 3;             // the marker is 6 x 6 pixels
constexpr COLORREF CURSOR_COLOR = RGB(255, 192, 0);
constexpr int32_t REPLACED_SMALL_SIZE = 20; // the small size when a file replaces the table
constexpr uint8_t OUTCODE_HIDDEN = 0xFF;
constexpr int LEADER_WAIT_POLLS = 10;      // polls 50 ms apart for the button to go up
constexpr int LEADER_WAIT_MS = 50;

// The live window, when g_TextFlagDlg is one.
CTextFlg* Window() { return dynamic_cast<CTextFlg*>(g_TextFlagDlg); }

bool ValidFlag(int32_t i) { return i >= 1 && i <= g_TextFlagCount && i <= TEXT_FLAG_LIMIT; }

// The view shows a surface a click can land on.
bool ViewShowsSurface() { return g_TriLineCount > 0 && (g_ShowTri || g_ShowElevColor || g_ShowBackImage); }

// Client pixel of a world point of the main view; true when it lies inside.
bool ScreenOf(double X, double Y, double Z, POINT* p)
{
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    const double w[3] = {X, Y, Z};
    return ProjectPoint(&g_ViewProj, w, p) == 0;
}

void Redraw()
{
    if (g_MainView && IsWindow(SafeHwnd(g_MainView))) {
        g_MainView->InvalidateRect(nullptr, FALSE);
        g_MainView->UpdateWindow();
    }
}

std::string ItemText(CWnd* dialog, int id)
{
    CString text;
    dialog->GetDlgItemText(id, text);
    return std::string(text.GetString());
}

// Text without leading (and, with both, trailing) blanks, tabs and line breaks.
std::string Trimmed(const std::string& s, bool both)
{
    const char* blanks = " \t\r\n";
    const size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    const size_t last = both ? s.find_last_not_of(blanks) : s.size() - 1;
    return s.substr(first, last - first + 1);
}

void SetIntText(CWnd* dialog, int id, const char* format, int32_t v)
{
    char text[32];
    std::snprintf(text, sizeof(text), format, static_cast<int>(v));
    dialog->SetDlgItemText(id, text);
}

// Sizes the window to end a margin below control id, width and place kept.
void EndWindowBelow(CWnd* dialog, int id)
{
    CRect window, client;
    dialog->GetWindowRect(&window);
    dialog->GetClientRect(&client);
    const int frame = window.Height() - client.Height();
    const int bottom = DialogItemRect(dialog, id).bottom + COLLAPSE_MARGIN;
    dialog->SetWindowPos(nullptr, 0, 0, window.Width(), bottom + frame, SWP_NOMOVE | SWP_NOZORDER);
}

// The folder part (drive and folder) of a path.
std::string FolderOf(const char* path)
{
    char drive[_MAX_DRIVE] = {}, dir[_MAX_DIR] = {};
    _splitpath(path, drive, dir, nullptr, nullptr);
    return std::string(drive) + dir;
}

// The table into a ".TFG" file the user names (the data set's name offered).
// The file replaces the one before only when written whole; a failure is said
// and leaves the flags marked unsaved. True when saved.
bool SaveTextFlagTable()
{
    char name[_MAX_FNAME] = {};
    _splitpath(g_DataFilePath, nullptr, nullptr, name, nullptr);
    // The data set's own flag file, or no name offered when that path does not fit.
    char initial[MAX_PATH] = {};
    if (name[0]) CompanionPath(g_DataFilePath, ".TFG", initial);
    CString path;
    if (!AskSavePath("TFG", IDS_TFG_FILTER, IDS_TFG_SAVE_TITLE, &path, initial[0] ? initial : nullptr)) return false;
    CSaveSet set;
    const char* temp = set.Add(path);
    if (!temp || WriteTextFlagFile(kfopen(temp, "wt")) != 0 || !set.Commit()) {
        ShowWriteFailed(path);
        return false;
    }
    g_TextFlagsModified = false;
    return true;
}

// The question about unsaved flags; Yes saves them, No lets them go. False
// when a save was chosen and not made.
bool AskToSaveTextFlagTable(CTextFlg* window)
{
    if (!g_TextFlagsModified) return true;
    if (AfxMessageBox(LoadStringOrEmpty(IDS_ASK_SAVE), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        g_TextFlagsModified = false;
        return true;
    }
    return window ? window->SaveTable() : SaveTextFlagTable();
}

} // namespace

// ---- Plain mode ------------------------------------------------------------------------------

void PickTextFlagAt(UINT flags, CPoint point)
{
    if ((flags & MK_CONTROL) || AltHeld()) return;
    const int32_t found = PickTextFlagWithin(point.x, point.y, PLAIN_PICK_REACH);
    if (found > 0) {
        g_SelectedTextFlag = found;
        g_RedrawFlags = -1;
    }
    Redraw();
}

bool TextFlagsMayGo() { return AskToSaveTextFlagTable(Window()); }

const char* TextFlagLinkedFile(int32_t index) { return ValidFlag(index) ? g_TextFlags[index].link : ""; }

// ---- Mode 43 ---------------------------------------------------------------------------------

void TextFlagModeMouse(UINT message, UINT flags, CPoint point)
{
    CTextFlg* w = Window();
    if (!w || AltHeld()) return;
    w->ModeMouse(message, flags, point);
}

void DrawTextFlagCursor(CDC* dc)
{
    if (CTextFlg* w = Window()) w->DrawCursor(dc);
}

// ---- The window ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTextFlg, CDialogEx)
    ON_WM_PAINT()
    ON_WM_LBUTTONUP()
    ON_CONTROL_RANGE(BN_CLICKED, IDC_DELETE, IDC_EDIT, OnOperation)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_ADD, IDC_ADD, OnOperation)
    ON_CONTROL_RANGE(BN_CLICKED, 1633, 1638, OnColorRadio)
    ON_BN_CLICKED(IDC_READ, OnReadFile)
    ON_BN_CLICKED(IDC_SAVE, OnSaveFile)
    ON_BN_CLICKED(IDC_CLOSE, OnClose)
    ON_BN_CLICKED(IDC_BROWSE, OnBrowseLink)
    ON_BN_CLICKED(IDC_REGISTER, OnRegister)
    ON_BN_CLICKED(IDC_CANCEL_EDIT, OnCancelEdit)
    ON_CBN_SELCHANGE(IDC_SIZE_CLASS, OnSizeClass)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_SIZE_PIXELS, IDC_SIZE_PIXELS, OnEditLeft)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_ALL_LEADERS, IDC_ALL_LEADERS, OnEditLeft)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_LABEL, IDC_LABEL, OnEditLeft)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_LINK, IDC_LINK, OnEditLeft)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_X, IDC_Z, OnEditLeft)
END_MESSAGE_MAP()

CTextFlg::CTextFlg() : CDialogEx(IDD)
{
    g_TextFlagDlg = this;
    Create(IDD, nullptr);
}

CTextFlg::~CTextFlg()
{
    if (g_TextFlagDlg == this) g_TextFlagDlg = nullptr;
}

void CTextFlg::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_SIZE_CLASS, m_SizeCombo);
}

BOOL CTextFlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    for (const char* name : SIZE_NAMES) m_SizeCombo.AddString(name);
    m_SizeCombo.SetCurSel(0);
    m_Swatches.Take(this, {IDC_SWATCHES[0], IDC_SWATCHES[1], IDC_SWATCHES[2], IDC_SWATCHES[3]});
    g_ShowTextFlags = 1;
    Collapse();
    PlaceDialogOnView(this, 0, 0);
    return TRUE;
}

BOOL CTextFlg::PreTranslateMessage(MSG* msg)
{
    TurnEnterIntoTab(msg);
    return CDialogEx::PreTranslateMessage(msg);
}

void CTextFlg::Collapse()
{
    m_Expanded = false;
    EndWindowBelow(this, IDC_ALL_LEADERS);
}

void CTextFlg::Expand()
{
    m_Expanded = true;
    EndWindowBelow(this, IDC_CANCEL_EDIT);
    m_Shown.Show(this, IDC_X, POSITION_FORMAT, m_X);
    m_Shown.Show(this, IDC_Y, POSITION_FORMAT, m_Y);
    m_Shown.Show(this, IDC_Z, POSITION_FORMAT, m_Z);
    SetIntText(this, IDC_LEADER, "%d", m_Leader);
    for (int i = 0; i < TEXT_FLAG_COLORS; ++i)
        CheckDlgButton(IDC_COLOR_RADIOS[i], m_Color == i + 1 ? BST_CHECKED : BST_UNCHECKED);
    m_SizeCombo.SetCurSel(std::clamp(m_SizeClass, 1, TEXT_FLAG_SIZE_CLASSES) - 1);
    ShowSizePixels();
    if (CWnd* label = GetDlgItem(IDC_LABEL)) label->SetFocus();
}

void CTextFlg::ShowSizePixels()
{
    const int cls = std::clamp(m_SizeCombo.GetCurSel() + 1, 1, TEXT_FLAG_SIZE_CLASSES);
    SetIntText(this, IDC_SIZE_PIXELS, " %d", g_TextFlagSizes[cls]);
}

void CTextFlg::RestoreMovedFlag()
{
    if (ValidFlag(m_MovedFlag)) {
        stTextFlag& f = g_TextFlags[m_MovedFlag];
        f.x = m_SavedX, f.y = m_SavedY, f.z = m_SavedZ;
    }
    m_MovedFlag = 0;
}

void CTextFlg::OnOperation(UINT id)
{
    if (m_MovedFlag || g_SelectedTextFlag) RedrawMainViewFull();
    RestoreMovedFlag();
    g_ShowTextFlags = 1;
    m_Operation = id == IDC_ADD ? TEXT_FLAG_OP_ADD : id == IDC_EDIT ? TEXT_FLAG_OP_EDIT : TEXT_FLAG_OP_DELETE;
    g_EditOp = EDIT_OP_TEXT_FLAG;
    m_Picked = 0;
    g_SelectedTextFlag = 0;
    Collapse();
    Redraw();
}

// ---- Mouse -----------------------------------------------------------------------------------

// The position under the cursor; false when there is none.
bool CTextFlg::CursorPosition(UINT flags, CPoint point, double* X, double* Y, double* Z) const
{
    const bool surface = ViewShowsSurface();
    const double pickedZ = ValidFlag(m_Picked) ? g_TextFlags[m_Picked].z : 0.0;
    // The height at (x, y): the TIN's, else that of the point near (never the
    // placeholder 0 of a point without a height), else the height a place
    // without ground gets.
    const auto heightAt = [&](double x, double y, int32_t near) {
        if (g_TriValid && g_TriLines && TinInterpolateZ(x, y)) return g_EditPoint.Z;
        if (near > 0 && near <= g_RndCount && !RndPointWithoutHeight(g_RndPoints[near])) return g_RndPoints[near].Z;
        return surface ? 0.0 : pickedZ;
    };
    if (flags & MK_SHIFT) {
        const int32_t i = PickNearestPoint(point.x, point.y, POINT_RADIUS2);
        if (i > 0 && i <= g_RndCount) {
            const stRndPoint& p = g_RndPoints[i];
            *X = p.X, *Y = p.Y, *Z = RndPointWithoutHeight(p) ? heightAt(p.X, p.Y, 0) : p.Z;
            return true;
        }
    }
    if (g_View3D) {
        if (surface && g_TriValid &&
            PickTinSurface3D(point.x - g_ViewWidth / 2, g_ViewHeight / 2 - point.y, X, Y, Z) != 0)
            return true;
        if (!ValidFlag(m_Picked)) return false;
        if (PickPointOnPlaneZ(point.x, point.y, pickedZ, X, Y) != PLANE_PICK_HIT) return false;
        *Z = pickedZ;
        return true;
    }
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    const double scale = g_ViewScale > 0 ? g_ViewScale : 1.0;
    *X = g_ViewCenterX + (g_ViewProj.screenCenterY - point.y) / scale;
    *Y = g_ViewCenterY + (point.x - g_ViewProj.screenCenterX) / scale;
    *Z = heightAt(*X, *Y, PickNearestPoint(point.x, point.y, POINT_RADIUS2));
    return true;
}

void CTextFlg::ModeMouse(UINT message, UINT flags, CPoint point)
{
    double X = 0, Y = 0, Z = 0;
    if (message == WM_LBUTTONDOWN) {
        if (m_Picked > 0) g_RedrawFlags = -1;
        m_Picked = PickTextFlagWithin(point.x, point.y, MODE_PICK_REACH);
        if (m_Picked > 0) {
            const stTextFlag& f = g_TextFlags[m_Picked];
            m_Cursor.X = f.x, m_Cursor.Y = f.y, m_Cursor.Z = f.z;
            m_Cursor.outcode = 0;
            m_DragZ = f.z;
        }
        if (m_Picked != m_MovedFlag) RestoreMovedFlag();
        Redraw();
        m_Moved = false;
        m_Down = point;
        return;
    }
    if (message == WM_MOUSEMOVE) {
        if (m_Picked > 0 && !(flags & MK_LBUTTON)) {
            m_Picked = 0;
            Redraw();
        }
        if (m_Picked > 0 && (std::abs(point.x - m_Down.x) > DRAG_SLOP || std::abs(point.y - m_Down.y) > DRAG_SLOP))
            m_Moved = true;
        if (m_Operation == TEXT_FLAG_OP_DELETE && m_Moved) {   // dragging cancels a delete pick
            m_Picked = 0;
            m_Moved = false;
            Redraw();
        }
        if (m_Picked != 0 && (flags & MK_LBUTTON) && CursorPosition(flags, point, &X, &Y, &Z)) {
            m_Cursor.X = X, m_Cursor.Y = Y, m_Cursor.Z = Z;
            m_Cursor.outcode = 0;
            Redraw();
        }
        return;
    }
    if (message != WM_LBUTTONUP) return;
    const bool have = CursorPosition(flags, point, &X, &Y, &Z);
    if (m_Picked < 1) {
        m_Cursor.outcode = OUTCODE_HIDDEN;
        if (have) {
            m_Cursor.X = X, m_Cursor.Y = Y, m_Cursor.Z = Z;
            POINT p{};
            m_Cursor.outcode = ScreenOf(X, Y, Z, &p) ? 0 : OUTCODE_HIDDEN;
        }
        m_Click = point;
        m_Picked = -1;
        OnViewClick();
    }
    if (m_Picked > 0) g_RedrawFlags = -1;
    if (ValidFlag(m_Picked) && have && m_Operation != TEXT_FLAG_OP_NONE) {
        if (flags & MK_CONTROL) Z = m_DragZ;
        m_Cursor.X = X, m_Cursor.Y = Y, m_Cursor.Z = Z;
        if (m_Moved) {
            stTextFlag& f = g_TextFlags[m_Picked];
            if (m_Picked != m_MovedFlag) {
                RestoreMovedFlag();
                m_SavedX = f.x, m_SavedY = f.y, m_SavedZ = f.z;
                m_MovedFlag = m_Picked;
            }
            f.x = X, f.y = Y, f.z = Z;
        }
        OnViewClick();
    }
    if (m_Operation != TEXT_FLAG_OP_ADD) m_Picked = 0;
    Redraw();
    m_Moved = false;
}

void CTextFlg::OnViewClick()
{
    const bool pickedFlag = ValidFlag(m_Picked);
    if (m_Operation == TEXT_FLAG_OP_ADD && !pickedFlag) {
        if (g_SelectedTextFlag) RestoreMovedFlag();
        g_SelectedTextFlag = 0;
        bool placed = m_Cursor.outcode == 0;
        if (placed) {
            m_X = m_Cursor.X, m_Y = m_Cursor.Y, m_Z = m_Cursor.Z;
        } else if (g_View3D) {
            const int32_t i = PickNearestPoint(m_Click.x, m_Click.y, POINT_RADIUS2);
            placed = i > 0 && i <= g_RndCount;
            if (placed) m_X = g_RndPoints[i].X, m_Y = g_RndPoints[i].Y, m_Z = g_RndPoints[i].Z;
        } else {
            SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
            const double scale = g_ViewScale > 0 ? g_ViewScale : 1.0;
            m_X = g_ViewCenterX + (g_ViewProj.screenCenterY - m_Click.y) / scale;
            m_Y = g_ViewCenterY + (m_Click.x - g_ViewProj.screenCenterX) / scale;
            m_Z = (g_TriValid && g_TriLines && TinInterpolateZ(m_X, m_Y)) ? g_EditPoint.Z : 0.0;
            placed = true;
        }
        if (placed) {
            SetDlgItemText(IDC_LABEL, "");
            SetDlgItemText(IDC_LINK, "");
            Expand();
        } else {
            Collapse();
        }
    } else if (m_Operation == TEXT_FLAG_OP_EDIT || m_Operation == TEXT_FLAG_OP_ADD) {
        const int32_t i = pickedFlag ? m_Picked : PickNearestTextFlag(m_Click.x, m_Click.y, EDIT_PICK_RADIUS2);
        if (ValidFlag(i)) {
            g_SelectedTextFlag = i;
            const stTextFlag& f = g_TextFlags[i];
            m_X = f.x, m_Y = f.y, m_Z = f.z;
            m_Leader = f.leader;
            m_Color = std::clamp(f.color, 1, TEXT_FLAG_COLORS);
            m_SizeClass = std::clamp(f.size, 1, TEXT_FLAG_SIZE_CLASSES);
            m_SavedSize = f.size;
            SetDlgItemText(IDC_LABEL, f.label);
            SetDlgItemText(IDC_LINK, f.link);
            Expand();
        } else {
            Collapse();
        }
    } else if (m_Operation == TEXT_FLAG_OP_DELETE) {
        RestoreMovedFlag();
        const int32_t i = pickedFlag ? m_Picked : PickNearestTextFlag(m_Click.x, m_Click.y, DELETE_PICK_RADIUS2);
        if (!ValidFlag(i)) {
            g_SelectedTextFlag = 0;
        } else if (i == g_SelectedTextFlag) {
            DeleteFlag(i);
            g_SelectedTextFlag = 0;
            g_TextFlagsModified = true;
        } else {
            g_SelectedTextFlag = i;
        }
        Collapse();
    } else {
        Collapse();
    }
    RedrawMainViewFull();
}

void CTextFlg::DeleteFlag(int32_t index)
{
    std::memmove(&g_TextFlags[index], &g_TextFlags[index + 1],
                 sizeof(stTextFlag) * static_cast<size_t>(g_TextFlagCount - index));
    --g_TextFlagCount;
}

void CTextFlg::DrawCursor(CDC* dc)
{
    if (!dc || m_Picked == 0) return;
    POINT p{};
    if (!ScreenOf(m_Cursor.X, m_Cursor.Y, m_Cursor.Z, &p)) return;
    dc->FillSolidRect(p.x - CURSOR_HALF, p.y - CURSOR_HALF, 2 * CURSOR_HALF, 2 * CURSOR_HALF, CURSOR_COLOR);
}

// ---- Buttons ---------------------------------------------------------------------------------

// The numbers of the window, each edit read whole; false, after saying which
// edit holds no number, when one does not. A position edit left as shown gives
// the position it shows exactly: its text is rounded to millimetres.
bool CTextFlg::TakeNumbers(stTextFlag& f)
{
    const auto position = [this](int id, double exact, double* v) {
        if (m_Shown.Changed(this, id)) return TakeTypedNumber(this, id, v);
        *v = exact;
        return true;
    };
    return position(IDC_X, m_X, &f.x) && position(IDC_Y, m_Y, &f.y) && position(IDC_Z, m_Z, &f.z) &&
           TakeTypedInteger(this, IDC_LEADER, INT32_MIN, INT32_MAX, &f.leader);
}

// The values of the window into a flag record; numbers as TakeNumbers took them into typed.
void CTextFlg::ReadFields(stTextFlag& f, const stTextFlag& typed)
{
    SetTextFlagLabel(f, Trimmed(ItemText(this, IDC_LABEL), false).c_str());
    SetTextFlagLink(f, Trimmed(ItemText(this, IDC_LINK), true).c_str());
    f.x = typed.x;
    f.y = typed.y;
    f.z = typed.z;
    f.leader = typed.leader;
    f.color = 1;
    for (int i = 0; i < TEXT_FLAG_COLORS; ++i)
        if (IsDlgButtonChecked(IDC_COLOR_RADIOS[i]) == BST_CHECKED) f.color = i + 1;
    f.size = std::clamp(m_SizeCombo.GetCurSel() + 1, 1, TEXT_FLAG_SIZE_CLASSES);
}

void CTextFlg::OnRegister()
{
    // A label or link with characters the program's text lacks is no text the
    // user gave: refused naming the field, which gets the focus.
    for (const auto& [id, field] : {std::pair<int, const char*>{IDC_LABEL, "文字"}, {IDC_LINK, "LINK"}}) {
        if (!RefuseTextNotHeld(GetDlgItem(id)->m_hWnd, field)) continue;
        GetDlgItem(id)->SetFocus();
        return;
    }
    // The link is the flag file's last field, without quoting: a comma in it
    // would make a line the file's reader refuses. One longer than the record
    // holds would be cut to another file's name.
    const std::string link = Trimmed(ItemText(this, IDC_LINK), true);
    const bool comma = link.find(',') != std::string::npos;
    if (comma || link.size() > static_cast<size_t>(TEXT_FLAG_LINK_MAX)) {
        const std::string text = comma ? std::string(LINK_COMMA_TEXT)
                                       : link + "\n" + TEXT_FLAG_LINK_TOO_LONG_TEXT;
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONERROR);
        if (CWnd* field = GetDlgItem(IDC_LINK)) field->SetFocus();
        return;
    }
    // A label longer than the record holds (as stored, commas full-width) would be cut.
    const std::string label = Trimmed(ItemText(this, IDC_LABEL), false);
    if (TextFlagLabelText(label.c_str()).size() > static_cast<size_t>(TEXT_FLAG_LABEL_MAX)) {
        AfxMessageBox((label + "\n" + TEXT_FLAG_LABEL_TOO_LONG_TEXT).c_str(), MB_OK | MB_ICONERROR);
        if (CWnd* field = GetDlgItem(IDC_LABEL)) field->SetFocus();
        return;
    }
    // A number edit holding no number registers nothing.
    stTextFlag typed{};
    if (!TakeNumbers(typed)) return;
    m_MovedFlag = 0;
    if (m_Operation == TEXT_FLAG_OP_EDIT || (m_Operation == TEXT_FLAG_OP_ADD && g_SelectedTextFlag)) {
        const int32_t target = ValidFlag(m_Picked) ? m_Picked : g_SelectedTextFlag;
        if (ValidFlag(target)) {
            g_SelectedTextFlag = target;
            ReadFields(g_TextFlags[target], typed);
            g_TextFlagsModified = true;
        }
    } else if (m_Operation == TEXT_FLAG_OP_ADD) {
        if (Trimmed(ItemText(this, IDC_LABEL), false).empty()) {
            AfxMessageBox(LoadStringOrEmpty(IDS_NO_LABEL), MB_OK | MB_ICONERROR);
            if (CWnd* label = GetDlgItem(IDC_LABEL)) label->SetFocus();
            return;
        }
        if (g_TextFlagCount < TEXT_FLAG_LIMIT) {
            stTextFlag f{};
            ReadFields(f, typed);
            g_TextFlags[++g_TextFlagCount] = f;
            g_TextFlagsModified = true;
        } else {
            AfxMessageBox(LoadStringOrEmpty(IDS_TABLE_FULL), MB_OK | MB_ICONERROR);
        }
    }
    g_SelectedTextFlag = 0;
    g_ShowTextFlags = 1;
    m_Picked = 0;
    Collapse();
    RedrawMainViewFull();
}

void CTextFlg::OnCancelEdit()
{
    Collapse();
    if (m_SavedSize > 0 && ValidFlag(g_SelectedTextFlag)) g_TextFlags[g_SelectedTextFlag].size = m_SavedSize;
    g_SelectedTextFlag = 0;
    m_Picked = 0;
    RestoreMovedFlag();
    RedrawMainViewFull();
}

void CTextFlg::OnReadFile()
{
    RestoreMovedFlag();
    g_SelectedTextFlag = 0;
    m_Picked = 0;
    int32_t append = 0;
    if (g_TextFlagCount > 0) {
        append = AfxMessageBox(LoadStringOrEmpty(IDS_ASK_APPEND), MB_YESNO | MB_ICONQUESTION) == IDYES ? 1 : 0;
        // A file read in place of unsaved flags asks about them first; a save not made keeps them.
        if (!append && !AskToSaveTextFlagTable(this)) return;
    }
    CString path;
    if (!AskOpenPath(IDS_TFG_FILTER, IDS_TFG_READ_TITLE, &path)) return;
    // A file that replaces the table starts from the small size it brings, or
    // else REPLACED_SMALL_SIZE; a file not read leaves the flags and sizes held.
    const int32_t smallSize = g_TextFlagSizes[1];
    const bool replaces = g_TextFlagCount > 0 && !append;
    if (replaces) g_TextFlagSizes[1] = REPLACED_SMALL_SIZE;
    if (!ReadTextFlagFile(path, append)) g_TextFlagSizes[1] = smallSize;
    RedrawMainViewFull();
}

bool CTextFlg::SaveTable()
{
    RestoreMovedFlag();
    g_SelectedTextFlag = 0;
    m_Picked = 0;
    return SaveTextFlagTable();
}

void CTextFlg::OnSaveFile() { SaveTable(); }

void CTextFlg::OnBrowseLink()
{
    const std::string dataFolder = FolderOf(g_DataFilePath);
    CKEZFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, LINK_FILTER, this);
    dlg.m_ofn.lpstrTitle = "Link Files";
    if (!dataFolder.empty()) dlg.m_ofn.lpstrInitialDir = dataFolder.c_str();
    if (dlg.DoModal() != IDOK) return;
    const CString chosen = dlg.GetPathName();
    if (MbcsCompareNoCase(FolderOf(chosen).c_str(), dataFolder.c_str()) != 0) {
        AfxMessageBox(LoadStringOrEmpty(IDS_LINK_FOLDER), MB_OK | MB_ICONERROR);
        return;
    }
    char name[_MAX_FNAME] = {}, ext[_MAX_EXT] = {};
    _splitpath(chosen, nullptr, nullptr, name, ext);
    SetDlgItemText(IDC_LINK, (std::string(name) + ext).c_str());
}

void CTextFlg::OnColorRadio(UINT id)
{
    for (int i = 0; i < TEXT_FLAG_COLORS; ++i)
        if (static_cast<int>(id) == IDC_COLOR_RADIOS[i]) m_Color = i + 1;
}

void CTextFlg::OnSizeClass()
{
    m_SizeClass = std::clamp(m_SizeCombo.GetCurSel() + 1, 1, TEXT_FLAG_SIZE_CLASSES);
    if (ValidFlag(g_SelectedTextFlag)) g_TextFlags[g_SelectedTextFlag].size = m_SizeClass;
    ShowSizePixels();
    Redraw();
}

void CTextFlg::OnEditLeft(UINT id)
{
    const std::string text = ItemText(this, static_cast<int>(id));
    // Text with characters the program's text lacks stays as typed, for the
    // registration to refuse (a text set anew would count as the user's).
    const bool held = EditTextHeld(GetDlgItem(static_cast<int>(id))->m_hWnd);
    switch (id) {
    case IDC_LABEL:
        if (held) SetDlgItemText(IDC_LABEL, Trimmed(text, false).c_str());
        break;
    case IDC_LINK:
        if (held) SetDlgItemText(IDC_LINK, Trimmed(text, true).c_str());
        break;
    case IDC_X:
    case IDC_Y:
    case IDC_Z: {
        // A number typed is kept as typed and shown to millimetres; a text
        // that is no number stays as typed, for the registration to refuse.
        double& v = id == IDC_X ? m_X : id == IDC_Y ? m_Y : m_Z;
        if (m_Shown.Changed(this, static_cast<int>(id)) && ReadTypedNumber(text.c_str(), &v))
            m_Shown.Show(this, static_cast<int>(id), POSITION_FORMAT, v);
        break;
    }
    case IDC_LEADER: {
        int32_t leader = 0;
        const eNumberFault fault = ReadIntegerField(text.data(), text.data() + text.size(), INT32_MIN, INT32_MAX, &leader);
        if (fault != NUMBER_OK && fault != NUMBER_EMPTY) break;
        m_Leader = leader;
        SetIntText(this, IDC_LEADER, "%d", m_Leader);
        break;
    }
    case IDC_SIZE_PIXELS: {
        // An empty edit shows the size held again; a text that is no whole number is refused.
        int32_t typed = 0;
        if (Trimmed(text, true).empty()) {
            ShowSizePixels();
            break;
        }
        if (!TakeTypedInteger(this, IDC_SIZE_PIXELS, INT32_MIN, INT32_MAX, &typed)) break;
        const int32_t px = std::clamp(typed, TEXT_FLAG_MIN_HEIGHT, TEXT_FLAG_MAX_HEIGHT);
        g_TextFlagSizes[std::clamp(m_SizeCombo.GetCurSel() + 1, 1, TEXT_FLAG_SIZE_CLASSES)] = px;
        ShowSizePixels();
        Redraw();
        break;
    }
    case IDC_ALL_LEADERS: {
        if (text.find_first_of("0123456789") == std::string::npos) {
            SetDlgItemText(IDC_ALL_LEADERS, "");
            break;
        }
        int32_t leader = 0;
        if (!TakeTypedInteger(this, IDC_ALL_LEADERS, INT32_MIN, INT32_MAX, &leader)) break;   // all flags as they were
        SetIntText(this, IDC_ALL_LEADERS, "%d", leader);
        for (int32_t i = 1; i <= g_TextFlagCount && i <= TEXT_FLAG_LIMIT; ++i) {
            if (g_TextFlags[i].leader != leader) g_TextFlagsModified = true;
            g_TextFlags[i].leader = leader;
        }
        // The redraw waits for the button that moved the focus to come up.
        for (int poll = 0; poll < LEADER_WAIT_POLLS && (GetAsyncKeyState(VK_LBUTTON) & 0x8000); ++poll)
            Sleep(LEADER_WAIT_MS);
        Redraw();
        break;
    }
    default: break;
    }
}

// ---- Swatches, paint, close ------------------------------------------------------------------

void CTextFlg::OnPaint()
{
    CPaintScope paint(this);
    CDC* dc = paint.Dc();
    if (!dc) return;
    for (int i = 0; i < TEXT_FLAG_COLORS; ++i) m_Swatches.Fill(dc, i, SwapRedBlue(PaletteBgr(PAL_TEXT_FLAG + i)));
}

void CTextFlg::OnLButtonUp(UINT flags, CPoint point)
{
    CDialogEx::OnLButtonUp(flags, point);
    const int hit = m_Swatches.HitTest(point);
    if (hit < 0) return;
    COLORREF color = SwapRedBlue(PaletteBgr(PAL_TEXT_FLAG + hit));
    if (ChooseSwatchColor(this, &color)) {
        SetPaletteBgr(PAL_TEXT_FLAG + hit, SwapRedBlue(color));
        Invalidate(FALSE);
    }
    RedrawMainViewFull();
}

void CTextFlg::OnClose()
{
    if (m_MovedFlag || g_SelectedTextFlag) RedrawMainViewFull();
    RestoreMovedFlag();
    g_SelectedTextFlag = 0;
    g_EditOp = 0;
    DestroyWindow();
}

void CTextFlg::OnOK() { OnClose(); }

void CTextFlg::OnCancel() { OnClose(); }

void CTextFlg::PostNcDestroy()
{
    if (g_TextFlagDlg == this) g_TextFlagDlg = nullptr;
    AskToSaveTextFlagTable(this);
    g_EditOp = 0;
    g_SelectedTextFlag = 0;
    HideAlphaMessage();
    if (CEventModeParent* modes = MainModeHolder(); modes && modes->HasMode(MODE_TEXT_FLG))
        modes->RemoveMode(MODE_TEXT_FLG);
    delete this;
}
