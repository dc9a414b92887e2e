// CreateFile and the calls on its handles, names and folders, over POSIX
// descriptors. A handle is a FileObject in the kernel object table; its file
// pointer is the descriptor's own offset.

#include "FileApi.h"

#include "FsInternal.h"
#include "Path.h"
#include "platform/kernel/KernelObject.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Owns the descriptor: it is closed with the object, so code that got the number from FdOf must
// not close it.
class FileObject : public KernelObject {
public:
    FileObject(int fd, std::string path, bool deleteOnClose)
        : m_fd(fd), m_path(std::move(path)), m_deleteOnClose(deleteOnClose) {}
    ~FileObject() override
    {
        if (m_deleteOnClose) unlink(m_path.c_str());
        close(m_fd);
    }
    int Fd() const override { return m_fd; }

private:
    int m_fd;
    std::string m_path;
    bool m_deleteOnClose;
};

// Gives -1 when the handle leads to no FileObject; callers then return failure without setting a
// code themselves.
int FdOf(HANDLE h)
{
    FileObject* f = LookupKernelObjectAs<FileObject>(h);
    return f ? f->Fd() : -1;
}

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// Must come before any other call that could change errno.
BOOL FailErrno() { return Fail(ErrorFromErrno(errno)); }

// The owner's write bit alone decides: 0444 is read-only, 0644 is not. Folders never count as
// read-only.
bool IsReadOnly(const struct stat& st) { return !S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR) == 0; }

void SetFileTime(FILETIME* out, const struct timespec& t)
{
    if (!out) return;
    const uint64_t v = fsdetail::FileTimeFromTimespec(t);
    out->dwLowDateTime = static_cast<DWORD>(v);
    out->dwHighDateTime = static_cast<DWORD>(v >> 32);
}

// FILE_ATTRIBUTE_NORMAL stands only alone, when no other attribute applies.
DWORD AttributesOf(const struct stat& st)
{
    DWORD a = 0;
    if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
    if (IsReadOnly(st)) a |= FILE_ATTRIBUTE_READONLY;
    return a ? a : FILE_ATTRIBUTE_NORMAL;
}

// The native path of an existing name, or "" with the error set.
std::string ExistingOrFail(const char* name)
{
    std::string native = ResolveExistingPath(name);
    // ResolvePath is asked again only to choose the error code; a null or empty name is sorted out
    // before it.
    if (native.empty()) SetLastError(name && *name ? fsdetail::MissingPathError(ResolvePath(name)) : ERROR_INVALID_NAME);
    return native;
}

// Native path and status of an existing name (of a link itself unless follow);
// false with the error set.
bool StatExisting(const char* name, std::string* native, struct stat* st, bool follow = true)
{
    *native = ExistingOrFail(name);
    if (native->empty()) return false;
    if ((follow ? stat(native->c_str(), st) : lstat(native->c_str(), st)) == 0) return true;
    SetLastError(ErrorFromErrno(errno));
    return false;
}

// Descriptor and status of a file handle; false with the error set.
bool StatHandle(HANDLE h, int* fd, struct stat* st)
{
    *fd = FdOf(h);
    if (*fd < 0) return false;
    if (fstat(*fd, st) == 0) return true;
    SetLastError(ErrorFromErrno(errno));
    return false;
}

