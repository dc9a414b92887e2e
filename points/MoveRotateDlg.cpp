/*
 * Runs the move, turn and tilt tool's window, its mouse handling in the main view and the drawing
 * of its preview. Typed values, wheel notches and finished drags collect as a pending step in
 * m_State, while a drag still under way is kept apart in m_DragMove and m_DragRot and is folded in
 * on release. The preview and the edits show the sum of both; the point records take the pending
 * step when it is confirmed. After a change of state the handlers refill the window through
 * UpdateControls, mostly followed by a redraw of the main view. Code that works on screen
 * positions needs SetupViewProjection to have run first.
 */
#include "points/MoveRotateDlg.h"

#include "app/DataSetGuard.h"
#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/Report.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/UndoHistory.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "points/BlockDeleteDlg.h"
#include "render/DataExtents.h"
#include "render/ColorTable.h"
#include "render/LayerDraw.h"
#include "render/Picking.h"
#include "render/RenderTarget.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"
#include "app/ViewRequests.h"
#include "ui/DlgNumbers.h"
#include "ui/FileDialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int MODE_MOVE_ROTATE_ID = 53;
constexpr int IDC_BASE_INDEX = 1880, IDC_REGISTER = 1086, IDC_BASE_X = 1324, IDC_BASE_Y = 1325, IDC_BASE_Z = 1326;
constexpr int IDC_OFFSET = 1633, IDC_ABSOLUTE = 1636, IDC_MOVE_X = 1314, IDC_MOVE_Y = 1320, IDC_MOVE_Z = 1321;
constexpr int IDC_MOVE_MOUSE = 1076, IDC_ANGLE = 1322, IDC_TURN_MOUSE = 1085, IDC_TILT_DIR = 1315;
constexpr int IDC_TILT = 1316, IDC_CONFIRM = 1053, IDC_CANCEL_ALL = 1056, IDC_UNDO = 1048, IDC_SAVE = 1054;
constexpr int32_t PICK_RADIUS2 = 4800;
constexpr double PI = 3.14159265358979323846;
constexpr double DEG = PI / 180.0;
// Compared with the square of the turn, so the limit on the turn itself is 1e-6 degrees.
constexpr double TURN_EPS2 = 1e-12;
constexpr double TILT_EPS = 1e-8;
// The tilt handle stands at 0.9 of the direction handle's distance from the base, so the two do
// not coincide when the tilt is 0.
constexpr double TILT_HANDLE_SHARE = 0.9;
// Tangent of a reference slope: its height on the screen tells a tilt drag how many pixels a known
// slope takes up.
constexpr double SLOPE_REF = 0.1;
constexpr int PREVIEW_COLOUR_ENTRY = 23;
constexpr UINT IDS_RND_FILTER = 5401;
constexpr UINT IDS_RND_SAVE_TITLE = 5403;
constexpr UINT IDS_WRITE_FAILED = 5340;
// The edits whose loss of focus is read by OnEditLeft and whose values the wheel steps; another id
// is passed over by both.
constexpr int EDIT_IDS[6] = {IDC_MOVE_X, IDC_MOVE_Y, IDC_MOVE_Z, IDC_ANGLE, IDC_TILT_DIR, IDC_TILT};
const char* const NUMBER_FORMAT = " %.4f";
const char* const ANGLE_FORMAT = " %.1f";
const char* const CONFIRM_STEP_NAME = "確定";

// The low 32 bits hold x and the high 32 bits y, each signed: a low half of 0xFFFFFFFB gives x =
// -5, as happens when a drag leaves the view to the left.
POINT Unpack(int64_t p) { return {static_cast<int32_t>(p & 0xFFFFFFFF), static_cast<int32_t>(p >> 32)}; }

bool IsEdit(int id) { return std::find(std::begin(EDIT_IDS), std::end(EDIT_IDS), id) != std::end(EDIT_IDS); }

// Where Enter sends the focus on from an edit (0: as Tab does).
int EnterTarget(int id)
{
    switch (id) {
    case IDC_TILT: return IDC_MOVE_X;
    case IDC_MOVE_Z: return IDC_ANGLE;
    case IDC_ANGLE: return IDC_TILT_DIR;
    default: return 0;
    }
}

// ProjectPoint reports success as 0; the callers use *out just when this returns true.
bool Visible(const double* world, POINT* out)
{
    return ProjectPoint(&g_ViewProj, world, out) == 0;
}

// The linear part that turns a point from the confirmed orientation into the
// pending one, (E, U, N) components.
void PendingTurn(const stMoveRotate& s, double extraRot, double* t)
{
    // The turn adds to the confirmed one, but tilt and direction are absolute and replace the
    // confirmed ones. With 30 degrees turned, 10 pending and 5 in the drag the target turn is 45;
    // with a tilt of 5 confirmed and 8 entered the target tilt is 8, not 13.
    RelativeTurn(s.totalRot, s.totalTilt, s.totalTiltDir, s.totalRot + s.rotAngle + extraRot, s.tiltAngle,
                 s.tiltDirection, t);
}

