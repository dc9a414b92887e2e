#pragma once
// Names and paths typed into a dialog's edits.

#include "platform/afx/Afx.h"

#include <string>

// True when the user typed into edit characters the program's text lacks (each
// came as '?', so the text is no name the user gave): the user is told, the
// message beginning with field, and the caller keeps what it had. False when
// the text is as typed.
bool RefuseTextNotHeld(HWND edit, const char* field);

// True when text, just read from the clipboard, had characters the program's
// text lacks (held false: each came as '?', so a pasted name is no name the
// user gave): the user is told the line and the tab-separated column of the
// first '?', and the caller stores nothing of the paste. False when held.
bool RefusePasteNotHeld(HWND owner, bool held, const std::string& text);
