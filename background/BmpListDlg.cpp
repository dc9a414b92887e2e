// The background image list window and the store operations behind its
// buttons. Slot 0 and the working copy of the main image stay equal: every
// handler copies the working copy into slot 0 before it changes slots and
// takes slot 0 back afterwards.

#include "BmpListDlg.h"

#include "AreaMapDlg.h"
#include "BackImage.h"
#include "ImageColors.h"
#include "ImageCommands.h"
#include "Placement.h"
#include "app/FileHelpers.h"
#include "app/StartValues.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "platform/fs/Path.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/res/Resources.h"
#include "render/ColorTable.h"
#include "render/Scene.h"
#include "render/ViewState.h"
#include "app/ViewRequests.h"
#include "ui/ColorSwatches.h"
#include "ui/DlgNumbers.h"
#include "ui/FileDialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Edits a fixed row of image slots through a modeless window that is tied to a view mode. A
// handler brings slot 0 up to date, calls a store operation such as AddBackgroundImageFile or
// CycleSlotOverlayMode, and finishes in Changed, which rewrites the rows and redraws the view. New
// images are loaded through the working copy, so the main image has to be put back from slot 0
// afterwards. The window registers itself in g_BackImageListDlg while it is being created, and
// deletes itself once its handle is gone.
CWnd* g_BackImageListDlg = nullptr;

namespace {

constexpr int IDC_LIST = 1545;
constexpr int IDC_ADD = 1018;
constexpr int IDC_DELETE = 1290;
constexpr int IDC_MAKE_MAIN = 1959;
constexpr int IDC_INVERT = 1745;
constexpr int IDC_SWATCH = 1038;
constexpr int IDC_BRIGHTNESS = 1314;

constexpr UINT IDS_HEAD_NUMBER = 5736;
constexpr UINT IDS_HEAD_FILE = 5343;
constexpr UINT IDS_HEAD_STATUS = 5620;
constexpr UINT IDS_HEAD_SIZE = 5306;
constexpr UINT IDS_SIZE_FORMAT = 5166;     // "%5d×%5d × %d"
constexpr UINT IDS_HIDDEN = 5739;
constexpr UINT IDS_MAIN = 5585;
constexpr UINT IDS_OVERWRITE = 5617;
constexpr UINT IDS_BLACK_LINES = 5519;
constexpr UINT IDS_WHITE_LINES = 5731;
constexpr UINT IDS_HALF = 5735;
constexpr UINT IDS_OPEN_FILTER = 5333;
constexpr UINT IDS_OPEN_TITLE = 5722;
constexpr UINT IDS_NO_PLACEMENT_FILE = 5301;   // "この画像には位置情報ファイル(MPI)がありません\n読み込みますか？"
constexpr UINT IDS_BAD_PLACEMENT = 5411;       // "位置情報ファイル(MPI)が異常です"
constexpr const char* STORE_FULL =
    "背景画像は８枚まで登録できます。\n８枚目の画像を閉じて、この画像と入れ替えますか？";

constexpr int COL_NUMBER = 0, COL_FILE = 1, COL_STATUS = 2, COL_SIZE = 3, COL_3D = 4;
constexpr int BRIGHTNESS_STEP = 5;
constexpr int OVERLAY_MODES = 5;           // 0 hidden, 1..4 the combine modes

// Copies the bits handle, not the bits: afterwards g_MainImageBits and slot 0 name the same memory
// block, so freeing it through one leaves the other invalid.
void SlotZeroIntoWorkingCopy()
{
    g_MainImage = g_BackImages[0];
    g_MainImageBits = g_BackImageBits[0];
    std::memcpy(g_MainImagePath, g_BackImageNames[0], BACK_IMAGE_NAME_BYTES);
}

// A slot counts as taken when its bits handle is non-null, whatever its record holds.
bool StoreFull()
{
    return std::all_of(std::begin(g_BackImageBits), std::end(g_BackImageBits), [](HGLOBAL h) { return h != nullptr; });
}

// The working copy, its path and palette as they were before a failed add.
struct KeptMain {
    // Only the palette needs a copy of its own, because record, handle and path come back from
    // slot 0. Restore therefore relies on WorkingCopyIntoSlotZero having run before the load
    // began.
    uint32_t palette[256];
    KeptMain() { std::memcpy(palette, g_MainImagePalette, sizeof(palette)); }
    void Restore() const
    {
        SlotZeroIntoWorkingCopy();
        std::memcpy(g_MainImagePalette, palette, sizeof(palette));
    }
};

// The hidden test comes before the slot 0 test, so a hidden main image reads as hidden. Modes 1 to
// 4 index the table one lower, for example mode 3 takes MODES[2]; a higher mode gives an empty
// text.
const char* StatusText(int k)
{
    const stBackImage& r = g_BackImages[k];
    if (!g_BackImageBits[k]) return "";
    if (r.overlayMode <= 0) return LoadStringOrEmpty(IDS_HIDDEN);
    if (k == 0) return LoadStringOrEmpty(IDS_MAIN);
    static const UINT MODES[] = {IDS_OVERWRITE, IDS_BLACK_LINES, IDS_WHITE_LINES, IDS_HALF};
    return r.overlayMode <= 4 ? LoadStringOrEmpty(MODES[r.overlayMode - 1]) : "";
}

} // namespace