// Inode numbers are unique only within one device, so both must match. A name that cannot be read
// equals nothing.
bool SameFile(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// New position for a move of distance from method, or -1 with the error set.
int64_t TargetPosition(int fd, int64_t distance, DWORD method)
{
    int64_t base = 0;
    if (method == FILE_CURRENT) {
        // A move by 0 reads the position without changing it.
        base = lseek(fd, 0, SEEK_CUR);
    } else if (method == FILE_END) {
        struct stat st;
        // A failed fstat gives -1 and leaves its errno for the check below.
        base = fstat(fd, &st) == 0 ? st.st_size : -1;
    } else if (method != FILE_BEGIN) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (base < 0) {
        SetLastError(ErrorFromErrno(errno));
        return -1;
    }
    // Only a target before the start is refused: in a file of 100 bytes, -150 from the end gives
    // -50 and fails, while +50 gives 150, past the end, and passes.
    if (base + distance < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return -1;
    }
    return base + distance;
}

// An OVERLAPPED record only says where a synchronous read or write starts.
bool SeekToOverlapped(int fd, const OVERLAPPED* overlapped)
{
    if (!overlapped) return true;
    // The high half is widened before the shift, else its bits would be lost: OffsetHigh 1 with
    // Offset 0 is 4294967296.
    const uint64_t offset = (static_cast<uint64_t>(overlapped->OffsetHigh) << 32) | overlapped->Offset;
    // This moves the file pointer itself, so after the transfer it stands behind the bytes read or
    // written.
    return lseek(fd, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

// Copies from the current position of both descriptors to the end of in. On false, errno still
// names the failure, and part of the data may already be in out.
bool CopyContents(int in, int out)
{
    char buf[64 * 1024];
    for (;;) {
        const ssize_t n = read(in, buf, sizeof(buf));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (fsdetail::WriteAll(out, buf, static_cast<size_t>(n), -1) != static_cast<size_t>(n)) return false;
    }
}

} // namespace

// ---- Files ------------------------------------------------------------------

HANDLE CreateFile(const char* name, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition,
                  DWORD flagsAndAttributes, HANDLE)
{
    if (!name || !*name) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Access without any of these bits still opens the file, for reading.
    const bool read = access & (GENERIC_READ | GENERIC_EXECUTE | GENERIC_ALL);
    const bool write = access & (GENERIC_WRITE | GENERIC_ALL);
    int flags = O_CLOEXEC | (write ? (read ? O_RDWR : O_WRONLY) : O_RDONLY);
    switch (disposition) {
    case CREATE_NEW:
    case CREATE_ALWAYS:
    // Creation is tried exclusively first, since only that tells a file made here from one that
    // was there; the second open below handles the latter.
    case OPEN_ALWAYS: flags |= O_CREAT | O_EXCL; break;
    case OPEN_EXISTING: break;
    case TRUNCATE_EXISTING:
        // Truncating needs write access; O_TRUNC on a read-only descriptor has no defined result.
        if (!write) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        flags |= O_TRUNC;
        break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
    }
    // Counts only when the file is created, and the umask still narrows it.
    const mode_t mode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    const std::string native = ResolvePath(name);
    // Only regular files and, with backup semantics, folders: a FIFO or device
    // would hang the program or never end.
    const bool folders = (flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) != 0;
    int fd = fsdetail::OpenRegular(native, flags, mode, folders);
    bool existed = false;
    // CREATE_NEW is left out, so its EEXIST goes on to the error below. CREATE_ALWAYS empties the
    // file found, OPEN_ALWAYS keeps its contents.
    if (fd < 0 && errno == EEXIST && disposition != CREATE_NEW) {
        existed = true;
        flags &= ~(O_CREAT | O_EXCL);
        if (disposition == CREATE_ALWAYS) flags |= O_TRUNC;
        fd = fsdetail::OpenRegular(native, flags, 0, folders);
    }
    if (fd < 0) {
        // EINVAL is picked out here because ErrorFromErrno would call it a bad parameter; CopyFile
        // treats it the same way.
        SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS
                     : errno == EINVAL ? ERROR_ACCESS_DENIED
                                       : fsdetail::ErrorForPath(errno, native));
        return INVALID_HANDLE_VALUE;
    }
    HANDLE h = RegisterKernelObject(
        std::make_unique<FileObject>(fd, native, (flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) != 0));
    // The code is set on success as well: ERROR_ALREADY_EXISTS beside a valid handle says the file
    // was there before. Callers must judge failure by the handle, not by the code.
    SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                       : ERROR_SUCCESS);
    return h;
}

// Reads on until the buffer is full or the file ends. The end is no error: with 10 bytes left and
// 16 asked for, it returns TRUE with 10, and the next call TRUE with 0.
BOOL ReadFile(HANDLE h, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped)
{
    if (read) *read = 0;
    const int fd = FdOf(h);
    if (fd < 0) return FALSE;
    if (!SeekToOverlapped(fd, overlapped)) return FailErrno();
    DWORD done = 0;
    while (done < toRead) {
        const ssize_t n = ::read(fd, static_cast<char*>(buffer) + done, toRead - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Bytes that arrived before the error are still reported.
            if (read) *read = done;
            return FailErrno();
        }
        if (n == 0) break;
        done += static_cast<DWORD>(n);
    }
    if (read) *read = done;
    return TRUE;
}

