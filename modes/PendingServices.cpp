#include "modes/PendingServices.h"

void SelectOudanSectionAtClick(int, int) {}

int CheckSectionSiblingRunning() { return 0; }

void PickTextFlagAt(UINT, CPoint) {}

const char* TextFlagLinkedFile(int32_t) { return ""; }
