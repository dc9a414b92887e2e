// The parameter page of the preferences window.

#include "ui/PrefParamForm.h"

#include "alignment/RouteSettings.h"
#include "app/FileHelpers.h"
#include "app/StartValues.h"
#include "render/ViewState.h"
#include "sections/SectionState.h"
#include "ui/AlphaMessage.h"
#include "ui/DisplayPreferences.h"
#include "ui/PreferenceDlg.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>

namespace {

constexpr int IDC_DECIMALS = 1201, IDC_DOT_SIZE = 1206, IDC_FIT_RANGE = 1202, IDC_ROT_AXIS = 1205;
constexpr int IDC_OWN_SECTIONS = 1085, IDC_OTHER_SECTIONS = 1086, IDC_CURSOR_STEP = 1280;
constexpr int IDC_SAMPLE_NORMAL = 1088, IDC_SAMPLE_IP = 1087;
constexpr int IDC_HIGHEST = 1633, IDC_LOWEST = 1636, IDC_BOTH = 1637;
constexpr int IDC_EXTRACT_WIDTH = 1320, IDC_LABEL_SIZE = 1321, IDC_LABEL_COLOR = 1052, IDC_LINE_WIDTH = 1207;
constexpr int IDC_AZIMUTH = 1011, IDC_TILT = 1012, IDC_ROT_MARK = 1076;
constexpr int IDC_WORK_FOLDER_BUTTON = 1048, IDC_WORK_FOLDER = 1314;
constexpr UINT IDI_WORK_FOLDER = 216;
constexpr int ICON_UNITS = 16;

// The largest value the one-digit azimuth field can show below a full turn; the field is set up to
// wrap around.
constexpr double AZIMUTH_MAX = 359.9;
constexpr double TILT_MIN = -90.0, TILT_MAX = 30.0;
constexpr double CURSOR_STEP_MIN = 1.0, CURSOR_STEP_MAX = 100.0;   // per cent of the view
constexpr double EXTRACT_MIN = 0.01, EXTRACT_MAX = 10.0;
constexpr double LABEL_MIN = 0.1, LABEL_MAX = 50.0;

// The point-size list shows 1 to 4 dots; item 3 (4 dots) stands for code 0.
int DotItemOfCode(int32_t code) { return code == 0 ? 3 : std::clamp(code, 1, 3) - 1; }
// The inverse of DotItemOfCode: items 0, 1 and 2 give codes 1, 2 and 3, and item 3 gives code 0.
// Both have to change together, or a size read back would differ from the one shown.
int32_t DotCodeOfItem(int item) { return item == 3 ? 0 : item + 1; }

void SetUp(CNumSpinEdit& edit, int digits, double minimum, double maximum, double step, bool wrap = false)
{
    edit.m_nDigits = digits;
    edit.m_dMin = minimum;
    edit.m_dMax = maximum;
    edit.m_dStep = step;
    edit.m_bWrapAround = wrap;
}

// An item's index is its number minus first. Lists filled from 1 therefore need an offset of one
// when a selection is set or read, while the decimals list, filled from 0, needs none.
void FillNumbered(CComboBox* box, int first, int last)
{
    for (int i = first; i <= last; ++i) {
        char text[16];
        std::snprintf(text, sizeof(text), " %d ", i);
        box->AddString(text);
    }
}

void RedrawView() { RedrawMainViewFull(); }

} // namespace

