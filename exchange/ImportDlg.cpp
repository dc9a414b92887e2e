// The import dialog: kinds, options, the library test and the file choice.

#include "exchange/ImportDlg.h"

#include "app/FileHelpers.h"
#include "app/WindowHelpers.h"
#include "exchange/CustomTextDlg.h"
#include "exchange/ImportKinds.h"
#include "exchange/LandXmlLoad.h"
#include "platform/fs/Path.h"
#include "platform/kernel/Library.h"
#include "platform/kernel/Module.h"
#include "ui/FileDialogs.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int IDC_KIND = 2442, IDC_DETAIL = 1076, IDC_SWAP_XY = 2441, IDC_SKIP_HIDDEN_TIN = 2608,
              IDC_ROUND_CM = 2593, IDC_READ_ZERO = 1937, IDC_SKIP_ZERO = 1936, IDC_LIMIT = 1314,
              IDC_DISCARD_LOW = 1086, IDC_INVALID_LOW = 1087, IDC_ADD_ERROR = 1127, IDC_SELECT = 2125;
// The position in the array is the plot mode, and the ids do not rise with it: 1626 is mode 0,
// 1620 is mode 3. The buttons are therefore ticked and read one by one through this table.
constexpr int PLOT_RADIOS[] = {1626, 1624, 1623, 1620};     // plot mode 0..3
// The digit count is the position plus one: 1516 stands for 1, 1520 for 5.
constexpr int DIGIT_RADIOS[] = {1516, 1517, 1518, 1519, 1520};
constexpr UINT IDI_SELECT = 180, IDI_CANCEL = 373;
constexpr int ICON_UNITS = 16;
constexpr int LIMIT_MAX = 999, LIMIT_STEP = 5;
constexpr int IDS_TEXT_LAYOUT = 5313;
constexpr int COMBO_ITEM_EXTRA = 6;
constexpr char CANNOT_FOUND[] = "Cannot found \n\n%s";

// The path of a library file in the program folder.
bool InProgramFolder(const char* file)
{
    CString path = GetProgramFolder();
    if (!path.IsEmpty() && !PathEndsWithSeparator(path)) path += "/";
    return PathFileExists(path + file) != FALSE;
}

// A library the program loads by its Windows name, as the layer maps it to a file.
bool LibraryFilePresent(const char* dllName)
{
    // The last four characters are cut without a look at them, so the name must end in ".dll".
    // "Cloudlink.dll" is found as "libCloudlink.so" or "Cloudlink.so".
    CString base = dllName;
    base = base.Left(base.GetLength() - 4);   // without ".dll"
    return InProgramFolder("lib" + base + ".so") || InProgramFolder(base + ".so");
}

} // namespace

// ---- Kinds ------------------------------------------------------------------------

std::vector<stImportKindEntry> BuildImportKinds()
{
    const std::vector<stColumnItem> columns = DefaultColumnItems();
    std::vector<stImportKindEntry> kinds;
    for (const stImportKindInfo& k : ImportKindTable()) kinds.push_back({k.kind, k.caption, columns});
    return kinds;
}

// ---- The dialog -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTorikomiDlg, CDialogEx)
    ON_BN_CLICKED(IDC_SELECT, OnFileSelect)
    ON_CBN_SELCHANGE(IDC_KIND, OnKindChanged)
    ON_BN_CLICKED(IDC_SWAP_XY, OnSwapXY)
    ON_BN_CLICKED(IDC_ROUND_CM, OnRoundCm)
    ON_BN_CLICKED(IDC_SKIP_HIDDEN_TIN, OnSkipHiddenTin)
    ON_BN_CLICKED(IDC_DISCARD_LOW, OnDiscardLow)
    ON_BN_CLICKED(IDC_INVALID_LOW, OnInvalidateLow)
    ON_CONTROL_RANGE(BN_CLICKED, 1936, 1937, OnRadio)
    ON_CONTROL_RANGE(BN_CLICKED, 1620, 1626, OnRadio)
    ON_CONTROL_RANGE(BN_CLICKED, 1516, 1520, OnRadio)
    ON_EN_KILLFOCUS(IDC_LIMIT, OnLimitKillFocus)
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CTorikomiDlg::CTorikomiDlg(CWnd* parent) : CDialogEx(IDD, parent) {}