BOOL WriteFile(HANDLE h, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped)
{
    if (written) *written = 0;
    const int fd = FdOf(h);
    if (fd < 0) return FALSE;
    if (!SeekToOverlapped(fd, overlapped)) return FailErrno();
    // Goes through WriteAll so that the simulated full disk applies: with room for 100, a write of
    // 150 stores 100, reports 100 and fails with ERROR_DISK_FULL.
    const size_t done = fsdetail::WriteAll(fd, static_cast<const char*>(buffer), toWrite, -1);
    if (written) *written = static_cast<DWORD>(done);
    // Relies on the errno WriteAll left, so no call may come in between.
    if (done < toWrite) return FailErrno();
    return TRUE;
}

DWORD SetFilePointer(HANDLE h, LONG distance, PLONG distanceHigh, DWORD method)
{
    const int fd = FdOf(h);
    if (fd < 0) return INVALID_SET_FILE_POINTER;
    // With a high half, the low half is taken as unsigned, so high -1 and low -10 join to -10, and
    // high 0 with low -1 is 4294967295. Without one, distance keeps its own sign.
    const int64_t move = distanceHigh ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                                                             static_cast<uint32_t>(distance))
                                      : distance;
    const int64_t target = TargetPosition(fd, move, method);
    if (target < 0) return INVALID_SET_FILE_POINTER;
    // A position over 32 bits cannot be returned without distanceHigh. It is refused before the
    // seek, so the file pointer stays where it was.
    if (!distanceHigh && target > 0xFFFFFFFFll) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (lseek(fd, target, SEEK_SET) < 0) {
        SetLastError(ErrorFromErrno(errno));
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh) *distanceHigh = static_cast<LONG>(target >> 32);
    // The low half of a valid position can equal INVALID_SET_FILE_POINTER; the cleared code lets a
    // caller tell that from a failure.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(target);
}

// The position goes out through newPosition, so the result alone tells success and the last error
// is not cleared.
BOOL SetFilePointerEx(HANDLE h, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD method)
{
    const int fd = FdOf(h);
    if (fd < 0) return FALSE;
    const int64_t target = TargetPosition(fd, distance.QuadPart, method);
    if (target < 0) return FALSE;
    if (lseek(fd, target, SEEK_SET) < 0) return FailErrno();
    if (newPosition) newPosition->QuadPart = target;
    return TRUE;
}

