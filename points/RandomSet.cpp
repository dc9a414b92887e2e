#include "points/RandomSet.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/PointHeight.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "app/EditPoint.h"
#include "render/DataExtents.h"
#include "tin/TinCheck.h"
#include "tin/TinMessages.h"
#include "app/UnsavedParts.h"
#include "app/ViewRequests.h"
#include "platform/base/CString.h"
#include "ui/DlgNumbers.h"
#include "ui/PointInputSettings.h"
#include "ui/TypedText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

CRandomSet* g_RandomSetDlg = nullptr;
int32_t g_RandomSetChanged = 0;

namespace {

constexpr int IDC_ELEVATION = 1330, IDC_NAME = 1333, IDC_X = 1338, IDC_Y = 1340, IDC_ZONE = 1319;
constexpr int IDC_NUMBER = 1629;
constexpr int IDC_LAT_D = 1376, IDC_LAT_M = 1377, IDC_LAT_S = 1378;
constexpr int IDC_LON_D = 1380, IDC_LON_M = 1381, IDC_LON_S = 1382;
constexpr int IDC_COPY = 1729, IDC_REGISTER = 2135;

constexpr UINT IDS_NO_POINT_MEMORY = 5394;       // "ランダムデータのメモリ確保に失敗しました。"
constexpr UINT IDS_EDIT_CAPTION = 5409;          // "ランダム点編集 NO. %d"
constexpr UINT IDS_OUTLINE_STAYS_VALID = 5448;   // "外周の点は未使用にできません。"
constexpr UINT IDS_NEW_POINT_CAPTION = 5621;     // "新規ランダム点作成"

constexpr double UNMOVED_DISTANCE2 = 0.001;      // squared plan distance under which nothing moved
constexpr int FIELD_CHARS = 64;
constexpr int NAME_KEPT_BYTES = 8;

const int kAngleFields[2][3] = {{IDC_LAT_D, IDC_LAT_M, IDC_LAT_S}, {IDC_LON_D, IDC_LON_M, IDC_LON_S}};

CString FieldText(CWnd* dialog, int id)
{
    char text[FIELD_CHARS + 1] = {};
    dialog->GetDlgItemText(id, text, sizeof(text));
    return text;
}

bool InOutline(int32_t p)
{
    if (!g_BndList || p <= 0) return false;
    const int32_t n = std::clamp(g_BndList[0], 0, BND_LIST_MAX_POINTS);
    return std::find(g_BndList + 1, g_BndList + 1 + n, p) != g_BndList + 1 + n;
}

} // namespace

// ---- The dialog --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRandomSet, CDialogEx)
    ON_EN_KILLFOCUS(IDC_ELEVATION, OnElevationKillFocus)
    ON_EN_KILLFOCUS(IDC_NAME, OnNameKillFocus)
    ON_EN_KILLFOCUS(IDC_X, OnXKillFocus)
    ON_EN_KILLFOCUS(IDC_Y, OnYKillFocus)
    ON_EN_KILLFOCUS(IDC_ZONE, OnZoneKillFocus)
    ON_EN_KILLFOCUS(IDC_LAT_D, OnLatitudeDegreesKillFocus)
    ON_EN_KILLFOCUS(IDC_LAT_M, OnLatitudeMinutesKillFocus)
    ON_EN_KILLFOCUS(IDC_LAT_S, OnLatitudeSecondsKillFocus)
    ON_EN_KILLFOCUS(IDC_LON_D, OnLongitudeDegreesKillFocus)
    ON_EN_KILLFOCUS(IDC_LON_M, OnLongitudeMinutesKillFocus)
    ON_EN_KILLFOCUS(IDC_LON_S, OnLongitudeSecondsKillFocus)
    ON_BN_CLICKED(IDC_POINT_VALID, OnValid)
    ON_BN_CLICKED(IDC_POINT_INVALID, OnInvalid)
    ON_COMMAND_RANGE(IDC_PLOT_BOTH, IDC_PLOT_NONE, OnPlot)
    ON_BN_CLICKED(IDC_REGISTER, OnRegister)
    ON_BN_CLICKED(IDC_COPY, OnCopy)
    ON_WM_RBUTTONUP()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CRandomSet::CRandomSet(CWnd* parent) : CDialogEx(DLG_RANDOM_SET, parent) { InitEllipsoidBessel(&m_Ellipsoid); }

