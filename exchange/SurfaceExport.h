#pragma once
// The TIN as a triangle mesh for other programs: Wavefront OBJ (with a material
// file and the background image as texture), binary STL (optionally closed by
// walls down to a base level) and DirectX text. What the three share: which
// line owns each triangle (corners start, end, right apex), the surface kind of
// a triangle from its corners' names, the wall base, and one run object that
// owns the busy state of an export and undoes it on every exit. The writers
// take their status-bar bar from the caller; the windows' entry points
// (WriteObjFile, WriteStlFile, WriteDirectXFile) give theirs
// (SurfaceExportCommand.cpp, built with the windows).
//
// Every writer returns 1 written, 0 nothing done (no points, no TIN for STL and
// DirectX, or a DirectX run cancelled with Escape), -1 failed after a message.
// A file that could not be written completely is removed.

#include "platform/base/Win32Types.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

class CExportFile;

struct stRndPoint;
struct stTriLine;
class ProgressFeedback;

// Surface kinds of a triangle (the OR of its corners' name classes picks one).
constexpr int SURFACE_GROUND = 0, SURFACE_ROAD = 1, SURFACE_SLOPE = 2, SURFACE_STRUCTURE = 3, SURFACE_WATER = 4;
constexpr int SURFACE_KINDS = 5;

int SurfaceKind(const stRndPoint& a, const stRndPoint& b, const stRndPoint& c);
// 0xRRGGBB of a surface kind: the bird's-eye colours of the elevation colouring.
uint32_t SurfaceKindColor(int kind);
// The unit vector of u x v into n; false (n set to the fallback) when the
// squared length is not above 1e-12 (collinear or coincident corners).
inline bool UnitCross(const double u[3], const double v[3], const double fallback[3], double n[3])
{
    const double x = u[1] * v[2] - u[2] * v[1], y = u[2] * v[0] - u[0] * v[2], z = u[0] * v[1] - u[1] * v[0];
    const double n2 = x * x + y * y + z * z;
    if (!(n2 > 1e-12)) {
        n[0] = fallback[0];
        n[1] = fallback[1];
        n[2] = fallback[2];
        return false;
    }
    const double inv = 1.0 / std::sqrt(n2);
    n[0] = x * inv;
    n[1] = y * inv;
    n[2] = z * inv;
    return true;
}

// 1 % of the height range below the lowest point.
inline double WallBaseLevel(double zMin, double zMax) { return zMin - (zMax - zMin) * 0.01; }
// The lowest and highest data elevation as the extents last computed them.
double DataZMin();
double DataZMax();

// The local time the file headers name; tests fix it (null: the real clock).
std::tm ExportLocalTime();
void SetExportLocalTimeForTesting(const std::tm* fixed);

// Writes through a large buffer; remembers the first failure.
class CExportSink {
public:
    explicit CExportSink(FILE* fp);
    void Put(const void* bytes, size_t n);
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Room for n bytes at the end of the buffer, to be committed with Commit(n).
    char* Reserve(size_t n);
    void Commit(size_t n) { m_used += n; }
    bool Flush();
    bool Failed() const { return m_failed; }
    void Fail() { m_failed = true; }
    FILE* File() const { return m_fp; }

private:
    FILE* m_fp;
    std::vector<char> m_buffer;
    size_t m_used = 0;
    bool m_failed = false;
};

// The status-bar bar of one export, sizePercent of the pane wide and going to
// maximum: made with an empty text, the text shown from its first update on;
// an update at most every 110 ms with waiting messages let through, AbortKey
// reading the key held. Null: an export without a bar (and without Escape).
using SurfaceExportBar = std::unique_ptr<ProgressFeedback> (*)(const char* text, int sizePercent, uint64_t maximum);

