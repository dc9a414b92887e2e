#pragma once
// The heat-map modes of the plan and 3D view: the list heat map (65), paving
// (68), completed work (69) and point density (70). Each serves the panel of
// its family (mesh/HeatMaps.h): it draws the panel's heat map, lets a click on
// the legend choose a class colour (65, 68, 69), enters clicked points into
// the panel's lists with snaps and TIN heights (65, 69) and steps the input
// back with Delete (and ends a segment chain with Enter, 65). While the
// panel's pointer is null a mode draws nothing and ignores clicks and keys;
// no command of the frame starts these modes.

#include "mesh/HeatMaps.h"
#include "modes/ModeBase.h"

constexpr UINT CURSOR_HMAP_INPUT = 1281;
constexpr size_t HMAP_INPUT_LIMIT = 1999;    // longest input polyline
constexpr int HMAP_STEP_BACK_PIXELS = 5;     // a click this near the last point removes it
constexpr double HMAP_SEGMENT_PICK_3D = 2.0; // metres: segment deletion in the 3D view

// What the four modes share: the pens, the input polyline, Activate and the
// end, the cursor, the legend click.
class CEModeHmapBase : public CEventModeBase {
public:
    CEModeHmapBase();
    void Activate() override;
    void OnEnd() override;
    int OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;

    // The points of the input polyline as the mode draws them.
    const HmapPointList& InputLine() const { return m_Input; }

protected:
    // A legend click on panel: a new colour for the class under point.
    static void LegendClick(CHmapPanel* panel, CPoint point);
    void DrawInputPolyline(CDC* dc) const;

    CPen m_LinePen;    // 2 pixels, 0x00FFF500
    CPen m_PointPen;   // 1 pixel, red
    HmapPointList m_Input;
};

// Modes 65 and 69: legend clicks with input kind 0, else point input.
class CEModeHmapInput : public CEModeHmapBase {
public:
    void OnLButtonUp(UINT flags, CPoint point) override;
    void DrawOverlay(CDC* dc) override;
    void OnKeyDown(UINT virtualKey, UINT repeat, UINT flags) override;

    // One click at point (after the snap), in the plan or the 3D view.
    void AddPointPlan(CPoint point, double snapX, double snapY, bool snapped);
    void AddPoint3D(CPoint point, double snapX, double snapY, bool snapped);

protected:
    virtual CHmapInputPanel* Panel() const = 0;
    virtual void DrawPanel(CDC* dc) = 0;
    // Stores p by the input kind (after it joined the input polyline).
    virtual void Enter(const stHmapPoint& p);
    // Segment deletion near (X, Y) (list mode only).
    virtual void DeleteSegmentNear(double, double, CPoint, bool) {}
    // Removes the last entry of the current kind and of the input polyline.
    virtual void StepBack();
    void Add(CPoint point, double X, double Y, double snapX, double snapY, bool snapped, bool in3D);
};

class CEModeHmapList : public CEModeHmapInput {
public:
    CEModeHmapList() { Activate(); }
    void DrawBackBuffer() override;
    void OnKeyDown(UINT virtualKey, UINT repeat, UINT flags) override;

protected:
    CHmapInputPanel* Panel() const override { return g_HmapListPanel; }
    void DrawPanel(CDC* dc) override;
    void Enter(const stHmapPoint& p) override;
    void DeleteSegmentNear(double X, double Y, CPoint click, bool in3D) override;
    void StepBack() override;
};

class CEModeHmapList_syun : public CEModeHmapInput {
public:
    CEModeHmapList_syun() { Activate(); }
    void DrawBackBuffer() override;

protected:
    CHmapInputPanel* Panel() const override { return g_HmapSyunPanel; }
    void DrawPanel(CDC* dc) override;
};

class CEModeHmapList_hosou : public CEModeHmapBase {
public:
    CEModeHmapList_hosou() { Activate(); }
    void OnLButtonUp(UINT flags, CPoint point) override;
    int OnSetCursor(CWnd*, UINT, UINT) override { return 0; }
    void DrawBackBuffer() override;
    void DrawOverlay(CDC* dc) override;
};

class CEModeHmapList_pmitudo : public CEModeHmapBase {
public:
    CEModeHmapList_pmitudo() { Activate(); }
    void DrawBackBuffer() override;
};
