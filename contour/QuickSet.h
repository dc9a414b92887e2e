#pragma once
// The settings of the two overlays the view draws straight from the TIN: the
// simple contours (dialog 2078 "簡易等高線の設定") and the slope lines (dialog
// 2079 "傾斜線の設定"), with the two display commands that switch them.

#include "platform/afx/Afx.h"
#include "ui/NumSpinEdit.h"

#include <cstdint>

// Slope-line flags written by dialog 2079.
constexpr uint32_t SLOPE_LINES_ON = 1;
constexpr uint32_t SLOPE_LABELS_DEGREES = 2;
constexpr uint32_t SLOPE_LABELS_PERCENT = 12;    // 4 | 8; bit 4 also preselects "%" next time
constexpr uint32_t SLOPE_PERCENT_BIT = 4;

// Modal dialog 2078: the interval of the simple contours (at least 0.001 m); the
// index interval follows as 5 x the interval, or 1 when that is below 1.
class CQuickSet : public CDialogEx {
public:
    explicit CQuickSet(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    CNumSpinEdit m_Interval;

protected:
    void OnIntervalDone();
    DECLARE_MESSAGE_MAP()
};

// Modal dialog 2079: the gentle and steep thresholds in degrees or per cent
// (stored in degrees), the label digits and whether labels are drawn. OK sets the
// slope-line flags to 1, 3 or 13; Cancel puts the angles back and leaves the lines
// off (a changed digit count stays). Enter moves to the next field; Escape is
// swallowed.
class CQuickSet2 : public CDialogEx {
public:
    explicit CQuickSet2(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    CNumSpinEdit m_Gentle;
    CNumSpinEdit m_Steep;
    CNumSpinEdit m_Digits;
    int m_UnitPercent = 0;                 // 0 degrees, 1 per cent
    double m_GentleDegrees = 0, m_SteepDegrees = 0;
    double m_GentlePercent = 0, m_SteepPercent = 0;

protected:
    void OnDegrees();
    void OnPercent();
    void OnGentleDone();
    void OnSteepDone();
    void OnDigitsDone();
    DECLARE_MESSAGE_MAP()

private:
    void ShowUnit(const char* label, double low, double high, double gentle, double steep);
    void ApplyThreshold(CNumSpinEdit& edit, double& degrees, double& percent);
    double m_SavedGentle = 0, m_SavedSteep = 0;
};

// 100 x tan and its inverse, angles in degrees.
double SlopePercentOfDegrees(double degrees);
double SlopeDegreesOfPercent(double percent);
// The simple contours' index interval for an interval: 5 x the interval, or 1
// when that is below 1.
double SimpleContourIndexFor(double interval);

// Command 2359: the simple contours off, or on after dialog 2078 ends with OK.
void RunSimpleContourSwitch(CWnd* owner);
// Command 2388: the slope lines off, or dialog 2079.
void RunSlopeLineSwitch(CWnd* owner);
