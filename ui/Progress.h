#pragma once
// Progress of long computations: a bar inside a status-bar pane behind a short
// message, and the shared progress window (dialog 114) whose texts the
// computing routine chooses by kind and counters. Neither times, polls keys or
// pumps messages: the computing routine does (see CProgressPacer).

#include "app/Feedback.h"
#include "platform/afx/Afx.h"

#include <cstdint>

class CProgressBar : public CProgressCtrl {
    DECLARE_DYNCREATE(CProgressBar)
public:
    CProgressBar();
    // Counts beyond 31 bits are shown in proportion (see the range shift).
    CProgressBar(const char* message, int size, uint64_t maximum, BOOL smooth = TRUE, int pane = 0,
                 CStatusBar* statusBar = nullptr);
    ~CProgressBar() override;

    BOOL Create(const char* message, int size, uint64_t maximum, BOOL smooth, int pane);
    CStatusBar* GetStatusBar();
    BOOL SetRange(int lower, int upper, int step = 1);
    int SetPos(uint64_t pos);
    BOOL Resize();
    BOOL Clear();

    int m_nSize = 40;                // width in percent of the room after the message
    int m_nPane = 0;
    CString m_strMessage;
    CString m_strPrevText;
    CRect m_Rect;                    // where the bar was last placed
    CStatusBar* m_pStatusBar = nullptr;
    int m_nRangeShift = 0;

protected:
    BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()
};

// The main window's status bar (null without one), and the text of its first pane
// (empty without one): the message of a bar that follows what the pane says.
CStatusBar* FindMainStatusBar();
CString MainStatusText();

// Smallest right shift that brings maximum into 31 bits (0 when it fits).
int ProgressRangeShift(uint64_t maximum);

constexpr UINT WM_PROGRESS_STEP = WM_USER + 0x400;   // wParam: pass, lParam: passes

extern CProgressBar* g_ActiveProgressBar;

// The modeless progress window (dialog 114) of one computation, showing the
// texts of kind under the caption title; closed at the latest with the object.
class CProgressWindow {
public:
    CProgressWindow(int32_t kind, const char* title, HWND owner);
    ~CProgressWindow() { Close(); }
    CProgressWindow(const CProgressWindow&) = delete;
    CProgressWindow& operator=(const CProgressWindow&) = delete;
    void Close();
};

// The dialog procedure of the progress window (dialog 114).
INT_PTR ProgressDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The first and second line the progress window shows for the current kind;
// an empty second line is not drawn.
void ProgressWindowLines(CString& first, CString& second);
