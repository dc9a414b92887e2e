// The average-end-area earthwork dialog, its result list and the two frame
// commands.

#include "sections/EarthworkDlg.h"

#include "app/DocFileFormats.h"
#include "app/DocFileShared.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "contour/SliceContours.h"
#include "modes/ModeHolder.h"
#include "platform/base/CString.h"
#include "platform/res/Resources.h"
#include "render/ViewHistory.h"
#include "sections/EarthworkFiles.h"
#include "sections/EarthworkOutput.h"
#include "sections/EarthworkStore.h"
#include "sections/SectionRecords.h"
#include "ui/FileDialogs.h"
#include "ui/OwnerDrawButtons.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Lets the user choose a ground and a plan section file, computes cut and fill volumes from them
// and shows the result as a table. The input dialog writes paths and settings straight into the
// shared g_Doryo globals; the loaders fill the stores, and closing it with IDOK hands control back
// to RunDoryoCalcCommand. That command calculates if needed, branches on g_DoryoComputed, then
// offers the message, the clipboard copy and the file save before it opens the list. The list
// takes its rows from the stored results, so it can also be opened by its own command. The ground
// file has to be loaded before the plan file.
CDoryo_List* g_DoryoListDlg = nullptr;

namespace {

constexpr UINT IDI_BROWSE = 180, IDI_CALC = 372, IDI_STOP = 373;
constexpr int ICON_UNITS = 16;
constexpr int DECIMAL_CHOICES = 4;   // "0".."3"
constexpr int RATE_CHARACTERS = 60;  // of 流用率's text
constexpr double START_TOLERANCE = 0.1;
constexpr double VIEW_TILT_AFTER_LOAD = -0.2;
// Only fills the %d of TOO_MANY_POINTS and limits nothing itself. It has the same value as
// EARTHWORK_LINE_LIMIT, so a change there needs one here for the message to stay true.
constexpr int SIDE_POINT_LIMIT = 200000;
constexpr COLORREF ALERT_RED = RGB(255, 0, 0);

constexpr UINT IDS_SECTION_FILTER = 5416, IDS_GROUND_TITLE = 5496, IDS_PLAN_TITLE = 5484;
constexpr UINT IDS_OPL_FILTER = 5698, IDS_OPL_TITLE = 5700, IDS_MEMORY_FAULT = 5381;

constexpr char NO_ROUTE_IN_1[] = "路線データがありません、横断2に路線データがあるものを選択してください。";
constexpr char READ_FAILED_1[] = "横断1のデータ読み込みに失敗しました。";
constexpr char READ_FAILED_2[] = "横断2のデータ読み込みに失敗しました。";
constexpr char READ_FAILED[] = "横断データの読み込みに失敗しました。";
constexpr char NO_ROUTE_IN_EITHER[] = "どちらのファイルにも路線データが無いため、計算することができません。";
constexpr char NO_GROUND_ACROSS_CENTRE[] = "測点 %s は中心にも片側にも地盤がない為, 面積を計算できません。計算を停止しました。";
constexpr char TOO_MANY_POINTS[] = "左側または右側の点数が %d点 を超える横断がある為, 計算を停止しました。";

// The alert line's text for CompareDoryoRoutes' answer.
const char* RouteWarning(int check)
{
    // DORYO_ROUTE_SAME falls to the default, and its empty text leaves the alert line blank.
    switch (check) {
    case DORYO_ROUTE_NO_RSN: return "横断2に路線データがありません。";
    case DORYO_ROUTE_COUNT: return "横断数は異なっています。";
    case DORYO_ROUTE_CHAINAGE: return "横断の単距離は異なっています。";
    case DORYO_ROUTE_CENTRE: return "路線の中心点座標は異なっています。";
    default: return "";
    }
}

// The alert line's text after a plan file was read: the route check's warning,
// then what did not pair (a station without plan section counts areas 0) and the
// plan sections a later one at the same chainage replaced.
std::string LoadWarning(int routeCheck, bool routeFromHere, const stDoryoPairing& pairing)
{
    // When the route came from section 2 there is nothing to compare, and LoadDoryoDesignFile
    // leaves the check at DORYO_ROUTE_NO_RSN. Without this test the alert would say that section 2
    // has no route just after its route was read.
    std::string text = routeFromHere ? "" : RouteWarning(routeCheck);
    if (pairing.stationsWithoutPlan > 0)
        text += StringPrintf("計画横断の無い測点 %d 点は面積 0 で計算します。", pairing.stationsWithoutPlan);
    if (pairing.unpairedPlans > 0) text += StringPrintf("測点の無い計画横断 %d 断面は使いません。", pairing.unpairedPlans);
    // The count is of sections dropped, not of chainages: three plan sections pairing with one
    // station give 2, and firstReplaced is the chainage of the first one dropped.
    if (pairing.replacedPlans > 0)
        text += StringPrintf("同じ追加距離の計画横断 %d 断面は後の断面で置き換えました (最初: 追加距離 %.3f)。",
                             pairing.replacedPlans, pairing.firstReplaced);
    return text;
}

// Keeps a setting usable as an index into the four combo items: -1 becomes 0 and 7 becomes 3.
int32_t ClampDecimals(int32_t d) { return d < 0 ? 0 : (d >= DECIMAL_CHOICES ? DECIMAL_CHOICES - 1 : d); }

// Tests for TakeNumber, where true means the typed number is refused. The diversion rate and the
// area error must be above 0, while a tolerance of exactly 0 is accepted.
bool NotAbove0(double v) { return v <= 0.0; }
bool Below0(double v) { return v < 0.0; }

// The format must take exactly one double. Text beyond 63 characters is cut by snprintf.
std::string Format(const char* format, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// Loads the view after a ground file: a slight tilt and no history to step back to.
void ResetViewAfterGroundLoad()
{
    g_ViewElevation = VIEW_TILT_AFTER_LOAD;
    ClearViewHistory();
}

}   // namespace

// ---- CDoryo_Calc --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDoryo_Calc, CDialogEx)
    ON_BN_CLICKED(IDC_SECTION1, OnLoadSection1)
    ON_BN_CLICKED(IDC_SECTION2, OnLoadSection2)
    ON_BN_CLICKED(IDC_CALC, OnCalc)
    ON_BN_CLICKED(IDC_STOP, OnStop)
    ON_BN_CLICKED(IDC_OVERLAP_ON, OnOverlapCheckOn)
    ON_BN_CLICKED(IDC_OVERLAP_OFF, OnOverlapCheckOff)
    ON_BN_CLICKED(IDC_ADJUST_ON, OnAdjustPointsOn)
    ON_BN_CLICKED(IDC_ADJUST_OFF, OnAdjustPointsOff)
    ON_CBN_SELCHANGE(IDC_AREA_DECIMALS, OnSelectDecimals)
    ON_CBN_SELCHANGE(IDC_MEAN_DECIMALS, OnSelectDecimals)
    ON_CBN_SELCHANGE(IDC_VOLUME_DECIMALS, OnSelectDecimals)
    ON_CBN_SELCHANGE(IDC_DISTANCE_DECIMALS, OnSelectDecimals)
    ON_EN_KILLFOCUS(IDC_DIVERSION, OnKillFocusDiversionRate)
    ON_EN_KILLFOCUS(IDC_AREA_ERROR, OnKillFocusAreaError)
    ON_EN_KILLFOCUS(IDC_TOLERANCE, OnKillFocusTolerance)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

void CDoryo_Calc::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_SECTION1, m_Section1Button);
    DDX_Control(dx, IDC_SECTION2, m_Section2Button);
    DDX_Control(dx, IDC_CALC, m_CalcButton);
    DDX_Control(dx, IDC_STOP, m_StopButton);
    DDX_Control(dx, IDC_ALERT, m_AlertLine);
    // The index order area, mean, volume, distance must match the settings arrays in OnInitDialog
    // and OnSelectDecimals, otherwise a combo would change another setting.
    DDX_Control(dx, IDC_AREA_DECIMALS, m_Decimals[0]);
    DDX_Control(dx, IDC_MEAN_DECIMALS, m_Decimals[1]);
    DDX_Control(dx, IDC_VOLUME_DECIMALS, m_Decimals[2]);
    DDX_Control(dx, IDC_DISTANCE_DECIMALS, m_Decimals[3]);
}

