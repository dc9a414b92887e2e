#pragma once
// What a long computation tells whoever started it, and how it learns that it
// should stop: progress at most once per interval, the abort key, a quit met
// while waiting messages ran. The windows implement it (CProgressPacer); NoFeedback
// says nothing and never asks to stop, which is what a computation gets when
// it runs without windows.
//
// Also the counters the shared progress window shows: a computation sets them,
// the window reads them when it repaints.

#include "platform/base/Win32Types.h"

#include <cstdint>
#include <memory>

class ProgressFeedback {
public:
    virtual ~ProgressFeedback() = default;
    // True when this call ran an update (the interval had passed).
    virtual bool Tick(uint64_t done) = 0;
    // The update now, whatever the interval.
    virtual void ShowNow(uint64_t done = 0) = 0;
    // After an update: is the key vk held down now?
    virtual bool AbortKey(int vk = 'Q') const = 0;
    // A quit message was met while pumping.
    virtual bool QuitSeen() const = 0;
    // The text beside a status-bar bar (nothing without one).
    virtual void SetMessage(const char*) {}
};

class NoFeedback final : public ProgressFeedback {
public:
    bool Tick(uint64_t) override { return false; }
    void ShowNow(uint64_t) override {}
    bool AbortKey(int) const override { return false; }
    bool QuitSeen() const override { return false; }
};

// A part of a longer run: done = 0 .. total of the part moves the outer
// feedback from first to first + span. Everything else is the outer's.
class CScaledFeedback final : public ProgressFeedback {
public:
    CScaledFeedback(ProgressFeedback& outer, uint64_t first, uint64_t span, uint64_t total)
        : m_outer(outer), m_first(first), m_span(span), m_total(total ? total : 1)
    {
    }
    bool Tick(uint64_t done) override { return m_outer.Tick(Scale(done)); }
    void ShowNow(uint64_t done) override { m_outer.ShowNow(Scale(done)); }
    bool AbortKey(int vk) const override { return m_outer.AbortKey(vk); }
    bool QuitSeen() const override { return m_outer.QuitSeen(); }
    void SetMessage(const char* text) override { m_outer.SetMessage(text); }

private:
    uint64_t Scale(uint64_t done) const { return m_first + m_span * (done < m_total ? done : m_total) / m_total; }
    ProgressFeedback& m_outer;
    uint64_t m_first, m_span, m_total;
};

// A pacer for a computation deep below the command that started it: what the
// windows installed (a pacer over the progress window and optional status-bar
// bar), or NoFeedback without windows. window: the progress window to repaint.
std::unique_ptr<ProgressFeedback> StartFeedback(HWND window = nullptr, DWORD intervalMs = 110);
// The same with a bar in the status bar behind message, sizePercent wide, that
// goes to maximum; the bar goes when the object does.
std::unique_ptr<ProgressFeedback> StartBarFeedback(const char* message, int sizePercent, uint64_t maximum,
                                                   HWND window = nullptr, DWORD intervalMs = 110);
struct FeedbackFactories {
    std::unique_ptr<ProgressFeedback> (*plain)(HWND window, DWORD intervalMs) = nullptr;
    std::unique_ptr<ProgressFeedback> (*bar)(const char* message, int sizePercent, uint64_t maximum, HWND window,
                                             DWORD intervalMs) = nullptr;
};
void InstallFeedbackFactories(const FeedbackFactories& factories);

// The shared progress window (dialog 114) while it is open, and what it shows.
extern HWND g_ProgressHwnd;
extern int32_t g_ProgressKind;
extern int32_t g_ProgressDoneCount;
// What kind 2 shows the done count against; 0: the point count.
extern int32_t g_ProgressTotalCount;
extern int32_t g_ProgressRecordNo;
extern int32_t g_ProgressRecordCount;
extern int32_t g_ProgressStep;
extern int32_t g_ProgressStepCount;
