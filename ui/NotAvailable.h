#pragma once
// Messages for what this version of the program cannot do yet: a function the
// user asked for, or companion files of a data set that were found and left
// unread. Nothing the user asks for is skipped without a word.

#include "platform/afx/Afx.h"

#include <vector>

// "<what>" cannot be used in this version (information box).
void ReportNotAvailableYet(const char* what);
// Lists the files that were found beside a data set but not read; nothing
// when the list is empty.
void ReportUnreadCompanions(const std::vector<CString>& paths);
