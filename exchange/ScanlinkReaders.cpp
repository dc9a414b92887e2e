// Scanner files through the optional scanner plug-in: ".rdbx" point databases
// and ".rxp" scan streams. The plug-in's reader objects hand out batches of up
// to SCANLINK_BATCH points into buffers allocated once per file; every object
// is released on every way out. A batch is never taken beyond its buffer, and
// the point array grows whenever a batch brings more than was announced.

#include "exchange/ImportAppend.h"
#include "app/Report.h"
#include "app/UnsavedParts.h"
#include "exchange/ScanlinkApi.h"

#include "platform/kernel/Library.h"
#include "platform/text/Cp932.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

HMODULE g_ScanlinkDll = nullptr;

namespace {

constexpr char NO_READ_BUFFERS[] = "読込用領域を確保できませんでした。";
constexpr char RDBX_LIBRARY_MISSING[] = "LoadLibrary is failed\nrdblib.dll";
constexpr char RXP_LIBRARY_MISSING[] = "LoadLibrary is failed\nscanifc-mt.dll";
constexpr char NO_INSTANCE[] = "It could not create instatce.";
constexpr char FILE_NOT_OPENED[] = "ファイルオープンできませんでした。";
constexpr int32_t RDBX_GROW_MARGIN = 100;
constexpr double RXP_ROOM_PERCENT = 100000000.0;   // room after a batch: this / percent

// Releases the reader object when the read ends, however it ends.
template <class Reader>
struct ReleaseOnExit {
    Reader* reader;
    ~ReleaseOnExit()
    {
        if (reader) reader->Release();
    }
};

// Zeroed: a plug-in that claims more points than it wrote gives zeros, never
// whatever the memory held.
template <class T>
std::unique_ptr<T[]> Buffer(size_t n)
{
    return std::unique_ptr<T[]>(new (std::nothrow) T[n]());
}

// The creation entry point of the plug-in, loaded on first use; null (after the
// message of the failure) when the plug-in or the entry point is missing.
template <class Create>
Create CreateEntry(const char* entry, const char* libraryMissing)
{
    if (!g_ScanlinkDll) g_ScanlinkDll = LoadLibrary("Scanlink.dll");
    if (!g_ScanlinkDll) {
        ReportMessage(libraryMissing, MB_OK);
        return nullptr;
    }
    auto create = reinterpret_cast<Create>(GetProcAddress(g_ScanlinkDll, entry));
    if (!create) ReportMessage(NO_INSTANCE, MB_OK);
    return create;
}

// The points a batch may hold, whatever the plug-in says it delivered.
int32_t BatchCount(int32_t k) { return std::clamp(k, 0, SCANLINK_BATCH); }

enum class eBatch { Taken, NoMemory, Limit };

// Appends k points of a batch of path, fill(i, record) setting each. At the
// point limit with points left it says so, naming the file: the read ends
// there (a batch that just fills the array is no stop: the file may hold no
// more). NoMemory when the array could not grow.
template <class Fill>
eBatch AppendBatch(CPointAppender& append, const char* path, int32_t k, Fill fill)
{
    for (int32_t i = 0; i < k; ++i) {
        if (append.Full()) {
            ReportPointLimit(path);
            return eBatch::Limit;
        }
        stRndPoint* rec = append.Add();
        if (!rec) return eBatch::NoMemory;
        fill(static_cast<size_t>(i), rec);
    }
    return eBatch::Taken;
}

void Finish(CPointAppender& append)
{
    if (g_RndPoints) WriteRndEndRecord(g_RndPoints, g_RndCount);
    if (append.Added() > 0) AssignIntensityClasses(g_RndPoints, append.First());
}

} // namespace