// ---- Store operations --------------------------------------------------------------------

bool ConfirmDropLastSlot()
{
    // The question appears only when the store is full. Yes is just permission: nothing is freed
    // here.
    return !StoreFull() || AfxMessageBox(STORE_FULL, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Loads the file into the working copy, places it, then stores it in a slot. When the image lands
// in a slot other than 0, or a step after the snapshot fails, KeptMain puts the previous main
// image back. Slot 0 must be in step before the snapshot, or the restore would bring back an
// outdated record.
int AddBackgroundImageFile(const char* path)
{
    WorkingCopyIntoSlotZero();
    if (!HasImageReaderFor(path)) return ADD_IMAGE_DECLINED;
    if (!ConfirmDropLastSlot()) return ADD_IMAGE_DECLINED;
    const KeptMain kept;
    stBackImage& r = g_MainImage;
    r.placeState = BACK_IMAGE_UNPLACED;
    r.overlayMode = r.is1Bit = r.is8Bit = r.paletteOffset = r.show3D = 0;
    r.mapKind = 0;
    r.source = 1;
    std::snprintf(g_MainImagePath, sizeof(g_MainImagePath), "%s", path);
    // The path is written to g_MainImagePath beforehand because this call is given none. Its
    // result only decides whether to ask the user; the placement itself is read after the image,
    // by the call with 1.
    const bool placementFile = ReadImagePlacementFiles(0) != 0;
    if (!placementFile && AfxMessageBox(IDS_NO_PLACEMENT_FILE, MB_YESNO | MB_ICONQUESTION) != IDYES) {
        kept.Restore();
        return ADD_IMAGE_DECLINED;
    }
    // Slot 0 still holds the old handle, so nothing is lost by clearing this one. A handle that is
    // still null after the read counts as a failure even if the reader returned 1.
    g_MainImageBits = nullptr;
    r.keepPalette = 1;
    if (ReadImageFileByExtension(path) != 1 || !g_MainImageBits) {
        kept.Restore();
        return ADD_IMAGE_FAILED;
    }
    // These fields and the path are set again because the reader has run in between and works on
    // the same globals.
    r.overlayMode = 1;
    r.source = 1;
    r.placeState = BACK_IMAGE_UNPLACED;
    std::snprintf(g_MainImagePath, sizeof(g_MainImagePath), "%s", path);
    if (!placementFile) {
        PlaceMainImageByDefault();
    } else {
        ReadImagePlacementFiles(1);
        if (r.placeState == BACK_IMAGE_UNPLACED) {
            // The new block belongs to no slot yet, so it is freed here; Restore then replaces the
            // freed handle in g_MainImageBits with slot 0's.
            GlobalFree(g_MainImageBits);
            AfxMessageBox(IDS_BAD_PLACEMENT, MB_OK | MB_ICONEXCLAMATION);
            kept.Restore();
            return ADD_IMAGE_FAILED;
        }
    }
    constexpr int LAST = BACK_IMAGE_SLOTS - 1;
    if (g_BackImageBits[LAST]) {
        GlobalFree(g_BackImageBits[LAST]);
        g_BackImageBits[LAST] = nullptr;
    }
    const int slot = StoreMainImageInFreeSlot();
    if (slot == 0) SlotZeroIntoWorkingCopy();   // the store was empty: the image is the main one
    else kept.Restore();
    return slot;
}

// Negative modes count as hidden, so the next step from them is 1. Mode 4 goes to 5 % 5 = 0,
// hidden. Slot 0 is set to 1 each time, which also brings back a main image that was hidden.
void CycleSlotOverlayMode(int k)
{
    if (k < 0 || k >= BACK_IMAGE_SLOTS || !g_BackImageBits[k]) return;
    int32_t& mode = g_BackImages[k].overlayMode;
    mode = k == 0 ? 1 : (std::max(mode, 0) + 1) % OVERLAY_MODES;
}

// Values out of range are replaced, not clamped: both 130 and -3 give 100. Zero is accepted here,
// although the wheel stops at BRIGHTNESS_STEP.
int32_t BrightnessFromText(const char* text)
{
    const long v = TypedInteger(text);
    return v >= 0 && v <= 100 ? static_cast<int32_t>(v) : 100;
}

// ---- The window ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBmpListDlg, CDialog)
    ON_BN_CLICKED(IDC_ADD, OnAddImage)
    ON_BN_CLICKED(IDC_DELETE, OnDeleteSlot)
    ON_BN_CLICKED(IDC_MAKE_MAIN, OnMakeMain)
    ON_BN_CLICKED(IDC_INVERT, OnInvert)
    ON_NOTIFY(NM_CLICK, IDC_LIST, OnListClick)
    ON_NOTIFY(NM_DBLCLK, IDC_LIST, OnListClick)
    ON_EN_KILLFOCUS(IDC_BRIGHTNESS, OnBrightnessEdited)
    ON_WM_MOUSEWHEEL()
    ON_WM_LBUTTONUP()
    ON_WM_PAINT()
    ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CBmpListDlg::CBmpListDlg(CWnd* parent) : CDialog(IDD, parent)
{
    // The pointer is set before Create because OnInitDialog and other messages run inside that
    // call. A constructor can't return a result, so a null pointer afterwards is how
    // ToggleBackImageList learns that creation failed.
    g_BackImageListDlg = this;
    if (Create(IDD, parent))
        ShowWindow(SW_SHOW);
    else if (g_BackImageListDlg == this)
        g_BackImageListDlg = nullptr;
}

CBmpListDlg::~CBmpListDlg()
{
    if (g_BackImageListDlg == this) g_BackImageListDlg = nullptr;
}

void CBmpListDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_LIST, m_List);
}