BOOL CDoryo_Calc::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the button and combo members to their
    // windows, so it has to come before they are used.
    CDialogEx::OnInitDialog();
    m_Section1Button.SetIconAndText(IDI_BROWSE, ICON_UNITS, ICON_UNITS);
    m_Section2Button.SetIconAndText(IDI_BROWSE, ICON_UNITS, ICON_UNITS);
    m_CalcButton.SetIconAndText(IDI_CALC, ICON_UNITS, ICON_UNITS);
    m_StopButton.SetIconAndText(IDI_STOP, ICON_UNITS, ICON_UNITS);

    int32_t* settings[4] = {&g_DoryoAreaDecimals, &g_DoryoMeanAreaDecimals, &g_DoryoVolumeDecimals,
                            &g_DoryoDistanceDecimals};
    for (int k = 0; k < 4; ++k) {
        m_Decimals[k].ResetContent();
        // Each item's index equals the number it shows, so a setting serves directly as the
        // selection and the selection as the setting.
        for (const char* item : {"0", "1", "2", "3"}) m_Decimals[k].AddString(item);
        *settings[k] = ClampDecimals(*settings[k]);
        m_Decimals[k].SetCurSel(*settings[k]);
    }
    // These two switches and the tolerance belong to the dialog object and start afresh at each
    // opening; the decimals, rate and area error are globals and keep their last values.
    m_OverlapCheck = m_AdjustPoints = 0;
    m_Tolerance = START_TOLERANCE;
    SetDlgItemText(IDC_DIVERSION, Format(" %6.3f", g_DoryoDiversionRate).c_str());
    SetDlgItemText(IDC_AREA_ERROR, Format(" %.3f", g_DoryoAreaError).c_str());
    SetDlgItemText(IDC_TOLERANCE, Format(" %.3f", m_Tolerance).c_str());
    // CheckRadioButton clears the whole id range from first to last. The OFF id is the lower one
    // in both pairs and so comes first; a new radio button with an id in between would be cleared
    // too.
    CheckRadioButton(IDC_OVERLAP_OFF, IDC_OVERLAP_ON, IDC_OVERLAP_OFF);
    CheckRadioButton(IDC_ADJUST_OFF, IDC_ADJUST_ON, IDC_ADJUST_OFF);
    Alert("");
    UpdateControls();
    return TRUE;
}

