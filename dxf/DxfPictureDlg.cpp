// The dialog that turns the background drawing into the main background image.

#include "dxf/DxfPictureDlg.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "background/BackImage.h"
#include "contour/ElevColorRules.h"
#include "dxf/DxfRaster.h"
#include "dxf/DxfStore.h"
#include "platform/res/Resources.h"
#include "render/ColorTable.h"
#include "render/DataExtents.h"

#include <cstring>

int32_t g_Dxf2BmpSize = 0;
int32_t g_Dxf2BmpThick = 0;
uint32_t g_Dxf2BmpBackColor = 0;

namespace {

constexpr UINT IDC_SIZE_FIRST = 1633, IDC_THIN = 1640, IDC_THICK = 1641, IDC_SWATCH = 1197, IDC_BASE = 1076,
               IDC_WARNING = 1573;
// The ids do not run on evenly, so a size choice is turned into its button through this table:
// choice 1 is 1636, not 1634.
constexpr UINT SIZE_RADIOS[DXF_PICTURE_SIZES] = {1633, 1636, 1637, 1638, 1639};
constexpr UINT IDI_RUN = 372, IDI_CANCEL = 373;
constexpr UINT IDS_IMAGE_HIDDEN = 5164;   // "! 現在の背景画像は見えなくなります"
constexpr UINT IDS_NO_MEMORY = 5380;      // "メモリが不足しています。"
constexpr int ICON_UNITS = 16;
constexpr int32_t WIDTHS[DXF_PICTURE_SIZES] = {2000, 4000, 8000, 16000, 24000};
constexpr int64_t SPARE_BYTES = 4096;
constexpr int64_t PALETTE_BYTES = 256 * 4;
constexpr uint8_t BACKGROUND_ENTRY = PAL_MONO_CLEAR;   // 80: the 8-bit picture's background
constexpr char PICTURE_NAME[] = "Create from DXF";


// Tells whether a later image slot uses the same memory block. MakeDxfPicture asks before it frees
// the old main image, because freeing a shared block would leave that slot with a dead handle.
bool HeldByLaterSlot(HGLOBAL h)
{
    for (int k = 1; k < BACK_IMAGE_SLOTS; ++k)
        if (g_BackImageBits[k] == h) return true;
    return false;
}

// The placement record of a picture of side w over the data extents.
stBackImage PictureRecord(int32_t w, bool oneBit, int32_t show3D)
{
    stBackImage r{};
    r.width = r.height = w;
    r.placeState = BACK_IMAGE_PLACED;
    r.source = 1;
    r.overlayMode = 1;
    r.is1Bit = oneBit ? 1 : 0;
    r.is8Bit = oneBit ? 0 : 1;
    r.keepPalette = oneBit ? 0 : 1;
    // The palette follows w + 1 rows of w bytes: for w = 2000 it starts at byte 4,002,000. This
    // must agree with the block size worked out in MakeDxfPicture.
    r.paletteOffset = oneBit ? 0 : w * (w + 1);
    // Bytes per row: 24000 / 8 = 3000 for the one-bit picture, one byte per pixel otherwise.
    r.stride = oneBit ? w / 8 : w;
    r.show3D = show3D;
    const double cY = g_DataCenterY, cX = g_DataCenterX, half = g_DataSize / 2;
    // Index 0 of a corner is the easting (Y) and index 1 the northing (X), so west is cY - half
    // and north is cX + half.
    r.cornerNW[0] = cY - half, r.cornerNW[1] = cX + half;
    r.cornerNE[0] = cY + half, r.cornerNE[1] = cX + half;
    r.cornerSW[0] = cY - half, r.cornerSW[1] = cX - half;
    r.cornerSE[0] = cY + half, r.cornerSE[1] = cX - half;
    r.sideBottom = r.sideTop = r.sideLeft = r.sideRight = g_DataSize;
    PrepareImageMapping(&r);
    return r;
}

} // namespace

int32_t DxfPictureWidth(int32_t sizeChoice)
{
    return sizeChoice >= 0 && sizeChoice < DXF_PICTURE_SIZES ? WIDTHS[sizeChoice] : WIDTHS[0];
}

