#pragma once
// The random-data merge command: the closed outline is checked, dialog 2096
// asks where the result goes and by how much the outline is widened, the files
// are chosen, and the merge runs along the (widened) outline.

#include <cstdint>

constexpr double RND_MERGE_MIN_WIDTH = 0.001;   // widths up to this leave the outline as it is

// What the command did: 0 stopped (a message said why, or the user cancelled;
// a merge into the data that merged nothing leaves the outline as it was),
// 1 merged into a new file, 2 merged into the current data (then autoOutline
// tells whether the user asked for the automatic outline next).
struct stRndMergeOutcome {
    int merged = 0;
    bool autoOutline = false;
};
stRndMergeOutcome RunRndMergeCommand();

// Runs merge with the outline points moved to the outline widened by width
// (metres; |width| <= RND_MERGE_MIN_WIDTH runs it on the outline itself) and
// puts every outline point back where it was. False, with a message, when the
// outline cannot be widened (nothing ran then).
bool WithWidenedOutline(double width, void (*merge)(void*), void* context);
