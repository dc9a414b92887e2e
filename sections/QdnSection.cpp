#include "sections/QdnSection.h"

#include "platform/fs/FileStream.h"

#include <cstring>
#include <vector>

stQdnSection g_QdnSection;
stQdnSection g_QdnPageBuffer;
int32_t g_QdnCount = 0;

bool WriteQdnPage(FILE* fp, const stQdnSection& record)
{
    return fp && std::fwrite(&record, sizeof(record), 1, fp) == 1;
}

bool ReadQdnPage(const char* path, int32_t n, stQdnSection* out)
{
    if (n < 1) return false;
    FILE* fp = kfopen(path, "rb");
    if (!fp) return false;
    const long long offset = static_cast<long long>(n - 1) * static_cast<long long>(sizeof(stQdnSection));
    bool ok = fseeko(fp, offset, SEEK_SET) == 0;
    if (ok) {
        // Read into a copy: a short read leaves out untouched.
        std::vector<uint8_t> bytes(sizeof(stQdnSection));
        ok = std::fread(bytes.data(), bytes.size(), 1, fp) == 1;
        if (ok) std::memcpy(static_cast<void*>(out), bytes.data(), bytes.size());
    }
    std::fclose(fp);
    return ok;
}
