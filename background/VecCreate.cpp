// The vector creation window and mode 22; see VecCreate.h.

#include "background/VecCreate.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/PlaneGeometry.h"
#include "app/PointHeight.h"
#include "app/StartValues.h"
#include "app/UndoHistory.h"
#include "app/TerravaView.h"
#include "app/WindowHelpers.h"
#include "dxf/DxfLayers.h"
#include "dxf/DxfPanelEdits.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/PressMode.h"
#include "modes/ToolWindows.h"
#include "points/MoveRotateDlg.h"
#include "platform/res/Resources.h"
#include "render/DxfSnap.h"
#include "render/Picking.h"
#include "render/ViewProjection.h"
#include "sections/LineProfile.h"
#include "sections/QdnSection.h"
#include "tin/TinHeight.h"
#include "app/ViewRequests.h"
#include "ui/ColorSwatches.h"
#include "ui/TypedText.h"
#include "xml/MapCodeDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <set>

// These settings live outside the window and so outlast it. OnInitDialog brings the tool, hit
// mode, height source, division count and decimals back into range before a control or a table
// index uses them.
int32_t g_VecTool = VEC_TOOL_POLYLINE;
int32_t g_VecHitMode = VEC_HIT_NONE;
int32_t g_VecZSource = VEC_Z_FOLLOW;
int32_t g_VecTinCrossing = 0;
int32_t g_VecDivisions = 36;
double g_VecTextHeight = 5.0;
int32_t g_VecTextDecimals = 3;
char g_VecText[32] = {};

namespace {

constexpr int IDC_POLYLINE = 1674, IDC_TEXT = 1697, IDC_SEARCH = 1691, IDC_END_EDIT = 1668, IDC_CIRCLE = 1664;
constexpr int IDC_ARC = 1656, IDC_MAP_LINE = 2592, IDC_CODE_CHOOSE = 1052, IDC_CODE_TEXT = 2467;
constexpr int IDC_TIN_CROSSING = 1135, IDC_ELEVATION_TEXT = 1123, IDC_DECIMALS = 1235, IDC_DIVISIONS = 1349;
constexpr int IDC_TEXT_EDIT = 1433, IDC_TEXT_HEIGHT = 1435, IDC_X = 1445, IDC_Y = 1447, IDC_Z = 1449;
constexpr int IDC_LAYER = 1362, IDC_COLOUR = 1205;

// The code table's chooser preset with code (layer, item, figure class); true
// with the chosen code on OK.
bool ChooseMapCode(CWnd* owner, int32_t code[3])
{
    CJPDigitalMapCodeDlg dlg(owner);
    dlg.SetCode(code[0], code[1], code[2]);
    // On cancel the caller's code stays as it was.
    if (dlg.DoModal() != IDOK) return false;
    code[0] = dlg.m_Layer;
    code[1] = dlg.m_Item;
    code[2] = dlg.m_Figure;
    return true;
}
constexpr int IDC_HIT_NONE = 1308, IDC_HIT_VERTEX = 1310, IDC_HIT_LINE = 1306, IDC_HIT_CROSSING = 1305;
constexpr int IDC_HIT_POINT = 1312;
constexpr int IDC_SAME_LAYER = 1763, IDC_SAME_COLOUR = 1762, IDC_CONTINUOUS = 1764, IDC_DELETE = 1754;
constexpr int IDC_Z_FOLLOW = 1479, IDC_Z_TIN = 1480, IDC_Z_GIVEN = 1481, IDC_GIVEN_Z = 1367;
constexpr int IDC_DOT_ONE = 1648, IDC_DOT_FOUR = 1652, IDC_DOUBLE_BYTE = 1101;
constexpr int IDC_SAVE = 1457, IDC_SAVE_2D = 1650, IDC_SAVE_3D = 1651, IDC_CLOSE = 1453;

// The position in this table is the VEC_TOOL_ value: OnToolRadio passes the index on as the tool
// and CheckToolButton compares it with g_VecTool. A new tool needs its button at the matching
// place.
constexpr int TOOL_IDS[] = {IDC_POLYLINE, IDC_TEXT, IDC_SEARCH, IDC_END_EDIT, IDC_CIRCLE, IDC_ARC, IDC_MAP_LINE};
// Indexed by g_VecHitMode. The control numbers do not rise in this order, so OnHitRadio has to
// search the table, and the enabled list in UpdateToolButtons must keep the same order.
constexpr int HIT_IDS[] = {IDC_HIT_NONE, IDC_HIT_VERTEX, IDC_HIT_LINE, IDC_HIT_CROSSING, IDC_HIT_POINT};
// Indexed by g_VecZSource. These control numbers are consecutive, which OnZRadio relies on when it
// subtracts the first one.
constexpr int Z_IDS[] = {IDC_Z_FOLLOW, IDC_Z_TIN, IDC_Z_GIVEN};

// What the last drawing step was, kept in m_LastAction. Take back and restore compare it with the
// current tool, so a step made with one kind of tool is not undone as if it were another's.
constexpr int32_t ACTION_NONE = -1, ACTION_POINT = 0, ACTION_TEXT = 1, ACTION_RUN = 4, ACTION_ARC = 5;
constexpr int32_t TIN_CROSSING_MIN_LINES = 4;
constexpr int32_t POINT_PICK_LIMIT = 4800;
// The limit itself is outside: a vertex 14 pixels away can be grabbed, one 15 away cannot.
constexpr int32_t GRAB_REACH = 15;       // |dx| + |dy| in pixels
// More than this on either axis makes a press a drag; below it the release of an end-point edit
// just picks the vertex.
constexpr int32_t DRAG_SLOP = 5;
constexpr double CIRCLE_TOLERANCE = 0.001;
constexpr double SEGMENT_JOIN = 0.001;
// A typed value counts as changed when it differs from the stored one by at least half of the
// shown step. Otherwise merely passing through a field would round the stored number.
constexpr double SHOWN_XYZ_STEP = 1e-4;      // the X, Y, Z fields show four decimals
constexpr double SHOWN_HEIGHT_STEP = 1e-3;   // the text height field three
constexpr double PI = 3.14159265358979323846;
constexpr UINT IDS_NO_MEMORY = 5378;    // "メモリーが不足しています。"
constexpr int32_t EDIT_OP_VECTOR = 0xff1f0;

// The store locked for the time of a scope.
class CVectorLock {
public:
    // Get() is null when there is no store or it cannot be locked, so callers test it. The
    // destructor unlocks whatever handle g_DxfVertices holds at that time; the store must
    // therefore not be grown or replaced while such an object lives, which is why the callers
    // close its scope before they append.
    CVectorLock() : m_V(g_DxfVertices ? static_cast<stDxfVertex*>(GlobalLock(g_DxfVertices)) : nullptr) {}
    ~CVectorLock()
    {
        if (m_V) GlobalUnlock(g_DxfVertices);
    }
    // A copy would unlock the block a second time.
    CVectorLock(const CVectorLock&) = delete;
    CVectorLock& operator=(const CVectorLock&) = delete;
    stDxfVertex* Get() const { return m_V; }

private:
    stDxfVertex* m_V;
};

bool IsLine(uint8_t kind) { return kind == DXF_KIND_FIRST || kind == DXF_KIND_CONTINUE; }

// The pick's height, text, text height, kind, layer and colour from record r.
void TakeIntoPick(const stDxfVertex& r)
{
    // The pick's x and y are not touched here; the callers set them from the snapped position or
    // from the record.
    g_DxfPick.z = r.Z;
    std::snprintf(g_DxfPick.text, sizeof g_DxfPick.text, "%s", r.text);
    g_DxfPick.spare = r.textHeight;
    g_DxfPick.spare2 = r.kind;
    g_DxfPick.spare3[0] = r.layer;
    g_DxfPick.spare3[1] = r.colour;
}

void ClearVectorSelection()
{
    CVectorLock lock;
    // Records are numbered from 1 to g_DxfVertexCount, so 0 is free to mean no record.
    if (stDxfVertex* v = lock.Get())
        for (int32_t i = 1; i <= g_DxfVertexCount; ++i) v[i].selected = 0;
}

// False when there is no valid triangulation or no triangle is found at the position. Callers must
// then have a height of their own to fall back on.
bool TinHeight(double X, double Y, double* z)
{
    if (!g_TriValid || !g_TriLines || !g_RndPoints || g_TriLineCount <= 0) return false;
    return TinFindTriangleZ(X, Y, g_RndPoints, g_TriLines, g_TriLineCount, z, nullptr) != 0;
}

// A search through the whole line list. PickPosition uses it to keep a corner point's own height
// instead of one interpolated from the triangle around it.
bool IsTinCorner(int32_t point)
{
    if (!g_TriLines) return false;
    for (int32_t k = 1; k <= g_TriLineCount; ++k)
        if (TriPoint(g_TriLines[k].start) == point || TriPoint(g_TriLines[k].end) == point) return true;
    return false;
}

double AngleOf(double cx, double cy, double x, double y)
{
    // atan2 gives -180 to 180 degrees; negative results move up a turn, so -90 becomes 270. The
    // angle starts at the X axis, which matches the cos for X and sin for Y in WriteCircle and
    // WriteArc.
    double a = std::atan2(y - cy, x - cx) * 180.0 / PI;
    if (a < 0) a += 360.0;
    return a;
}

// A layer name of six decimal digits split into its three codes.
bool MapCodeOfLayer(int32_t number, int32_t code[3])
{
    for (const stDxfLayer& l : g_DxfLayers) {
        // The first layer with this number decides: when its name is no code, later layers are not
        // looked at.
        if (l.number != number) continue;
        if (!IsMapCodeName(l.name)) return false;
        // Two digits for each code: "123456" gives 12, 34 and 56. The name test before this
        // guarantees that there are digits to subtract '0' from.
        for (int k = 0; k < 3; ++k) code[k] = (l.name[2 * k] - '0') * 10 + (l.name[2 * k + 1] - '0');
        return true;
    }
    return false;
}

// Record r (0 for none) as the whole pick.
void PickRecord(int32_t r) { g_DxfPick.record = g_DxfPick.first = g_DxfPick.last = r; }

// A record appended and picked; its number, 0 or less when the store refused it.
int32_t AppendAndPick(uint8_t kind, double X, double Y, double Z)
{
    // The pick moves only when the store accepted the record, so after a refusal it still names
    // the former one.
    const int32_t r = AppendVectorRecord(kind, X, Y, Z);
    if (r > 0) PickRecord(r);
    return r;
}

// A record appended and picked, the store grown first where it is full; false
// when there was no room.
bool AppendWithRoom(uint8_t kind, double X, double Y, double Z)
{
    return EnsureVectorRoom() && AppendAndPick(kind, X, Y, Z) > 0;
}

// The record count and the count kept for take back and restore swap places,
// and the new last record is picked.
constexpr const char* END_EDIT_STEP_NAME = "端点編集";

// The same record in all but its selection mark.
bool SameRecord(const stDxfVertex& a, const stDxfVertex& b)
{
    // The coordinates are compared exactly, since both sides are copies of one record and not
    // computed anew. The text is compared over its whole buffer, bytes behind the terminator
    // included.
    return a.kind == b.kind && a.X == b.X && a.Y == b.Y && a.Z == b.Z && a.textHeight == b.textHeight &&
           a.textAngle == b.textAngle && a.origX == b.origX && a.origY == b.origY && a.colour == b.colour &&
           a.layer == b.layer && std::memcmp(a.text, b.text, sizeof(a.text)) == 0;
}

void SwapRecordCount(int32_t* kept)
{
    // The same swap serves both directions. A run that raised the count from 10 to 47 has 10 kept;
    // taking it back makes the count 10 and keeps 47, and restoring swaps them again. The records
    // themselves stay in the store throughout.
    std::swap(g_DxfVertexCount, *kept);
    PickRecord(g_DxfVertexCount);
}

} // namespace

