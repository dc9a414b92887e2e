#pragma once
// The point list's "表コピー" and "貼り付け": the table of PointTable.h on the
// clipboard (or, when it is too large, in a text file the user names) and
// the points of clipboard text appended, with their progress and messages.

#include "platform/afx/Afx.h"

#include <cstdint>
#include <vector>

struct stRndPoint;

// Builds the table (size bytes at most, lineReserve bytes estimated per line)
// in moveable global memory under a status-bar progress bar and puts it on
// the clipboard as CF_TEXT; reports "クリップボードにコピーしました" owned by
// owner. False when points are missing, the memory cannot be had, a line would
// not fit the block or the clipboard refuses it (nothing then changed).
bool CopyTableToClipboard(int64_t size, int lineReserve, HWND owner);

// The list's "表コピー": the table to the clipboard when it fits 80 % of the
// free memory and 2 GB, else (after a question) to a text file. Nothing
// without points.
void CopyPointTable(HWND owner);

// The list's "貼り付け": the points of the clipboard text appended behind the
// last point (the array grows once), g_RndValid and g_DataModified set, the
// extents widened. Returns the number added; -1 when the clipboard had no text
// or could not be opened, or the array could not grow (each with its message;
// then nothing is added).
int32_t PastePointTable(HWND owner);
// The second half of the paste: points appended (growing once), or -1 with
// the memory message and nothing added.
int32_t AppendPastedPoints(const std::vector<stRndPoint>& points);

// True while a table copy runs (its progress lets messages through): the list
// refuses other changes of the points meanwhile.
bool PointTableBusy();