BOOL CBmpListDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CRect rc;
    m_List.GetClientRect(&rc);
    // The columns take 1 + 3 + 2 + 3 + 1 = 10 shares, with room kept for a vertical scroll bar. A
    // client width of 417 and a bar of 17 give w = 40, so the file column is 120 wide.
    const int w = (rc.Width() - GetSystemMetrics(SM_CXVSCROLL)) / 10;
    m_List.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    m_List.InsertColumn(COL_NUMBER, LoadStringOrEmpty(IDS_HEAD_NUMBER), LVCFMT_LEFT, w);
    m_List.InsertColumn(COL_FILE, LoadStringOrEmpty(IDS_HEAD_FILE), LVCFMT_CENTER, 3 * w);
    m_List.InsertColumn(COL_STATUS, LoadStringOrEmpty(IDS_HEAD_STATUS), LVCFMT_CENTER, 2 * w);
    m_List.InsertColumn(COL_SIZE, LoadStringOrEmpty(IDS_HEAD_SIZE), LVCFMT_CENTER, 3 * w);
    m_List.InsertColumn(COL_3D, "3D", LVCFMT_CENTER, w);
    // RefreshBackImageList only sets texts in existing rows, so each slot gets its row here, empty
    // or not.
    for (int k = 0; k < BACK_IMAGE_SLOTS; ++k) m_List.InsertItem(k, "");
    // Slots whose source is 0 start with slot 0's two colours. AddBackgroundImageFile sets source
    // to 1 for the images it loads.
    for (int k = 1; k < BACK_IMAGE_SLOTS; ++k)
        if (g_BackImages[k].source == 0) {
            g_BackImages[k].colorZero = g_BackImages[0].colorZero;
            g_BackImages[k].colorOne = g_BackImages[0].colorOne;
        }
    WorkingCopyIntoSlotZero();
    RefreshBackImageList();
    return TRUE;
}