// Controls that share OnReadBackOnly or OnSectionLines have no code of their own: ReadBack must
// cover a control routed there, or its global would never change.
BEGIN_MESSAGE_MAP(CPrefParamForm, CDialogEx)
    ON_BN_CLICKED(IDC_OWN_SECTIONS, OnSectionLines)
    ON_BN_CLICKED(IDC_OTHER_SECTIONS, OnSectionLines)
    ON_BN_CLICKED(IDC_ROT_MARK, OnRotCenterMark)
    ON_BN_CLICKED(IDC_SAMPLE_IP, OnReadBackOnly)
    ON_BN_CLICKED(IDC_SAMPLE_NORMAL, OnReadBackOnly)
    ON_CBN_SELCHANGE(IDC_FIT_RANGE, OnReadBackOnly)
    ON_CBN_SELCHANGE(IDC_ROT_AXIS, OnReadBackOnly)
    ON_CBN_SELCHANGE(IDC_LINE_WIDTH, OnReadBackOnly)
    ON_EN_KILLFOCUS(IDC_CURSOR_STEP, OnReadBackOnly)
    ON_CBN_SELCHANGE(IDC_DECIMALS, OnDecimals)
    ON_CBN_SELCHANGE(IDC_DOT_SIZE, OnDotSize)
    ON_BN_CLICKED(IDC_HIGHEST, OnSamplingPoint)
    ON_BN_CLICKED(IDC_LOWEST, OnSamplingPoint)
    ON_BN_CLICKED(IDC_BOTH, OnSamplingPoint)
    ON_EN_KILLFOCUS(IDC_AZIMUTH, OnAzimuthDone)
    ON_EN_KILLFOCUS(IDC_TILT, OnTiltDone)
    ON_EN_KILLFOCUS(IDC_EXTRACT_WIDTH, OnExtractWidthDone)
    ON_EN_KILLFOCUS(IDC_LABEL_SIZE, OnLabelSizeDone)
    ON_CONTROL(CColorBrowseButton::kColorChanged, IDC_LABEL_COLOR, OnLabelColor)
    ON_BN_CLICKED(IDC_WORK_FOLDER_BUTTON, OnSelectWorkFolder)
    ON_WM_MOUSEWHEEL()
    ON_WM_TIMER()
END_MESSAGE_MAP()

CPrefParamForm::CPrefParamForm(CWnd* parent) : CDialogEx(IDD, parent)
{
    m_LabelColor.m_TextColor = RGB(0, 0, 0);
    // Only a starting colour; OnInitDialog replaces it with g_ProfileLabelColor.
    m_LabelColor.m_FaceColor = 0xC0C0C0;
    m_LabelColor.m_DisabledTextColor = 0x808080;
}

void CPrefParamForm::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_CURSOR_STEP, m_CursorStep);
    DDX_Control(dx, IDC_AZIMUTH, m_Azimuth);
    DDX_Control(dx, IDC_TILT, m_Tilt);
    DDX_Control(dx, IDC_EXTRACT_WIDTH, m_ExtractWidth);
    DDX_Control(dx, IDC_LABEL_SIZE, m_LabelSize);
    DDX_Control(dx, IDC_WORK_FOLDER_BUTTON, m_WorkFolder);
    DDX_Control(dx, IDC_LABEL_COLOR, m_LabelColor);
    DDX_Control(dx, IDC_DECIMALS, m_Decimals);
    DDX_Control(dx, IDC_FIT_RANGE, m_FitRange);
    DDX_Control(dx, IDC_ROT_AXIS, m_RotAxis);
    DDX_Control(dx, IDC_DOT_SIZE, m_DotSize);
    DDX_Control(dx, IDC_LINE_WIDTH, m_LineWidth);
}

void CPrefParamForm::ShowWorkFolder() { SetDlgItemText(IDC_WORK_FOLDER, g_WorkFolder); }