CRandomSet::~CRandomSet()
{
    if (g_RandomSetDlg == this) g_RandomSetDlg = nullptr;
}

void CRandomSet::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_NAME, m_NameEdit);
}

BOOL CRandomSet::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    g_RandomSetDlg = this;
    g_RandomSetChanged = 0;
    m_Ellipsoid = DatumEllipsoid(g_DatumChoice);
    // Centred on the mouse pointer, on the screen.
    CRect own;
    GetWindowRect(&own);
    POINT cursor;
    GetCursorPos(&cursor);
    const int x = std::clamp(static_cast<int>(cursor.x) - own.Width() / 2, 0,
                             std::max(0, GetSystemMetrics(SM_CXSCREEN) - own.Width()));
    const int y = std::clamp(static_cast<int>(cursor.y) - own.Height() / 2, 0,
                             std::max(0, GetSystemMetrics(SM_CYSCREEN) - own.Height()));
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    if (g_RndEditMode != 0) {
        SetWindowText(LoadStringOrEmpty(IDS_NEW_POINT_CAPTION));
        if (CWnd* copy = GetDlgItem(IDC_COPY)) copy->ShowWindow(SW_HIDE);
    }
    const int32_t a = g_PickPointA;
    if (a != 0) {
        m_Shown.Show(this, IDC_X, "%12.4f", NoNegativeZero(g_EditPoint.X, 4));
        m_Shown.Show(this, IDC_Y, "%12.4f", NoNegativeZero(g_EditPoint.Y, 4));
        // A point without a height shows none; left so, it keeps none.
        if (RndPointWithoutHeight(g_EditPoint)) m_Shown.ShowText(this, IDC_ELEVATION, "");
        else m_Shown.Show(this, IDC_ELEVATION, "%8.3f", NoNegativeZero(g_EditPoint.Z, 3));
        char name[RND_NAME_BYTES + 1] = {};
        std::memcpy(name, g_EditPoint.name, RND_NAME_BYTES);
        m_NameEdit.SetWindowText(name);
        char zone[16];
        std::snprintf(zone, sizeof(zone), "%2d", g_PlaneZone);
        SetDlgItemText(IDC_ZONE, zone);
        ShowLatLong();
        if (a <= g_RndCount) {
            CString text;
            text.Format("NO. %d", a);
            SetDlgItemText(IDC_NUMBER, text);
            text.Format(LoadStringOrEmpty(IDS_EDIT_CAPTION), a);
            SetWindowText(text);
        }
        CheckPointFlagRadios(this, g_EditPoint.flag1, g_EditPoint.flag3);
    }
    if (a >= 1 && a <= g_RndCount && g_RndPoints) {
        const double dx = g_RndPoints[a].X - g_EditPoint.X, dy = g_RndPoints[a].Y - g_EditPoint.Y;
        // Not moved: nothing to copy; moved: the number is no longer this point's.
        const int hide = dx * dx + dy * dy < UNMOVED_DISTANCE2 ? IDC_COPY : IDC_NUMBER;
        if (CWnd* c = GetDlgItem(hide)) c->ShowWindow(SW_HIDE);
    }
    return TRUE;
}

// Enter moves on like Tab unless the focus is on "登録" or "中止"; Shift+S (or S
// sent to the dialog itself) registers unless the focus is on those buttons or
// in the name field.
BOOL CRandomSet::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN) {
        const HWND focus = ::GetFocus();
        const bool onButtons = focus == ::GetDlgItem(m_hWnd, IDC_REGISTER) || focus == ::GetDlgItem(m_hWnd, IDCANCEL);
        if (msg->wParam == VK_RETURN && !onButtons) msg->wParam = VK_TAB;
        if (msg->wParam == 'S' && (msg->hwnd == m_hWnd || (GetKeyState(VK_SHIFT) < 0 && !onButtons &&
                                                             focus != m_NameEdit.m_hWnd))) {
            OnRegister();
            return TRUE;
        }
    }
    return CDialogEx::PreTranslateMessage(msg);
}