// The pending step applied to point i: turned about the base by t, then
// moved; a point without a height keeps its Z placeholder, as the step does.
struct PendingStep {
    // Row by row in (E, U, N) order, while move and the base are in (X, Y, Z) order; Apply
    // therefore takes X from the last row, Y from the first and Z from the middle one.
    double t[9];
    double move[3];
    // Borrowed, not owned: the state must outlive the step.
    const stMoveRotate* state;
    void Apply(int32_t i, double* w) const
    {
        const stRndPoint& p = g_RndPoints[i];
        const double* base = state->base;
        bool noHeight = false;
        // Even a point without a height needs one here, because under a tilt the height difference
        // u also shifts the point in plan.
        const double z = TurningHeight(*state, i, &noHeight);
        const double e = p.Y - base[1], u = z - base[2], n = p.X - base[0];
        w[0] = base[0] + t[6] * e + t[7] * u + t[8] * n + move[0];
        w[1] = base[1] + t[0] * e + t[1] * u + t[2] * n + move[1];
        w[2] = noHeight ? p.Z : base[2] + t[3] * e + t[4] * u + t[5] * n + move[2];
    }
};

// The preview of the pending step in the view's picture, before it is shown:
// the moving points as dots of the point size where they would go, or with
// the points hidden the TIN lines between two moving points.
void DrawPreviewIntoTarget(CMoveRotate* dlg)
{
    stMoveRotate& s = dlg->m_State;
    if (!dlg->Pending()) return;
    // Without a pixel buffer nothing is drawn, but the moving set is still marked and the preview
    // still noted in the state.
    const bool picture = g_RenderTarget.pixels != nullptr;
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    PendingStep step{};
    PendingTurn(s, dlg->m_DragRot, step.t);
    step.move[0] = s.moveOffset[0] + dlg->m_DragMove[0];
    step.move[1] = s.moveOffset[1] + dlg->m_DragMove[1];
    // In the plan view a height offset alone does not count as pending, and here it is left out of
    // the drawing as well.
    step.move[2] = g_View3D ? s.moveOffset[2] + dlg->m_DragMove[2] : 0;
    step.state = &s;
    const uint32_t colour = g_DisplayPixelColors[PREVIEW_COLOUR_ENTRY];
    double w[3], v[3];
    if (g_ShowRnd) {
        s.previewState = 0;
        MarkMovingSet(s);
        for (int32_t i = 1; i <= g_RndCount; ++i) {
            const stRndPoint& p = g_RndPoints[i];
            // MarkMovingSet has just run, so a missing mark means the point stays behind and gets
            // no dot.
            if (!picture || !(p.state & RND_STATE_MOVE_MARK)) continue;
            step.Apply(i, w);
            int x, y, size;
            if (ProjectWorldPoint(&g_ViewProj, w[0], w[1], w[2], &x, &y, &size))
                PutTargetPoint(&g_RenderTarget, x, y, colour, g_RndDotSize);
        }
    } else if (g_ShowTri && g_TriLines) {
        for (int32_t i = 1; i <= g_TriLineCount; ++i) {
            const stTriLine& l = g_TriLines[i];
            // A negative end names a random point by its negated number: start -7 and end -12 join
            // points 7 and 12. Other lines are skipped, and so are numbers above g_RndCount, which
            // would index past the points in use.
            if (l.start >= 0 || l.end >= 0 || -l.start > g_RndCount || -l.end > g_RndCount) continue;
            g_RndPoints[-l.start].state |= RND_STATE_MOVE_MARK;
            g_RndPoints[-l.end].state |= RND_STATE_MOVE_MARK;
            if (!picture) continue;
            step.Apply(-l.start, w);
            step.Apply(-l.end, v);
            DrawWorldSegment(&g_ViewProj, w[0], w[1], w[2], v[0], v[1], v[2], colour);
        }
    }
    // Tells a later confirm that a preview came before it, which decides whether
    // SaveMoveRotatePoints writes the moving set or every point.
    s.previewState = PREVIEW_DRAWN;
}

// Draws the cross twice, wide in the colour and then thin in white, which leaves a coloured rim
// around a white core. LineTo leaves out its end pixel, so running from -5 to +6 makes arms of
// equal length.
void Cross(CDC* dc, POINT at, COLORREF colour)
{
    CPen wide(PS_SOLID, 3, colour), thin(PS_SOLID, 1, RGB(255, 255, 255));
    CPen* old = dc->SelectObject(&wide);
    for (CPen* pen : {&wide, &thin}) {
        dc->SelectObject(pen);
        dc->MoveTo(at.x - 5, at.y);
        dc->LineTo(at.x + 6, at.y);
        dc->MoveTo(at.x, at.y - 5);
        dc->LineTo(at.x, at.y + 6);
    }
    // The pens are destroyed on return and must not be selected in the device context by then.
    dc->SelectObject(old);
}

// The right and bottom edges are exclusive, so a half of 3 fills a square of 6 by 6 pixels.
void Knob(CDC* dc, POINT at, int half, COLORREF colour)
{
    CRect r(at.x - half, at.y - half, at.x + half, at.y + half);
    dc->FillSolidRect(&r, colour);
}

} // namespace

// Null while no such window exists; the constructor sets the pointer, and the destructor and
// PostNcDestroy clear it.
CMoveRotate* MoveRotateWindow() { return static_cast<CMoveRotate*>(g_MoveRotateDlg); }