CVecCreate* VectorCreateWindow()
{
    // Null while no creation window exists; the mode's handlers test for this and then do nothing.
    return dynamic_cast<CVecCreate*>(g_VecCreateDlg);
}

// ---- Window ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CVecCreate, CDialogEx)
    ON_WM_CLOSE()
    ON_WM_CTLCOLOR()
    ON_WM_MOUSEWHEEL()
    ON_CONTROL_RANGE(BN_CLICKED, IDC_ARC, IDC_ARC, OnToolRadio)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_CIRCLE, IDC_CIRCLE, OnToolRadio)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_END_EDIT, IDC_END_EDIT, OnToolRadio)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_POLYLINE, IDC_POLYLINE, OnToolRadio)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_SEARCH, IDC_SEARCH, OnToolRadio)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_TEXT, IDC_TEXT, OnToolRadio)
    ON_BN_CLICKED(IDC_MAP_LINE, SelectMappingCode)
    ON_BN_CLICKED(IDC_CODE_CHOOSE, SelectMappingCode)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_SAME_COLOUR, IDC_CONTINUOUS, OnSearchOption)
    ON_BN_CLICKED(IDC_ELEVATION_TEXT, OnElevationText)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_HIT_CROSSING, IDC_HIT_POINT, OnHitRadio)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_Z_FOLLOW, IDC_Z_GIVEN, OnZRadio)
    ON_BN_CLICKED(IDC_TIN_CROSSING, OnTinCrossing)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_DOT_ONE, IDC_DOT_ONE, OnDotRadio)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_DOT_FOUR, IDC_DOT_FOUR, OnDotRadio)
    ON_BN_CLICKED(IDC_DOUBLE_BYTE, OnDoubleByte)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_SAVE_2D, IDC_SAVE_3D, OnSaveKind)
    ON_BN_CLICKED(IDC_DELETE, OnDeleteButton)
    ON_BN_CLICKED(IDC_SAVE, SaveVectors)
    ON_BN_CLICKED(IDC_CLOSE, OnCloseButton)
    ON_CBN_SELCHANGE(IDC_COLOUR, OnColourChosen)
    ON_CBN_SELCHANGE(IDC_DECIMALS, OnDecimalsChosen)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_LAYER, IDC_LAYER, OnEditLeft)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_GIVEN_Z, IDC_GIVEN_Z, OnEditLeft)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_DIVISIONS, IDC_DIVISIONS, OnEditLeft)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_TEXT_EDIT, IDC_TEXT_EDIT, OnEditLeft)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_TEXT_HEIGHT, IDC_TEXT_HEIGHT, OnEditLeft)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_X, IDC_X, OnEditLeft)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_Y, IDC_Y, OnEditLeft)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_Z, IDC_Z, OnEditLeft)
END_MESSAGE_MAP()

CVecCreate::CVecCreate() : CDialogEx(IDD)
{
    // The window is modeless and made right here, so OnInitDialog runs before the constructor
    // returns. PostNcDestroy deletes the object, which must therefore be created with new.
    Create(IDD, nullptr);
}

CVecCreate::~CVecCreate()
{
    if (g_VecCreateDlg == this) g_VecCreateDlg = nullptr;
}

void CVecCreate::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_LAYER, m_LayerEdit);
    DDX_Control(dx, IDC_GIVEN_Z, m_ElevationEdit);
    DDX_Control(dx, IDC_DIVISIONS, m_DivisionEdit);
    DDX_Control(dx, IDC_COLOUR, m_Colours);
    DDX_Control(dx, IDC_DECIMALS, m_Decimals);
}

BOOL CVecCreate::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    // An earlier window goes first, while the global still points to it; once the global is
    // overwritten below, it could no longer be reached from here.
    if (g_VecCreateDlg && g_VecCreateDlg != this && IsWindow(g_VecCreateDlg->GetSafeHwnd()))
        g_VecCreateDlg->DestroyWindow();
    g_VecCreateDlg = this;
    m_WhiteBrush.CreateSolidBrush(RGB(255, 255, 255));

    const auto setup = [](CNumSpinEdit& e, int digits, double lo, double hi) {
        e.m_nDigits = digits;
        e.m_nTrimZeros = 0;
        e.m_dMin = lo;
        e.m_dMax = hi;
    };
    // The upper limit is the largest int32_t, because the layer is cast to that type when it is
    // read back.
    setup(m_LayerEdit, 0, 0, 2147483647.0);
    setup(m_ElevationEdit, 3, -1e6, 1e6);
    setup(m_DivisionEdit, 0, 3, 3600);
    m_LayerEdit.SetValue(g_TraceVectorLayer);
    if (g_VectorSave3D != 1) g_VectorSave3D = 0;
    CheckRadioButton(IDC_SAVE_2D, IDC_SAVE_3D, g_VectorSave3D == 1 ? IDC_SAVE_3D : IDC_SAVE_2D);
    m_Colours.FillColors();
    g_TraceVectorColour = 0;
    // Checked before the value is used as an index into HIT_IDS on the next line; the height
    // source below is treated the same way.
    if (g_VecHitMode < VEC_HIT_NONE || g_VecHitMode > VEC_HIT_POINT) g_VecHitMode = VEC_HIT_NONE;
    CheckRadioButton(IDC_HIT_CROSSING, IDC_HIT_POINT, HIT_IDS[g_VecHitMode]);
    m_ElevationEdit.SetValue(g_TraceElevationSaved);
    g_VecDivisions = std::clamp(g_VecDivisions, 3, 3600);
    m_DivisionEdit.SetValue(g_VecDivisions);
    if (g_VecZSource < VEC_Z_FOLLOW || g_VecZSource > VEC_Z_GIVEN) g_VecZSource = VEC_Z_FOLLOW;
    CheckRadioButton(IDC_Z_FOLLOW, IDC_Z_GIVEN, Z_IDS[g_VecZSource]);
    if (g_VecTool < VEC_TOOL_POLYLINE || g_VecTool > VEC_TOOL_MAP_LINE) g_VecTool = VEC_TOOL_POLYLINE;
    // With too few triangle lines the option is switched off, in step with RefreshFields, which
    // disables its box under the same condition.
    if (g_TriLineCount < TIN_CROSSING_MIN_LINES) g_VecTinCrossing = 0;
    CheckDlgButton(IDC_TIN_CROSSING, g_VecTinCrossing ? BST_CHECKED : BST_UNCHECKED);
    ResetVectorGeorefWhenEmpty();
    for (const char* d : {"0桁", "1桁", "2桁", "3桁"}) m_Decimals.AddString(d);
    g_VecTextDecimals = std::clamp(g_VecTextDecimals, 0, 3);
    m_Decimals.SetCurSel(g_VecTextDecimals);
    CheckRadioButton(IDC_DOT_ONE, IDC_DOT_FOUR, g_RndDotSize != 0 ? IDC_DOT_ONE : IDC_DOT_FOUR);
    CheckDlgButton(IDC_DOUBLE_BYTE, g_ShiftLabelToggle ? BST_CHECKED : BST_UNCHECKED);
    SetCodeText(false);
    // Comes after the settings and controls have been filled, because it enables, disables and
    // checks them by those values.
    RefreshFields();
    PlaceDialogOnView(this, 0, 6);
    return TRUE;
}

BOOL CVecCreate::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN) {
        m_Enter = false;
        if (msg->wParam == VK_RETURN) {
            m_Enter = true;
            // Return is passed on as Tab. The focus leaves the field, its kill-focus message
            // brings the value to OnEditLeft, and the dialog's default button is not pressed.
            msg->wParam = VK_TAB;
        } else if (msg->wParam == VK_ESCAPE) {
            m_Escape = true;   // the field left keeps its value; then the window closes
        }
    }
    return CDialogEx::PreTranslateMessage(msg);
}

void CVecCreate::OnCancel()
{
    // A modeless dialog has to be destroyed; the base class would call EndDialog, which only hides
    // it.
    DestroyWindow();
}

void CVecCreate::OnClose()
{
    // Cleared before the destruction starts, so VectorCreateWindow no longer returns this window
    // to anyone asking meanwhile.
    if (g_VecCreateDlg == this) g_VecCreateDlg = nullptr;
    DestroyWindow();
}

void CVecCreate::OnCloseButton()
{
    DestroyWindow();
}

void CVecCreate::PostNcDestroy()
{
    // Marks and pick are cleared before the user is asked about saving, so nothing stays
    // highlighted in the drawing of a closed window.
    ClearVectorSelection();
    ClearPick();
    // Cleared before the mode is removed: the mode finds its window through this pointer and must
    // not reach one that is going away.
    if (g_VecCreateDlg == this) g_VecCreateDlg = nullptr;
    OfferVectorSave(nullptr, true);
    if (CEventModeParent* modes = MainModeHolder(); modes && modes->HasMode(MODE_VEC_CREATE))
        modes->RemoveMode(MODE_VEC_CREATE);
    RedrawMainViewFull();
    // The window handle is gone by now and nothing else frees the object. No member may be used
    // after this line.
    delete this;
}

HBRUSH CVecCreate::OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor)
{
    if (window && window->GetDlgCtrlID() == IDC_CODE_TEXT) {
        // In the search tool the code text is red once it holds something; SearchElement empties
        // it first and fills it only when the element found has a mapping code.
        const bool marked = !m_CodeText.IsEmpty() && g_VecTool == VEC_TOOL_SEARCH;
        dc->SetTextColor(marked ? RGB(255, 0, 0) : RGB(0, 0, 0));
        dc->SetBkColor(RGB(255, 255, 255));
        // The control paints with this brush after the handler has returned, so the brush is a
        // member and not a local.
        return static_cast<HBRUSH>(m_WhiteBrush.GetSafeHandle());
    }
    return CDialogEx::OnCtlColor(dc, window, ctlColor);
}

// ---- Commands ---------------------------------------------------------------------------------

