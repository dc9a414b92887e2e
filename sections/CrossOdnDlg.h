#pragma once
// The cross-shaped section window (dialog 2004 十字横断) with its DXF settings
// (dialog 2005), and the click of the centre in the plan view (mode 60).

#include "platform/afx/Afx.h"
#include "sections/CrossOdnDxf.h"
#include "ui/DlgNumbers.h"
#include "ui/NumSpinEdit.h"
#include "ui/OwnerDrawButtons.h"

#include <cstdint>

// Mode 60's button-up: the press (x, y) gives the centre, a drag to (x2, y2)
// (more than 9 pixels in x or y) the direction; the star is laid again and the
// window (made when absent) shows it. An alignment that is no cross-shaped
// layout is replaced only after the user agrees.
void SetCrossOdnCentreAtClick(UINT keyFlags, int x, int y, int x2, int y2, bool dragged);

class CCrossOdn : public CDialogEx {
public:
    static constexpr UINT IDD = 2004;
    CCrossOdn();
    ~CCrossOdn() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void PostNcDestroy() override;
    void OnOK() override {}
    void OnCancel() override { OnCloseButton(); }

    // The members into the controls; exports and the section windows follow
    // whether the shown sections belong to this layout.
    void RefreshControls();
    // The members from station 1's centre and the alignment settings of a
    // cross-shaped layout (another alignment leaves them as they are).
    void FillFromAlignment();

    double m_CentreX = 0.0, m_CentreY = 0.0, m_Angle = 0.0, m_Width = 30.0;
    int32_t m_Option = 0;
    int32_t m_Modified = 0;
    int32_t m_Computed = 0;
    CNumSpinEdit m_AngleEdit;    // 1422
    CNumSpinEdit m_WidthEdit;    // 1439
    CColorButton m_CalcButton;   // 2177

    CToolTipCtrl m_Tips;   // 中心移動's tip
protected:
    void OnCentreDone();
    void OnAngleDone();
    void OnWidthDone();
    void OnOption();
    void OnMoveCentre();
    void OnReference(UINT id);
    void OnRandomReference() { OnReference(1706); }
    void OnNormal() { OnMethod(1586); }
    void OnIntervals() { OnMethod(1567); }
    void OnMethod(UINT id);
    void OnIntervalDone();
    void OnStraight() { OnInterpolation(1539); }
    void OnCurve() { OnInterpolation(1284); }
    void OnInterpolation(UINT id);
    void OnFollowSurface();
    void OnPlanOnly();
    void OnCalc();
    void OnSave();
    void OnDxf();
    void OnAddPoints();
    void OnCsv();
    void OnClipboard();
    void OnCloseButton();
    DECLARE_MESSAGE_MAP()

private:
    void Relayout(bool square);
    void Changed(bool changed);
    void EnableMethodControls();

    CShownNumbers m_Shown;   // the section interval as last shown
};

class CCrossOdn_DXF : public CDialogEx {
public:
    static constexpr UINT IDD = 2005;
    static constexpr int LAYERS = 9;
    explicit CCrossOdn_DXF(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}

    int32_t m_Layers[LAYERS];
    int32_t m_Colors[LAYERS];
    double m_TextHeight = 0.5;
    int32_t m_Contours = 0;
    int32_t m_Elevations = 1;
    int32_t m_3D = 0;
    int32_t m_Decimals = 2;
    int32_t m_Axes = 0;   // the L-R and (-)-(+) sections were computed (the opener's option)
    CColorComboBox m_ColorBoxes[LAYERS];

protected:
    void OnEditDone(UINT id);
    void OnContours();
    void OnElevations();
    void OnDimension(UINT id);
    void OnDecimals(UINT id);
    void OnSectionOutput();
    void OnPlanOutput();
    void OnClose() { EndDialog(IDCANCEL); }
    DECLARE_MESSAGE_MAP()

private:
    // The settings, the colour choices taken from their boxes.
    stCrossOdnDxfOptions TakeOptions();
    // A drawing that was not written, by its reason.
    void Report(int result, const char* path, const stFileCheck& damage);

    CShownNumbers m_Shown;   // the text height as last shown
};