void CTorikomiDlg::DoDataExchange(CDataExchange* dx)
{
    // Ties the member controls to their windows. CDialogEx::OnInitDialog triggers it, so
    // m_KindList, m_Limit and the buttons are usable only after that call.
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_KIND, m_KindList);
    DDX_Control(dx, IDC_LIMIT, m_Limit);
    DDX_Control(dx, IDC_SELECT, m_Select);
    DDX_Control(dx, IDCANCEL, m_Cancel);
}

BOOL CTorikomiDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    // Entries are added in the order of m_Kinds, and SelectedKind and OnKindChanged take the combo
    // position as an index into it. A combo that sorts its entries would break that.
    m_Kinds = Kinds();
    CComboBox* combo = &m_KindList;
    for (const stImportKindEntry& k : m_Kinds) {
        CString text = "  " + k.caption;
        // Kinds with a text layout also show the letters of their enabled columns, in column
        // order, behind the caption.
        if (ImportKindInfo(k.kind).textLayout) {
            text += " ";
            for (const stColumnItem& c : k.columns)
                if (c.enabled) text += c.letter;
        }
        combo->AddString(text);
    }
    const int count = static_cast<int>(m_Kinds.size());
    // The index kept from an earlier choice may lie outside the list: with 10 kinds, 14 selects
    // entry 9. The list must not be empty, as clamp needs a low bound no higher than the high one.
    combo->SetCurSel(std::clamp(g_ImportKindIndex, 0, count - 1));
    // Ids that are enabled or disabled together by the kind's flags: C follows intensityLimit, the
    // other three follow general. They must be filled before UpdateImportControls runs.
    m_GroupA = {2445, 1937, 1936};
    m_GroupB = {2447, 1626, 1624, 1623, 1620};
    m_GroupC = {1462, 1902, 1314, 1086, 1087};
    m_GroupD = {2446, 1127, 2448, 1516, 1517, 1518, 1519, 1520};
    // Reads the combo selection and the groups, so it comes after both are set.
    UpdateImportControls();
    m_Select.SetIconAndText(IDI_SELECT, ICON_UNITS, ICON_UNITS);
    m_Cancel.SetIconAndText(IDI_CANCEL, ICON_UNITS, ICON_UNITS);
    CheckDlgButton(IDC_DETAIL, BST_CHECKED);
    if (CWnd* detail = GetDlgItem(IDC_DETAIL)) detail->ShowWindow(SW_HIDE);
    CheckDlgButton(IDC_SKIP_HIDDEN_TIN, g_ImportSkipHiddenTin ? BST_CHECKED : BST_UNCHECKED);
    // CB_GETITEMHEIGHT answers with a negative value on failure, and the height is then left
    // alone.
    const LRESULT itemHeight = combo->SendMessage(CB_GETITEMHEIGHT, 0);
    if (itemHeight > 0) combo->SendMessage(CB_SETITEMHEIGHT, 0, itemHeight + COMBO_ITEM_EXTRA);
    m_Limit.m_dMin = 0;
    m_Limit.m_dMax = LIMIT_MAX;
    m_Limit.m_dStep = LIMIT_STEP;
    m_Limit.m_nDigits = 0;
    m_Limit.SetValue(0);
    PlaceDialogOnView(this, 0, 0);
    return TRUE;
}

int32_t CTorikomiDlg::SelectedKind() const
{
    // Without a selection CB_GETCURSEL gives CB_ERR, which is -1; the kind last stored in
    // g_ImportKind then stands.
    const int sel = static_cast<int>(const_cast<CTorikomiDlg*>(this)->SendDlgItemMessage(IDC_KIND, CB_GETCURSEL));
    if (sel < 0 || sel >= static_cast<int>(m_Kinds.size())) return g_ImportKind;
    return m_Kinds[static_cast<size_t>(sel)].kind;
}

