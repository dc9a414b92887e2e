#pragma once
// The contour parameter dialog (1995 "等高線計算パラメータの設定"), modeless and
// bound to the view by interaction mode 10: the levels, the method and its
// smoothness, and the button that runs the calculation. A value applies when
// its field loses the focus; Enter moves to the next field.

#include "modes/ModeBase.h"
#include "platform/afx/Afx.h"
#include "ui/DlgNumbers.h"
#include "ui/OwnerDrawButtons.h"

#include <cstdint>

// Mode 10: keeps the contour dialog bound to the view. Made, it clears the edit
// state words; it handles no input.
class CEModeCalcContour : public CEventModeBase {
public:
    CEModeCalcContour();
    void Activate() override {}
};

// The window's one instance is g_ContDlg (modes/ToolWindows.h).
class CContDlg : public CDialogEx {
public:
    // Creates the modeless window and sets g_ContDlg.
    CContDlg();
    // Clears g_ContDlg and ends mode 10 of the main view.
    ~CContDlg() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void PostNcDestroy() override;
    BOOL OnInitDialog() override;
    // Enter that reaches the dialog runs the calculation.
    void OnOK() override;
    void OnCancel() override;

    CSXButton m_Calculate;
    CSXButton m_End;

protected:
    void OnCalculate();
    void OnEnd() { DestroyWindow(); }
    void OnRButtonDown(UINT flags, CPoint point);
    void OnMethodLines();
    void OnMethodSmoothing();
    void OnMethodThroughPoints();
    void OnLowest();
    void OnHighest();
    void OnInterval();
    void OnIndexInterval();
    void OnSmoothness();
    void OnTolerance();
    DECLARE_MESSAGE_MAP()

private:
    // The parameters the fields write, as they were when the window opened: a
    // run cancelled at the replace-or-append question puts them back, so the
    // contours drawn keep the index interval they were drawn with.
    struct stParameters {
        double low, high, interval, indexInterval, simpleIndex, smoothness, tolerance;
        int32_t method;
    };
    static stParameters CurrentParameters();
    static void RestoreParameters(const stParameters& p);

    void ShowValue(int id, const char* format, double value);
    double FieldValue(int id);

    stParameters m_Opened{};
    CShownNumbers m_Shown;   // the levels as last shown
};

// Elevation range and plan extent of the points in use (file flags 1 and 2 both 0),
// up to the end mark; any false without such points.
struct stPointExtent {
    bool any = false;
    double zmin = 0, zmax = 0, xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};
stPointExtent PointsInUseExtent();

// -1 while a contour run is in progress.
extern int32_t g_ContourBusy;

// The defaults the dialog fills in for the parameters that are still 0, from the
// elevation range and plan extent of the points in use: lowest and highest level
// the whole metres of the range (towards zero); an interval of 1 below 50 m of
// range, 2 below 100 m, else 5; with an index interval of 5 x the interval, the
// lowest level is made a multiple of the interval; a smoothness of the plan
// diagonal / 500.
void FillContourDefaults(double zmin, double zmax, double planDiagonal);
