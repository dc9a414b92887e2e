#pragma once
// One object per long loop for its progress, message pumping and abort key:
// at most one update per interval (110 ms by the layer's clock), which moves
// the status-bar progress bar, repaints the progress window, lets waiting
// messages run and keeps the wait cursor. What an abort means stays with the
// caller. Only the UI thread (thread 0 of a parallel loop) may tick.

#include "app/BusyWindows.h"
#include "app/Feedback.h"
#include "platform/afx/Afx.h"
#include "ui/Progress.h"

#include <cstdint>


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
    // Updates hold commands back: a command posted meanwhile runs after the work.
    void HoldCommands() { m_holdCommands = true; }

private:
    CProgressBar* m_bar;
    HWND m_window;
    DWORD m_interval;
    DWORD m_last;
    bool m_quit = false;
    bool m_holdCommands = false;
};

// A pacer that owns its status-bar bar: message, sizePercent wide, going to
// maximum, in color (BAR_COLOR_DEFAULT: the bar's own); the bar goes with it.
class CBarPacer : public ProgressFeedback {
public:
    CBarPacer(const char* message, int sizePercent, uint64_t maximum, HWND window = nullptr, DWORD intervalMs = 110,
              COLORREF color = BAR_COLOR_DEFAULT);
    bool Tick(uint64_t done) override { return m_pacer.Tick(done); }
    void ShowNow(uint64_t done) override { m_pacer.ShowNow(done); }
    bool AbortKey(int vk) const override { return m_pacer.AbortKey(vk); }
    bool QuitSeen() const override { return m_pacer.QuitSeen(); }
    void SetMessage(const char* text) override;
    void HoldCommands() { m_pacer.HoldCommands(); }

private:
    CProgressBar m_bar;
    CProgressPacer m_pacer;
};
