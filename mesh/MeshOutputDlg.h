#pragma once
// The frame's mesh output commands: the elevation table to the clipboard after its
// options dialog (2051 "メッシュクリップボード出力"), the nodes as a random-point file,
// and the cut-and-fill table of the cells to the clipboard or, for a large mesh,
// to a CSV file.

#include "platform/afx/Afx.h"

#include <cstdint>

// Nodes (rows x columns) from which the cell table is offered as a file instead.
constexpr int64_t MESH_TABLE_FILE_NODES = 20000;

class CMeshHClip : public CDialogEx {
public:
    static constexpr UINT IDD = 2051;
    static constexpr int IDC_WITH_MISSING = 1076, IDC_ORDER_ROWS = 1633, IDC_ORDER_COLUMNS = 1636;
    static constexpr int IDC_START = 1793, IDC_STOP = 1072;

    CMeshHClip() : CDialogEx(IDD, nullptr) {}
    BOOL OnInitDialog() override;
    void OnOK() override { EndDialog(1); }
    void OnCancel() override { EndDialog(0); }
    void OnWithMissing() { m_WithMissing = m_WithMissing ? 0 : 1; }
    void OnOrder(UINT id) { m_Order = id == IDC_ORDER_COLUMNS ? 1 : 0; }

    int32_t m_WithMissing = 0;   // nodes without elevation are written with their value
    int32_t m_Order = 0;         // 0 a line per row from the origin, 1 a line per column from the far edge

protected:
    DECLARE_MESSAGE_MAP()
};

// 2307: the options dialog, then the table to the clipboard with a closing message.
void RunMeshClipboardCommand();
// 2308: the save dialog of random-point files, whether nodes without elevation go
// too (5493), then the nodes written there.
void RunMeshRandomPointsCommand();
// 2309: the save dialog, then the staggered lattice sampled from the TIN written
// there under the wait cursor; a file that cannot be written and short memory are
// said.
void RunTriangleArrayCommand();
// 2215: the cell table to the clipboard; from MESH_TABLE_FILE_NODES nodes on, the
// user is asked whether it goes to a CSV file instead (No: nothing).
void RunMeshVolumeTableCommand();