// Section 2 stays disabled until a ground path exists, because LoadDoryoDesignFile returns
// DORYO_READ_NO_FILE without one. Both load handlers call this at their end, even after a
// cancelled file choice.
void CDoryo_Calc::UpdateControls()
{
    GetDlgItem(IDC_CALC)->EnableWindow(!g_DoryoGroundPath.empty() && !g_DoryoDesignPath.empty());
    GetDlgItem(IDC_SECTION2)->EnableWindow(!g_DoryoGroundPath.empty());
    SetDlgItemText(IDC_PATH1, g_DoryoGroundPath.c_str());
    SetDlgItemText(IDC_PATH2, g_DoryoDesignPath.c_str());
}

BOOL CDoryo_Calc::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN) {
        // Any key clears the mark of an earlier Escape, so only the focus loss that Escape itself
        // causes discards typing. SetFocus sends the kill-focus notice before it returns, which is
        // why the mark is set first.
        m_TypingCancelled = 0;
        if (msg->wParam == VK_RETURN) {
            // Enter moves on as Tab does: the edit typed in takes its value.
            msg->wParam = VK_TAB;
        } else if (msg->wParam == VK_ESCAPE) {
            // The focus leaves the edit, which shows its stored value again;
            // then the dialog is cancelled.
            m_TypingCancelled = 1;
            ::SetFocus(m_hWnd);
        }
    }
    return CDialogEx::PreTranslateMessage(msg);
}

