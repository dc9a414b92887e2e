#pragma once
// The as-built heat maps: the four panels (list, paving, completed work, point
// density) as the drawing and the heat-map modes read them, and the drawing
// routines of the view's two paint passes.
//
// A panel is a window that holds a family's settings, input lists and result.
// It is reached through its global pointer (g_Hmap*Panel), null while it does
// not exist; the routines of a family read only its own panel. No window of the
// program creates a panel yet: the pointers stay null, so the modes of these
// families draw and change nothing until a panel that computes the heat map is
// added. Such a panel fills the members below and keeps its pointer set while
// it lives.
//
// Projection: back-buffer routines project with the screen set-up of
// g_ViewProj and draw with DrawFrameLine; overlay routines use the centred
// set-up and draw with GDI at (screen centre x + u, screen centre y - v). A
// point is visible when its outcode is 0; a segment is drawn only when both of
// its ends are visible and is never cut (the device context clips).

#include "platform/afx/Afx.h"

#include <cstdint>
#include <string>
#include <vector>

// No data: a point whose Z is +infinity; lines touching it are not drawn.
struct stHmapPoint {
    double X, Y, Z;
};
using HmapPointList = std::vector<stHmapPoint>;

// Class colours: 0-19 the twenty classes from the lowest, then these.
constexpr int HMAP_CLASS_COLORS = 24;
constexpr int HMAP_LEGEND_CLASSES = 23;   // classes a legend click can choose (0-22)
constexpr int HMAP_CLASS_BELOW = 21;
constexpr int HMAP_CLASS_ABOVE = 22;
constexpr int HMAP_CLASS_OFF_SIDE = 23;   // a side that is not evaluated

// Legend column: 22 boxes of 40 x 25 pixels, their left edge 50 pixels from
// the view's right edge; box 1 at y 20, boxes 2-21 from y 45, box 22 at 545.
constexpr int HMAP_LEGEND_RIGHT_GAP = 50;
constexpr int HMAP_LEGEND_BOX_W = 40;
constexpr int HMAP_LEGEND_BOX_H = 25;
constexpr int HMAP_LEGEND_TOP = 20;
constexpr int HMAP_LEGEND_BOXES = 22;

// Pixel values of the frame buffer (0x00RRGGBB).
constexpr uint32_t HMAP_TIN_PIXEL = 0x9FB6CD;
constexpr uint32_t HMAP_DESIGN_TIN_PIXEL = 0xFFFFAA;
constexpr uint32_t HMAP_POINT_PIXEL = 0xEEC591;
constexpr uint32_t HMAP_GRID_PIXEL = 0xFFFF00;
constexpr uint32_t HMAP_TRIANGLE_PIXEL = 0xFF1493;

// GDI colours (COLORREF) of the marks and the density fills.
constexpr COLORREF HMAP_EDGE_LINE_COLOR = 0x87B8DE;   // light brown: lines 1 and 2 while setting up
constexpr COLORREF HMAP_RED_LINE_COLOR = 0x0000FF;
constexpr COLORREF HMAP_ORANGE_LINE_COLOR = 0x00A5FF;
constexpr COLORREF HMAP_SEGMENT_COLOR = 0x00FFFF;     // yellow
constexpr COLORREF HMAP_AREA_FRAME_COLOR = 0xFF0000;  // blue
constexpr COLORREF HMAP_FILL_SHORT = 0xB469FF;        // pink: the cell fails
constexpr COLORREF HMAP_FILL_EXACT = 0x00FFFF;        // yellow: exactly the threshold
constexpr COLORREF HMAP_FILL_OK = 0xE6D8AD;           // light blue: the cell passes

// Pick methods of the input clicks.
enum HmapPick : int32_t {
    HMAP_PICK_NONE = 0,
    HMAP_PICK_DXF_VERTEX = 1,
    HMAP_PICK_DXF_LINE = 2,
    HMAP_PICK_DXF_CROSSING = 3,
    HMAP_PICK_RANDOM_POINT = 4,
    HMAP_PICK_OWN_POINT = 5,
};

// Input kinds of the list panel (the completed-work panel has 1 and 2).
constexpr int32_t HMAP_INPUT_NONE = 0;
constexpr int32_t HMAP_INPUT_SEGMENTS = 4;
constexpr int32_t HMAP_INPUT_DELETE_SEGMENT = 5;

// A TIN of a panel: 1-based records in stRndPoint and stTriLine layout in
// moveable blocks, with the numbers in use.
struct stHmapTin {
    HGLOBAL points = nullptr;
    HGLOBAL lines = nullptr;
    int32_t pointCount = 0;
    int32_t lineCount = 0;
};

// What every panel has: the result flag, stage and legend switch (a legend
// click needs all three non-zero; a non-zero stage hides the input line), the
// figure and TIN-in-result switches, the panel's TIN, the class colours and
// the apply-to-points switch of a legend click.
class CHmapPanel : public CWnd {
public:
    int32_t m_Result = 0;        // non-zero: a result exists
    int32_t m_Stage = 0;         // 0 set-up stage, else result stage
    int32_t m_Legend = 0;
    int32_t m_Figure = 0;
    int32_t m_TinInResult = 0;   // 1: the TIN lines also in result stage 1
    stHmapTin m_Tin;             // also the panel's own point set of the input picks
    COLORREF m_ClassColors[HMAP_CLASS_COLORS] = {};
    int32_t m_ApplyToPoints = 0;
};

