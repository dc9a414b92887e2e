#pragma once
// The 3D DXF export dialog (2026): what to write (contours, TIN, outline), the
// entity kinds, public or drawing coordinates, 3D or 2D, contour layers per
// elevation, and the sixteen layer and colour numbers, which "TERRAVA.DXP" in
// the per-user data folder keeps between runs. "出力" asks for the file and
// writes it through WriteTinContourDxf.

#include "ui/OwnerDrawButtons.h"

extern int32_t g_DxfSettingsLoaded;    // 1 once "TERRAVA.DXP" was read in this run
extern int32_t g_DxfExportBusy;        // -1 while an export runs
extern HWND g_DxfoutWnd;               // the open dialog, null when none

// The settings file: per-user data folder + "TERRAVA.DXP" (empty when there is no
// such folder).
std::string DxfSettingsPath();
// Reads the sixteen numbers into g_DxfExportSettings, one whole integer a line in
// its place (a missing line, or one that holds no such integer, leaves its
// number; a UTF-8 mark before the first is passed over); 1 when the file was
// opened, 0 when not.
int ReadDxfExportSettings();
// Writes the sixteen numbers; 1 when written, 0 when not.
int WriteDxfExportSettings();

class CDxfout : public CDialogEx {
public:
    static constexpr UINT IDD = 2026;
    explicit CDxfout(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOutput();
    void OnCancel() override;
    void OnRadio(UINT id);
    void OnLayerPerLevel();
    void OnEditKillFocus(UINT id);
    void OnPaint();
    void OnRButtonDown(UINT flags, CPoint point);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void ShowNumbers();
    void EnableLevelControls();
    CSXButton m_Output;
    CSXButton m_Cancel;
};
