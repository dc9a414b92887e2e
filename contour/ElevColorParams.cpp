// The elevation colouring parameters of the document.

#include "ElevColorParams.h"

stElevColorParams g_ElevColorParams;
stElevColorParams g_ElevColorParamsSaved;
