#pragma once
// The automatic outline on the document, with its windows.

#include "tin/AutoOutline.h"

// The walk on the document: g_BndList, guided by g_PickList when it holds more
// than two points; redraws the view, polls the secondary button and the dialog's
// stop request, shows "外周点数が制限に達しています。" at the limit and the timing in
// the status bar once closed. Sets g_DataModified.
int CalcAutoOutline(double distance, stAutoOutlineReport* report = nullptr);
