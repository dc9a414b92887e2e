#pragma once
// Small text exports: the mesh elevations (comma-separated, or numbered lines
// separated by blanks) and the TIN triangles as coordinate lines. Each file is
// written beside its target and put in place only when complete.

#include "ui/OwnerDrawButtons.h"

#include <cstdint>
#include <cstdio>
#include <string>

struct stMeshCell;
struct stRndPoint;
struct stTriLine;

// A text output that leaves no partial file: written to a temporary file beside
// the target, put in place by Close when every write succeeded.
class CExportFile {
public:
    CExportFile();
    ~CExportFile();
    CExportFile(const CExportFile&) = delete;
    CExportFile& operator=(const CExportFile&) = delete;
    // mode "wt" or "wb"; false when the file cannot be created.
    bool Open(const char* path, const char* mode);
    FILE* Stream() const { return m_fp; }
    // Closes and puts the file in place; false (and no file) when anything failed.
    bool Close();

private:
    struct Impl;
    Impl* m_impl;
    FILE* m_fp = nullptr;
};

// Shows "ファイルが作成できませんでした。" / "ファイル作成失敗" with the error icon.
void ShowFileNotCreated(HWND owner = nullptr);

// Cells 1..cols x rows, row after row: "Y,X,Z" (%.3f) or "n  Y  X  Z" with n the
// running number of the written line; cells without elevation (ZFlag 0) are left
// out unless withMissing. 0 written, -1 the file could not be written.
int WriteMeshElevationLines(const char* path, const stMeshCell* cells, int32_t cols, int32_t rows, bool numbered,
                            bool withMissing);
// The command's writer: asks the form (dialog 2049) and whether cells without
// elevation are written, then writes the document's mesh (an empty file without
// one). A file that cannot be written is reported.
void WriteMeshElevationText(const char* path);

// One line per triangle (each once, for its owning line): nine "%16.3f" values,
// the corners in the order start, end, right apex; eastingFirst 1 writes each
// corner as Y, X, Z, else X, Y, Z. 0 written, -1 not.
int WriteTinCoordinateLines(const char* path, const stRndPoint* points, int32_t pointCount, const stTriLine* lines,
                            int32_t lineCount, int32_t eastingFirst);
// The document's TIN; a file that cannot be written is reported.
void WriteTinCoordinateText(const char* path, int32_t eastingFirst);

// A question of two answers in two buttons: the first (1048) ends the dialog
// with 0, the second (1053) with IDOK.
class CTwoAnswerDlg : public CDialogEx {
public:
    CTwoAnswerDlg(UINT idd, CWnd* parent) : CDialogEx(idd, parent) {}

protected:
    void OnFirst() { EndDialog(0); }
    void OnSecond() { EndDialog(IDOK); }
    DECLARE_MESSAGE_MAP()
};
// "メッシュテキスト形式の指定": CSV (0) or numbered lines (IDOK).
class CMeshtxt_type : public CTwoAnswerDlg {
public:
    static constexpr UINT IDD = 2049;
    explicit CMeshtxt_type(CWnd* parent = nullptr) : CTwoAnswerDlg(IDD, parent) {}
};
// "座標系指定": public coordinates (0) or mathematical, easting first (IDOK).
class CZahyoukei : public CTwoAnswerDlg {
public:
    static constexpr UINT IDD = 2124;
    explicit CZahyoukei(CWnd* parent = nullptr) : CTwoAnswerDlg(IDD, parent) {}
};
