// Sections (the memory a mapping handle stands for) over shm_open, memfd or a
// file descriptor, and the views mapped from them. A section is shared by its
// handle and its views, so it outlives a handle closed while views remain.

#include "FileMapping.h"

#include "FsInternal.h"
#include "platform/kernel/KernelObject.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The same count bounds every other retry in OpenNamedSection: an object that vanished before it
// could be opened, or a leftover that was removed.
constexpr int kCreateAttempts = 50;   // waits of 2 ms for a creator between shm_open and its lock

// For a named section, the descriptor carries a shared flock for as long as the Section lives, and
// that lock is what marks the object as in use. Each Section opens the object itself, so the locks
// count separately even within one process.
class Section {
public:
    Section(int fd, std::string shmName, uint64_t size, bool writable)
        : fd(fd), shmName(std::move(shmName)), size(size), writable(writable) {}
    ~Section()
    {
        // Asking for the exclusive lock without waiting succeeds only when no other descriptor
        // holds a shared one, so the last user removes the name. It must come before close, which
        // gives up the lock. File and memfd sections have no name and skip this.
        if (!shmName.empty() && flock(fd, LOCK_EX | LOCK_NB) == 0) shm_unlink(shmName.c_str());
        close(fd);
    }
    const int fd;
    const std::string shmName;   // "" for memfd and file sections
    const uint64_t size;
    const bool writable;
};

class MappingObject : public KernelObject {
public:
    explicit MappingObject(std::shared_ptr<Section> s) : section(std::move(s)) {}
    int Fd() const override { return section->fd; }
    std::shared_ptr<Section> section;
};

// mapBase is the page-aligned address munmap needs, which can lie below the address the caller
// got; mapBytes counts from mapBase. The section reference keeps the descriptor open until the
// view is gone.
struct View {
    void* mapBase;
    size_t mapBytes;
    std::shared_ptr<Section> section;
};

// Guards g_views only. It is held for lookups and changes of the map, not during munmap or msync.
std::mutex g_viewLock;
std::map<uintptr_t, View> g_views;   // by the address MapViewOfFile returned

HANDLE Fail(DWORD error)
{
    SetLastError(error);
    return nullptr;
}

// Removes one prefix, in any case, so "Global\X", "local\X" and "X" all lead to the same object.
std::string StripNamespace(const char* name)
{
    for (const char* prefix : {"Local\\", "Global\\"}) {
        const size_t n = std::strlen(prefix);
        if (strncasecmp(name, prefix, n) == 0) return name + n;
    }
    return name;
}

// Opens or creates a named section. existed tells which; null with the error
// set on failure.
std::shared_ptr<Section> OpenNamedSection(const std::string& objName, bool create, uint64_t size, bool* existed)
{
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        if (create) {
            // O_EXCL lets just one process be the creator. The others get EEXIST and go on to open
            // the object below.
            const int fd = shm_open(objName.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
            if (fd >= 0) {
                flock(fd, LOCK_SH);   // before the size, so others never take a sized object for a leftover
                if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
                    const int err = errno;
                    close(fd);
                    shm_unlink(objName.c_str());
                    SetLastError(ErrorFromErrno(err));
                    return nullptr;
                }
                *existed = false;
                return std::make_shared<Section>(fd, objName, size, true);
            }
            if (errno != EEXIST) break;
        }
        const int fd = shm_open(objName.c_str(), O_RDWR, 0);
        if (fd < 0) {
            // Only a creator tries again; for a plain open, a missing object is the answer.
            if (errno == ENOENT && create) continue;   // went away in between: create it
            break;
        }
        struct stat st;
        // Joins only an object of the same effective user with no group or other permissions: mode
        // 0600 passes, while 0644 & 077 leaves 044 and is refused.
        if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
            close(fd);
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {   // nobody holds it
            // Size 0 without a lock is also how an object looks just after its creator's shm_open.
            // At 2 ms a pass this waits 98 ms at most (49 passes); on the last pass an empty
            // object counts as a leftover.
            if (st.st_size == 0 && attempt + 1 < kCreateAttempts) {   // its creator is about to lock it
                close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            shm_unlink(objName.c_str());   // left by a crash
            close(fd);
            // Old contents are never adopted: an open reports that nothing exists, while a create
            // goes round again to make a fresh object.
            if (!create) {
                SetLastError(ERROR_FILE_NOT_FOUND);
                return nullptr;
            }
            continue;
        }
        flock(fd, LOCK_SH);
        fstat(fd, &st);
        *existed = true;
        // The size comes from the object, not from the request: asking for 8192 bytes of an
        // existing 4096-byte section gives 4096.
        return std::make_shared<Section>(fd, objName, static_cast<uint64_t>(st.st_size), true);
    }
    SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ErrorFromErrno(errno));
    return nullptr;
}

