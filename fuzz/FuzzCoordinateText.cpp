// The coordinate lines of the outline text, read line by line.

#include "FuzzInput.h"
#include "app/DocFileFormats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzStream in(data, size);
    if (!in.get()) return 0;
    CLineReader lines(in.get());
    const char* line;
    size_t length;
    while (lines.Next(&line, &length)) {
        double x, y, z;
        int field = 0;
        ReadCoordinateLine(line, line + length, &x, &y, &z, &field);
    }
    return 0;
}
