// The mesh text import: any text is read or refused. A read grid holds one
// place for each value of each line, finite, with its missing places filled
// finite by every rule; the TIN lines of the grid name only its places.

#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "mesh/MeshGridText.h"
#include "mesh/MeshModel.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    stMeshTextGrid grid;
    stFileCheck why;
    if (ParseMeshText(std::string_view(reinterpret_cast<const char*>(data), size), &grid, &why) != MESH_TEXT_OK)
        return 0;
    const int64_t places = int64_t{grid.lines} * grid.values;
    if (grid.lines < 1 || grid.values < 1 || static_cast<int64_t>(grid.points.size()) != places) std::abort();
    for (const stMeshTextPoint& p : grid.points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || (!p.missing && !std::isfinite(p.z))) std::abort();
    const int32_t rule = static_cast<int32_t>(size % 3) + MESH_MISSING_LOWEST;
    FillMissingMeshText(&grid, rule, 12.5);
    for (const stMeshTextPoint& p : grid.points)
        if (!std::isfinite(p.z)) std::abort();
    const auto inGrid = [places](int32_t v) { return v >= 1 && v <= places; };
    for (const stTriLine& l : MeshTextTinLines(grid.lines, grid.values)) {
        if (!inGrid(l.start) || !inGrid(l.end)) std::abort();
        if (l.left != TRI_NO_SIDE && !inGrid(l.left)) std::abort();
        if (l.right != TRI_NO_SIDE && !inGrid(l.right)) std::abort();
    }
    return 0;
}
