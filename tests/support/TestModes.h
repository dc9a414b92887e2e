#pragma once
// Stand-ins for the modes and tool windows of later tools, put into the mode
// factory and the tool-window table for the length of a test: a mode that
// writes every call it receives to a shared log ("12 up", "12 activate",
// "12 end", "12 deleted") and runs the test's hook for it, and a popup window
// that keeps its global instance pointer as a tool window does. Header only.

#include "modes/ModeBase.h"
#include "modes/ModeFactory.h"
#include "modes/ToolWindows.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// Every call the recording modes received, in order.
inline std::vector<std::string>& TestModeLog()
{
    static std::vector<std::string> log;
    return log;
}

// Per mode id: what a recording mode does when it receives an event (the
// event's name as in the log: "down", "up", "move", "dblclk", "rdblclk",
// "key", "timer", "cursor", "drawback", "overlay", "update", "activate", "end").
inline std::map<int, std::function<void(const std::string& event)>>& TestModeHooks()
{
    static std::map<int, std::function<void(const std::string&)>> hooks;
    return hooks;
}

inline int CountLogged(const std::string& entry)
{
    int n = 0;
    for (const std::string& e : TestModeLog()) n += e == entry;
    return n;
}

class CRecordingMode : public CEventModeBase {
public:
    explicit CRecordingMode(int id) : m_Id(id) {}
    ~CRecordingMode() override { TestModeLog().push_back(std::to_string(m_Id) + " deleted"); }
    void OnLButtonDown(UINT, CPoint) override { Record("down"); }
    void OnLButtonUp(UINT, CPoint) override { Record("up"); }
    void OnMouseMove(UINT, CPoint) override { Record("move"); }
    void OnLButtonDblClk(UINT, CPoint) override { Record("dblclk"); }
    void OnRButtonDblClk(UINT, CPoint) override { Record("rdblclk"); }
    int OnSetCursor(CWnd*, UINT, UINT) override
    {
        Record("cursor");
        return 1;
    }
    void OnKeyDown(UINT, UINT, UINT) override { Record("key"); }
    void OnTimer(UINT_PTR) override { Record("timer"); }
    void DrawBackBuffer() override { Record("drawback"); }
    void DrawOverlay(CDC*) override { Record("overlay"); }
    void UpdateCommandUI() override { Record("update"); }
    void Activate() override { Record("activate"); }
    void OnEnd() override { Record("end"); }

    int m_Id;
    int m_Calls = 0;

private:
    // Logs, runs the hook, then touches the object again: a hook that ended
    // this mode must not have freed it.
    void Record(const char* event)
    {
        TestModeLog().push_back(std::to_string(m_Id) + " " + event);
        auto hook = TestModeHooks().find(m_Id);
        if (hook != TestModeHooks().end() && hook->second) {
            const auto run = hook->second;   // a copy: the hook may replace itself
            run(event);
        }
        ++m_Calls;
    }
};

template <int Id>
CEventModeBase* MakeRecordingMode()
{
    return new CRecordingMode(Id);
}

// The recording mode in row Id of the factory while the object lives; the
// log and the hooks start empty.
template <int Id>
class ScopedTestMode {
public:
    ScopedTestMode() : m_Old(SetModeMakerForTesting(Id, MakeRecordingMode<Id>))
    {
        TestModeLog().clear();
        TestModeHooks().erase(Id);
    }
    ~ScopedTestMode()
    {
        SetModeMakerForTesting(Id, m_Old);
        TestModeHooks().erase(Id);
    }
    ScopedTestMode(const ScopedTestMode&) = delete;
    ScopedTestMode& operator=(const ScopedTestMode&) = delete;

private:
    ModeMaker m_Old;
};

// A tool window: a hidden popup that sets *Slot when made and clears it when
// destroyed, deleting itself as modeless windows do.
template <CWnd** Slot>
class CTestToolWindow : public CWnd {
public:
    void PostNcDestroy() override
    {
        if (*Slot == this) *Slot = nullptr;
        delete this;
    }
};

template <CWnd** Slot>
void MakeTestToolWindow(CWnd*)
{
    auto* w = new CTestToolWindow<Slot>;
    w->CreateEx(0, AfxRegisterWndClass(0), "tool", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr);
    *Slot = w;
}

// The test window in the row of dialogId while the object lives; a window still
// open at the end is destroyed.
template <CWnd** Slot>
class ScopedTestToolWindow {
public:
    explicit ScopedTestToolWindow(int dialogId)
        : m_Dialog(dialogId), m_Old(SetToolWindowMakerForTesting(dialogId, MakeTestToolWindow<Slot>))
    {
    }
    ~ScopedTestToolWindow()
    {
        if (*Slot && IsWindow((*Slot)->GetSafeHwnd())) (*Slot)->DestroyWindow();
        *Slot = nullptr;
        SetToolWindowMakerForTesting(m_Dialog, m_Old);
    }
    ScopedTestToolWindow(const ScopedTestToolWindow&) = delete;
    ScopedTestToolWindow& operator=(const ScopedTestToolWindow&) = delete;

private:
    int m_Dialog;
    ToolWindowMaker m_Old;
};
