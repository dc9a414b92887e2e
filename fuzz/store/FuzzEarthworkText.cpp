// The two section files of the earthwork list: any text is read or refused. A
// read cross-section file keeps each side within its limit, on its side of the
// centre (a left point may lie on it), every point finite and naming only names
// its station holds; a read station file has its blank record 0. The input's
// length picks whether names are read.

#include "sections/EarthworkFiles.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<stDoryoSectionIn> sections;
    stFileCheck why;
    if (ParseDoryoOdnText(text, (size & 1) != 0, &sections, &why)) {
        for (const stDoryoSectionIn& s : sections) {
            if (s.left.size() > DORYO_SIDE_LIMIT || s.right.size() > DORYO_SIDE_LIMIT) std::abort();
            if (!std::isfinite(s.chainage) || !std::isfinite(s.groundHeight) || !std::isfinite(s.planHeight))
                std::abort();
            for (const auto* side : {&s.left, &s.right})
                for (const stDoryoPointIn& p : *side) {
                    if (!std::isfinite(p.offset) || !std::isfinite(p.height)) std::abort();
                    if (p.name < 0 || static_cast<size_t>(p.name) > s.names.size()) std::abort();
                }
            // A left point within half a millimetre of the centre is written "-0.000".
            for (const stDoryoPointIn& p : s.left)
                if (p.offset > 0) std::abort();
            for (const stDoryoPointIn& p : s.right)
                if (p.offset < 0) std::abort();
        }
    }
    std::vector<stRsnStation> stations;
    if (ParseDoryoRsnText(text, &stations, &why) && stations.empty()) std::abort();
    return 0;
}
