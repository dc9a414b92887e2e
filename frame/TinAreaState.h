#pragma once
// What the frame's TIN area commands keep: the last result of each and the
// decimal-places dialog while it runs.

class CSyosuSet;

extern double g_SurfaceAreaResult;      // last result of the surface-area command
extern double g_HorizontalAreaResult;   // last result of the horizontal-area command
extern CSyosuSet* g_SyosuSetDlg;        // the decimal-places dialog while it runs, else null
