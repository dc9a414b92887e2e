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
// true: GetDiskFreeSpaceEx reports at least half the disk free (before the
// simulations above lower it), so steps that ask for room do not depend on how
// full the disk running the tests is.
void SimulateRoomyDisk(bool roomy);

// The commit of a save set (SaveSet.h) fails its nth change of a name (counted
// from 1 over keeping an old file and putting a new one in place) with EIO, as
// a failing disk would; 0: none.
void SimulateSaveRenameFailure(int nth);
// The commit of a save set stops before its step-th change on disk (counted
// from 1 over the journal, each backup, rename and removal, and the final
// clean-up), as a killed program would: the set then leaves every file as it
// is. 0: never.
void SimulateSaveKilledBefore(int step);
// true: the file status SaveTargetStatus (SaveSet.h) gives has the times of a
// file system that keeps them in two-second steps and has no change time of
// its own (FAT, and network shares over it): a file rewritten within the same
// two seconds, or given its old time back, shows the times it had.
void SimulateTwoSecondFileTimes(bool on);
// Named shared memory of this process carries tag in its system name, so that
// test programs running side by side (and a real program of the same user)
// never meet on one name; "" (the default): plain names.
void SimulatePrivateSharedNames(const char* tag);