// Reads the slots, not the working copy, so a caller that changed the working copy must sync slot
// 0 first.
void CBmpListDlg::RefreshBackImageList()
{
    // The list control has no window until DoDataExchange has attached it.
    if (!m_List.GetSafeHwnd()) return;
    char text[BACK_IMAGE_NAME_BYTES + 16];
    for (int k = 0; k < BACK_IMAGE_SLOTS; ++k) {
        const stBackImage& r = g_BackImages[k];
        std::snprintf(text, sizeof(text), " %2d ", k + 1);
        m_List.SetItemText(k, COL_NUMBER, text);
        char fname[_MAX_FNAME], ext[_MAX_EXT];
        _splitpath(g_BackImageNames[k], nullptr, nullptr, fname, ext);
        std::snprintf(text, sizeof(text), "%s%s", fname, ext);
        m_List.SetItemText(k, COL_FILE, text);
        m_List.SetItemText(k, COL_STATUS, StatusText(k));
        text[0] = '\0';
        // An empty slot shows no size, whatever numbers remain in its record. The 8-bit flag is
        // tested before the 1-bit flag, and an image with neither is shown as 32.
        if (g_BackImageBits[k])
            std::snprintf(text, sizeof(text), LoadStringOrEmpty(IDS_SIZE_FORMAT), r.width, r.height,
                          r.is8Bit ? 8 : r.is1Bit ? 1 : 32);
        m_List.SetItemText(k, COL_SIZE, text);
        // The switch is shown for slot 0 alone, the same row OnListClick lets the user toggle.
        m_List.SetItemText(k, COL_3D, k == 0 ? (r.show3D ? "ON" : "--") : "");
    }
    std::snprintf(text, sizeof(text), " %d", g_BackImageBrightness);
    SetDlgItemText(IDC_BRIGHTNESS, text);
}

BOOL CBmpListDlg::PreTranslateMessage(MSG* msg)
{
    // Left to the dialog, Enter would become IDOK and OnOK would close the window while a
    // brightness is being typed. With the key code cleared, the message goes on without effect.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        msg->wParam = 0;
        return FALSE;
    }
    return CDialog::PreTranslateMessage(msg);
}

int CBmpListDlg::SelectedRow() const
{
    const int row = m_List.GetNextItem(-1, LVNI_SELECTED);
    return row >= 0 && row < BACK_IMAGE_SLOTS ? row : -1;
}

void CBmpListDlg::Changed()
{
    RefreshBackImageList();
    // The visible-area window enables its buttons from the main image.
    if (auto* areaMap = dynamic_cast<CAreaMap*>(g_AreaMapDlg)) areaMap->UpdateAreaMapControls();
    g_RedrawFlags = REDRAW_ALL;
    RedrawMainView();
}

