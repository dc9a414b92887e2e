#pragma once
// Quick sections along the alignment as the command runs them (the
// computation is in sections/QuickSectionCalc.h), and the state of the
// quick-section window and mode.

#include "platform/base/Win32Types.h"
#include "sections/QuickSectionCalc.h"
#include "sections/SectionState.h"

#include <cstdint>

constexpr UINT_PTR QDN_REFRESH_TIMER = 1;   // WM_TIMER id: the quick-section window refreshes from the data
constexpr int32_t QDN_ANSWER_NONE = 7;   // IDNO: what a refused calculation answers

// 1: the quick-section window browses the paging file; 0: it shows the one
// section picked in the plan view. Read by the window at each refresh.
extern int32_t g_QdnBrowse;

extern int32_t g_QdnFromRnd;        // 1: the current profile came from the random points
extern stLineEnd g_QdnLineClicked[2];   // the quick-section line as clicked (start, end)
extern int32_t g_QdnPickedPoint;    // random point the line's start was snapped to; 0 none

// Opens the quick-section window when there is none and has it browse the
// stored sections from section 1.
void ShowQuickSectionsBrowser();

// Computes the quick sections of stations 1..g_RsnStationCount into the paging
// file g_QdnTempPath after checking that its disk has room for every record;
// g_QdnCount counts the records really written. Asks whether to save and
// returns the answer (IDYES, IDNO); a refused or failed run says why and
// answers IDNO. The quick-section window then shows the stored sections.
int CalcQdnSections();
