#pragma once
// The commands of the small text exports (ExportFile.h writes them): the mesh
// elevations and the TIN triangles of the document, their forms and the
// message of a file that could not be made.

#include "exchange/ExportFile.h"
#include "ui/OwnerDrawButtons.h"

#include <cstdint>

// Shows "ファイルが作成できませんでした。" / "ファイル作成失敗" with the error icon.
void ShowFileNotCreated(HWND owner = nullptr);
// After a DXF write that failed: when the writer refused the file for a value
// that is not finite, shows path and the record it names and returns true;
// false (nothing shown) for any other failure.
bool ShowDxfRefusal(const char* path);

// The command's writer: asks the form (dialog 2049) and whether cells without
// elevation are written, then writes the document's mesh (an empty file without
// one). A file that cannot be written is reported.
void WriteMeshElevationText(const char* path);

// The document's TIN; a file that cannot be written is reported.
void WriteTinCoordinateText(const char* path, int32_t eastingFirst);

// A question of two answers in two buttons: the first (1048) ends the dialog
// with 0, the second (1053) with IDOK (1); the close box with IDCANCEL.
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
// g_ZahyoukeiDlg points to it while it exists.
class CZahyoukei;
extern CZahyoukei* g_ZahyoukeiDlg;
class CZahyoukei : public CTwoAnswerDlg {
public:
    static constexpr UINT IDD = 2124;
    explicit CZahyoukei(CWnd* parent = nullptr) : CTwoAnswerDlg(IDD, parent) { g_ZahyoukeiDlg = this; }
    ~CZahyoukei() override;
};