void CBmpListDlg::OnAddImage()
{
    WorkingCopyIntoSlotZero();
    // The 3D view is left before the file dialog opens and stays off even if the user cancels.
    if (g_View3D) {
        g_View3D = 0;
        RedrawMainViewFull();
    }
    CKEZFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LoadStringOrEmpty(IDS_OPEN_FILTER));
    dlg.m_ofn.lpstrInitialDir = g_WorkFolder;
    const CString title = LoadStringOrEmpty(IDS_OPEN_TITLE);
    dlg.m_ofn.lpstrTitle = title;
    // The result isn't needed: Changed follows in each case and shows whatever state the call
    // left.
    if (dlg.DoModal() == IDOK) AddBackgroundImageFile(dlg.GetPathName());
    Changed();
}

void CBmpListDlg::OnDeleteSlot()
{
    const int k = SelectedRow();
    if (k < 0 || !g_BackImageBits[k]) return;
    WorkingCopyIntoSlotZero();
    DeleteBackImageSlot(k);
    // Brightness belongs to the whole store, and deleting an image from any slot puts it back to
    // 100.
    g_BackImageBrightness = 100;
    Changed();
}

void CBmpListDlg::OnMakeMain()
{
    const int k = SelectedRow();
    // Less than 1 covers both no selection (-1) and slot 0, which is the main image already.
    if (k < 1 || !g_BackImageBits[k]) return;
    WorkingCopyIntoSlotZero();
    MakeSlotMainImage(k);
    Changed();
}

void CBmpListDlg::OnInvert()
{
    // Complements the 24 colour bits and masks off the top byte: 0x102030 becomes 0xEFDFCF, and a
    // second click restores it. These are palette entries, not slot data, so no row needs
    // rewriting.
    for (const int e : {PAL_MONO_CLEAR, PAL_MONO_SET}) SetPaletteBgr(e, ~PaletteBgr(e) & 0xFFFFFFu);
    g_RedrawFlags = REDRAW_ALL;
    RedrawMainView();
}

