#pragma once
// The staging record of the point being entered or edited by the point tools
// and dialogs; callers copy it whole into the point array.

#include "app/DataStore.h"

extern stRndPoint g_EditPoint;
