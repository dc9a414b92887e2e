#include "modes/PendingServices.h"

#include "app/EditState.h"

void SelectOudanSectionAtClick(int, int) {}

void PickTextFlagAt(UINT, CPoint) {}

const char* TextFlagLinkedFile(int32_t) { return ""; }
