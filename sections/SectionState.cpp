#include "SectionState.h"

int32_t g_ShowSections = 0;