BOOL CPrefParamForm::OnInitDialog()
{
    // The base call runs DoDataExchange, which binds the member controls to their windows.
    // Everything below uses those members, so it has to come first.
    CDialogEx::OnInitDialog();
    m_WorkFolder.SetIconAndText(IDI_WORK_FOLDER, ICON_UNITS, ICON_UNITS);
    ShowWorkFolder();

    // Each numeric field gets its digits and limits before its value is shown.
    SetUp(m_CursorStep, 0, CURSOR_STEP_MIN, CURSOR_STEP_MAX, 1);
    SetUp(m_Azimuth, 1, 0, AZIMUTH_MAX, 1, true);
    SetUp(m_ExtractWidth, 2, EXTRACT_MIN, EXTRACT_MAX, 0.01);
    Show(m_ExtractWidth, g_ExtractWidth);
    SetUp(m_LabelSize, 1, LABEL_MIN, LABEL_MAX, 0.1);
    Show(m_LabelSize, g_LabelTextSize);
    SetUp(m_Tilt, 0, TILT_MIN, TILT_MAX, 1);
    // A cursor step out of the field's range is held to it; the angles are
    // shown within theirs.
    const double step = std::clamp(g_CursorMoveRatio * 100.0, CURSOR_STEP_MIN, CURSOR_STEP_MAX);
    // Written back only when the limits changed the step. A ratio of 0.005 is 0.5 per cent, is
    // raised to 1, and is stored as 0.01.
    if (step != g_CursorMoveRatio * 100.0) g_CursorMoveRatio = step / 100.0;
    Show(m_CursorStep, step);
    // The globals are in radians and the fields in degrees. Unlike the cursor step, a clamped
    // angle is not written back here: an elevation of 45 degrees shows as 30 while g_ViewElevation
    // stays as it was.
    Show(m_Azimuth, std::clamp(g_ViewAzimuth / g_DegToRad, 0.0, AZIMUTH_MAX));
    Show(m_Tilt, std::clamp(g_ViewElevation / g_DegToRad, TILT_MIN, TILT_MAX));

    m_LabelColor.m_NotifyId = IDC_LABEL_COLOR;
    // The button is repainted only when its colour really differs.
    if (m_LabelColor.m_FaceColor != g_ProfileLabelColor) {
        m_LabelColor.m_FaceColor = g_ProfileLabelColor;
        m_LabelColor.Invalidate();
    }

    CComboBox* decimals = &m_Decimals;
    CComboBox* fitRange = &m_FitRange;
    CComboBox* rotAxis = &m_RotAxis;
    CComboBox* dotSize = &m_DotSize;
    CComboBox* lineWidth = &m_LineWidth;
    FillNumbered(decimals, 0, 3);
    for (const char* text : {" 全データ", " 計算未使用点は除く", " 外周内のみ"}) fitRange->AddString(text);
    for (const char* text : {" 垂直軸", " 前後軸"}) rotAxis->AddString(text);
    FillNumbered(dotSize, 1, 4);
    FillNumbered(lineWidth, 1, 4);

    CheckDlgButton(IDC_ROT_MARK, g_ShowRotCenterMark ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_SAMPLE_IP, g_SampleOnIpInput ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_SAMPLE_NORMAL, g_SampleNormal ? BST_CHECKED : BST_UNCHECKED);
    // 0 means highest and 1 lowest; any other value checks the radio for both.
    const int radio = g_SamplingPoint == 0 ? IDC_HIGHEST : g_SamplingPoint == 1 ? IDC_LOWEST : IDC_BOTH;
    for (int id : {IDC_HIGHEST, IDC_LOWEST, IDC_BOTH}) CheckDlgButton(id, id == radio ? BST_CHECKED : BST_UNCHECKED);
    // With the radios just set from the value, this leaves 0, 1 and 2 alone and turns any other
    // value into 2.
    SettleSamplingPoint();

    CheckDlgButton(IDC_OWN_SECTIONS, g_ShowOwnOdnLines ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_OTHER_SECTIONS, g_ShowOtherOdnLines ? BST_CHECKED : BST_UNCHECKED);
    // The clamps keep a global outside its list from leaving the list without a selection.
    decimals->SetCurSel(std::clamp(g_ElevDecimals, 0, 3));
    fitRange->SetCurSel(std::clamp(g_FitRange, 0, 2));
    rotAxis->SetCurSel(std::clamp(g_RotAxis, 0, 1));
    dotSize->SetCurSel(DotItemOfCode(g_RndDotSize));
    // Widths start at 1 and items at 0, so width 3 selects item 2.
    lineWidth->SetCurSel(std::clamp(g_SectionLineWidth, 1, 4) - 1);

    m_WorkFolder.ShowWindow(SW_HIDE);
    m_WorkFolder.EnableWindow(FALSE);

    // The IP preview is the snap window's switch: off here, and its hidden
    // check cleared too, so that reading the page back keeps it off.
    g_SampleOnIpInput = 0;
    CheckDlgButton(IDC_SAMPLE_IP, BST_UNCHECKED);
    if (CWnd* ip = GetDlgItem(IDC_SAMPLE_IP); ip && ip->IsWindowEnabled()) {
        ip->EnableWindow(FALSE);
        ip->ShowWindow(SW_HIDE);
    }
    if (CWnd* normal = GetDlgItem(IDC_SAMPLE_NORMAL); normal && normal->IsWindowEnabled()) normal->SetWindowText("表示");
    return TRUE;
}

