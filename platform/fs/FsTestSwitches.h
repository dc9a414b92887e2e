#pragma once
// Switches that let tests see how callers behave when the disk is full. They act
// on every write of the layer: WriteFile, SetEndOfFile, CopyFile, the streams of
// kfopen, growing a file for a mapping and saving profiles; GetDiskFreeSpaceEx
// reports the room left.

#include <cstdint>

// true: from now on every write fails with ERROR_DISK_FULL (ENOSPC for streams)
// and the free space is 0; false: the disk behaves normally again.
void SimulateDiskFull(bool full);
// Writes succeed for this many more bytes, then fail as on a full disk.
void SimulateDiskFullAfterBytes(uint64_t bytes);
