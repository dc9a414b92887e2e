#pragma once
// A road's geometry (RoadGM XML: element points, PIs, intermediate points and
// geometric elements) and a travelled track (GPX) read as the alignment: the IP
// table and the route stations, and for a track one cross-section header per
// station. Both may also write their points into the background vector store
// (asked first; Yes discards the drawing held).

#include <cstdint>

// Replaces the IP table (BP at the first element point, the PIs in file order,
// EP at the last element point) and the route stations (one per intermediate
// point, chainage its cumulative distance); the geometric elements give the
// referenced IP its radius and clothoid parameters. 0 when read; -1 when the
// file cannot be opened (no message) or memory runs out (reported; what was
// read stays).
int ImportRoadGmXml(const char* path);

constexpr int32_t GPX_READ = 0;
constexpr int32_t GPX_SCAN = 1;

// scan: only sets g_PlaneZone from the first track point taken. Otherwise the
// track points, on the ellipsoid of g_DatumChoice about the origin of
// g_PlaneZone, become route stations at least 1 m apart (chainage the
// cumulative distance, named by the point's time, then by the average speed
// since the previous timed station) and cross-section headers. With a track
// named "ACTIVE LOG" only the points after that name are taken; without one,
// every track point. 0 when read or scanned; -1 when the file cannot be opened
// (no message) or memory runs out (reported; what was read stays).
int ImportGpxFile(int32_t scan, const char* path);

// Station names of a timed track: a station of kind 1 named "hh:mm:ss" after the
// first such one becomes "%.0lfkm/h", its distance from the previous timed
// station over the time between them; a time earlier than the previous one
// passed midnight. Stations 1..count.
struct stRsnStation;
void NameStationsBySpeed(stRsnStation* stations, int32_t count);
