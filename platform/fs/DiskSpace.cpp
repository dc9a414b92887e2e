// Free disk space over statvfs, and the simulated full disk every write of the
// layer asks before it writes.

#include "DiskSpace.h"

#include "FsInternal.h"
#include "FsTestSwitches.h"
#include "Path.h"
#include "platform/base/WinError.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {
// Atomic because a claim reads and lowers it in one step, whichever thread writes.
std::atomic<int64_t> g_diskRoom{-1};   // bytes a simulated disk still takes; -1: no simulation
// Only raises the figures GetDiskFreeSpaceEx reports; writes do not look at it.
std::atomic<bool> g_roomyDisk{false};
}

void SimulateRoomyDisk(bool roomy) { g_roomyDisk = roomy; }

void SimulateDiskFull(bool full) { g_diskRoom = full ? 0 : -1; }

void SimulateDiskFullAfterBytes(uint64_t bytes)
{
    // Capped so that a huge count cannot turn negative, which would switch the simulation off.
    g_diskRoom = static_cast<int64_t>(std::min<uint64_t>(bytes, INT64_MAX));
}

namespace fsdetail {

int64_t SimulatedDiskRoom() { return g_diskRoom.load(); }

// Takes up to want bytes out of the simulated room and returns how many were granted. With 100
// left, a claim of 150 gets 100 and the next one gets 0.
size_t ClaimDiskBytes(size_t want)
{
    int64_t room = g_diskRoom.load();
    for (;;) {
        if (room < 0) return want;
        const int64_t grant = std::min<int64_t>(room, static_cast<int64_t>(std::min<size_t>(want, INT64_MAX)));
        // A failed exchange reloads room, so the grant is worked out again from the current value.
        if (g_diskRoom.compare_exchange_weak(room, room - grant)) return static_cast<size_t>(grant);
    }
}

// A negative offset writes at the descriptor's own position, another one at that offset without
// moving it. A result below n means failure, with errno telling why.
size_t WriteAll(int fd, const char* data, size_t n, int64_t offset)
{
    const size_t allowed = ClaimDiskBytes(n);
    size_t done = 0;
    while (done < allowed) {
        const ssize_t w = offset < 0 ? write(fd, data + done, allowed - done)
                                     : pwrite(fd, data + done, allowed - done, offset + static_cast<int64_t>(done));
        if (w < 0) {
            if (errno == EINTR) continue;
            return done;
        }
        // Without this a write that makes no progress would loop forever.
        if (w == 0) {
            errno = ENOSPC;
            return done;
        }
        done += static_cast<size_t>(w);
    }
    // Reached with a short claim: the granted bytes are written first, then the disk counts as
    // full.
    if (done < n) errno = ENOSPC;
    return done;
}

} // namespace fsdetail

BOOL GetDiskFreeSpaceEx(const char* dir, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* totalBytes,
                        ULARGE_INTEGER* totalFree)
{
    const std::string native = dir && *dir ? ResolveExistingPath(dir) : std::string(".");
    struct statvfs vfs;
    if (native.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (statvfs(native.c_str(), &vfs) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    // f_bavail leaves out blocks reserved for privileged users, f_bfree counts them; both are in
    // units of f_frsize.
    uint64_t avail = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    uint64_t free = static_cast<uint64_t>(vfs.f_bfree) * vfs.f_frsize;
    const uint64_t total = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
    // The roomy floor comes before the simulated limit, so the limit wins: of 1000 total and 100
    // free, 500 is reported, but 50 when the simulated room is 50.
    if (g_roomyDisk) {
        avail = std::max(avail, total / 2);
        free = std::max(free, total / 2);
    }
    const int64_t room = fsdetail::SimulatedDiskRoom();
    if (room >= 0) {
        avail = std::min<uint64_t>(avail, static_cast<uint64_t>(room));
        free = std::min<uint64_t>(free, static_cast<uint64_t>(room));
    }
    if (freeToCaller) freeToCaller->QuadPart = avail;
    if (totalBytes) totalBytes->QuadPart = total;
    if (totalFree) totalFree->QuadPart = free;
    return TRUE;
}
