// The working copy of the main background image.

#include "BackImage.h"

stBackImage g_MainImage;
HGLOBAL g_MainImageBits = nullptr;
uint32_t g_MainImagePalette[256];
int32_t g_ShowBackImage = 0;
int32_t g_MainImageMode = 0;
int32_t g_TileShown = 0;
int32_t g_TileGridShown = 0;