void CVecCreate::OnToolCommand(UINT command)
{
    // Clicks and keys both arrive here from the mode. Cases that break share the refresh and
    // redraw at the end; cases that return have already had both from SetTool or
    // SelectMappingCode.
    switch (command) {
    case VEC_CMD_CLICK:
        switch (g_VecTool) {
        // Both line tools append in the same way. They differ in the layer and colour, which
        // SelectMappingCode sets beforehand for a map line.
        case VEC_TOOL_POLYLINE:
        case VEC_TOOL_MAP_LINE: AddPolylinePoint(); break;
        case VEC_TOOL_TEXT: AddText(); break;
        case VEC_TOOL_SEARCH: SearchElement(); break;
        case VEC_TOOL_END_EDIT: EditEndPoint(); break;
        case VEC_TOOL_CIRCLE: AddCircleOrArc(false); break;
        case VEC_TOOL_ARC: AddCircleOrArc(true); break;
        default: break;
        }
        break;
    case VEC_CMD_DELETE:
        // In every tool this ends the line being drawn, even where nothing is deleted; the next
        // line click then starts a new element.
        m_InProgress = 0;
        if (g_VecTool == VEC_TOOL_SEARCH || g_VecTool == VEC_TOOL_END_EDIT) DeleteFound();
        break;
    case VEC_CMD_END_LINE:
        if (g_VecTool == VEC_TOOL_POLYLINE || g_VecTool == VEC_TOOL_MAP_LINE) {
            // With this at 0 the next click writes a first record instead of continuing the line.
            m_InProgress = 0;
            ClearPick();
        }
        break;
    case VEC_CMD_TAKE_BACK:
    case VEC_CMD_RESTORE: {
        // Records taken back or brought again make the drawing differ from its
        // file, also when it was saved after they were made or taken back.
        const int32_t count = g_DxfVertexCount;
        if (command == VEC_CMD_TAKE_BACK) TakeBack();
        else Restore();
        // Just a change of the count is noticed here. An end-point edit changes a record without
        // changing the count, so Restore marks that itself.
        if (g_DxfVertexCount != count) MarkVectorDataUnsaved();
        break;
    }
    // A tool change refreshes and redraws by itself.
    case VEC_CMD_POLYLINE: SetTool(VEC_TOOL_POLYLINE, false); return;
    case VEC_CMD_MAP_LINE: SelectMappingCode(); return;
    case VEC_CMD_TEXT: SetTool(VEC_TOOL_TEXT, false); return;
    case VEC_CMD_END_EDIT: SetTool(VEC_TOOL_END_EDIT, false); return;
    case VEC_CMD_CIRCLE: SetTool(VEC_TOOL_CIRCLE, false); return;
    case VEC_CMD_ARC: SetTool(VEC_TOOL_ARC, false); return;
    // The selection is kept, since the continuous option adds further elements to what is already
    // marked.
    case VEC_CMD_SEARCH: SetTool(VEC_TOOL_SEARCH, true); return;
    case VEC_CMD_HIT_NONE:
    case VEC_CMD_HIT_VERTEX:
    case VEC_CMD_HIT_LINE:
    case VEC_CMD_HIT_CROSSING:
    case VEC_CMD_HIT_POINT: {
        const int32_t mode = command == VEC_CMD_HIT_NONE     ? VEC_HIT_NONE
                             : command == VEC_CMD_HIT_VERTEX ? VEC_HIT_VERTEX
                             : command == VEC_CMD_HIT_LINE   ? VEC_HIT_LINE
                             : command == VEC_CMD_HIT_CROSSING ? VEC_HIT_CROSSING
                                                               : VEC_HIT_POINT;
        // A key obeys the same condition as its button: a hit mode that UpdateToolButtons has
        // disabled cannot be chosen this way either.
        if (CWnd* w = GetDlgItem(HIT_IDS[mode]); w && w->IsWindowEnabled()) {
            g_VecHitMode = mode;
            CheckRadioButton(IDC_HIT_CROSSING, IDC_HIT_POINT, HIT_IDS[mode]);
        }
        break;
    }
    case VEC_CMD_Z_FOLLOW:
    case VEC_CMD_Z_TIN:
    case VEC_CMD_Z_GIVEN:
        // The three commands are consecutive and in the order of the VEC_Z_ values, so the
        // difference is the height source.
        g_VecZSource = static_cast<int32_t>(command - VEC_CMD_Z_FOLLOW);
        CheckRadioButton(IDC_Z_FOLLOW, IDC_Z_GIVEN, Z_IDS[g_VecZSource]);
        break;
    default: break;
    }
    RefreshFields();
    RedrawMainViewFull();
}

void CVecCreate::ClearPick()
{
    // Only the record number and its range become 0. Position, height, text and the other pick
    // values stay as they were, so code must test the record number before using them.
    PickRecord(0);
}

void CVecCreate::SetTool(int32_t tool, bool keepSelection)
{
    g_VecTool = tool;
    // A line in progress, collected circle clicks and the edit that could be undone are dropped.
    // m_LastAction and m_CountBefore stay, and TakeBack decides by them whether the last step
    // belongs to the new tool.
    m_InProgress = m_Clicks = m_EditedRecord = 0;
    if (!keepSelection) {
        ClearPick();
        ClearVectorSelection();
    }
    RefreshFields();
    Invalidate(FALSE);
    RedrawMainViewFull();
}

void CVecCreate::OnToolRadio(UINT id)
{
    for (int32_t k = 0; k < static_cast<int32_t>(std::size(TOOL_IDS)); ++k)
        if (TOOL_IDS[k] == static_cast<int>(id)) SetTool(k, k == VEC_TOOL_SEARCH);
}

void CVecCreate::OnSearchOption(UINT)
{
    // The boxes are read together and the search tool is switched on, so changing an option also
    // leads into searching. Marks made so far are kept.
    m_SameLayer = IsDlgButtonChecked(IDC_SAME_LAYER) == BST_CHECKED;
    m_SameColour = IsDlgButtonChecked(IDC_SAME_COLOUR) == BST_CHECKED;
    m_Continuous = IsDlgButtonChecked(IDC_CONTINUOUS) == BST_CHECKED;
    SetTool(VEC_TOOL_SEARCH, true);
}

void CVecCreate::OnElevationText()
{
    // Choosing the option implies writing text, so the text tool becomes active with it.
    m_ElevationText = IsDlgButtonChecked(IDC_ELEVATION_TEXT) == BST_CHECKED;
    SetTool(VEC_TOOL_TEXT, false);
}

void CVecCreate::OnHitRadio(UINT id)
{
    // Looked up in the table, because the control numbers of the hit modes are not in the order of
    // their values.
    for (int32_t k = 0; k < static_cast<int32_t>(std::size(HIT_IDS)); ++k)
        if (HIT_IDS[k] == static_cast<int>(id)) g_VecHitMode = k;
}

void CVecCreate::OnZRadio(UINT id)
{
    // Works because the three buttons have consecutive numbers in the order of the values.
    g_VecZSource = static_cast<int32_t>(id) - IDC_Z_FOLLOW;
}

void CVecCreate::OnTinCrossing()
{
    g_VecTinCrossing = IsDlgButtonChecked(IDC_TIN_CROSSING) == BST_CHECKED ? 1 : 0;
    // The height source buttons and the given height depend on this option and are disabled or
    // enabled here.
    RefreshFields();
}

void CVecCreate::OnDotRadio(UINT id)
{
    g_RndDotSize = static_cast<int>(id) == IDC_DOT_ONE ? 1 : 0;
    RedrawMainViewFull();
}

void CVecCreate::OnDoubleByte()
{
    // The flag is flipped, not read from the box. The two agree because OnInitDialog set the box
    // from the flag and each click flips both.
    g_ShiftLabelToggle = g_ShiftLabelToggle ? 0 : 1;
    RedrawMainViewFull();
}

void CVecCreate::OnSaveKind(UINT id)
{
    g_VectorSave3D = static_cast<int>(id) == IDC_SAVE_3D ? 1 : 0;
}

void CVecCreate::OnDeleteButton()
{
    DeleteFound();
    RefreshFields();
}

BOOL CVecCreate::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    for (CNumSpinEdit* e : {&m_ElevationEdit, &m_LayerEdit}) {
        // A turn of the wheel changes the number without the focus leaving the field, so
        // OnEditLeft would not hear of it. The field raises this mark and the new value is taken
        // over here.
        if (!e->m_bWheelChanged) continue;
        e->m_bWheelChanged = false;
        if (e == &m_ElevationEdit) g_TraceElevationSaved = e->GetValue();
        else g_TraceVectorLayer = static_cast<int32_t>(e->GetValue());
        return TRUE;
    }
    return CDialogEx::OnMouseWheel(flags, delta, point);
}

void CVecCreate::OnDecimalsChosen()
{
    // No selection gives -1, which the clamp turns into 0 decimals.
    g_VecTextDecimals = std::clamp(m_Decimals.GetCurSel(), 0, 3);
}

// ---- Fields -----------------------------------------------------------------------------------

void CVecCreate::RefreshFields()
{
    // Without a window there are no fields to fill.
    if (!GetSafeHwnd()) return;
    const int32_t pick = g_DxfPick.record;
    // In the polyline and text tools the pick is merely the record just appended, so the fields
    // show the settings for the next one instead of that record's values.
    const bool picked = pick > 0 && g_VecTool != VEC_TOOL_POLYLINE && g_VecTool != VEC_TOOL_TEXT;
    char text[64];
    if (picked) {
        SetDlgItemNumber(this, IDC_X, "%.4f", g_DxfPick.x);
        SetDlgItemNumber(this, IDC_Y, "%.4f", g_DxfPick.y);
        SetDlgItemNumber(this, IDC_Z, "%.4f", g_DxfPick.z);
        SetDlgItemText(IDC_TEXT_EDIT, g_DxfPick.text);
        const bool isText = g_DxfPick.spare2 == DXF_KIND_TEXT;
        // A picked text becomes the preset for the next text, its height likewise below. A picked
        // line vertex leaves both presets alone.
        if (isText) std::snprintf(g_VecText, sizeof g_VecText, "%s", g_DxfPick.text);
        // Just the field changes, not g_TraceVectorLayer. OnEditLeft compares the field with this
        // same pick value to see whether the user typed another layer.
        m_LayerEdit.SetValue(g_DxfPick.spare3[0]);
        SetDlgItemNumber(this, IDC_TEXT_HEIGHT, "%.3f", g_DxfPick.spare);
        if (isText) g_VecTextHeight = g_DxfPick.spare;
    } else {
        // Empty coordinate fields are not numbers for OnEditLeft, so leaving one of them writes
        // nothing.
        for (const int id : {IDC_X, IDC_Y, IDC_Z}) SetDlgItemText(id, "");
        SetDlgItemText(IDC_TEXT_EDIT, g_VecText);
        std::snprintf(text, sizeof text, "%.3f", g_VecTextHeight);
        SetDlgItemText(IDC_TEXT_HEIGHT, text);
    }
    const auto enable = [this](int id, bool on) {
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on ? TRUE : FALSE);
    };
    enable(IDC_DELETE, picked);
    for (const int id : {IDC_SAME_LAYER, IDC_SAME_COLOUR, IDC_CONTINUOUS}) enable(id, g_VecTool == VEC_TOOL_SEARCH);
    enable(IDC_ELEVATION_TEXT, g_VecTool == VEC_TOOL_TEXT);
    enable(IDC_DECIMALS, g_VecTool == VEC_TOOL_TEXT);
    enable(IDC_TIN_CROSSING, g_VecTool == VEC_TOOL_POLYLINE && g_TriLineCount >= TIN_CROSSING_MIN_LINES);
    // The points along a crossing line get their heights from the section through the triangles,
    // so a choice of height source has no effect on them.
    const bool crossingLine = g_VecTool == VEC_TOOL_POLYLINE && g_VecTinCrossing;
    for (const int id : Z_IDS) enable(id, !crossingLine);
    enable(IDC_GIVEN_Z, !crossingLine);
    UpdateToolButtons();
}

