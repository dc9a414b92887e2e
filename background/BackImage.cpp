// The working copy of the main background image.

#include "BackImage.h"

stBackImage g_MainImage;
