#pragma once
// Total-station as-built files: one XML document with the survey's control
// points and benchmarks, one or more road alignments (PIs, element points,
// intermediate points, geometric elements) and the cross-section sets. Control
// points, benchmarks, PIs, element points and intermediate points become random
// points kept out of the calculations; every alignment goes into the other
// alignments' tables, and one of them (asked for when there are several) becomes
// the alignment: IP table, route stations, name, start chainage and number, and
// the plus stations at every intermediate point and cross section. While the
// file is read the main frame is disabled, a bar in the status bar shows how far
// it got, and waiting messages run every 110 ms.

// 1 when the file was read; 0 when a station array could not grow (reported;
// what was read stays); -1 when the file cannot be opened (no message).
int ImportTsAsBuiltXml(const char* path);
