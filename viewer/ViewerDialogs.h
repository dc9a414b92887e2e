#pragma once
// The viewer's coordinate-input reference dialog (157), shown before the mouse
// input of the alignment and section inputs, and the two-point section: its
// options dialog (174) and what follows it (the section, its file, the sibling
// section program).

#include "platform/afx/Afx.h"

#include <cstdint>

constexpr int IDC_COORD_FREE = 1633;
constexpr int IDC_COORD_DXF_VERTEX = 1636;
constexpr int IDC_COORD_DXF_LINE = 1637;
constexpr int IDC_COORD_DXF_INTERSECTION = 1638;
constexpr int IDC_COORD_RANDOM_POINT = 1639;

constexpr int IDC_TWO_POINT_TIN = 1190;
constexpr int IDC_TWO_POINT_CONTOURS = 1191;
constexpr int IDC_TWO_POINT_NO_FILE = 1192;
constexpr int IDC_TWO_POINT_CROSS_FILE = 1193;
constexpr int IDC_TWO_POINT_LONG_FILE = 1194;

// Dialog 157: g_SnapMode follows the radio buttons as soon as one is clicked;
// choices without their data (drawing vertices, random points) are disabled
// and fall back to "しない". "開始" closes it.
class CCoordInputParamDlg : public CDialogEx {
public:
    enum { IDD = 157 };
    explicit CCoordInputParamDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

protected:
    void OnSnap(UINT id);
    DECLARE_MESSAGE_MAP()
};

// Dialog 174 "２点間縦横断計算": method 1 TIN or 2 contours, save format 0 none,
// 1 cross section or 2 longitudinal section. "開始" ends it with OK.
class CTwoPointSectionDlg : public CDialogEx {
public:
    enum { IDD = 174 };
    explicit CTwoPointSectionDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

    int32_t m_Method = 1;
    int32_t m_SaveFormat = 0;
};


// With both ends of the two-point section picked (g_LineEnds): dialog 174, the
// section by the chosen method, and with a save format the save dialog, the
// file and the sibling program of the format (its window brought forward when
// it runs). startName and endName name the picked points (may be null). True
// when a section was computed.
bool RunTwoPointSection(const char* startName = nullptr, const char* endName = nullptr);
