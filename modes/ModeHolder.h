#pragma once
// The interaction modes of the main view: the base of every mode, the holder
// that keeps the list of running modes (the front entry is the current mode)
// with the tool windows tied to them, and the closing of the modeless tool
// windows before a new task. So far the factory knows only the modes without
// behaviour of their own (1 and 5). The view passes its events to the holder,
// which hands them to the current mode.

#include "platform/base/Win32Types.h"

#include <cstdint>
#include <vector>

class CWnd;
class CDC;

constexpr int MODE_SAMPLE = 1;          // empty mode of the sample dialog
constexpr int MODE_TRI_CALC = 5;        // empty one-shot mode over the breakline mode while the TIN is made

class CEventModeBase {
public:
    CEventModeBase() = default;
    virtual ~CEventModeBase() = default;
    CEventModeBase(const CEventModeBase&) = delete;
    CEventModeBase& operator=(const CEventModeBase&) = delete;
    // Runs each time the mode becomes the current one.
    virtual void Activate() = 0;

    // The view's events; a mode overrides those it uses. Draw paints into the
    // back buffer before it is shown, DrawOverlay on the window afterwards.
    virtual void Draw() {}
    virtual void DrawOverlay(CDC*) {}
    virtual void LButtonDown(UINT, POINT) {}
    virtual void LButtonUp(UINT, POINT) {}
    virtual void MouseMove(UINT, POINT) {}
    virtual void LButtonDblClk(UINT, POINT) {}
    virtual void RButtonDblClk(UINT, POINT) {}
    // Sets *handled when the mode used the key (the view then does not navigate).
    virtual void KeyDown(UINT, uint8_t* handled) { (void)handled; }
    // 1 when the mode set the cursor.
    virtual int SetCursor() { return 0; }
    virtual void Timer(UINT_PTR) {}

    uint8_t m_OneShot = 0;              // 1: removed after its next left button-up
};

struct stModeEntry {
    int32_t id;
    CEventModeBase* mode;               // owned by the holder
};

constexpr int MODE_BAR_FLAGS = 7;       // side-bar commands enabled while no heat-map mode runs

class CEventModeParent {
public:
    CEventModeParent();
    ~CEventModeParent();
    CEventModeParent(const CEventModeParent&) = delete;
    CEventModeParent& operator=(const CEventModeParent&) = delete;

    // A new mode object for id; null when a mode with id runs or id makes no mode.
    CEventModeBase* CreateMode(int id);
    // Ends all modes, creates mode id, ties window to it (exclusive: as the bound
    // window, else in the extra-window list) and activates it. False only when no
    // mode was made, no window given and exclusive asked.
    bool StartMode(int id, CWnd** window, bool exclusive);
    // Puts mode id in front of the current one, which stays beneath it; false
    // (nothing changed) when the mode cannot be made.
    bool PushOneShotMode(int id);
    // Ends every mode with id, closes the bound window and activates the front mode.
    void RemoveMode(int id);
    // Ends all modes and closes the bound window; the extra windows stay open.
    void ResetModes();
    bool HasMode(int id) const;
    // Id of the current mode; 0 while no mode runs.
    int FrontModeId() const;
    // Closes the windows of the extra-window list and empties it.
    void CloseExtraWindows();

    // The view's events, passed to the current mode (nothing while none runs).
    // A left button-up ends a one-shot mode afterwards and activates the mode
    // beneath it.
    void Draw();
    void DrawOverlay(CDC* dc);
    void LButtonDown(UINT flags, POINT point);
    void LButtonUp(UINT flags, POINT point);
    void MouseMove(UINT flags, POINT point);
    void LButtonDblClk(UINT flags, POINT point);
    void RButtonDblClk(UINT flags, POINT point);
    void KeyDown(UINT key, uint8_t* handled);
    int SetCursor();
    void Timer(UINT_PTR id);

    int32_t m_BarEnabled[MODE_BAR_FLAGS];

private:
    void CloseBoundWindow();
    void ActivateFront();
    CEventModeBase* Front() const { return m_Modes.empty() ? nullptr : m_Modes.front().mode; }

    std::vector<stModeEntry> m_Modes;
    CWnd** m_BoundWindow = nullptr;     // address of the bound window's instance pointer
    std::vector<CWnd**> m_ExtraWindows;
};

// The holder of the main view; null while no view exists.
CEventModeParent* MainModeHolder();

// Closes every modeless tool window before a different task begins: the extra
// windows of the main view's holder. Ends no mode and leaves the bound window.
void CloseModelessWindows();
