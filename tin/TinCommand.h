#pragma once
// The TIN command, with its questions and windows.

// The TIN command (also run by the frame's timer after breaklines are made): ends
// the modes, checks the point count and the outline, and with a TIN present asks
// whether to discard it (Yes: a new TIN), keep it (No: CalcWholeTin) or stop.
void RunTinCommand();
