// The mode holder: starting, pushing, removing and resetting modes with their
// windows, forwarding the view's events, the one-shot rule, the side-bar flags
// and closing the modeless tool windows.

#include "modes/ModeHolder.h"

#include "app/TerravaView.h"
#include "frame/MainFrm.h"
#include "modes/ToolWindows.h"
#include "sections/ProfileWindow.h"
#include "ui/AlphaMessage.h"

#include <algorithm>

namespace {

// Takes the address of a window pointer, so that a window created or replaced later is seen
// through the same slot. A null slot, a null pointer and a window already destroyed all give
// false.
bool WindowExists(CWnd* const* slot) { return slot && *slot && IsWindow((*slot)->GetSafeHwnd()); }

// Destroys the window a slot points to when it exists and is enabled; a disabled
// window (showing a modal dialog) is left open.
void CloseWindowIn(CWnd** slot)
{
    if (WindowExists(slot) && (*slot)->IsWindowEnabled()) (*slot)->DestroyWindow();
}

} // namespace

// Counts one call into the holder as finished and deletes ended modes only at depth zero. When
// StartMode calls ResetModes, the inner guard leaves the depth above zero and the old modes
// survive until StartMode returns. The list is swapped out first, so a destructor that reaches the
// holder does not disturb the loop.
CEventModeParent::CDispatch::~CDispatch()
{
    if (--m_Holder.m_DispatchDepth > 0) return;
    std::vector<CEventModeBase*> retired;
    retired.swap(m_Holder.m_Retired);
    for (CEventModeBase* mode : retired) delete mode;
}

CEventModeParent::CEventModeParent() { EnableAllBars(); }

// The guard makes this the outermost call, so the modes ended by ResetModes are deleted at the end
// of this body, while the holder's members still exist.
CEventModeParent::~CEventModeParent()
{
    CDispatch dispatch(*this);
    ResetModes();
    CloseExtraWindows();
}

// ---- Starting and ending -------------------------------------------------------------------

CEventModeBase* CEventModeParent::CreateMode(int id)
{
    // At most one entry per number: a mode already in the list is not made again. The caller must
    // append the result, or nothing will end and delete it.
    if (HasMode(id)) return nullptr;
    CDispatch dispatch(*this);
    return MakeModeObject(id);
}

bool CEventModeParent::StartMode(int id, CWnd** window, bool exclusive)
{
    CDispatch dispatch(*this);
    HideAlphaMessage();
    // This must come before CreateMode. It empties the list, so restarting a running mode is not
    // refused as a duplicate, and the old modes finish their OnEnd before the new constructor
    // runs.
    ResetModes();
    CEventModeBase* mode = CreateMode(id);
    // The slot is kept even when no mode was made. A bound window closes with the next RemoveMode
    // or ResetModes, an extra one only through CloseExtraWindows.
    if (window) {
        if (exclusive) {
            CloseBoundWindow();
            m_BoundWindow = window;
        } else {
            m_ExtraWindows.push_back(window);
        }
    }
    if (mode) {
        AppendEntry(id, mode, false);
        // ResetModes has just enabled all the bars, so the restriction can only be applied after
        // it.
        if (IsHeatMapMode(id)) SwitchToAsBuiltBar();
    }
    ActivateFront();
    // False only if no mode was made, no window was given and the start was exclusive.
    return mode || window || !exclusive;
}

bool CEventModeParent::PushOneShotMode(int id)
{
    CDispatch dispatch(*this);
    CEventModeBase* mode = CreateMode(id);
    if (!mode) return false;
    // Set before the entry goes in front. The mode underneath stays in the list without OnEnd and
    // gets Activate again once this one is gone.
    mode->m_OneShot = 1;
    AppendEntry(id, mode, true);
    ActivateFront();
    return true;
}

void CEventModeParent::RemoveMode(int id)
{
    CDispatch dispatch(*this);
    HideAlphaMessage();
    // The bound window closes whichever id is passed, even if no such mode is running.
    CloseBoundWindow();
    m_BoundWindow = nullptr;
    std::vector<stModeEntry> ended;
    // The order of the remaining modes decides which one comes to the front, so the partition has
    // to be stable.
    const auto kept = std::stable_partition(m_Modes.begin(), m_Modes.end(),
                                            [id](const stModeEntry& e) { return e.id != id; });
    ended.assign(kept, m_Modes.end());
    m_Modes.erase(kept, m_Modes.end());
    // The entries have already left the list, so HasMode is false for them inside their own OnEnd,
    // and a nested RemoveMode cannot end them twice.
    EndEntries(ended);
    if (IsHeatMapMode(id)) EnableAllBars();
    ActivateFront();
}