// Returns the low half only: 5368709120 bytes give 1073741824 and a high half of 1. As in
// SetFilePointer, the cleared code marks a low half that looks like INVALID_FILE_SIZE as valid.
DWORD GetFileSize(HANDLE h, LPDWORD sizeHigh)
{
    int fd;
    struct stat st;
    if (!StatHandle(h, &fd, &st)) return INVALID_FILE_SIZE;
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

BOOL GetFileSizeEx(HANDLE h, PLARGE_INTEGER size)
{
    int fd;
    struct stat st;
    if (!StatHandle(h, &fd, &st)) return FALSE;
    if (size) size->QuadPart = st.st_size;
    return TRUE;
}

// Cuts or extends the file at its file pointer, which callers place first with one of the seek
// calls.
BOOL SetEndOfFile(HANDLE h)
{
    int fd;
    struct stat st;
    if (!StatHandle(h, &fd, &st)) return FALSE;
    const off_t pos = lseek(fd, 0, SEEK_CUR);
    if (pos < 0) return FailErrno();
    if (pos > st.st_size) {
        // Growth is charged to the simulated disk like a write: from size 100 to position 150 it
        // claims 50. When refused, the file keeps its size.
        const size_t grow = static_cast<size_t>(pos - st.st_size);
        if (fsdetail::ClaimDiskBytes(grow) < grow) return Fail(ERROR_DISK_FULL);
    }
    if (ftruncate(fd, pos) != 0) return FailErrno();
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE h)
{
    const int fd = FdOf(h);
    if (fd < 0) return FALSE;
    if (fsync(fd) != 0) return FailErrno();
    return TRUE;
}

BOOL GetFileTime(HANDLE h, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite)
{
    int fd;
    struct stat st;
    if (!StatHandle(h, &fd, &st)) return FALSE;
    // struct stat has no creation time, so the time of the last status change stands in.
    SetFileTime(creation, st.st_ctim);
    SetFileTime(lastAccess, st.st_atim);
    SetFileTime(lastWrite, st.st_mtim);
    return TRUE;
}

// ---- Names ------------------------------------------------------------------

BOOL DeleteFile(const char* name)
{
    std::string native;
    struct stat st;
    // Looks at a link itself, so deleting a link to a folder is not refused as a folder.
    if (!StatExisting(name, &native, &st, false)) return FALSE;
    // unlink asks for rights on the folder, not the file, so a read-only file has to be refused
    // here.
    if (S_ISDIR(st.st_mode) || IsReadOnly(st)) return Fail(ERROR_ACCESS_DENIED);
    if (unlink(native.c_str()) != 0) return FailErrno();
    return TRUE;
}

// Checks both names, copies the bytes, then gives the copy the source's mode and times. A copy
// that fails midway is removed.
BOOL CopyFile(const char* from, const char* to, BOOL failIfExists)
{
    const std::string src = ExistingOrFail(from);
    if (src.empty()) return FALSE;
    const std::string dst = ResolvePath(to);
    struct stat sst, dst_st;
    if (stat(src.c_str(), &sst) != 0) return FailErrno();
    if (!S_ISREG(sst.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    if (stat(dst.c_str(), &dst_st) == 0) {
        // Must come before the target is opened: O_TRUNC on the same file would empty the source.
        if (sst.st_dev == dst_st.st_dev && sst.st_ino == dst_st.st_ino) return Fail(ERROR_SHARING_VIOLATION);
        if (failIfExists) return Fail(ERROR_FILE_EXISTS);
        if (!S_ISREG(dst_st.st_mode) || IsReadOnly(dst_st)) return Fail(ERROR_ACCESS_DENIED);
    }
    const int in = fsdetail::OpenRegular(src, O_RDONLY | O_CLOEXEC, 0);
    if (in < 0) return errno == EINVAL ? Fail(ERROR_ACCESS_DENIED) : FailErrno();
    // O_EXCL also refuses a target that appeared after the check above.
    const int out = fsdetail::OpenRegular(dst, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0),
                                          sst.st_mode & 07777);
    if (out < 0) {
        // Kept because close may change errno.
        const int err = errno;
        close(in);
        return Fail(err == EEXIST ? ERROR_FILE_EXISTS : fsdetail::ErrorForPath(err, dst));
    }
    bool ok = CopyContents(in, out);
    int err = errno;
    if (ok) {
        const struct timespec times[2] = {sst.st_atim, sst.st_mtim};
        // Needed although the mode was given to open: the umask narrows that one, and a target
        // already there keeps its own. Times come after the last write, which would change them.
        fchmod(out, sst.st_mode & 07777);
        futimens(out, times);
    }
    close(in);
    // Some file systems report a failed write only at close, so the copy counts as done only after
    // it.
    if (close(out) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        unlink(dst.c_str());
        return Fail(ErrorFromErrno(err));
    }
    return TRUE;
}

// Tries a rename first and copies only when the two names lie on different file systems and the
// flags allow it.
BOOL MoveFileEx(const char* from, const char* to, DWORD flags)
{
    const std::string src = ExistingOrFail(from);
    if (src.empty()) return FALSE;
    std::string dst = ResolvePath(to);
    struct stat st;
    bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;
    if (lstat(dst.c_str(), &st) == 0) {
        if (SameFile(src, dst)) {   // a change of case only: take the spelling given
            const std::string spelled = NativePath(to);
            // Keeps the folder as resolved and takes only the last part as given. Moving data.txt
            // to DATA.TXT, where dst resolved to data.txt, thus renames to DATA.TXT.
            dst = fsdetail::ParentOf(dst) + "/" + spelled.substr(spelled.rfind('/') + 1);
            replace = true;
        } else if (!replace) {
            return Fail(ERROR_ALREADY_EXISTS);
        } else if (S_ISDIR(st.st_mode)) {
            return Fail(ERROR_ACCESS_DENIED);
        }
    }
    // RENAME_NOREPLACE lets the system refuse an existing target in the same step, so one made
    // since the check is not overwritten.
    int rc = replace ? rename(src.c_str(), dst.c_str())
                     : renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE);
    // EINVAL is how a file system without this flag answers; the plain rename then rests on the
    // check above.
    if (rc != 0 && !replace && errno == EINVAL) rc = rename(src.c_str(), dst.c_str());
    if (rc == 0) return TRUE;
    if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
    if (errno != EXDEV) return Fail(fsdetail::ErrorForPath(errno, dst));
    if (!(flags & MOVEFILE_COPY_ALLOWED)) return Fail(ERROR_NOT_SAME_DEVICE);
    // Folders are not moved across file systems, since CopyFile takes regular files only.
    if (lstat(src.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    // Without replace, the copy must refuse an existing target as the rename would. CopyFile has
    // set the error when it fails.
    if (!CopyFile(from, to, replace ? FALSE : TRUE)) return FALSE;
    // The source goes only after a complete copy. If it cannot be removed, the move fails and both
    // files remain.
    if (unlink(src.c_str()) != 0) return FailErrno();
    return TRUE;
}

// May cross file systems, but never replaces an existing target.
BOOL MoveFile(const char* from, const char* to) { return MoveFileEx(from, to, MOVEFILE_COPY_ALLOWED); }

DWORD GetFileAttributes(const char* name)
{
    std::string native;
    struct stat st;
    return StatExisting(name, &native, &st) ? AttributesOf(st) : INVALID_FILE_ATTRIBUTES;
}

BOOL SetFileAttributes(const char* name, DWORD attributes)
{
    std::string native;
    struct stat st;
    if (!StatExisting(name, &native, &st)) return FALSE;
    // Succeeds without a change, matching AttributesOf, which never shows a folder as read-only.
    if (S_ISDIR(st.st_mode)) return TRUE;
    // Setting read-only drops every write bit, clearing it gives back only the owner's: 0664
    // becomes 0444, then 0644. Other attributes are ignored.
    const mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (st.st_mode & ~0222) : (st.st_mode | S_IWUSR);
    if (chmod(native.c_str(), mode & 07777) != 0) return FailErrno();
    return TRUE;
}

BOOL GetFileAttributesEx(const char* name, GET_FILEEX_INFO_LEVELS level, LPVOID info)
{
    if (level != GetFileExInfoStandard || !info) return Fail(ERROR_INVALID_PARAMETER);
    std::string native;
    struct stat st;
    if (!StatExisting(name, &native, &st)) return FALSE;
    fsdetail::FillAttributeData(st, static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(info));
    return TRUE;
}

// ---- Folders ----------------------------------------------------------------

BOOL CreateDirectory(const char* name, LPSECURITY_ATTRIBUTES)
{
    if (!name || !*name) return Fail(ERROR_PATH_NOT_FOUND);
    const std::string native = ResolvePath(name);
    // ENOENT here means a missing parent folder, hence the path error instead of the file error
    // ErrorFromErrno would give.
    if (mkdir(native.c_str(), 0777) != 0)
        return Fail(errno == EEXIST ? ERROR_ALREADY_EXISTS : errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
    return TRUE;
}

BOOL RemoveDirectory(const char* name)
{
    std::string native;
    struct stat st;
    if (!StatExisting(name, &native, &st, false)) return FALSE;
    // The status is that of a link itself, so a link to a folder is refused too.
    if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
    // POSIX lets rmdir report a folder with entries as EEXIST or ENOTEMPTY; the first would
    // otherwise turn into ERROR_ALREADY_EXISTS.
    if (rmdir(native.c_str()) != 0) return Fail(errno == EEXIST ? ERROR_DIR_NOT_EMPTY : ErrorFromErrno(errno));
    return TRUE;
}

// ---- Shared with the search -------------------------------------------------

namespace fsdetail {

// Fills the same record for GetFileAttributesEx and the search, so both describe a file alike.
void FillAttributeData(const struct stat& st, WIN32_FILE_ATTRIBUTE_DATA* data)
{
    data->dwFileAttributes = AttributesOf(st);
    SetFileTime(&data->ftCreationTime, st.st_ctim);
    SetFileTime(&data->ftLastAccessTime, st.st_atim);
    SetFileTime(&data->ftLastWriteTime, st.st_mtim);
    // A folder's st_size is a matter of the file system, so 0 is reported for it.
    const uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size);
}

} // namespace fsdetail
