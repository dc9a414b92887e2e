#pragma once
// Debugger output. There is no debugger to receive it, so the text (CP932) goes
// to standard error as UTF-8 when TERRAVA_DEBUG_OUTPUT is set and non-empty,
// and nowhere otherwise; each call ends a line.

void OutputDebugString(const char* text);
