#pragma once
// The windows' answers to what computations ask through app/ViewRequests.h,
// app/Feedback.h and app/Report.h: the main view repainted, the status bar's
// first pane, the wait cursor, pacers over the progress window and a status-bar
// bar, and message boxes. The applications, the main frame and the main view
// install them when they are made; the window tests at their start.

void InstallWindowRequests();
