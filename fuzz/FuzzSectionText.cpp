// The cross-section file and the longitudinal crossings: read or refused, each
// side of a section within its limit.

#include "alignment/SectionText.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<stOdnSectionIn> sections;
    stFileCheck why;
    if (ParseOdnText(text, &sections, &why))
        for (const stOdnSectionIn& s : sections)
            if (s.left.size() > ODN_SIDE_POINT_LIMIT || s.right.size() > ODN_SIDE_POINT_LIMIT) std::abort();
    std::vector<stProfilePoint> points;
    ParseJdnCross(text, &points, &why);
    return 0;
}
