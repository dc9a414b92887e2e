#include "TextFlags.h"

int32_t g_ShowTextFlags = 0;
int32_t g_TextFlagPick = 0;
