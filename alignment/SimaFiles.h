#pragma once
// SIMA files of the alignment on the document's data: the longitudinal and cross
// sections from the section store, the route from the IPs and stations, and a
// route read back into the alignment. Writers return -1 when the file was
// written, 0 when not (said in a message).

#include <cstdint>

// The longest route SIMA file the reader takes (see ReadTextFile).
constexpr int64_t SIMA_FILE_MAX_BYTES = int64_t{64} << 20;

// The longitudinal section (H records) and the cross sections (I records).
int WriteJdnSima(const char* path);
int WriteOdnSima(const char* path);
// The route; nothing (and a message) when there are neither IPs nor stations.
int WriteRouteSima(const char* path);
// Replaces the IPs, stations and main points by the route of the file and adds
// its points to the random points as unused points. The file is read and checked
// whole before anything changes: a file that cannot be opened or read, or no
// room for its stations, leaves the alignment as it was (-1, with a message).
// 0 when read.
int ReadRouteSima(const char* path);
