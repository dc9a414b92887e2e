#pragma once
// Up-down controls in headless tests: a click on one of their arrows.

#include "platform/testkit/HeadlessUi.h"

// A click on the upper (up) or lower arrow of up-down control id of the
// driven dialog (the right or left one of a horizontal control), then a pump.
void ClickUpDown(DialogDriver& dialog, int id, bool up);