void CPrefParamForm::ReadBack()
{
    // Takes a pointer to a global of whatever type and casts the 0 or 1 to that type. If the
    // control does not exist, the global keeps its value instead of being read as unchecked.
    auto checked = [this](int id, auto* global) {
        if (GetDlgItem(id)) *global = static_cast<std::remove_reference_t<decltype(*global)>>(IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0);
    };
    checked(IDC_OWN_SECTIONS, &g_ShowOwnOdnLines);
    checked(IDC_OTHER_SECTIONS, &g_ShowOtherOdnLines);
    checked(IDC_ROT_MARK, &g_ShowRotCenterMark);
    checked(IDC_SAMPLE_IP, &g_SampleOnIpInput);
    checked(IDC_SAMPLE_NORMAL, &g_SampleNormal);
    // Returns -2 for a missing control, to keep it apart from the -1 that CB_GETCURSEL gives when
    // nothing is selected. The callers skip -2 but turn -1 into a default.
    auto selection = [this](int id) -> int {
        CWnd* box = GetDlgItem(id);
        return box ? static_cast<int>(box->SendMessage(CB_GETCURSEL)) : -2;
    };
    // No selection (-1) is clamped to 0 here and in the next two lists.
    if (int i = selection(IDC_DECIMALS); i != -2) g_ElevDecimals = std::clamp(i, 0, 3);
    if (int i = selection(IDC_FIT_RANGE); i != -2) g_FitRange = std::clamp(i, 0, 2);
    if (int i = selection(IDC_ROT_AXIS); i != -2) g_RotAxis = std::clamp(i, 0, 1);
    // Without a selection the size becomes code 1. The test is needed because clamping -1 to item
    // 0 is only right as long as item 0 stands for code 1.
    if (int i = selection(IDC_DOT_SIZE); i != -2) g_RndDotSize = i < 0 ? 1 : DotCodeOfItem(std::clamp(i, 0, 3));
    // Item 0 is width 1, so item 2 gives 3; no selection gives 1.
    if (int i = selection(IDC_LINE_WIDTH); i != -2) g_SectionLineWidth = i < 0 ? 1 : std::clamp(i + 1, 1, 4);
    // Skipped while the field has no window, since there is no text to take.
    if (m_CursorStep.m_hWnd) TakeCursorStep();
}

void CPrefParamForm::TakeCursorStep()
{
    double step = 0.0;
    // The field holds per cent and the global a fraction: 5 is stored as 0.05. When Take returns
    // false the ratio stays as it is.
    if (Take(m_CursorStep, &step)) g_CursorMoveRatio = step / 100.0;
}

void CPrefParamForm::OnSectionLines()
{
    // Reads back the whole page, not just the two section checks; the redraw has to follow so that
    // it uses the new values.
    ReadBack();
    RedrawView();
}

void CPrefParamForm::OnRotCenterMark()
{
    g_ShowRotCenterMark = IsDlgButtonChecked(IDC_ROT_MARK) == BST_CHECKED ? 1 : 0;
    RedrawView();
}

void CPrefParamForm::OnReadBackOnly() { ReadBack(); }

void CPrefParamForm::OnDecimals()
{
    ReadBack();
    // The number of decimals shows only in elevation labels, so the redraw is left out while these
    // are off. The value is stored either way.
    if (g_ShowElevations) RedrawView();
}

void CPrefParamForm::OnDotSize()
{
    ReadBack();
    // As with the decimals, nothing visible changes while the points are hidden.
    if (g_ShowRnd) RedrawView();
}

