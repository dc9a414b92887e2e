/*
 * Clicks an up-down arrow at its computed point; without the control, nothing is clicked.
 */
#include "platform/testkit/UpDownDriver.h"

#include "platform/user/UpDown.h"

void ClickUpDown(DialogDriver& dialog, int id, bool up)
{
    HWND h = dialog.Item(id);
    if (!h) return;
    const POINT at = UpDownArrowPoint(h, up);
    dialog.MouseClick(id, at.x, at.y);
}
