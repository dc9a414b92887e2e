#pragma once
// The switch of the partner hand-off: while it is set, the calculations it runs
// show no questions and no result messages.

#include <cstdint>

extern int32_t g_SilentRun;         // 0 normally; non-zero only while a hand-off runs
