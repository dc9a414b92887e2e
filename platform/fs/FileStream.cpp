// kfopen: C streams whose text mode reads CR LF as LF and writes LF as CR LF.
//
// A text stream is a cookie stream over a descriptor. Its position, as the C
// library sees it, is the logical one: the count of translated bytes. Reading
// keeps a raw buffer of file bytes; the physical position of the cursor is
// rawBase + rpos. A CR or Ctrl-Z at the end of the raw buffer is never
// translated before the next byte (or the end of the file) is known, so the
// state between two reads is fully given by the physical position. That makes
// every read's start a restart point; the stream notes some of them (one per
// kMarkStep logical bytes) as marks logical -> physical, and a seek goes to the
// nearest mark at or before the target and translates forward from there.

#include "FileStream.h"

#include "FsInternal.h"
#include "Path.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kRawBytes = 64 * 1024;
constexpr int64_t kMarkStep = 256 * 1024;
constexpr char kCtrlZ = 0x1A;

struct Stream {
    int fd = -1;
    bool text = false;
    bool append = false;

    // Physical cursor: rawBase + rpos. Binary streams keep rpos == rend == 0.
    std::vector<char> raw;
    size_t rpos = 0;
    size_t rend = 0;
    int64_t rawBase = 0;
    bool rawEof = false;

    int64_t logical = 0;            // text: translated bytes before the cursor
    bool logicalKnown = true;       // false after an append, until counted again
    std::map<int64_t, int64_t> marks{{0, 0}};

    int64_t Phys() const { return rawBase + static_cast<int64_t>(rpos); }

    void DropRaw()
    {
        rawBase = Phys();
        rpos = rend = 0;
        rawEof = false;
    }
    void JumpTo(int64_t logicalPos, int64_t physPos)
    {
        rpos = rend = 0;
        rawEof = false;
        rawBase = physPos;
        logical = logicalPos;
    }

    // Reads more file bytes behind those not yet translated; false on an error.
    bool Fill()
    {
        if (raw.empty()) raw.resize(kRawBytes);
        if (rpos > 0) {
            std::memmove(raw.data(), raw.data() + rpos, rend - rpos);
            rawBase += static_cast<int64_t>(rpos);
            rend -= rpos;
            rpos = 0;
        }
        for (;;) {
            const ssize_t n = pread(fd, raw.data() + rend, raw.size() - rend, rawBase + static_cast<int64_t>(rend));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            if (n == 0) rawEof = true;
            rend += static_cast<size_t>(n);
            return true;
        }
    }

    // Translated bytes into out; 0 at the end of the file, -1 on an error.
    ssize_t TextRead(char* out, size_t n)
    {
        auto mark = marks.upper_bound(logical);
        if (std::prev(mark)->first + kMarkStep <= logical) marks.emplace(logical, Phys());
        size_t o = 0;
        while (o < n) {
            if (rpos == rend) {
                if (rawEof) break;
                if (!Fill()) return o ? static_cast<ssize_t>(o) : -1;
                continue;
            }
            const size_t lim = std::min(rend - rpos, n - o);
            size_t k = 0;
            while (k < lim && raw[rpos + k] != '\r' && raw[rpos + k] != kCtrlZ) ++k;
            if (k > 0) {
                std::memcpy(out + o, raw.data() + rpos, k);
                o += k;
                rpos += k;
                continue;
            }
            if (rpos + 1 == rend && !rawEof) {   // the next byte decides
                if (!Fill()) return o ? static_cast<ssize_t>(o) : -1;
                continue;
            }
            const bool last = rpos + 1 == rend;
            if (raw[rpos] == '\r' && !last && raw[rpos + 1] == '\n') {
                out[o++] = '\n';
                rpos += 2;
            } else if (raw[rpos] == kCtrlZ && last) {
                ++rpos;   // a Ctrl-Z as the file's last byte ends the text
            } else {
                out[o++] = raw[rpos++];
            }
        }
        logical += static_cast<int64_t>(o);
        return static_cast<ssize_t>(o);
    }

