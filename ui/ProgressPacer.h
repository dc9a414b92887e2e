#pragma once
// One object per long loop for its progress, message pumping and abort key:
// at most one update per interval (110 ms by the layer's clock), which moves
// the status-bar progress bar, repaints the progress window, lets waiting
// messages run and keeps the wait cursor. What an abort means stays with the
// caller. Only the UI thread (thread 0 of a parallel loop) may tick.

#include "app/Feedback.h"
#include "platform/afx/Afx.h"

#include <cstdint>

class CProgressBar;

class CProgressPacer : public ProgressFeedback {
public:
    explicit CProgressPacer(CProgressBar* bar = nullptr, HWND window = nullptr, DWORD intervalMs = 110);
    // True when this call ran an update (the interval had passed).
    bool Tick(uint64_t done) override;
    // The update now, whatever the interval: a progress window opened just
    // before a long first step is on the screen before that step starts.
    void ShowNow(uint64_t done = 0) override;
    // After an update: is vk held down now?
    bool AbortKey(int vk = 'Q') const override;
    // A quit message was met while pumping; it is posted again for the main loop.
    bool QuitSeen() const override { return m_quit; }
    void SetWindow(HWND window) { m_window = window; }

private:
    CProgressBar* m_bar;
    HWND m_window;
    DWORD m_interval;
    DWORD m_last;
    bool m_quit = false;
};
