#include "SectionState.h"

int32_t g_ShowSections = 0;
int32_t g_SectionsComputed = 0;
int32_t g_QdnClickCount = 0;
