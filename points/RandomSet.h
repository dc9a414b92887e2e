#pragma once
// The modal point edit dialog "ランダム点編集" (dialog 2086): one random point's
// elevation, name, X, Y, validity and plot labels, or its latitude and
// longitude in degrees, minutes and seconds in a zone of the plane rectangular
// coordinate system. The caller stages the point in g_EditPoint and names its
// index in g_PickPointA (g_RndCount + 1 for a new point it has written behind
// the last one). Every field is taken when it is left. "登録" (or Shift+S)
// writes the staged record into the array (appending a new point), "複写"
// makes a new point at the staged position from the stored record, "中止"
// drops the edit. Whatever way it closes, the end mark follows the last point
// and the picks are cleared.
//
// Results: IDOK registered, RANDOM_SET_COPIED copied, IDCANCEL otherwise.

#include "app/Geodesy.h"
#include "ui/ColorNameEdit.h"
#include "ui/DlgNumbers.h"

#include <cstdint>

constexpr int DLG_RANDOM_SET = 2086;
constexpr int RANDOM_SET_COPIED = 3;
constexpr int32_t RANDOM_SET_COPY_MIN_FREE = 200;   // fewer free records: the copy grows the array

class CRandomSet : public CDialogEx {
public:
    explicit CRandomSet(CWnd* parent = nullptr);
    ~CRandomSet() override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    CKEZColorNameEdit m_NameEdit;   // 1333
    stEllipsoid m_Ellipsoid{};
    CShownNumbers m_Shown;   // X, Y, the elevation and the angles as last shown

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override {}
    void OnCancel() override;
    void OnElevationKillFocus();
    void OnNameKillFocus();
    void OnXKillFocus() { TakeCoordinate(true); }
    void OnYKillFocus() { TakeCoordinate(false); }
    void OnZoneKillFocus();
    void OnLatitudeDegreesKillFocus() { TakeAngleField(true, 0); }
    void OnLatitudeMinutesKillFocus() { TakeAngleField(true, 1); }
    void OnLatitudeSecondsKillFocus() { TakeAngleField(true, 2); }
    void OnLongitudeDegreesKillFocus() { TakeAngleField(false, 0); }
    void OnLongitudeMinutesKillFocus() { TakeAngleField(false, 1); }
    void OnLongitudeSecondsKillFocus() { TakeAngleField(false, 2); }
    void OnValid();
    void OnInvalid();
    void OnPlot(UINT id);
    void OnRegister();
    void OnCopy();
    void OnRButtonUp(UINT flags, CPoint point);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void TakeCoordinate(bool x);
    void TakeAngleField(bool latitude, int part);
    // Latitude and longitude of X, Y of g_EditPoint in the zone (all six fields
    // empty without a zone).
    void ShowLatLong();
    void ShowAngle(bool latitude, double degrees);
};

extern CRandomSet* g_RandomSetDlg;
extern int32_t g_RandomSetChanged;   // -1 once the elevation, name, X or Y was left after editing

