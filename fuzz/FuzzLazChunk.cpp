// One compressed chunk through the decoder, without a file around it: the
// first byte chooses the layout (point formats 0-3 in point-wise chunks or 6-8
// in layered chunks; the high bit adds three extra bytes), the next two the
// number of points (at most CHUNK_POINTS, so that no input asks for much work),
// the rest is the chunk. A damaged chunk is refused; the
// decoder never reads or writes beyond its buffers (the sanitizers watch).

#include "cloudlink/LazCodec.h"

#include <string>
#include <vector>

namespace {
constexpr size_t CHUNK_POINTS = 8;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace cloudlink;
    if (size < 3) return 0;
    static const int FORMATS[] = {0, 1, 2, 3, 6, 7, 8};
    const int format = FORMATS[(data[0] & 0x7F) % 7];
    stLazLayout layout = LazLayoutForFormat(format);
    if (data[0] & 0x80) {
        layout.items.push_back({format >= 6 ? LAZ_ITEM_BYTE14 : LAZ_ITEM_BYTE, 3, static_cast<uint16_t>(format >= 6 ? 3 : 2)});
        layout.recordBytes += 3;
    }
    const size_t points = 1 + (data[1] | data[2] << 8) % CHUNK_POINTS;
    std::vector<unsigned char> out(points * layout.recordBytes);
    std::string why;
    DecodeLazChunk(layout, data + 3, size - 3, points, out.data(), &why);
    return 0;
}
