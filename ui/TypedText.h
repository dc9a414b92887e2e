#pragma once
// Names and paths typed into a dialog's edits.

#include "platform/afx/Afx.h"

// True when the user typed into edit characters the program's text lacks (each
// came as '?', so the text is no name the user gave): the user is told, the
// message beginning with field, and the caller keeps what it had. False when
// the text is as typed.
bool RefuseTextNotHeld(HWND edit, const char* field);