int MakeDxfPicture(int32_t sizeChoice, bool thick, uint32_t background, int32_t show3D)
{
    // Written as !(size > 0) so that an extent that is not a number is turned away along with zero
    // and negative ones.
    if (!g_DxfVertices || g_DxfVertexCount < 1 || !(g_DataSize > 0)) return DXF_PICTURE_NOTHING;
    const int32_t w = DxfPictureWidth(sizeChoice);
    const bool oneBit = sizeChoice == DXF_PICTURE_ONE_BIT;
    const int64_t rows = int64_t{w} + 1;
    // Worked out in 64 bits. The one-bit picture takes 24001 * 3000 + 4096 = 72,007,096 bytes; the
    // 16000-pixel one takes 16001 * 16000 + 1024 + 4096 = 256,021,120.
    const int64_t bytes = (oneBit ? rows * (w / 8) : rows * w + PALETTE_BYTES) + SPARE_BYTES;
    // The new block comes first: without it the current image stays as it is.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(bytes));
    auto* pixels = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
    if (!pixels) {
        if (block) GlobalFree(block);
        return DXF_PICTURE_NO_MEMORY;
    }
    const stBackImage rec = PictureRecord(w, oneBit, show3D);
    // Lays the ground before anything is drawn. The one-bit picture starts as zeros because its
    // bits are all inverted after drawing.
    std::memset(pixels, oneBit ? 0 : BACKGROUND_ENTRY, static_cast<size_t>(int64_t{rec.stride} * w));

    stDxfRasterSpec spec;
    spec.width = w;
    spec.oneBit = oneBit;
    spec.stride = rec.stride;
    spec.centerX = g_DataCenterX;
    spec.centerY = g_DataCenterY;
    spec.size = g_DataSize;
    spec.thick = thick;
    spec.showHidden = g_ShowHiddenDxfLayers != 0;
    // Text follows the scale and rotation of the georeference only while one is in force;
    // otherwise the spec keeps its defaults.
    if (g_DxfGeoref.inForce) {
        spec.textScale = g_DxfGeoref.scale;
        spec.textTurnDeg = g_DxfGeoref.rotationDeg;
    }
    if (const auto* v = static_cast<const stDxfVertex*>(GlobalLock(g_DxfVertices))) {
        RasterizeDxf(v, g_DxfVertexCount, spec, pixels);
        GlobalUnlock(g_DxfVertices);
    }

    if (oneBit) {
        // Lines become clear bits in entry 80, the ground set bits in entry 240.
        const int64_t rowBytes = (int64_t{rec.stride} + 3) / 4 * 4;
        // A row of 3000 bytes is already a multiple of four, so exactly the 72,000,000 bytes of
        // the picture are inverted.
        for (int64_t i = 0, n = rowBytes * w; i < n; ++i) pixels[i] = static_cast<uint8_t>(~pixels[i]);
        // Read before the entry is overwritten, since this colour moves to the clear entry and
        // becomes the colour of the lines.
        const uint32_t setColour = g_DisplayPixelColors[PAL_MONO_SET];
        g_DisplayPixelColors[PAL_MONO_SET] = background;
        g_DisplayPixelColors[PAL_MONO_CLEAR] = setColour;
    } else {
        std::memcpy(g_MainImagePalette, g_DisplayPixelColors, sizeof g_MainImagePalette);
        // The background goes into the image's own palette, not the display table. The copy placed
        // behind the pixels comes after this, so both hold the same colours.
        g_MainImagePalette[BACKGROUND_ENTRY] = background;
        std::memcpy(pixels + rec.paletteOffset, g_MainImagePalette, sizeof g_MainImagePalette);
    }
    GlobalUnlock(block);

    // Reached only once the new picture is complete. From here to the end the main image and slot
    // 0 must change together, or slot 0 would still name the freed block.
    if (g_MainImageBits && !HeldByLaterSlot(g_MainImageBits)) GlobalFree(g_MainImageBits);
    g_MainImageBits = block;
    g_MainImage = rec;
    std::memset(g_MainImagePath, 0, sizeof g_MainImagePath);
    std::memcpy(g_MainImagePath, PICTURE_NAME, sizeof PICTURE_NAME);
    std::memcpy(g_BackImageNames[0], g_MainImagePath, BACK_IMAGE_NAME_BYTES);
    g_BackImages[0] = g_MainImage;
    g_BackImageBits[0] = block;
    g_ShowBackImage = 1;
    return DXF_PICTURE_MADE;
}

