#pragma once
// The program's icons as drawings: one function per icon resource, in one
// style (flat colours with a dark outline, on a 32 x 32 design square). The
// generator renders each at the sizes the program asks for.

#include "IconRaster.h"

#include <vector>

namespace icons {

struct IconDrawing {
    unsigned id;                  // icon resource id
    unsigned disabledId;          // resource id of its disabled look; 0 when it has none
    void (*draw)(Image& image);
    std::vector<int> sizes;       // pixel sizes rendered
};

// Every icon of the programs; id 0 is the picture of an icon the set does not
// draw.
const std::vector<IconDrawing>& IconDrawings();

} // namespace icons