void CTorikomiDlg::ShowGroup(const std::vector<int>& ids, bool enable)
{
    for (int id : ids)
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(enable);
}

// Gives the missing names one per line, empty when none is found missing. For LAS only the file's
// presence is tested. For RIEGL the library is really loaded and its handle kept in g_ScanlinkDll,
// so later calls skip the test; the single files are looked for only when that load fails.
CString CTorikomiDlg::MissingLibraries(int32_t kind)
{
    CString missing;
    if (kind == IMPORT_KIND_LAS) {
        if (!LibraryFilePresent("Cloudlink.dll")) missing += "Cloudlink.dll\n";
    } else if (kind == IMPORT_KIND_RIEGL && !g_ScanlinkDll) {
        g_ScanlinkDll = LoadLibrary("Scanlink.dll");
        if (!g_ScanlinkDll) {
            for (const char* name : {"Scanlink.dll", "scanifc-mt.dll", "rdblib.dll"})
                if (!LibraryFilePresent(name)) missing += CString(name) + "\n";
        }
    }
    return missing;
}

// Sets the controls from the selected kind and the g_Import globals, the opposite direction to
// StoreImportSettings. Whatever the user changed must already be in the globals, or it is
// overwritten here.
void CTorikomiDlg::UpdateImportControls()
{
    // Enabled first, so that changing from a kind with a missing library to one that can be read
    // frees the button again; the test at the end disables it when needed.
    if (CWnd* select = GetDlgItem(IDC_SELECT)) select->EnableWindow(TRUE);
    const int32_t kind = SelectedKind();
    g_ImportKind = kind;
    auto showIf = [this](int id, bool on) {
        // Hiding alone would leave a control reachable by its keyboard shortcut, so it is disabled
        // as well.
        if (CWnd* w = GetDlgItem(id)) {
            w->ShowWindow(on ? SW_SHOW : SW_HIDE);
            w->EnableWindow(on);
        }
    };
    const stImportKindInfo& info = ImportKindInfo(kind);
    showIf(IDC_SWAP_XY, info.swapXY);
    showIf(IDC_ROUND_CM, info.roundCm);
    showIf(IDC_SKIP_HIDDEN_TIN, info.skipHiddenTin);
    ShowGroup(m_GroupC, info.intensityLimit);
    ShowGroup(m_GroupA, info.general);
    ShowGroup(m_GroupB, info.general);
    ShowGroup(m_GroupD, info.general);

    CheckRadioButton(IDC_SKIP_ZERO, IDC_READ_ZERO, g_ImportReadZeroZ ? IDC_READ_ZERO : IDC_SKIP_ZERO);
    // A stored mode outside 1 to 3 is shown as mode 0; the global itself is not changed.
    const int plot = g_ImportPlotMode >= 1 && g_ImportPlotMode <= 3 ? g_ImportPlotMode : 0;
    for (int i = 0; i < 4; ++i) CheckDlgButton(PLOT_RADIOS[i], i == plot ? BST_CHECKED : BST_UNCHECKED);
    m_Limit.SetValue(g_ImportIntensityLimit);
    CheckDlgButton(IDC_DISCARD_LOW, g_ImportIntensityAction == IMPORT_INTENSITY_DISCARD ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_INVALID_LOW, g_ImportIntensityAction == IMPORT_INTENSITY_INVALID ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_ADD_ERROR, g_ImportAddError ? BST_CHECKED : BST_UNCHECKED);
    // The clamped value goes back into the global, so one of the five buttons always matches: 0
    // becomes 1, 9 becomes 5.
    g_ImportErrorDigits = std::clamp(g_ImportErrorDigits, 1, 5);
    for (int i = 0; i < 5; ++i)
        CheckDlgButton(DIGIT_RADIOS[i], i + 1 == g_ImportErrorDigits ? BST_CHECKED : BST_UNCHECKED);

    const CString missing = MissingLibraries(kind);
    if (!missing.IsEmpty()) {
        if (CWnd* select = GetDlgItem(IDC_SELECT)) select->EnableWindow(FALSE);
        CString text;
        text.Format(CANNOT_FOUND, missing.GetString());
        MessageBox(text, "", MB_OK);
    }
}

