// The custom point text export's dialog; the writing is in CustomTextWrite.

#include "exchange/CustomTextOut.h"
#include "app/ViewRequests.h"

#include "app/DataStore.h"
#include "app/FileHelpers.h"
#include "app/Geodesy.h"
#include "app/PointHeight.h"
#include "app/TextHelpers.h"
#include "exchange/CustomTextDlg.h"
#include "exchange/SurfaceExport.h"
#include "exchange/TextExports.h"
#include "points/RandomSet.h"
#include "render/PointColors.h"
#include "ui/ColorSwatches.h"
#include "ui/FileDialogs.h"
#include "ui/Progress.h"
#include "ui/ProgressPacer.h"
#include "ui/Set19.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Lets the user choose columns and options for a point text export and runs it on OK. The handlers
// write the choices straight into the g_TextOut globals, so cancelling the dialog does not undo
// them. A column change goes into g_TextOutColumns first; FillColumnList then rewrites the list
// control, and UpdateOrderText the order line and the state of the colour controls. OnInitDialog
// ends by calling OnLatLong, which needs the check boxes and the columns set before it. OnOK
// checks the input, asks for a path, calls WriteCustomPointText and closes the dialog only on
// success.
constexpr int IDC_LIST = 1545, IDC_INVERT_Z = 2440, IDC_RESET = 2438, IDC_ADD_BLANK = 2439, IDC_UP = 2436,
              IDC_DOWN = 2437, IDC_NO_COLOUR_SKIP = 1636, IDC_NO_COLOUR_FILL = 1633, IDC_SWATCH = 2482,
              IDC_ROUND_CM = 2593, IDC_VALID_ONLY = 1085, IDC_LAT_LONG = 1086, IDC_ZONE = 1048, IDC_DECIMAL = 2486,
              IDC_DMS = 2487, IDC_ORDER = 2435;
constexpr UINT IDI_UP = 2130, IDI_DOWN = 2127, IDI_OUTPUT = 182, IDI_CANCEL = 373;
constexpr int ICON_UNITS = 16;
constexpr UINT_PTR REFILL_TIMER = 333222111;
constexpr UINT REFILL_DELAY_MS = 100;
constexpr int COLUMN_WIDTH = 70;
constexpr int BAR_PERCENT = 40;
constexpr char TITLE[] = "   カスタム出力設定";
constexpr char ORDER_LEAD[] = "出力順 : ";
constexpr char NO_POINTS[] = "対象点がありません。";
constexpr char NO_ZONE[] = "系が指定されていません。";
constexpr char CANNOT_OPEN[] = "ファイルを開けませんでした。";
constexpr char NO_POINT_WRITTEN[] = "\n\n出力の設定に合う点がありません（有効な点のみ、色の列には色名か塗り色のある点のみが出力されます）。"
                                    "ファイルは書き込んでいません。";
constexpr char FILTER[] = "テキスト (*.csv,*.txt)|*.csv;*.txt|xyzファイル (スペース区切り *.xyz)|*.xyz|";
constexpr char SAVE_TITLE[] = "ランダム点テキスト出力";
constexpr char PROGRESS_TEXT[] = "ランダム点出力中 ";
constexpr char WRITTEN[] = "点 出力";

} // namespace

// ---- The dialog ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCustomTextOutDlg, CDialogEx)
    ON_BN_CLICKED(IDC_UP, OnMoveUp)
    ON_BN_CLICKED(IDC_DOWN, OnMoveDown)
    ON_BN_CLICKED(IDC_RESET, OnReset)
    ON_BN_CLICKED(IDC_ADD_BLANK, OnInsertBlank)
    ON_BN_CLICKED(IDC_INVERT_Z, OnZInvert)
    ON_BN_CLICKED(IDC_VALID_ONLY, OnValidOnly)
    ON_BN_CLICKED(IDC_ROUND_CM, OnRoundCm)
    ON_BN_CLICKED(IDC_LAT_LONG, OnLatLong)
    ON_BN_CLICKED(IDC_ZONE, OnSelectZone)
    ON_STN_CLICKED(IDC_SWATCH, OnPickFillColour)
    ON_COMMAND_RANGE(IDC_DECIMAL, IDC_DMS, OnAngleFormat)
    ON_COMMAND_RANGE(IDC_NO_COLOUR_FILL, IDC_NO_COLOUR_FILL, OnNoColourChoice)
    ON_COMMAND_RANGE(IDC_NO_COLOUR_SKIP, IDC_NO_COLOUR_SKIP, OnNoColourChoice)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_LIST, OnListItemChanged)
    ON_WM_TIMER()
    ON_WM_PAINT()