// Valid for the plan view, and reads the screen centre from g_ViewProj, so the projection must be
// set up before. X grows up the screen and Y to the right: at a scale of 2, a pixel 20 above the
// centre lies 10 units further in X. A scale of 0 or less counts as 1.
void ScreenToPlan(int x, int y, double* X, double* Y)
{
    const double scale = g_ViewScale > 0 ? g_ViewScale : 1.0;
    *X = (g_ViewProj.screenCenterY - y) / scale + g_ViewCenterX;
    *Y = (x - g_ViewProj.screenCenterX) / scale + g_ViewCenterY;
}

// The ranges of a single id are there because ON_CONTROL_RANGE hands the control's id to the
// handler, which lets one handler serve several buttons.
BEGIN_MESSAGE_MAP(CMoveRotate, CDialogEx)
    ON_BN_CLICKED(IDC_CONFIRM, OnConfirm)
    ON_BN_CLICKED(IDC_UNDO, OnUndo)
    ON_BN_CLICKED(IDC_CANCEL_ALL, OnCancelAll)
    ON_BN_CLICKED(IDC_SAVE, OnSave)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_OFFSET, IDC_OFFSET, OnInputKind)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_ABSOLUTE, IDC_ABSOLUTE, OnInputKind)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_MOVE_MOUSE, IDC_MOVE_MOUSE, OnMouseModeSwitch)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_TURN_MOUSE, IDC_TURN_MOUSE, OnMouseModeSwitch)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_REGISTER, IDC_REGISTER, OnMouseModeSwitch)
    ON_WM_CLOSE()
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CMoveRotate::CMoveRotate() : CDialogEx(DLG_MOVE_ROTATE)
{
    // Set before Create, because OnInitDialog already runs inside that call and MoveRotateWindow
    // should find the window by then.
    g_MoveRotateDlg = this;
    Create(DLG_MOVE_ROTATE, nullptr);
}

CMoveRotate::~CMoveRotate()
{
    // Cleared just when it still names this object, so that the end of an old window does not
    // unregister a newer one.
    if (g_MoveRotateDlg == this) g_MoveRotateDlg = nullptr;
    if (CEventModeParent* modes = MainModeHolder())
        if (modes->HasMode(MODE_MOVE_ROTATE_ID)) modes->RemoveMode(MODE_MOVE_ROTATE_ID);
}

BOOL CMoveRotate::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    if (g_MainView && g_MainView->m_hWnd) {
        CRect client, mine;
        g_MainView->GetClientRect(&client);
        g_MainView->ClientToScreen(&client);
        GetWindowRect(&mine);
        // Places the window in the lower right corner of the main view's client area, in screen
        // coordinates.
        SetWindowPos(nullptr, client.right - mine.Width(), client.bottom - mine.Height(), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
    }
    UpdateControls();
    return TRUE;
}

// Last message of the window: takes the moving mark off the points, leaving their other state bits
// alone, and deletes the object. The dialog must therefore be created with new and not be deleted
// by its owner as well.
void CMoveRotate::PostNcDestroy()
{
    for (int32_t i = 1; g_RndPoints && i <= g_RndCount; ++i)
        g_RndPoints[i].state &= static_cast<uint8_t>(~RND_STATE_MOVE_MARK);
    if (g_MoveRotateDlg == this) g_MoveRotateDlg = nullptr;
    delete this;
}

void CMoveRotate::OnOK()
{
    RedrawMainViewFull();
    DestroyWindow();
}

void CMoveRotate::OnClose()
{
    // DestroyWindow ends in PostNcDestroy, which deletes this object, so no member may be used
    // after it. The redraw then finds no window and draws no preview.
    DestroyWindow();
    RedrawMainViewFull();
}

BOOL CMoveRotate::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN) {
        // Each key press resets both flags, so they tell OnEditLeft whether the key that made the
        // focus leave was Enter or Esc.
        m_EnterPressed = m_EscPressed = 0;
        if (msg->wParam == VK_RETURN) {
            m_EnterPressed = 1;
            const int from = ::GetDlgCtrlID(::GetFocus());
            if (const int to = IsEdit(from) ? EnterTarget(from) : 0) {
                // Moving the focus sends EN_KILLFOCUS at once, so the edit is read while
                // m_EnterPressed is still 1.
                GetDlgItem(to)->SetFocus();
                return TRUE;
            }
            // Passed on as Tab, Enter moves to the next control instead of pressing the dialog's
            // default button.
            msg->wParam = VK_TAB;
        } else if (msg->wParam == VK_ESCAPE) {
            m_EscPressed = 1;   // the field left keeps its value; then the window closes
            // Takes the focus off the edit while m_EscPressed is set, so that OnEditLeft returns
            // before reading the text.
            SetFocus();
        }
    }
    return CDialogEx::PreTranslateMessage(msg);
}

BOOL CMoveRotate::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    // Leaving one of the six edits is handled here for all of them and goes no further; other
    // commands reach the message map through the base class.
    if (HIWORD(wParam) == EN_KILLFOCUS && IsEdit(id)) {
        OnEditLeft(id);
        return TRUE;
    }
    return CDialogEx::OnCommand(wParam, lParam);
}