// The radio just clicked wins over the one checked before; then only the
// value's radio stays checked.
void CPrefParamForm::SettleSamplingPoint()
{
    // A radio counts only when it differs from the current value, so the old one, if still
    // checked, loses. With the value 0 and the lowest radio clicked, the highest radio fails the
    // second half of this test and the next branch sets 1. The last branch needs no such test,
    // because storing 2 again changes nothing.
    if (IsDlgButtonChecked(IDC_HIGHEST) == BST_CHECKED && g_SamplingPoint != 0)
        g_SamplingPoint = 0;
    else if (IsDlgButtonChecked(IDC_LOWEST) == BST_CHECKED && g_SamplingPoint != 1)
        g_SamplingPoint = 1;
    else if (IsDlgButtonChecked(IDC_BOTH) == BST_CHECKED)
        g_SamplingPoint = 2;
    // Rechecks from the value, so exactly one radio ends up checked.
    const int radio = g_SamplingPoint == 0 ? IDC_HIGHEST : g_SamplingPoint == 1 ? IDC_LOWEST : IDC_BOTH;
    for (int id : {IDC_HIGHEST, IDC_LOWEST, IDC_BOTH}) CheckDlgButton(id, id == radio ? BST_CHECKED : BST_UNCHECKED);
}

void CPrefParamForm::OnSamplingPoint() { SettleSamplingPoint(); }

void CPrefParamForm::TakeAngle(CNumSpinEdit& edit, double* angle)
{
    double degrees = 0.0;
    // Degrees typed become radians, 90 giving about 1.571. If Take returns false, *angle keeps its
    // full precision instead of a value rounded by the display.
    if (Take(edit, &degrees)) *angle = degrees * g_DegToRad;
}

void CPrefParamForm::OnAzimuthDone()
{
    TakeAngle(m_Azimuth, &g_ViewAzimuth);
    // The angles matter only to the 3D view, so in plan view the new azimuth is stored without a
    // redraw.
    if (g_View3D) RedrawView();
}

void CPrefParamForm::OnTiltDone()
{
    TakeAngle(m_Tilt, &g_ViewElevation);
    if (g_View3D) RedrawView();
}

// The extract width, label size and label colour are stored without a redraw of the view.
void CPrefParamForm::OnExtractWidthDone() { Take(m_ExtractWidth, &g_ExtractWidth); }
void CPrefParamForm::OnLabelSizeDone() { Take(m_LabelSize, &g_LabelTextSize); }
void CPrefParamForm::OnLabelColor() { g_ProfileLabelColor = m_LabelColor.m_FaceColor; }

void CPrefParamForm::OnSelectWorkFolder()
{
    // SendMessage returns only after the command has been handled, so the lines below already see
    // the folder the user chose. A posted command would leave them showing the old one.
    if (CWnd* frame = AfxGetMainWnd()) frame->SendMessage(WM_COMMAND, ID_SELECT_WORK_FOLDER);
    if (CPreferenceDlg* window = PreferenceWindow()) {
        // The backup path can depend on the work folder, so it is composed again as well. Pages
        // without a window are skipped, since their controls do not exist.
        if (window->m_BackupPage.m_hWnd) window->m_BackupPage.UpdateBackupFileName();
        if (window->m_ParamPage.m_hWnd) window->m_ParamPage.ShowWorkFolder();
    }
    ShowWorkFolder();
}

BOOL CPrefParamForm::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    // The field with the focus decides which value is taken. The null check matters because a
    // field not yet created also has a null handle and would compare equal.
    const HWND focus = ::GetFocus();
    if (focus && (focus == m_Azimuth.m_hWnd || focus == m_Tilt.m_hWnd)) {
        TakeAngle(focus == m_Azimuth.m_hWnd ? m_Azimuth : m_Tilt,
                  focus == m_Azimuth.m_hWnd ? &g_ViewAzimuth : &g_ViewElevation);
        // Setting a timer with the same id restarts it. Notches at 0, 100 and 150 ms therefore
        // give one redraw at about 350 ms, while the angle itself is stored at every notch.
        SetTimer(PREF_TIMER_REDRAW, PREF_REDRAW_DELAY_MS, nullptr);
    } else if (focus && focus == m_ExtractWidth.m_hWnd) {
        Take(m_ExtractWidth, &g_ExtractWidth);
    }
    return CDialogEx::OnMouseWheel(flags, delta, point);
}

void CPrefParamForm::OnTimer(UINT_PTR id)
{
    if (id == PREF_TIMER_REDRAW) {
        // A window timer repeats until it is killed; without this the view would be redrawn every
        // 200 ms.
        KillTimer(PREF_TIMER_REDRAW);
        RedrawView();
        return;
    }
    CDialogEx::OnTimer(id);
}
