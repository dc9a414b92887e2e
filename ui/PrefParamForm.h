#pragma once
// The parameter page of the preferences window (dialog 2544): display and
// picking preferences kept in globals. Every control writes its global when
// it changes (typed numbers when the field loses the focus, or at once on the
// wheel) and asks for a full redraw where the setting is drawn; the page keeps
// nothing itself. Angles typed or wheeled are clamped to the page's ranges
// (azimuth 0..359.9, tilt -90..30 degrees); a run of wheel notches on them
// redraws the view once, 200 ms after the last.

#include "platform/afx/Afx.h"
#include "ui/NumSpinEdit.h"
#include "ui/OwnerDrawButtons.h"

constexpr UINT_PTR PREF_TIMER_REDRAW = 800000;   // the page's redraw after wheel notches
constexpr UINT PREF_REDRAW_DELAY_MS = 200;
constexpr UINT ID_SELECT_WORK_FOLDER = 2416;     // the frame's work-folder command

class CPrefParamForm : public CDialogEx {
public:
    static constexpr UINT IDD = 2544;
    explicit CPrefParamForm(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    // Enter and Escape in a page stay in the page.
    void OnOK() override {}
    void OnCancel() override {}

    // Shows g_WorkFolder in the read-only field.
    void ShowWorkFolder();
    // Writes the globals the checks, lists and the cursor-step field stand for.
    void ReadBack();

    CNumSpinEdit m_CursorStep;      // 1280
    CNumSpinEdit m_Azimuth;         // 1011
    CNumSpinEdit m_Tilt;            // 1012
    CNumSpinEdit m_ExtractWidth;    // 1320
    CNumSpinEdit m_LabelSize;       // 1321
    CSXButton m_WorkFolder;         // 1048
    CColorBrowseButton m_LabelColor;   // 1052
    CComboBox m_Decimals;           // 1201
    CComboBox m_FitRange;           // 1202
    CComboBox m_RotAxis;            // 1205
    CComboBox m_DotSize;            // 1206
    CComboBox m_LineWidth;          // 1207

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnSectionLines();
    void OnRotCenterMark();
    void OnReadBackOnly();
    void OnDecimals();
    void OnDotSize();
    void OnSamplingPoint();
    void OnAzimuthDone();
    void OnTiltDone();
    void OnExtractWidthDone();
    void OnLabelSizeDone();
    void OnLabelColor();
    void OnSelectWorkFolder();
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    // Clamps the angle field to its range, shows it and stores it (radians) in
    // *angle; true when it is the azimuth or tilt field.
    void TakeAngle(CNumSpinEdit& edit, double* angle);
    void SettleSamplingPoint();
    // The numeric fields through m_Shown: a field left as shown keeps its value.
    void Show(CNumSpinEdit& edit, double v) { ShowSpinValue(m_Shown, edit, v); }
    bool Take(CNumSpinEdit& edit, double* value) { return TakeSpinValue(m_Shown, edit, value); }
    void TakeCursorStep();

    CShownNumbers m_Shown;   // the numeric fields as last shown
};