END_MESSAGE_MAP()

CCustomTextOutDlg::CCustomTextOutDlg(CWnd* parent) : CDialogEx(IDD, parent) {}

void CCustomTextOutDlg::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_LIST, m_List);
    DDX_Control(dx, IDC_UP, m_Up);
    DDX_Control(dx, IDC_DOWN, m_Down);
    DDX_Control(dx, IDOK, m_Output);
    DDX_Control(dx, IDCANCEL, m_Cancel);
}

BOOL CCustomTextOutDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    if (m_ToolTip.Create(this)) {
        m_ToolTip.AddTool(GetDlgItem(IDC_LIST), "色,受光強度 と 点名 は 同時に選択できません。");
        m_ToolTip.AddTool(GetDlgItem(IDC_UP), "選択行を上へ移動");
        m_ToolTip.AddTool(GetDlgItem(IDC_DOWN), "選択行を下へ移動");
        m_ToolTip.AddTool(GetDlgItem(IDC_ADD_BLANK), "空白項目を挿入します。");
        m_ToolTip.Activate(TRUE);
    }
    CheckRadioButton(IDC_NO_COLOUR_FILL, IDC_NO_COLOUR_SKIP,
                     g_TextOutUseFillColour == 1 ? IDC_NO_COLOUR_FILL : IDC_NO_COLOUR_SKIP);
    // The invert box is hidden, and disabled as well so that the keyboard cannot reach it either.
    if (CWnd* z = GetDlgItem(IDC_INVERT_Z)) {
        z->ShowWindow(SW_HIDE);
        z->EnableWindow(FALSE);
    }
    CheckDlgButton(IDC_VALID_ONLY, g_TextOutValidOnly ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_ROUND_CM, g_TextOutRoundCm ? BST_CHECKED : BST_UNCHECKED);
    // Has to be set before OnLatLong below, which reads the box back into g_TextOutLatLong and
    // would otherwise clear the kept choice.
    CheckDlgButton(IDC_LAT_LONG, g_TextOutLatLong ? BST_CHECKED : BST_UNCHECKED);
    m_Up.SetIconAndText(IDI_UP, ICON_UNITS, ICON_UNITS);
    m_Down.SetIconAndText(IDI_DOWN, ICON_UNITS, ICON_UNITS);
    m_Output.SetIconAndText(IDI_OUTPUT, ICON_UNITS, ICON_UNITS);
    m_Cancel.SetIconAndText(IDI_CANCEL, ICON_UNITS, ICON_UNITS);
    m_List.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    m_List.InsertColumn(0, "   項目", LVCFMT_CENTER, COLUMN_WIDTH);
    m_List.InsertColumn(1, "説明", LVCFMT_LEFT, COLUMN_WIDTH);
    SizeListColumns();
    m_Default = DefaultColumnItems();
    // Only an empty layout gets the defaults; one left by an earlier dialog is shown again.
    if (g_TextOutColumns.empty()) g_TextOutColumns = m_Default;
    OnLatLong();   // the switch as if clicked: relabels, zone button
    SetWindowText(TITLE);
    return TRUE;
}

BOOL CCustomTextOutDlg::PreTranslateMessage(MSG* msg)
{
    // The tool tip sees mouse messages only when they are relayed to it, and it has no window if
    // Create failed.
    if (m_ToolTip.m_hWnd) m_ToolTip.RelayEvent(msg);
    return CDialogEx::PreTranslateMessage(msg);
}

void CCustomTextOutDlg::SizeListColumns()
{
    CRect rc;
    m_List.GetClientRect(&rc);
    const int half = rc.Width() / 2;
    m_List.SetColumnWidth(0, half);
    // 20 pixels are left free at the right. A client width of 201 gives columns of 100 and 81.
    m_List.SetColumnWidth(1, rc.Width() - half - 20);
}

