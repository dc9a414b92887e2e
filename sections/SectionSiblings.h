#pragma once
// The sibling section programs: whether one runs (the commands that open a
// section window refuse while it does) and the exit command sent to them when
// this program closes.

constexpr int SECTION_SIBLING_COUNT = 4;
// Window classes of the sibling section programs, in the order they are looked for.
extern const char* const SECTION_SIBLING_CLASSES[SECTION_SIBLING_COUNT];
// 1..4 for the first sibling program found running (its message shown and its
// window brought forward), 0 for none.
int CheckSectionSiblingRunning();
// Sends the exit command to every sibling program's window found.
void NotifySectionSiblings();