// Takes the state of the controls into the globals that the import reads. It runs before
// UpdateImportControls in OnRadio and OnFileSelect, since that call rewrites the controls from the
// same globals.
void CTorikomiDlg::StoreImportSettings()
{
    const int32_t kind = SelectedKind();
    g_ImportKind = kind;
    auto ticked = [this](int id) { return IsDlgButtonChecked(id) == BST_CHECKED; };
    const stImportKindInfo& info = ImportKindInfo(kind);
    // A hidden box keeps its tick, so a tick counts only when the kind offers the option. Swap
    // ticked for one kind is stored as 0 for a kind without swapXY.
    g_ImportSwapXY = ticked(IDC_SWAP_XY) && info.swapXY ? 1 : 0;
    g_ImportRoundCm = ticked(IDC_ROUND_CM) && info.roundCm ? 1 : 0;
    g_ImportSkipHiddenTin = ticked(IDC_SKIP_HIDDEN_TIN) && info.skipHiddenTin ? 1 : 0;
    g_ImportReadZeroZ = ticked(IDC_SKIP_ZERO) ? 0 : 1;
    // With no button ticked the stored mode stays.
    for (int i = 0; i < 4; ++i)
        if (ticked(PLOT_RADIOS[i])) g_ImportPlotMode = static_cast<uint8_t>(i);
    // The later test wins: should both boxes be ticked, the action is IMPORT_INTENSITY_INVALID.
    g_ImportIntensityAction = IMPORT_INTENSITY_KEEP;
    if (ticked(IDC_DISCARD_LOW)) g_ImportIntensityAction = IMPORT_INTENSITY_DISCARD;
    if (ticked(IDC_INVALID_LOW)) g_ImportIntensityAction = IMPORT_INTENSITY_INVALID;
    g_ImportIntensityLimit = static_cast<int32_t>(m_Limit.GetValue());
    g_ImportAddError = ticked(IDC_ADD_ERROR) ? 1 : 0;
    for (int i = 0; i < 5; ++i)
        if (ticked(DIGIT_RADIOS[i])) g_ImportErrorDigits = i + 1;
    g_ImportErrorDigits = std::clamp(g_ImportErrorDigits, 1, 5);
}

void CTorikomiDlg::OnKindChanged()
{
    const int sel = static_cast<int>(SendDlgItemMessage(IDC_KIND, CB_GETCURSEL));
    if (sel >= 0 && sel < static_cast<int>(m_Kinds.size())) g_ImportKind = m_Kinds[static_cast<size_t>(sel)].kind;
    UpdateImportControls();
    // The position is kept besides the kind because OnInitDialog selects by position when the
    // dialog opens again.
    if (sel >= 0 && sel < static_cast<int>(m_Kinds.size())) g_ImportKindIndex = sel;
}

void CTorikomiDlg::OnSwapXY() { g_ImportSwapXY = IsDlgButtonChecked(IDC_SWAP_XY) == BST_CHECKED; }
void CTorikomiDlg::OnRoundCm() { g_ImportRoundCm = IsDlgButtonChecked(IDC_ROUND_CM) == BST_CHECKED; }
void CTorikomiDlg::OnSkipHiddenTin() { g_ImportSkipHiddenTin = IsDlgButtonChecked(IDC_SKIP_HIDDEN_TIN) == BST_CHECKED; }

// This box and IDC_INVALID_LOW share one global, so they exclude each other. With the other box
// ticked, a click here overwrites the action, and UpdateImportControls then clears the other tick.
// Unticking stores 0.
void CTorikomiDlg::OnDiscardLow()
{
    g_ImportIntensityAction = IsDlgButtonChecked(IDC_DISCARD_LOW) == BST_CHECKED ? IMPORT_INTENSITY_DISCARD : 0;
    UpdateImportControls();
}

