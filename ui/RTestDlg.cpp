// The control showcase and the event sample.

#include "ui/RTestDlg.h"

#include "alignment/RouteWindows.h"
#include "app/DataStore.h"
#include "app/Geodesy.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/UnsavedParts.h"
#include "app/BackupSettings.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "ui/AlphaMessage.h"
#include "ui/DisplayPreferences.h"
#include "ui/FileDialogs.h"
#include "ui/PreferenceDlg.h"
#include "ui/Set19.h"
#include "xml/MapCodeDlg.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

CWnd* g_SmpDialog = nullptr;

namespace {

constexpr int IDC_COLOR_BROWSE = 1052, IDC_RECALC = 1733, IDC_ZONE = 2477;
constexpr int kComboIds[3] = {1200, 1205, 1223};
constexpr int kNameIds[2] = {1731, 1437};
constexpr int kNumberIds[7] = {1452, 1345, 1321, 1362, 1422, 1439, 1563};
constexpr int IDC_EDIT_LIST = 1048, IDC_FILE = 1053, IDC_PICTURE = 1054, IDC_MULTI = 1055, IDC_MAP_CODE = 1056;
constexpr int IDC_PREFERENCES = 1057;
// A COLORREF holds blue, green and red from the high byte down, so this is red 255, green 48, blue
// 48.
constexpr COLORREF kOnFace = 0x3030FF;
constexpr double HALF_DBL_MAX = DBL_MAX / 2;
constexpr UINT IDS_PICTURE_FILTER = 5219, IDS_PICTURE_TITLE = 5433, IDS_RND_FILTER = 5395, IDS_MERGE_TITLE = 5477;
constexpr int PICTURE_QUALITY = 90;

// One button of the icon catalogue: control, icon, size in units, caption beside the icon.
struct stIconButton {
    int id;
    UINT icon;
    int units;
    bool withText;
};
// Entry i describes m_Icons[i]; DoDataExchange and OnInitDialog both go by that index. A list
// longer than SHOWCASE_ICON_BUTTONS does not compile, but a shorter one does and leaves entries
// with control 0, so the constant must change with the list.
constexpr stIconButton kCatalogue[SHOWCASE_ICON_BUTTONS] = {
    {1467, 372, 16, true}, {2126, 372, 16, true}, {2186, 372, 16, true}, {1793, 372, 16, true},
    {2, 372, 16, true},    {1071, 372, 16, true}, {1050, 372, 16, true}, {2178, 373, 16, true},
    {3, 373, 16, true},    {4, 373, 16, true},    {5, 373, 16, true},    {1188, 373, 16, true},
    {6, 373, 16, true},    {7, 373, 16, true},    {1051, 180, 16, true}, {1759, 180, 24, false},
    {1758, 180, 16, true}, {1761, 180, 16, true}, {1931, 180, 16, true}, {2125, 180, 16, true},
    {1033, 180, 16, true}, {1058, 180, 16, true}, {1049, 182, 24, false}, {8, 182, 16, true},
    {9, 182, 16, true},    {1059, 182, 16, true}, {1288, 385, 16, true}, {1708, 385, 16, true},
    {2661, 385, 16, true}, {1960, 393, 16, true}, {1299, 394, 16, true}, {2662, 377, 24, false},
    {2663, 398, 24, false}, {1958, 2130, 8, false}, {1298, 2127, 8, false}, {1534, 2128, 8, false},
    {1726, 2129, 8, false}, {2436, 2130, 8, false}, {2437, 2127, 8, false}, {1582, 2129, 8, true},
    {2199, 2128, 8, true}, {1703, 383, 16, true}, {10, 387, 16, true},   {2664, 216, 16, true},
    {1578, 376, 24, true}, {2665, 188, 24, false}, {2666, 2127, 16, false},
};

// The digits and limits go in before SetValue, so the value meets a field that is already
// configured. The step is 1 for all fields.
void SetUp(CNumSpinEdit& edit, int digits, double minimum, double maximum, double value, bool wrap = false)
{
    edit.m_nDigits = digits;
    edit.m_dMin = minimum;
    edit.m_dMax = maximum;
    edit.m_dStep = 1;
    edit.m_bWrapAround = wrap;
    edit.SetValue(value);
}

} // namespace

void ShowcaseSpacing(double dataSize, int32_t pointCount, double* value, double* minimum, double* maximum)
{
    *minimum = std::min(0.001, 10 * dataSize);
    *maximum = std::max(0.001, 10 * dataSize);
    if (pointCount >= 1000) {
        *value = dataSize / std::sqrt(static_cast<double>(pointCount)) + 0.005 * dataSize;
        return;
    }
    *value = 0.5 * dataSize;
    // Below 30 points the plain half stays, which also keeps a count of 0 away from the division.
    if (pointCount >= 30) *value = 0.5 * dataSize / std::sqrt(static_cast<double>(pointCount)) + 0.07 * dataSize;
}

