#pragma once
// The scratch file of the mesh computation from contours: the crossings of the
// row lines with the contours, kept grouped by row so that every row's crossings
// are read back once, in the order they were added, while memory holds at most
// a budget of pending crossings and one row.
//
// Crossings gather in memory; whenever the budget is full they are written as
// one run, sorted by row (stable), with the start of each row's records in the
// run noted. Reading a row takes its span from every run, runs in order, so the
// records come back in the order they were added.

#include "mesh/MeshElevation.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr size_t MESH_SCRATCH_BUDGET = size_t{1} << 22;   // crossings held before a run is written

class CRowCrossingScratch {
public:
    CRowCrossingScratch(int32_t rows, size_t budget = MESH_SCRATCH_BUDGET);
    ~CRowCrossingScratch();
    CRowCrossingScratch(const CRowCrossingScratch&) = delete;
    CRowCrossingScratch& operator=(const CRowCrossingScratch&) = delete;

    // Creates (empties) the file at path; false when it cannot be made.
    bool Create(const char* path);
    // Adds a crossing of row 1..rows; false once a write failed or memory ran out.
    bool Add(int32_t row, double pos, double level);
    // Writes what is pending and makes the file ready for reading; false when a
    // write failed.
    bool Finish();
    // Crossings of a row; the largest over all rows.
    int64_t Count(int32_t row) const { return m_counts[static_cast<size_t>(row)]; }
    int64_t MaxCount() const;
    // The row's crossings into out[1..Count(row)]; false on a read error.
    bool ReadRow(int32_t row, stMeshCrossing* out);
    // Closes and deletes the file.
    void Remove();
    bool Failed() const { return m_failed; }

private:
    struct stPending {
        int32_t row;
        stMeshCrossing c;
    };
    bool WriteRun();

    int32_t m_rows;
    size_t m_budget;
    std::string m_path;
    FILE* m_fp = nullptr;
    bool m_failed = false;
    bool m_reading = false;
    int64_t m_written = 0;                           // records in the file
    std::vector<stPending> m_pending;
    std::vector<int64_t> m_counts;                   // by row, all runs
    std::vector<std::vector<int64_t>> m_runStarts;   // by run: first record of each row, rows + 2 entries
};

// Tests: from row `row` on, ReadRow fails as a read error would (0: never).
void SimulateScratchReadFailure(int32_t row);
