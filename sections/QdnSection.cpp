#include "sections/QdnSection.h"

#include "platform/fs/FileStream.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

stQdnSection g_QdnSection;
stQdnSection g_QdnPageBuffer;
int32_t g_QdnCount = 0;

bool WriteQdnPage(FILE* fp, const stQdnSection& record)
{
    return fp && std::fwrite(&record, sizeof(record), 1, fp) == 1;
}

namespace {

bool WriteAt(FILE* fp, long long at, const void* bytes, size_t size)
{
    return fseeko(fp, at, SEEK_SET) == 0 && std::fwrite(bytes, 1, size, fp) == size;
}

// The same, but bytes that are all zero are left to the hole, which reads as zeros.
bool WriteNonZeroAt(FILE* fp, long long at, const void* bytes, size_t size)
{
    const auto* b = static_cast<const uint8_t*>(bytes);
    return std::all_of(b, b + size, [](uint8_t v) { return v == 0; }) || WriteAt(fp, at, bytes, size);
}

// Elements 0..|count| of one side's arrays, or 0..lines when more (a
// segment-mode left side counts negative; a count beyond the limit writes every
// element).
bool WriteSide(FILE* fp, long long at, const stQdnSide& side, int32_t lines)
{
    const int64_t count = std::max<int64_t>(side.count < 0 ? -static_cast<int64_t>(side.count) : side.count, lines);
    const int32_t used = static_cast<int32_t>(std::min<int64_t>(count, QDN_SIDE_POINT_LIMIT)) + 1;
    const auto base = reinterpret_cast<const uint8_t*>(&side);
    const auto part = [&](const void* field, size_t elementBytes) {
        const auto offset = static_cast<const uint8_t*>(field) - base;
        return WriteNonZeroAt(fp, at + offset, field, elementBytes * static_cast<size_t>(used));
    };
    return WriteNonZeroAt(fp, at, &side.count, sizeof side.count) && part(side.flags, sizeof(int32_t)) &&
           part(side.distance, sizeof(double)) && part(side.height, sizeof(double)) && part(side.x, sizeof(double)) &&
           part(side.y, sizeof(double));
}

} // namespace

bool WriteQdnPageSparse(FILE* fp, int32_t n, const stQdnSection& record)
{
    if (!fp || n < 1) return false;
    const long long at = static_cast<long long>(n - 1) * static_cast<long long>(sizeof(stQdnSection));
    const uint8_t zero = 0;
    // The point lines of the record's text carry both sides up to the right count.
    const int32_t lines = std::clamp(record.right.count, 0, QDN_SIDE_POINT_LIMIT);
    return WriteAt(fp, at, &record, offsetof(stQdnSection, left)) &&
           WriteSide(fp, at + static_cast<long long>(offsetof(stQdnSection, left)), record.left, lines) &&
           WriteSide(fp, at + static_cast<long long>(offsetof(stQdnSection, right)), record.right, lines) &&
           WriteAt(fp, at + static_cast<long long>(sizeof(stQdnSection)) - 1, &zero, 1);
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
