#pragma once
// The DXF read options (dialog 2025): which entity kinds are read, the axes,
// the drawing unit, the division of arcs and circles, hidden layers, the
// extents filter, UTF-8 and the spline density.

#include "dxf/DxfReader.h"
#include "ui/OwnerDrawButtons.h"

class CDXFINP : public CDialogEx {
public:
    static constexpr UINT IDD = 2025;
    explicit CDXFINP(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    int32_t fullMode = 1;       // 0 shows only the entity kinds, axes and unit (the viewer's points)
    stDxfReadOptions m_Options;  // read by the caller after IDOK

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnStart();
    void OnStop();
    void OnCircle();
    void OnCircleCentre();
    void OnAxes();
    void OnUnit();
    void OnSwitches();
    void OnArcDivision();
    void OnArcLengthDone();
    void OnCoarser();
    void OnSmoother();
    void OnLButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void ShowArcLength();
    CSXButton m_Start;
    CSXButton m_Stop;
    CSliderCtrl m_Density;
};
