// The file that appears only when written in full, and the mesh elevation and
// TIN coordinate lines written through it.

#include "exchange/ExportFile.h"

#include "app/DataStore.h"
#include "app/TextHelpers.h"
#include "mesh/MeshModel.h"
#include "platform/base/CString.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/SaveSet.h"
#include "tin/LineTriangleIndex.h"

#include <cstdlib>
#include <string>
#include <vector>

// ---- Export file -------------------------------------------------------------------

struct CExportFile::Impl {
    // Open adds the target here and writes to the temporary name it gets back; Close then commits
    // the set or marks it failed.
    CSaveSet set;
};

CExportFile::CExportFile() : m_impl(new Impl) {}

CExportFile::~CExportFile()
{
    // A stream still open here never went through Close, so nothing was committed.
    // WriteTinCoordinateLines leaves this way when a number is too wide. The stream is closed
    // before the set that named its file goes.
    if (m_fp) std::fclose(m_fp);
    delete m_impl;
}

bool CExportFile::Open(const char* path, const char* mode)
{
    // A null or empty path never reaches the set, and is refused like a target the set gives no
    // temporary name for.
    const char* temp = path && path[0] ? m_impl->set.Add(path) : nullptr;
    if (!temp) return false;
    m_fp = kfopen(temp, mode);
    if (!m_fp) m_impl->set.Fail();
    return m_fp != nullptr;
}

bool CExportFile::Close()
{
    // Close sets m_fp to null, so a second call, or one after a failed Open, returns false and
    // commits nothing.
    if (!m_fp) return false;
    // The error mark has to be read before fclose, which ends the stream. fclose is called even
    // after a write error, and its own result counts too, because it flushes the last buffered
    // text and can fail there.
    const bool failed = std::ferror(m_fp) != 0;
    const bool closed = std::fclose(m_fp) == 0;
    m_fp = nullptr;
    if (failed || !closed) {
        m_impl->set.Fail();
        return false;
    }
    return m_impl->set.Commit();
}

// ---- Mesh elevations -----------------------------------------------------------------

int WriteMeshElevationLines(const char* path, const stMeshCell* cells, int32_t cols, int32_t rows, bool numbered,
                            bool withMissing)
{
    // Without a line to write, a file of that name stays as it was.
    bool any = false;
    // Cells count from 1, and the product is taken in 64 bits so that a large mesh does not
    // overflow it. With withMissing the first cell already ends the search. Null cells or an empty
    // mesh leave any false.
    for (int64_t i = 1; cells && !any && i <= static_cast<int64_t>(cols) * rows; ++i)
        any = withMissing || cells[i].ZFlag != 0;
    if (!any) return 1;
    CExportFile out;
    if (!out.Open(path, "wt")) return -1;
    FILE* fp = out.Stream();
    int32_t n = 0;
    for (int32_t r = 1; cells && r <= rows; ++r) {
        for (int32_t c = 1; c <= cols; ++c) {
            // Row after row from 1: with 4 columns, column 3 of row 2 is cell 3 + 4 * 1 = 7.
            const stMeshCell& m = cells[c + cols * (r - 1)];
            if (!withMissing && m.ZFlag == 0) continue;
            // The digits given here must match the %.3f below: -0.0002 would otherwise print as
            // "-0.000".
            const double y = NoNegativeZero(m.Y, 3), x = NoNegativeZero(m.X, 3), z = NoNegativeZero(m.Z, 3);
            // A node without elevation holds 0 or a stale value: its elevation
            // field stays empty, which a point text reader takes as no Z.
            if (numbered && m.ZFlag == 0)
                std::fprintf(fp, "%d  %.3f  %.3f\n", ++n, y, x);
            else if (numbered)
                std::fprintf(fp, "%d  %.3f  %.3f  %.3f\n", ++n, y, x, z);
            else if (m.ZFlag == 0)
                std::fprintf(fp, "%.3f,%.3f,\n", y, x);
            else
                std::fprintf(fp, "%.3f,%.3f,%.3f\n", y, x, z);
        }
    }
    return out.Close() ? 0 : -1;
}

// ---- TIN triangles ---------------------------------------------------------------------

namespace {
constexpr int TIN_TEXT_COLUMNS = 16;   // of each number
}

int WriteTinCoordinateLines(const char* path, const stRndPoint* points, int32_t pointCount, const stTriLine* lines,
                            int32_t lineCount, int32_t eastingFirst, int32_t* widePoint)
{
    CExportFile out;
    if (!out.Open(path, "wt")) return -1;
    FILE* fp = out.Stream();
    if (points && lines && lineCount > 0) {
        // One mark per line, indexed from 1 like the lines. A line with a mark writes its
        // triangle; a failed index build clears all marks, so none of a half-built index is used.
        std::vector<uint8_t> owners(static_cast<size_t>(lineCount) + 16, 0);
        if (!BuildLineTriangleIndex(lines, lineCount, pointCount, nullptr, nullptr, owners.data()))
            std::fill(owners.begin(), owners.end(), 0);
        for (int32_t i = 1; i <= lineCount; ++i) {
            if (!owners[i]) continue;
            // The apex number can carry a sign in right, which abs drops before it indexes points.
            const int32_t corner[3] = {TriPoint(lines[i].start), TriPoint(lines[i].end), std::abs(lines[i].right)};
            std::string line;
            for (int32_t k : corner) {
                const stRndPoint& p = points[k];
                const double first = eastingFirst == 1 ? p.Y : p.X, second = eastingFirst == 1 ? p.X : p.Y;
                for (const double v : {first, second, p.Z}) {
                    // Three decimals and the point take 4 of the 16 columns, which leaves 12 for
                    // sign and whole digits: 123456789012.000 just fits, its negative does not.
                    // Returning without Close leaves the target as it was.
                    if (!AppendFixedColumn(line, v, TIN_TEXT_COLUMNS, 3)) {
                        if (widePoint) *widePoint = k;
                        return TIN_TEXT_TOO_WIDE;
                    }
                }
            }
            std::fprintf(fp, "%s\n", line.c_str());
        }
    }
    return out.Close() ? 0 : -1;
}