// ---- Showcase ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRTestDlg, CDialogEx)
    ON_BN_CLICKED(IDC_RECALC, OnRecalc)
    ON_BN_CLICKED(IDC_ZONE, OnZone)
    ON_BN_CLICKED(IDC_EDIT_LIST, OnEditList)
    ON_BN_CLICKED(IDC_FILE, OnFileDialog)
    ON_BN_CLICKED(IDC_PICTURE, OnPictureDialog)
    ON_BN_CLICKED(IDC_MULTI, OnMultiFileDialog)
    ON_BN_CLICKED(IDC_MAP_CODE, OnMapCode)
    ON_BN_CLICKED(IDC_PREFERENCES, OnPreferences)
END_MESSAGE_MAP()

CRTestDlg::CRTestDlg(CWnd* parent) : CDialogEx(IDD, parent) {}

// Ties the member objects to the dialog's controls. The loops pair each ID array with its member
// array by position, so the order of the IDs decides which control a given index means.
void CRTestDlg::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_COLOR_BROWSE, m_ColorBrowse);
    DDX_Control(dx, IDC_RECALC, m_Recalc);
    DDX_Control(dx, IDC_ZONE, m_ZoneButton);
    for (int i = 0; i < 3; ++i) DDX_Control(dx, kComboIds[i], m_Colors[i]);
    for (int i = 0; i < 2; ++i) DDX_Control(dx, kNameIds[i], m_Names[i]);
    for (int i = 0; i < 7; ++i) DDX_Control(dx, kNumberIds[i], m_Numbers[i]);
    for (int i = 0; i < SHOWCASE_ICON_BUTTONS; ++i) DDX_Control(dx, kCatalogue[i].id, m_Icons[static_cast<size_t>(i)]);
}

BOOL CRTestDlg::OnInitDialog()
{
    // Must come first: the base class runs DoDataExchange, and before that the members have no
    // windows to set colours, icons or values in.
    CDialogEx::OnInitDialog();
    m_ColorBrowse.m_NotifyId = IDC_COLOR_BROWSE;
    m_ColorBrowse.m_FaceColor = g_ProfileLabelColor;
    // Reset together with the two colours below, so that the flag and the look of the button agree
    // from the start.
    m_RecalcOn = false;
    m_Recalc.m_FaceColor = GetSysColor(COLOR_BTNFACE);
    m_Recalc.m_TextColor = RGB(0, 0, 0);
    ShowZone();
    for (CColorComboBox& box : m_Colors) box.FillColors();
    // The quick-section setting and the raster level belong to windows this
    // version does not have: their fields show 0.
    SetUp(m_Numbers[0], 0, 0, 5, 0);
    // The field shows the current backup interval, but no handler here writes a changed value
    // back.
    SetUp(m_Numbers[1], 0, 1, 1440, g_BackupInterval);
    SetUp(m_Numbers[2], 0, 0, 512, 12);
    SetUp(m_Numbers[3], 0, 0, HALF_DBL_MAX, 0);
    // The one field set up with wrap-around, over 0 to 359.99.
    SetUp(m_Numbers[4], 3, 0, 359.99, 0, true);
    SetUp(m_Numbers[5], 3, 0.001, HALF_DBL_MAX, 0);
    double value = 0, minimum = 0, maximum = 0;
    // The last field depends on the loaded data, so its limits and value are worked out each time
    // the dialog opens.
    ShowcaseSpacing(g_DataSize, g_RndCount, &value, &minimum, &maximum);
    SetUp(m_Numbers[6], 3, minimum, maximum, value);
    for (int i = 0; i < SHOWCASE_ICON_BUTTONS; ++i) {
        const stIconButton& b = kCatalogue[i];
        CSXButton& button = m_Icons[static_cast<size_t>(i)];
        // Entries without a caption get the icon alone; both calls take the one size for width and
        // height.
        if (b.withText)
            button.SetIconAndText(b.icon, b.units, b.units);
        else
            button.SetIcon(b.icon, b.units, b.units);
    }
    return TRUE;
}

void CRTestDlg::ShowZone()
{
    CString text;
    // Zones count from 1, so 0, a negative number or one above PLANE_ZONE_COUNT is shown as "--"
    // with white text on the red face.
    if (g_PlaneZone >= 1 && g_PlaneZone <= PLANE_ZONE_COUNT) {
        text.Format("測地系 %d 系", g_PlaneZone);
        m_ZoneButton.m_FaceColor = GetSysColor(COLOR_BTNFACE);
        m_ZoneButton.m_TextColor = RGB(0, 0, 0);
    } else {
        text = "測地系 -- 系";
        m_ZoneButton.m_FaceColor = kOnFace;
        m_ZoneButton.m_TextColor = RGB(255, 255, 255);
    }
    m_ZoneButton.SetWindowText(text);
    // The colours are plain members, and assigning them draws nothing; the repaint has to be asked
    // for.
    m_ZoneButton.Invalidate();
}