// One export from the opened file to its end: wait cursor, main frame disabled
// (the model-layer services), the triangle owner flags and the caller's bar.
// Whatever way the run is left (result, cancel, exception) the destructor
// closes the file, removes the bar, frees the flags, restores the arrow cursor,
// enables the frame and clears the status text. The file is written beside the
// target and put in place by Finish; one not finished leaves the target as it was.
class CSurfaceExportRun {
public:
    // mode "wb" or "wt". Failure to create: message with the path; Ok() false.
    CSurfaceExportRun(const char* path, const char* mode, SurfaceExportBar bar);
    ~CSurfaceExportRun();
    CSurfaceExportRun(const CSurfaceExportRun&) = delete;
    CSurfaceExportRun& operator=(const CSurfaceExportRun&) = delete;
    bool Ok() const { return m_fp != nullptr; }

    // The busy state, the owner flags of the document's TIN and the bar. False
    // (after the memory message) when the flags cannot be had.
    bool Begin(const char* barText, uint64_t maximum);
    const uint8_t* Owners() const { return m_owners.get(); }
    // True when an update of the bar ran (at most one per 110 ms).
    bool Tick(uint64_t position);
    // After an update: Escape held.
    bool EscapeHeld() const;
    CExportSink& Out() { return *m_sink; }
    // Flushes, closes and puts the file in place: 1, or -1 after the
    // write-failure message (the target as it was).
    int Finish();
    // Closes and drops the file without a message; the target stays as it was.
    void Discard();

private:
    void CloseAndRemove();

    char m_path[MAX_PATH];
    std::unique_ptr<CExportFile> m_file;
    FILE* m_fp = nullptr;   // the stream of m_file
    std::unique_ptr<CExportSink> m_sink;
    std::unique_ptr<uint8_t[]> m_owners;
    SurfaceExportBar m_makeBar;
    std::unique_ptr<ProgressFeedback> m_bar;
    bool m_busy = false;
};

// Ends an export's busy state (the run object's destructor does it too, and
// the LAS export after its run): arrow cursor, main frame enabled, status
// text cleared.
void EndExportProgress();

// The writers. The DirectX file's local origin is the floor of the data
// centre (centreX northing, centreY easting) as the data extents last gave it.
int WriteObjSurface(const char* path, int millimetres, SurfaceExportBar bar);
int WriteStlSurface(const char* path, int walls, SurfaceExportBar bar);
int WriteDirectXSurface(const char* path, double alpha, double centreX, double centreY, SurfaceExportBar bar);

// The writers as the frame's commands call them, with the status-bar bar and
// the data centre of the windows (SurfaceExportCommand.cpp).
int WriteObjFile(const char* path, int millimetres);
int WriteStlFile(const char* path, int walls);
int WriteDirectXFile(const char* path, double alpha);

// ---- Parts the writers share with their tests ------------------------------

// The facets of one TIN line into out (room for 3 facets of 50 bytes); the
// number written. owner: the line owns its right triangle; walls: outline
// lines get two wall facets down to base.
int StlLineFacets(const stRndPoint* points, int32_t pointCount, const stTriLine& line, bool owner, bool walls,
                  double base, unsigned char* out);
// Facets of lines first..last (at most STL_BLOCK_LINES) into out, room for 150
// bytes a line; the facets written, in line order. threads (1 or more) share
// the lines; the bytes never depend on their number.
constexpr int32_t STL_BLOCK_LINES = 1 << 16;
// The largest distance in metres between a coordinate of the facets of lines
// 1..lineCount (owners and walls as StlLineFacets takes them) and the float the
// file holds for it.
double StlLargestRounding(const stRndPoint* points, int32_t pointCount, const stTriLine* lines, const uint8_t* owners,
                          int32_t lineCount, bool walls, double base);
uint32_t StlBlockFacets(const stRndPoint* points, int32_t pointCount, const stTriLine* lines, const uint8_t* owners,
                        int32_t first, int32_t last, bool walls, double base, int threads, unsigned char* out);
// The texture advice of the DirectX export for an image of this size and file
// name: the message (empty: none) and the texture name written into the file.
void DirectXTextureAdvice(const char* imagePath, int32_t width, int32_t height, std::vector<char>* message,
                          std::vector<char>* textureName);
