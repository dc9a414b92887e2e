/*
 * Sorts crossings by row through a file too large to hold in memory. The calls run in one
 * direction: Create, Add for each crossing, Finish, then ReadRow, and Remove at the end. m_reading
 * separates the writing phase from the reading phase, and a write failure stays in m_failed so
 * that later calls refuse. Counts gathered by Add let the caller size the row buffer before
 * reading.
 */
#include "mesh/MeshScratch.h"

#include "platform/fs/FileStream.h"

#include <algorithm>
#include <new>

namespace {
int32_t g_SimulatedReadFailureRow = 0;   // 0: none
}

void SimulateScratchReadFailure(int32_t row) { g_SimulatedReadFailureRow = row; }

// A budget of 0 becomes 1, which writes each crossing as a run of its own. Entry 0 of the counts
// stays unused because rows start at 1.
CRowCrossingScratch::CRowCrossingScratch(int32_t rows, size_t budget)
    : m_rows(rows), m_budget(std::max<size_t>(budget, 1)), m_counts(static_cast<size_t>(rows) + 1, 0)
{
}

// Closes the file but leaves it on disk; deleting it is the work of Remove.
CRowCrossingScratch::~CRowCrossingScratch()
{
    if (m_fp) std::fclose(m_fp);
}

bool CRowCrossingScratch::Create(const char* path)
{
    m_path = path;
    kremove(path);
    m_fp = kfopen(path, "wb");
    return m_fp != nullptr;
}

bool CRowCrossingScratch::Add(int32_t row, double pos, double level)
{
    if (m_failed || !m_fp || m_reading || row < 1 || row > m_rows) return false;
    try {
        // Reserves at most 65536 entries at first, so a small mesh does not claim the whole
        // budget.
        if (m_pending.empty()) m_pending.reserve(std::min<size_t>(m_budget, size_t{1} << 16));
        m_pending.push_back({row, {pos, level}});
    } catch (const std::bad_alloc&) {
        m_failed = true;
        return false;
    }
    ++m_counts[static_cast<size_t>(row)];
    return m_pending.size() < m_budget || WriteRun();
}

bool CRowCrossingScratch::WriteRun()
{
    if (m_pending.empty()) return !m_failed;
    try {
        // Counting sort by row: the records of a row keep the order they came in.
        std::vector<int64_t> starts(static_cast<size_t>(m_rows) + 2, 0);
        // Counting one place further makes the running sum give each row's start. With 3 rows and
        // pending rows 2, 1, 2 the starts become 0, 0, 1, 3, 3: row 1 is record 0, row 2 is
        // records 1 and 2, row 3 is empty.
        for (const stPending& p : m_pending) ++starts[static_cast<size_t>(p.row) + 1];
        for (size_t r = 1; r < starts.size(); ++r) starts[r] += starts[r - 1];
        std::vector<stMeshCrossing> sorted(m_pending.size());
        std::vector<int64_t> next(starts.begin(), starts.end() - 1);
        for (const stPending& p : m_pending) sorted[static_cast<size_t>(next[static_cast<size_t>(p.row)]++)] = p.c;
        if (std::fwrite(sorted.data(), sizeof(stMeshCrossing), sorted.size(), m_fp) != sorted.size()) {
            m_failed = true;
            return false;
        }
        // Turns positions in the run into positions in the file, which needs m_written from before
        // this run is added.
        for (int64_t& s : starts) s += m_written;
        m_written += static_cast<int64_t>(sorted.size());
        m_runStarts.push_back(std::move(starts));
    } catch (const std::bad_alloc&) {
        m_failed = true;
        return false;
    }
    m_pending.clear();
    return true;
}

bool CRowCrossingScratch::Finish()
{
    if (!m_fp || m_reading) return false;
    // The result can be ignored here because a failure is also in m_failed, tested after the
    // close.
    WriteRun();
    m_pending.shrink_to_fit();
    // Buffered data may reach the disk only now, so a failed close counts as a failed write.
    const bool closed = std::fclose(m_fp) == 0;
    m_fp = nullptr;
    if (!closed) m_failed = true;
    if (m_failed) return false;
    m_fp = kfopen(m_path.c_str(), "rb");
    m_reading = m_fp != nullptr;
    m_failed = !m_reading;
    return m_reading;
}

int64_t CRowCrossingScratch::MaxCount() const
{
    return m_counts.empty() ? 0 : *std::max_element(m_counts.begin(), m_counts.end());
}

bool CRowCrossingScratch::ReadRow(int32_t row, stMeshCrossing* out)
{
    if (!m_reading || row < 1 || row > m_rows) return false;
    if (g_SimulatedReadFailureRow > 0 && row >= g_SimulatedReadFailureRow) return false;
    // Runs are appended one after another from index 1, so out needs Count(row) + 1 elements.
    int64_t at = 1;
    for (const std::vector<int64_t>& starts : m_runStarts) {
        const int64_t first = starts[static_cast<size_t>(row)];
        const auto n = static_cast<size_t>(starts[static_cast<size_t>(row) + 1] - first);
        if (n == 0) continue;
        if (std::fseek(m_fp, static_cast<long>(first * static_cast<int64_t>(sizeof(stMeshCrossing))), SEEK_SET) != 0 ||
            std::fread(out + at, sizeof(stMeshCrossing), n, m_fp) != n)
            return false;
        at += static_cast<int64_t>(n);
    }
    return true;
}

void CRowCrossingScratch::Remove()
{
    if (m_fp) std::fclose(m_fp);
    // Cleared so that the destructor does not close the file a second time.
    m_fp = nullptr;
    m_reading = false;
    if (!m_path.empty()) kremove(m_path.c_str());
}