// Panels with entered lines (list and completed work).
class CHmapInputPanel : public CHmapPanel {
public:
    int32_t m_Outline = 0;        // join the edge lines in the result stage
    double m_Extents[6] = {};     // lowest X, Y, Z, highest X, Y, Z
    HmapPointList m_Line1, m_Line2;
    int32_t m_InputKind = HMAP_INPUT_NONE;
    int32_t m_PickMethod = HMAP_PICK_NONE;
    int32_t m_Refresh = 0;        // 1: the mode takes the current kind's list back
    // The list a kind enters into; null for kinds without one.
    virtual HmapPointList* KindList(int32_t kind);
};

class CHmapListPanel : public CHmapInputPanel {
public:
    int32_t m_SideA = 0, m_SideB = 0;   // evaluated sides: < 0 lower only, > 0 upper only, 0 both
    HmapPointList m_Line3, m_Line6, m_Line7;
    HmapPointList m_SegStarts, m_SegEnds;   // segment k runs from start k to end k
    HmapPointList* KindList(int32_t kind) override;
};

class CHmapSyunPanel : public CHmapInputPanel {
public:
    double m_Range = 10.0;   // legend range R in centimetres: classes from -R to +R
};

class CHmapHosouPanel : public CHmapPanel {
public:
    int32_t m_Side = 0;
    HGLOBAL m_Measured = nullptr;   // 1-based stRndPoint records
    int32_t m_MeasuredCount = 0;
    stHmapTin m_DesignTin;
    int32_t m_ShowPoints = 0;
    int32_t m_ShowDesignTin = 0;
};

struct stHmapCell {
    double X, Y;     // centre
    int32_t value;   // points in the cell, or the precision in metres x 10000
};

class CHmapPmitudoPanel : public CHmapPanel {
public:
    double m_GridWidth = 0;
    int32_t m_Threshold = 0;
    std::vector<stHmapCell> m_Cells;
    int32_t m_ShowTin = 0;
    int32_t m_DisplayKind = 0;   // 0 grid and values, 1 filled evaluation and result panel
    int32_t m_ShortCount = 0;
    double m_Achievement = 0;    // percent
    int32_t m_ShowValues = 0;
    int32_t m_BlackOutline = 0;
    int32_t m_Precision = 0;     // non-zero: precision judgement, else point density
    double m_Criterion = 0;      // metres
    int32_t m_ListedLineCount = 0;   // g_TriLineCount when the triangle list was made
    int32_t m_ListedCount = 0;
    double m_LowZ = 0, m_HighZ = 0;
    std::vector<int32_t> m_Listed;   // TIN line numbers whose right triangle is outlined
};

extern CHmapListPanel* g_HmapListPanel;
extern CHmapHosouPanel* g_HmapHosouPanel;
extern CHmapSyunPanel* g_HmapSyunPanel;
extern CHmapPmitudoPanel* g_HmapPmitudoPanel;

// ---- Shared rules ----------------------------------------------------------------------------
// One box of the legend column: its top, fill and label ("" for none).
struct stHmapLegendBox {
    int top;
    COLORREF color;
    std::string label;
};
// The 22 legend boxes of each family: labels from the upper bound down by
// the class step, the end boxes by the evaluated sides.
std::vector<stHmapLegendBox> HmapListLegend(const CHmapListPanel& panel);
std::vector<stHmapLegendBox> HosouLegend(const CHmapHosouPanel& panel);
std::vector<stHmapLegendBox> SyunLegend(const CHmapSyunPanel& panel);
// The legend class under (x, y) of a view `width` wide, or -1.
int HmapLegendClass(int width, int x, int y);
// The overlay set-up of g_ViewProj (centred), made afresh: the view may have
// moved since the last set-up of that kind.
void HmapSetupWindowProjection();
// Window point of a world point by the overlay set-up (made first when the
// last set-up was of another kind); its outcode.
int HmapWindowPoint(double X, double Y, double Z, POINT* out);

// ---- List heat map ---------------------------------------------------------------------------
void DrawHmapLegend(CDC* dc);
void DrawHmapFigure(CDC* dc);
void DrawHmapAreaFrame(CDC* dc);
void DrawHmapMarks(CDC* dc);
void DrawHmapTinLines();

// ---- Paving --------------------------------------------------------------------------------
void DrawHosouLegend(CDC* dc);
void DrawHosouFigure(CDC* dc);
void DrawHosouPoints();
void DrawHosouDesignTinLines();
void DrawHosouTinLines();

// ---- Completed work ------------------------------------------------------------------------
void DrawSyunLegend(CDC* dc);
void DrawSyunFigure(CDC* dc);
void DrawSyunAreaFrame(CDC* dc);
void DrawSyunMarks(CDC* dc);
void DrawSyunTinLines();

// ---- Point density -------------------------------------------------------------------------
// Fill of a cell by the panel's judgement.
COLORREF PmitudoCellFill(const CHmapPmitudoPanel& panel, int32_t value);
// The value text of a cell: "%.4f" of value / 10000 (metres, all the decimals the
// value has) in the precision judgement, else "%d".
std::string PmitudoValueText(const CHmapPmitudoPanel& panel, int32_t value);
// The six lines of the result panel.
std::vector<std::string> PmitudoPanelLines(const CHmapPmitudoPanel& panel);
// Whether cell values are written: the first two cell centres at least 60
// window pixels apart; a single cell always writes its value.
bool PmitudoLabelTest(const CHmapPmitudoPanel& panel);
void DrawPmitudoTinLines();
void DrawPmitudoGrid();
void DrawPmitudoTriangles();
void DrawPmitudoCellValues(CDC* dc);
void DrawPmitudoPanel(CDC* dc);