void CVecCreate::UpdateToolButtons()
{
    // In the order of HIT_IDS. Snapping to a vertex needs a record, to a line two and to a
    // crossing four, which make two segments. Crossings are offered in the plan view only, since
    // PickPosition refuses them in 3D.
    const bool enabled[] = {true, g_DxfVertexCount >= 1, g_DxfVertexCount >= 2, g_DxfVertexCount >= 4 && !g_View3D,
                            g_RndCount >= 1};
    for (size_t k = 0; k < std::size(HIT_IDS); ++k)
        if (CWnd* w = GetDlgItem(HIT_IDS[k])) w->EnableWindow(enabled[k] ? TRUE : FALSE);
    // The chosen mode can lose its ground, by deleting records or by going over to 3D. It then
    // falls back to none, so no click depends on a mode whose button is disabled.
    if (!enabled[std::clamp(g_VecHitMode, 0, 4)]) {
        g_VecHitMode = VEC_HIT_NONE;
        CheckRadioButton(IDC_HIT_CROSSING, IDC_HIT_POINT, IDC_HIT_NONE);
    }
    // While a mapping code decides the layer, the number cannot be typed over.
    const bool layerOff = g_VecTool == VEC_TOOL_MAP_LINE || (g_VecTool == VEC_TOOL_SEARCH && !m_CodeText.IsEmpty());
    m_LayerEdit.EnableWindow(layerOff ? FALSE : TRUE);
    // Repainted so that OnCtlColor chooses the text colour again for the current tool.
    if (CWnd* code = GetDlgItem(IDC_CODE_TEXT)) code->Invalidate(FALSE);
    CheckToolButton();
}

void CVecCreate::CheckToolButton()
{
    // A value outside the table would leave no button checked, so it is put back to the polyline.
    if (g_VecTool < VEC_TOOL_POLYLINE || g_VecTool > VEC_TOOL_MAP_LINE) g_VecTool = VEC_TOOL_POLYLINE;
    for (size_t k = 0; k < std::size(TOOL_IDS); ++k)
        CheckDlgButton(TOOL_IDS[k], static_cast<int32_t>(k) == g_VecTool ? BST_CHECKED : BST_UNCHECKED);
}

void CVecCreate::SetCodeText(bool withNames)
{
    char text[512];
    // Each code takes two digits, so 1 shows as 01. The form without names is the one OnInitDialog
    // shows.
    if (!withNames) {
        std::snprintf(text, sizeof text, "  %02d : \n  %02d : \n  %02d : ", m_Code[0], m_Code[1], m_Code[2]);
    } else {
        CString names[3];
        const int32_t code[3] = {m_Code[0], m_Code[1], m_Code[2]};
        CJPDigitalMapCodeDlg table;   // only its names: the window is not made
        table.SetCode(code[0], code[1], code[2]);
        names[0] = table.GetLayerName();
        names[1] = table.GetItemName();
        names[2] = table.GetFigureName();
        std::snprintf(text, sizeof text, "  %02d : %s\n  %02d : %s\n  %02d : %s", m_Code[0],
                      static_cast<const char*>(names[0]), m_Code[1], static_cast<const char*>(names[1]), m_Code[2],
                      static_cast<const char*>(names[2]));
    }
    m_CodeText = text;
    SetDlgItemText(IDC_CODE_TEXT, text);
}

void CVecCreate::ShowPickedRecord()
{
    const int32_t r = g_DxfPick.record;
    CVectorLock lock;
    const stDxfVertex* v = lock.Get();
    // With no record picked, or one beyond the count, the pick values stay as they are.
    if (!v || r < 1 || r > g_DxfVertexCount) return;
    g_DxfPick.x = v[r].X;
    g_DxfPick.y = v[r].Y;
    TakeIntoPick(v[r]);
}

// The value goes to the selected records (a search option on) or to the picked
// record and, for a line, its range; then the pick is cleared.
void CVecCreate::ApplyToPickedRange(void (*apply)(stDxfVertex&, int32_t), int32_t value)
{
    // Noted inside the lock's scope and acted on after it, so the store is unlocked again before
    // the drawing is marked and redrawn.
    bool changed = false;
    {
        CVectorLock lock;
        stDxfVertex* v = lock.Get();
        if (!v) return;
        if (m_SameLayer || m_SameColour || m_Continuous) {
            for (int32_t i = 1; i <= g_DxfVertexCount; ++i)
                if (v[i].selected) {
                    apply(v[i], value);
                    // The mark goes with the change, so a second value does not reach these
                    // records until they are searched again.
                    v[i].selected = 0;
                    changed = true;
                }
        } else if (const int32_t r = g_DxfPick.record; r >= 1 && r <= g_DxfVertexCount) {
            apply(v[r], value);
            // The range is clipped to the existing records. It normally includes the picked
            // record, which then gets the value twice; apply must therefore be a plain assignment,
            // as the layer and colour ones are.
            if (IsLine(v[r].kind))
                for (int32_t i = std::max(1, g_DxfPick.first); i <= std::min(g_DxfPick.last, g_DxfVertexCount); ++i)
                    apply(v[i], value);
            changed = true;
        }
    }
    if (changed) MarkVectorDataUnsaved();
    // One value for each pick: another change needs a new search.
    ClearPick();
    RedrawMainViewFull();
}

void CVecCreate::OnColourChosen()
{
    // No selection gives -1 and is taken as colour 0.
    g_TraceVectorColour = std::max(0, m_Colours.GetCurSel());
    if ((g_VecTool == VEC_TOOL_POLYLINE || g_VecTool == VEC_TOOL_MAP_LINE) && m_InProgress) {
        CVectorLock lock;
        if (stDxfVertex* v = lock.Get()) {
            // Goes from the newest record back to the first record of the line being drawn, so the
            // whole unfinished line takes the new colour.
            for (int32_t i = g_DxfVertexCount; i >= 1 && IsLine(v[i].kind); --i) {
                v[i].colour = g_TraceVectorColour;
                // Without this stop the loop would run on into the line drawn before.
                if (v[i].kind == DXF_KIND_FIRST) break;
            }
        }
    }
    // The search tool needs a pick here; for an end-point edit ApplyToPickedRange itself checks
    // that the record exists.
    const bool picked = g_DxfPick.record > 0 && g_VecTool == VEC_TOOL_SEARCH;
    if (picked || g_VecTool == VEC_TOOL_END_EDIT)
        ApplyToPickedRange([](stDxfVertex& r, int32_t c) { r.colour = c; }, g_TraceVectorColour);
    if (g_DxfVertexCount > 0) MarkVectorDataUnsaved();
    RedrawMainViewFull();
}

void CVecCreate::OnEditLeft(UINT id)
{
    const bool escaped = m_Escape;
    char text[64] = {};
    GetDlgItemText(static_cast<int>(id), text, sizeof text);
    double value = 0;
    // False for an empty field, for text that is no number and for an infinite or NaN value. The
    // fields that write straight into a record depend on it.
    const bool number = text[0] && GetDlgItemNumber(this, static_cast<int>(id), &value) && std::isfinite(value);
    const int32_t pick = g_DxfPick.record;
    // The count can fall while a pick is kept, so the number is checked against it before it is
    // used as an index.
    const bool inStore = pick >= 1 && pick <= g_DxfVertexCount;
    switch (id) {
    case IDC_LAYER: {
        // The limits come before the cast, so the value fits the integer type.
        m_LayerEdit.ApplyLimits();
        g_TraceVectorLayer = static_cast<int32_t>(m_LayerEdit.GetValue());
        // The picked record's own layer, as shown, changes nothing (the focus merely passed).
        const bool changed = !(pick > 0 && g_TraceVectorLayer == g_DxfPick.spare3[0]);
        // In the search and end-edit tools the new layer also goes to what is picked. In the
        // drawing tools it only sets the layer for coming records.
        if (changed && ((g_VecTool == VEC_TOOL_SEARCH && pick > 0) || g_VecTool == VEC_TOOL_END_EDIT))
            ApplyToPickedRange([](stDxfVertex& r, int32_t l) { r.layer = l; }, g_TraceVectorLayer);
        break;
    }
    case IDC_TEXT_HEIGHT:
        if (!escaped && number) {
            // The height as shown (three decimals) is no change to the picked record.
            const double shown = pick > 0 ? g_DxfPick.spare : g_VecTextHeight;
            // With 2.5004 stored the field shows 2.500; the difference of 0.0004 is below 0.0005,
            // so the record keeps its full value.
            const bool changed = !(std::fabs(value - shown) < SHOWN_HEIGHT_STEP / 2);
            g_VecTextHeight = value;
            if (pick > 0 && changed) {
                CVectorLock lock;
                if (stDxfVertex* v = lock.Get()) {
                    // With a search option on, the height goes to every marked text, and marked
                    // line vertices are passed over. Without one it goes to the picked record
                    // alone.
                    if (m_SameLayer || m_SameColour || m_Continuous) {
                        for (int32_t i = 1; i <= g_DxfVertexCount; ++i)
                            if (v[i].selected && v[i].kind == DXF_KIND_TEXT) v[i].textHeight = value;
                    } else if (inStore) {
                        v[pick].textHeight = value;
                    }
                }
                MarkVectorDataUnsaved();
            }
        }
        // The field is written again from the value in force, so an entry that was refused or
        // escaped disappears from it.
        SetDlgItemNumber(this, IDC_TEXT_HEIGHT, " %.3f", g_VecTextHeight);
        m_Escape = false;
        break;
    case IDC_TEXT_EDIT: {
        // A text with characters the program's text lacks is refused: the text before is shown again.
        if (RefuseTextNotHeld(GetDlgItem(IDC_TEXT_EDIT)->m_hWnd, "文字")) {
            SetDlgItemText(IDC_TEXT_EDIT, g_VecText);
            break;
        }
        // Read again with the size of g_VecText: at most 31 bytes and the terminator.
        GetDlgItemText(IDC_TEXT_EDIT, text, 32);
        std::snprintf(g_VecText, sizeof g_VecText, "%s", text);
        CVectorLock lock;
        // The text always becomes the preset for the next one; it is also written into the picked
        // record, but only if that is a text.
        if (stDxfVertex* v = lock.Get(); v && inStore && v[pick].kind == DXF_KIND_TEXT) {
            std::snprintf(v[pick].text, sizeof v[pick].text, "%s", g_VecText);
            MarkVectorDataUnsaved();
        }
        break;
    }
    case IDC_X:
    case IDC_Y:
    case IDC_Z:
        if (number && inStore) {
            CVectorLock lock;
            if (stDxfVertex* v = lock.Get()) {
                // A reference into the locked store, so the assignment below changes the record
                // itself. It must not be used after the lock ends.
                double& field = id == IDC_X ? v[pick].X : id == IDC_Y ? v[pick].Y : v[pick].Z;
                // Leaving the field unchanged keeps the full value (the field shows four decimals).
                if (!(std::fabs(value - field) < SHOWN_XYZ_STEP / 2)) {
                    field = value;
                    MarkVectorDataUnsaved();
                }
            }
            RedrawMainViewFull();
        }
        break;
    case IDC_GIVEN_Z:
        m_ElevationEdit.ApplyLimits();
        g_TraceElevationSaved = m_ElevationEdit.GetValue();
        break;
    case IDC_DIVISIONS:
        m_DivisionEdit.ApplyLimits();
        g_VecDivisions = static_cast<int32_t>(m_DivisionEdit.GetValue());
        break;
    default: break;
    }
}

