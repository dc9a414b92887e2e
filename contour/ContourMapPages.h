#pragma once
// The three pages of the colour map that take the place of its stripe area in
// the other schemes: gradient colours, light direction and the inclined
// reference plane (dialog 2069), surface-kind colours and light direction
// (2070), slope-class colours, maximum slope and two-colour display (2071).
// Every value goes straight into g_ElevColorParams.

#include "platform/afx/Afx.h"
#include "ui/ColorSwatches.h"
#include "ui/DlgNumbers.h"

#include <cstdint>

// What the pages share: Enter moves on like Tab, Escape does nothing, the page
// deletes itself with its window, and colour swatches that open the chooser.
class CColorMapPage : public CDialogEx {
public:
    using CDialogEx::CDialogEx;
    BOOL PreTranslateMessage(MSG* msg) override;
    void PostNcDestroy() override { delete this; }
    void OnOK() override {}
    void OnCancel() override {}
    // Creates the page as a child of parent over rect (parent's client coordinates).
    bool CreateOver(CWnd* parent, const CRect& rect);

protected:
    // Colour of swatch i, 0xRRGGBB; null for no swatch.
    virtual uint32_t* SwatchColor(int i) = 0;
    // After a new colour was stored.
    virtual void ColorChanged() = 0;
    // The page's light dial: painted and clicked; false when the page has none.
    void PaintSwatches(CDC* dc);
    void PaintLightDial(CDC* dc);
    bool ClickLightDial(CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    virtual void LightChanged() {}
    DECLARE_MESSAGE_MAP()

    CSwatchSet m_Swatches;
    CSwatchSet m_Dial;        // the light dial, when the page has one
    int m_DialRadius = 0;     // pixels, set at each paint
    CShownNumbers m_Shown;    // the page's values as last shown
};

// Gradient colours, light direction and the inclined reference plane.
class CPage51 : public CColorMapPage {
public:
    static constexpr UINT IDD = 2069;
    CPage51() : CColorMapPage(IDD) {}
    BOOL OnInitDialog() override;
    // The six plane edits rewritten from the record.
    void ShowPlaneValues();
    // The plane edits and the target switch follow the reference: enabled for
    // the inclined plane; disabling also clears the target switch.
    void EnablePlanePage(bool inclined);

    uint8_t m_MouseTarget = 0;   // マウス 目標点 ON: a click in the view sets the plane towards it

protected:
    uint32_t* SwatchColor(int i) override;
    void ColorChanged() override;
    void LightChanged() override;
    void OnPaint();
    void OnPlaneEdited(UINT id);
    void OnMouseTarget();
    DECLARE_MESSAGE_MAP()
};

// Surface-kind colours and light direction.
class CPage52 : public CColorMapPage {
public:
    static constexpr UINT IDD = 2070;
    CPage52() : CColorMapPage(IDD) {}
    BOOL OnInitDialog() override;

protected:
    uint32_t* SwatchColor(int i) override;
    void ColorChanged() override;
    void LightChanged() override;
    void OnPaint();
    DECLARE_MESSAGE_MAP()
};

// Slope-class colours, maximum slope, two-colour display and the slope-line
// values (kept hidden).
class CPage53 : public CColorMapPage {
public:
    static constexpr UINT IDD = 2071;
    CPage53() : CColorMapPage(IDD) {}
    BOOL OnInitDialog() override;

protected:
    uint32_t* SwatchColor(int i) override;
    void ColorChanged() override;
    void OnPaint();
    void OnMaxSlopeEdited();
    void OnTwoColor();
    void OnSlopeLines();
    void OnSteepEdited();
    void OnGentleEdited();
    DECLARE_MESSAGE_MAP()
};