HBRUSH CDoryo_Calc::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    const HBRUSH brush = CDialogEx::OnCtlColor(dc, wnd, ctlColor);
    // Only the text colour changes; the brush from the base class is returned, so the background
    // stays like that of the other controls.
    if (wnd && wnd->GetDlgCtrlID() == IDC_ALERT) dc->SetTextColor(ALERT_RED);
    return brush;
}

void CDoryo_Calc::OnSelectDecimals()
{
    int32_t* settings[4] = {&g_DoryoAreaDecimals, &g_DoryoMeanAreaDecimals, &g_DoryoVolumeDecimals,
                            &g_DoryoDistanceDecimals};
    for (int k = 0; k < 4; ++k) {
        const int sel = m_Decimals[k].GetCurSel();
        // GetCurSel gives -1 when nothing is selected, and the setting then keeps its value. One
        // handler serves all four combos, so it rereads each of them.
        if (sel >= 0) *settings[k] = ClampDecimals(sel);
    }
}

// Called when an edit loses the focus. With 0.1 stored as the area error, typing 0 is refused by
// NotAbove0 and the edit shows 0.100 again.
void CDoryo_Calc::TakeNumber(int id, double* value, bool (*refused)(double), const char* format)
{
    if (!m_TypingCancelled) {
        CString text;
        GetDlgItemText(id, text);
        std::string typed = text.GetString();
        // The cut comes before parsing, so just the first 60 bytes decide whether the text is a
        // number.
        if (id == IDC_DIVERSION && typed.size() > RATE_CHARACTERS) typed.resize(RATE_CHARACTERS);
        // A decimal number without exponent, whole; anything else keeps the value.
        stNumberRule decimal;
        decimal.exponent = false;
        double v = 0.0;
        if (ReadNumberField(typed.data(), typed.data() + typed.size(), &v, decimal) == NUMBER_OK && !refused(v))
            *value = v;
    }
    SetDlgItemText(id, Format(format, *value).c_str());
}

void CDoryo_Calc::OnKillFocusDiversionRate() { TakeNumber(IDC_DIVERSION, &g_DoryoDiversionRate, NotAbove0, " %6.3f"); }
void CDoryo_Calc::OnKillFocusAreaError() { TakeNumber(IDC_AREA_ERROR, &g_DoryoAreaError, NotAbove0, "%.3f"); }
void CDoryo_Calc::OnKillFocusTolerance() { TakeNumber(IDC_TOLERANCE, &m_Tolerance, Below0, "%.3f"); }

void CDoryo_Calc::OnLoadSection1()
{
    Alert("");
    CString path;
    if (AskOpenPath(IDS_SECTION_FILTER, IDS_GROUND_TITLE, &path)) {
        const int rc = LoadDoryoGroundFile(path.GetString());
        // A ground file without a route companion still loads with DORYO_READ_OK but sets
        // g_DoryoRouteFromSection2. The user is then asked for a section 2 that has a route, and
        // the view is left as it is.
        if (rc == DORYO_READ_OK && g_DoryoRouteFromSection2) {
            Alert(NO_ROUTE_IN_1);
        } else {
            if (rc != DORYO_READ_OK) {
                // The pair loaded before stays; a damaged file is named.
                Alert(READ_FAILED_1);
                ShowDoryoReadFault();
            }
            ResetViewAfterGroundLoad();
        }
    }
    CloseModelessWindows();
    UpdateControls();
}