// Builds a section over an open file. Size 0 means the file's present length, and a size below
// that length covers just the start of the file.
std::shared_ptr<Section> FileSection(HANDLE file, DWORD protect, uint64_t size)
{
    KernelObject* obj = LookupKernelObject(file);
    if (!obj || obj->Fd() < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const int fd = obj->Fd();
    const bool writable = protect == PAGE_READWRITE;
    if (writable && (fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return nullptr;
    }
    const uint64_t have = static_cast<uint64_t>(st.st_size);
    if (size == 0) {
        if (have == 0) {
            SetLastError(ERROR_FILE_INVALID);
            return nullptr;
        }
        size = have;
    }
    // The file must reach the end of the section, since touching mapped pages beyond the end of a
    // file raises SIGBUS. With 1000 bytes present and 4096 wanted, grow is 3096.
    if (size > have) {
        if (!writable) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        const size_t grow = static_cast<size_t>(size - have);
        if (fsdetail::ClaimDiskBytes(grow) < grow) {
            SetLastError(ERROR_DISK_FULL);
            return nullptr;
        }
        // Reserves real blocks, so that a later store through a view does not meet a full disk,
        // which could not be reported as an error code. posix_fallocate returns its error instead
        // of setting errno. Where the file system cannot reserve, ftruncate only sets the length.
        int err = posix_fallocate(fd, static_cast<off_t>(have), static_cast<off_t>(grow));
        if (err == EOPNOTSUPP || err == EINVAL) err = ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : errno;
        if (err != 0) {
            SetLastError(ErrorFromErrno(err));
            return nullptr;
        }
    }
    // The section gets its own descriptor, so the caller may close the file handle while the
    // section or its views live on.
    const int dupFd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (dupFd < 0) {
        SetLastError(ErrorFromErrno(errno));
        return nullptr;
    }
    return std::make_shared<Section>(dupFd, std::string(), size, writable);
}

// Sets the error after registering, because callers read it on success too: ERROR_ALREADY_EXISTS
// tells them they joined an existing section.
HANDLE Register(std::shared_ptr<Section> section, DWORD error)
{
    HANDLE h = RegisterKernelObject(std::make_unique<MappingObject>(std::move(section)));
    SetLastError(error);
    return h;
}

} // namespace

// Builds a per-user object name. Bytes other than ASCII letters, digits, '.' and '-' become '_'
// and two hex digits; '_' is escaped too, so different names stay different: "My_Map 1" gives
// "My_5FMap_201". Returns "" when the result exceeds NAME_MAX, which callers must check.
std::string SharedMemoryObjectName(const char* name)
{
    std::string out = "/terrava-" + std::to_string(geteuid()) + "-";
    for (unsigned char c : StripNamespace(name)) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-') {
            out += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof(buf), "_%02X", c);
            out += buf;
        }
    }
    return out.size() > NAME_MAX ? std::string() : out;
}

HANDLE CreateFileMapping(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD sizeHigh, DWORD sizeLow,
                         const char* name)
{
    const uint64_t size = (static_cast<uint64_t>(sizeHigh) << 32) | sizeLow;
    // Only the low byte holds the page protection; flags above it are dropped before the
    // comparison.
    protect &= 0xFF;
    if (protect != PAGE_READONLY && protect != PAGE_READWRITE && protect != PAGE_WRITECOPY)
        return Fail(ERROR_INVALID_PARAMETER);
    if (file != INVALID_HANDLE_VALUE) {
        std::shared_ptr<Section> s = FileSection(file, protect, size);
        return s ? Register(std::move(s), ERROR_SUCCESS) : nullptr;
    }
    // Without a file there is no length to fall back on, so a size is required.
    if (size == 0) return Fail(ERROR_INVALID_PARAMETER);
    if (!name || !*name) {
        const int fd = memfd_create("terrava-section", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
            // Taken before close, which may change errno.
            const DWORD err = ErrorFromErrno(errno);
            if (fd >= 0) close(fd);
            return Fail(err);
        }
        return Register(std::make_shared<Section>(fd, std::string(), size, true), ERROR_SUCCESS);
    }
    const std::string objName = SharedMemoryObjectName(name);
    if (objName.empty()) return Fail(ERROR_FILENAME_EXCED_RANGE);
    bool existed = false;
    std::shared_ptr<Section> s = OpenNamedSection(objName, true, size, &existed);
    return s ? Register(std::move(s), existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS) : nullptr;
}

