#pragma once
// The water-level simulation window (水位変化シミュレーション): the current water
// level, a start and an end level, a step and a time per step; Start animates
// the level on a timer from the start towards the end level, the view showing
// the water surface at every step. The water settings are those of the
// display parameters (g_ElevColorParams). Modeless, one at a time
// (g_WaterSimDlg); mode 44 lives as long as the window. The viewer's form is
// its dialog 285 with control numbers of its own.

#include "platform/afx/Afx.h"
#include "ui/ColorSwatches.h"
#include "ui/NumSpinEdit.h"
#include "tools/WaterSimIds.h"

#include <cstdint>

constexpr UINT_PTR WATER_SIM_TIMER = 1135;   // the animation tick

// The levels proposed for a data set whose lowest and highest usable points
// are low and high: the whole numbers below them (0 and 0 without a usable
// point, when low > high).
void ProposeWaterLevels(double low, double high, double* start, double* end, double* level);
// One tick of the animation: the next level, or false when it would pass the
// end level (the run is then over and level stays).
bool NextWaterLevel(double start, double end, double step, double* level);

class CWaterSM : public CDialogEx {
public:
    enum { IDD = 2120 };
    CWaterSM();
    ~CWaterSM() override;
    bool Running() const { return m_Running; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void PostNcDestroy() override;
    void OnOK() override;
    void OnCancel() override;
    void OnPaint();
    void OnTimer(UINT_PTR id);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnStartEnd();
    void OnReverse();
    void OnSeeThrough();
    void OnHolesOnly();
    void OnClose();
    void OnSettingLeft(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    void Stop();
    void FinishRun();
    void ShowSetting(int id, double v);

    const stWaterSimIds& m_Ids;   // the numbers of this program's form (2120 or 285)
    CNumSpinEdit m_Level;
    CShownNumbers m_Shown;   // the level and the settings as last shown
    CSwatchSet m_Swatch;
    bool m_Running = false;
};