void CDoryo_Calc::OnLoadSection2()
{
    Alert("");
    CString path;
    if (AskOpenPath(IDS_SECTION_FILTER, IDS_PLAN_TITLE, &path)) {
        const bool routeFromHere = g_DoryoRouteFromSection2 != 0;
        int routeCheck = DORYO_ROUTE_SAME, failedFile = 0;
        stDoryoPairing pairing;
        const int rc = LoadDoryoDesignFile(path.GetString(), &routeCheck, &failedFile, &pairing);
        if (rc == DORYO_READ_NO_ROUTE) {
            AfxMessageBox(NO_ROUTE_IN_EITHER, MB_OK | MB_ICONSTOP);
        } else if (rc != DORYO_READ_OK) {
            // The fault can lie in file 1 even here: when the route comes from section 2, the
            // ground sections are not read until this load.
            Alert(failedFile == 1 ? READ_FAILED_1 : (routeFromHere ? READ_FAILED_2 : READ_FAILED));
            ShowDoryoReadFault();
        } else {
            Alert(LoadWarning(routeCheck, routeFromHere, pairing).c_str());
        }
    }
    CloseModelessWindows();
    UpdateControls();
}

// ---- CDoryo_List --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDoryo_List, CDialogEx)
    ON_BN_CLICKED(IDC_COPY, OnCopyTable)
    ON_BN_CLICKED(IDC_CLOSE, OnClose)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CDoryo_List::CDoryo_List(CWnd* parent) : CDialogEx(IDD, parent) {}

CDoryo_List::~CDoryo_List()
{
    // Clears the pointer only if it refers to this object, so destroying another list leaves the
    // open one registered.
    if (g_DoryoListDlg == this) g_DoryoListDlg = nullptr;
}

void CDoryo_List::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_LIST, m_List);
}

BOOL CDoryo_List::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_List.m_EditDisabled = true;
    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    // Titles for column 1 onward; column 0 has the fixed title "No", hence the c - 1 below.
    const UINT headers[COLUMNS - 1] = {5665, 5685, 5664, 5223, 5257, 5226, 5216, 5256, 5222};
    for (int c = 0; c < COLUMNS; ++c) {
        m_List.InsertReadOnlyFlag(c);
        m_List.InsertAlignFlag(c);
        m_List.InsertColumn(c, c == 0 ? "No" : LoadStringOrEmpty(headers[c - 1]), LVCFMT_CENTER, 60);
    }
    // The rows must exist before FillRows, because SetItemText fills existing rows and adds none.
    m_List.ResetRows(g_DoryoSectionCount + 4);
    FillRows();
    LayOut();
    m_LayoutReady = true;
    return TRUE;
}

// Empty cells are skipped, not cleared, so filling again over old rows would leave old text where
// a cell is now empty.
void CDoryo_List::FillRows()
{
    const std::vector<std::vector<std::string>> rows = DoryoListRows();
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].empty())
                m_List.SetItemText(static_cast<int>(r), static_cast<int>(c), rows[r][c].c_str());
}

void CDoryo_List::OnSize(UINT type, int cx, int cy)
{
    CDialogEx::OnSize(type, cx, cy);
    // WM_SIZE can arrive before OnInitDialog has attached the list and set its columns; the flag
    // holds the layout back until then.
    if (m_LayoutReady) LayOut();
}

void CDoryo_List::LayOut()
{
    CRect client;
    GetClientRect(&client);
    int top = client.bottom;
    for (int id : {IDC_CLOSE, IDC_COPY}) {
        CWnd* button = GetDlgItem(id);
        if (!button) continue;
        CRect r;
        button->GetWindowRect(&r);
        ScreenToClient(&r);
        button->MoveWindow(r.left, client.bottom - 2 - r.Height(), r.Width(), r.Height());
        // The list ends above the button placed last. With a client height of 400 and a button 25
        // high, top is 373 and the list gets 370.
        top = client.bottom - 2 - r.Height();
    }
    if (!m_List.m_hWnd) return;
    m_List.MoveWindow(0, 0, client.Width(), std::max(top - 3, 0));
    // Room for two scroll bar widths is left free. For w = 750 the number column gets 50 and the
    // other nine get 700 / 9 = 77 each; the division leaves 7 pixels over. The 9 must follow
    // COLUMNS - 1.
    const int w = std::max(std::abs(client.Width()) - 2 * GetSystemMetrics(SM_CXVSCROLL), 0);
    m_List.SetColumnWidth(0, w / 15);
    for (int c = 1; c < COLUMNS; ++c) m_List.SetColumnWidth(c, (w - w / 15) / 9);
}

