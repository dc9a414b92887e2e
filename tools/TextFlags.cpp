#include "TextFlags.h"

stTextFlag g_TextFlags[TEXT_FLAG_LIMIT + 1];
int32_t g_TextFlagCount = 0;
int32_t g_SelectedTextFlag = 0;
int32_t g_ShowTextFlags = 0;
int32_t g_TextFlagSizes[TEXT_FLAG_SIZE_CLASSES + 1] = {14, 14, 17, 20};
