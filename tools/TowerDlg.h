#pragma once
// The tower profile window ( 弛度線描画): the ground along the line between the
// tower points S and E, the two posts and the hanging cable between their tops,
// coloured by whether it clears the ground. Post heights, the curve coefficient
// and the grid are edited below the picture; the towers are dragged along the
// line and their tops up and down; a small navigator shifts the line in plan.
// Modeless, one at a time (g_TowerDlg); bound to mode 46, which ends with it.
// DrawTowerOverlay draws the same towers and cable into the main view's 3D
// picture.

#include "platform/afx/Afx.h"
#include "tools/SagCurve.h"
#include "tools/TowerView.h"
#include "ui/NumSpinEdit.h"

#include <vector>

class CTowerDlg : public CDialogEx {
public:
    enum { IDD = 2112 };
    enum Handle { HANDLE_NONE = 0, HANDLE_S_TOP = 1, HANDLE_S_GROUND = 2, HANDLE_E_TOP = 3, HANDLE_E_GROUND = 4 };
    static constexpr UINT ID_COPY_REPORT = 1, ID_NAVIGATOR = 2;   // pop-up menu items

    explicit CTowerDlg(double ratio);
    ~CTowerDlg() override;

    // The ground line and the view anew from the profile store and g_LineEnds.
    void Refresh();
    void LayoutControls();
    // Chainage of a plan point on the line.
    double PlanChainage(double X, double Y) const;
    // The plan point offset metres from S along S -> E.
    void MoveAlongLine(double offset, double* X, double* Y) const;
    int HitTestHandle(CPoint point) const;
    void CopyReport();

    double m_Ratio;              // share of the span the profile reaches beyond S and E
    bool m_PanelShown = true;    // the navigator panel
    int m_ActiveHandle = HANDLE_NONE;
    double m_Zoom = 1.0;
    double m_PanC = 0.0, m_PanZ = 0.0;
    double m_MetresPerPixel = 0.01;
    int m_LabelDecimals = 0;
    double m_ExtentC = 5, m_ExtentZ = 5;   // chainage and elevation the picture is fitted to

    // What the last paint drew, for the mouse, the report and tests.
    std::vector<stGroundPoint> m_Ground;
    CRect m_Picture;             // the picture in client coordinates
    CRect m_Handles[5];          // by Handle; [0] unused
    CRect m_PanelRect, m_CloseBox;
    struct stMoveArrow {
        CRect hit;
        POINT tri[3];
        double dX, dY;           // plan shift of the line
    };
    std::vector<stMoveArrow> m_Arrows;
    COLORREF m_CableColor = 0, m_ChordColor = 0;
    bool m_CableDrawn = false;
    std::vector<CRect> m_ChainageLabels;   // where chainage labels were written
    stTowerScale m_Scale;        // picture-local mapping of the last paint

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override {}   // Escape keeps the window
    void PostNcDestroy() override;
    void OnPaint();
    void OnTimer(UINT_PTR id);
    void OnClose();
    void OnSize(UINT type, int cx, int cy);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDblClk(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnEditFocus(UINT id);
    void OnGridLeft();
    DECLARE_MESSAGE_MAP()

private:
    friend void DrawTowerOverlay(CDC* dc);
    void PaintPicture(CDC& dc, int w, int h);
    // Cable and report anew when an input differs from the kept ones (the edits
    // are put within their limits first); the paint draws the kept ones.
    void UpdateReport();
    void PaintTowers(CDC& dc, const stTowerScale& sc);
    void PaintLabels(CDC& dc, const stTowerScale& sc, double grid, int w, int h);
    void PaintBrackets(CDC& dc, const stTowerScale& sc);
    void PaintPanel(CDC& dc);
    bool HasProfile() const;
    void Repaint();
    void RepaintWithView();
    int Scaled(int pixels) const { return pixels * m_K; }

    CNumSpinEdit m_Coefficient, m_RightHeight, m_LeftHeight;
    CFont m_Font, m_VerticalFont;
    CPen m_PostPen, m_SamplePen, m_ChordPen, m_GroundHandlePen;
    CSagCurve m_Curve;
    int m_K = 1;                 // icon width / 32: the scale of fixed pixel sizes
    double m_S[3] = {}, m_E[3] = {};
    double m_MinX = 0, m_MinY = 0, m_MaxX = 0, m_MaxY = 0;
    double m_MinC = 0, m_MaxC = 0, m_MinZ = 0, m_MaxZ = 0;
    double m_CentreC = 0, m_CentreZ = 0;
    double m_Exaggeration = 1.0;
    double m_SGroundZ = 0, m_EGroundZ = 0;
    int m_ProfileLeftX = 0, m_ProfileRightX = 0, m_SMarkerX = 0, m_EMarkerX = 0;
    int m_Focused = 0;           // 0 the picture, 1 left height, 2 right height, 3 coefficient, 4 grid
    bool m_BracketsDrawn = false;
    bool m_LaidOut = false;
    CPoint m_Mouse, m_PrevMouse;
    POINT m_NeedleS{}, m_NeedleE{};
    // What the kept cable and report were built from: the tower points, their
    // chainages, the tops and the coefficient.
    struct stReportInputs {
        double s[3], e[3];
        double cS, cE, tS, tE;
        double coefficient;
    };
    stReportInputs m_ReportInputs{};
    bool m_ReportKept = false;
    int m_CurveResult = -1;      // CSagCurve::Compute's answer for the kept cable
    stTowerReport m_Report{};
};

// The towers, the cable with its lowest clearance over the ground, into the
// main view's 3D picture (nothing in the plan view or without the window).
void DrawTowerOverlay(CDC* dc);
