#pragma once
// The small progress window of the long section and mesh calculations (dialog
// 2041): the fixed line "計算処理中です。" over two text lines that the running
// calculation writes. One window at a time, g_JdnInfoDlg while it exists; it
// cannot be closed from the keyboard (Enter and Escape move the focus as Tab).
//
// Use: open it with a CJdnInfoScope (the window goes on every way out of the
// scope), write the lines with SetJdnInfoLines whenever they change (null keeps a
// line; the window is repainted at once), and pass JdnInfoWindow() to a
// CProgressPacer so that its ticks repaint it too. Code that holds the window
// longer than one scope uses new CJdnInfo(parent) and DestroyWindow itself.

#include "platform/afx/Afx.h"

constexpr int JDN_INFO_LINE_BYTES = 256;

class CJdnInfo : public CDialog {
public:
    static constexpr UINT IDD = 2041;
    static constexpr int IDC_LINE1 = 1294;
    static constexpr int IDC_LINE2 = 1295;

    // Creates the modeless window at once and sets g_JdnInfoDlg.
    explicit CJdnInfo(CWnd* parent = nullptr);
    // Clears g_JdnInfoDlg.
    ~CJdnInfo() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // Deletes the object once its window is gone.
    void PostNcDestroy() override;
    void OnOK() override {}
    void OnCancel() override {}

protected:
    // Puts g_JdnInfoLine1 and g_JdnInfoLine2 into the two texts.
    void OnPaint();
    DECLARE_MESSAGE_MAP()
};

extern CJdnInfo* g_JdnInfoDlg;
extern char g_JdnInfoLine1[JDN_INFO_LINE_BYTES];
extern char g_JdnInfoLine2[JDN_INFO_LINE_BYTES];

// Writes the lines (null keeps one; longer texts are cut on a character
// boundary) and repaints the window when it exists.
void SetJdnInfoLines(const char* line1, const char* line2);
// The window's handle, null while none exists.
HWND JdnInfoWindow();

// Shows the window with two lines for the life of the object: opens it, or
// takes over the lines of one that is already open (a calculation inside
// another), and destroys it at the end only when it opened it.
class CJdnInfoScope {
public:
    explicit CJdnInfoScope(const char* line1, const char* line2 = "", CWnd* parent = nullptr);
    ~CJdnInfoScope() { Close(); }
    CJdnInfoScope(const CJdnInfoScope&) = delete;
    CJdnInfoScope& operator=(const CJdnInfoScope&) = delete;
    // Destroys the window it opened now; later calls do nothing.
    void Close();

private:
    bool m_opened = false;
};
