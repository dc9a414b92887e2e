#pragma once
// The state of each window of a self-drawn control class, kept by window
// handle: made at WM_CREATE, dropped at WM_NCDESTROY, found by the other messages.

#include "platform/base/Win32Types.h"

#include <map>

template <typename State>
class CControlStates {
public:
    void Make(HWND hwnd, const State& state = State{}) { m_States[hwnd] = state; }
    void Drop(HWND hwnd) { m_States.erase(hwnd); }
    // Null for a window that has none (not made yet, or gone).
    State* Find(HWND hwnd)
    {
        auto it = m_States.find(hwnd);
        return it == m_States.end() ? nullptr : &it->second;
    }

private:
    std::map<HWND, State> m_States;
};
