// The elevation colouring parameters of the document.

#include "ElevColorParams.h"

stElevColorParams g_ElevColorParams;
stElevColorParams g_ElevColorParamsSaved;
uint8_t g_StripeColorsLoaded = 0;
uint8_t g_DisplayFileRead = 0;
