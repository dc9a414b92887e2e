#pragma once
// What a program left alone must show once its queue has drained: no message
// waits, no timer runs, no shown window waits for a paint, and a further idle
// turn (the host runs one after any wake-up) paints and draws nothing.

#include "platform/afx/AfxFrame.h"
#include "platform/gdi/TextLog.h"
#include "platform/testkit/HeadlessUi.h"

#include <gtest/gtest.h>

inline void ExpectNothingLeftToDo(HeadlessUi& ui, CWinApp& app)
{
    ui.RunIdle();
    ui.Pump();
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) << "message " << m.message << " waits";
    EXPECT_TRUE(ui.ArmedTimers().empty()) << ui.ArmedTimers().size() << " timers run";
    EXPECT_TRUE(HeadlessUi::WindowsToPaint().empty());
    // The idle update sets every pane and button again: the same state paints
    // nothing, now or later.
    ScopedTextLog drawn;
    app.RunIdle();
    EXPECT_TRUE(HeadlessUi::WindowsToPaint().empty()) << "the idle work asked for a paint again";
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) << "the idle work posted message " << m.message;
    ui.Pump();
    EXPECT_TRUE(TextLogEntries().empty()) << "the idle work drew \"" << TextLogEntries().front().text << "\" again";
}

// Takes out what an earlier program of the same test run left queued (the
// quit of its end).
inline void DropLeftMessages()
{
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}