// A field left as shown (rounded) keeps the value it stands for; only a field
// whose text was changed is read.
void CRandomSet::OnElevationKillFocus()
{
    if (!m_Shown.Changed(this, IDC_ELEVATION)) return;
    g_EditPoint.Z = TypedNumber(FieldText(this, IDC_ELEVATION));
    m_Shown.Show(this, IDC_ELEVATION, "%12.3f", NoNegativeZero(g_EditPoint.Z, 3));
    g_RandomSetChanged = -1;
}

// The first 8 bytes without control characters, never half of a double-byte character; the bytes after
// the name's end (the colour cache) stay.
void CRandomSet::OnNameKillFocus()
{
    CString text;
    m_NameEdit.GetWindowText(text);
    // A name with characters the program's text lacks is refused: the name before stays.
    if (RefuseTextNotHeld(m_NameEdit.m_hWnd, "点名")) {
        m_NameEdit.SetWindowText(SjisCut(std::string_view(g_EditPoint.name, NAME_KEPT_BYTES), NAME_KEPT_BYTES).c_str());
        return;
    }
    const std::string name = TypedPointName(text.GetString(), NAME_KEPT_BYTES);
    std::memset(g_EditPoint.name, 0, NAME_KEPT_BYTES + 1);
    std::memcpy(g_EditPoint.name, name.data(), name.size());
    m_NameEdit.SetWindowText(name.c_str());
    g_RandomSetChanged = -1;
}

void CRandomSet::TakeCoordinate(bool x)
{
    const int id = x ? IDC_X : IDC_Y;
    if (!m_Shown.Changed(this, id)) return;
    double& v = x ? g_EditPoint.X : g_EditPoint.Y;
    v = TypedNumber(FieldText(this, id));
    m_Shown.Show(this, id, "%13.4f", NoNegativeZero(v, 4));
    g_RandomSetChanged = -1;
    ShowLatLong();
}

void CRandomSet::OnZoneKillFocus()
{
    const long zone = TypedInteger(FieldText(this, IDC_ZONE));
    if (zone >= 0 && zone <= PLANE_ZONE_COUNT) g_PlaneZone = static_cast<int32_t>(zone);
    char text[16];
    std::snprintf(text, sizeof(text), "%2d", g_PlaneZone);
    SetDlgItemText(IDC_ZONE, text);
    ShowLatLong();
}

// A decimal point in the degrees empties the minutes and seconds of that angle,
// one in the minutes the seconds; then both angles give X and Y in the zone and
// are shown again split. Angles left as shown (the seconds rounded) leave X
// and Y as they are.
void CRandomSet::TakeAngleField(bool latitude, int part)
{
    const int* fields = kAngleFields[latitude ? 0 : 1];
    if (!m_Shown.Changed(this, fields[part])) return;
    if (part < 2 && FieldText(this, fields[part]).Find('.') >= 0)
        for (int later = part + 1; later < 3; ++later) SetDlgItemText(fields[later], " 0");
    // Minutes or seconds of 60 or more would be the next degree or minute:
    // refused, and the angles of the point as it stands shown again (without a
    // zone they stand for no point and stay as typed).
    const bool zoned = g_PlaneZone >= 1 && g_PlaneZone <= PLANE_ZONE_COUNT;
    double angle[2], minutes = 0, seconds = 0;
    for (int k = 0; k < 2; ++k) {
        if (!TakeTypedDmsPart(this, kAngleFields[k][1], &minutes) || !TakeTypedDmsPart(this, kAngleFields[k][2], &seconds)) {
            if (zoned) ShowLatLong();
            return;
        }
        // The sign of the degrees is that of the whole angle ("-0" 30' is -0.5).
        const CString degreesText = FieldText(this, kAngleFields[k][0]);
        const double degrees = TypedNumber(degreesText);
        const char* first = degreesText.GetString();
        while (*first == ' ' || *first == '\t') ++first;
        const bool negative = degrees < 0 || (degrees == 0 && *first == '-');
        const double magnitude = std::fabs(degrees) + minutes / 60.0 + seconds / 3600.0;
        angle[k] = negative ? -magnitude : magnitude;
    }
    if (zoned) {
        GeoToPlane(m_Ellipsoid, &g_EditPoint.X, &g_EditPoint.Y, g_ZoneOrigins.latitude[g_PlaneZone],
                   g_ZoneOrigins.longitude[g_PlaneZone], angle[0], angle[1]);
        m_Shown.Show(this, IDC_X, "%13.4f", NoNegativeZero(g_EditPoint.X, 4));
        m_Shown.Show(this, IDC_Y, "%13.4f", NoNegativeZero(g_EditPoint.Y, 4));
    }
    ShowAngle(true, angle[0]);
    ShowAngle(false, angle[1]);
}

