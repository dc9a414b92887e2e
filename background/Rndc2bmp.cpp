// The dialog that turns the colours of the random points into the main
// background image.

#include "Rndc2bmp.h"
#include "app/ViewRequests.h"

#include "BackImage.h"
#include "ImageColors.h"
#include "ImageCommands.h"
#include "app/FileHelpers.h"
#include "app/DocumentFiles.h"
#include "platform/afx/AfxFrame.h"
#include "render/ColorTable.h"
#include "render/VertexColorImage.h"
#include "ui/ColorSwatches.h"
#include "ui/FileDialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Lets the user set size, fill kind, passes and empty colour, then builds the main background
// image from the point colours and can save it. RunVertexColorImageDialog fills the members before
// DoModal, OnInitDialog copies them to the controls, and OnOK reads most of them back before it
// calls PlotVertexColorImage. The colour is the exception: it lives in m_BackColor and changes
// through a click on the swatch. Saving is enabled once a main image exists.
constexpr int IDC_SIZE_RADIOS[3] = {1633, 1636, 1637};
constexpr int32_t SIZES[3] = {2048, 4096, 8192};
constexpr int IDC_SIMPLE = 1640;
constexpr int IDC_QUALITY = 1641;
constexpr int IDC_PASSES = 1321;
constexpr int IDC_VALID_ONLY = 1076;
constexpr int IDC_SWATCH = 1197;
constexpr int IDC_SAVE = 1750;
constexpr int32_t MAX_PASSES = 512;
constexpr const char* SAVE_FILTER =
    "ビットマップファイル(*.BMP) |*.BMP;*.TIF;*.TIFF|TIFFファイル(*.TIF)|*.TIF;*.TIFF|すべてのファイル|*.*||";
constexpr const char* SAVE_TITLE = "背景画像の保存";

} // namespace

// The negated test also turns a NaN into 0, and the upper limit is checked before the cast, so a
// huge number cannot overflow it. 12.9 gives 12, and 600 gives 512.
int32_t ClampFillPasses(double typed)
{
    if (!(typed > 0)) return 0;
    return typed >= MAX_PASSES ? MAX_PASSES : static_cast<int32_t>(typed);
}

BEGIN_MESSAGE_MAP(CRndc2bmp, CDialog)
    ON_BN_CLICKED(IDC_SAVE, OnSave)
    ON_EN_KILLFOCUS(IDC_PASSES, OnPassesLeft)
    ON_WM_LBUTTONUP()
    ON_WM_PAINT()
END_MESSAGE_MAP()

CRndc2bmp::CRndc2bmp(CWnd* parent) : CDialog(IDD, parent) {}

void CRndc2bmp::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_PASSES, m_PassEdit);
}

BOOL CRndc2bmp::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches m_PassEdit; the edit can be set up only
    // after it.
    CDialog::OnInitDialog();
    CheckRadioButton(IDC_SIZE_RADIOS[0], IDC_SIZE_RADIOS[2], IDC_SIZE_RADIOS[std::clamp(m_SizeIndex, 0, 2)]);
    CheckRadioButton(IDC_SIMPLE, IDC_QUALITY, m_Simple == 1 ? IDC_SIMPLE : IDC_QUALITY);
    CheckDlgButton(IDC_VALID_ONLY, m_ValidOnly ? BST_CHECKED : BST_UNCHECKED);
    GetDlgItem(IDC_SAVE)->EnableWindow(g_MainImageBits != nullptr);
    m_PassEdit.m_dMin = 0;
    m_PassEdit.m_dMax = MAX_PASSES;
    m_PassEdit.m_dStep = 1;
    m_PassEdit.m_nDigits = 0;
    m_PassEdit.SetValue(m_Passes);
    // Reading the value back keeps m_Passes equal to what the edit accepted.
    m_Passes = ClampFillPasses(m_PassEdit.GetValue());
    return TRUE;
}

BOOL CRndc2bmp::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        const HWND focus = ::GetFocus();
        // Enter moves to the next control unless OK or Cancel has the focus, so finishing a number
        // does not start the image.
        if (focus != GetDlgItem(IDOK)->m_hWnd && focus != GetDlgItem(IDCANCEL)->m_hWnd) {
            NextDlgCtrl();
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(msg);
}

