#pragma once
// Registration of the resources (strings, dialog templates, menus) of the two
// programs. Each program calls its own at start-up; tests call what they need.

void RegisterStringTable();
void RegisterDialogTemplates();
// The dialogs of the elevation colouring (RegisterDialogTemplates calls it).
void RegisterElevColorDialogTemplates();
// The dialogs of the point tools (RegisterDialogTemplates calls it).
void RegisterPointDialogTemplates();
void RegisterMenus();
// The drop-down menus of the bar buttons.
void RegisterBarMenus();
void RegisterTerravaResources();
void RegisterVistolaResources();