void CRandomSet::ShowAngle(bool latitude, double degrees)
{
    const int* fields = kAngleFields[latitude ? 0 : 1];
    // Split without the sign, which goes in front of the degrees, "-0" too: the
    // seconds field shows four decimals. An angle that is no position shows none.
    stDms dms;
    bool negative = false;
    if (!SplitSignedDegrees(degrees, 4, &dms, &negative)) {
        for (int i = 0; i < 3; ++i) m_Shown.ShowText(this, fields[i], "");
        return;
    }
    m_Shown.ShowText(this, fields[0], StringPrintf(" %3s", ((negative ? "-" : "") + std::to_string(dms.degrees)).c_str()));
    m_Shown.ShowText(this, fields[1], StringPrintf(" %2d", dms.minutes));
    m_Shown.Show(this, fields[2], " %7.4f", dms.seconds);
}

void CRandomSet::ShowLatLong()
{
    if (g_PlaneZone < 1 || g_PlaneZone > PLANE_ZONE_COUNT) {
        for (const auto& angle : kAngleFields)
            for (int id : angle) m_Shown.ShowText(this, id, "");
        return;
    }
    double lat, lon;
    PlaneToGeo(m_Ellipsoid, g_EditPoint.X, g_EditPoint.Y, g_ZoneOrigins.latitude[g_PlaneZone],
               g_ZoneOrigins.longitude[g_PlaneZone], &lat, &lon);
    ShowAngle(true, lat);
    ShowAngle(false, lon);
}

// A point without a height stays out of the TIN: its 0 is no ground.
void CRandomSet::OnValid()
{
    if (TakeIntoTin(g_EditPoint)) return;
    stKeptWithoutHeight kept;
    kept.Note(g_PickPointA);
    AfxMessageBox(PointsKeptWithoutHeightText(kept).c_str(), MB_OK | MB_ICONINFORMATION);
    CheckRadioButton(IDC_POINT_INVALID, IDC_POINT_VALID, IDC_POINT_INVALID);
}

void CRandomSet::OnInvalid()
{
    if (InOutline(g_PickPointA)) {
        AfxMessageBox(IDS_OUTLINE_STAYS_VALID, MB_OK | MB_ICONINFORMATION);
        g_EditPoint.flag1 = 0;
        CheckRadioButton(IDC_POINT_INVALID, IDC_POINT_VALID, IDC_POINT_VALID);
        return;
    }
    g_EditPoint.flag1 = 1;
}

void CRandomSet::OnPlot(UINT id)
{
    const int16_t labels = PlotLabelsOfRadio(id);
    if (labels >= 0) g_EditPoint.flag3 = labels;
}