    // Counts the logical length of the file from the last mark on; the cursor
    // ends at the end of the file.
    bool TextSeekEnd()
    {
        const auto last = std::prev(marks.end());
        if (!logicalKnown || last->first > logical) JumpTo(last->first, last->second);
        char scratch[8192];
        ssize_t n;
        while ((n = TextRead(scratch, sizeof(scratch))) > 0) {}
        logicalKnown = n == 0;
        return n == 0;
    }

    bool TextSeek(int64_t target)
    {
        if (logicalKnown && target == logical) return true;
        const auto mark = std::prev(marks.upper_bound(target));
        if (!logicalKnown || logical < mark->first || logical > target) JumpTo(mark->first, mark->second);
        logicalKnown = true;
        char scratch[8192];
        while (logical < target) {
            const ssize_t n = TextRead(scratch, static_cast<size_t>(std::min<int64_t>(sizeof(scratch), target - logical)));
            if (n < 0) return false;
            if (n == 0) break;
        }
        if (logical < target) {   // beyond the end: the rest counts byte for byte
            DropRaw();
            rawBase += target - logical;
            logical = target;
        }
        return true;
    }

    ssize_t TextWrite(const char* buf, size_t n)
    {
        std::string disk;
        disk.reserve(n + n / 16 + 2);
        for (size_t i = 0; i < n; ++i) {
            if (buf[i] == '\n') disk += '\r';
            disk += buf[i];
        }
        DropRaw();
        const int64_t at = append ? -1 : Phys();
        if (!append) marks.erase(marks.upper_bound(logical), marks.end());
        const size_t written = fsdetail::WriteAll(fd, disk.data(), disk.size(), at);
        size_t accepted = n;
        if (written < disk.size()) {   // the caller's bytes whose translation was written in full
            accepted = 0;
            for (size_t used = 0; accepted < n; ++accepted) {
                used += buf[accepted] == '\n' ? 2 : 1;
                if (used > written) break;
            }
        }
        if (append) {
            rawBase = lseek(fd, 0, SEEK_CUR);
            logicalKnown = false;
        } else {
            rawBase = at + static_cast<int64_t>(written);
            logical += static_cast<int64_t>(accepted);
        }
        if (accepted == 0 && n > 0) return -1;
        return static_cast<ssize_t>(accepted);
    }
};

ssize_t StreamRead(void* cookie, char* buf, size_t n)
{
    Stream* s = static_cast<Stream*>(cookie);
    if (s->text) {
        if (!s->logicalKnown && !s->TextSeekEnd()) return -1;
        return s->TextRead(buf, n);
    }
    for (;;) {
        const ssize_t r = pread(s->fd, buf, n, s->rawBase);
        if (r < 0 && errno == EINTR) continue;
        if (r > 0) s->rawBase += r;
        return r;
    }
}

ssize_t StreamWrite(void* cookie, const char* buf, size_t n)
{
    Stream* s = static_cast<Stream*>(cookie);
    if (s->text) return s->TextWrite(buf, n);
    const size_t written = fsdetail::WriteAll(s->fd, buf, n, s->append ? -1 : s->rawBase);
    s->rawBase = s->append ? lseek(s->fd, 0, SEEK_CUR) : s->rawBase + static_cast<int64_t>(written);
    if (written == 0 && n > 0) return -1;
    return static_cast<ssize_t>(written);
}

int StreamSeek(void* cookie, off64_t* offset, int whence)
{
    Stream* s = static_cast<Stream*>(cookie);
    int64_t target;
    if (s->text) {
        if (whence == SEEK_END || (whence == SEEK_CUR && !s->logicalKnown)) {
            if (!s->TextSeekEnd()) return -1;
        }
        if (whence == SEEK_SET)
            target = *offset;
        else
            target = s->logical + *offset;
        if (target < 0) {
            errno = EINVAL;
            return -1;
        }
        if (!s->TextSeek(target)) return -1;
        *offset = s->logical;
        return 0;
    }
    if (whence == SEEK_SET) {
        target = *offset;
    } else if (whence == SEEK_CUR) {
        target = s->rawBase + *offset;
    } else {
        struct stat st;
        if (fstat(s->fd, &st) != 0) return -1;
        target = st.st_size + *offset;
    }
    if (target < 0) {
        errno = EINVAL;
        return -1;
    }
    s->rawBase = target;
    *offset = target;
    return 0;
}

