#pragma once
// The windows a modal run (a dialog, a message box, a dialog of the host)
// disables while it runs.

#include "platform/user/WinUser.h"

// Disables, for a run owned by the top-level window owner, that window and the
// window at the root of its owners when that is another one (the main window
// of a modeless tool window), so that no command starts beneath the run. Each
// only when it was enabled; Restore enables again what this disabled.
class CModalOwners {
public:
    explicit CModalOwners(HWND owner);
    ~CModalOwners() { Restore(); }
    CModalOwners(const CModalOwners&) = delete;
    CModalOwners& operator=(const CModalOwners&) = delete;
    void Restore();
    // Whether owner itself was disabled here (and is not yet enabled again).
    bool DisabledOwner() const { return m_disabled[0] != nullptr; }

private:
    HWND m_disabled[2] = {};   // owner, the root of its owners
};
