#pragma once
// The drawing area the section windows share: a side view of distance (or
// chainage) across and height up, scaled to pixels with a vertical
// exaggeration, panned and zoomed by mouse, wheel and keys, with a grid, axis
// labels and a readout of the point under the cursor. The picture is drawn into
// a memory bitmap of the area and copied to the window in one blit; rubber bands
// are drawn straight onto the window with R2_NOT, so drawing a band twice
// erases it. The mapping, pan and zoom as numbers are in sections/SectionView.h.

#include "platform/afx/Afx.h"
#include "sections/SectionView.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

constexpr int SECTION_PICTURE_ID = 1464;        // the frame that gives the drawing area

// ---- Labels and grid ----------------------------------------------------------------

// The grid edit id of dialog left: after Enter a typed value from 0 up to below
// limit becomes the interval; the edit then shows the interval in
// use and the label decimals become those of that text.
void ApplySectionGridEdit(CWnd* dialog, int id, bool enter, double* interval, int* decimals,
                          double limit = SECTION_GRID_LIMIT);

// The zoom and move boxes of a section window exclude each other: when box id
// of dialog is ticked the other box is cleared and tool is the view tool, else none (0).
int32_t ToggleSectionViewTool(CWnd* dialog, int id, int otherId, int32_t tool);

// Grid lines at every whole multiple of interval across the rectangle.
void DrawSectionGrid(HDC dc, const stSectionView& view, double interval, COLORREF color);

struct stSectionLabelStyle {
    double interval = 10.0;
    int decimals = 0;
    COLORREF text = 0;
    COLORREF back = 0;
    HFONT font = nullptr;          // heights, left edge
    HFONT rotatedFont = nullptr;   // distances, reading upwards at the bottom edge
};
// Height labels down the left edge and distance labels (signed) along the
// bottom, at the label spacing of each axis. When the heights need more than
// 50 intervals between labels, neither axis is labelled; when only the
// distances do, they alone are left out. Distance labels within 30 pixels of
// the left edge are skipped.
void DrawSectionAxisLabels(HDC dc, const stSectionView& view, const stSectionLabelStyle& style);

// ---- Readout, bands, fonts, surface --------------------------------------------------

// The readout of SectionReadoutText, opaque, at the readout position (30 icon
// units across, 10 down).
void DrawSectionReadout(HDC dc, const stSectionView& view, POINT p, HFONT font, COLORREF text, COLORREF back);

// A band drawn with R2_NOT on the window and clipped to the rectangle: a box
// (from a to b) or a line.
void DrawSectionBand(CWnd* wnd, const RECT& clip, POINT a, POINT b, bool box);

// The two fonts of the section windows: "MS Sans Serif" at -12 icon units,
// the second turned to read upwards.
class CSectionFonts {
public:
    CSectionFonts();
    ~CSectionFonts();
    CSectionFonts(const CSectionFonts&) = delete;
    CSectionFonts& operator=(const CSectionFonts&) = delete;
    HFONT Normal() const { return m_Normal; }
    HFONT Rotated() const { return m_Rotated; }

private:
    HFONT m_Normal = nullptr;
    HFONT m_Rotated = nullptr;
};

// A memory bitmap of the drawing rectangle, filled with the background and
// clipped to the rectangle, whose coordinates it keeps; Blit copies it to the
// window's device context at the rectangle.
class CSectionSurface {
public:
    CSectionSurface(HDC window, const RECT& rect, COLORREF background);
    ~CSectionSurface();
    CSectionSurface(const CSectionSurface&) = delete;
    CSectionSurface& operator=(const CSectionSurface&) = delete;
    HDC Dc() const { return m_Dc; }
    void Blit();

private:
    HDC m_Window;
    RECT m_Rect;
    HDC m_Dc = nullptr;
    HBITMAP m_Bitmap = nullptr;
    HGDIOBJ m_OldBitmap = nullptr;
};

// A pen and a brush selected while the object lives.
class CSectionPenBrush {
public:
    CSectionPenBrush(HDC dc, COLORREF pen, COLORREF brush);
    ~CSectionPenBrush();
    CSectionPenBrush(const CSectionPenBrush&) = delete;
    CSectionPenBrush& operator=(const CSectionPenBrush&) = delete;

private:
    HDC m_Dc;
    HPEN m_Pen;
    HBRUSH m_Brush;
    HGDIOBJ m_OldPen, m_OldBrush;
};

// A filled circle of radius r pixels around p in the selected pen and brush.
void DrawSectionDot(HDC dc, POINT p, int r);
// The dots of the points inside the view, in order; a dot on the same pixel as
// the one just drawn is not drawn again.
void DrawSectionDots(HDC dc, const stSectionView& view, const std::vector<POINT>& pts, int r);

// Asks the plan view to repaint at its next paint with this redraw word.
void RedrawPlanView(int32_t flags = 0);

// The layout of the section windows: the controls ids (a row along the bottom)
// move down together so that the lowest edge of the control lowest id ends one
// scroll-bar width above the client's bottom; the drawing area (and the picture
// frame 1464 on it) fills the client above, down to one scroll-bar width above
// control topId. Controls hidden ids are hidden and disabled.
RECT LayoutSectionWindow(CWnd* dialog, std::initializer_list<int> ids, int lowestId, int topId,
                         std::initializer_list<int> hidden);

// Scale of the icon-sized units the section windows lay out in (SM_CXICON / 32).
double SectionIconUnit();

// The view buttons a section window has: 全体 (1025), 拡大 (1100) and 色設定
// (1195) get their pictures (shown instead of their captions, which their
// buttons have no room for) and their tool tips. The window relays its mouse
// messages to tips.
void SetUpSectionViewButtons(CToolTipCtrl& tips, CWnd* dialog);
