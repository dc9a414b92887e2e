#pragma once
// Turning the background drawing into the main background image (dialog 2024):
// a square picture over the data extents, 2000 to 16000 pixels wide with the
// display palette, or 24000 pixels wide at one bit per pixel, placed exactly on
// the extents and kept in slot 0 as "Create from DXF".

#include "ui/ColorSwatches.h"
#include "ui/OwnerDrawButtons.h"

#include <cstdint>

constexpr int32_t DXF_PICTURE_SIZES = 5;
constexpr int32_t DXF_PICTURE_ONE_BIT = 4;   // size choice of the 24000-pixel one-bit picture

// Choices kept while the program runs.
extern int32_t g_Dxf2BmpSize;          // 0-4
extern int32_t g_Dxf2BmpThick;         // 0 thin, 1 thick lines
extern uint32_t g_Dxf2BmpBackColor;    // 0x00RRGGBB, as the display colours

// Side of the picture in pixels for a size choice (out-of-range choices give the first).
int32_t DxfPictureWidth(int32_t sizeChoice);

// MakeDxfPicture results.
constexpr int DXF_PICTURE_MADE = 1;
constexpr int DXF_PICTURE_NOTHING = 0;      // no drawing to draw: nothing changed
constexpr int DXF_PICTURE_NO_MEMORY = -1;   // the new block could not be had: the old image is kept

// Draws the store into a new block first and only then replaces the main
// image (and slot 0) with it; show3D becomes the image's 3D flag. Uses the
// data extents as they stand (CalcDataExtents is the caller's).
int MakeDxfPicture(int32_t sizeChoice, bool thick, uint32_t background, int32_t show3D);

class CDxf2bmp : public CDialogEx {
public:
    static constexpr UINT IDD = 2024;
    explicit CDxf2bmp(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnPaint();
    void OnLButtonUp(UINT flags, CPoint point);
    void OnBaseShown();
    DECLARE_MESSAGE_MAP()

private:
    CSXButton m_Run;
    CSXButton m_Cancel;
    CSwatchSet m_Swatch;
    uint32_t m_Background = 0;
    int32_t m_Show3D = 0;
    COLORREF m_CustomColors[16]{};
};
