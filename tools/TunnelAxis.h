#pragma once
// The axis of the tunnel window's continuous development: where a clicked
// coordinate goes in the chain, the heights of clicked coordinates taken from
// the scan around them, and the import of a route file's stations.

#include "app/DocFileFormats.h"
#include "tools/TunnelDevelop.h"

#include <cstdint>
#include <vector>

constexpr int32_t TUNNEL_ROUTE_MAX = TUNNEL_AXIS_MAX - 1;   // stations a route import reads

// Where a new coordinate p ({X, Y, Z}) joins the chain (0..size): before the
// first entry or after the last when it continues the chain's end direction,
// else between the two entries of the nearest segment whose span holds its
// projection (and that lies within a segment length of it), else at the end.
int32_t TunnelAxisInsertPlace(const std::vector<stTunnelAxisEntry>& axis, const double* p);

// The height halfway between the roadbed and the crown from the random points
// with a height within 2.5 m in plan: more than 9 points, split by their mean elevation into
// more than 4 above and more than 4 below, whose means differ by at least
// width / 16. False (z untouched) otherwise.
bool EstimateRoofBedHeight(double X, double Y, double width, double* z);
// Moves z towards the random points with a height within width (plan): by the mean deviation
// of those whose deviation is at least 0.3 x the mean deviation of all.
void AdjustHeightToNearbyPoints(double X, double Y, double width, double* z);

enum TunnelRouteStatus : int {
    TUNNEL_ROUTE_READ = 0,
    TUNNEL_ROUTE_NOT_OPENED = 1,   // the axis is left as it was
    TUNNEL_ROUTE_DAMAGED = 2,      // refused (check says where and why): the axis is left as it was
};
struct stTunnelRouteResult {
    int status = TUNNEL_ROUTE_NOT_OPENED;
    int32_t count = 0;
    bool full = false;   // TUNNEL_ROUTE_MAX stations were read; later ones are not
    stFileCheck check;   // of a refused file
};
// Reads the stations of a route file (five header lines, then a name and a
// chainage of 12 bytes each, not read, and X, Y, Z in 15-byte columns, Z to
// the line's end) up to the first empty line into axis, each raised by
// heightDiff; stations without elevation (Z 0, blank or left off) get one from
// their neighbours (InterpolateTunnelAxisHeights). Refused, the axis left as
// it was: a file without its five header lines (each starting with two
// characters whose bitwise AND is '*'), a line longer than 99 bytes, an X or Y
// that is not one number, a Z that is anything but blank or one number.
stTunnelRouteResult ReadTunnelRouteFile(const char* path, double heightDiff, std::vector<stTunnelAxisEntry>* axis);
// Entries without elevation get one by linear interpolation over the entry
// index between the nearest earlier and later entries that have one (the one
// there is when only one is); the first entry with neither ends the pass.
void InterpolateTunnelAxisHeights(std::vector<stTunnelAxisEntry>& axis);
