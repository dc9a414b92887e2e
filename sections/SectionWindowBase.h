#pragma once
// What the section windows (cross section, profile, quick section, section
// shift) share: the picture's view, navigation, grid, exaggeration and fonts;
// the keys (Enter ends a field's input, Escape as the window chooses, the
// arrows pan the picture, left and right only while no text field takes them);
// and the paint frame (a paint and an immediate repaint both draw the picture
// through DrawPicture). Each window keeps its picture, mouse and buttons.

#include "platform/afx/Afx.h"
#include "sections/SectionCanvas.h"

#include <cstdint>

class CSectionWindowBase : public CDialogEx {
public:
    static constexpr int GRID_FIELD_ID = 1332;   // the grid interval field, in every section window

    // grid: the start grid interval; sectionFieldId: a second field that keeps
    // left and right for its caret (0: none). Escape leaves the field being
    // typed in without taking it (as a click elsewhere does), then closes the
    // window as its close box does.
    CSectionWindowBase(UINT idd, CWnd* parent, double grid, int sectionFieldId = 0);
    BOOL PreTranslateMessage(MSG* msg) override;

    // Draws the picture into dc at the drawing rectangle (what a paint blits).
    virtual void DrawPicture(HDC dc) = 0;
    // The picture drawn and blitted at once.
    void RepaintNow();

    const stSectionView& View() const { return m_View; }
    const stSectionNavigation& Navigation() const { return m_Nav; }
    double GridInterval() const { return m_Grid; }
    double Exaggeration() const { return m_Exaggeration; }

    CToolTipCtrl m_Tips;   // the view buttons' tips

protected:
    // Colour i of the section windows' colour set.
    static COLORREF Color(int i);
    void OnPaint();
    // After an arrow key panned the picture: bring the picture up to date.
    virtual void AfterKeyPan() = 0;
    // The view buttons every window has: 全体 (pan and zoom back to the fitted
    // picture) and zoom out by one step.
    void OnFit();
    void OnZoomOut();
    // The axis labels at the grid interval in the window's colours and fonts.
    void DrawAxisLabels(HDC dc) const;
    DECLARE_MESSAGE_MAP()

    CSectionFonts m_Fonts;
    RECT m_Draw{};
    int m_LabelDecimals = 0;
    bool m_Enter = false;   // the last key was Enter: a field's input ends without its other effects
    stSectionNavigation m_Nav;
    stSectionView m_View;
    double m_Grid;
    double m_Exaggeration = 1.0;

private:
    int m_SectionFieldId;
};
