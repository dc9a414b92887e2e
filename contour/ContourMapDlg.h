#pragma once
// The colour map (dialog 2068): the modeless window in which the user sets up
// the elevation colouring: range and centre, scheme, stripe colours with seven
// ready-made ramps, water surface, switches, horizontal or inclined reference,
// and loading and saving display files. Every change takes effect at once; OK
// keeps the result and opens the scheme's legend, Cancel restores the record
// as it was at the opening (five fields keep their edits) and switches the
// colouring off. While the window has the focus the view runs the colour-map
// mode, through which the inclined plane is picked and dragged.

#include "contour/ColorMapPlane.h"
#include "contour/ElevColorParams.h"
#include "modes/ToolWindows.h"
#include "platform/afx/Afx.h"
#include "platform/afx/AfxCmn.h"
#include "ui/ColorSwatches.h"
#include "ui/DlgNumbers.h"

#include <array>
#include <cstdint>

class CPage51;
class CPage52;
class CPage53;

// A preset button: the ramp of its colours, lowest band on the left.
class CRampButton : public CButton {
public:
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    const int32_t* m_Colors = nullptr;   // 20 colours, 0xRRGGBB
};

class CContourMap : public CDialogEx {
public:
    static constexpr UINT IDD = 2068;
    // Sets g_ContourMapDlg and creates the modeless window.
    explicit CContourMap(CWnd* parent = nullptr);
    ~CContourMap() override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void PostNcDestroy() override;
    void OnOK() override;
    void OnCancel() override;

    // The controls from the record: labels, edits, enabled and shown states.
    void UpdateColorMapControls();

    CPage51* m_Page51 = nullptr;
    CPage52* m_Page52 = nullptr;
    CPage53* m_Page53 = nullptr;
    CColorMapPlaneTool m_PlaneTool;            // the plane marker and its drags in the view
    std::array<int32_t, ELEV_STRIPE_BANDS> m_DefaultRamp{};   // 初期化: the map ramp
    CSwatchSet m_Swatches;                     // stripes 1-20, water, below, above

protected:
    void OnPaint();
    void OnLButtonUp(UINT flags, CPoint point);
    void OnActivate(UINT state, CWnd* other, BOOL minimized);
    void OnEditKilled(UINT id);
    void OnScheme(UINT id);
    void OnReference(UINT id);
    void OnSwitch(UINT id);
    void OnShowColoring();
    void OnPreset(UINT id);
    void OnResetRamp();
    void OnThreeColors();
    void OnLoadSettings();
    void OnSaveSettings();
    DECLARE_MESSAGE_MAP()

private:
    void SetChecksFromRecord();
    void ShowSchemePage();
    void CheckSchemeRadio();
    // After a new set of stripe colours: colouring on, table rebuilt, the
    // dialog repainted, the view redrawn.
    void StripeColorsChanged();

    std::array<CRampButton, 7> m_Presets;
    CToolTipCtrl m_Tips;
    CShownNumbers m_Shown;   // the range, step and water level as last shown
};

// The colour map while it is open. A window pointer, as the mode holder binds
// tool windows by the address of such a pointer; ColorMapDialog gives the class.
inline CContourMap* ColorMapDialog() { return static_cast<CContourMap*>(g_ContourMapDlg); }

// The colour-map mode's overlay and mouse: the plane marker of the open colour
// map (nothing without one).
void DrawColorMapPlaneMarker(CDC* dc);
void OnColorMapMouse(UINT msg, UINT flags, POINT point);

// The display file save of command 2260 and of 設定保存: a save dialog proposing
// the data's name with ".CDF" in the data's folder; a file that cannot be
// written is reported.
void SaveDisplayFileWithDialog(CWnd* owner);
