#pragma once
// Text outputs that leave no partial file, and the two small text exports
// written through one: the mesh elevations (comma-separated, or numbered lines
// separated by blanks) and the TIN triangles as coordinate lines.

#include <cstdint>
#include <cstdio>

struct stMeshCell;
struct stRndPoint;
struct stTriLine;

// A text output that leaves no partial file: written to a temporary file beside
// the target, put in place by Close when every write succeeded.
class CExportFile {
public:
    CExportFile();
    ~CExportFile();
    CExportFile(const CExportFile&) = delete;
    CExportFile& operator=(const CExportFile&) = delete;
    // mode "wt" or "wb"; false when the file cannot be created.
    bool Open(const char* path, const char* mode);
    FILE* Stream() const { return m_fp; }
    // Closes and puts the file in place; false (and no file) when anything failed.
    bool Close();

private:
    struct Impl;
    Impl* m_impl;
    FILE* m_fp = nullptr;
};

// Cells 1..cols x rows, row after row: "Y,X,Z" (%.3f; a value that rounds to
// zero without a sign, as in the TIN text below) or "n  Y  X  Z" with n the
// running number of the written line; cells without elevation (ZFlag 0) are left
// out unless withMissing, and then written with no elevation field ("Y,X," or
// "n  Y  X"), never as a height. 0 written, -1 the file could not be written, 1 no line
// to write (the file not touched).
int WriteMeshElevationLines(const char* path, const stMeshCell* cells, int32_t cols, int32_t rows, bool numbered,
                            bool withMissing);
// One line per triangle (each once, for its owning line): nine "%16.3f" values,
// the corners in the order start, end, right apex; eastingFirst 1 writes each
// corner as Y, X, Z, else X, Y, Z. 0 written, -1 not; TIN_TEXT_TOO_WIDE (no
// file) when a corner's number is wider than its 16 columns, which would run it
// into the next number: *widePoint (when given) is that point.
constexpr int TIN_TEXT_TOO_WIDE = 2;
int WriteTinCoordinateLines(const char* path, const stRndPoint* points, int32_t pointCount, const stTriLine* lines,
                            int32_t lineCount, int32_t eastingFirst, int32_t* widePoint = nullptr);
