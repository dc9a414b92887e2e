#pragma once
// The viewer's form of the import dialog, "データ取り込み": the main program's
// kinds and, after them, the viewer's own readers (DXF as points, RIEGL
// ".3dd", SkyMaster latitude/longitude text).

#include "exchange/ImportDlg.h"

class CViewerImportDlg : public CTorikomiDlg {
public:
    explicit CViewerImportDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    std::vector<stImportKindEntry> Kinds() const override;
    CString KindFilter(int32_t kind) const override;
    void ReadChosenFiles() override;
};

// Reads paths with the viewer reader of kind and the remembered import options;
// "Memory ERROR!" when the point array cannot grow (the points read stay); a
// file that cannot be read to its end is named with the points kept from it
// and the next file is read. Then, with points, the data counts as valid and
// the view fits them. The last reader's result, VIEWER_READ_FAILED when a file
// failed and memory did not run out.
int ReadViewerFiles(CWnd* owner, int32_t kind, const std::vector<CString>& paths);