void CDoryo_List::OnCopyTable()
{
    // Without station tables the clipboard keeps what it holds.
    if (!stDoryoStationTables().Present()) return;
    PutSliceTextOnClipboard(m_hWnd, DoryoListTableText().c_str());
}

void ShowDoryoReadFault()
{
    // A memory fault has no path, and a damaged file has both path and check. After a file that
    // could not be opened neither is set, so no box appears and the alert line alone reports it.
    const stDoryoReadFault& fault = DoryoReadFault();
    if (fault.memory) ShowNoMemory();
    else if (!fault.path.empty()) ShowFileRefused(fault.path.c_str(), fault.check);
}

// ---- The frame's commands --------------------------------------------------------------
void RunDoryoListCommand()
{
    CDoryo_List dlg;
    // The dialog lives on this stack frame, so the pointer is valid only until DoModal returns and
    // is reset right after it.
    g_DoryoListDlg = &dlg;
    dlg.DoModal();
    g_DoryoListDlg = nullptr;
}

void RunDoryoCalcCommand()
{
    if (g_MainView)
        if (CEventModeParent* modes = MainModeHolder()) modes->ResetModes();
    CDoryo_Calc dlg;
    // OnOK is empty, so IDOK comes only from the calculate button. Leaving any other way stops
    // here, though settings already changed in the globals stay changed.
    if (dlg.DoModal() != IDOK) return;
    // A changed decimals, area error or diversion rate counts as a new pair.
    if (DoryoNeedsCalculation()) CalcDoryoSectionAreas();
    // The outcome is read from the global state, not from a return value, so results computed
    // earlier and still current pass through the same cases. A state without its own case ends the
    // command silently.
    switch (g_DoryoComputed) {
    case DORYO_COMPUTED: break;
    case DORYO_FAILED: {
        char text[256];
        std::snprintf(text, sizeof text, TOO_MANY_POINTS, SIDE_POINT_LIMIT);
        AfxMessageBox(text, MB_OK | MB_ICONSTOP);
        return;
    }
    case DORYO_NO_CENTRE_GROUND:
        AfxMessageBox(StringPrintf(NO_GROUND_ACROSS_CENTRE, g_DoryoFirstNoCentreGround.c_str()).c_str(),
                      MB_OK | MB_ICONSTOP);
        return;
    case DORYO_STORE_MISSING: AfxMessageBox(LoadStringOrEmpty(IDS_MEMORY_FAULT), MB_OK | MB_ICONSTOP); return;
    default: return;
    }
    // The dialog window is closed by now, but the object still holds the switches and the
    // tolerance the user left.
    if (dlg.m_OverlapCheck) AdjustDoryoSectionPoints(dlg.m_Tolerance, dlg.m_AdjustPoints);

    // The clipboard lines are derived from this message, so it is built first and loses its note
    // afterwards if the copy fails.
    std::string message = DoryoResultMessage();
    // The message says the lines were copied only when the clipboard took them.
    if (!CopyTextToClipboard(DoryoResultLines(message).c_str())) message = WithoutCopiedNote(message);
    if (AfxMessageBox(message.c_str(), MB_YESNO | MB_ICONINFORMATION) == IDYES) {
        CString path;
        // The path goes into g_DoryoOutputPath before WriteEarthworkFiles, which takes no
        // argument. Answering No or cancelling the choice skips only the files; the list opens in
        // either case.
        if (AskSavePath("OPL", IDS_OPL_FILTER, IDS_OPL_TITLE, &path, "")) {
            g_DoryoOutputPath = path.GetString();
            WriteEarthworkFiles();
        }
    }
    RunDoryoListCommand();
}