HANDLE OpenFileMapping(DWORD, BOOL, const char* name)
{
    if (!name || !*name) return Fail(ERROR_INVALID_PARAMETER);
    const std::string objName = SharedMemoryObjectName(name);
    if (objName.empty()) return Fail(ERROR_FILENAME_EXCED_RANGE);
    bool existed = false;
    std::shared_ptr<Section> s = OpenNamedSection(objName, false, 0, &existed);
    return s ? Register(std::move(s), ERROR_SUCCESS) : nullptr;
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes)
{
    MappingObject* m = LookupKernelObjectAs<MappingObject>(mapping);
    if (!m) return nullptr;
    const std::shared_ptr<Section>& s = m->section;
    const bool write = access & FILE_MAP_WRITE;
    // Write wins when both bits are set: the view is then shared and its changes reach the
    // section. Copy alone maps private pages, so changes stay in this view.
    const bool copy = (access & FILE_MAP_COPY) && !write;
    const uint64_t offset = (static_cast<uint64_t>(offsetHigh) << 32) | offsetLow;
    if ((write && !s->writable) || offset >= s->size) return Fail(ERROR_ACCESS_DENIED);
    const uint64_t length = bytes ? bytes : s->size - offset;
    // Compared by subtraction, which cannot wrap because offset is already known to be below the
    // size; offset + length could.
    if (length > s->size - offset) return Fail(ERROR_ACCESS_DENIED);
    const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    // mmap takes only page-aligned offsets, so the mapping starts earlier and the returned address
    // is moved up. With 4096-byte pages, offset 5000 and 100 bytes: aligned is 4096, mapBytes
    // 1004, and the caller gets base + 904.
    const uint64_t aligned = offset & ~(page - 1);
    const size_t mapBytes = static_cast<size_t>(length + (offset - aligned));
    const int prot = (write || copy) ? PROT_READ | PROT_WRITE : PROT_READ;
    void* base = mmap(nullptr, mapBytes, prot, copy ? MAP_PRIVATE : MAP_SHARED, s->fd, static_cast<off_t>(aligned));
    if (base == MAP_FAILED) return Fail(ErrorFromErrno(errno));
    char* addr = static_cast<char*>(base) + (offset - aligned);
    std::lock_guard<std::mutex> guard(g_viewLock);
    g_views.emplace(reinterpret_cast<uintptr_t>(addr), View{base, mapBytes, s});
    return addr;
}

// Takes exactly the address MapViewOfFile returned; an address further inside the view is not
// found.
BOOL UnmapViewOfFile(LPCVOID addr)
{
    View view;
    {
        std::lock_guard<std::mutex> guard(g_viewLock);
        auto it = g_views.find(reinterpret_cast<uintptr_t>(addr));
        if (it == g_views.end()) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        view = std::move(it->second);
        // The entry must go before munmap: once unmapped, the address can be given to another
        // thread's new view, whose emplace would fail against the old key.
        g_views.erase(it);
    }
    munmap(view.mapBase, view.mapBytes);
    return TRUE;   // the section may close here, outside the lock
}

// Bytes from the view's start to its end as requested, not rounded up to a page: 1004 mapped less
// the 904 skipped gives 100. An unknown address gives 0.
SIZE_T GetMappedViewBytes(LPCVOID addr)
{
    std::lock_guard<std::mutex> guard(g_viewLock);
    auto it = g_views.find(reinterpret_cast<uintptr_t>(addr));
    if (it == g_views.end()) return 0;
    return it->second.mapBytes - (reinterpret_cast<uintptr_t>(addr) - reinterpret_cast<uintptr_t>(it->second.mapBase));
}

// Unlike UnmapViewOfFile, accepts an address anywhere inside a view, hence the search by range
// rather than by key.
BOOL FlushViewOfFile(LPCVOID addr, SIZE_T bytes)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(addr);
    uintptr_t from = 0, to = 0;
    {
        std::lock_guard<std::mutex> guard(g_viewLock);
        for (const auto& [key, v] : g_views) {
            const uintptr_t begin = reinterpret_cast<uintptr_t>(v.mapBase);
            const uintptr_t end = begin + v.mapBytes;
            if (a >= begin && a < end) {
                from = a;
                // The range is cut at the end of the view; bytes 0 means everything from addr
                // onward.
                to = bytes ? std::min<uintptr_t>(end, a + bytes) : end;
                break;
            }
        }
    }
    if (from == 0) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return FALSE;
    }
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // msync needs a page-aligned start, so the range is widened downward: with 4096-byte pages,
    // 0x7005 becomes 0x7000. MS_SYNC returns only after the writing is done.
    const uintptr_t start = from & ~(page - 1);
    if (msync(reinterpret_cast<void*>(start), to - start, MS_SYNC) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}
