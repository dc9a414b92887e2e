#pragma once
// The small floating legends of the elevation colouring: the stripe legend
// (dialog 2109 縞段彩色) with the band colours and their elevation limits (heights
// over the plane against an inclined one, as the colour settings show them), and
// the slope legend (dialog 2105 傾斜色) with the slope-class colours and their
// upper angles. Both read the colouring record when they paint and do not
// follow later changes by themselves; each exists at most once.
//
// The slope legend opens folded below its check box "DXF出力"; ticking it
// unfolds the panel that writes the TIN's triangles of an angle range to a DXF
// file (angles, layer, colour and the output button).

#include "platform/afx/Afx.h"
#include "ui/ColorSwatches.h"

#include <cstdint>

class CStripeDisp : public CDialogEx {
public:
    static constexpr UINT IDD = 2109;
    // Sets g_StripeDisp and creates the modeless window.
    explicit CStripeDisp(CWnd* parent);
    ~CStripeDisp() override;
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    void OnCancel() override { DestroyWindow(); }

    CSwatchSet m_Bands;       // stripe entries 1-20, then the water entry (not in the dialog)
    CSwatchSet m_Outside;     // above, below the range

protected:
    void OnPaint();
    void OnClose() { DestroyWindow(); }
    DECLARE_MESSAGE_MAP()
};

class CSlopeDisp : public CDialogEx {
public:
    static constexpr UINT IDD = 2105;
    // Sets g_SlopeDisp and creates the modeless window.
    explicit CSlopeDisp(CWnd* parent);
    ~CSlopeDisp() override;
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    void OnCancel() override { DestroyWindow(); }

    double m_MinAngle = 0.0, m_MaxAngle = 0.0;   // degrees, the export's range
    int32_t m_Layer = 0, m_Color = 0;            // DXF layer and colour numbers

protected:
    void OnPaint();
    void OnClose() { DestroyWindow(); }
    void OnFold();
    void OnMinEdited() { ReadAngle(1408, &m_MinAngle); }
    void OnMaxEdited() { ReadAngle(1407, &m_MaxAngle); }
    void OnLayerEdited() { ReadNumber(1386, &m_Layer); }
    void OnColorEdited() { ReadNumber(1356, &m_Color); }
    void OnExport();
    DECLARE_MESSAGE_MAP()

private:
    void FoldBelow(int id);
    void ReadAngle(int id, double* angle);
    void ReadNumber(int id, int32_t* number);
};

extern CStripeDisp* g_StripeDisp;
extern CSlopeDisp* g_SlopeDisp;

// The legend of the current scheme, each unless already open: the stripe
// legend for the stripe scheme, the slope legend for the slope scheme drawn in
// classes (not two colours). topmost keeps the new legends over other windows.
void OpenElevColorLegends(CWnd* parent, bool topmost = false);
// Closes both legends when open.
void CloseElevColorLegends();
