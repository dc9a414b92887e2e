// The quick-section file: every record handed on has counts its arrays hold.

#include "alignment/SectionText.h"

#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Made on the first call and shared by later inputs, so it may still hold an earlier record.
    static std::unique_ptr<stQdnSection> buffer = std::make_unique<stQdnSection>();
    stFileCheck why;
    ParseQdnText(std::string_view(reinterpret_cast<const char*>(data), size), buffer.get(),
                 [](const stQdnSection& r) {
                     // Opposite counts mark the segments form, whose negative left count skips the
                     // range test: with right 5, left -5 skips it, but left -3 aborts.
                     const bool segments = r.left.count == -r.right.count;
                     if (r.right.count < 0 || r.right.count > QDN_SIDE_POINT_LIMIT) std::abort();
                     if (!segments && (r.left.count < 0 || r.left.count > QDN_SIDE_POINT_LIMIT)) std::abort();
                     return true;
                 },
                 &why);
    return 0;
}
