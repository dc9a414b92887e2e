#pragma once
// Sections along mesh rows or columns as the user runs them: the section
// calculation over the temporary alignment (laid by MeshSectionStations.h), the
// dialog of the choices (2056 "メッシュ縦横断計算") and the frame's command.

#include "mesh/MeshSectionStations.h"
#include "platform/afx/Afx.h"

#include <cstdint>

extern int32_t g_MeshSectionDir;   // the last direction chosen (MESH_SECTION_ALONG_)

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