// ---- Searching and deleting ----------------------------------------------------------------------

void CVecCreate::SearchElement()
{
    m_LayerEdit.EnableWindow(TRUE);
    // The old code goes first, so a search that finds nothing, or several layers, does not leave a
    // former code standing. The layer field is opened again for the same reason.
    m_CodeText.Empty();
    SetDlgItemText(IDC_CODE_TEXT, "");
    g_DxfPick.text[0] = '\0';
    int32_t r = 0;
    if (g_DxfVertexCount > 0) {
        double X = 0, Y = 0;
        int px = 0, py = 0;
        // Returns the number of the record near the click. The position goes into the pick only on
        // a hit.
        r = SnapToDxfVertex(g_DxfPick.clickX, g_DxfPick.clickY, &X, &Y, &px, &py);
        if (r > 0) {
            g_DxfPick.x = X;
            g_DxfPick.y = Y;
        }
    }
    CVectorLock lock;
    stDxfVertex* v = lock.Get();
    if (!v) return;
    const int32_t n = g_DxfVertexCount;
    if (r >= 1 && r <= n) TakeIntoPick(v[r]);
    // With the continuous option earlier marks stay, and each click adds to them.
    if (!m_Continuous)
        for (int32_t i = 1; i <= n; ++i) v[i].selected = 0;
    if (r < 1 || r > n) {
        ClearPick();
        return;
    }
    // With both options on, a record is marked when either matches: the same layer in another
    // colour counts, and so does the same colour on another layer.
    if (m_SameLayer || m_SameColour) {
        for (int32_t i = 1; i <= n; ++i)
            if ((m_SameLayer && v[i].layer == v[r].layer) || (m_SameColour && v[i].colour == v[r].colour))
                v[i].selected = 1;
        PickRecord(r);
    } else {
        const stDxfRange element = FindDxfElement(v, n, r);
        int32_t first = element.first, last = element.last;
        if (m_Continuous) {
            g_DxfPick.record = r;
            // In continuous mode a click on the first record of an element marks that record
            // alone, a click on a later one marks the whole element. For records 5 to 9, clicking
            // 5 marks 5, and clicking 7 marks 5 to 9.
            if (first == r) last = r;
            for (int32_t i = first; i <= last; ++i) v[i].selected = 1;
            g_DxfPick.first = first;
            g_DxfPick.last = last;
        } else if (g_DxfPick.record > 0 && first == g_DxfPick.first && g_DxfPick.record != r) {
            // A second click on the same element narrows the range to the part between the two.
            // For records 5 to 9, a click on 6 picks all of it, and a following click on 8 leaves
            // 6 to 8, which DeleteFound and ApplyToPickedRange then work on.
            g_DxfPick.first = std::min(g_DxfPick.record, r);
            g_DxfPick.last = std::max(g_DxfPick.record, r);
        } else {
            g_DxfPick.record = r;
            g_DxfPick.first = first;
            g_DxfPick.last = last;
        }
    }
    // The mapping code of the one layer found.
    std::set<int32_t> layers;
    // Marked records decide; when there are none, the picked range is used instead.
    for (int32_t i = 1; i <= n; ++i)
        if (v[i].selected) layers.insert(v[i].layer);
    if (layers.empty())
        for (int32_t i = std::max(1, g_DxfPick.first); i <= std::min(n, g_DxfPick.last); ++i) layers.insert(v[i].layer);
    int32_t code[3] = {};
    // A code is shown only if everything found lies on a single layer and that layer's name is a
    // code.
    if (layers.size() == 1 && MapCodeOfLayer(*layers.begin(), code)) {
        for (int k = 0; k < 3; ++k) m_Code[k] = static_cast<uint8_t>(code[k]);
        SetCodeText(true);
    }
}

