#pragma once
// The windows' answers to what computations ask through app/ViewRequests.h and
// app/Feedback.h: the main view repainted, the status bar's first pane, the
// wait cursor, and a pacer over the progress window. The main frame and the
// main view install them when they are made.

void InstallWindowRequests();
