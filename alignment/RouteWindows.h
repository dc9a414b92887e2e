#pragma once
// The alignment's windows: the station calculation dialog (2097), the station
// list (2098), the plus-station list (2074), the IP list (2036) and the
// main-point list (172). The edits
// themselves are the record functions of StationEdits, PlusStationEdits and
// IpEdits; these classes show the tables and pass the user's actions on.

#include "alignment/StationDialogs.h"
#include "platform/afx/Afx.h"
#include "ui/EditListCtrl.h"
#include "ui/OwnerDrawButtons.h"

#include <cstdint>
#include <string>
#include <vector>

class CRsnCalc;
class CRsnlist;
class CPlslist;
class CIplist;
class CIpList2;
extern CRsnCalc* g_RsnCalcDlg;   // the open station calculation dialog
extern CRsnlist* g_RsnlistDlg;   // the open station list
extern CPlslist* g_PlslistDlg;   // the open plus-station list
extern CIplist* g_IplistDlg;     // the open IP list

// Rows of the open windows written again from the tables (nothing when closed).
void RefreshRouteStationList();
void RefreshPlusStationList();
void RefreshIpList();

// The whole of the clipboard's text for a paste. False after the message of
// what was missing ("no data" or "cannot open"), or, for a paste with names
// in it, of characters the program's text lacks (the pasted names would hold
// '?' in their place).
bool ReadClipboardTextFor(CWnd* owner, std::string* text, bool withNames = true);

// ---- 2097 ----------------------------------------------------------------------------------------

class CRsnCalc : public CDialogEx {
public:
    explicit CRsnCalc(CWnd* parent = nullptr);
    ~CRsnCalc() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override;

    CSXButton m_Start, m_Cancel;

protected:
    void OnStart();
    void OnFieldDone(UINT id);
    void OnNaming(UINT id);
    void OnMainNaming(UINT id);
    void OnSpOutput();
    void OnAuxStations();
    void OnRButtonDown(UINT flags, CPoint point);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void ShowSettings();
};

// ---- 2098 ----------------------------------------------------------------------------------------

class CRsnlist : public CDialogEx {
public:
    explicit CRsnlist(CWnd* parent = nullptr);
    ~CRsnlist() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    void OnOK() override {}
    void OnCancel() override { DestroyWindow(); }

    void RefreshAll();
    void RefreshRow(int32_t n);
    void Rebuild();
    // One byte per station: ticked rows when any is, else selected rows.
    bool GetMarkedStations(std::vector<uint8_t>* marks);

    EditListCtrl m_List;
    CRsnNameChg m_Rename{this};
    CRsnHabaChg m_WidthStakes{this};

protected:
    void OnCopy();
    void OnInsert();
    void OnDelete();
    void OnDeleteAll();
    void OnRename();
    void OnWidthStakes();
    void OnPaste();
    void OnSwapSides();
    void OnClose() { DestroyWindow(); }
    void OnUntickAll();
    void OnSize(UINT type, int cx, int cy);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void CommitCell(int row, int col, CString& text);
    void SelectRow(int row);
    void SetColumnWidths();
    void WriteRow(int32_t n);
    bool m_Ready = false;
};

// ---- 2074 ----------------------------------------------------------------------------------------

class CPlslist : public CDialogEx {
public:
    explicit CPlslist(CWnd* parent = nullptr);
    ~CPlslist() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    void OnOK() override {}
    void OnCancel() override { DestroyWindow(); }

    void RefreshAll();
    void RefreshRow(int32_t n);

    EditListCtrl m_List;

protected:
    void OnCopy();
    void OnInsert();
    void OnDelete();
    void OnPaste();
    void OnClose() { DestroyWindow(); }
    void OnSize(UINT type, int cx, int cy);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void CommitCell(int row, int col, CString& text);
    void SetColumnWidths();
    void WriteRow(int32_t n);
    // Rows rewritten after an insert, delete or paste; the reverse width-stake
    // window told.
    void PlusStationsChanged();
    bool m_Ready = false;
};

// ---- 2036 ----------------------------------------------------------------------------------------

class CIplist : public CDialogEx {
public:
    explicit CIplist(CWnd* parent = nullptr);
    ~CIplist() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    void OnOK() override {}
    // Escape and the close box end the window as 閉じる does, so that the
    // next IP list command opens it again.
    void OnCancel() override { DestroyWindow(); }

    void RefreshAll();

    EditListCtrl m_List;
    int32_t m_StartNumber = 0;

protected:
    void OnCopy();
    void OnInsert();
    void OnDelete();
    void OnDeleteAll();
    void OnPaste();
    void OnRenumber();
    void OnStartNumber();
    void OnClose() { DestroyWindow(); }
    void OnSize(UINT type, int cx, int cy);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void CommitCell(int row, int col, CString& text);
    void CellClicked(int row, int col);
    void SetColumnWidths();
    void WriteRow(int32_t n);
    bool m_Ready = false;
};

// ---- 172 -----------------------------------------------------------------------------------------

// The main-point list. It runs beside mode 66, which draws the main points as a
// line; destroying the window ends that mode. Its slot is g_MainPointList.
class CIpList2 : public CDialogEx {
public:
    explicit CIpList2(CWnd* parent = nullptr);
    ~CIpList2() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    void PostNcDestroy() override;
    void OnOK() override {}
    void OnCancel() override { DestroyWindow(); }   // Escape and the close box: as 閉じる

    void RefreshAll();

    EditListCtrl m_List;

protected:
    void OnCopy();
    void OnInsert();
    void OnDelete();
    void OnDeleteAll();
    void OnPaste();
    void OnCalcIps();
    void OnNameStations();
    void OnClose() { DestroyWindow(); }
    void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    void CommitCell(int row, int col, CString& text);
    void SetColumnWidths();
    void WriteRow(int32_t n);
    bool m_Ready = false;
};

// The main points as an orange line in the main view (3D or plan); nothing
// without main points.
void DrawMainPointLine(CDC* dc);