void CVecCreate::DeleteFound()
{
    const int32_t pick = g_DxfPick.record;
    // Also covers a pick left from before the count fell. The user is asked only when there is
    // something to delete.
    if (pick <= 0 || pick > g_DxfVertexCount) return;
    if (AfxMessageBox("よろしいですか。", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    // Record numbers shift with the deletion, so the unfinished line and the record of the last
    // edit can no longer be relied on.
    m_InProgress = m_EditedRecord = 0;
    const int32_t start = std::max(1, g_DxfPick.first), end = std::min(g_DxfVertexCount, g_DxfPick.last);
    if (m_SameLayer || m_SameColour || m_Continuous) {
        // The rest of a polyline losing its first records starts an element of its own.
        DeleteDxfSelection(0, 0, true);
    } else {
        // Filled while the store is locked; the lock ends with the inner block, before the removal
        // functions work on the store.
        stDxfRange element;
        {
            CVectorLock lock;
            stDxfVertex* v = lock.Get();
            if (!v) return;
            element = FindDxfElement(v, g_DxfVertexCount, pick);
            // The part between two picked vertices: its end record starts a new element
            // (the segment goes even when no record lies between).
            if (start < end && !(start == element.first && end == element.last) && IsLine(v[end].kind))
                v[end].kind = DXF_KIND_FIRST;
        }
        // The whole element goes when the range equals it; a shorter range loses just the records
        // strictly inside. A range of one record removes that record.
        if (start < end && start == element.first && end == element.last)
            DeleteDxfSelection(start, end, false);   // a whole element found: all of it goes
        else if (start < end)
            RemoveDxfRecords([start, end](int32_t i, const stDxfVertex&) { return i > start && i < end; });
        else if (start == end)
            RemoveDxfRecords([pick](int32_t i, const stDxfVertex&) { return i == pick; });
    }
    // Records moved down: what lay beyond the count is no longer theirs to restore.
    g_DxfElementCount = g_DxfVertexCount;
    MarkVectorDataUnsaved();
    if (g_DxfVertexCount == 0) {
        m_InProgress = 0;
        // A drawing without records no longer counts as loaded; Restore sets this again when it
        // brings a record back.
        g_DxfGeoref.dxfLoaded = 0;
    }
    ClearPick();
    RedrawMainViewFull();
}

// ---- Take back and restore ---------------------------------------------------------------------

void CVecCreate::NoteRunLeft()
{
    // Called after a run has been written and again after each swap of the counts. RunAsLeft
    // compares against these two values, so a path that changes the run without calling this would
    // make the next take back be refused.
    m_RunLeftCount = g_DxfVertexCount;
    m_RunLeftPrint = DocumentDataPrint();
}

// The last run's records are those between m_CountBefore and the count only
// while nothing else (the tracing window, a new data set) changed the drawing
// or the data since: else the run is not taken back or restored, the user is
// told, and the step is dropped.
bool CVecCreate::RunAsLeft()
{
    // The count alone would not do: other commands can change the data and leave the same number
    // of records, which the print is there to show.
    if (g_DxfVertexCount == m_RunLeftCount && DocumentDataPrint() == m_RunLeftPrint) return true;
    ReportStepRefused(g_VecTool == VEC_TOOL_CIRCLE ? "円" : g_VecTool == VEC_TOOL_ARC ? "円弧" : "三角網交点");
    m_LastAction = ACTION_NONE;
    // With -1 neither TakeBack, which wants at least 0, nor Restore, which wants more than the
    // current count, accepts the run again, so the refusal is reported once.
    m_CountBefore = -1;
    return false;
}

void CVecCreate::DropLastRecord()
{
    // Just the count falls. The record stays in the store behind it and g_DxfElementCount is not
    // lowered, so Restore can bring it back.
    --g_DxfVertexCount;
    PickRecord(g_DxfVertexCount);
    if (g_DxfVertexCount == 0) {
        m_InProgress = 0;
        g_DxfGeoref.dxfLoaded = 0;
    }
}

void CVecCreate::TakeBack()
{
    switch (g_VecTool) {
    case VEC_TOOL_SEARCH:
        // Here the key merely drops what was found; no record changes.
        m_InProgress = 0;
        ClearPick();
        ClearVectorSelection();
        break;
    case VEC_TOOL_TEXT:
        // m_LastAction is left as it is, so pressing again takes back the record before.
        if (m_LastAction == ACTION_TEXT && g_DxfVertexCount > 0) DropLastRecord();
        break;
    case VEC_TOOL_POLYLINE:
    case VEC_TOOL_MAP_LINE:
        // Single vertices go one at a time; a run made by the crossing option goes as a whole
        // through the count kept before it.
        if (m_LastAction == ACTION_POINT && g_DxfVertexCount > 0) DropLastRecord();
        else if (g_VecTinCrossing && g_DxfVertexCount > 0 && m_CountBefore >= 0 && m_LastAction == ACTION_RUN &&
                 m_CountBefore < g_DxfVertexCount && RunAsLeft()) {
            SwapRecordCount(&m_CountBefore);
            NoteRunLeft();
        }
        break;
    // Undoing an edit is a swap with the backup, so take back and restore are the same act, and
    // using either twice returns to the edited state.
    case VEC_TOOL_END_EDIT: Restore(); break;
    case VEC_TOOL_CIRCLE:
    case VEC_TOOL_ARC:
        if (g_DxfVertexCount <= 0 && m_Clicks == 0) break;
        // Collected clicks go first, one each time. Only when none are left is the finished figure
        // taken back.
        if (m_Clicks > 0) {
            --m_Clicks;
        } else if (m_LastAction == (g_VecTool == VEC_TOOL_CIRCLE ? ACTION_RUN : ACTION_ARC) && m_CountBefore >= 0 &&
                   m_CountBefore < g_DxfVertexCount && RunAsLeft()) {
            SwapRecordCount(&m_CountBefore);
            NoteRunLeft();
        }
        break;
    default: break;
    }
}

void CVecCreate::Restore()
{
    // With the crossing option on, the line tools restore whole runs only; single records are
    // restored only while it is off.
    const bool runs = ((g_VecTool == VEC_TOOL_POLYLINE || g_VecTool == VEC_TOOL_MAP_LINE) && g_VecTinCrossing) ||
                      g_VecTool == VEC_TOOL_CIRCLE || g_VecTool == VEC_TOOL_ARC;
    if (g_VecTool == VEC_TOOL_END_EDIT) {
        bool changed = false;
        {
            CVectorLock lock;
            stDxfVertex* v = lock.Get();
            if (v && m_EditedRecord >= 1 && m_EditedRecord <= g_DxfVertexCount) {
                // Another command (a drape, say) may have changed the record since:
                // the backup would then overwrite what it holds now.
                changed = !SameRecord(v[m_EditedRecord], m_EditLeft);
                if (!changed) {
                    // After the swap the backup holds the other state, which makes the next call
                    // the reverse step. m_EditLeft follows, so the comparison above also holds for
                    // that call.
                    std::swap(v[m_EditedRecord], m_EditBackup);
                    m_EditLeft = v[m_EditedRecord];
                    MarkVectorDataUnsaved();
                }
            }
        }
        if (changed) {
            // The step is dropped, so the message does not come again, and it is shown after the
            // store has been unlocked.
            m_EditedRecord = 0;
            ReportStepRefused(END_EDIT_STEP_NAME);
        }
    } else if (runs) {
        // The kept count is the larger one only after a take back. It must also still lie within
        // g_DxfElementCount, since records beyond that are not there to be restored.
        if ((m_LastAction == ACTION_RUN || m_LastAction == ACTION_ARC) && m_CountBefore > g_DxfVertexCount &&
            m_CountBefore <= g_DxfElementCount && RunAsLeft()) {
            SwapRecordCount(&m_CountBefore);
            NoteRunLeft();
        }
    } else if (g_VecTool == VEC_TOOL_TEXT || g_VecTool == VEC_TOOL_POLYLINE || g_VecTool == VEC_TOOL_MAP_LINE) {
        // One record at a time, up to the highest count the store still holds.
        if (g_DxfVertexCount + 1 <= g_DxfElementCount) {
            ++g_DxfVertexCount;
            PickRecord(g_DxfVertexCount);
            g_DxfGeoref.dxfLoaded = 1;
        }
    }
}

// ---- The click position ------------------------------------------------------------------------

bool CVecCreate::PickPosition(double defaultZ, stVecPosition* out)
{
    const int sx = g_DxfPick.clickX, sy = g_DxfPick.clickY;
    double X = 0, Y = 0, z = 0;
    // The plain position under the click comes first. The line and vertex modes keep it when they
    // find nothing near; the crossing and point modes refuse the click instead.
    ScreenToPlan(sx, sy, &X, &Y);
    // True once z holds a height that belongs to the position. The follow source at the end uses
    // that height and looks for another only without it.
    bool hit = false;
    int32_t pointHit = 0;
    switch (g_VecHitMode) {
    case VEC_HIT_LINE: {
        double hx = 0, hy = 0, hz = 0;
        int px = 0, py = 0;
        if (SnapToDxfLine(sx, sy, &hx, &hy, &hz, &px, &py) > 0) X = hx, Y = hy, z = hz, hit = true;
        break;
    }
    case VEC_HIT_VERTEX:
        if (g_DxfVertexCount >= 1) {
            double hx = 0, hy = 0;
            int px = 0, py = 0;
            if (const int32_t r = SnapToDxfVertex(sx, sy, &hx, &hy, &px, &py); r > 0) {
                CVectorLock lock;
                if (const stDxfVertex* v = lock.Get()) z = v[r].Z;
                X = hx, Y = hy, hit = true;
            }
        }
        break;
    case VEC_HIT_CROSSING: {
        if (g_View3D) return false;
        double xy[2] = {}, z12[2] = {};
        if (SnapToDxfIntersection(POINT{sx, sy}, xy, z12) != 1) return false;
        // Two lines can cross at different heights; the higher one is taken, so 10.2 and 12.5 give
        // 12.5.
        X = xy[0], Y = xy[1], z = std::max(z12[0], z12[1]), hit = true;
        break;
    }
    case VEC_HIT_POINT:
        pointHit = PickNearestPoint(sx, sy, POINT_PICK_LIMIT);
        if (pointHit <= 0 || !g_RndPoints) return false;
        X = g_RndPoints[pointHit].X, Y = g_RndPoints[pointHit].Y;
        // A point without a height gives its position only; the height comes
        // as for a click beside it (its Z 0 is no height).
        hit = !RndPointWithoutHeight(g_RndPoints[pointHit]);
        if (hit) z = g_RndPoints[pointHit].Z;
        break;
    default:
        // A 3D click is a ray and not a position. It is met with the triangulated surface if there
        // is one, else with the horizontal plane at defaultZ.
        if (g_View3D) {
            double hx = 0, hy = 0, hz = 0;
            // The surface pick wants offsets from the screen centre with y upward, hence the
            // reversed subtraction for y.
            if (g_TriValid && g_TriLineCount > 0 &&
                PickTinSurface3D(sx - g_ViewProj.screenCenterX, g_ViewProj.screenCenterY - sy, &hx, &hy, &hz)) {
                X = hx, Y = hy, z = hz, hit = true;
            } else if (PickPointOnPlaneZ(sx, sy, defaultZ, &hx, &hy) == PLANE_PICK_HIT) {
                X = hx, Y = hy, z = defaultZ, hit = true;
            }
        }
        break;
    }
    // The given height wins over everything, also over the height of a snapped vertex or point.
    if (g_VecZSource == VEC_Z_GIVEN) {
        z = g_TraceElevationSaved;
    } else if (g_VecZSource == VEC_Z_TIN) {
        // A picked point that is a corner of the triangulation keeps its own height. Elsewhere the
        // surface height replaces a snapped one, and z stays as it was where the surface has none.
        if (!(pointHit > 0 && IsTinCorner(pointHit))) {
            double t = 0;
            if (TinHeight(X, Y, &t)) z = t;
        }
    } else if (!hit) {
        // Nothing was snapped to: the surface gives the height if it can, and otherwise the
        // caller's default does.
        double t = 0;
        z = TinHeight(X, Y, &t) ? t : defaultZ;
    }
    *out = {X, Y, z};
    return true;
}

// ---- Drawing tools -----------------------------------------------------------------------------

void CVecCreate::AddText()
{
    stVecPosition p;
    if (!PickPosition(g_VecZSource == VEC_Z_GIVEN ? g_TraceElevationSaved : g_ViewCenterZ, &p)) return;
    // Room is made before the record is appended and before the store is locked, because growing
    // may replace the block.
    if (!EnsureVectorRoom()) return;
    const int32_t r = AppendVectorRecord(DXF_KIND_TEXT, p.X, p.Y, p.Z);
    if (r <= 0) return;
    CVectorLock lock;
    if (stDxfVertex* v = lock.Get()) {
        // AppendVectorRecord takes only the kind and position, so the text and its height are
        // written into the new record afterwards.
        v[r].textHeight = g_VecTextHeight;
        if (m_ElevationText) {
            char format[16];
            // Builds the format from the chosen decimals: 2 gives "%.2f", and a height of 12.3456
            // is written as 12.35.
            std::snprintf(format, sizeof format, "%%.%df", std::clamp(g_VecTextDecimals, 0, 3));
            std::snprintf(v[r].text, sizeof v[r].text, format, p.Z);
        } else {
            std::snprintf(v[r].text, sizeof v[r].text, "%s", g_VecText);
        }
    }
    PickRecord(r);
    m_LastAction = ACTION_TEXT;
}

void CVecCreate::AddPolylinePoint()
{
    stVecPosition p;
    if (!PickPosition(g_VecZSource == VEC_Z_GIVEN ? g_TraceElevationSaved : g_ViewCenterZ, &p)) return;
    // A plain vertex, also for the first point of a crossing line, which has no earlier point to
    // walk from.
    if (!g_VecTinCrossing || !m_InProgress || g_DxfVertexCount < 1) {
        // If the store refuses, the line state stays unchanged and the next click tries the same
        // kind of record again.
        if (!AppendWithRoom(m_InProgress ? DXF_KIND_CONTINUE : DXF_KIND_FIRST, p.X, p.Y, p.Z)) return;
        m_LastAction = ACTION_POINT;
        m_InProgress = 1;
        return;
    }
    // The last vertex is copied out so that the lock ends before the store may be grown.
    double lastX = 0, lastY = 0, lastZ = 0;
    {
        CVectorLock lock;
        const stDxfVertex* v = lock.Get();
        if (!v) return;
        lastX = v[g_DxfVertexCount].X, lastY = v[g_DxfVertexCount].Y, lastZ = v[g_DxfVertexCount].Z;
    }
    // The walk starts without a height: the work record's is what an earlier section left.
    std::vector<int32_t> triangles;
    // Walks the triangles from the last vertex to the click and leaves the crossing points in
    // g_QdnSection, which is read below.
    CalcTinProfileWithTriangles(lastX, lastY, p.X, p.Y, PROFILE_WALK_MODE, 0, QDN_NO_HEIGHT, &triangles);
    const stQdnSide& right = g_QdnSection.right;
    const int32_t count = right.count;
    // Too few points for a run, so the click is joined to the line directly.
    if (count < 2) {
        if (AppendWithRoom(DXF_KIND_CONTINUE, p.X, p.Y, p.Z)) m_InProgress = 1;
        return;
    }
    if (!EnsureVectorRoom()) return;
    // Kept because the growth below can still fail, and the earlier run must then remain the one
    // that can be taken back.
    const int32_t previousRun = m_CountBefore;
    m_CountBefore = g_DxfVertexCount;
    // A left count equal to the negated right count marks a section in pieces: piece i runs from
    // right[i] to left[i]. Otherwise the right side alone holds one continuous run.
    if (g_QdnSection.left.count == -count) {
        // Pieces: a piece that does not go on from the last record starts a new element.
        double px = lastX, py = lastY, pz = lastZ;
        for (int32_t i = 1; i <= count; ++i) {
            // When room runs out, the pieces written so far stay and are noted as a run, so they
            // can be taken back together.
            if (!EnsureVectorRoom()) break;
            const stQdnSide& left = g_QdnSection.left;
            // Measured in three dimensions: a jump in height at the same position also starts a
            // new element.
            if (std::sqrt((right.x[i] - px) * (right.x[i] - px) + (right.y[i] - py) * (right.y[i] - py) +
                          (right.height[i] - pz) * (right.height[i] - pz)) > SEGMENT_JOIN)
                AppendAndPick(DXF_KIND_FIRST, right.x[i], right.y[i], right.height[i]);
            AppendAndPick(DXF_KIND_CONTINUE, left.x[i], left.y[i], left.height[i]);
            px = left.x[i], py = left.y[i], pz = left.height[i];
        }
    } else {
        // A run the store cannot hold adds nothing; the drawing stays as it was.
        if (!GrowVectorStoreFor(count + VECTOR_FREE_MIN)) {
            AfxMessageBox(LoadStringOrEmpty(IDS_NO_MEMORY), MB_OK | MB_ICONERROR);
            m_CountBefore = previousRun;
            return;
        }
        for (int32_t i = 1; i <= count; ++i) AppendAndPick(DXF_KIND_CONTINUE, right.x[i], right.y[i], right.height[i]);
    }
    m_LastAction = ACTION_RUN;
    m_InProgress = 1;
    // Has to follow the last append, because it stores the count that the run ended with.
    NoteRunLeft();
}

double CVecCreate::FigureZ(double X, double Y, double clickZ) const
{
    // Asked for each vertex of a circle or arc. With the surface source the figure follows the
    // ground, and vertices off the surface take the height of the third click. With the follow
    // source the whole figure lies flat at that height.
    if (g_VecZSource == VEC_Z_GIVEN) return g_TraceElevationSaved;
    double t = 0;
    if (g_VecZSource == VEC_Z_TIN && TinHeight(X, Y, &t)) return t;
    return clickZ;
}

void CVecCreate::AddCircleOrArc(bool arc)
{
    stVecPosition p;
    if (!PickPosition(g_VecZSource == VEC_Z_GIVEN ? g_TraceElevationSaved : g_ViewCenterZ, &p)) return;
    // Clicks 0, 1 and 2 fill one slot each. The clamp keeps the index inside the array.
    stVecClickPoint& k = m_Points[std::clamp(m_Clicks, 0, 2)];
    k.x = p.X, k.y = p.Y, k.z = p.Z;
    k.sx = g_DxfPick.clickX, k.sy = g_DxfPick.clickY;
    k.visible = 1;
    // The first two clicks are only stored, where DrawVecCreatePoints and DrawRubberBand show
    // them; the third goes on to the figure.
    if (m_Clicks < 2) {
        ++m_Clicks;
        return;
    }
    double cx = 0, cy = 0, r = 0;
    const stVecClickPoint &a = m_Points[0], &b = m_Points[1], &c = m_Points[2];
    // Without a circle through the three points, on a straight line for instance, the clicks are
    // dropped and the user starts again.
    if (CalcCircleFrom3Points(a.x, a.y, b.x, b.y, c.x, c.y, CIRCLE_TOLERANCE, &cx, &cy, &r) != CIRCLE_DONE) {
        m_Clicks = 0;
        return;
    }
    if (arc) WriteArc(cx, cy, r, c.z);
    else WriteCircle(cx, cy, r, c.z);
}

void CVecCreate::WriteCircle(double cx, double cy, double r, double z)
{
    const int32_t n = std::clamp(g_VecDivisions, 3, 3600);
    // Taken before the first append, so that taking back removes the whole figure.
    m_CountBefore = g_DxfVertexCount;
    // One record more than there are divisions: 4 gives 0, 90, 180, 270 and again 0 degrees.
    for (int32_t i = 0; i <= n; ++i) {
        if (!EnsureVectorRoom()) return;   // the figure stops; the clicks stay
        // The last angle is set to exactly 0 instead of 360, so the closing vertex has the very
        // coordinates of the first.
        const double a = (i == n ? 0.0 : i * 360.0 / n) * PI / 180.0;
        const double X = cx + r * std::cos(a), Y = cy + r * std::sin(a);
        AppendAndPick(i == 0 ? DXF_KIND_FIRST : DXF_KIND_CONTINUE, X, Y, FigureZ(X, Y, z));
    }
    m_LastAction = ACTION_RUN;
    m_Clicks = 0;
    NoteRunLeft();
}

void CVecCreate::WriteArc(double cx, double cy, double r, double z)
{
    stVecClickPoint first = m_Points[0], last = m_Points[2];
    double u = AngleOf(cx, cy, first.x, first.y);
    const double m = AngleOf(cx, cy, m_Points[1].x, m_Points[1].y);
    double e = AngleOf(cx, cy, last.x, last.y);
    if ((m - u) > (e - u) && (m - u) * (e - u) > 0) {
        std::swap(first, last);
        std::swap(u, e);
    }
    // An arc across the X axis gets its end raised by a turn, so the angle can simply increase:
    // from 300 to 20 degrees becomes 300 to 380, and 8 divisions give steps of 10.
    const double end = u > e ? e + 360.0 : e;
    const int32_t n = std::clamp(g_VecDivisions, 3, 3600);
    const double step = (end - u) / n;
    m_CountBefore = g_DxfVertexCount;
    // Both ends are written from the clicked positions and not from angle and radius, so the arc
    // meets other lines there exactly.
    if (!AppendWithRoom(DXF_KIND_FIRST, first.x, first.y, FigureZ(first.x, first.y, z))) return;
    double angle = u + step;
    // A guard against a step that does not move the angle (a zero sweep).
    for (int32_t guard = 0; guard <= n + 2; ++guard) {
        // The clicked end is written once the angle has passed it, so the arc ends there even if
        // rounding shifted the steps a little.
        if (angle > end) {
            AppendWithRoom(DXF_KIND_CONTINUE, last.x, last.y, FigureZ(last.x, last.y, z));
            break;
        }
        const double a = (angle >= 360.0 ? angle - 360.0 : angle) * PI / 180.0;
        const double X = cx + r * std::cos(a), Y = cy + r * std::sin(a);
        if (!AppendWithRoom(DXF_KIND_CONTINUE, X, Y, FigureZ(X, Y, z))) return;
        angle += step;
        // For a zero sweep the angle would stand still; lifting it past the end makes the next
        // round write the last point and leave.
        if (!(step > 0)) angle = end + 1.0;
    }
    m_LastAction = ACTION_ARC;
    m_Clicks = 0;
    // As with the other figures, noted after the last append so the count is the final one.
    NoteRunLeft();
}

// ---- End-point edit ------------------------------------------------------------------------------

void CVecCreate::EditEndPoint()
{
    // The height to fall back on: the given one, or the vertex's own, so a vertex moved to where
    // there is no surface keeps its height.
    double defaultZ = g_TraceElevationSaved;
    const int32_t pick = g_DxfPick.record;
    const bool inStore = pick >= 1 && pick <= g_DxfVertexCount;
    if (g_VecZSource != VEC_Z_GIVEN && inStore) {
        CVectorLock lock;
        if (const stDxfVertex* v = lock.Get()) defaultZ = v[pick].Z;
    }
    stVecPosition p;
    if (!PickPosition(defaultZ, &p)) return;
    // Only a drag beyond DRAG_SLOP moves the vertex. A plain click leaves the store alone and goes
    // on to show the record's values.
    if (inStore && m_Moved) {
        CVectorLock lock;
        if (stDxfVertex* v = lock.Get()) {
            // The order matters: the record is copied before it is overwritten and its new state
            // is kept after. Restore swaps with the first copy and uses the second to see whether
            // the record was changed since.
            m_EditBackup = v[pick];
            m_EditedRecord = pick;
            // The second pair of coordinates moves along, so both describe the same place.
            v[pick].X = v[pick].origX = p.X;
            v[pick].Y = v[pick].origY = p.Y;
            v[pick].Z = p.Z;
            m_EditLeft = v[pick];
            MarkVectorDataUnsaved();
        }
    }
    // Reads the record again, so the fields show what the store now holds.
    ShowPickedRecord();
}

void CVecCreate::DragVectorVertex(UINT message, UINT flags, CPoint point)
{
    if (message == WM_LBUTTONDOWN) {
        // With Ctrl or Alt held the press is left alone, so no vertex is grabbed.
        if (g_VecTool != VEC_TOOL_END_EDIT || (flags & MK_CONTROL) || AltHeld()) return;
        if (m_Grabbed) {
            m_Grabbed = 0;
            RedrawMainViewFull();
        }
        ClearPick();
        // The projection must match the current view before the vertices are projected with it.
        SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
        int32_t best = GRAB_REACH, found = 0;
        {
            CVectorLock lock;
            const stDxfVertex* v = lock.Get();
            for (int32_t i = 1; v && i <= g_DxfVertexCount; ++i) {
                const double world[3] = {v[i].X, v[i].Y, v[i].Z};
                POINT s{};
                // A vertex that does not project cleanly is passed over and cannot be grabbed.
                if (ProjectPoint(&g_ViewProj, world, &s) != 0) continue;
                const int32_t d = std::abs(s.x - point.x) + std::abs(s.y - point.y);
                // The strict comparison lets the lowest record number win a tie. On a closed
                // circle, whose first and last vertices coincide, the first is grabbed.
                if (d < best) {
                    best = d;
                    found = i;
                }
            }
            if (found) {
                m_Grabbed = found;
                // The first click slot doubles as the position of the dragged marker. That does
                // not disturb the circle tools, since SetTool resets the click count.
                m_Points[0].x = v[found].X, m_Points[0].y = v[found].Y, m_Points[0].z = v[found].Z;
                PickRecord(found);
            }
        }
        m_Moved = 0;
        m_Press = point;
        RedrawMainViewFull();
        return;
    }
    if (message != WM_MOUSEMOVE || !m_Grabbed) return;
    // The release does not end the grab; the first move without the button does, and the marker
    // disappears with it.
    if (!(flags & MK_LBUTTON)) {
        m_Grabbed = 0;
        RedrawMainViewFull();
        return;
    }
    // Follows the current distance and does not stay set: dragging back to within 5 pixels of the
    // press makes the release change nothing.
    m_Moved = std::abs(point.x - m_Press.x) > DRAG_SLOP || std::abs(point.y - m_Press.y) > DRAG_SLOP;
    // Only the marker moves here. The record is changed by EditEndPoint on release, from the
    // release position.
    stVecClickPoint& k = m_Points[0];
    if (!g_View3D) {
        ScreenToPlan(point.x, point.y, &k.x, &k.y);
        double t = 0;
        if (TinHeight(k.x, k.y, &t)) k.z = t;
    } else {
        double X = 0, Y = 0, Z = 0;
        // Away from the surface the marker slides on a level plane: the given height, or the
        // height it last had.
        const double plane = g_VecZSource == VEC_Z_GIVEN ? g_TraceElevationSaved : k.z;
        if (g_TriValid && g_TriLineCount > 0 &&
            PickTinSurface3D(point.x - g_ViewProj.screenCenterX, g_ViewProj.screenCenterY - point.y, &X, &Y, &Z)) {
            k.x = X, k.y = Y, k.z = Z;
        } else if (PickPointOnPlaneZ(point.x, point.y, plane, &X, &Y) == PLANE_PICK_HIT) {
            k.x = X, k.y = Y, k.z = plane;
        }
    }
    RedrawMainView();
}

// ---- Mapping code ----------------------------------------------------------------------------------

void CVecCreate::SelectMappingCode()
{
    m_CodeText.Empty();
    SetDlgItemText(IDC_CODE_TEXT, "");
    // This also clears pick and marks, so the layer set further down cannot reach records found
    // earlier.
    SetTool(VEC_TOOL_MAP_LINE, false);
    // Map lines usually run from point to point, so that hit mode is preset when there are points
    // to hit.
    if (CWnd* w = GetDlgItem(IDC_HIT_POINT); w && w->IsWindowEnabled()) {
        g_VecHitMode = VEC_HIT_POINT;
        CheckRadioButton(IDC_HIT_CROSSING, IDC_HIT_POINT, IDC_HIT_POINT);
    }
    int32_t code[3] = {m_Code[0], m_Code[1], m_Code[2]};
    // On cancel the former code stays and is still used below. The clamp holds each part to the
    // two digits it has in the layer name.
    if (ChooseMapCode(this, code))
        for (int k = 0; k < 3; ++k) m_Code[k] = static_cast<uint8_t>(std::clamp(code[k], 0, 99));
    SetCodeText(true);
    char name[16];
    // The reverse of MapCodeOfLayer: 1, 2 and 3 give "010203".
    std::snprintf(name, sizeof name, "%02d%02d%02d", m_Code[0], m_Code[1], m_Code[2]);
    int32_t number = 0, colour = g_TraceVectorColour;
    FindOrAddDxfLayer(name, number, colour);
    g_TraceVectorLayer = g_DxfPick.spare3[0] = number;
    g_TraceVectorColour = colour;
    m_LayerEdit.SetValue(number);
    // Called by hand because setting the field moves no focus. With the pick cleared and the
    // map-line tool active it only takes over the layer number.
    OnEditLeft(IDC_LAYER);
    RefreshFields();
    Invalidate(FALSE);
    RedrawMainViewFull();
}

// ---- Saving ----------------------------------------------------------------------------------------

void CVecCreate::SaveVectors()
{
    SaveVectorDataAs(this, true);
}

// ---- Overlays ----------------------------------------------------------------------------------------

void CVecCreate::DrawVecCreateCursor(CDC* dc)
{
    // The marker shows only while a vertex is held.
    if (!dc || !m_Grabbed) return;
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    const double world[3] = {m_Points[0].x, m_Points[0].y, m_Points[0].z};
    POINT p{};
    if (ProjectPoint(&g_ViewProj, world, &p) != 0) return;
    CBrush gold(RGB(255, 215, 0));
    dc->FillRect(CRect(p.x - 3, p.y - 3, p.x + 3, p.y + 3), &gold);
}

void CVecCreate::DrawVecCreatePoints(CDC* dc)
{
    if (!dc || m_Clicks < 1) return;
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    // The outline of the first click's circle and the line between the clicks use this pen.
    CPen pen(PS_SOLID, 1, RGB(255, 64, 64));
    CBrush yellow(RGB(255, 255, 0)), red(RGB(255, 0, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&yellow);
    POINT p1{}, p2{};
    const double w1[3] = {m_Points[0].x, m_Points[0].y, m_Points[0].z};
    // Remembered because the joining line below also needs the first point on the screen.
    const bool see1 = m_Points[0].visible && ProjectPoint(&g_ViewProj, w1, &p1) == 0;
    if (see1) dc->Ellipse(p1.x - 4, p1.y - 4, p1.x + 4, p1.y + 4);
    const double w2[3] = {m_Points[1].x, m_Points[1].y, m_Points[1].z};
    if (m_Clicks >= 2 && m_Points[1].visible && ProjectPoint(&g_ViewProj, w2, &p2) == 0) {
        dc->FillRect(CRect(p2.x - 4, p2.y - 4, p2.x + 4, p2.y + 4), &red);
        if (see1) {
            dc->MoveTo(p1.x, p1.y);
            dc->LineTo(p2.x, p2.y);
        }
    }
    // The old objects go back before the pen and brushes are destroyed; a GDI object cannot be
    // deleted while it is selected.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

void CVecCreate::DrawRubberBand(CDC* dc, CPoint cursor, CPen* pen)
{
    double X = 0, Y = 0, Z = 0;
    // The band starts at the newest record of an unfinished line, or at the latest click of a
    // circle or arc. With neither there is nothing to draw.
    if ((g_VecTool == VEC_TOOL_POLYLINE || g_VecTool == VEC_TOOL_MAP_LINE) && m_InProgress && g_DxfVertexCount > 0) {
        CVectorLock lock;
        const stDxfVertex* v = lock.Get();
        if (!v) return;
        X = v[g_DxfVertexCount].X, Y = v[g_DxfVertexCount].Y, Z = v[g_DxfVertexCount].Z;
    } else if ((g_VecTool == VEC_TOOL_CIRCLE || g_VecTool == VEC_TOOL_ARC) && m_Clicks > 0) {
        // Two clicks use the second slot, one click the first.
        const stVecClickPoint& k = m_Points[m_Clicks >= 2 ? 1 : 0];
        X = k.x, Y = k.y, Z = k.z;
    } else {
        return;
    }
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    const double world[3] = {X, Y, Z};
    POINT from{};
    // Less strict than the markers: only a start out of depth stops the band, so a line can still
    // be drawn from a vertex outside the window.
    if (ProjectPoint(&g_ViewProj, world, &from) == OUT_DEPTH) return;
    CPen* old = dc->SelectObject(pen);
    dc->MoveTo(from.x, from.y);
    dc->LineTo(cursor.x, cursor.y);
    dc->SelectObject(old);
    // The length is a distance in the plan, and in 3D a cursor position alone gives no ground
    // point to measure to.
    if (g_View3D) return;
    double cx = 0, cy = 0;
    ScreenToPlan(cursor.x, cursor.y, &cx, &cy);
    char text[48];
    const int len = std::snprintf(text, sizeof text, "L:%10.3f  ", std::hypot(cx - X, cy - Y));
    // The opaque background and the fixed number width let each new length cover the one before.
    dc->SetBkMode(OPAQUE);
    dc->SetBkColor(RGB(0, 0, 0));
    dc->SetTextColor(RGB(255, 255, 255));
    dc->SetTextAlign(TA_LEFT | TA_TOP);
    dc->TextOut(20, 10, text, len);
}

// ---- Mode 22 ------------------------------------------------------------------------------------------

CEModeVecCreate::CEModeVecCreate()
{
    Activate();
}

CEModeVecCreate::~CEModeVecCreate()
{
    g_EditOp = 0;
}

void CEModeVecCreate::Activate()
{
    g_EditOp = EDIT_OP_VECTOR;
    // Releases are ignored until a press has arrived in this mode. Otherwise the release of a
    // click that began before the mode did would count as the first point.
    m_IgnoreRelease = true;
    g_ShowBackDxf = -1;
    RedrawMainView();
}

void CEModeVecCreate::OnLButtonDown(UINT flags, CPoint point)
{
    // The press itself only grabs a vertex for an end-point edit; everything else waits for the
    // release.
    m_IgnoreRelease = false;
    if (CVecCreate* dlg = VectorCreateWindow()) dlg->DragVectorVertex(WM_LBUTTONDOWN, flags, point);
}

void CEModeVecCreate::OnLButtonUp(UINT, CPoint point)
{
    if (m_IgnoreRelease) return;
    CVecCreate* dlg = VectorCreateWindow();
    if (!dlg) return;
    // The position is stored before the command, because the tools read the click from g_DxfPick
    // and not from an argument.
    g_DxfPick.clickX = point.x;
    g_DxfPick.clickY = point.y;
    dlg->OnToolCommand(VEC_CMD_CLICK);
}

void CEModeVecCreate::OnMouseMove(UINT flags, CPoint point)
{
    // Kept for DrawOverlay, which gets no position of its own. Until the first move m_HasCursor
    // prevents a band to a meaningless place.
    m_Cursor = point;
    m_HasCursor = true;
    if (CVecCreate* dlg = VectorCreateWindow()) dlg->DragVectorVertex(WM_MOUSEMOVE, flags, point);
    RedrawMainView();
}

void CEModeVecCreate::OnRButtonDblClk(UINT, CPoint)
{
    if (AfxMessageBox("ベクトル作成を終了します。", MB_OKCANCEL | MB_ICONWARNING) != IDOK) return;
    if (CEventModeParent* modes = MainModeHolder()) modes->RemoveMode(MODE_VEC_CREATE);
}

void CEModeVecCreate::DrawOverlay(CDC* dc)
{
    CVecCreate* dlg = VectorCreateWindow();
    if (!dlg || !dc) return;
    dlg->DrawVecCreateCursor(dc);
    dlg->DrawVecCreatePoints(dc);
    // Drawn last, so the band and the length lie above the markers.
    if (m_HasCursor) dlg->DrawRubberBand(dc, m_Cursor, &m_RubberPen);
}

void CEModeVecCreate::OnKeyDown(UINT virtualKey, UINT, UINT)
{
    struct stKey {
        UINT key;
        UINT command;
    };
    // Letters are virtual key codes, which are the capital letters whether Shift is held or not.
    // Escape and Backspace both take a step back; they do not close the window.
    static constexpr stKey KEYS[] = {
        {'D', VEC_CMD_DELETE},     {VK_DELETE, VEC_CMD_DELETE},   {VK_RETURN, VEC_CMD_END_LINE},
        {VK_ESCAPE, VEC_CMD_TAKE_BACK}, {VK_BACK, VEC_CMD_TAKE_BACK}, {VK_INSERT, VEC_CMD_RESTORE},
        {'P', VEC_CMD_POLYLINE},   {'G', VEC_CMD_MAP_LINE},       {'T', VEC_CMD_TEXT},
        {'E', VEC_CMD_END_EDIT},   {'Y', VEC_CMD_CIRCLE},         {'Z', VEC_CMD_ARC},
        {'S', VEC_CMD_SEARCH},     {'N', VEC_CMD_HIT_NONE},       {'F', VEC_CMD_HIT_VERTEX},
        {'L', VEC_CMD_HIT_LINE},   {'C', VEC_CMD_HIT_CROSSING},   {'R', VEC_CMD_HIT_POINT},
        {'M', VEC_CMD_Z_FOLLOW},   {'K', VEC_CMD_Z_TIN},          {'A', VEC_CMD_Z_GIVEN},
    };
    CVecCreate* dlg = VectorCreateWindow();
    if (!dlg) return;
    for (const stKey& k : KEYS)
        if (k.key == virtualKey) {
            dlg->OnToolCommand(k.command);
            // Said only for keys found in the table, so any other key is left to the rest of the
            // program.
            MarkKeyHandled();
            return;
        }
}