int StreamClose(void* cookie)
{
    Stream* s = static_cast<Stream*>(cookie);
    const int rc = close(s->fd);
    delete s;
    return rc;
}

struct OpenMode {
    int flags = 0;
    bool text = true;
    bool write = false;
    bool append = false;
    bool valid = false;
};

OpenMode ParseMode(const char* mode)
{
    OpenMode m;
    if (!mode) return m;
    bool plus = false;
    bool exclusive = false;
    for (const char* p = mode + 1; *p && *p != ','; ++p) {
        if (*p == '+') plus = true;
        else if (*p == 'b') m.text = false;
        else if (*p == 't') m.text = true;
        else if (*p == 'x') exclusive = true;
    }
    const int rw = plus ? O_RDWR : 0;
    switch (mode[0]) {
    case 'r': m.flags = plus ? O_RDWR : O_RDONLY; break;
    case 'w': m.flags = (rw ? rw : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': m.flags = (rw ? rw : O_WRONLY) | O_CREAT | O_APPEND; m.append = true; break;
    default: return m;
    }
    if (exclusive && mode[0] != 'r') m.flags |= O_EXCL;
    m.write = mode[0] != 'r' || plus;
    m.valid = true;
    return m;
}

} // namespace

FILE* kfopen(const char* pathCp932, const char* mode)
{
    const OpenMode m = ParseMode(mode);
    if (!m.valid || !pathCp932 || !*pathCp932) {
        errno = EINVAL;
        return nullptr;
    }
    const std::string native = ResolvePath(pathCp932);
    int flags = m.flags | O_CLOEXEC;
    // Text streams that write also read, to count logical positions after appends.
    // Only regular files: a FIFO or device would hang the program or never end.
    int fd = -1;
    if (m.text && m.write && (flags & O_ACCMODE) == O_WRONLY) {
        fd = fsdetail::OpenRegular(native, (flags & ~O_ACCMODE) | O_RDWR, 0666);
        if (fd < 0 && errno != EACCES) return nullptr;
    }
    if (fd < 0) fd = fsdetail::OpenRegular(native, flags, 0666);
    if (fd < 0) return nullptr;
    if (!m.text && !m.write) {
        FILE* fp = fdopen(fd, "rb");
        if (!fp) close(fd);
        return fp;
    }
    Stream* s = new Stream;
    s->fd = fd;
    s->text = m.text;
    s->append = m.append;
    static const cookie_io_functions_t kFunctions = {StreamRead, StreamWrite, StreamSeek, StreamClose};
    char cmode[4] = {mode[0], '\0', '\0', '\0'};
    if (m.write && mode[0] == 'r') cmode[1] = '+';
    if (m.write && mode[0] != 'r' && (m.flags & O_ACCMODE) == O_RDWR) cmode[1] = '+';
    FILE* fp = fopencookie(s, cmode, kFunctions);
    if (!fp) StreamClose(s);
    return fp;
}

int kremove(const char* pathCp932)
{
    const std::string native = ResolvePath(pathCp932);
    return remove(native.c_str());
}

int krename(const char* oldCp932, const char* newCp932)
{
    const std::string from = ResolveExistingPath(oldCp932);
    if (from.empty()) {
        errno = ENOENT;
        return -1;
    }
    std::string to = ResolvePath(newCp932);
    struct stat a, b;
    if (lstat(to.c_str(), &b) == 0) {
        if (lstat(from.c_str(), &a) != 0 || a.st_dev != b.st_dev || a.st_ino != b.st_ino) {
            errno = EACCES;
            return -1;
        }
        // The same file under another case: take the spelling given.
        const std::string spelled = NativePath(newCp932);
        to = fsdetail::ParentOf(to) + "/" + spelled.substr(spelled.rfind('/') + 1);
        return rename(from.c_str(), to.c_str());
    }
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno == EEXIST) errno = EACCES;
    if (errno != EINVAL) return -1;
    return rename(from.c_str(), to.c_str());
}
