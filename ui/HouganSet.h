#pragma once
// The grid interval dialog (2034) and the light direction window (2045) of the
// view settings.

#include "platform/afx/Afx.h"
#include "ui/ColorSwatches.h"
#include "ui/NumSpinEdit.h"

constexpr double GRID_INTERVAL_MIN = 0.001;    // metres
constexpr double GRID_INTERVAL_MAX = 10000.0;
constexpr INT_PTR GRID_DIALOG_ESCAPED = 7;    // result of Escape

class CHouganSet : public CDialogEx {
public:
    enum { IDD = 2034 };
    explicit CHouganSet(CWnd* parent = nullptr);
    CNumSpinEdit m_Interval;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override;
    void OnIntervalKillFocus();
    DECLARE_MESSAGE_MAP()

private:
    void Store();
    CShownNumbers m_Shown;   // the interval as last shown
};

// The grid command: a shown grid is hidden at once; else the dialog runs and
// the grid is shown when it ends with OK. The view is redrawn either way.
void ToggleCoordinateGrid();

class CLightSet : public CDialogEx {
public:
    enum { IDD = 2045 };
    explicit CLightSet(CWnd* parent = nullptr);
    int m_Radius = 0;   // pixels of the light disc at the last paint

    // The light direction a release at (x, y) of the picture sets: at its exact
    // centre the elevation becomes 90 and the azimuth stays.
    static void LightFromPoint(int x, int y, int cx, int cy, int radius, double* azimuth, double* elevation);

protected:
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    void OnCancel() override;
    void OnPaint();
    void OnLButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    CRect Picture() const;
    CSwatchSet m_Picture;   // the picture passes its button releases on
};

extern CLightSet* g_LightSetDialog;

// The light command: closes the window when it is open, else opens it.
void ToggleLightWindow(CWnd* parent);
