// The mesh files: any text is read or refused. A mesh file read holds every node
// of its grid once, inside the grid; its area and volume companions keep their
// counts within their limits.

#include "mesh/MeshText.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    stMshRead msh;
    if (ReadMshText(text, &msh).Sound() && msh.header.elevValid != 0) {
        const stMeshHeader& h = msh.header;
        if (static_cast<int64_t>(msh.nodes.size()) != int64_t{h.cols} * h.rows) std::abort();
        for (const stMeshNodeRead& n : msh.nodes)
            if (n.cell.Col < 1 || n.cell.Col > h.cols || n.cell.Row < 1 || n.cell.Row > h.rows) std::abort();
        if (!(h.pitchL > 0) || !(h.pitchW > 0)) std::abort();
    }
    std::vector<stMeshAreaPt> area;
    if (ReadMboText(text, &area).Sound() && area.size() > MESH_AREA_MAX_POINTS) std::abort();
    stMvoRead mvo;
    if (ReadMvoText(text, &mvo).Sound() && mvo.plans.size() > MESH_PLAN_LIST_SIZE) std::abort();
    return 0;
}
