/*
 * One dialog class serves two map imports, which hand it their own tables of control ids and
 * defaults. Its fields are filled from the defaults at each opening, then follow the controls
 * through OnCommand, and OnStart reads the edits once more before ending with IDOK. The zone
 * button writes straight to g_PlaneZone and g_DatumChoice, so a zone accepted there stays even
 * when the import is then stopped.
 */
#include "ui/HtfInput.h"

#include "app/Geodesy.h"
#include "ui/DlgNumbers.h"
#include "ui/Set19.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr int IDC_ZONE = 1766, IDC_ZONE_LABEL = 1865, IDC_TEXT_HEIGHT = 1434, IDC_START = 1793, IDC_STOP = 1878;
// Layer and colour of each kind at opening (the two are equal).
constexpr int32_t kHtfDefaults[CMapImportOptions::KIND_COUNT] = {8, 9, 8, 5, 13, 13, 5, 13, 13, 11};
constexpr int32_t kXmlDefaults[CMapImportOptions::KIND_COUNT] = {8, 9, 5, 14, 7, 12, 11, 10, 13, 15};
} // namespace

// Position i means the same kind in the layer ids, colour ids and defaults of one import, and in
// m_Layer and m_Color; reorder them only together.
const int CHTF_inp::kLayerIds[KIND_COUNT] = {1428, 1383, 1390, 1396, 1393, 1397, 1392, 1398, 1400, 1399};
const int CHTF_inp::kColorIds[KIND_COUNT] = {1223, 1215, 1214, 1224, 1219, 1225, 1217, 1226, 1228, 1227};
const int CXML_inp::kLayerIds[KIND_COUNT] = {1428, 1383, 1396, 1389, 1391, 1395, 1394, 1388, 1401, 1387};
const int CXML_inp::kColorIds[KIND_COUNT] = {1223, 1215, 1224, 1213, 1216, 1222, 1221, 1212, 1230, 1209};

// The rows keep pointers, not copies, so the tables passed must outlive the dialog, as these
// static ones do.
CHTF_inp::CHTF_inp(CWnd* parent) : CMapImportOptions(IDD, {kLayerIds, kColorIds, kHtfDefaults}, parent) {}
CXML_inp::CXML_inp(CWnd* parent) : CMapImportOptions(IDD, {kLayerIds, kColorIds, kXmlDefaults}, parent) {}

BEGIN_MESSAGE_MAP(CMapImportOptions, CDialogEx)
    ON_BN_CLICKED(IDC_ZONE, OnZone)
    ON_BN_CLICKED(IDC_START, OnStart)
    ON_BN_CLICKED(IDC_STOP, OnStop)
END_MESSAGE_MAP()

CMapImportOptions::CMapImportOptions(UINT idd, const stRows& rows, CWnd* parent) : CDialogEx(idd, parent), m_Rows(rows)
{
    for (int i = 0; i < KIND_COUNT; ++i) m_Layer[i] = m_Color[i] = m_Rows.defaults[i];
}

void CMapImportOptions::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    for (int i = 0; i < KIND_COUNT; ++i) DDX_Control(dx, m_Rows.colorIds[i], m_Colors[i]);
}

BOOL CMapImportOptions::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the colour combos; they can be filled only
    // after it.
    CDialogEx::OnInitDialog();
    m_TextHeight = 10.0;
    char text[32];
    for (int i = 0; i < KIND_COUNT; ++i) {
        m_Layer[i] = m_Color[i] = m_Rows.defaults[i];
        m_Colors[i].FillColorsSelect(m_Color[i]);
        std::snprintf(text, sizeof text, "%d", m_Layer[i]);
        SetDlgItemText(m_Rows.layerIds[i], text);
    }
    std::snprintf(text, sizeof text, "%.3f", m_TextHeight);
    SetDlgItemText(IDC_TEXT_HEIGHT, text);
    // The datum choice goes back to 1 at every opening, while the zone keeps its last value.
    g_DatumChoice = 1;
    ShowZone();
    return TRUE;
}

BOOL CMapImportOptions::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    // The ids come from the tables of the import, so these notifications are matched here instead
    // of in the message map.
    for (int i = 0; i < KIND_COUNT; ++i) {
        if (code == EN_KILLFOCUS && id == m_Rows.layerIds[i]) TakeLayer(i);
        if (code == CBN_SELCHANGE && id == m_Rows.colorIds[i]) {
            const int sel = m_Colors[i].GetCurSel();
            // The list index is the colour number. GetCurSel gives -1 without a selection, and the
            // previous colour then stays.
            if (sel >= 0) m_Color[i] = sel;
        }
    }
    if (code == EN_KILLFOCUS && id == IDC_TEXT_HEIGHT) TakeTextHeight();
    // The base must still get the command, as it dispatches the buttons of the message map.
    return CDialogEx::OnCommand(wParam, lParam);
}

// Text that is no number gives 0, as strtol reads it.
void CMapImportOptions::TakeLayer(int kind)
{
    CString text;
    GetDlgItemText(m_Rows.layerIds[kind], text);
    m_Layer[kind] = TypedInteger(text);
}

// A height of 0 or one that is no number keeps the previous height.
void CMapImportOptions::TakeTextHeight()
{
    CString text;
    GetDlgItemText(IDC_TEXT_HEIGHT, text);
    // The sign is dropped: -5 is taken as 5 and shown as 5.000.
    const double h = std::fabs(TypedNumber(text));
    if (h > 0.0 && std::isfinite(h)) m_TextHeight = h;
    char shown[64];
    std::snprintf(shown, sizeof shown, "%.3f", m_TextHeight);
    // Writing the height back replaces a refused text with the value still in force.
    SetDlgItemText(IDC_TEXT_HEIGHT, shown);
}

void CMapImportOptions::ShowZone()
{
    char text[32];
    std::snprintf(text, sizeof text, "[ %d ]", g_PlaneZone);
    SetDlgItemText(IDC_ZONE_LABEL, text);
}

void CMapImportOptions::OnZone()
{
    CSet_19 zone(this);
    zone.m_Zone = g_PlaneZone;
    zone.m_ChosenDatum = g_DatumChoice == 1 ? 1 : 0;
    // Leaving the zone dialog any other way changes neither global.
    if (zone.DoModal() == IDOK) {
        g_PlaneZone = zone.m_Zone;
        g_DatumChoice = zone.m_ChosenDatum == 1 ? 1 : 0;
    }
    ShowZone();
}

// The edit that has the focus has not been left yet: its text counts too.
void CMapImportOptions::OnStart()
{
    // Colours need no second reading, since each selection is stored at once.
    for (int i = 0; i < KIND_COUNT; ++i) TakeLayer(i);
    TakeTextHeight();
    EndDialog(IDOK);
}
