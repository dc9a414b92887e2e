// The C entry points of libCloudlink.so over one reader and one writer.

#include "cloudlink/CloudlinkApi.h"
#include "cloudlink/LasFile.h"

#include <iconv.h>

#include <mutex>
#include <new>
#include <string>

namespace {

// Puts a C interface over one reader and one writer, which are made on first use and kept in
// globals. A path is turned into UTF-8, the call goes to the object under the lock, and Result
// turns the outcome into 1 or 0 and keeps the reason in g_lastError. Reading goes open, header,
// batches until 0, close; writing goes open, header, points, close. Reader and writer share the
// error text, so a call on one replaces the reason left by the other.
std::mutex g_lock;
cloudlink::CLasReader* g_reader = nullptr;
cloudlink::CLasWriter* g_writer = nullptr;
std::string g_lastError;

// Paths arrive as CP932 text; the file system takes UTF-8.
std::string PathFromCp932(const char* path)
{
    std::string out;
    if (!path) return out;
    iconv_t cd = iconv_open("UTF-8", "CP932");
    // Without a converter the bytes pass unchanged, but a path that fails to convert comes back
    // empty and the open calls refuse it.
    if (cd == reinterpret_cast<iconv_t>(-1)) return path;
    std::string in(path);
    // A one-byte half-width katakana takes three bytes in UTF-8, so 10 bytes of input get room for
    // 31.
    out.resize(in.size() * 3 + 1);
    char* src = in.data();
    char* dst = out.data();
    size_t srcLeft = in.size(), dstLeft = out.size();
    const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    if (!ok) return {};
    out.resize(out.size() - dstLeft);
    return out;
}

int Result(bool ok, const std::string& error)
{
    // A copy, so the reason outlives the reader or writer it came from.
    g_lastError = ok ? std::string() : error;
    return ok ? 1 : 0;
}

cloudlink::CLasReader& Reader()
{
    if (!g_reader) g_reader = new cloudlink::CLasReader;
    return *g_reader;
}

cloudlink::CLasWriter& Writer()
{
    if (!g_writer) g_writer = new cloudlink::CLasWriter;
    return *g_writer;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int ReadLASFileOpen(const char* path)
{
    std::lock_guard<std::mutex> guard(g_lock);
    const std::string name = PathFromCp932(path);
    if (name.empty()) return Result(false, "ファイル名がありません");
    bool ok = false;
    try {
        ok = Reader().Open(name);
    } catch (const std::bad_alloc&) {   // nothing may leave the library as an exception
        Reader().Close();
        return Result(false, "メモリが不足しています");
    }
    // A failed Open can leave its file open; Close releases it and keeps the error text that the
    // next line reports.
    if (!ok) Reader().Close();
    return Result(ok, Reader().Error());
}

__attribute__((visibility("default"))) int ReadLASHeader(stLasHeaderInfo* header)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!header || !g_reader) return Result(false, "ファイルが開かれていません");
    // A reader that failed to open has no header to give.
    stLasHeaderInfo info;
    Reader().Header(&info);
    // Open accepts major version 1 only, which leaves 0 free to mean that there is no header.
    if (info.major == 0) return Result(false, "ファイルが開かれていません");
    *header = info;
    Result(true, {});
    // Set after Result has cleared the text: a successful call can still leave a reason here, when
    // the unit was not read.
    g_lastError = Reader().UnitNotRead();
    return 1;
}

// Returns 0 both at the end and on failure; the error text is empty at a normal end. With room for
// 1000, a file of 2500 points gives 1000, 1000, 500, then 0. If the file breaks off midway, the
// records before the break are delivered as a success and the next call reports the reason.
__attribute__((visibility("default"))) int ReadLASNextPoints(stLasBatch* batch)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!batch || !batch->records || !g_reader) return Result(false, "ファイルが開かれていません");
    try {
        batch->count = Reader().Next(batch->records, static_cast<size_t>(batch->capacity));
    } catch (const std::bad_alloc&) {
        Reader().Close();
        batch->count = 0;
        return Result(false, "メモリが不足しています");
    }
    return Result(batch->count > 0, Reader().Error());
}

__attribute__((visibility("default"))) void ReadLASFileClose()
{
    std::lock_guard<std::mutex> guard(g_lock);
    delete g_reader;
    g_reader = nullptr;
}

__attribute__((visibility("default"))) int WriteLASFileOpenAs(const char* path, int compressed)
{
    std::lock_guard<std::mutex> guard(g_lock);
    const std::string name = PathFromCp932(path);
    if (name.empty()) return Result(false, "ファイル名がありません");
    // Opening over a file still being written abandons that one: the writer marks it failed and
    // removes it.
    return Result(Writer().Open(name, compressed != 0), Writer().Error());
}

__attribute__((visibility("default"))) int WriteLASFileOpen(const char* path)
{
    // Takes no lock here, since the called function locks the same non-recursive mutex. The null
    // test comes first because IsLazName needs a string.
    return WriteLASFileOpenAs(path, path && cloudlink::IsLazName(path));
}

__attribute__((visibility("default"))) int WriteLASHeader(const stLasHeaderInfo* header)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!header) return Result(false, "ヘッダーがありません");
    // A header the writer refuses marks the file failed, so later points are refused and the close
    // removes it.
    return Result(Writer().Header(*header), Writer().Error());
}

__attribute__((visibility("default"))) int WriteLASPoint(const stLasPointRecord* point)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!point) return Result(false, "点がありません");
    try {
        // Success means the point is buffered; a full disk may show only at a later point or at
        // the close.
        return Result(Writer().Point(*point), Writer().Error());
    } catch (const std::bad_alloc&) {   // the caller closes, which removes the file
        return Result(false, "メモリが不足しています");
    }
}

__attribute__((visibility("default"))) int WriteLASFileClose()
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_writer || !g_writer->IsOpen()) return Result(false, "ファイルが開かれていません");
    // The writer keeps its first failure, so the reason given here is the original one.
    const bool ok = Writer().Close();
    return Result(ok, Writer().Error());
}

__attribute__((visibility("default"))) const char* LASGetLastError()
{
    return g_lastError.c_str();
}

__attribute__((visibility("default"))) void LASPreFreeLiblary()
{
    std::lock_guard<std::mutex> guard(g_lock);
    delete g_reader;
    g_reader = nullptr;
    // Closed before the delete so that a file with its header and no failure is completed; the
    // destructor would mark it failed and remove it.
    if (g_writer && g_writer->IsOpen()) g_writer->Close();
    delete g_writer;
    g_writer = nullptr;
}

} // extern "C"
