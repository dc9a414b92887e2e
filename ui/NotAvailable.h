#pragma once
// The message for a function this version of the program cannot do yet:
// nothing the user asks for is skipped without a word.

#include "platform/afx/Afx.h"

// "<what>" cannot be used in this version (information box).
void ReportNotAvailableYet(const char* what);