void CEventModeParent::ResetModes()
{
    CDispatch dispatch(*this);
    HideAlphaMessage();
    CloseBoundWindow();
    m_BoundWindow = nullptr;
    std::vector<stModeEntry> ended;
    ended.swap(m_Modes);
    EndEntries(ended);
    EnableAllBars();
}

// Calls Activate on the mode where it stands; it does not move to the front.
bool CEventModeParent::ReactivateMode(int id)
{
    CDispatch dispatch(*this);
    auto it = std::find_if(m_Modes.begin(), m_Modes.end(), [id](const stModeEntry& e) { return e.id == id; });
    if (it == m_Modes.end()) return false;
    it->mode->Activate();
    return true;
}

bool CEventModeParent::HasMode(int id) const
{
    return std::any_of(m_Modes.begin(), m_Modes.end(), [id](const stModeEntry& e) { return e.id == id; });
}

// Mode numbers start at 1, so 0 can stand for an empty list.
int CEventModeParent::FrontModeId() const { return m_Modes.empty() ? 0 : m_Modes.front().id; }

void CEventModeParent::CloseExtraWindows()
{
    std::vector<CWnd**> windows;
    windows.swap(m_ExtraWindows);
    for (CWnd** slot : windows) CloseWindowIn(slot);
}

void CEventModeParent::SwitchToAsBuiltBar()
{
    std::fill(std::begin(m_BarEnabled), std::end(m_BarEnabled), 0);
    m_BarEnabled[BAR_FLAG_AS_BUILT] = 1;
    // SendMessage returns only after the frame has handled the command, so the flags are set
    // beforehand for the handler to see.
    if (g_MainFrameHwnd && IsWindow(g_MainFrameHwnd)) ::SendMessage(g_MainFrameHwnd, WM_COMMAND, ID_SHOW_AS_BUILT_BAR, 0);
}

// ---- Inside the list -------------------------------------------------------------------------

void CEventModeParent::AppendEntry(int id, CEventModeBase* mode, bool inFront)
{
    const stModeEntry entry{id, mode, m_NextSerial++};
    m_Modes.insert(inFront ? m_Modes.begin() : m_Modes.end(), entry);
}

// Runs the end actions of modes already taken out of the list; the objects
// are deleted when the outermost call into the holder returns.
void CEventModeParent::EndEntries(std::vector<stModeEntry>& entries)
{
    for (const stModeEntry& e : entries) {
        // Retired before OnEnd runs, so the object is already queued for deletion whatever that
        // handler does.
        m_Retired.push_back(e.mode);
        e.mode->OnEnd();
    }
    entries.clear();
}

void CEventModeParent::CloseBoundWindow() { CloseWindowIn(m_BoundWindow); }

void CEventModeParent::ActivateFront()
{
    if (!m_Modes.empty() && m_Modes.front().mode) m_Modes.front().mode->Activate();
}

void CEventModeParent::EnableAllBars() { std::fill(std::begin(m_BarEnabled), std::end(m_BarEnabled), 1); }

// With no mode running, events go to the member m_NoMode, so callers need no empty-list case of
// their own.
CEventModeBase* CEventModeParent::EventTarget()
{
    if (m_Modes.empty()) return &m_NoMode;
    return m_Modes.front().mode;
}

// ---- The view's events ------------------------------------------------------------------------

void CEventModeParent::DrawBackBuffer()
{
    CDispatch dispatch(*this);
    if (CEventModeBase* mode = EventTarget()) mode->DrawBackBuffer();
}

void CEventModeParent::DrawOverlay(CDC* dc)
{
    CDispatch dispatch(*this);
    if (CEventModeBase* mode = EventTarget()) mode->DrawOverlay(dc);
}

void CEventModeParent::OnLButtonDown(UINT flags, CPoint point)
{
    CDispatch dispatch(*this);
    if (CEventModeBase* mode = EventTarget()) mode->OnLButtonDown(flags, point);
}

