#include "resources/ProgramResources.h"

void RegisterTerravaResources()
{
    RegisterStringTable();
    RegisterDialogTemplates();
    RegisterBarMenus();
}

void RegisterVistolaResources()
{
    RegisterStringTable();
    RegisterDialogTemplates();
}