double CMoveRotate::Number(int id) const { return DlgItemNumber(this, id); }

// Writing through m_Shown is what lets OnEditLeft tell a text the user changed from the rounded
// one shown.
void CMoveRotate::ShowNumber(int id, double v, const char* format) { m_Shown.Show(this, id, format, v); }

// A field left as shown (rounded: the angle to 0.1 degree, X and Y as the
// moved base to four decimals) keeps the turn, an unconfirmed mouse turn
// with it, and the move; only a changed text is read.
void CMoveRotate::OnEditLeft(int id)
{
    if (m_EscPressed || !m_Shown.Changed(this, id)) return;
    const double v = Number(id);
    // A value that reads as 0 counts just when Enter confirmed it; left by Tab or a click, the
    // edit gets the number from the state back.
    if (v == 0 && !m_EnterPressed) {
        UpdateControls();
        return;
    }
    stMoveRotate& s = m_State;
    switch (id) {
    // The state holds offsets whichever way they are entered: with the base at X 1000, an absolute
    // entry of 1012.5 becomes an offset of 12.5.
    case IDC_MOVE_X: s.moveOffset[0] = v - (m_AbsoluteInput ? s.base[0] : 0); break;
    case IDC_MOVE_Y: s.moveOffset[1] = v - (m_AbsoluteInput ? s.base[1] : 0); break;
    case IDC_MOVE_Z: s.moveOffset[2] = v - (m_AbsoluteInput ? s.base[2] : 0); break;
    case IDC_ANGLE:
        s.rotAngle = ReduceAngle360(v);
        // The number shown already contained the drag's turn, so keeping it would add it a second
        // time.
        m_DragRot = 0;
        break;
    case IDC_TILT_DIR: s.tiltDirection = ReduceAngle360(v); break;
    case IDC_TILT: s.tiltAngle = ClampTilt(v); break;
    default: return;
    }
    UpdateControls();
    RedrawMainViewFull();
}

// A notch adds or takes 1 from the value of the edit with the focus; with
// none the view gets the wheel.
BOOL CMoveRotate::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    const int id = ::GetDlgCtrlID(::GetFocus());
    // The focused control must also be a direct child of this dialog, since another window may
    // have a control with the same id.
    if (!IsEdit(id) || ::GetParent(::GetFocus()) != m_hWnd) {
        PassWheelToMainView(flags, delta, point);
        return TRUE;
    }
    // The size of the delta is ignored: each wheel message counts as one step. Directions and
    // turns wrap, 359.5 going to 0.5, while a tilt stops at 180.
    const double step = delta > 0 ? 1.0 : delta < 0 ? -1.0 : 0.0;
    stMoveRotate& s = m_State;
    switch (id) {
    case IDC_MOVE_X: s.moveOffset[0] += step; break;
    case IDC_MOVE_Y: s.moveOffset[1] += step; break;
    case IDC_MOVE_Z: s.moveOffset[2] += step; break;
    case IDC_ANGLE: s.rotAngle = ReduceAngle360(s.rotAngle + step); break;
    case IDC_TILT_DIR: s.tiltDirection = ReduceAngle360(s.tiltDirection + step); break;
    default: s.tiltAngle = ClampTilt(s.tiltAngle + step); break;
    }
    UpdateControls();
    RedrawMainViewFull();
    return TRUE;
}

void CMoveRotate::OnInputKind(UINT id)
{
    // Changes how the move is shown and read, not the move itself; UpdateControls falls back to
    // offsets while no base is registered.
    m_AbsoluteInput = id == IDC_ABSOLUTE ? 1 : 0;
    UpdateControls();
    SetFocus();
}

void CMoveRotate::OnMouseModeSwitch(UINT id)
{
    const int mode = id == IDC_REGISTER ? MOVE_MOUSE_REGISTER : id == IDC_MOVE_MOUSE ? MOVE_MOUSE_MOVE : MOVE_MOUSE_TURN;
    // One variable holds the mode, so switching one button on switches the others off, and
    // releasing the active button leaves no mode. UpdateControls then brings the check marks in
    // line.
    m_MouseMode = IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED ? mode : MOVE_MOUSE_NONE;
    UpdateControls();
    if (g_MainView && g_MainView->m_hWnd) g_MainView->SetFocus();
}

// Where the base goes with the pending move and the drag, as the centre of a mouse turn and the
// place of the second cross. The height offset is left out.
void CMoveRotate::MovedBase(double* out) const
{
    out[0] = m_State.base[0] + m_State.moveOffset[0] + m_DragMove[0];
    out[1] = m_State.base[1] + m_State.moveOffset[1] + m_DragMove[1];
    out[2] = m_State.base[2];
}

