#pragma once
// Slice volumes: between the start and the end row of the slice level table,
// the signed plan area of every level from its valid contours, the mean area
// and the volume of each layer by the average-end-area rule, the cumulative
// and remaining volume and the capacity above the low water level (LWL); the
// settings dialog 1999 and the volume list 2000 with its clipboard table and
// text file, in the earth format (土量形式) or the storage format (貯水量形式).

#include "platform/afx/Afx.h"
#include "ui/EditListCtrl.h"

#include <cstdint>
#include <vector>

// Computes the volumes of rows g_SliceStartRow .. g_SliceEndRow into the table
// and g_SliceTotalVolume. Per row i (levels L):
//   area(i)   = sum of +area (ground) and -area (storage) of the valid contours
//               within 0.0001 of L(i), rounded to the area decimals;
//   mean(i)   = (sum + area(i - 1)) / 2, layer(i) = mean x |L(i) - L(i - 1)|,
//               both 0 on the start row; rounded to their decimals;
//   cumulative(i) = cumulative(i - 1) + layer (unrounded) rounded, 0 on the start row;
//   remaining(i)  = total - cumulative(i), the total being cumulative(end);
//   above the LWL row W (the last row within 0.001 of g_SliceLwlElev): capacity
//   = cumulative(W) - cumulative(i) for the rows higher than L(W), else 0.
// A start row after the end row changes no row and gives the total 0. 0 when
// done; 1 when there are no levels, no block or no memory (nothing changed).
int32_t CalcSliceVolumes();

// What a slice contour adds to the area of its level: +area for a valid ground
// contour, -area for a valid storage one, nothing for the others.
double CountedSliceArea(int32_t attribute, int32_t quantityUse, double area);

// After a contour at level changed (its area, kind or quantity use): every row
// of the table within 0.0001 of level gets the signed area of the contours now
// at it, as CalcSliceVolumes computes it, and the elevation-area window, when
// open, shows it.
void RecountSliceLevelArea(double level);

// ---- The list's texts ----------------------------------------------------------------------

// The columns after "No": earth: height difference, level, area, mean area,
// layer, cumulative ("累加土量１"), remaining ("累加土量２"); storage: depth,
// level, area, mean area, layer, remaining ("累加貯水量"), capacity above the
// LWL ("有効容量"), cumulative ("累加空容量"). Every value as its absolute value.
struct stSliceVolumeCell {
    double value;
    int32_t decimals;
};
std::vector<stSliceVolumeCell> SliceVolumeRowCells(int32_t row, bool earth);
// Column titles after "No" (string ids).
std::vector<UINT> SliceVolumeColumnTitles(bool earth);
// The clipboard table: heading, unit line and a tab-separated line per row of
// the range, each value in 10 characters.
CString SliceVolumeClipboardText(bool earth);
// The text file: with headings two heading lines, then comma-separated lines,
// each value in 12 characters.
CString SliceVolumeFileText(bool earth, bool headings);

// ---- Command 2248 -----------------------------------------------------------------------------

// The selection forgotten, the modeless windows closed, dialog 1999; after 開始
// the volumes, their total (5636 "数量合計[%.3f]") and the list (opened when none is).
void RunSliceVolumeCommand(CWnd* frame);

// ---- Dialog 1999 "数量計算" ---------------------------------------------------------------------

class CContVolCalc : public CDialogEx {
public:
    explicit CContVolCalc(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

protected:
    void OnSelectRow(UINT id);
    void OnSelectDecimals(UINT id);
    void OnStart();
    void OnOK() override { OnStart(); }   // Enter starts as 開始 does
    void OnStop() { EndDialog(IDCANCEL); }
    DECLARE_MESSAGE_MAP()

private:
    CComboBox* Combo(int id);
    CComboBox m_Combos[8];   // start, end, LWL rows; the five decimals
    // The choices, taken as the range and decimals only by 開始: the volumes held
    // keep the rows and decimals they were computed with when the dialog is left.
    int32_t m_Rows[3] = {};
    double m_Elevations[3] = {};
    int32_t m_Decimals[5] = {};
};

// ---- Dialog 2000 "数量計算一覧" ---------------------------------------------------------------

class CContVolList;
extern CContVolList* g_ContVolListDlg;

class CContVolList : public CDialogEx {
public:
    // Creates the modeless window (owned by parent) and sets g_ContVolListDlg.
    explicit CContVolList(CWnd* parent);
    ~CContVolList() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    void OnCancel() override { DestroyWindow(); }
    void OnOK() override {}

    EditListCtrl m_List;
    int32_t m_Earth = 0;   // 1 土量形式, 0 貯水量形式

protected:
    void OnEarth();
    void OnStorage();
    void OnCopy();
    void OnTextFile();
    void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    void FillList();
    void LayOut(int cx, int cy);
};
