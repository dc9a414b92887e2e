/*
 * Holds the one definition of each shared TIN area global, starting at zero or null.
 */
#include "frame/TinAreaState.h"

double g_SurfaceAreaResult = 0.0;
double g_HorizontalAreaResult = 0.0;
CSyosuSet* g_SyosuSetDlg = nullptr;
