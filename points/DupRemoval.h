#pragma once
// The duplicate-point removal as the commands run it: the grid search of
// DupGrid.h behind the progress window, the status-bar bar and the abort key,
// then the result message and the removal or marking.

#include "platform/afx/Afx.h"
#include "points/DupGrid.h"
#include "ui/ProgressPacer.h"

#include <cstdint>

class CProgressBar;

// Progress of a grid filter: the status-bar bar, the progress window (its
// done count), and the abort key 'Q', at most every 110 ms. The main frame
// stays disabled while the filter runs.
class CGridFilterPace final : public GridFilterPace {
public:
    CGridFilterPace(CProgressBar* bar, HWND progressWindow, HWND owner);
    // barPos on the bar's 0..10000; done and total for the progress window or
    // else the owner's title. Sets Aborted() when 'Q' is held.
    void Tick(int barPos, int32_t done, int32_t total) override;
    bool Aborted() const override { return m_Aborted; }
    // The progress window's title, when there is one.
    void SetTitle(const char* title) const override;

private:
    CProgressPacer m_Pace;
    HWND m_Window;
    HWND m_Owner;
    bool m_Aborted = false;
};

// The duplicate search on points 1..g_RndCount with its progress, its result
// message and the removal. kind 1 keeps the highest point of a group, 2 the
// lowest; any other kind returns 0 at once. confirm shows the result and
// applies it only on OK; without it the result applies at once. markOnly
// writes markValue (as a signed byte) into the first flag of the points to go
// instead of deleting them. Returns the number of points deleted; 0 when none
// was (no duplicates, Cancel, marking, abort); -1 without work memory (message
// shown). Deleting keeps the order of the kept points and writes the end mark;
// the TIN and the outline are the caller's business.
int RemoveDuplicatePoints(HWND owner, int kind, double distance, stRndPoint* points, bool confirm, bool markOnly,
                          int markValue);

// The progress window a running grid filter repaints; null when none.
extern HWND g_FilterProgressHwnd;