void CRndc2bmp::OnPassesLeft()
{
    m_Passes = ClampFillPasses(GetWindowDouble(&m_PassEdit));
}

// CDialog::OnOK is not called, as it would close the window.
void CRndc2bmp::OnOK()
{
    int32_t size = SIZES[1];
    for (int i = 0; i < 3; ++i)
        if (IsDlgButtonChecked(IDC_SIZE_RADIOS[i]) == BST_CHECKED) size = SIZES[i];
    m_Simple = IsDlgButtonChecked(IDC_SIMPLE) == BST_CHECKED ? 1 : 0;
    m_ValidOnly = IsDlgButtonChecked(IDC_VALID_ONLY) == BST_CHECKED ? 1 : 0;
    // The passes are read again here because OK can be triggered without the edit losing the
    // focus.
    m_Passes = ClampFillPasses(GetWindowDouble(&m_PassEdit));
    const HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    const int rc = PlotVertexColorImage(size, size, m_Passes, m_Simple, m_ValidOnly, m_BackColor);
    SetCursor(old);
    if (rc == VERTEX_IMAGE_NO_POINTS) {
        AfxMessageBox("No Colore Pixel", MB_OK);
    } else if (rc == VERTEX_IMAGE_NO_MEMORY) {
        AfxMessageBox("Failed Working Memory", MB_OK);
    } else if (rc == VERTEX_IMAGE_DONE) {
        GetDlgItem(IDC_SAVE)->EnableWindow(TRUE);
        RedrawMainViewFull();
        ShowStatusText("Complete!");
    }
}

void CRndc2bmp::OnSave()
{
    ShowStatusText("");
    char name[_MAX_PATH];
    std::snprintf(name, sizeof(name), "%s.BMP", g_DataName);
    CKEZFileDialog dlg(FALSE, ".BMP", name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, SAVE_FILTER);
    dlg.m_ofn.lpstrInitialDir = g_WorkFolder;
    dlg.m_ofn.lpstrTitle = SAVE_TITLE;
    if (dlg.DoModal() != IDOK) return;
    const HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    WriteMainImageTo(dlg.GetPathName());
    SetCursor(old);
}

// Gives an empty rectangle when the control does not exist, and then no click can hit it.
CRect CRndc2bmp::SwatchRect()
{
    CRect rc;
    if (CWnd* swatch = GetDlgItem(IDC_SWATCH)) {
        swatch->GetWindowRect(&rc);
        ScreenToClient(&rc);
    }
    return rc;
}

void CRndc2bmp::OnLButtonUp(UINT, CPoint point)
{
    if (!SwatchRect().PtInRect(point)) return;
    // The colour dialog works with red in the low byte and m_BackColor with blue there, so the
    // value is swapped on the way in and out: 0xFF8000 becomes 0x0080FF.
    CColorDialog dlg(SwapRedBlue(m_BackColor), CC_FULLOPEN | CC_RGBINIT, this);
    if (dlg.DoModal() != IDOK) return;
    m_BackColor = SwapRedBlue(dlg.GetColor() & 0xFFFFFFu);
    Invalidate();
}

void CRndc2bmp::OnPaint()
{
    CPaintScope paint(this);
    if (!paint.Dc()) return;
    CRect rc = SwatchRect();
    // A margin of one pixel around the swatch is left unpainted.
    rc.DeflateRect(1, 1);
    paint.Dc()->FillSolidRect(&rc, SwapRedBlue(m_BackColor));
}

void RunVertexColorImageDialog(CWnd* parent)
{
    CRndc2bmp dlg(parent);
    // These values must be set before DoModal, because OnInitDialog reads them. The dialog object
    // is new for each call, so choices from an earlier run are not kept.
    dlg.m_BackColor = PaletteBgr(PAL_BACKGROUND);
    dlg.m_Passes = 12;
    dlg.m_Simple = 0;
    dlg.m_SizeIndex = 1;
    dlg.m_ValidOnly = 0;
    dlg.DoModal();
}