void CCustomTextOutDlg::FillColumnList()
{
    // Without the flag each SetCheck of the fill would come back through OnListItemChanged as a
    // click and change g_TextOutColumns.
    m_Filling = true;
    ShowColumnItems(m_List, g_TextOutColumns);
    m_Filling = false;
    UpdateOrderText();
}

void CCustomTextOutDlg::UpdateOrderText()
{
    SetDlgItemText(IDC_ORDER, ReadingOrderText(g_TextOutColumns, m_InvertZ != 0, ORDER_LEAD));
    bool colour = false;
    // One enabled colour column is enough. Without one, the choice for points without a colour has
    // no effect, so its controls are disabled.
    for (const stColumnItem& c : g_TextOutColumns) colour = colour || (c.enabled && TextOutColourColumn(c.id));
    for (int id : {IDC_NO_COLOUR_SKIP, IDC_NO_COLOUR_FILL})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(colour);
    // The swatch needs both a colour column and the fill choice, which is why OnNoColourChoice
    // calls this method too.
    if (CWnd* w = GetDlgItem(IDC_SWATCH))
        w->EnableWindow(colour && IsDlgButtonChecked(IDC_NO_COLOUR_FILL) == BST_CHECKED);
}

void CCustomTextOutDlg::RelabelLatLongColumns()
{
    // A layout of one item or none is left alone, and the list is not refilled either.
    if (g_TextOutColumns.size() <= 1) return;
    if (CWnd* w = GetDlgItem(IDC_ZONE)) w->ShowWindow(g_TextOutLatLong == 1 ? SW_SHOW : SW_HIDE);
    const bool dms = g_TextOutDms != 0;
    for (stColumnItem& c : g_TextOutColumns) {
        // The label is stored in the item itself, so the list and the order text both show it. X
        // takes the latitude and Y the longitude; with the switch off the plain letters come back.
        // The ids do not change, so the column rules still hold.
        if (c.id == COLUMN_X) c.letter = !g_TextOutLatLong ? "X" : dms ? "緯度 (度分秒)" : "緯度 (10進法)";
        if (c.id == COLUMN_Y) c.letter = !g_TextOutLatLong ? "Y" : dms ? "経度 (度分秒)" : "経度 (10進法)";
    }
    FillColumnList();
}

void CCustomTextOutDlg::UpdateZoneButton()
{
    CString text = "系選択";
    // Only zones 1 to 19 count as chosen. Zone 9 with the world datum reads "世界測地 9系"; any other
    // number leaves the prompt "系選択".
    if (g_PlaneZone >= 1 && g_PlaneZone <= 19)
        text.Format("%s %d系", g_TextOutWorldDatum ? "世界測地" : "日本測地", g_PlaneZone);
    SetDlgItemText(IDC_ZONE, text);
    const int show = g_TextOutLatLong == 1 ? SW_SHOW : SW_HIDE;
    for (int id : {IDC_ZONE, IDC_DECIMAL, IDC_DMS})
        if (CWnd* w = GetDlgItem(id)) w->ShowWindow(show);
    // The angle format is set even while its buttons are hidden, so they are right when the switch
    // shows them.
    CheckRadioButton(IDC_DECIMAL, IDC_DMS, g_TextOutDms ? IDC_DMS : IDC_DECIMAL);
}

void CCustomTextOutDlg::OnListItemChanged(NMHDR* nm, LRESULT* result)
{
    *result = 0;
    size_t item;
    bool checked;
    // Changes made by a fill, and those that do not touch a check box, end here.
    if (m_Filling || !ColumnCheckChange(nm, g_TextOutColumns.size(), &item, &checked)) return;
    ApplyColumnCheck(g_TextOutColumns, item, checked);
    UpdateOrderText();
    // The order line is already right; the list follows after the delay, with the coupled checks
    // and any coordinate the user tried to turn off.
    SetTimer(REFILL_TIMER, REFILL_DELAY_MS, nullptr);
}

void CCustomTextOutDlg::OnTimer(UINT_PTR id)
{
    if (id != REFILL_TIMER) return;
    // Stops the repeat, so that one change leads to one refill.
    KillTimer(id);
    FillColumnList();
}