int ImportRdbxPoints(const char* path, const char* caption)
{
    MarkModified(DATA_PART_POINTS);
    auto xyz = Buffer<double>(3 * static_cast<size_t>(SCANLINK_BATCH));
    auto intensity = Buffer<float>(SCANLINK_BATCH);
    auto rgba = Buffer<uint8_t>(4 * static_cast<size_t>(SCANLINK_BATCH));
    if (!xyz || !intensity || !rgba) {
        ReportMessage(NO_READ_BUFFERS, MB_OK);
        return IMPORT_NO_MEMORY;
    }
    const auto create = CreateEntry<PFN_CreateRdbxInstance>("CreateRdbxInstance", RDBX_LIBRARY_MISSING);
    if (!create) return IMPORT_UNUSABLE;
    ReleaseOnExit<CRdbxReader> object{create()};
    CRdbxReader* reader = object.reader;
    if (!reader || !reader->Initialize()) return IMPORT_UNUSABLE;
    if (!reader->Open(Cp932ToUtf8(path).c_str())) {
        ReportMessage(FILE_NOT_OPENED, MB_OK);
        return IMPORT_UNUSABLE;
    }
    const uint64_t announced = reader->GetPointCount();
    if (announced == 0) return IMPORT_DONE;
    CPointAppender append;
    if (!append.Room(static_cast<int64_t>(std::min<uint64_t>(announced, IMPORT_CAPACITY_LIMIT)), RDBX_GROW_MARGIN))
        return IMPORT_NO_MEMORY;
    reader->SetBuffers(SCANLINK_BATCH, xyz.get(), intensity.get(), rgba.get());
    int result = IMPORT_DONE;
    {
        CImportProgress bar(caption, 100);
        for (;;) {
            const int32_t k = BatchCount(reader->ReadPoints(SCANLINK_BATCH));
            if (k == 0) break;
            bar.Step(reader->GetProgress(), g_RndCount);
            const eBatch taken = AppendBatch(append, path, k, [&](size_t i, stRndPoint* rec) {
                rec->X = xyz[3 * i], rec->Y = xyz[3 * i + 1], rec->Z = xyz[3 * i + 2];
                // Without an intensity the point takes no part in the classes.
                const float v = intensity[i];
                rec->work[IMPORT_WORK_INTENSITY_F] =
                    FloatSlot(v == SCANLINK_NO_INTENSITY ? std::numeric_limits<float>::quiet_NaN() : v);
                WriteRgbName(rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rec->name);
            });
            if (taken == eBatch::NoMemory) result = IMPORT_NO_MEMORY;
            if (taken != eBatch::Taken) break;
        }
    }
    Finish(append);
    return result;
}

int ImportRxpPoints(const char* path, const char* caption)
{
    MarkModified(DATA_PART_POINTS);
    auto xyz = Buffer<float>(3 * static_cast<size_t>(SCANLINK_BATCH));
    auto attributes = Buffer<uint8_t>(SCANLINK_RXP_ATTRIBUTE_BYTES * static_cast<size_t>(SCANLINK_BATCH));
    if (!xyz || !attributes) return IMPORT_NO_MEMORY;
    const auto create = CreateEntry<PFN_CreateRxpInstance>("CreateRxpInstance", RXP_LIBRARY_MISSING);
    if (!create) return IMPORT_UNUSABLE;
    ReleaseOnExit<CRxpReader> object{create()};
    CRxpReader* reader = object.reader;
    if (!reader || !reader->Open(path) || !reader->IsReady()) return IMPORT_UNUSABLE;
    CPointAppender append;
    if (!append.Room(SCANLINK_BATCH, RDBX_GROW_MARGIN)) return IMPORT_NO_MEMORY;
    int result = IMPORT_DONE;
    {
        CImportProgress bar(caption, 100);
        for (;;) {
            const int32_t k = BatchCount(reader->ReadPoints(SCANLINK_BATCH, xyz.get(), attributes.get()));
            if (k == 0) break;
            const uint32_t percent = reader->GetProgress();
            bar.Step(percent, g_RndCount);
            const eBatch taken = AppendBatch(append, path, k, [&](size_t i, stRndPoint* rec) {
                rec->X = xyz[3 * i], rec->Y = xyz[3 * i + 1], rec->Z = xyz[3 * i + 2];
                float v;
                std::memcpy(&v, &attributes[SCANLINK_RXP_ATTRIBUTE_BYTES * i], sizeof v);
                rec->work[IMPORT_WORK_INTENSITY_F] = FloatSlot(v);
                WriteRgbName(255, 255, 255, rec->name);
            });
            // Room for the next batch from the share of the file read so far.
            const auto room = static_cast<uint64_t>(RXP_ROOM_PERCENT / std::max<uint32_t>(percent, 1));
            if (taken == eBatch::Limit) break;
            if (taken == eBatch::NoMemory ||
                !append.Room(static_cast<int64_t>(std::min<uint64_t>(room, IMPORT_CAPACITY_LIMIT)), RDBX_GROW_MARGIN)) {
                result = IMPORT_NO_MEMORY;
                break;
            }
        }
    }
    Finish(append);
    return result;
}
