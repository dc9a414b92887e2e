#include "resources/ProgramResources.h"

void RegisterTerravaResources()
{
    RegisterStringTable();
    RegisterDialogTemplates();
    RegisterMenus();
}

void RegisterVistolaResources()
{
    RegisterStringTable();
    RegisterDialogTemplates();
    RegisterMenus();
}
