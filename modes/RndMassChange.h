#pragma once
// The batch-edit mode (18): the user outlines random points by rectangle,
// clicked polygon or free-hand lasso and edits them together in the batch
// point edit dialog. Rectangle and lasso are replayed as a loop to the lasso
// gesture; the polygon is clicked vertex by vertex (in plan a vertex is a free
// position or, with Shift, a random point; in 3D a chain of random points).

#include "modes/ModeBase.h"
#include "modes/Trackers.h"

#include <cstdint>
#include <vector>

// Selection shapes (g_BatchSelectType), and the palette's pseudo timer ids.
constexpr int32_t BATCH_SHAPE_RECT = 1;
constexpr int32_t BATCH_SHAPE_POLYGON = 2;
constexpr int32_t BATCH_SHAPE_LASSO = 3;
constexpr UINT_PTR BATCH_TIMER_RECT = 1000001;
constexpr UINT_PTR BATCH_TIMER_POLYGON = 1000002;
constexpr UINT_PTR BATCH_TIMER_LASSO = 1000003;
constexpr int32_t BATCH_MAX_VERTICES = 1999;

extern int32_t g_BatchSelectType;   // the shape the next start of the mode takes

// A vertex of the plan polygon: its plan position and the random point it was
// snapped to (-1 for a free vertex).
struct stLassoVertex {
    double X, Y;
    int32_t index;
};

class CEModeRndMassChange : public CEventModeBase {
public:
    CEModeRndMassChange();
    void Activate() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    int OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    void DrawOverlay(CDC* dc) override;
    void OnKeyDown(UINT virtualKey, UINT repeat, UINT flags) override;
    void OnTimer(UINT_PTR timerId) override;
    void OnEnd() override;

    // A release in the plan polygon: takes back the last vertex when the click
    // is within 5 pixels of it, closes the polygon on the first vertex (more
    // than 2 vertices), else appends a vertex.
    void AddPolygonVertex(UINT flags, CPoint point);
    // Applies the plan polygon (Enter or a click on its start).
    void ApplyPolygon();

    CMouseRect m_Rect;
    CMouseFreeHand m_FreeHand;
    CPoint m_Cursor{0, 0};
    CPen m_ClosePen;                       // geometric dots, 3 px, orange
    CPen m_EdgePen;                        // solid 2 px magenta
    CPen m_VertexPen;                      // solid 1 px red
    int32_t m_Shape = BATCH_SHAPE_RECT;
    std::vector<stLassoVertex> m_Vertices;
    bool m_PromptShown = false;

private:
    void ApplyShape();
    void ShowPrompt();
    void HidePrompt();
    CPoint VertexScreen(const stLassoVertex& v) const;
};

// The 3D polygon click (variant 1): picks the chain point or random point
// under (x, y) and appends it to g_PickList2, takes back the last one, or
// closes the polygon on its first point and edits the points inside.
void OnRndMassChangeClick(UINT flags, int x, int y, int variant);
// Stages the plan polygon as temporary records after the last point and
// applies it; the point count is the same afterwards. Returns the number of
// points marked; -1 when the array could not grow (nothing applied).
int32_t ApplyBatchPolygon(const std::vector<stLassoVertex>& vertices);
