/*
 * Limits how often a long loop pays for feedback: Tick compares the clock with the last update and
 * calls ShowNow once the interval has passed. CBarPacer adds a bar of its own and forwards to a
 * pacer.
 */
#include "ui/ProgressPacer.h"

#include "app/WindowHelpers.h"
#include "ui/Progress.h"

CProgressPacer::CProgressPacer(CProgressBar* bar, HWND window, DWORD intervalMs)
    : m_bar(bar), m_window(window), m_interval(intervalMs), m_last(timeGetTime())
{
}

bool CProgressPacer::Tick(uint64_t done)
{
    const DWORD now = timeGetTime();
    // Unsigned subtraction stays right when the millisecond clock wraps: from 4294967290 to 110 it
    // gives 116.
    if (now - m_last <= m_interval) return false;
    ShowNow(done);
    return true;
}

void CProgressPacer::ShowNow(uint64_t done)
{
    m_last = timeGetTime();
    if (m_bar) {
        if (!m_bar->m_strMessage.IsEmpty()) m_bar->Resize();
        m_bar->SetPos(done);
    }
    if (m_window && IsWindow(m_window)) {
        InvalidateRect(m_window, nullptr, FALSE);
        UpdateWindow(m_window);
    }
    // A pump result of 0 is taken as quit, and m_quit then stays set.
    if ((m_holdCommands ? PumpPendingMessagesExceptCommands() : PumpPendingMessages()) == 0) m_quit = true;
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
}

// The high bit tells that the key is down at this moment.
bool CProgressPacer::AbortKey(int vk) const { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

CBarPacer::CBarPacer(const char* message, int sizePercent, uint64_t maximum, HWND window, DWORD intervalMs,
                     COLORREF color)
    : m_bar(message, sizePercent, maximum), m_pacer(&m_bar, window, intervalMs)
{
    if (m_bar.m_hWnd && color != BAR_COLOR_DEFAULT) m_bar.SetBarColor(color);
}

void CBarPacer::SetMessage(const char* text)
{
    m_bar.m_strMessage = text;
    m_bar.Resize();
}
