#pragma once
// The section calculations as the commands run them: the calculation window
// and the status-bar bar while they run, the main window disabled, then the
// failure or the save question.

// The warning that the stations named (one a line) had a side with more points
// than limit and were computed with the first limit of them.
void ShowOverfullStations(const char* names, int limit);

// Progress window, the memory message and the save question. 3 after a
// failure, else the answer (IDYES, IDNO).
int CalcJodnSections(int source);
int CalcJodnFollowTin();
// 0 when done, 3 after a failure (with its message).
int CalcCrossOdnSections();
int CalcJodnFromRnd();
int CalcJodnFromContours(int mode);
