#pragma once
// The side view of a section window as numbers: distance (or chainage) across
// and height up mapped to pixels with a vertical exaggeration, the pan and zoom
// that mouse, wheel and keys change, the spacing of the axis labels and the
// texts of the grid edit and the readout.

#include "platform/base/CString.h"
#include "platform/base/Win32Types.h"

#include <algorithm>
#include <cstdint>

// ---- Mapping ------------------------------------------------------------------------

// Pixels of the drawing rectangle for world values: a point (d, h) lies at
// x = cx + round((d - originX) t), y = cy - round((h - originY) t v), with cx, cy
// the integer halves of the rectangle's edges, t pixels per metre and v the
// vertical exaggeration.
struct stSectionView {
    RECT rect{};
    double pixelsPerMetre = 100.0;
    double exaggeration = 1.0;
    double originX = 0.0;
    double originY = 0.0;

    int CentreX() const { return (rect.left + rect.right) / 2; }
    int CentreY() const { return (rect.top + rect.bottom) / 2; }
    int Width() const { return rect.right - rect.left; }
    int Height() const { return rect.bottom - rect.top; }
    double MetresPerPixel() const { return 1.0 / pixelsPerMetre; }
    POINT ToScreen(double d, double h) const;
    void ToWorld(int x, int y, double* d, double* h) const;
    bool Contains(POINT p) const;
};

constexpr double SECTION_ZOOM_MIN = 0.01;
constexpr double SECTION_ZOOM_MAX = 10000.0;
constexpr double SECTION_ZOOM_STEP = 1.2;        // a wheel notch or a click of the zoom box
constexpr double SECTION_ZOOM_OUT_STEP = 0.9;    // the zoom-out button
constexpr double SECTION_GRID_LIMIT = 1000.0;    // a grid interval must stay below this
constexpr double SECTION_GRID_MIN = 0.001;       // below this: no grid, no labels
constexpr int SECTION_LABEL_ROWS = 20;           // labels of one axis stay fewer than this

// Pan (world units) and zoom of a section window, changed by mouse, wheel and keys.
struct stSectionNavigation {
    double panX = 0.0;
    double panY = 0.0;
    double zoom = 1.0;

    void Fit() { panX = panY = 0.0; zoom = 1.0; }
    // One step of the zoom-out button (not below SECTION_ZOOM_MIN).
    void ZoomOut() { zoom = std::max(zoom * SECTION_ZOOM_OUT_STEP, SECTION_ZOOM_MIN); }
    // The picture follows a mouse step from last to now.
    void PanByMouse(const stSectionView& view, POINT last, POINT now);
    // Zoom by factor (not below SECTION_ZOOM_MIN) keeping the world point under
    // the pixel where it was.
    void ZoomAbout(const stSectionView& view, POINT at, double factor);
    // Zoom to the band from a to b: its centre comes to the rectangle's centre;
    // a band of 4 pixels or less (|dx| + |dy|) zooms in by SECTION_ZOOM_STEP.
    void ZoomToBand(const stSectionView& view, POINT a, POINT b);
    // Up, Down, Left, Right: a tenth of the rectangle's height; true when vk is one of them.
    bool PanByKey(const stSectionView& view, UINT vk);
};

// Spacing of the labels of one axis showing visible metres at grid interval g:
// g times the first of 1, 2, 5, 10, 20, 50 that gives fewer than
// SECTION_LABEL_ROWS labels; 0 when even 50 g gives too many.
double SectionLabelSpacing(double visible, double interval);

// The grid interval as the grid edit shows it: "%.3f" without trailing zeros
// and point (20 -> "20", 2.5 -> "2.5").
CString FormatGridInterval(double interval);

// The vertical exaggeration a one-decimal box states for a value typed in it:
// rounded to 0.1 and kept within lo..hi, never under 0.1, so that the box shows
// the exaggeration drawn (2.25 is drawn and shown as 2.2, not drawn 2.25 under a
// box reading 2.2; 0.04 as 0.1, not under a box reading 0.0). NaN gives 1.
double StatedExaggeration(double typed, double lo, double hi);

// "D:%+7.3f H:%7.3f  " of the world point under p.
CString SectionReadoutText(const stSectionView& view, POINT p);

// The readout while a rubber line runs from the pixel down to p:
// "D:%+7.3f H:%7.3f R:%.3fm P:%.3f%% V:%.3fm" with D and H at p, R the line's
// length, V its rise and P its gradient, rise over horizontal run in per cent;
// "---" stands for P when the run is under GRADE_MIN_RUN (GradeText).
CString SectionRubberReadoutText(const stSectionView& view, POINT down, POINT p);
