#pragma once
// The code choice (dialog 2591 "数値図化コード"): layers, the chosen layer's items
// and the chosen item's figure classes in three linked lists, the code formed so
// far below them. Callers preset a code with SetCode, run the dialog, and read
// the chosen codes and names back.

#include "ui/FileDialogs.h"
#include "xml/MapCodeXml.h"

class CJPDigitalMapCodeDlg;
// The open dialog (one at a time), for the lists' click callbacks.
extern CJPDigitalMapCodeDlg* g_MapCodeDlg;

void OnMapCodeLayerSelect(int row, int column);
void OnMapCodeItemSelect(int row, int column);
void OnMapCodeFigureSelect(int row, int column);

class CJPDigitalMapCodeDlg : public CDialogEx {
public:
    static constexpr UINT IDD = 2591;
    explicit CJPDigitalMapCodeDlg(CWnd* parent = nullptr);
    ~CJPDigitalMapCodeDlg() override;
    BOOL OnInitDialog() override;

    // Stores the codes (-1 none) and looks their names up: the first layer of that
    // code, its first item of that code, that item's first figure class of that
    // code, stopping at the first level not found. Codes equal to the ones chosen
    // in the dialog keep the names of the rows chosen (an item code may stand twice).
    void SetCode(int32_t layer, int32_t item, int32_t figure);
    CString GetLayerName() const { return m_LayerName; }
    CString GetItemName() const { return m_ItemName; }
    CString GetFigureName() const { return m_FigureName; }

    void OnLayerSelected(int row, int column);
    void OnItemSelected(int row, int column);
    void OnFigureSelected(int row, int column);

    int32_t m_Layer = -1;
    int32_t m_Item = -1;
    int32_t m_Figure = -1;
    CString m_LayerName, m_ItemName, m_FigureName;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnShowWindow(BOOL show, UINT status);
    void OnLayerChanged(NMHDR* nm, LRESULT* result);
    void OnItemChanged(NMHDR* nm, LRESULT* result);
    void OnFigureChanged(NMHDR* nm, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void ShowCurrentCode();
    void ClearItem();
    void ClearFigure();

    CEdit m_CodeEdit;
    CMyListCtrl m_LayerList, m_ItemList, m_FigureList;
    CJPDigitalMapCodeXml m_Table;
};
