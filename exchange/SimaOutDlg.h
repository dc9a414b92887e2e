#pragma once
// The SIMA and SUNMAP export windows (115, 116): modeless, one at a time each,
// bound to modes 56 and 57 while they are open. "出力" asks for the file,
// writes it and closes the window; キャンセル or a right click closes it.

#include "ui/OwnerDrawButtons.h"

#include <cstdint>

// Base of the two export windows: made by the constructor into *slot, deleted
// after its window goes (clearing *slot, hiding the message overlay and ending
// mode id); Enter moves on like Tab except on "出力".
class CExportToolWindow : public CDialogEx {
public:
    CExportToolWindow(UINT templateId, CWnd** slot, int modeId);
    ~CExportToolWindow() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void PostNcDestroy() override;
    void OnOK() override {}
    void OnCancel() override;
    void OnSetFocus(CWnd* old);
    void OnRButtonDown(UINT flags, CPoint point);
    virtual void OnOutput() = 0;
    // The save dialog of the export: default name the data file's base name
    // (No_Name without one) with ext; false when cancelled.
    bool AskPath(const char* ext, UINT filterId, UINT titleId, CString* path);
    DECLARE_MESSAGE_MAP()

private:
    void OnOutputClicked() { OnOutput(); }
    CWnd** m_Slot;
    int m_ModeId;
    CSXButton m_Output;
    CSXButton m_Cancel;
};

class CSimaOut : public CExportToolWindow {
public:
    static constexpr UINT IDD = 115;
    CSimaOut();

    int32_t m_ContoursOn = 0;
    int32_t m_TinOn = 0;
    int32_t m_TinAsParcels = 1;

protected:
    BOOL OnInitDialog() override;
    void OnOutput() override;
    void OnFormat(UINT id);
    DECLARE_MESSAGE_MAP()
};

class CSunmapOut : public CExportToolWindow {
public:
    static constexpr UINT IDD = 116;
    CSunmapOut();

    int32_t m_Scale = 1;
    int32_t m_MainLine = 1;
    int32_t m_IndexLine = 2;
    int32_t m_MainLayer = 1;
    int32_t m_IndexLayer = 2;

protected:
    BOOL OnInitDialog() override;
    void OnOutput() override;
    void OnEditKillFocus(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    int32_t* Member(UINT id);
    void ShowNumber(UINT id);
};
