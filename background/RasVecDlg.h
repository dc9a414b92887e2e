#pragma once
// The raster tracing window (ラスター追跡, dialog 2089) and view mode 19: clicks
// in the view start, extend or cut a trace of a line of the main background
// image (background/RasterTracer.h); the window turns the trace into random
// points with elevations, optionally also into records of the background
// drawing, and saves those as DXF. Modeless, one at a time (g_RasVecDlg in
// modes/ToolWindows.h); the mode is not bound to it, so ending the modes keeps
// the window open and its focus starts the mode again.

#include "modes/ModeBase.h"
#include "platform/afx/Afx.h"
#include "ui/ColorSwatches.h"
#include "ui/NumSpinEdit.h"
#include "ui/OwnerDrawButtons.h"

#include <cstdint>

// g_EditOp while the view waits for a click of the tracer.
constexpr int32_t TRACE_OP_START = 2048;
constexpr int32_t TRACE_OP_DIRECTION = 2049;
constexpr int32_t TRACE_OP_CUT = 2050;
constexpr int32_t TRACE_OP_ADD = 2051;

extern double g_TraceElevation;        // 標高: elevation at the trace's start
extern double g_TraceEndValue;         // the end value of the slope option
extern double g_TracePointInterval;    // 点間隔
extern double g_TraceZStep;            // spin step of the elevation
extern int32_t g_TraceMakesVectors;    // 作成する: generation also adds drawing records

class CRasVecdlg : public CDialogEx {
public:
    enum { IDD = 2089 };
    CRasVecdlg();
    ~CRasVecdlg() override;

    // A click of mode 19 at ground (X northing, Y easting); screen is the click
    // in the view (the 3D cut picks by it).
    void TraceRasterAtPoint(double X, double Y, CPoint screen);
    // The trace (or the start pixel found) over the view.
    void DrawRasterTrace(CDC* dc);
    // Home, End, Delete and Insert from the view, the edit commands and the keys.
    void OnTraceKey(UINT key);
    // The points of the trace (button 点発生) and their undo (取り消し).
    void GeneratePoints();
    void UndoGeneration();
    void UpdateControls();


protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void PostNcDestroy() override;
    void OnOK() override { OnCancel(); }   // 閉じる (button 1)
    void OnCancel() override;
    void OnClose();
    void OnPaint();
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnActivate(UINT state, CWnd* other, BOOL minimized);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnArm(UINT id);
    void OnEditLeft(UINT id);
    void OnStepLabel();
    void OnSwitch(UINT id);
    void OnSlope(UINT id);
    void OnPlot(UINT id);
    void OnValid(UINT id);
    void OnSaveKind(UINT id);
    void OnColourChosen();
    void OnBrowse(NMHDR* hdr, LRESULT* result);
    void OnSave();
    DECLARE_MESSAGE_MAP()

private:
    void Arm(int id, bool on);
    void SetStatus(const char* text);
    void ShowFoundCount();
    void ResultStatus();
    void CentreOn(int32_t index);
    void LayOut();
    void HideStepEdit();
    int CutTraceAtClick(double first, double second, CPoint screen);
    bool LoadTracer();
    void UnloadTracer();
    COLORREF PaperColour() const;

    CNumSpinEdit m_Elevation, m_Interval, m_ZStep, m_EndValue, m_Layer;
    CColorComboBox m_Colours;
    CSliderCtrl m_Sensitivity;
    CSwatchSet m_Swatch;
    int32_t m_Continuous = 0;
    double m_JudgeAngle = 15.0;
    int32_t m_SlopeOption = 0;
    int32_t m_Invalid = 0;
    char m_Name[16] = {};
    int32_t m_Plot = 0;
    int32_t m_GeneratedTrace = 0;
    int32_t m_CountAfter = 0;
    uint64_t m_PrintAfter = 0;   // DocumentDataPrint right after the last generation
    int32_t m_ChangePoints = 0;
    int32_t m_Browse = 0;
    int32_t m_PointsMade = 0;
    int32_t m_VectorsMade = 0;   // drawing records of the last generation (a closed trace keeps one more)
    int32_t m_VectorCountAfter = 0;   // the drawing's record count right after that generation
    int32_t m_Fine = 1;
    bool m_Enter = false;
    bool m_Escape = false;
    bool m_Ready = false;
};

// Mode 19: the clicks, keys, cursor and overlay of the raster tracing window.
class CEModeTraceRaster : public CEventModeBase {
public:
    CEModeTraceRaster();
    void Activate() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    int OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    void DrawOverlay(CDC* dc) override;
    void OnKeyDown(UINT virtualKey, UINT repeat, UINT flags) override;

private:
    CPoint m_Press{-1000, -1000};
};

// The open raster tracing window, or null.
CRasVecdlg* RasterTraceWindow();
