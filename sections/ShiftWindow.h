#pragma once
// The cross-section shift window (dialog 2066 横断シフト): one computed cross
// section at a time with the line derived from it a shift distance below the
// ground (never below the DL height), computed parallel (計算) or by lowering
// the points (計算2) for all stations, saved as a section file pair or exported
// as random points. It reads the cross sections and never changes them.

#include "platform/afx/Afx.h"
#include "sections/SectionWindowBase.h"
#include "ui/NumSpinEdit.h"

#include <cstdint>

class CODN_SFT : public CSectionWindowBase {
public:
    static constexpr UINT IDD = 2066;
    explicit CODN_SFT(CWnd* parent = nullptr);
    ~CODN_SFT() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    void OnOK() override {}
    void OnCancel() override { DestroyWindow(); }

    void DrawPicture(HDC dc) override;
    // Steps the shown station by -delta (an up-down's sense): below 1 nothing,
    // above the shown count the last.
    void StepSection(int delta);

    double ShiftDistance() const { return m_Shift; }
    double Datum() const { return m_Datum; }

    CNumSpinEdit m_ExaggerationEdit;   // 1314

protected:
    void AfterKeyPan() override { RedrawArea(); }
    void OnSize(UINT type, int cx, int cy);
    void OnMove(int x, int y);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnRButtonDblClk(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message);
    void OnPrevious();
    void OnNext();
    void OnZoomTool();
    void OnMoveTool();
    void OnColors();
    void OnRelease();
    void OnGridDone();
    void OnSectionDone();
    void OnSectionStep(NMHDR* hdr, LRESULT* result);
    void OnExaggerationDone();
    void OnShiftDone();
    void OnDatumDone();
    void OnCalcParallel();
    void OnCalcDown();
    void OnSave();
    void OnExportRandom();
    DECLARE_MESSAGE_MAP()

private:
    void Layout();
    void ComputeView(double referenceHeight);
    void RedrawArea() { InvalidateRect(&m_Draw, FALSE); }
    void TakeValue(int id, double* value);
    int32_t FindNearestShiftPoint(int radius, POINT p);
    void WriteReadout(POINT p, bool rubber);

    CPoint m_Last, m_Down;
    POINT m_SelPos{};
    bool m_Placed = false;
    bool m_ShowNext = false, m_ShowPrevious = false;
    bool m_Rubber = false;
    double m_Shift = 1.0;
    double m_Datum = 0.0;
};

// Before the sections give way (the program's end, another data set or
// alignment set): the question about shifted sections computed and not saved,
// the window open or not. Yes saves the pair under a name asked for, No lets
// them go. False when cancelled or a save was not made: nothing may go.
bool ShiftSectionsMayGo();
