#pragma once
// A clock for tests of long loops: every reading moves the time on by one
// millisecond, so a loop that looks at the clock once per step sees its 110 ms
// updates (and its abort-key polls) come round every 111 steps. Header only.

#include "platform/kernel/Clock.h"

class SteppingClock : public IClock {
public:
    uint64_t NowMs() override { return ++m_ms; }
    int64_t UnixMs() override { return static_cast<int64_t>(m_ms); }
    void Sleep(DWORD ms) override { m_ms += ms; }

private:
    uint64_t m_ms = 0;
};
