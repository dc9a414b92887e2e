// The file of the section between two picked points, put in place only when
// written whole.

#include "sections/TwoPointSection.h"

#include "exchange/TextExports.h"

int WriteTwoPointSectionFile(const char* path, int format)
{
    CExportFile file;
    if (!file.Open(path, "wt")) return -1;
    if (WriteTwoPointSectionText(file.Stream(), format) != 0) return -1;
    return file.Close() ? 0 : -1;
}
