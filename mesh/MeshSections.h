#pragma once
// Sections along mesh rows or columns: a temporary straight alignment laid along
// one mesh axis, its stations named by mesh column and row, samples of the TIN
// across the plus stations, and the section calculation run over them; with the
// dialog of the choices (2056 "メッシュ縦横断計算") and the frame's command.

#include "mesh/MeshModel.h"
#include "platform/afx/Afx.h"

#include <cstdint>
#include <vector>

struct stRsnStation;

constexpr int32_t MESH_SECTION_FROM_TIN = 1;        // source: the TIN
constexpr int32_t MESH_SECTION_FROM_CONTOURS = 2;   // source: the contours
constexpr int32_t MESH_SECTION_ALONG_W = 0;         // direction 縦: a station per row, sections across L
constexpr int32_t MESH_SECTION_ALONG_L = 1;         // direction 横: a station per column, sections across W

extern int32_t g_MeshSectionDir;   // the last direction chosen (MESH_SECTION_ALONG_)

// The first TIN line whose right triangle holds (x, y), with the plane's height
// there; 0 when none (z untouched).
int32_t FindTriangleAt(double x, double y, double* z);

// Names stations 1..n "col-row" (a plus station "col-row+distance" with its
// distance from the last regular station): the n-th regular station is column n
// of row 1 along L, or row n of column 1 along W; labels by style (0 digits,
// 1 letters). Names are cut to the name field.
void NameMeshStations(stRsnStation* stations, int32_t n, int32_t direction, int32_t colStyle, int32_t rowStyle);

// The TIN samples across each plus station: from its centre towards its right
// end (along L) or its left end (along W) at every pitch, up to the mesh's node
// count on that side; samples outside the TIN are left out. Each record holds X,
// Y, Z, the plus distance in PlanZ, and the regular stations before it and the
// step as Col and Row (swapped along W). find gives the height at a point (0:
// none).
std::vector<stMeshCell> MeshPlusStationSamples(const stRsnStation* stations, int32_t n, int32_t direction,
                                               int32_t (*find)(double x, double y, double* z));

// Replaces the alignment by the straight one along the mesh axis of direction,
// computes and names its stations and runs the section calculation from the
// source with the section data (0 crossings, -1 mesh nodes, 1 both). Its result:
// 6 when the user chose to save the sections.
int32_t CalcMeshCrossSections(int32_t source, int32_t sectionData, int32_t direction);

class CMeshJodn : public CDialogEx {
public:
    static constexpr UINT IDD = 2056;
    static constexpr int IDC_CROSSINGS = 1525, IDC_NODES = 1569, IDC_BOTH = 1024;
    static constexpr int IDC_TIN = 1944, IDC_CONTOURS = 1249;
    static constexpr int IDC_ALONG_W = 1919, IDC_ALONG_L = 1977;
    static constexpr int IDC_COL_STYLE = 1245, IDC_ROW_STYLE = 1248;
    static constexpr int IDC_START = 1793, IDC_STOP = 1878;

    CMeshJodn() : CDialogEx(IDD, nullptr) {}
    BOOL OnInitDialog() override;
    void OnOK() override { EndDialog(1); }
    void OnCancel() override { EndDialog(0); }
    void OnCrossings() { m_SectionData = 0; }
    void OnNodes() { m_SectionData = -1; }
    void OnBoth() { m_SectionData = 1; }
    void OnTin() { m_Source = MESH_SECTION_FROM_TIN; }
    void OnContours() { m_Source = MESH_SECTION_FROM_CONTOURS; }
    void OnAlongW() { m_Direction = g_MeshSectionDir = MESH_SECTION_ALONG_W; }
    void OnAlongL() { m_Direction = g_MeshSectionDir = MESH_SECTION_ALONG_L; }
    void OnStyles();

    int32_t m_Source = MESH_SECTION_FROM_TIN;
    int32_t m_SectionData = 0;
    int32_t m_Direction = MESH_SECTION_ALONG_W;

protected:
    DECLARE_MESSAGE_MAP()
};

// 2305: the modes ended, the dialog, a question before an existing alignment is
// replaced, the calculation and, when the user chose to save, the alignment save.
void RunMeshSectionsCommand();
