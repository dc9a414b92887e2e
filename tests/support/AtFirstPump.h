#pragma once
// Runs an action at the first pump of the messages after the object is made:
// a hidden window gets a posted message and runs the action when it reaches
// it. For tests of long runs that let the screen run, to do what a user could
// do in the middle of them. The window goes with the object. Header only.

#include "platform/kernel/Clock.h"
#include "platform/user/UiHost.h"
#include "platform/user/WinUser.h"
#include "tests/support/SteppingClock.h"

#include <functional>
#include <utility>

class AtFirstPump {
public:
    explicit AtFirstPump(std::function<void()> action)
    {
        WNDCLASS wc{};
        wc.lpfnWndProc = &AtFirstPump::Proc;
        wc.lpszClassName = CLASS_NAME;
        RegisterClass(&wc);
        m_window = CreateWindowEx(0, CLASS_NAME, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        Action() = std::move(action);
        Ran() = false;
        PostMessage(m_window, WM_APP + 1, 0, 0);
    }
    ~AtFirstPump()
    {
        Action() = nullptr;
        if (m_window && IsWindow(m_window)) DestroyWindow(m_window);
    }
    AtFirstPump(const AtFirstPump&) = delete;
    AtFirstPump& operator=(const AtFirstPump&) = delete;

    // Whether the messages were pumped and the action ran.
    bool HasRun() const { return Ran(); }

private:
    static constexpr const char* CLASS_NAME = "TestAtFirstPump";

    static std::function<void()>& Action()
    {
        static std::function<void()> action;
        return action;
    }
    static bool& Ran()
    {
        static bool ran = false;
        return ran;
    }
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM w, LPARAM l)
    {
        if (message == WM_APP + 1 && Action()) {
            const std::function<void()> action = std::move(Action());
            Action() = nullptr;
            Ran() = true;
            action();
            return 0;
        }
        return DefWindowProc(hwnd, message, w, l);
    }

    HWND m_window = nullptr;
};

// The user clicks button, and action runs at the first pump of the run the click
// starts: the clock moves a millisecond at every reading meanwhile, so the run's
// 110 ms updates come round; after is the clock again when it ends. True when
// the run let the screen run and the action ran.
inline bool ClickWithActionAtFirstPump(HWND button, std::function<void()> action, IClock& after)
{
    SteppingClock stepping;
    SetClock(&stepping);
    AtFirstPump during(std::move(action));
    UserInputClick(button);
    SetClock(&after);
    return during.HasRun();
}

