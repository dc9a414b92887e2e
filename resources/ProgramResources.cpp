#include "resources/ProgramResources.h"

void RegisterTerravaResources()
{
    RegisterStringTable();
    RegisterDialogTemplates();
    RegisterMenus();
    RegisterBarMenus();
}

void RegisterVistolaResources()
{
    RegisterStringTable();
    RegisterDialogTemplates();
    RegisterMenus();
}
