#pragma once
// What a run of CalcTin asks of the windows: the front's events (progress bar,
// pacing, the abort key and the key that shows the lines so far, the question
// on a line crossing the outline) and a few things around them. The windows
// install a maker at start-up; without one a run shows no progress, its
// messages go to the message service (app/Report.h) and nothing is repainted.

#include "tin/TinFront.h"

#include <cstdint>
#include <memory>

class ITinRunWindows : public ITinFrontEvents {
public:
    // A hand-off runs: no message, every question takes its first answer.
    virtual bool Silent() const { return false; }
    // Milliseconds since the front started, for the closing message.
    virtual uint32_t Elapsed() const { return 0; }
    // The main frame repainted, when there is one.
    virtual void RedrawFrame() {}
    // The shared progress window closed, when it is open.
    virtual void CloseProgressWindow() {}
    // Yes to the question on points left out: the duplicate check runs after the command.
    virtual void QueueDuplicateCheck() {}
};

// Makes the windows' side of one run; outlineCount: the points of the outline.
using TinRunWindowsMaker = std::unique_ptr<ITinRunWindows> (*)(int32_t outlineCount);
void InstallTinRunWindows(TinRunWindowsMaker maker);
// The installed side of a run, or one that does nothing.
std::unique_ptr<ITinRunWindows> StartTinRunWindows(int32_t outlineCount);
