#pragma once
// The batch point edit (2087 "ランダム点一括編集"): which properties of the
// marked points change (elevation set or raised, validity set or inverted,
// name, plot labels) and their new values, kept for the next run; "編集"
// applies them with ApplyBatchEdit. The dialog also writes the points no TIN
// line uses to a random-point file. Delete or Insert held while it opens
// makes the points unused or valid at once, without a usable dialog.

#include "platform/afx/Afx.h"
#include "platform/afx/AfxCmn.h"
#include "ui/ColorNameEdit.h"
#include "ui/NumSpinEdit.h"
#include "ui/OwnerDrawButtons.h"

#include <cstdint>
#include <vector>

constexpr int16_t BATCH_VALID = 0;       // g_BatchEditValid: make valid
constexpr int16_t BATCH_INVALID = 1;     //                   make unused
constexpr int16_t BATCH_INVERT = 3;      //                   swap
constexpr int32_t BATCH_POS_NONE = INT32_MIN;

extern int32_t g_BatchEditZOn;           // change the elevation
extern int32_t g_BatchEditZMode;         // 0 set g_BatchEditZ, 1 add g_BatchEditDZ
extern double g_BatchEditZ;
extern double g_BatchEditDZ;
extern int32_t g_BatchEditValidOn;       // change validity as g_BatchEditValid says
extern int16_t g_BatchEditValid;
extern int32_t g_BatchEditNameOn;        // the name becomes g_NewPointName
extern int32_t g_BatchEditPlotOn;        // the plot labels become g_NewPointFlag3
extern int32_t g_BatchEditPos[2];        // last screen position of the dialog; BATCH_POS_NONE: none

// The current choices applied to the marked points (state bit 0x02 or 0x10)
// among points 1 .. min(g_RndCount, limit): elevation, validity (an outline
// point always ends valid), name and plot labels. A point without a height is
// neither raised nor made valid unless a height is set for it; a message tells
// how many were kept so. g_DataModified -1 when a point changed.
void ApplyBatchEdit(int32_t limit);

// Asks for a file name and writes the points that no TIN line starts or ends
// at in the random-point text format: five lines of asterisks, then per point
// "%s%14.4f  %14.4f  %10.3f  %1d  %1d  %1d" with the name in 10 columns. With
// no such point "該当する点がありませんでした。" and no file.
void WriteTinUnusedPoints();

class CRandom_Box : public CDialogEx {
public:
    explicit CRandom_Box(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;

    CSXButton m_Apply;
    CSXButton m_Stop;
    CNumSpinEdit m_Z;
    CNumSpinEdit m_DZ;
    CKEZColorNameEdit m_Name;

protected:
    void OnApply() { EndDialog(IDOK); }
    void OnStop() { EndDialog(0); }
    void OnZCheck();
    void OnValidCheck();
    void OnNameCheck();
    void OnPlotCheck();
    void OnSetZ();
    void OnAddDZ();
    void OnValidRadio(UINT id);
    void OnPlotRadio(UINT id);
    void OnZKillFocus();
    void OnDZKillFocus();
    void OnZChange();
    void OnDZChange();
    void OnNameKillFocus();
    void OnUnusedPoints() { WriteTinUnusedPoints(); }
    void OnWindowPosChanged(WINDOWPOS* pos);
    DECLARE_MESSAGE_MAP()

private:
    void EnableGroups();
    void ApplyShortcut(int16_t valid);

    CToolTipCtrl m_Tips;
};
