#pragma once
// The modal offset input "オフセット指定" (dialog 2085) of the offset point tool.
// From the picked base point (g_PickPointA) it makes one point at a direction
// angle and a distance, confirmed in the point edit dialog, or a polygon of
// points around it: a circle of divisions or a square of a width with points
// on its sides, optionally a second ring a little larger or smaller with its
// own elevations, all kept or dropped after one question. The elevation of a
// new point: base + difference, base + gradient x distance, a given
// elevation, or the TIN's.
//
// There is one dialog object for the run of the program (its values persist
// between openings): ConstructRandomOffsetDialog gives it. The offset tool
// fills the direction values before DoModal, which always returns IDOK.

#include "platform/afx/Afx.h"
#include "ui/DlgNumbers.h"

#include <cstdint>

constexpr int DLG_RANDOM_OFFSET = 2085;
constexpr int32_t RANDOM_OFFSET_READY = 999;   // m_Initialised after the first opening

// Elevation rules of the new points (m_ZMethod, m_Ring2ZMethod).
constexpr int32_t OFFSET_Z_DIFFERENCE = 0;
constexpr int32_t OFFSET_Z_GRADIENT = 1;
constexpr int32_t OFFSET_Z_GIVEN = 2;
constexpr int32_t OFFSET_Z_TIN = 3;

class CRandomOffset : public CDialogEx {
public:
    CRandomOffset();
    ~CRandomOffset() override;
    // Runs the dialog; a computed single point then opens the point edit dialog.
    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    int32_t m_Initialised = 0;
    int32_t m_Method = 0;            // 0 one point, 1 polygon
    int32_t m_ZMethod = 0;           // OFFSET_Z_*
    double m_Angle = 0.0;            // direction, degrees in d.mmss form, clockwise from +X (north)
    double m_Distance = 0.0;         // metres, one point
    double m_ZValue = 0.0;           // difference (m), gradient (%) or elevation (m)
    int32_t m_Kind = 0;              // 0 circle, 1 square
    double m_Diameter = 0.0;         // circle diameter or square width (m)
    int32_t m_CircleDivisions = 0;
    int32_t m_SideDivisions = 0;     // points inside each side of the square
    int32_t m_Ring2ZMethod = 0;
    double m_Ring2ZValue = 0.0;
    int32_t m_Ring2 = 0;             // 1: make the second ring
    int32_t m_BaseUnused = 0;        // 1: the base point becomes unused
    double m_Move = 0.0;             // size difference of the second ring (m)
    int32_t m_DirectionPoint = 0;    // 0 none
    double m_DirectionGradient = 0.0;   // per cent; NaN: the direction point has no gradient
    double m_DirectionDz = 0.0;         // metres; NaN: the base or the direction point has no height
    char m_Name[12] = {};            // name of the new points (edit 1333), at most 8 bytes

protected:
    void OnOK() override {}
    void OnCancel() override;
    void OnMethod(UINT id);
    void OnZMethod(UINT id);
    void OnKind(UINT id);
    void OnRing2(UINT id);
    void OnRing2ZMethod(UINT id);
    void OnBaseUnused() { m_BaseUnused = m_BaseUnused == 1 ? 0 : 1; }
    void OnTakeElevation();
    void OnTakeDifference();
    void OnTakeGradient();
    void OnEditKillFocus(UINT id);
    void OnCompute();
    void OnRButtonUp(UINT flags, CPoint point);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    // A "← 登録" button: the value and its elevation rule from the direction point.
    void TakeDirectionValue(double v, int32_t method, int radio);
    void ApplyLayout();
    // Every field shown from the values.
    void ShowValues();
    void ComputeOnePoint();
    void ComputePolygon();
    bool m_OpenEditAfter = false;
    CShownNumbers m_Shown;   // the number fields as last shown
};

extern CRandomOffset* g_RandomOffsetDlg;   // while the dialog is open

// The one offset dialog of the program run, made at its first use.
CRandomOffset& ConstructRandomOffsetDialog();
