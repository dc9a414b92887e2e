/*
 * Defines one section click function with an empty body; it ignores clicks.
 */
#include "modes/PendingServices.h"

#include "app/EditState.h"

void SelectOudanSectionAtClick(int, int) {}

