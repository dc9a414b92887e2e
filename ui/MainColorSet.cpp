/*
 * Keeps a modeless colour window and its view mode in step. ToggleMainColorWindow ends a running
 * mode, or creates the window if needed and starts the mode on it; PostNcDestroy removes the mode
 * when the window goes first. Both sides share g_ColorDialog.
 */
#include "ui/MainColorSet.h"

#include "app/EditState.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "ui/AlphaMessage.h"

CWnd* g_ColorDialog = nullptr;

namespace {
constexpr int IDC_CLOSE_WINDOW = 1453;
} // namespace

BEGIN_MESSAGE_MAP(CMainColorSet, CPaletteColorPage)
    ON_WM_SETFOCUS()
    ON_BN_CLICKED(IDC_CLOSE_WINDOW, OnCloseButton)
END_MESSAGE_MAP()

CMainColorSet::CMainColorSet(CWnd* parent) : CPaletteColorPage(IDD, parent)
{
    CloseModelessWindows();
    g_EditOp = 0;
    g_RndEditMode = 0;
    g_TriEditMode = 0;
    // Set before Create, so messages handled during creation already find the window.
    g_ColorDialog = this;
    if (Create(IDD, parent))
        ShowWindow(SW_SHOW);
    else if (g_ColorDialog == this)
        g_ColorDialog = nullptr;
}

CMainColorSet::~CMainColorSet()
{
    if (g_ColorDialog == this) g_ColorDialog = nullptr;
}

void CMainColorSet::PostNcDestroy()
{
    if (g_ColorDialog == this) g_ColorDialog = nullptr;
    // The mode may already have ended, so it is removed only if still present.
    if (CEventModeParent* modes = MainModeHolder())
        if (modes->HasMode(MODE_MAIN_COLOR_SET)) modes->RemoveMode(MODE_MAIN_COLOR_SET);
    RedrawMainView();
    // The window must come from new, and no member may be used after this.
    delete this;
}

void CMainColorSet::OnSetFocus(CWnd* old)
{
    CPaletteColorPage::OnSetFocus(old);
    RestartModeOnFocus(MODE_MAIN_COLOR_SET, &g_ColorDialog);
}

void ToggleMainColorWindow(CWnd* parent)
{
    CEventModeParent* modes = MainModeHolder();
    if (!modes) return;
    if (modes->HasMode(MODE_MAIN_COLOR_SET)) {
        modes->RemoveMode(MODE_MAIN_COLOR_SET);
        RedrawMainView();
        return;
    }
    if (!g_ColorDialog) {
        auto* window = new CMainColorSet(parent);
        // The constructor reports failure by leaving the pointer null.
        if (!g_ColorDialog) {
            delete window;
            return;
        }
    }
    modes->StartMode(MODE_MAIN_COLOR_SET, &g_ColorDialog, true);
    RedrawMainViewFull();
}
