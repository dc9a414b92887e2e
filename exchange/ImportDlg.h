#pragma once
// The import dialog (117 "外部データ読込"): the kind of data, its reading
// options (kept for the program run in the g_Import globals), and "ファイル選択",
// which picks the files, runs the custom layout dialog for custom text, hands
// the files to ImportSelectedFiles and ends the dialog with 0.

#include "exchange/ImportKinds.h"
#include "exchange/PointImport.h"
#include "xml/LandXml.h"
#include "ui/NumSpinEdit.h"
#include "ui/OwnerDrawButtons.h"

#include <vector>

// One entry of the kind list (the combo box order).
struct stImportKindEntry {
    int32_t kind;
    CString caption;
    std::vector<stColumnItem> columns;
};

// The kind list: text, SIMA, random, custom text, LAS/LAZ, LandXML, CL3, RIEGL, NMEA.
std::vector<stImportKindEntry> BuildImportKinds();

class CTorikomiDlg : public CDialogEx {
public:
    static constexpr UINT IDD = 117;
    explicit CTorikomiDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    void UpdateImportControls();
    void StoreImportSettings();

    // The kind list, the file filter of a kind and the reading of the chosen
    // files; the viewer's form of the dialog adds kinds of its own.
    virtual std::vector<stImportKindEntry> Kinds() const { return BuildImportKinds(); }
    virtual CString KindFilter(int32_t kind) const { return ImportKindFilter(kind); }
    virtual void ReadChosenFiles();

    std::vector<stImportKindEntry> m_Kinds;
    std::vector<CString> m_Files;
    std::vector<stColumnItem> m_Columns;   // of the custom layout dialog
    std::vector<LandXmlImportItem> m_LandXmlItems;   // of the LandXML content tree

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnFileSelect();
    void OnKindChanged();
    void OnSwapXY();
    void OnRoundCm();
    void OnSkipHiddenTin();
    void OnDiscardLow();
    void OnInvalidateLow();
    void OnRadio(UINT id);
    void OnLimitKillFocus();
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    int32_t SelectedKind() const;
    void ShowGroup(const std::vector<int>& ids, bool enable);
    CString MissingLibraries(int32_t kind);
    CComboBox m_KindList;
    CNumSpinEdit m_Limit;
    CSXButton m_Select;
    CSXButton m_Cancel;
    std::vector<int> m_GroupA, m_GroupB, m_GroupC, m_GroupD;
};
