/*
 * Defines the two global pick lists, both empty at program start.
 */
#include "DxfPicks.h"

std::vector<stDxfEditEntry> g_DxfEditList;
std::vector<stDxfCrossPoint> g_DxfCrossPoints;