void CRTestDlg::OnRecalc()
{
    // The button works as a switch: a click flips the flag and the colours follow it. No
    // computation is started here.
    m_RecalcOn = !m_RecalcOn;
    m_Recalc.m_FaceColor = m_RecalcOn ? kOnFace : GetSysColor(COLOR_BTNFACE);
    m_Recalc.m_TextColor = m_RecalcOn ? RGB(255, 255, 255) : RGB(0, 0, 0);
    Invalidate();
}

void CRTestDlg::OnZone()
{
    CSet_19 zone(this);
    zone.m_Zone = g_PlaneZone;
    zone.m_SourceDatum = 1;
    // The points take the zone only after OK. ShowZone runs after a cancel too and reads
    // g_PlaneZone afresh, so the button shows the zone in force either way.
    if (zone.DoModal() == IDOK) SetPointsZone(zone.m_Zone);
    ShowZone();
}

// One IP list at a time: an open one comes to the front.
void CRTestDlg::OnEditList()
{
    // The new list is not kept here; a later click finds it through g_IplistDlg alone.
    if (g_IplistDlg) g_IplistDlg->SetForegroundWindow();
    else new CIplist(AfxGetMainWnd());
}

void CRTestDlg::OnFileDialog()
{
    CKEZFileDialog dialog(TRUE, ".TRI", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "三角網ファイル (*.TRI)|*.TRI||", this);
    dialog.m_ofn.lpstrTitle = "精密網体積計算 比較データ指定";
    // The answer is dropped: this handler shows the dialog and opens no file.
    dialog.DoModal();
}

void CRTestDlg::OnPictureDialog()
{
    CBmpSetFileDialog dialog(AfxGetMainWnd());
    // Stays empty when there is no main view, so the normal picture size is then 0 x 0.
    CRect view(0, 0, 0, 0);
    if (g_MainView && ::IsWindow(g_MainView->m_hWnd)) g_MainView->GetClientRect(&view);
    dialog.m_NormalWidth = view.Width();
    dialog.m_NormalHeight = view.Height();
    dialog.m_MaxWidth = dialog.m_MaxHeight = CBmpSetFileDialog::SIZE_LIMIT;
    dialog.SetFilter(LoadStringOrEmpty(IDS_PICTURE_FILTER));
    // lpstrTitle keeps only a pointer, so the text needs a variable that lives until DoModal has
    // returned.
    const CString title = LoadStringOrEmpty(IDS_PICTURE_TITLE);
    dialog.m_ofn.lpstrTitle = title;
    dialog.m_ofn.nFilterIndex = 1;
    dialog.m_Quality = PICTURE_QUALITY;
    dialog.DoModal();
}

void CRTestDlg::OnMultiFileDialog()
{
    CKEZFileDialogEx dialog(OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_ENABLESIZING | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                            LoadStringOrEmpty(IDS_RND_FILTER), this);
    // Held in a local for the same reason as the picture dialog's title.
    const CString title = LoadStringOrEmpty(IDS_MERGE_TITLE);
    dialog.m_ofn.lpstrTitle = title;
    dialog.DoModal();
}

void CRTestDlg::OnMapCode()
{
    // The code chosen last is offered again.
    static int32_t layer = -1, item = -1, figure = -1;
    CJPDigitalMapCodeDlg dialog(this);
    dialog.SetCode(layer, item, figure);
    // Cancel returns before the assignments, so the remembered code stays. The three values are
    // static: they outlast the dialog and start at -1.
    if (dialog.DoModal() != IDOK) return;
    layer = dialog.m_Layer;
    item = dialog.m_Item;
    figure = dialog.m_Figure;
}

void CRTestDlg::OnPreferences()
{
    // Does nothing while a preferences window is open.
    if (!g_PreferenceDlg) {
        auto* window = new CPreferenceDlg;
        // If the global is still null after construction, the window is taken as not opened and
        // the object is freed here.
        if (!g_PreferenceDlg) delete window;
    }
}

// ---- Event sample --------------------------------------------------------------------------

CSmpDialog::CSmpDialog(CWnd* parent) : CDialogEx(IDD, parent)
{
    // The dialog is modeless and deletes itself in PostNcDestroy, so it has to be created with
    // new. The global is set only if the window was really created.
    if (Create(IDD, parent)) g_SmpDialog = this;
}

void CSmpDialog::PostNcDestroy()
{
    // Compared first, so that an object which is not the registered one leaves the global alone.
    if (g_SmpDialog == this) g_SmpDialog = nullptr;
    // The message and the sample mode are cleared away only while the main view exists, whichever
    // way the window was closed.
    if (g_MainView) {
        HideAlphaMessage();
        if (CEventModeParent* modes = MainModeHolder()) modes->RemoveMode(MODE_SAMPLE);
    }
    CDialogEx::PostNcDestroy();
    // Has to be the last statement, as no member may be touched after it.
    delete this;
}
