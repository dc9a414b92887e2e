// Mesh node elevations from the TIN: the node loop (rows in turn, the nodes of a
// row on all threads). The run on the document's arrays is mesh/MeshTrianglesRun.cpp.

#include "mesh/MeshElevation.h"

#include "app/DataStore.h"
#include "app/PlaneGeometry.h"
#include "app/TextHelpers.h"
#include "app/WorkThreads.h"
#include "mesh/MeshRun.h"
#include "tin/TriMeshSearch.h"

#include <omp.h>

#include <algorithm>
#include <vector>

namespace {

// Nodes that pay for one more thread of the node loop (a millisecond or so).
constexpr int64_t NODES_A_THREAD = 4096;

} // namespace

// ---- The node loop ------------------------------------------------------------------------

CMeshTriangleMapper::CMeshTriangleMapper(const stJob& job) : m_Job(job), m_Slots(omp_get_max_threads()) {}

bool CMeshTriangleMapper::NodeValue(double x, double y, stTriCursor* cursor, double* z) const
{
    const stJob& job = m_Job;
    if (job.areaCount > 0 && TestPointInPolygon(job.areaX, job.areaY, job.areaCount, x, y, 0) == POLY_OUTSIDE)
        return false;
    if (!job.grid) return false;
    return job.grid->FindZ(x, y, z, job.walk ? cursor : nullptr) != 0;
}

void CMeshTriangleMapper::MapRows(int32_t first, int32_t last, stMeshCell* cells, stMeshNodeValue* values,
                                  stMeshElevRange* range)
{
    const stJob& job = m_Job;
    const int32_t cols = job.layout.cols;
    const int threads = WorkThreads(int64_t{cols} * (last - first + 1), NODES_A_THREAD, static_cast<int>(m_Slots.size()));
    for (stSlot& s : m_Slots) s.range = stMeshElevRange{};
    // Pieces of one row and one block of columns, in the order block by block, row
    // by row within a block; a thread takes the rows of a block at a time, so its
    // nodes lie close together and their queries share cached cells, and takes the
    // next block when it is done, so a thread held up by the system holds up no
    // other. A narrow grid spreads over the threads by rows all the same.
    const int64_t blocks = (cols + MESH_WALK_BLOCK - 1) / MESH_WALK_BLOCK, rows = last - first + 1;
    const int64_t chunk = std::max<int64_t>(1, blocks >= threads ? rows : rows * blocks / threads);
#pragma omp parallel for schedule(dynamic, chunk) num_threads(threads)
    for (int64_t piece = 0; piece < blocks * rows; ++piece) {
        stMeshElevRange& slot = m_Slots[omp_get_thread_num()].range;
        const auto r = static_cast<int32_t>(first + piece % rows);
        const auto c0 = static_cast<int32_t>(piece / rows) * MESH_WALK_BLOCK + 1;
        const int32_t c1 = std::min(cols, c0 + MESH_WALK_BLOCK - 1);
        stTriCursor cursor;   // the node before in this piece
        for (int32_t c = c0; c <= c1; ++c) {
            double x, y, z = 0.0;
            MeshNodePosition(job.axes, job.layout, job.pitchL, job.pitchW, c, r, &x, &y);
            const bool found = NodeValue(x, y, &cursor, &z);
            z = found ? RoundAsPrinted(z, MESH_NODE_DECIMALS) : 0.0;
            if (found) slot.Fold(z);
            const int64_t i = c + int64_t{r - 1} * cols;
            if (cells) {
                stMeshCell& cell = cells[i];
                cell.X = x;
                cell.Y = y;
                cell.Col = c;
                cell.Row = r;
                cell.Z = z;
                cell.ZFlag = found ? 1 : 0;
            }
            if (values) values[i] = {z, found ? 1 : 0};
        }
    }
    for (const stSlot& s : m_Slots) range->Fold(s.range);
}

void CMeshTriangleMapper::StorePlanValues(stMeshCell* cells, const stMeshNodeValue* values) const
{
    const stMeshLayout& l = m_Job.layout;
    for (int32_t r = 1; r <= l.rows; ++r) {
        for (int32_t c = 1; c <= l.cols; ++c) {
            const int64_t i = c + int64_t{r - 1} * l.cols;
            stMeshCell& cell = cells[i];
            MeshNodePosition(m_Job.axes, l, m_Job.pitchL, m_Job.pitchW, c, r, &cell.X, &cell.Y);
            cell.Col = c;
            cell.Row = r;
            cell.PlanFlag = values[i].found ? 1 : 0;
            cell.PlanZ = values[i].found ? values[i].z : cell.Z;
        }
    }
}
