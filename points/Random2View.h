#pragma once
// The modal dialog "２点間情報" (dialog 2083) of the two-point tool: both picked
// points (X, Y, elevation, name) and what lies between them: plan distance,
// slope distance, height difference, gradient and azimuth (d.mmss). The start
// point is g_PickPointA, the end point g_PickPointB (the copies
// g_TraceRefPoint1 and 2 when the picks name no point). It is placed beside
// the two points so that it covers neither. Closing it forgets the picks and
// both pick lists; it always ends with 0.
//
// HighlightPointRange marks the run of points the tool picked.

#include "ui/InfoListCtrl.h"

#include <cstdint>

constexpr int DLG_TWO_POINT_INFO = 2083;
constexpr int TWO_POINT_GAP = 32;            // pixels between the dialog and the nearer point

struct stRndPoint;

class CRandom2_view : public CDialogEx {
public:
    explicit CRandom2_view(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    CInfoListCtrl m_Results;   // 1545: label, value, unit
    CInfoListCtrl m_Start;     // 1546
    CInfoListCtrl m_End;       // 1547

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override { Close(); }
    void OnCancel() override { Close(); }
    void OnOkButton() { Close(); }
    DECLARE_MESSAGE_MAP()

private:
    void Close();
    void Place(const stRndPoint& a, const stRndPoint& b);
};

// The values the dialog shows, each as its text ("12.345"; the gradient and
// the azimuth of two points less than 1 cm apart in plan are "---": they have
// no direction; the slope distance, the height difference and the gradient
// are "---" where a point has no height).
struct stTwoPointValues {
    double plan, slope, dz, gradient, azimuthDms;
    bool gradientDefined, azimuthDefined;
    bool heightsDefined;      // both points have a height
};
stTwoPointValues CalcTwoPointValues(const stRndPoint& a, const stRndPoint& b);
// The row label and value of a result text made from a string-table format:
// the label is the part before the full-width "（" (full-width blanks made
// plain), the value the part from it with brackets and blanks tidied and
// "m" and "%" removed ("平面距離（12.345）m" gives "平面距離" and "12.345").
void SplitResultText(const char* text, CString* label, CString* value);

// Draws a dot (an ellipse of 3 x 3 pixels) on every random point whose index
// lies between range[0] and range[1] (either order) onto view's window with
// object selected, writing each point's clip code. Nothing when an index is 0
// or less, past the points, or without the view.
void HighlightPointRange(CWnd* view, HGDIOBJ object, const int32_t* range);
