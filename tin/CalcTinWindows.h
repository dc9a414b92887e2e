#pragma once
// The windows' side of CalcTin (tin/TinRun.h): progress bar and window, pacing,
// key polls and the questions of a run, installed with the other window requests.

void InstallCalcTinWindows();