void CMoveRotate::UpdateControls()
{
    const stMoveRotate& s = m_State;
    const bool hasBase = s.baseIndex != 0;
    CheckDlgButton(IDC_REGISTER, m_MouseMode == MOVE_MOUSE_REGISTER ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_MOVE_MOUSE, m_MouseMode == MOVE_MOUSE_MOVE ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_TURN_MOUSE, m_MouseMode == MOVE_MOUSE_TURN ? BST_CHECKED : BST_UNCHECKED);
    // An absolute position is reckoned from the base, so without one the input goes back to
    // offsets.
    if (!hasBase) m_AbsoluteInput = 0;
    for (int id : {IDC_TURN_MOUSE, IDC_ANGLE, IDC_ABSOLUTE}) GetDlgItem(id)->EnableWindow(hasBase);
    CheckDlgButton(IDC_OFFSET, m_AbsoluteInput ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(IDC_ABSOLUTE, m_AbsoluteInput ? BST_CHECKED : BST_UNCHECKED);
    char text[32];
    // Above 0 the index is a point number, MOVE_BASE_FREE stands for a free position, and 0 shows
    // as dashes.
    if (s.baseIndex > 0) std::snprintf(text, sizeof(text), "%d", s.baseIndex);
    else std::snprintf(text, sizeof(text), "%s", s.baseIndex == MOVE_BASE_FREE ? "free" : "---");
    SetDlgItemText(IDC_BASE_INDEX, text);
    ShowNumber(IDC_BASE_X, s.base[0], NUMBER_FORMAT);
    ShowNumber(IDC_BASE_Y, s.base[1], NUMBER_FORMAT);
    ShowNumber(IDC_BASE_Z, s.base[2], NUMBER_FORMAT);
    const int moveIds[3] = {IDC_MOVE_X, IDC_MOVE_Y, IDC_MOVE_Z};
    for (int k = 0; k < 3; ++k)
        ShowNumber(moveIds[k], s.moveOffset[k] + m_DragMove[k] + (m_AbsoluteInput ? s.base[k] : 0), NUMBER_FORMAT);
    ShowNumber(IDC_ANGLE, ReduceAngle360(s.rotAngle + m_DragRot), ANGLE_FORMAT);
    ShowNumber(IDC_TILT_DIR, ReduceAngle360(s.tiltDirection), ANGLE_FORMAT);
    ShowNumber(IDC_TILT, ClampTilt(s.tiltAngle), ANGLE_FORMAT);
    GetDlgItem(IDC_CANCEL_ALL)->EnableWindow(s.stepState != MOVE_STEP_NONE);
}

// A registered base point whose data other commands changed may now name
// another point by its number: the registration goes and the user is told.
bool CMoveRotate::DropChangedBase()
{
    if (!ForgetChangedBase(m_State)) return false;
    ReportMessage("基準点の登録後にデータが変更されたため、基準点の登録を取り消しました。もう一度登録してください。",
                  MB_ICONEXCLAMATION);
    UpdateControls();
    RedrawMainViewFull();
    return true;
}

void CMoveRotate::OnConfirm()
{
    // Without its base the step would no longer turn about the point the user chose, so nothing is
    // confirmed and the pending values stay.
    if (DropChangedBase()) return;
    ConfirmMoveRotate(m_State, g_DataCenterX, g_DataCenterY);
    // ConfirmMoveRotate gets m_State alone, so a drag not yet released is not part of the step; it
    // is dropped here.
    std::fill(m_DragMove, m_DragMove + 3, 0.0);
    m_DragRot = 0;
    UpdateControls();
    RedrawMainViewFull();
}

// 戻す and 全取消 after other commands changed the data would move other
// records: the steps go, the points stay, and the user is told.
void CMoveRotate::RefuseSteps()
{
    DropMoveRotateSteps(m_State);
    ReportStepRefused(CONFIRM_STEP_NAME);
}

void CMoveRotate::OnUndo()
{
    // The result is not needed: losing the base does not stop the undo, which checks for itself
    // whether the data changed.
    DropChangedBase();
    if (!UndoMoveRotate(m_State)) RefuseSteps();
    m_DragRot = 0;
    UpdateControls();
    RedrawMainViewFull();
}

void CMoveRotate::OnCancelAll()
{
    DropChangedBase();
    if (!CancelAllMoveRotate(m_State)) RefuseSteps();
    std::fill(m_DragMove, m_DragMove + 3, 0.0);
    m_DragRot = 0;
    UpdateControls();
    RedrawMainViewFull();
}

void CMoveRotate::OnSave()
{
    CString path;
    // A cancelled file dialog ends the save before the second question is asked.
    if (!AskSavePath("RND", IDS_RND_FILTER, IDS_RND_SAVE_TITLE, &path) || !MayWriteOverDataSet(path)) return;
    const bool written = SaveMoveRotatePoints(m_State, path) >= 0;
    // Called after a failed write too, with the outcome, before the user is told.
    EndDataSetWrite(path, written);
    if (!written) AfxMessageBox(IDS_WRITE_FAILED, MB_ICONERROR);
}

bool CMoveRotate::Pending() const
{
    const stMoveRotate& s = m_State;
    const bool moved = s.moveOffset[0] + m_DragMove[0] != 0 || s.moveOffset[1] + m_DragMove[1] != 0 ||
                       (g_View3D && s.moveOffset[2] + m_DragMove[2] != 0);
    const double turn = s.rotAngle + m_DragRot;
    // The tilt is absolute, so it is pending when it differs from the confirmed one. The direction
    // matters just when there is a tilt now or was one before: with both tilts 0, a direction of
    // 90 against 0 turns nothing, while going back from 5 to 0 does.
    const bool turned = turn * turn > TURN_EPS2 ||
                        ((s.tiltAngle != 0 || s.totalTilt != 0) &&
                         (std::fabs(s.tiltAngle - s.totalTilt) > TILT_EPS ||
                          std::fabs(s.tiltDirection - s.totalTiltDir) > TILT_EPS));
    return moved || turned;
}

bool CMoveRotate::HandlePositions(POINT* base, POINT* direction) const
{
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    if (!Visible(m_State.base, base)) return false;
    // Dividing the span by the view scale keeps the handle at the same distance on the screen at
    // each zoom. Direction 0 points along X and 90 along Y.
    const double c = MOVE_HANDLE_SPAN / (g_ViewScale > 0 ? g_ViewScale : 1.0), d = m_State.tiltDirection * DEG;
    const double end[3] = {m_State.base[0] + c * std::cos(d), m_State.base[1] + c * std::sin(d), m_State.base[2]};
    return Visible(end, direction);
}

// The foot lies on the base's level, the handle above or below it by the tangent of the tilt, and
// slopeRef where a slope of 0.1 would put it. At 45 degrees the handle is as high above the foot
// as the foot is far from the base. From 90 degrees on the tangent no longer describes the tilt,
// so there is no handle.
bool CMoveRotate::TiltPositions(POINT* handle, POINT* foot, POINT* slopeRef) const
{
    if (std::fabs(m_State.tiltAngle) >= 90.0) return false;
    const double c = MOVE_HANDLE_SPAN / (g_ViewScale > 0 ? g_ViewScale : 1.0), d = m_State.tiltDirection * DEG;
    const double f[3] = {m_State.base[0] + TILT_HANDLE_SHARE * c * std::cos(d),
                         m_State.base[1] + TILT_HANDLE_SHARE * c * std::sin(d), m_State.base[2]};
    const double h[3] = {f[0], f[1], f[2] + TILT_HANDLE_SHARE * c * std::tan(m_State.tiltAngle * DEG)};
    const double r[3] = {f[0], f[1], f[2] + TILT_HANDLE_SHARE * c * SLOPE_REF};
    return Visible(f, foot) && Visible(h, handle) && Visible(r, slopeRef);
}

// ---- The view's mouse ------------------------------------------------------------------------

namespace {

// The bearing in degrees of a screen offset (dx right, dy up) in the 3D view:
// the offset is stretched back to the ground plane by the view's elevation and
// turned by its azimuth. A view looking level would divide by zero: it is held
// just off level.
double GroundBearing3D(int dx, int dy)
{
    double s = std::sin(-g_ViewElevation);
    if (std::fabs(s) < 1e-6) s = s < 0 ? -1e-6 : 1e-6;
    // The view angles are in radians and the result in degrees, counterclockwise from the screen's
    // right and not reduced; the callers take it from 90 to get a clockwise direction.
    return (std::atan2(dy / s, dx) + g_ViewAzimuth) / DEG;
}

bool Near(POINT a, POINT b) { return std::abs(a.x - b.x) < MOVE_HANDLE_PIXELS && std::abs(a.y - b.y) < MOVE_HANDLE_PIXELS; }

void TakeBase(CMoveRotate* dlg, int32_t index, const double* xyz)
{
    stMoveRotate& s = dlg->m_State;
    s.baseIndex = index;
    // Taken together with the index, so that ForgetChangedBase can later tell whether the number
    // still names the same record.
    s.basePrint = DocumentDataPrint();
    std::copy(xyz, xyz + 3, s.base);
    // Registering is done once per switch of the button: the next click does not move the base
    // again.
    dlg->m_MouseMode = MOVE_MOUSE_NONE;
    dlg->UpdateControls();
    RedrawMainViewFull();
}

} // namespace

int32_t OnMoveRotateMouse(UINT message, UINT flags, int64_t packed)
{
    CMoveRotate* dlg = MoveRotateWindow();
    // With Ctrl or Alt held the tool leaves the mouse message alone and returns 0.
    if (!dlg || (flags & MK_CONTROL) || GetAsyncKeyState(VK_MENU) < 0) return 0;
    stMoveRotate& s = dlg->m_State;
    const POINT point = Unpack(packed);
    // On release the flags no longer contain MK_LBUTTON, so the message itself has to count as
    // held for the operation to be finished.
    const bool held = (flags & MK_LBUTTON) != 0 || message == WM_LBUTTONUP;
    int op = held ? dlg->m_MouseMode : MOVE_MOUSE_NONE;
    if ((flags & MK_SHIFT) && held) op = MOVE_MOUSE_TURN;
    // Registering comes last and wins over Shift, which in this mode rounds a free position
    // instead of turning.
    if (dlg->m_MouseMode == MOVE_MOUSE_REGISTER) op = MOVE_MOUSE_REGISTER;
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    switch (message) {
    case WM_LBUTTONDOWN: {
        dlg->m_HandleDrag = 0;
        dlg->m_HandleAngleOffset = 0;
        POINT base, handle, tilt, foot, ref;
        if (s.baseIndex != 0 && dlg->HandlePositions(&base, &handle)) {
            if (Near(handle, point)) dlg->m_HandleDrag = 1;
            if (g_View3D && (handle.x != base.x || handle.y != base.y))
                dlg->m_HandleAngleOffset = 90.0 - GroundBearing3D(handle.x - base.x, base.y - handle.y) - s.tiltDirection;
            // Tested last, so the tilt handle wins where both handles are within reach.
            if (g_View3D && dlg->TiltPositions(&tilt, &foot, &ref) && Near(tilt, point)) dlg->m_HandleDrag = 2;
        }
        if (dlg->m_HandleDrag) RedrawMainViewFull();
        dlg->m_Press = point;
        ScreenToPlan(point.x, point.y, &dlg->m_PressPos[0], &dlg->m_PressPos[1]);
        std::fill(dlg->m_DragMove, dlg->m_DragMove + 3, 0.0);
        dlg->m_DragRot = 0;
        return 1;
    }
    case WM_MOUSEMOVE: {
        POINT base, handle;
        // The direction handle may leave the view during a drag; the drag goes on as long as the
        // base itself can be projected.
        const bool baseVisible = dlg->HandlePositions(&base, &handle) || Visible(s.base, &base);
        if (!(flags & MK_LBUTTON) || !baseVisible) dlg->m_HandleDrag = 0;
        if (dlg->m_HandleDrag == 1) {
            const int dx = point.x - base.x, dy = base.y - point.y;
            // On the base itself the cursor gives no direction, so the last one stays.
            if (dx == 0 && dy == 0) return 0;
            // In plan the screen angle runs counterclockwise from the right, so 90 minus it runs
            // clockwise from the top: a cursor straight right gives 90, one straight up 0.
            s.tiltDirection = ReduceAngle360(g_View3D ? 90.0 - GroundBearing3D(dx, dy) - dlg->m_HandleAngleOffset
                                                      : 90.0 - std::atan2(dy, dx) / DEG);
            dlg->UpdateControls();
            RedrawMainViewFull();
            return 0;
        }
        if (dlg->m_HandleDrag == 2) {
            POINT tilt, foot, ref;
            if (!dlg->TiltPositions(&tilt, &foot, &ref)) return 0;
            // The cursor's height over the foot is measured against that of the 0.1 slope: with
            // the reference 20 pixels up and the cursor 100 up the tangent is about 0.5, a tilt of
            // about 26.6 degrees. The 0.001 avoids a division by zero when foot and reference
            // share a pixel row.
            s.tiltAngle = std::atan((point.y - foot.y) * SLOPE_REF / (ref.y - foot.y + 0.001)) / DEG;
            dlg->UpdateControls();
            RedrawMainViewFull();
            return 0;
        }
        if (op == MOVE_MOUSE_MOVE && !g_View3D) {
            double X, Y;
            ScreenToPlan(point.x, point.y, &X, &Y);
            // Measured from the press each time, not added up from message to message, so rounding
            // does not build up.
            dlg->m_DragMove[0] = X - dlg->m_PressPos[0];
            dlg->m_DragMove[1] = Y - dlg->m_PressPos[1];
            dlg->m_DragMove[2] = 0;
            dlg->UpdateControls();
            RedrawMainViewFull();
        } else if (op == MOVE_MOUSE_TURN && s.baseIndex != 0) {
            // The press and the cursor seen from the moved base: plan
            // coordinates, or in 3D screen offsets (up, right).
            double moved[3], pn, pe, cn, ce;
            dlg->MovedBase(moved);
            if (g_View3D) {
                POINT at;
                if (!Visible(moved, &at)) return 0;
                pn = at.y - dlg->m_Press.y, pe = dlg->m_Press.x - at.x;
                cn = at.y - point.y, ce = point.x - at.x;
            } else {
                double X, Y;
                ScreenToPlan(point.x, point.y, &X, &Y);
                pn = dlg->m_PressPos[0] - moved[0], pe = dlg->m_PressPos[1] - moved[1];
                cn = X - moved[0], ce = Y - moved[1];
            }
            // A press or cursor exactly on the centre has no angle; the turn then stays as it was.
            if ((pn != 0 || pe != 0) && (cn != 0 || ce != 0)) {
                // The minus sign makes clockwise positive: from a press due north (90 degrees) to
                // a cursor due east (0) the turn is +90.
                dlg->m_DragRot = (std::atan2(cn, ce) - std::atan2(pn, pe)) * (-180.0 / PI);
                dlg->UpdateControls();
                RedrawMainViewFull();
            }
        }
        return 0;
    }
    case WM_LBUTTONUP: break;
    default: return 0;
    }
    // A handle drag has already changed the state while moving, so the release ends it without
    // running the mouse mode's operation.
    if (dlg->m_HandleDrag) {
        dlg->m_HandleDrag = 0;
        RedrawMainViewFull();
        return 0;
    }
    if (op == MOVE_MOUSE_REGISTER) {
        const int32_t p = PickNearestPoint(point.x, point.y, PICK_RADIUS2);
        if (p > 0) {
            // A point without a height keeps the base's height, as a free position does.
            bool noHeight = false;
            const double xyz[3] = {g_RndPoints[p].X, g_RndPoints[p].Y, TurningHeight(s, p, &noHeight)};
            TakeBase(dlg, p, xyz);
            return 1;
        }
        // In the 3D view a screen position does not fix a plan position, so a free base can be set
        // in plan alone.
        if (g_View3D) return 0;
        double xyz[3] = {0, 0, s.base[2]};
        ScreenToPlan(point.x, point.y, &xyz[0], &xyz[1]);
        if (flags & MK_SHIFT) {
            // Rounds to whole coordinates, halves upwards: 12.5 becomes 13 and -2.5 becomes -2.
            xyz[0] = std::floor(xyz[0] + 0.5);
            xyz[1] = std::floor(xyz[1] + 0.5);
        }
        TakeBase(dlg, MOVE_BASE_FREE, xyz);
        return 1;
    }
    if (op == MOVE_MOUSE_MOVE) {
        // The drag moves into the pending step and is cleared, so the sum shown stays the same and
        // no redraw is needed.
        for (int k = 0; k < 3; ++k) s.moveOffset[k] += dlg->m_DragMove[k];
        std::fill(dlg->m_DragMove, dlg->m_DragMove + 3, 0.0);
        dlg->UpdateControls();
    } else if (op == MOVE_MOUSE_TURN) {
        s.rotAngle += dlg->m_DragRot;
        dlg->m_DragRot = 0;
        dlg->UpdateControls();
    }
    return 0;
}

// ---- Preview and overlay ---------------------------------------------------------------------

void DrawMoveRotatePreview(CDC* dc)
{
    CMoveRotate* dlg = MoveRotateWindow();
    if (!dlg || !g_RndPoints) return;
    stMoveRotate& s = dlg->m_State;
    // Called in two ways: without a device context it draws the moved points into the render
    // target, with one it draws the base, handles and crosses over the picture.
    if (!dc) {
        DrawPreviewIntoTarget(dlg);
        return;
    }
    if (s.baseIndex == 0) return;
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    POINT base, handle;
    const bool handleVisible = dlg->HandlePositions(&base, &handle);
    // Projected again on its own, because HandlePositions also fails when just the handle cannot
    // be projected, and the base cross should still appear then.
    if (Visible(s.base, &base)) {
        Cross(dc, base, RGB(192, 96, 96));
        const double c = MOVE_HANDLE_SPAN / (g_ViewScale > 0 ? g_ViewScale : 1.0), d = s.tiltDirection * DEG;
        const double cd = std::cos(d), sd = std::sin(d);
        // The line through the base at right angles to the tilt direction, drawn as the axis of
        // the tilt.
        const double across1[3] = {s.base[0] - c * sd, s.base[1] + c * cd, s.base[2]};
        const double across2[3] = {s.base[0] + c * sd, s.base[1] - c * cd, s.base[2]};
        const double up[3] = {s.base[0], s.base[1], s.base[2] + c};
        const double foot[3] = {s.base[0] + TILT_HANDLE_SHARE * c * cd, s.base[1] + TILT_HANDLE_SHARE * c * sd,
                                s.base[2]};
        const double tip[3] = {foot[0], foot[1], foot[2] + TILT_HANDLE_SHARE * c * std::tan(s.tiltAngle * DEG)};
        CPen red(PS_SOLID, 1, RGB(255, 128, 128)), teal(PS_SOLID, 1, RGB(0, 192, 192));
        CPen* old = dc->SelectObject(&red);
        POINT a, b;
        if (Visible(across1, &a) && Visible(across2, &b)) {
            dc->MoveTo(a.x, a.y);
            dc->LineTo(b.x, b.y);
        }
        if (Visible(up, &a)) {
            dc->MoveTo(base.x, base.y);
            dc->LineTo(a.x, a.y);
        }
        if (handleVisible) {
            dc->MoveTo(base.x, base.y);
            dc->LineTo(handle.x, handle.y);
            // The larger, paler square goes underneath, so a grabbed handle shows a rim of one
            // pixel.
            if (dlg->m_HandleDrag == 1) Knob(dc, handle, 4, RGB(255, 192, 255));
            Knob(dc, handle, 3, RGB(255, 192, 0));
        }
        dc->SelectObject(&teal);
        POINT footAt, tipAt;
        if (std::fabs(s.tiltAngle) < 90.0 && Visible(tip, &tipAt) && Visible(foot, &footAt)) {
            dc->MoveTo(base.x, base.y);
            dc->LineTo(tipAt.x, tipAt.y);
            dc->LineTo(footAt.x, footAt.y);
            // In plan the tilt handle cannot be grabbed, so it gets no knob there.
            if (g_View3D) {
                if (dlg->m_HandleDrag == 2) Knob(dc, tipAt, 4, RGB(255, 192, 255));
                Knob(dc, tipAt, 3, RGB(255, 0, 0));
            }
        }
        // Both pens go out of scope at the end of this block, so the previous pen has to be back
        // by then.
        dc->SelectObject(old);
    }
    double moved[3];
    dlg->MovedBase(moved);
    POINT movedAt;
    // A second cross appears just when the base moves in plan; a pure height offset would put it
    // on the first.
    if ((moved[0] != s.base[0] || moved[1] != s.base[1]) && Visible(moved, &movedAt)) Cross(dc, movedAt, RGB(96, 192, 192));
}
