#pragma once
// The content tree of a LandXML file (dialog 122): the scan pass runs on a
// worker thread while the caption counts dots, then the items of the offered
// kinds show as a tree grouped by kind, and the user reads exactly one of them.
// After IDOK the reader's items hold the scanned items with that one selected.

#include "platform/afx/AfxTreeCtrl.h"
#include "ui/OwnerDrawButtons.h"
#include "xml/LandXmlScan.h"

#include <vector>

constexpr UINT_PTR LANDXML_SCAN_TIMER = 10000001;
constexpr UINT LANDXML_SCAN_PERIOD_MS = 2000;

class CLandXMLTreeDlg;
// The dialog whose scan runs, or null (the window's thread only).
extern CLandXMLTreeDlg* g_LandXmlScanThread;

class CLandXMLTreeDlg : public CDialogEx {
public:
    static constexpr UINT IDD = 122;
    explicit CLandXMLTreeDlg(CWnd* parent = nullptr);
    ~CLandXMLTreeDlg() override;

    // The path and the modal run.
    INT_PTR DoModalForFile(const char* pathCp932);
    void SetMessageText(const char* textCp932);
    // Waits for the running scan's worker (tests: the result then waits as a
    // posted message).
    void WaitForScan() { m_Scan.Finish(); }

    std::vector<int32_t> m_OfferedKinds;
    CDeferredLandXml m_Reader;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnShowWindow(BOOL show, UINT status);
    void OnTimer(UINT_PTR id);
    void OnSelChanged(NMHDR* nm, LRESULT* result);
    LRESULT OnScanDone(WPARAM, LPARAM);
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind);
    DECLARE_MESSAGE_MAP()

private:
    void FinishScan();
    void FillTree();
    int ApplySelection();
    void CancelScan();
    void ReportEmptyResult();

    CTreeCtrl m_Tree;
    CSXButton m_Read, m_Close;
    CString m_Message;
    CBrush m_White;
    std::vector<LandXmlTreeRoot> m_Roots;
    bool m_Cancelled = false;
    bool m_Started = false;
    bool m_Scanning = false;
    char m_Path[MAX_PATH] = {};
    // Last: it joins its worker before the reader and the window go.
    CLandXmlScan m_Scan{m_Reader};
};