void CCustomTextOutDlg::OnMoveUp()
{
    const int row = FirstSelectedRow(m_List);
    // Nothing selected gives -1 and the top row 0; neither can move up.
    if (row <= 0) return;
    std::swap(g_TextOutColumns[static_cast<size_t>(row)], g_TextOutColumns[static_cast<size_t>(row - 1)]);
    FillColumnList();
    // Comes after the fill, which would leave the selection on the old row number. From row 2 the
    // item and the selection both end on row 1.
    SelectOnlyRow(m_List, row - 1);
}

void CCustomTextOutDlg::OnMoveDown()
{
    const int row = LastSelectedRow(m_List);
    // Without a selection or on the last row there is nothing to swap with; the test also keeps
    // row + 1 inside the vector.
    if (row < 0 || row + 1 >= static_cast<int>(g_TextOutColumns.size())) return;
    std::swap(g_TextOutColumns[static_cast<size_t>(row)], g_TextOutColumns[static_cast<size_t>(row + 1)]);
    FillColumnList();
    SelectOnlyRow(m_List, row + 1);
}

void CCustomTextOutDlg::OnReset()
{
    g_TextOutColumns = m_Default;
    m_InvertZ = 0;
    CheckDlgButton(IDC_INVERT_Z, BST_UNCHECKED);
    FillColumnList();
    // m_Default does not follow the latitude switch, so the labels for it have to be applied again
    // after the reset.
    RelabelLatLongColumns();
}

void CCustomTextOutDlg::OnInsertBlank()
{
    // With rows 1 and 3 selected the blank becomes row 3 and the old row 3 moves to 4.
    const int row = LastSelectedRow(m_List);
    if (row < 0)
        g_TextOutColumns.push_back(TextOutBlankItem());
    else
        g_TextOutColumns.insert(g_TextOutColumns.begin() + row, TextOutBlankItem());
    FillColumnList();
}

void CCustomTextOutDlg::OnZInvert()
{
    m_InvertZ = IsDlgButtonChecked(IDC_INVERT_Z) == BST_CHECKED ? 1 : 0;
    UpdateOrderText();
}

void CCustomTextOutDlg::OnValidOnly()
{
    g_TextOutValidOnly = IsDlgButtonChecked(IDC_VALID_ONLY) == BST_CHECKED ? 1 : 0;
    UpdateOrderText();
}

void CCustomTextOutDlg::OnRoundCm() { g_TextOutRoundCm = IsDlgButtonChecked(IDC_ROUND_CM) == BST_CHECKED ? 1 : 0; }

void CCustomTextOutDlg::OnLatLong()
{
    g_TextOutLatLong = IsDlgButtonChecked(IDC_LAT_LONG) == BST_CHECKED ? 1 : 0;
    if (CWnd* w = GetDlgItem(IDC_ROUND_CM)) w->EnableWindow(!g_TextOutLatLong);
    // Rounding to centimetres and angles exclude each other: the option is cleared as well as
    // disabled, so a kept choice cannot reach the export. Turning the switch off enables the box
    // again but does not restore its tick.
    if (g_TextOutLatLong) {
        g_TextOutRoundCm = 0;
        CheckDlgButton(IDC_ROUND_CM, BST_UNCHECKED);
    }
    FillColumnList();
    RelabelLatLongColumns();
    UpdateZoneButton();
}

// The zone dialog; only its OK changes the zone and the datum.
void CCustomTextOutDlg::OnSelectZone()
{
    CSet_19 dialog(this);
    // The dialog starts from the current values, so OK without a change keeps them.
    dialog.m_Zone = g_PlaneZone;
    dialog.m_SourceDatum = g_TextOutWorldDatum ? 1 : 0;
    dialog.m_ChosenDatum = g_TextOutWorldDatum ? 1 : 0;
    if (dialog.DoModal() == IDOK) {
        g_PlaneZone = dialog.m_Zone;
        g_TextOutWorldDatum = dialog.m_ChosenDatum == 1 ? 1 : 0;
    }
    // Also puts the zone's name on the button after a change.
    UpdateZoneButton();
}

