// The viewer snapshot: the whole-file check, then the read of a sound file into
// arrays of exactly the room the check promises.

#include "FuzzInput.h"
#include "app/DocFileFormats.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzStream in(data, size);
    if (!in.get()) return 0;
    stVewLayout layout;
    if (!CheckVewFile(in.get(), &layout).Sound()) return 0;
    std::vector<stRndPoint> points(static_cast<size_t>(layout.points) + 2);
    std::vector<stTriLine> lines(static_cast<size_t>(layout.lines > 0 ? layout.lines : 0) + 2);
    static std::vector<int32_t> list(BND_LIST_ENTRIES);
    if (!ReadVewContent(in.get(), layout, points.data(), lines.data(), list.data()).Sound()) std::abort();
    if (list[0] != layout.outline || points[static_cast<size_t>(layout.points) + 1].clipCode != RND_END_MARK)
        std::abort();
    return 0;
}
