/*
 * Registers a program's whole resource set in one call; both programs share five registrations,
 * and the second adds two viewer ones.
 */
#include "resources/ProgramResources.h"

void RegisterTerravaResources()
{
    RegisterStringTable();
    RegisterDialogTemplates();
    RegisterMenus();
    RegisterBarMenus();
    RegisterProgramIcons();
}

void RegisterVistolaResources()
{
    RegisterStringTable();
    RegisterDialogTemplates();
    RegisterMenus();
    RegisterBarMenus();
    RegisterProgramIcons();
    RegisterViewerResources();
    RegisterViewerToolDialogs();
}
