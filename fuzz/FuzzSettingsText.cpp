// The backup settings text: the path must stay a terminated string of its buffer.

#include "FuzzInput.h"
#include "app/DocFileFormats.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzStream in(data, size);
    if (!in.get()) return 0;
    stBackupSettings s;
    ReadBackupSettingsText(in.get(), &s);
    if (strnlen(s.path, sizeof(s.path)) >= sizeof(s.path)) std::abort();
    return 0;
}
