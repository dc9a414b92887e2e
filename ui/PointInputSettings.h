#pragma once
// What every new random point gets and how a click of the point tools makes
// one: process-wide settings, 0 at program start, kept until the program ends
// and never written to a file. Two windows edit them: the point-input
// settings window (CRandomPara, points/RandomPara.h) and the small one of the
// two-point input (CSmallRndParaDlg, ui/SmallRndParaDlg.h). Both derive from
// CPointNameSnapDlg, the one implementation of their shared name field and
// DXF snap radios.

#include "app/DataStore.h"
#include "ui/ColorNameEdit.h"

#include <cstdint>

extern char g_NewPointName[RND_NAME_BYTES];   // at most 8 bytes of text, then zeros
extern double g_NewPointZ;                    // elevation of new points with POINT_INPUT_GIVEN_Z
extern int16_t g_NewPointFlag1;               // first file flag: 0 valid, 1 unused (no TIN)
extern int16_t g_NewPointFlag3;               // plot labels: 0 none, 1 name, 2 elevation, 3 both
extern int32_t g_PointInputMethod;            // POINT_INPUT_*
extern int32_t g_DxfSnapMode;                 // DXF_SNAP_*: where a click lands on the background DXF

constexpr int32_t POINT_INPUT_GIVEN_Z = 0;    // continuous, elevation g_NewPointZ
constexpr int32_t POINT_INPUT_ONE_BY_ONE = 1; // each click opens the point edit dialog
constexpr int32_t POINT_INPUT_TIN_Z = 2;      // continuous, elevation from the TIN

constexpr int32_t DXF_SNAP_NONE = 0;
constexpr int32_t DXF_SNAP_END_POINT = 1;
constexpr int32_t DXF_SNAP_ON_LINE = 2;
constexpr int32_t DXF_SNAP_INTERSECTION = 3;

constexpr int IDC_NEW_POINT_NAME = 1437;
constexpr int IDC_SNAP_NONE = 1308, IDC_SNAP_END_POINT = 1310, IDC_SNAP_ON_LINE = 1306, IDC_SNAP_INTERSECTION = 1305;

// The validity and plot-label radios of the point dialogs (new-point settings
// and the point edit): first file flag 0 / 1, third file flag 0..3.
constexpr int IDC_POINT_VALID = 1274, IDC_POINT_INVALID = 1273;
constexpr int IDC_PLOT_NONE = 1625, IDC_PLOT_NAME = 1624, IDC_PLOT_ELEVATION = 1622, IDC_PLOT_BOTH = 1620;
// Checks "無効" for a first flag other than 0, else "有効"; the plot radio of a
// third flag 1..3, "なし" for any other value.
void CheckPointFlagRadios(CWnd* dialog, int16_t flag1, int16_t flag3);
// The third file flag a plot radio stands for; -1 for another control.
int16_t PlotLabelsOfRadio(UINT id);

// Stores text as the new-point name: its first 8 bytes, never half of a
// double-byte character, the rest of the field zero.
void SetNewPointName(const char* text);

class CPointNameSnapDlg : public CDialogEx {
public:
    using CDialogEx::CDialogEx;
    CKEZColorNameEdit m_NameEdit;    // 1437

protected:
    void DoDataExchange(CDataExchange* dx) override;
    // Shows g_NewPointName; without background DXF data (g_DxfVertexCount 0 or
    // less) sets g_DxfSnapMode to 0 and greys the four radios, else enables
    // them; checks the radio of g_DxfSnapMode, a value out of range becoming 0.
    void ShowNameAndSnap();
    // Leaving the name field: the name is stored and shown as stored.
    void OnNameKillFocus();
    void OnSnapNone() { g_DxfSnapMode = DXF_SNAP_NONE; }
    void OnSnapEndPoint() { g_DxfSnapMode = DXF_SNAP_END_POINT; }
    void OnSnapOnLine() { g_DxfSnapMode = DXF_SNAP_ON_LINE; }
    void OnSnapIntersection() { g_DxfSnapMode = DXF_SNAP_INTERSECTION; }
    DECLARE_MESSAGE_MAP()
};
