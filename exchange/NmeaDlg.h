#pragma once
// The GPS log converter window (2476): shows the first lines of a log, guesses
// its zone, and writes the route, random-point and alignment files of its
// fixes. Modeless; opened by the import dialog for GPS logs; deletes itself
// when closed. Its choices stay for the rest of the run; its zone becomes the
// program's (that of the points held) only when a conversion runs with it.

#include "exchange/NmeaConvert.h"
#include "ui/NumSpinEdit.h"
#include "ui/OwnerDrawButtons.h"

#include <cstdint>
#include <string>
#include <vector>

extern int32_t g_NmeaWriteRoute;       // "ルート(.RUT)"
extern int32_t g_NmeaWriteRandom;      // "ランダム点(.RND)"
extern int32_t g_NmeaWriteAlignment;   // "路線(.ALG)"
extern int32_t g_NmeaSkip;             // "読み飛ばし"
extern int32_t g_NmeaInterval;         // every n-th fix (10)

extern CWnd* g_NmeaDlg;                // the open window, null when none

class CNmeaDialog : public CDialogEx {
public:
    static constexpr UINT IDD = 2476;
    explicit CNmeaDialog(const char* logPath, CWnd* parent = nullptr);
    ~CNmeaDialog() override;

    const std::vector<stNmeaFix>& Fixes() const { return m_Fixes; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    void OnOK() override;
    void OnCancel() override;
    void OnChooseOutput();
    void OnSkip();
    void OnOutputKind(UINT id);
    void OnZone();
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    DECLARE_MESSAGE_MAP()

private:
    void LoadPreview();
    void ShowZone();
    void SetStatus(const char* text);
    std::string m_LogPath;
    bool ZoneSet() const { return m_Zone >= 1 && m_Zone <= 19; }
    std::vector<stNmeaFix> m_Fixes;
    int32_t m_Zone = 0;   // guessed from the log or chosen; 0: none
    CNumSpinEdit m_Interval;
    CColorButton m_ZoneButton;
    CSXButton m_Browse;
    CSXButton m_Convert;
    CSXButton m_Close;
    CBrush m_WhiteBrush;
};