BEGIN_MESSAGE_MAP(CDxf2bmp, CDialogEx)
    ON_WM_PAINT()
    ON_WM_LBUTTONUP()
    ON_BN_CLICKED(IDC_BASE, OnBaseShown)
END_MESSAGE_MAP()

CDxf2bmp::CDxf2bmp(CWnd* parent) : CDialogEx(IDD, parent) {}

void CDxf2bmp::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDOK, m_Run);
    DDX_Control(dx, IDCANCEL, m_Cancel);
}

BOOL CDxf2bmp::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the two buttons, so their icons can only
    // be set after it.
    CDialogEx::OnInitDialog();
    m_Run.SetIconAndText(IDI_RUN, ICON_UNITS, ICON_UNITS);
    m_Cancel.SetIconAndText(IDI_CANCEL, ICON_UNITS, ICON_UNITS);
    if (g_MainImageBits) SetDlgItemText(IDC_WARNING, LoadStringOrEmpty(IDS_IMAGE_HIDDEN));
    const int32_t size = g_Dxf2BmpSize >= 0 && g_Dxf2BmpSize < DXF_PICTURE_SIZES ? g_Dxf2BmpSize : 0;
    CheckRadioButton(IDC_SIZE_FIRST, SIZE_RADIOS[DXF_PICTURE_SIZES - 1], SIZE_RADIOS[size]);
    CheckRadioButton(IDC_THIN, IDC_THICK, g_Dxf2BmpThick ? IDC_THICK : IDC_THIN);
    // Opening the dialog takes the current display colour as background, replacing the one
    // remembered from an earlier use.
    m_Background = g_Dxf2BmpBackColor = g_DisplayPixelColors[PAL_MONO_CLEAR];
    m_Show3D = g_TriLineCount <= 0 ? 1 : 0;
    CheckDlgButton(IDC_BASE, BST_CHECKED);
    if (CWnd* base = GetDlgItem(IDC_BASE)) base->EnableWindow(FALSE);
    m_Swatch.Take(this, {static_cast<int>(IDC_SWATCH)});
    // MakeDxfPicture uses the extents without working them out, so this call has to come before OK
    // can be pressed.
    CalcDataExtents(0);
    return TRUE;
}

void CDxf2bmp::OnPaint()
{
    CPaintScope paint(this);
    // COLORREF keeps red in the low byte while the stored colour keeps it in the third: 0x00FF0000
    // becomes 0x000000FF.
    if (paint.Dc()) m_Swatch.Fill(paint.Dc(), 0, SwapRedBlue(m_Background));
}

void CDxf2bmp::OnLButtonUp(UINT flags, CPoint point)
{
    COLORREF colour = SwapRedBlue(m_Background);
    // The colour chooser opens only when the click landed on swatch 0, the single swatch taken in
    // OnInitDialog.
    if (m_Swatch.HitTest(point) == 0 && ChooseSwatchColor(this, &colour, m_CustomColors)) {
        m_Background = g_Dxf2BmpBackColor = SwapRedBlue(colour);
        // Takes effect in the display colours at once, without waiting for OK.
        g_DisplayPixelColors[PAL_MONO_CLEAR] = m_Background;
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    CDialogEx::OnLButtonUp(flags, point);
}

// The box only shows the 3D flag; it stays ticked.
void CDxf2bmp::OnBaseShown() { CheckDlgButton(IDC_BASE, BST_CHECKED); }

void CDxf2bmp::OnOK()
{
    for (int i = 0; i < DXF_PICTURE_SIZES; ++i)
        if (IsDlgButtonChecked(SIZE_RADIOS[i]) == BST_CHECKED) g_Dxf2BmpSize = i;
    g_Dxf2BmpThick = IsDlgButtonChecked(IDC_THICK) == BST_CHECKED ? 1 : 0;
    // Only a lack of memory keeps the dialog open, so a smaller size can be tried; the choices
    // made are already stored by then.
    if (MakeDxfPicture(g_Dxf2BmpSize, g_Dxf2BmpThick != 0, m_Background, m_Show3D) == DXF_PICTURE_NO_MEMORY) {
        AfxMessageBox(IDS_NO_MEMORY, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    EndDialog(IDOK);
}