void CTorikomiDlg::OnInvalidateLow()
{
    g_ImportIntensityAction = IsDlgButtonChecked(IDC_INVALID_LOW) == BST_CHECKED ? IMPORT_INTENSITY_INVALID : 0;
    UpdateImportControls();
}

// The id is not needed, as StoreImportSettings reads every button. Storing has to come first, or
// the update would put the old choice back.
void CTorikomiDlg::OnRadio(UINT)
{
    StoreImportSettings();
    UpdateImportControls();
}

void CTorikomiDlg::OnLimitKillFocus()
{
    // The limits are applied before the value is read, so the global gets the corrected number and
    // not the raw entry.
    m_Limit.ApplyLimits();
    g_ImportIntensityLimit = static_cast<int32_t>(m_Limit.GetValue());
}

BOOL CTorikomiDlg::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    // Turning the wheel does not take the focus away, so OnLimitKillFocus does not run; the value
    // is taken here instead.
    if (::GetFocus() == m_Limit.m_hWnd) g_ImportIntensityLimit = static_cast<int32_t>(m_Limit.GetValue());
    return CDialogEx::OnMouseWheel(flags, delta, point);
}

// Runs the choice in steps: settings, files, then the column layout or the LandXML contents where
// the kind has them, then the read. Cancelling a step returns with the dialog still open and the
// settings already stored.
void CTorikomiDlg::OnFileSelect()
{
    StoreImportSettings();
    UpdateImportControls();
    const int32_t kind = g_ImportKind;
    const stImportKindInfo& info = ImportKindInfo(kind);
    if (info.textLayout) MessageBox(LoadStringOrEmpty(IDS_TEXT_LAYOUT), "", MB_OK | MB_ICONINFORMATION);
    const CString filter = KindFilter(kind);
    // Emptied before the choice, so that a cancelled file dialog does not leave the files of an
    // earlier one.
    m_Files.clear();
    if (info.multiSelect) {
        CKEZFileDialogEx dialog(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ALLOWMULTISELECT | OFN_EXPLORER |
                                    OFN_ENABLESIZING,
                                filter, this);
        if (dialog.DoModal() != IDOK) return;
        CollectSelectedFileNames(dialog, m_Files);
    } else {
        CKEZFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, this);
        dialog.m_ofn.lpstrInitialDir = g_WorkFolder;
        if (dialog.DoModal() != IDOK) return;
        const CString path = dialog.GetPathName();
        if (!path.IsEmpty()) m_Files.push_back(path);
    }
    if (m_Files.empty()) return;
    if (info.columnLayout) {
        CCustomTextDlg layout(this);
        // Only the first file is shown in the layout dialog; the columns and the Z inversion
        // chosen there hold for all selected files.
        layout.SetPath(m_Files.front());
        if (layout.DoModal() != IDOK) return;
        m_Columns = layout.m_Columns;
        g_ImportInvertZ = layout.m_InvertZ ? 1 : 0;
    }
    // Cleared for every kind, so that items ticked in an earlier attempt do not reach a read
    // without a content tree.
    m_LandXmlItems.clear();
    if (info.contentTree) {
        if (!ChooseLandXmlItems(this, m_Files.front(), LANDXML_IMPORT_KINDS, LANDXML_IMPORT_NOTE, &m_LandXmlItems))
            return;
        // The read below holds up this thread, so the area the closed window covered is repainted
        // first.
        RedrawWindow();
    }
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    // The dialog must still exist here, as it is passed as the owner of the import. Its result is
    // not looked at: EndDialog gives 0 either way.
    ReadChosenFiles();
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    EndDialog(0);
}

void CTorikomiDlg::ReadChosenFiles() { ImportSelectedFiles(this, m_Files, m_Columns, m_LandXmlItems); }
