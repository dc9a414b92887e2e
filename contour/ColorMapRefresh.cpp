// The colour-map dialogs' refresh of the main view.

#include "contour/ColorMapRefresh.h"

#include "app/StartValues.h"
#include "contour/ElevColorRules.h"
#include "platform/kernel/Clock.h"
#include "platform/user/WinUser.h"
#include "render/ElevColorTable.h"

namespace {
constexpr int MOUSE_WAIT_MS = 100, MOUSE_WAIT_TIMES = 9;
} // namespace

void WaitForMouseRelease()
{
    // The key state is negative while its top bit, button down, is set; the cap on turns lets the
    // repaint go ahead after about 0.9 s even with the button held.
    for (int i = 0; i < MOUSE_WAIT_TIMES && GetAsyncKeyState(VK_LBUTTON) < 0; ++i) Sleep(MOUSE_WAIT_MS);
}

void RefreshColorMap(int force)
{
    if (force || g_ShowElevColor) BuildElevationColorBuffer();
    WaitForMouseRelease();
    RepaintMainView(g_ShowElevColor != 0);
}
