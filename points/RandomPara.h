#pragma once
// The point-input settings window "ランダム点入力設定" (dialog 2088): beside the
// main view while a point-adding tool runs, each control writes its setting of
// ui/PointInputSettings.h at once (validity, plot labels, name or colour,
// elevation, input method, DXF snap). One window at a time, g_RandomParaDlg
// while it exists; the object deletes itself when its window goes. The tools
// make it (new CRandomPara, then ShowWindow(SW_SHOW)) or show the one there.

#include "ui/NumSpinEdit.h"
#include "ui/PointInputSettings.h"

constexpr int DLG_RANDOM_PARA = 2088;
// Half the largest double: the elevation is in effect unbounded.
constexpr double NEW_POINT_Z_LIMIT = 8.988465674311579e307;
// A new elevation at least this far from the old one forgets the chain being entered.
constexpr double NEW_POINT_Z_CHANGE = 0.001;

class CRandomPara : public CPointNameSnapDlg {
public:
    CRandomPara();
    ~CRandomPara() override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    CNumSpinEdit m_ElevationEdit;   // 1367

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void PostNcDestroy() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnValid() { g_NewPointFlag1 = 0; }
    void OnInvalid() { g_NewPointFlag1 = 1; }
    void OnPlot(UINT id);
    void OnMethodGivenZ();
    void OnMethodOneByOne();
    void OnMethodTinZ();
    void OnElevationKillFocus();
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnCloseButton() { DestroyWindow(); }
    void OnClose() { DestroyWindow(); }
    DECLARE_MESSAGE_MAP()

private:
    // The edit's value, limited, into g_NewPointZ; a change of 0.001 or more
    // forgets the point chain.
    void TakeElevation();
};

extern CRandomPara* g_RandomParaDlg;

// Makes the input controls of the open window editable again (the method's
// radio 1722 and the DXF radios stay as they are).
void EnableRandomParaControls();
