#pragma once
// The longitudinal profile window (dialog 2043 縦断面): the ground along the
// alignment after a section calculation, with the ground height of every
// station, a grid with axis labels and a readout under the cursor. In edit mode
// a click on a station opens the station edit (dialog 2044), whose height goes
// into the station, the section store and the longitudinal line at once.
// Modeless, at most one; the frame's command 縦断表示 opens and closes it.

#include "platform/afx/Afx.h"
#include "sections/SectionWindowBase.h"
#include "ui/NumSpinEdit.h"
#include "ui/OwnerDrawButtons.h"

#include <cstdint>

class CVorikDlg;
extern CVorikDlg* g_ProfileDlg;       // the open window; null when closed
extern int32_t g_ProfileZoomFlags;    // 0 none, 0x11 range zoom, 0x80 move; bit 0x01: no band on screen
extern int32_t g_ProfileEditFlags;    // 0 off, 0x801 station edit
extern RECT g_ProfileDlgRect;         // screen rectangle kept between openings; right 0: none yet

constexpr int32_t PROFILE_TOOL_ZOOM = 0x11;
constexpr int32_t PROFILE_TOOL_MOVE = 0x80;
constexpr int32_t PROFILE_EDIT_ON = 0x801;
constexpr double PROFILE_PICK_PIXELS = 15.0;
constexpr double PROFILE_MATCH = 0.001;    // chainages this near belong to one station

// ---- Computations on the stations ------------------------------------------------------

// Every station's height flag cleared, then each section station's centre
// height given to the station of the same number when their chainages agree
// within PROFILE_MATCH, else to the first station that agrees (flag 1). A
// section without ground at its centre (OdnCentreHasGround) gives none.
void TakeSectionHeightsIntoStations();

// Chainage and height ranges the window fits at 1x zoom: the stations' chainage
// range and the heights of station 1 and of every flagged station; 50 by 50
// when both spans are below 0.001 or there are fewer than two stations.
struct stProfileExtents {
    double first = 0.0, last = 50.0;
    double minHeight = 0.0, maxHeight = 50.0;
    double chainageSpan = 0.0, heightSpan = 0.0;
};
stProfileExtents CalcProfileExtents();

// Pixels per metre for a w x h rectangle showing spans sx by sy at exaggeration v
// and zoom z: both spans fit, the exaggerated heights in 80 % of the height.
double ProfilePixelsPerMetre(int w, int h, double sx, double sy, double v, double z);

// The flagged station nearest (c, h) in metres within limit; the lowest number
// wins a tie; 0 none.
int32_t PickProfileStation(double c, double h, double limit);

// The station an arrow of the station edit moves to from current (delta: the
// up-down's change): current - delta within 1..station count, then on in that
// direction to the first flagged station; current when the first or last
// station is reached without one.
int32_t StepProfileStation(int32_t current, int delta);

// Station n's ground height set to height (ignored outside -100000..100000):
// the station, the first section station and the first point of the
// longitudinal line within PROFILE_MATCH in chainage take it. False when ignored.
bool ApplyProfileStationHeight(int32_t n, double height);

// ---- Window ---------------------------------------------------------------------------

class CVorikDlg : public CSectionWindowBase {
public:
    static constexpr UINT IDD = 2043;
    explicit CVorikDlg(CWnd* parent = nullptr);
    ~CVorikDlg() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    void OnOK() override { DestroyWindow(); }
    void OnCancel() override { DestroyWindow(); }

    void DrawPicture(HDC dc) override;
    void SetDrawingSize(int w, int h);

    CNumSpinEdit m_ExaggerationEdit;   // 1336
    CIconButton m_ColorButton, m_FitButton, m_ZoomButton;

protected:
    void AfterKeyPan() override
    {
        ComputeScale();
        RedrawArea();
    }
    void OnSize(UINT type, int cx, int cy);
    void OnMove(int x, int y);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message);
    void OnZoomTool();
    void OnMoveTool();
    void OnEditMode();
    void OnColors();
    void OnGridDone();
    void OnExaggerationDone();
    DECLARE_MESSAGE_MAP()

private:
    void Layout();
    void ComputeScale();
    void RedrawArea();
    void StoreRect();
    void EditStation(int32_t station);

    CPoint m_Last, m_Anchor;
    bool m_Ready = false;
    POINT m_Marker{};
    stProfileExtents m_Extents;
};

// The station edit (dialog 2044) of the station current in the profile window.
class CVorikEDIT : public CDialogEx {
public:
    static constexpr UINT IDD = 2044;
    CVorikEDIT(int32_t station, CWnd* parent);
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override;
    void OnCancel() override;

protected:
    void OnHeightDone();
    void OnStationStep(NMHDR* hdr, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void Fill();
    void Apply();
    // Writes v into the station and shows it, as a typed height does.
    void SetHeight(double v);

    int32_t m_Station;
    int m_Changed = 0;             // 1 after Enter, OK or Cancel; -1 after Escape
    double m_HeightAtShowing = 0.0;
};
