#include "modes/PendingServices.h"

#include "app/EditState.h"

void PickTextFlagAt(UINT, CPoint) {}

const char* TextFlagLinkedFile(int32_t) { return ""; }