void CEventModeParent::OnLButtonUp(UINT flags, CPoint point)
{
    CDispatch dispatch(*this);
    if (m_Modes.empty()) {
        m_NoMode.OnLButtonUp(flags, point);
        return;
    }
    // A copy, not a reference: the handler may change m_Modes and move or remove the entry.
    const stModeEntry front = m_Modes.front();
    if (!front.mode) return;
    front.mode->OnLButtonUp(flags, point);
    // The handler may have ended modes or started others; the object itself
    // lives until this dispatch returns.
    if (!front.mode->m_OneShot) return;
    // The serial identifies this very entry. If the handler replaced serial 7 with a new mode of
    // the same number, that one has serial 8, is not found here and stays.
    auto it = std::find_if(m_Modes.begin(), m_Modes.end(),
                           [&](const stModeEntry& e) { return e.serial == front.serial; });
    if (it == m_Modes.end()) return;
    // If the handler pushed another mode on top, that mode is already active and must not be
    // activated again.
    const bool wasFront = it == m_Modes.begin();
    std::vector<stModeEntry> ended{*it};
    m_Modes.erase(it);
    EndEntries(ended);
    if (wasFront) ActivateFront();
}

void CEventModeParent::OnMouseMove(UINT flags, CPoint point)
{
    CDispatch dispatch(*this);
    if (CEventModeBase* mode = EventTarget()) mode->OnMouseMove(flags, point);
}

void CEventModeParent::OnLButtonDblClk(UINT flags, CPoint point)
{
    CDispatch dispatch(*this);
    if (CEventModeBase* mode = EventTarget()) mode->OnLButtonDblClk(flags, point);
}

void CEventModeParent::OnRButtonDblClk(UINT flags, CPoint point)
{
    CDispatch dispatch(*this);
    if (CEventModeBase* mode = EventTarget()) mode->OnRButtonDblClk(flags, point);
}

void CEventModeParent::OnKeyDown(UINT virtualKey, UINT repeat, UINT flags)
{
    CDispatch dispatch(*this);
    if (CEventModeBase* mode = EventTarget()) mode->OnKeyDown(virtualKey, repeat, flags);
}

int CEventModeParent::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    CDispatch dispatch(*this);
    CEventModeBase* mode = EventTarget();
    return mode ? mode->OnSetCursor(window, hitTest, message) : 0;
}

void CEventModeParent::OnTimer(UINT_PTR timerId)
{
    CDispatch dispatch(*this);
    if (!m_Modes.empty() && m_Modes.front().mode) m_Modes.front().mode->OnTimer(timerId);
}

void CEventModeParent::UpdateCommandUI()
{
    CDispatch dispatch(*this);
    if (!m_Modes.empty() && m_Modes.front().mode) m_Modes.front().mode->UpdateCommandUI();
}

// ---- The main view's holder -----------------------------------------------------------------

CEventModeParent* MainModeHolder() { return g_MainView ? &g_MainView->m_Modes : nullptr; }

// The HasMode test keeps repeated focus events from restarting a running mode. The window is
// registered as an extra one, so ending the mode leaves it open.
bool RestartModeOnFocus(int id, CWnd** window)
{
    CEventModeParent* holder = MainModeHolder();
    if (!holder || holder->HasMode(id)) return false;
    holder->StartMode(id, window, false);
    return true;
}

void CloseModelessWindows()
{
    if (CEventModeParent* holder = MainModeHolder()) holder->CloseExtraWindows();
    if (g_DxfoutHwnd) {
        if (IsWindow(g_DxfoutHwnd)) ::DestroyWindow(g_DxfoutHwnd);
        // This is a bare handle and not a window object, so it is cleared here to keep a stale
        // value from being used later.
        g_DxfoutHwnd = nullptr;
    }
    // These windows go whether or not they are enabled.
    for (CWnd** slot : {&g_OdnSftDlg, &g_ContourMapDlg, &g_MoveRotateDlg, &g_VecCreateDlg, &g_CrossOdnDlg})
        if (WindowExists(slot)) (*slot)->DestroyWindow();
}

// Like the last loop of CloseModelessWindows, this ignores whether a window is enabled; the modes
// themselves are not ended here.
void CloseSectionWindows()
{
    if (g_ProfileDlg && IsWindow(g_ProfileDlg->GetSafeHwnd())) g_ProfileDlg->DestroyWindow();
    for (CWnd** slot : {&g_OudanDlg, &g_OdnSftDlg, &g_QuickOdnDlg})
        if (WindowExists(slot)) (*slot)->DestroyWindow();
}
