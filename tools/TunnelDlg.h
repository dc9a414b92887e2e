#pragma once
// The tunnel window (トンネル展開): chooses the axis (two base points among the
// random points, or a chain of coordinates clicked in the view or read from a
// route file), the development width, the height difference and the flip, and
// runs the developments of tools/TunnelDevelop.h, their restore, the duplicate
// invalidation and the TIN's double-siding. Modeless, one at a time
// (g_TunnelDlg); mode 52 brings it the view's clicks and keys and draws the
// axis.

#include "platform/afx/Afx.h"
#include "tools/TunnelDevelop.h"
#include "ui/NumSpinEdit.h"

#include <cstdint>
#include <vector>

constexpr int32_t EDIT_OP_TUNNEL_AXIS = 4;   // g_EditOp while a base point or coordinate is registered

enum TunnelMethod : int32_t { TUNNEL_TWO_POINTS = 0, TUNNEL_CONTINUOUS = 1 };

class CTunnelDlg : public CDialogEx {
public:
    enum { IDD = 2115 };
    CTunnelDlg();
    ~CTunnelDlg() override;

    // Mode 52's button-up by the method: a base point, or an axis coordinate
    // added, inserted or removed. Non-zero when something changed.
    int ModeClick(UINT flags, CPoint point);
    // Two-point method: the random point near the click becomes the base point
    // being registered; its index, or 0.
    int PickBasePoint(UINT flags, CPoint point);
    // Continuous method: removes the drawn coordinate under the click, or adds
    // the clicked place where it continues the chain; -1 when the chain
    // changed, else 0.
    int PickAxisPoint(UINT flags, CPoint point);
    // Delete and Backspace: the last coordinate, else the last base point, goes;
    // 1 when one went.
    int ModeKey(UINT key);
    // The texts of the window from its state.
    void UpdateAxisInfo();
    // Mode 52's overlay: base points, axis chain and, in 3D, the guide.
    void DrawAxis(CDC* dc);

    int32_t Method() const { return m_Method; }
    int32_t Registration() const { return m_Registration; }
    int32_t BasePoint(int which) const { return which == 1 ? m_Base1 : m_Base2; }
    const std::vector<stTunnelAxisEntry>& Axis() const { return m_Axis; }
    double Width() const { return m_Width; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void PostNcDestroy() override;
    void OnOK() override;
    void OnCancel() override;
    void OnClose();
    void OnPaint();
    void OnActivate(UINT state, CWnd* other, BOOL minimized);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnTwoPointMethod();
    void OnContinuousMethod();
    void OnRegister1();
    void OnRegister2();
    void OnRouteImport();
    void OnCylinder();
    void OnSphere();
    void OnRestore();
    void OnDupRun();
    void OnDupRelease();
    void OnDoubleSide();
    void OnFlip();
    void OnDupRule(UINT id);
    void OnEditLeft(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    void Develop(int kind);
    void Restore();
    void Status(const char* text);
    void ShowHeightDiff(bool show);
    void EnableItem(int id, bool enable);
    void ClearRegistration();
    void Register(int which);
    int RemoveLast();
    double SettleElevation(double X, double Y, double z) const;
    static void Progress(int32_t done, int32_t total, void* context);

    CNumSpinEdit m_WidthEdit;
    double m_Width = TUNNEL_DEFAULT_WIDTH;
    double m_HeightDiff = 5.0;
    bool m_Flip = false;
    int32_t m_Method = TUNNEL_CONTINUOUS;
    int32_t m_Base1 = 0, m_Base2 = 0;
    int32_t m_Registration = 0;
    int32_t m_LastPicked = 0;
    int32_t m_DupKeep = 0;   // 0 the highest, 1 the lowest
    double m_DupDistance = 0.001;
    std::vector<stTunnelAxisEntry> m_Axis;   // the used entries, from index 0
    uint32_t m_LastProgress = 0;
};

// Mode 52's pieces; nothing while the window is gone.
int TunnelModeClick(UINT flags, CPoint point);
int TunnelModeKey(UINT key);
void DrawTunnelAxis(CDC* dc);