// Single and double clicks both arrive here, so a double click on the status cell steps the mode
// twice.
void CBmpListDlg::OnListClick(NMHDR* nm, LRESULT* result)
{
    *result = 0;
    const auto* a = reinterpret_cast<const NMITEMACTIVATE*>(nm);
    const int k = a->iItem;
    if (k < 0 || k >= BACK_IMAGE_SLOTS) return;
    m_List.SetItemState(k, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // The edit is made in the slot and slot 0 is copied back below. Without this sync first, that
    // copy would overwrite newer values in the working copy.
    WorkingCopyIntoSlotZero();
    if (a->iSubItem == COL_STATUS && g_BackImageBits[k]) {
        CycleSlotOverlayMode(k);
    } else if (a->iSubItem == COL_3D && k == 0 && g_MainImageBits) {
        g_BackImages[0].show3D = !g_BackImages[0].show3D;
    } else {
        return;
    }
    SlotZeroIntoWorkingCopy();
    Changed();
}

void CBmpListDlg::OnBrightnessEdited()
{
    CString text;
    GetDlgItemText(IDC_BRIGHTNESS, text);
    // Changed then rewrites the field, so a rejected text is replaced by the 100 that took its
    // place.
    g_BackImageBrightness = BrightnessFromText(text);
    Changed();
}

// Acts only while the brightness field has the focus; otherwise FALSE leaves the message
// unhandled. Only the sign of delta counts. From 98 a step up gives 100, not 103, and a further
// step up changes nothing and redraws nothing.
BOOL CBmpListDlg::OnMouseWheel(UINT, short delta, CPoint)
{
    CWnd* focus = GetFocus();
    if (!focus || focus->GetDlgCtrlID() != IDC_BRIGHTNESS || delta == 0) return FALSE;
    const int32_t next = std::clamp(g_BackImageBrightness + (delta > 0 ? BRIGHTNESS_STEP : -BRIGHTNESS_STEP),
                                    BRIGHTNESS_STEP, 100);
    if (next != g_BackImageBrightness) {
        g_BackImageBrightness = next;
        Changed();
    }
    return TRUE;
}

void CBmpListDlg::OnLButtonUp(UINT, CPoint point)
{
    CWnd* swatch = GetDlgItem(IDC_SWATCH);
    if (!swatch) return;
    CRect rc;
    swatch->GetWindowRect(&rc);
    ScreenToClient(&rc);
    if (!rc.PtInRect(point)) return;
    const int k = SelectedRow();
    // Shift with a slot other than 0 selected edits that slot's colorZero; otherwise the click
    // edits the view's background.
    const bool slotColour = (GetKeyState(VK_SHIFT) & 0x8000) && k >= 1;
    // The palette keeps red in the high byte while the colour dialog wants it in the low one, so
    // 0xFF8000 goes in as 0x0080FF and is swapped back on the way out. colorZero is already in the
    // dialog's order.
    const uint32_t start = slotColour ? static_cast<uint32_t>(g_BackImages[k].colorZero) : SwapRedBlue(PaletteBgr(PAL_BACKGROUND));
    CColorDialog dlg(start, CC_FULLOPEN | CC_RGBINIT, this);
    if (dlg.DoModal() == IDOK) {
        const uint32_t c = dlg.GetColor() & 0xFFFFFFu;
        if (slotColour) {
            g_BackImages[k].colorZero = static_cast<int32_t>(c);
        } else {
            SetPaletteBgr(PAL_BACKGROUND, SwapRedBlue(c));
            Invalidate();
        }
    }
    g_RedrawFlags = REDRAW_ALL;
    RedrawMainView();
}

void CBmpListDlg::OnPaint()
{
    CPaintScope paint(this);
    CWnd* swatch = GetDlgItem(IDC_SWATCH);
    if (!swatch || !paint.Dc()) return;
    CRect rc;
    swatch->GetWindowRect(&rc);
    ScreenToClient(&rc);
    const uint32_t bgr = PaletteBgr(PAL_BACKGROUND);
    paint.Dc()->FillSolidRect(&rc, RGB((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF));
}

void CBmpListDlg::OnSetFocus(CWnd* old)
{
    CDialog::OnSetFocus(old);
    RestartModeOnFocus(MODE_BACK_BMP_LIST, &g_BackImageListDlg);
}

// The base handler would call EndDialog, which only hides a modeless window, so the window is
// destroyed here instead.
void CBmpListDlg::OnOK()
{
    if (CWnd* frame = AfxGetMainWnd()) frame->SetActiveWindow();
    DestroyWindow();
}

// The pointer is cleared before the mode is removed, so code running during RemoveMode finds no
// window rather than a dying one. The delete must stay last, and it requires the object to have
// been made with new.
void CBmpListDlg::PostNcDestroy()
{
    if (g_BackImageListDlg == this) g_BackImageListDlg = nullptr;
    if (CEventModeParent* modes = MainModeHolder())
        while (modes->HasMode(MODE_BACK_BMP_LIST)) modes->RemoveMode(MODE_BACK_BMP_LIST);
    RedrawMainView();
    delete this;
}

// The running mode, not the open window, decides the direction. A window that is open without its
// mode is kept and bound to a new one.
void ToggleBackImageList(CWnd* parent)
{
    CEventModeParent* modes = MainModeHolder();
    if (!modes) return;
    if (modes->HasMode(MODE_BACK_BMP_LIST)) {
        modes->RemoveMode(MODE_BACK_BMP_LIST);
        RedrawMainView();
        return;
    }
    if (!g_BackImageListDlg) {
        auto* window = new CBmpListDlg(parent);
        if (!g_BackImageListDlg) {
            delete window;
            return;
        }
    }
    modes->StartMode(MODE_BACK_BMP_LIST, &g_BackImageListDlg, true);
    g_RedrawFlags = REDRAW_ALL;
    RedrawMainViewFull();
}
