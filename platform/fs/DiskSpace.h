#pragma once
// Free room on the disk that holds a folder.

#include "platform/base/Win32Types.h"

// Bytes free for this user, total bytes and bytes free on the disk of dir (the
// current folder when null); any output may be null. dir may name a folder or a
// file that exists. A simulated full disk (FsTestSwitches.h) reports what it has
// left.
BOOL GetDiskFreeSpaceEx(const char* dir, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* totalBytes,
                        ULARGE_INTEGER* totalFree);