void CRandomSet::OnRegister()
{
    const int32_t a = g_PickPointA;
    // Only an existing point or the one staged behind the last can be written.
    if (a <= 0 || a > g_RndCount + 1 || !g_RndPoints) {
        EndDialog(IDCANCEL);
        return;
    }
    MarkModified(DATA_PART_POINTS);
    g_TakeBackCount = a;
    // A TIN vertex moved past its neighbours folds triangles over those beside
    // them, where heights then come out wrong: the user is told at once.
    const bool moved = a <= g_RndCount && g_TriValid && g_TriLines &&
                       (g_RndPoints[a].X != g_EditPoint.X || g_RndPoints[a].Y != g_EditPoint.Y);
    // Only the triangles with the point as a corner can turn: those are checked.
    const std::vector<int32_t> around =
        moved ? LinesAtPoint(g_TriLines, g_TriLineCount, a) : std::vector<int32_t>{};
    const int32_t turnedBefore = moved ? FindTurnedTriangles(g_RndPoints, g_RndCount, g_TriLines, around).count : 0;
    g_RndPoints[a] = g_EditPoint;
    if (a == g_RndCount + 1) {
        g_RndCount += 1;
        g_TakeBackCount = -1;
        g_RndValid = 1;
    }
    UpdateExtentsForPoint(a);
    g_RedrawFlags = -1;
    if (moved) {
        const int32_t turned = FindTurnedTriangles(g_RndPoints, g_RndCount, g_TriLines, around).count;
        if (turned > turnedBefore)
            AfxMessageBox(StringPrintf("点 %d を動かしたため、三角網の三角形 %d 個が裏返るか面積がなくなりました。\n"
                                       "そこでは標高が正しく求められません。三角網を作り直してください。",
                                       static_cast<int>(a), static_cast<int>(turned - turnedBefore))
                              .c_str(),
                          MB_OK | MB_ICONWARNING);
    }
    EndDialog(IDOK);
}

// A new point with the stored record of the point (its elevation, name and
// flags) at the staged position. The array grows when fewer than 200 records
// are free; with no room left for the point and the end mark the copy is
// refused with a message and the dialog stays.
void CRandomSet::OnCopy()
{
    if (g_RndCapacity - g_RndCount < RANDOM_SET_COPY_MIN_FREE) {
        const int32_t old = g_RndCapacity;
        if (ResizeRndArray(old + RND_APPEND_GROW_STEP) == 0) {
            g_RndCapacity = old + RND_APPEND_GROW_STEP;
        } else {
            ResizeRndArray(old);
            g_RndCapacity = old;
        }
    }
    const int32_t a = g_PickPointA;
    if (a < 1 || a > g_RndCount || !g_RndPoints) {
        EndDialog(IDCANCEL);
        return;
    }
    const int32_t n = g_RndCount + 1;
    if (n + 1 >= g_RndCapacity) {
        AfxMessageBox(IDS_NO_POINT_MEMORY, MB_OK | MB_ICONERROR);
        return;
    }
    g_RndPoints[n] = g_RndPoints[a];
    g_RndPoints[n].X = g_EditPoint.X;
    g_RndPoints[n].Y = g_EditPoint.Y;
    g_RndCount = n;
    MarkModified(DATA_PART_POINTS);
    g_TakeBackCount = -1;
    g_RndValid = 1;
    g_PickPointA = n;
    WriteRndEndRecord(g_RndPoints, n);
    UpdateExtentsForPoint(n);
    g_RedrawFlags = -1;
    EndDialog(RANDOM_SET_COPIED);
}

void CRandomSet::OnCancel()
{
    g_PickPointA = 0;
    g_RandomSetDlg = nullptr;
    if (g_RandomSetChanged) g_RedrawFlags = -1;
    EndDialog(IDCANCEL);
}

void CRandomSet::OnRButtonUp(UINT, CPoint)
{
    g_RandomSetDlg = nullptr;
    EndDialog(IDCANCEL);
}

// However the dialog ended: the end mark behind the last point (a staged point
// that was not registered is dropped) and no picks.
void CRandomSet::OnDestroy()
{
    if (g_RndPoints && g_RndCount + 1 < g_RndCapacity) WriteRndEndRecord(g_RndPoints, g_RndCount);
    g_PickPointC = g_PickPointB = g_PickPointA = 0;
    g_RandomSetDlg = nullptr;
    CDialogEx::OnDestroy();
    RedrawMainView();
}
