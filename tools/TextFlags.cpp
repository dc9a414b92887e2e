#include "TextFlags.h"

int32_t g_ShowTextFlags = 0;
