#pragma once
// The choice of a plane rectangular zone (dialog 2102 系指定): the 19 zones of
// Japan with the origin of the chosen one and the area it covers, and, when
// the caller asks, the datum of the source data and whether to convert it.
//
// The caller sets the fields, runs the dialog and reads them after IDOK:
//   m_Zone         1..19 chosen (list index + 1); any other value selects none
//                  and comes back unchanged when the user chose none;
//   m_SourceDatum  0 Tokyo datum ("日本測地系"), 1 world ("世界測地系"): the radio
//                  checked at opening;
//   m_Convert      non-zero shows the datum group with "測地系を変換する"
//                  (checked when above 0); 0 hides it; comes back 0 or 1;
//   m_ChosenDatum  -1 (the constructor's) none; 0 or 1 shows the two datum
//                  radios without the convert check; comes back as the radio
//                  checked, shown or hidden.
// The close box ends with IDCANCEL and changes nothing the caller reads.

#include "platform/afx/Afx.h"

#include <cstdint>

class CSet_19 : public CDialogEx {
public:
    static constexpr UINT IDD = 2102;
    explicit CSet_19(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

    int32_t m_Zone = 0;
    int32_t m_SourceDatum = 0;
    int32_t m_Convert = 0;
    int32_t m_ChosenDatum = -1;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnZoneChange();
    void OnTokyoDatum();
    void OnWorldDatum();
    void OnConvert();
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    DECLARE_MESSAGE_MAP()

private:
    void ShowZone(int32_t zone);
    CBrush m_WhiteBrush;
    CComboBox m_ZoneList;   // 1200
};

// Texts of zone 1..19 as the dialog shows them: the origin latitude and
// longitude ("原点緯度", "原点経度") and the area the zone covers (CR LF first;
// further parts after TAB, CR LF, CR LF). Empty for other numbers.
const char* ZoneOriginLatitudeText(int32_t zone);
const char* ZoneOriginLongitudeText(int32_t zone);
CString ZoneAreaText(int32_t zone);
