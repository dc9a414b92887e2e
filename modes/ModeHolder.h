#pragma once
// The mode holder of the main view: the list of running modes (the front
// entry is the current mode and receives the view's events; with an empty
// list the embedded default mode does), the tool windows tied to the modes,
// the seven side-bar enable flags, and CloseModelessWindows.
//
// Starting a mode ends all others, so the list holds at most one started mode
// and the one-shot modes pushed over it; a one-shot mode is removed after its
// next left button-up and the mode beneath it is activated again.
//
// Windows: the bound window belongs to the current modes and is closed whenever
// modes are started, removed or reset; the extra windows stay open until
// CloseModelessWindows. The holder keeps the addresses of the windows' global
// instance pointers (modes/ToolWindows.h), and destroys a window only while it
// exists and is enabled (a disabled one shows a modal dialog).
//
// Re-entrancy: a mode's handler may run modal loops, during which the view keeps
// delivering events, and may end its own mode or start another. Removing a mode
// runs its end actions (OnEnd) at once; the object is deleted only when the
// outermost call into the holder returns, so no handler still running is left
// with a freed object. The holder reads its list afresh after every call into a
// mode; the one-shot rule removes the entry that received the button-up, found
// by its serial number, never by the mode's address.

#include "modes/ModeFactory.h"
#include "modes/ViewModes.h"
#include "platform/afx/Afx.h"

#include <cstdint>
#include <vector>

struct stModeEntry {
    int32_t id;
    CEventModeBase* mode;               // owned by the holder
    uint32_t serial;                    // tells entries apart while modes come and go
};

// Side-bar enable flags: the commands that switch the side bars are enabled
// while their flag is non-zero.
constexpr int MODE_BAR_FLAGS = 7;
constexpr int BAR_FLAG_AS_BUILT = 5;    // the as-built bar: the one left while a heat-map mode runs
constexpr UINT ID_SHOW_AS_BUILT_BAR = 397;

class CEventModeParent {
public:
    CEventModeParent();
    ~CEventModeParent();
    CEventModeParent(const CEventModeParent&) = delete;
    CEventModeParent& operator=(const CEventModeParent&) = delete;

    // A new mode object for id, not yet in the list; null when a mode with id
    // runs, id makes no mode (modes/ModeFactory.h) or memory runs out.
    CEventModeBase* CreateMode(int id);
    // Ends all modes, makes mode id, ties window to it (exclusive: as the bound
    // window, else appended to the extra windows), makes it current and
    // activates it. False only when no mode was made, no window given and
    // exclusive asked.
    bool StartMode(int id, CWnd** window, bool exclusive);
    // Puts a new mode id with the one-shot flag in front of the current one,
    // which stays beneath it. False, nothing changed, when it cannot be made
    // (also when id runs already). The overlay and the windows stay.
    bool PushOneShotMode(int id);
    // Ends every mode with id, closes and unbinds the bound window, and
    // activates the front mode (also when no mode had id).
    void RemoveMode(int id);
    // Ends all modes and closes the bound window; the extra windows stay open.
    void ResetModes();
    // Activate of the first mode with id again, wherever it stands; false when
    // none has id.
    bool ReactivateMode(int id);
    bool HasMode(int id) const;
    // Id of the current mode; 0 while no mode runs.
    int FrontModeId() const;
    // Closes the windows of the extra-window list and empties it.
    void CloseExtraWindows();
    // Only the as-built side bar may be chosen; shows it (command 397 to the
    // main frame).
    void SwitchToAsBuiltBar();

    // The view's events, for the current mode (the default mode while the list
    // is empty; timers then go nowhere). A left button-up ends a one-shot mode
    // afterwards and activates the mode beneath it.
    void DrawBackBuffer();
    void DrawOverlay(CDC* dc);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDblClk(UINT flags, CPoint point);
    void OnKeyDown(UINT virtualKey, UINT repeat, UINT flags);
    int OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    void OnTimer(UINT_PTR timerId);
    // The current mode's UpdateCommandUI (nothing while no mode runs).
    void UpdateCommandUI();

    int32_t m_BarEnabled[MODE_BAR_FLAGS];

private:
    // Counts the calls into the holder in progress; the last one to return
    // deletes the modes removed meanwhile.
    class CDispatch {
    public:
        explicit CDispatch(CEventModeParent& holder) : m_Holder(holder) { ++holder.m_DispatchDepth; }
        ~CDispatch();
        CDispatch(const CDispatch&) = delete;
        CDispatch& operator=(const CDispatch&) = delete;

    private:
        CEventModeParent& m_Holder;
    };

    void AppendEntry(int id, CEventModeBase* mode, bool inFront);
    void EndEntries(std::vector<stModeEntry>& entries);
    void CloseBoundWindow();
    void ActivateFront();
    void EnableAllBars();
    // The mode the view's events go to: the front mode, or the default one.
    CEventModeBase* EventTarget();

    CENoMode m_NoMode;
    CWnd** m_BoundWindow = nullptr;     // address of the bound window's instance pointer
    std::vector<stModeEntry> m_Modes;
    std::vector<CWnd**> m_ExtraWindows;
    std::vector<CEventModeBase*> m_Retired;   // ended, deleted when the dispatch depth returns to 0
    int m_DispatchDepth = 0;
    uint32_t m_NextSerial = 1;
};

// The holder of the main view; null while no view exists.
CEventModeParent* MainModeHolder();

// A modeless tool window calls this from its focus handler, so that clicking
// the window of a tool that another tool replaced brings the tool back: mode id
// is started (not exclusive, with the window's own pointer as an extra window,
// or none) unless it runs already. True when it was started.
bool RestartModeOnFocus(int id, CWnd** window);

// Closes every modeless tool window before a different task begins: the extra
// windows of the main view's holder, the 3D-DXF export dialog and the shift,
// colour-map, move-and-rotate, vector and cross-shaped section windows. Ends no
// mode and leaves the bound window.
void CloseModelessWindows();

// Closes the windows that show sections: the longitudinal profile and
// cross-section windows (which CloseModelessWindows leaves open beside the
// station lists), the shift window and the quick-section browser. Called when
// the section data they show are cleared or replaced (a new data set, another
// alignment set, a clear, a section calculation), so that no window keeps
// showing, fitting to or editing sections that are gone.
void CloseSectionWindows();
