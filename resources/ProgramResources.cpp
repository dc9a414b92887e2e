#include "resources/ProgramResources.h"

void RegisterTerravaResources()
{
    RegisterStringTable();
    RegisterDialogTemplates();
}

void RegisterVistolaResources()
{
    RegisterStringTable();
    RegisterDialogTemplates();
}
