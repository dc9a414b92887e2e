#pragma once
// The crossing search of mode 55 on the document, with its windows.

// The crossings among the selected points of the document into g_TinCrossBuffer:
// their number; 0 none ("交差点はありません"); -1 while a progress window is up or
// with more than TIN_CROSS_MAX_SELECTED selected points (a message); -2, -3 no
// work memory. More crossings than the buffer holds are counted but not written:
// the caller refuses them. Shows the progress window 2041 and a status-bar bar.
int CalcTinIntersections();
