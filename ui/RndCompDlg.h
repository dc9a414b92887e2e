#pragma once
// The random-data merge dialog (2096): where the merged data go (into the
// current data or a new file) and by how much the outline is widened first.

#include "platform/afx/Afx.h"
#include "ui/NumSpinEdit.h"

constexpr INT_PTR RND_COMP_ADD = 0;       // "現在のデータに追加"
constexpr INT_PTR RND_COMP_NEW_FILE = 1;  // "新規ファイルに保存" (IDOK)
constexpr INT_PTR RND_COMP_CLOSED = 2;    // closed otherwise (IDCANCEL)

class CRndComp : public CDialogEx {
public:
    enum { IDD = 2096 };
    explicit CRndComp(CWnd* parent = nullptr);

    CNumSpinEdit m_Width;
    double m_dWidth = 0;   // metres, never negative

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnAdd();
    void OnNewFile();
    void OnWidthChange();
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void EndWith(INT_PTR result);
};
