#pragma once
// A mesh text (an elevation grid as text, such as the mesh clipboard table) read
// as the document's points with the grid's own TIN, replacing the loaded points;
// the dialog of the elevation given to places without a value (2052 "読込設定");
// the frame's command; and the mesh data dialog (2054 "メッシュデータ操作"), a
// panel of buttons over the mesh file operations.

#include "platform/afx/Afx.h"

#include <cstdint>

// Reads the whole file and, only when all of it could be used, replaces the
// points (one per grid place, named by its mark, flag1 1 for a place without
// value whose elevation the rule gave), the TIN (the grid split along the
// diagonals) and the outline list (emptied: its indices named the old points).
// 0 when done; -1 after a message naming the cause (file not readable, bad frame,
// damaged grid, memory), with the document as it was.
int32_t ImportMeshText(const char* path, int32_t rule, double given);

class CMeshCsvInp : public CDialogEx {
public:
    static constexpr UINT IDD = 2052;
    static constexpr int IDC_LOWEST = 1575, IDC_HIGHEST = 1564, IDC_GIVEN = 1965, IDC_ELEV = 1314;
    static constexpr int IDC_START = 1793, IDC_STOP = 1878;

    CMeshCsvInp() : CDialogEx(IDD, nullptr) {}
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { EndDialog(0); }
    void OnLowest() { SetRule(1); }
    void OnHighest() { SetRule(2); }
    void OnGiven() { SetRule(3); }
    void SetRule(int32_t rule);
    void TakeElevation();

    int32_t m_MissingRule = 1;      // 1 lowest read, 2 highest read, 3 the given elevation
    double m_MissingElev = 0.0;

protected:
    DECLARE_MESSAGE_MAP()
};

class CMeshFile : public CDialogEx {
public:
    static constexpr UINT IDD = 2054;
    static constexpr int IDC_READ_CURRENT = 1712, IDC_READ_PLAN = 1713, IDC_RANDOM = 1737;
    static constexpr int IDC_CLIPBOARD = 1185, IDC_WRITE = 1975;

    CMeshFile() : CDialogEx(IDD, nullptr) {}
    BOOL OnInitDialog() override;
    void OnReadCurrent();
    void OnReadPlan();
    void OnRandom();
    void OnClipboard();
    void OnWrite();

protected:
    DECLARE_MESSAGE_MAP()
};

// The mesh table of every node (order 0, places without elevation with their
// value) to the clipboard; a busy clipboard is said in a box.
void CopyMeshToClipboard();

// 2303: asks before the loaded points are given up, then the file, the rule, the
// import and the view fitted to the data.
void RunMeshTextImportCommand();
