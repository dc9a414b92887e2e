#pragma once
// Tunnel development: unrolls the random points of a scanned tunnel about its
// axis so that the wall becomes a flat sheet. A point's plan position becomes
// its place along the axis and its angle around it (scaled to the development
// width W per half turn), its elevation its distance from the axis. X is the
// northing, Y the easting throughout.
//
// The developments work on any 1-based point array (tests and benchmarks call
// them); the document-level pieces (the coordinate backup, restore, the TIN's
// double-siding) work on g_RndPoints and g_TriLines.

#include <cstdint>
#include <vector>

struct stRndPoint;

constexpr int32_t TUNNEL_AXIS_MAX = 8001;       // registered axis entries
constexpr int16_t TUNNEL_INVALID_MARK = 3;      // first file flag of a point taken out of use
constexpr double TUNNEL_DEFAULT_WIDTH = 15.7;   // W of a 5 m radius: half a turn is 5 x pi

// One registered axis coordinate; screen position and visibility are filled
// when it is drawn.
struct stTunnelAxisEntry {
    double x, y, z;
    int32_t sx, sy;
    uint8_t outcode;
    uint8_t hasElevation;   // the elevation came with the route import
};

// What a development returns.
enum TunnelResult : int {
    TUNNEL_DONE = 0,
    TUNNEL_DEGENERATE = 1,   // base points (or the first axis segment) closer than 1e-5 in plan
    TUNNEL_NO_MEMORY = 2,    // the work blocks could not be had; nothing moved
    TUNNEL_ALREADY = 3,      // a development is in effect: restore first
};

// Progress of a long loop: done of total points; may be null.
using TunnelProgress = void (*)(int32_t done, int32_t total, void* context);

// ---- Developments on a point array ----------------------------------------------------------
// pts[1..count]. Points on the axis (squared distance below 1e-8, resp. 1e-12)
// keep their place; their first flag becomes TUNNEL_INVALID_MARK when it was 0.

// Cylinder about the straight axis p1 -> p2 ({X, Y, Z}): along = the point's
// projection on the axis, lateral = angle (0 straight up, positive towards the
// axis' left) x W / pi, Z = p1's elevation + distance from the axis. flip
// negates the lateral coordinate.
int DevelopTunnelCylinder(stRndPoint* pts, int32_t count, const double* p1, const double* p2, double width,
                          bool flip, TunnelProgress progress = nullptr, void* context = nullptr);
// Two angles about the same axis: Y = p1.Y + horizontal angle x W, X = p1.X +
// vertical angle x sphereScale (0.2 x the data size), Z as the cylinder.
int DevelopTunnelSphere(stRndPoint* pts, int32_t count, const double* p1, const double* p2, double width, bool flip,
                        double sphereScale, TunnelProgress progress = nullptr, void* context = nullptr);
// Cylinder about the polyline axis[0..axisCount-1] (at least 2 entries): the
// polyline is first laid out straight in the direction of its first segment
// (each point moved with the segment of its nearest entry, cut at the mitre
// lines of the corners), then every point is unrolled about its segment as the
// two-point cylinder unrolls about its axis, an inclined segment too; Z = the
// first entry's elevation + distance from the axis.
int DevelopTunnelAlongAxis(stRndPoint* pts, int32_t count, const stTunnelAxisEntry* axis, int32_t axisCount,
                           double width, bool flip, TunnelProgress progress = nullptr, void* context = nullptr);

// ---- The document's backup ------------------------------------------------------------------
// The coordinates of every point before a development; held exactly while a
// development is in effect (g_TunnelUnfolded follows it).

bool TunnelBackupHeld();
int32_t TunnelBackupCount();
// Copies X, Y, Z of g_RndPoints[1..g_RndCount]; false (nothing held) when a
// backup is already held or the memory cannot be had.
bool TakeTunnelBackup();
// Puts the points of the backup back and frees the backup; with fewer points
// than the backup holds nothing is put back, since the records no longer match
// it. Returns the number of points added since the backup (they keep their
// coordinates); -1 when no backup was held.
int32_t RestoreTunnelBackup();
void FreeTunnelBackup();

// The three developments of the document's points.
enum TunnelKind : int { TUNNEL_CYLINDER, TUNNEL_SPHERE, TUNNEL_ALONG_AXIS };
struct stTunnelRequest {
    int kind = TUNNEL_CYLINDER;
    double p1[3] = {}, p2[3] = {};                 // base points of the two-point developments
    const stTunnelAxisEntry* axis = nullptr;       // the polyline axis
    int32_t axisCount = 0;
    double width = TUNNEL_DEFAULT_WIDTH;
    bool flip = false;
    double sphereScale = 0;                        // 0.2 x the data size
};
// Takes the backup and develops g_RndPoints[1..g_RndCount]; a development that
// does not happen gives the backup back. TUNNEL_ALREADY (nothing done) while a
// backup is held.
int DevelopTunnelPoints(const stTunnelRequest& request, TunnelProgress progress = nullptr, void* context = nullptr);

// ---- TIN lines ------------------------------------------------------------------------------

enum DoubleSideResult : int {
    DOUBLE_SIDE_DONE = 0,
    DOUBLE_SIDE_ALREADY = 1,   // the TIN already holds each line twice
    DOUBLE_SIDE_NOTHING = 2,   // fewer than two lines, or no memory
};
// Stores every TIN line a second time with its ends exchanged (line k becomes
// lines 2k - 1 and 2k) and marks the TIN unsaved; a TIN whose lines outnumber
// its points five times is taken as double-sided already.
int DoubleSideTinLines();
