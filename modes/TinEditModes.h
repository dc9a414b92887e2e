#pragma once
// The modes that change the TIN by hand in the view: the line flip (6), the
// partial recalculation inside a ring or a rectangle (7), the breakline chain
// (67) with the empty mode over it while the whole TIN is recalculated (5), and
// the sample mode (1); with the TIN look-ups other tools share: the triangle
// under a plan or screen position and whether two points share a TIN edge.

#include "modes/PressMode.h"

#include <cstdint>

struct stTriLine;

// The line selected for the flip and whether its quadrilateral refuses a flip.
extern int32_t g_TriEditLine;
extern int32_t g_TriEditNoFlip;

// Mode 6: the first click selects the TIN line under the cursor when its two
// triangles form a convex quadrilateral; the second click (anywhere) replaces it
// by the other diagonal.
class CEModeTriEdit : public CEPressModeBase {
public:
    CEModeTriEdit();
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    int OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    // The selected line in red and the line that would replace it in white.
    void DrawOverlay(CDC* dc) override;
    void Activate() override;
    void OnEnd() override;
};

// Mode 7: a press and release without any movement is a click of the ring
// along TIN edges (closing it asks, then recalculates inside); the slightest
// drag selects by rectangle. Ends itself once a ring was handled.
class CEModeTriPartialCalc : public CERectPressModeBase {
public:
    CEModeTriPartialCalc();
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    int OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    void OnKeyDown(UINT virtualKey, UINT repeat, UINT flags) override;
    void Activate() override;
    void OnEnd() override;

    uint8_t m_Moved = 0;   // the mouse moved with the left button held since the press
};

// Mode 67: the points of a breakline in g_PickList2 for the breakline window,
// which makes the breakline points and recalculates. A point that would only
// repeat an existing TIN edge is refused. Its start and end empty the view's
// undo history, so that the window's back button steps back over breaklines only.
class CEModeBreakLine : public CEPressModeBase {
public:
    CEModeBreakLine();
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    int OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    void OnKeyDown(UINT virtualKey, UINT repeat, UINT flags) override;
    void Activate() override;
    void OnEnd() override;

    CPoint m_Current{0, 0};
};

// Mode 5: in front of the breakline mode while the whole TIN is recalculated,
// so that the breakline mode receives nothing; the button-up the breakline
// window sends afterwards removes it (one-shot).
class CEModeTriCalc : public CEventModeBase {
public:
    void Activate() override {}
};

// Mode 1: bound to the sample dialog; only repaints.
class CEModeSample : public CEventModeBase {
public:
    CEModeSample();
    void Activate() override;
};

// Breakline window buttons the breakline mode presses for the keys.
constexpr int IDC_BREAKLINE_CREATE = 1048;   // "ブレークライン作成", Enter
constexpr int IDC_BREAKLINE_BACK = 1052;     // "戻る", Backspace

// ---- TIN operations ---------------------------------------------------------------------------

// The click of mode 6 at (x, y) (client pixels).
void TinEditClick(UINT flags, int x, int y);

// Replaces line `index` of lines[1..count] (start S, end E, left apex Lf, right
// apex Rt) by the other diagonal Lf-Rt of its quadrilateral, and points the
// outer sides' apexes at the new far corners:
//          Lf              Lf
//         /  \            /|\
//        S----E    ->    S | E
//         \  /            \|/
//          Rt              Rt
// Each outer side that named the old far corner as its apex names the new
// one (point numbers compared by magnitude, hole signs kept). The new line runs
// Rt -> Lf (left S, right E) when a side at S owns the triangle S-Rt-Lf on its
// right, else Lf -> Rt (left E, right S), so that every triangle stays on the
// right of one of its lines. Its flag is kept. The caller guarantees a convex
// quadrilateral with a triangle on both sides; nothing is checked.
void FlipTinLine(stTriLine* lines, int32_t count, int32_t index);

// Whether points a and b are joined by a TIN edge: some line with b as an end
// has a as its other end or as an apex (magnitudes). False without a TIN or
// for a number that names no point.
bool TinEdgeBetween(int32_t a, int32_t b);

// The first line (in array order) whose right triangle holds the plan position
// under the screen point (inside or on an edge); 0 when none or with 4 lines or
// fewer.
int32_t FindTinTriangleAtPlanPoint(int x, int y);
// The first line whose right triangle, projected (plan or 3D), holds the screen
// point; only triangles whose line ends lie on the screen count. 0 when none or
// with fewer than 5 lines.
int32_t FindTinTriangleOnScreen(int x, int y);

// The rubber line of the chain tools (modes 67 and 16): after a repaint, from
// the last point of g_PickList2 to current in pen. Nothing while pick A is not
// set or the chain is empty.
void DrawChainRubberLine(CPen* pen, CPoint current);