void CCustomTextOutDlg::OnAngleFormat(UINT)
{
    // Read from the buttons, not from the id passed in. If neither is checked the format stays as
    // it was.
    if (IsDlgButtonChecked(IDC_DECIMAL) == BST_CHECKED) g_TextOutDms = 0;
    if (IsDlgButtonChecked(IDC_DMS) == BST_CHECKED) g_TextOutDms = 1;
    RelabelLatLongColumns();
}

void CCustomTextOutDlg::OnNoColourChoice(UINT)
{
    g_TextOutUseFillColour = IsDlgButtonChecked(IDC_NO_COLOUR_FILL) == BST_CHECKED ? 1 : 0;
    UpdateOrderText();
}

void CCustomTextOutDlg::OnPickFillColour()
{
    // The swatch is painted by OnPaint, so a new colour shows only after a repaint.
    if (ChooseSwatchColor(this, &g_TextOutFillColour)) Invalidate();
}

void CCustomTextOutDlg::OnPaint()
{
    CPaintScope paint(this);
    // The dialog itself paints the colour over the swatch's place; an empty rectangle is skipped.
    const CRect rc = DialogItemRect(this, IDC_SWATCH);
    if (paint.Dc() && !rc.IsRectEmpty()) paint.Dc()->FillSolidRect(&rc, g_TextOutFillColour);
}

void CCustomTextOutDlg::OnOK()
{
    // Serves only to tell whether a column is enabled: it stays -1 when none is, and the export is
    // refused below with the same message as for no points.
    int last = -1;
    for (size_t i = 0; i < g_TextOutColumns.size(); ++i)
        if (g_TextOutColumns[i].enabled) last = static_cast<int>(i);
    if (g_RndCount < 1) {
        MessageBox(NO_POINTS, "", MB_OK);
        return;
    }
    // Latitude and longitude are worked out from plane coordinates, which needs a zone from 1 to
    // 19. Plain X and Y go out without one.
    if (g_TextOutLatLong == 1 && (g_PlaneZone < 1 || g_PlaneZone > 19)) {
        MessageBox(NO_ZONE, "", MB_OK);
        return;
    }
    if (last < 0) {
        MessageBox(NO_POINTS, "", MB_OK);
        return;
    }
    CKEZFileDialog dialog(FALSE, "txt", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, FILTER, this);
    dialog.m_ofn.lpstrTitle = SAVE_TITLE;
    dialog.m_ofn.lpstrInitialDir = g_WorkFolder;
    // Cancelling the file choice returns to this dialog with its settings unchanged.
    if (dialog.DoModal() != IDOK) return;
    const CString path = dialog.GetPathName();
    int32_t count = 0, withoutHeight = 0;
    int result;
    {
        // The inner block ends the progress bar and its pacer before a message is shown. The pacer
        // holds a pointer to the bar and is destroyed first, being declared after it.
        CProgressBar bar(PROGRESS_TEXT, BAR_PERCENT, static_cast<uint64_t>(g_RndCount));
        CProgressPacer pace(&bar);
        result = WriteCustomPointText(path, g_TextOutColumns, &count, &pace, &withoutHeight);
    }
    // Built once for two uses: added to the message when no point was written, and shown alone
    // after a successful export that left points out.
    const std::string leftOut = PointsWithoutHeightLeftOutNote(withoutHeight);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    // Each failure below returns without EndDialog, so the user can change the settings or the
    // path and try again.
    if (result == TEXT_OUT_NOT_OPENED) {
        MessageBox(CANNOT_OPEN, "", MB_OK);
        return;
    }
    if (result == TEXT_OUT_NO_POINT) {
        MessageBox((std::string(path.GetString()) + NO_POINT_WRITTEN + leftOut).c_str(), "", MB_OK);
        return;
    }
    if (result != TEXT_OUT_WRITTEN) {
        ShowFileNotCreated(m_hWnd);
        return;
    }
    CString text;
    text.Format("%d%s", count, WRITTEN);
    ShowStatusText(text);
    // An empty note means there is nothing to tell, and the status text alone reports the count.
    if (!leftOut.empty()) MessageBox((std::string(path.GetString()) + leftOut).c_str(), "", MB_OK);
    EndDialog(IDOK);
}
