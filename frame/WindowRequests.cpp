/*
 * Connects the requests of computations to MFC windows: small adapter functions fill handler
 * tables, and InstallWindowRequests registers them all in one call. The repaint and status
 * adapters look up their window at each call, so they can be installed before it exists. The
 * progress adapters instead make a new object for each request and hand its ownership to the
 * caller.
 */
#include "frame/WindowRequests.h"

#include "app/Feedback.h"
#include "app/ProgressWindowScope.h"
#include "app/Report.h"
#include "app/TerravaView.h"
#include "app/ViewRequests.h"
#include "app/WindowHelpers.h"
#include "frame/MainFrm.h"
#include "platform/afx/Afx.h"
#include "ui/AlphaMessage.h"
#include "tin/CalcTinWindows.h"
#include "ui/Progress.h"
#include "ui/ProgressPacer.h"

namespace {

BOOL RepaintMainView()
{
    if (!g_MainView || !IsWindow(SafeHwnd(g_MainView))) return FALSE;
    g_MainView->InvalidateRect(nullptr, FALSE);
    // Paints at once instead of waiting for an idle message queue, so the view changes even while
    // a computation keeps the thread busy.
    g_MainView->UpdateWindow();
    return TRUE;
}

void SetFirstPaneText(const char* text)
{
    if (g_StatusBar && IsWindow(g_StatusBar->GetSafeHwnd())) {
        g_StatusBar->SetPaneText(0, text);
        return;
    }
    if (g_MainFrame) {
        if (IsWindow(g_MainFrame->m_wndStatusBar.GetSafeHwnd())) g_MainFrame->m_wndStatusBar.SetPaneText(0, text);
        // A main frame whose bar has no window ends the search too: the text is dropped and the
        // main window below is not tried.
        return;
    }
    if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd())) frame->SetMessageText(text);
}

// The shape may last only until the next mouse move, when the window under the pointer can set its
// own.
void SetWaitCursor(bool wait) { SetCursor(LoadCursor(nullptr, wait ? IDC_WAIT : IDC_ARROW)); }

std::unique_ptr<ProgressFeedback> MakePacer(HWND window, DWORD intervalMs)
{
    return std::make_unique<CProgressPacer>(nullptr, window, intervalMs);
}

std::unique_ptr<ProgressFeedback> MakeBarPacer(const char* message, int sizePercent, uint64_t maximum, HWND window,
                                               DWORD intervalMs)
{
    return std::make_unique<CBarPacer>(message, sizePercent, maximum, window, intervalMs);
}

std::unique_ptr<ProgressFeedback> MakeHoldingBarPacer(const char* message, int sizePercent, uint64_t maximum)
{
    auto pacer = std::make_unique<CBarPacer>(message, sizePercent, maximum);
    // Called while the concrete type is still known; the caller gets only a ProgressFeedback.
    pacer->HoldCommands();
    return pacer;
}

int ShowProgramMessage(const char* text, UINT type) { return AfxMessageBox(text, type); }

int ShowOwnedMessage(HWND owner, const char* text, const char* caption, UINT type)
{
    return ::MessageBox(owner, text, caption, type);
}

// Holds the window object as a member, so destroying the scope destroys that object too, whether
// or not Close was called.
class CProgressWindowScope final : public ProgressWindowScope {
public:
    CProgressWindowScope(int32_t kind, const char* title, HWND owner) : m_window(kind, title, owner) {}
    void Close() override { m_window.Close(); }

private:
    CProgressWindow m_window;
};

std::unique_ptr<ProgressWindowScope> OpenWindowOfProgress(int32_t kind, const char* title, HWND owner)
{
    return std::make_unique<CProgressWindowScope>(kind, title, owner);
}

} // namespace

void InstallWindowRequests()
{
    ViewRequestHandlers handlers;
    handlers.redraw = RepaintMainView;
    handlers.statusText = SetFirstPaneText;
    handlers.waitCursor = SetWaitCursor;
    InstallViewRequests(handlers);
    FeedbackFactories factories;
    factories.plain = MakePacer;
    factories.bar = MakeBarPacer;
    InstallFeedbackFactories(factories);
    InstallHoldingBarFactory(MakeHoldingBarPacer);
    ReportHandlers reports;
    reports.message = ShowProgramMessage;
    reports.messageTo = ShowOwnedMessage;
    InstallReportHandlers(reports);
    OverlayMessageHandlers overlay;
    overlay.show = ShowAlphaMessage;
    overlay.hide = HideAlphaMessage;
    InstallOverlayMessage(overlay);
    InstallBusyWindows();
    InstallToolWindowPlacement();
    InstallCalcTinWindows();
    InstallProgressWindowOpener(OpenWindowOfProgress);
}
