#pragma once
// The windows a long file operation keeps from the user while it runs: the
// main frame disabled during a read or write of the document files, and the
// wait cursor, a coloured status-bar bar and the disabled main window around a
// save or restore of the undo history. The windows install the handlers when
// they are linked in; without windows a lock does nothing and the bar is
// NoFeedback.
#include "app/Feedback.h"
#include "platform/base/Win32Types.h"

#include <cstdint>
#include <memory>

// Disables (true) or enables again (false) the main frame, when there is one.
void LockMainFrame(bool lock);

// The bar's own colour.
constexpr COLORREF BAR_COLOR_DEFAULT = 0xFFFFFFFF;

// The wait cursor, the program's main window disabled and a status-bar bar
// sizePercent wide in color behind text that goes to maximum, while the object
// lives; cursor and window restored when it goes. window: the progress window
// the pacer repaints.
std::unique_ptr<ProgressFeedback> StartLockedBarFeedback(const char* text, int sizePercent, uint64_t maximum,
                                                         COLORREF color = BAR_COLOR_DEFAULT, HWND window = nullptr);

struct BusyWindowHandlers {
    void (*lockMainFrame)(bool lock) = nullptr;
    std::unique_ptr<ProgressFeedback> (*lockedBar)(const char* text, int sizePercent, uint64_t maximum,
                                                   COLORREF color, HWND window) = nullptr;
};
void InstallBusyWindowHandlers(const BusyWindowHandlers& handlers);
