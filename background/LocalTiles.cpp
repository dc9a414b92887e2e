// The built-in tile provider over a local XYZ tile folder: the nine entry
// points, the loading thread of the live layer, the selection window and the
// filling of a whole tile area.

#include "LocalTiles.h"

#include "app/Geodesy.h"
#include "platform/afx/Afx.h"
#include "platform/fs/Fs.h"
#include "points/RandomSet.h"
#include "ui/TypedText.h"

#include <png.h>
#include <jpeglib.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

namespace {

// Turns a ground window in plane coordinates into a range of tiles at a level the folder holds,
// decodes those tiles from disk and gives them out in two ways. For the live layer, Start runs the
// worker thread of LiveLoader, Req hands it a range, each loaded tile is announced with
// WM_MAP_TILES_READY, and Get collects what is ready. For a whole image, AreaCode sets the tile
// counts and corners, the caller supplies a pixel block of that size, and Fill decodes into it on
// several threads. Callers reach these functions by name through LocalTileEntry.
constexpr double PI = 3.14159265358979323846;
constexpr double EARTH_CIRCUMFERENCE = 2 * PI * 6378137.0;
constexpr int32_t TILE_PIXELS = TILE_SIDE * TILE_SIDE;
// A soft limit: Trim passes over tiles of the current range and tiles still handed out, so the
// cache can stay larger than this.
constexpr size_t CACHE_TILES = 512;
constexpr int32_t FILL_BATCH = 64;           // tiles decoded between two progress reports
constexpr int32_t AREA_TILES_MAX = 1 << 16;  // columns x rows of one image
constexpr const char* PROFILE_SECTION = "MapTiles";
constexpr const char* PROFILE_FOLDER = "Folder";
constexpr const char* ATTRIBUTION_FILE = "attribution.txt";

struct stKind {
    const char* folder;
    const char* title;
};
// The order fixes the kind numbers: kind 1 is the first row, and the selection window uses the row
// index plus one.
constexpr stKind KINDS[LOCAL_TILE_KINDS] = {
    {"std", "標準地図"}, {"pale", "淡色地図"}, {"blank", "白地図"}, {"seamlessphoto", "写真"}};

// ---- Decoding ---------------------------------------------------------------------------

bool ReadBytes(const std::string& path, std::vector<uint8_t>* bytes)
{
    FILE* f = kfopen(path.c_str(), "rb");
    if (!f) return false;
    // Stays -1 when the seek fails, so a file that can't be measured is refused in the same way as
    // an empty one.
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    bool ok = size > 0 && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        bytes->resize(static_cast<size_t>(size));
        ok = std::fread(bytes->data(), 1, bytes->size(), f) == bytes->size();
    }
    std::fclose(f);
    return ok;
}

// A tile decoded in place is bottom row first from out, pitch pixels from one
// row to the one above. Transparent parts are laid on white and the fourth
// byte cleared.
void Finish(uint32_t* out, ptrdiff_t pitch, bool alpha)
{
    for (int r = 0; r < TILE_SIDE; ++r) {
        uint32_t* d = out + r * pitch;
        // Without transparency only the fourth byte has to go; the colours are already final.
        if (!alpha) {
            for (int x = 0; x < TILE_SIDE; ++x) d[x] &= 0xFFFFFFu;
            continue;
        }
        for (int x = 0; x < TILE_SIDE; ++x) {
            const uint32_t p = d[x], a = p >> 24;
            if (a == 255) {
                d[x] = p & 0xFFFFFFu;
                continue;
            }
            uint32_t q = 0;
            for (int k = 0; k < 3; ++k) {
                const uint32_t c = (p >> (8 * k)) & 0xFF;
                // Blends over white in integers, with 127 added to round to nearest. Colour 200 at
                // alpha 128 gives (25600 + 32385 + 127) / 255 = 227, and alpha 0 gives 255, plain
                // white.
                q |= ((c * a + 255 * (255 - a) + 127) / 255) << (8 * k);
            }
            d[x] = q;
        }
    }
}

// Writes straight into the caller's block, so a tile can land inside a larger picture when pitch
// exceeds the tile side. A damaged file may leave some rows already written when this returns
// false.
bool DecodePng(const std::vector<uint8_t>& bytes, uint32_t* out, ptrdiff_t pitch)
{
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return false;
    if (img.width != TILE_SIDE || img.height != TILE_SIDE) {
        png_image_free(&img);
        return false;
    }
    // Has to be read before the format is overwritten on the next line; afterwards the flag would
    // be set for every file.
    const bool alpha = (img.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    img.format = PNG_FORMAT_BGRA;
    // A negative stride: the buffer starts with the bottom row.
    const bool ok = png_image_finish_read(&img, nullptr, out, static_cast<png_int_32>(-pitch * 4), nullptr) != 0;
    png_image_free(&img);
    if (ok) Finish(out, pitch, alpha);
    return ok;
}

// mgr must stay the first member: the library knows only its address, and JpegExit casts that back
// to the whole struct to find the jump buffer.
struct JpegFail {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

// The library requires that this handler does not return, and its default one ends the process.
// The jump lands in the setjmp branch of DecodeJpeg.
void JpegExit(j_common_ptr c)
{
    longjmp(reinterpret_cast<JpegFail*>(c->err)->jump, 1);
}

// The default handler prints warnings to the standard error output; a slightly damaged tile should
// not do that.
void JpegSilent(j_common_ptr) {}

bool DecodeJpeg(const std::vector<uint8_t>& bytes, uint32_t* out, ptrdiff_t pitch)
{
    // Zeroed so that the destroy call after an error is harmless even if creation failed before
    // the library set up its memory.
    jpeg_decompress_struct c{};
    JpegFail err{};
    c.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegExit;
    err.mgr.output_message = JpegSilent;
    // Set before the first library call that can fail. A longjmp skips destructors, so no local
    // object that needs one may be added between here and the end of decoding.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&c);
        return false;
    }
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&c, TRUE);
    // Must come after the header is read, which sets a default colour space, and before
    // decompression starts. This four-byte layout matches the one DecodePng asks for.
    c.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&c);
    // The output size is known only once decompression has started. A tile of another size would
    // overrun its place in out.
    if (c.output_width != TILE_SIDE || c.output_height != TILE_SIDE || c.output_components != 4) {
        jpeg_destroy_decompress(&c);
        return false;
    }
    while (c.output_scanline < c.output_height) {
        // The file's rows come top first, so scanline 0 goes to the highest row of the block and
        // the last scanline to out itself.
        auto* row = reinterpret_cast<JSAMPROW>(out + (TILE_SIDE - 1 - static_cast<ptrdiff_t>(c.output_scanline)) * pitch);
        jpeg_read_scanlines(&c, &row, 1);
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    Finish(out, pitch, false);
    return true;
}

std::string TilePath(const std::string& folder, int32_t kind, int32_t z, int64_t x, int64_t y, const char* ext)
{
    // Level, column and row follow the kind's folder: kind 1, level 5, column 28, row 12 gives
    // "/std/5/28/12.png" after the folder.
    char tail[96];
    std::snprintf(tail, sizeof(tail), "/%s/%d/%lld/%lld.%s", LocalTileKindFolder(kind), z, static_cast<long long>(x),
                  static_cast<long long>(y), ext);
    return folder + tail;
}

// The tile's pixels into out (see Finish); false when no readable 256 x 256 tile is there.
bool LoadTile(const std::string& folder, int32_t kind, int32_t z, int64_t x, int64_t y, uint32_t* out,
              ptrdiff_t pitch)
{
    // PNG is tried first. The JPEG is read when the PNG is missing and also when it is there but
    // can't be decoded.
    std::vector<uint8_t> bytes;
    return (ReadBytes(TilePath(folder, kind, z, x, y, "png"), &bytes) && DecodePng(bytes, out, pitch)) ||
           (ReadBytes(TilePath(folder, kind, z, x, y, "jpg"), &bytes) && DecodeJpeg(bytes, out, pitch));
}

// ---- Geometry ---------------------------------------------------------------------------

bool ZoneUsable(int32_t zone)
{
    // Zone 0 is the unset choice in the selection window, so it is refused here and yields an
    // empty range.
    return zone >= 1 && zone <= PLANE_ZONE_COUNT;
}

// Plane (northing, easting) of a tile grid corner.
void CornerOf(int32_t zone, int32_t datum, int32_t z, double column, double row, double* ne)
{
    // Column and row name a grid corner, not a tile: tile (x, y) has its north-west corner at (x,
    // y) and its south-east corner at (x + 1, y + 1).
    double lat = 0, lon = 0;
    GeoOfTile(z, column, row, &lat, &lon);
    ZoneGeoToPlane(zone, datum, lat, lon, &ne[0], &ne[1]);
}

// The defaults make an empty range: x1 = -1 with x0 = 0 gives 0 columns, and loops from y0 to y1
// do not run.
struct stTileRange {
    int32_t z = 0;
    int64_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;   // inclusive; y counted from the north
    int64_t Columns() const { return x1 - x0 + 1; }
    int64_t Rows() const { return y1 - y0 + 1; }
};

// Counts the folder lookups made by LevelAtOrBelow. It is atomic because LocalTileLevelProbes
// reads it without taking that class's lock.
std::atomic<int32_t> g_LevelProbes{0};

// The tile folder setting and, per kind, the level folders it holds, read once
// and kept: the view asks for tiles on every repaint. Forgotten when the folder
// setting changes and when the layer starts or stops, so tiles added to the
// folder show after a reset.
class FolderLevels {
public:
    // The finest level from z down that the folder holds for the kind (z when none).
    int32_t LevelAtOrBelow(int32_t kind, int32_t z)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const int32_t k = std::clamp(kind, 1, LOCAL_TILE_KINDS) - 1;
        // The disk is searched on the first request for a kind after a Forget; later calls answer
        // from the bit mask.
        if (!levelsRead_[k]) {
            const std::string folder = FolderLocked();
            levels_[k] = 0;
            for (int32_t level = 0; level <= TILE_LEVEL_MAX; ++level) {
                char tail[64];
                std::snprintf(tail, sizeof(tail), "/%s/%d", LocalTileKindFolder(kind), level);
                g_LevelProbes.fetch_add(1);
                // Bit n stands for level n, so TILE_LEVEL_MAX has to stay below 32.
                if (PathFileExists((folder + tail).c_str())) levels_[k] |= 1u << level;
            }
            levelsRead_[k] = true;
        }
        // With levels 5, 8 and 10 present, asking for 9 gives 8, while asking for 4 finds nothing
        // and returns 4 unchanged.
        for (int32_t level = std::min(z, TILE_LEVEL_MAX); level >= 0; --level)
            if (levels_[k] & (1u << level)) return level;
        return z;
    }
    void Forget()
    {
        // Only the flags are reset. The stale masks stay but are cleared before the next use,
        // because LevelAtOrBelow reads them anew when its flag is false.
        std::lock_guard<std::mutex> lock(mutex_);
        folderRead_ = false;
        for (bool& read : levelsRead_) read = false;
    }

private:
    // The caller must hold mutex_. The lock is not recursive, so nothing called from here may come
    // back into this class.
    const std::string& FolderLocked()
    {
        if (!folderRead_) {
            folder_ = LocalTileFolder();
            folderRead_ = true;
        }
        return folder_;
    }

    std::mutex mutex_;
    bool folderRead_ = false;
    std::string folder_;
    bool levelsRead_[LOCAL_TILE_KINDS] = {};
    uint32_t levels_[LOCAL_TILE_KINDS] = {};
};

FolderLevels& KnownFolder()
{
    static FolderLevels known;
    return known;
}

// Tiles covering the ground window at the level suited to its pixel size.
stTileRange RangeOf(int32_t zone, int32_t datum, int32_t kind, int32_t maxLevel, double minN, double minE,
                    double maxN, double maxE, int32_t width)
{
    stTileRange t;
    // The comparisons are written negated so that a NaN bound also gives the empty range.
    if (!ZoneUsable(zone) || !(maxE > minE) || !(maxN > minN) || width <= 0) return t;
    double latC = 0, lonC = 0;
    ZonePlaneToGeo(zone, datum, (minN + maxN) / 2, (minE + maxE) / 2, &latC, &lonC);
    // The scale is judged at the window's centre latitude, because the ground size of a tile pixel
    // shrinks towards the poles. The caller's maximum then caps the level.
    t.z = std::min(TileLevelFor((maxE - minE) / width, latC), std::clamp(maxLevel, 0, TILE_LEVEL_MAX));
    t.z = KnownFolder().LevelAtOrBelow(kind, t.z);
    // All four corners are converted because the plane grid is generally turned against the tile
    // grid, so any corner may hold the extreme column or row.
    double cMin = 1e300, cMax = -1e300, rMin = 1e300, rMax = -1e300;
    const double corners[4][2] = {{minN, minE}, {minN, maxE}, {maxN, minE}, {maxN, maxE}};
    for (const auto& c : corners) {
        double lat = 0, lon = 0, col = 0, row = 0;
        ZonePlaneToGeo(zone, datum, c[0], c[1], &lat, &lon);
        TileOfGeo(t.z, lat, lon, &col, &row);
        cMin = std::min(cMin, col);
        cMax = std::max(cMax, col);
        rMin = std::min(rMin, row);
        rMax = std::max(rMax, row);
    }
    // Level z has 2^z columns and rows, so at level 3 indexes run from 0 to 7 and a column of 8.2
    // becomes 7. A window wholly outside the grid therefore still gets an edge tile.
    const double last = std::ldexp(1.0, t.z) - 1;
    t.x0 = static_cast<int64_t>(std::clamp(std::floor(cMin), 0.0, last));
    t.x1 = static_cast<int64_t>(std::clamp(std::floor(cMax), 0.0, last));
    t.y0 = static_cast<int64_t>(std::clamp(std::floor(rMin), 0.0, last));
    t.y1 = static_cast<int64_t>(std::clamp(std::floor(rMax), 0.0, last));
    return t;
}

// The range rides in the area's provider bytes between the two calls.
struct stAreaNote {
    int32_t z, x0, y0, zone, datum;
};
// AreaCode and Fill copy the note as raw bytes, so the sizes must agree exactly.
static_assert(sizeof(stAreaNote) == sizeof(stTileArea::providerData));

// ---- The live layer ------------------------------------------------------------------------

struct stTile {
    int32_t kind, z;
    int64_t x, y;
    // A tile that couldn't be read is cached too, with ok false and no pixels, so that the worker
    // does not try the same file again and again.
    bool ok = false;
    double sw[2], se[2], nw[2], ne[2];
    std::vector<uint32_t> pixels;
};
using TileKey = std::tuple<int32_t, int32_t, int64_t, int64_t, int32_t, int32_t>;   // kind, z, x, y, zone, datum

// The default request has an empty range, which gives the worker nothing to load.
struct stRequest {
    int32_t zone = 0, datum = 1, kind = 1;
    stTileRange range;
    bool operator==(const stRequest& o) const
    {
        return zone == o.zone && datum == o.datum && kind == o.kind && range.z == o.range.z && range.x0 == o.range.x0 &&
               range.x1 == o.range.x1 && range.y0 == o.range.y0 && range.y1 == o.range.y1;
    }
};

// The mutex guards the request, the cache and the stop flag; the worker lets go of it while it
// reads a tile or posts a message. Tiles are shared pointers, so one being drawn outlives its
// cache entry.
class LiveLoader {
public:
    void Start(HWND frame)
    {
        // Ends a running worker first: assigning to a std::thread that is still joinable would
        // terminate the program.
        Stop();
        std::lock_guard<std::mutex> lock(mutex_);
        frame_ = frame;
        // The worker keeps this copy, so a changed folder setting reaches the live layer only at
        // the next Start.
        folder_ = LocalTileFolder();
        stop_ = false;
        request_ = stRequest{};
        thread_ = std::thread([this] { Run(); });
    }
    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Set under the lock because the worker holds it from testing stop_ until it waits;
            // otherwise the notification could fall in between and the join would never return.
            stop_ = true;
        }
        wake_.notify_all();
        // The lock must be free here, since the worker needs it to finish. The call may wait for
        // the tile being loaded.
        if (thread_.joinable()) thread_.join();
        std::lock_guard<std::mutex> lock(mutex_);
        // From here on the pixel pointers given out by Get are no longer valid.
        handedOut_.clear();
        cache_.clear();
    }
    void Request(const stRequest& r)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The view asks on every repaint; an unchanged range must not wake the worker.
            if (r == request_) return;
            // Replaces the old request instead of queueing. The worker looks at it anew before
            // each tile, so a moved view takes effect after the tile in progress.
            request_ = r;
        }
        wake_.notify_all();
    }
    int32_t Get(int32_t count, stTileRecord* records)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Releases the tiles of the previous call, so the pixel pointers in its records hold only
        // until the next Get or Stop.
        handedOut_.clear();
        const stTileRange& t = request_.range;
        int32_t n = 0;
        for (int64_t y = t.y0; y <= t.y1 && n < count; ++y)
            for (int64_t x = t.x0; x <= t.x1 && n < count; ++x) {
                const auto it = cache_.find(Key(request_, x, y));
                // Tiles not yet loaded or not readable are left out, so the result can be smaller
                // than both the range and count.
                if (it == cache_.end() || !it->second->ok) continue;
                const stTile& tile = *it->second;
                stTileRecord& rec = records[n++];
                rec = stTileRecord{};
                rec.ready1 = rec.ready2 = 1;
                std::memcpy(rec.sw, tile.sw, sizeof(rec.sw));
                std::memcpy(rec.se, tile.se, sizeof(rec.se));
                std::memcpy(rec.nw, tile.nw, sizeof(rec.nw));
                std::memcpy(rec.ne, tile.ne, sizeof(rec.ne));
                rec.pixels = reinterpret_cast<const uint8_t*>(tile.pixels.data());
                // The extra reference keeps Trim from dropping the tile while the caller draws
                // from its pixels.
                handedOut_.push_back(it->second);
            }
        return n;
    }
    // A std::thread destroyed while joinable terminates the program, so the worker is joined
    // first.
    ~LiveLoader() { Stop(); }

private:
    static TileKey Key(const stRequest& r, int64_t x, int64_t y)
    {
        // Zone and datum belong to the key because a tile stores its corners in plane coordinates,
        // which differ between zones.
        return {r.kind, r.range.z, x, y, r.zone, r.datum};
    }
    // The next tile of the current request not yet loaded; false when none.
    bool NextMissing(stRequest* r, int64_t* x, int64_t* y)
    {
        const stTileRange& t = request_.range;
        // A range above four times the records of one frame loads nothing at all.
        if (t.Columns() <= 0 || t.Rows() <= 0 || t.Columns() * t.Rows() > TILE_RECORDS_PER_FRAME * 4) return false;
        for (int64_t yy = t.y0; yy <= t.y1; ++yy)
            for (int64_t xx = t.x0; xx <= t.x1; ++xx)
                if (!cache_.count(Key(request_, xx, yy))) {
                    *r = request_;
                    *x = xx;
                    *y = yy;
                    return true;
                }
        return false;
    }
    void Trim()
    {
        // Goes through the cache in key order, not by age, and stops as soon as the limit is met.
        for (auto it = cache_.begin(); cache_.size() > CACHE_TILES && it != cache_.end();) {
            const stTile& t = *it->second;
            const stTileRange& r = request_.range;
            const bool wanted = t.z == r.z && t.kind == request_.kind && t.x >= r.x0 && t.x <= r.x1 && t.y >= r.y0 &&
                                t.y <= r.y1;
            if (wanted || it->second.use_count() > 1) ++it;
            else it = cache_.erase(it);
        }
    }
    void Run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stop_) {
            stRequest r;
            int64_t x = 0, y = 0;
            if (!NextMissing(&r, &x, &y)) {
                // Waiting releases the lock. A wake-up without cause does no harm, because the
                // loop tests stop_ and the request again.
                wake_.wait(lock);
                continue;
            }
            const std::string folder = folder_;
            // Disk reading and decoding run unlocked so that Get and Request, called for drawing,
            // don't wait for them.
            lock.unlock();
            auto tile = std::make_shared<stTile>();
            tile->kind = r.kind;
            tile->z = r.range.z;
            tile->x = x;
            tile->y = y;
            tile->pixels.resize(TILE_PIXELS);
            tile->ok = LoadTile(folder, r.kind, r.range.z, x, y, tile->pixels.data(), TILE_SIDE);
            if (!tile->ok) tile->pixels.clear();
            // Rows count from the north, so the southern corners take y + 1.
            CornerOf(r.zone, r.datum, r.range.z, double(x), double(y + 1), tile->sw);
            CornerOf(r.zone, r.datum, r.range.z, double(x + 1), double(y + 1), tile->se);
            CornerOf(r.zone, r.datum, r.range.z, double(x), double(y), tile->nw);
            CornerOf(r.zone, r.datum, r.range.z, double(x + 1), double(y), tile->ne);
            lock.lock();
            // Stored under the request it was loaded for, even if a newer one has arrived
            // meanwhile; it is then found again if the view returns.
            cache_[Key(r, x, y)] = tile;
            Trim();
            const HWND frame = frame_;
            // Unreadable tiles send no message, as there is nothing new to draw.
            if (tile->ok && frame) {
                lock.unlock();
                PostMessage(frame, WM_MAP_TILES_READY, 0, 0);
                lock.lock();
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    bool stop_ = true;
    HWND frame_ = nullptr;
    std::string folder_;
    stRequest request_;
    std::map<TileKey, std::shared_ptr<stTile>> cache_;
    std::vector<std::shared_ptr<stTile>> handedOut_;
};

LiveLoader& Loader()
{
    static LiveLoader loader;
    return loader;
}

// ---- The entry points ----------------------------------------------------------------------

void Stop(int32_t)
{
    Loader().Stop();
    KnownFolder().Forget();
}

void Start(HWND frame, HWND)
{
    // Makes the first request of the new run look at the folder again, so added level folders are
    // found.
    KnownFolder().Forget();
    Loader().Start(frame);
}

int32_t Get(int32_t count, stTileRecord* records)
{
    if (count <= 0 || !records) return 0;
    return Loader().Get(count, records);
}

void Req(int32_t zone, int32_t datum, int32_t level, int32_t kind, double minN, double minE, double maxN, double maxE,
         int32_t width, int32_t)
{
    stRequest r;
    r.zone = zone;
    r.datum = datum;
    r.kind = kind;
    r.range = RangeOf(zone, datum, kind, level, minN, minE, maxN, maxE, width);
    Loader().Request(r);
}

void AreaCode(int32_t zone, int32_t datum, int32_t level, double minN, double minE, double maxN, double maxE,
              int32_t width, int32_t, stTileArea* area)
{
    if (!area) return;
    // Zero counts tell the caller that there is no image to make; the early returns below leave
    // them so.
    area->columns = area->rows = 0;
    // An image is made once on command: the folder is looked at afresh.
    KnownFolder().Forget();
    const stTileRange t = RangeOf(zone, datum, g_TileImageKind, level, minN, minE, maxN, maxE, width);
    if (t.Columns() <= 0 || t.Rows() <= 0 || t.Columns() * t.Rows() > AREA_TILES_MAX) return;
    area->columns = static_cast<int32_t>(t.Columns());
    area->rows = static_cast<int32_t>(t.Rows());
    const stAreaNote note{t.z, static_cast<int32_t>(t.x0), static_cast<int32_t>(t.y0), zone, datum};
    std::memcpy(area->providerData, &note, sizeof(note));
    // The corners are the outer edges of the whole tile block, which usually reaches beyond the
    // window asked for.
    CornerOf(zone, datum, t.z, double(t.x0), double(t.y1 + 1), area->sw);
    CornerOf(zone, datum, t.z, double(t.x1 + 1), double(t.y1 + 1), area->se);
    CornerOf(zone, datum, t.z, double(t.x0), double(t.y0), area->nw);
    CornerOf(zone, datum, t.z, double(t.x1 + 1), double(t.y0), area->ne);
}

void Report(stTileProgress* progress, int32_t done, int32_t total)
{
    progress->position = done;
    std::snprintf(progress->text, sizeof(progress->text), "タイル %d / %d", done, total);
    if (progress->callback) progress->callback(progress);
}

void Fill(int32_t kind, HWND, stTileArea* area, stTileProgress* progress)
{
    if (!area) return;
    stAreaNote note{};
    std::memcpy(&note, area->providerData, sizeof(note));
    const int32_t cols = area->columns, rows = area->rows;
    // The block must match the tile counts exactly, since the decoders write by these counts and
    // check no bounds of their own.
    if (!area->pixels || cols <= 0 || rows <= 0 || area->width != cols * TILE_SIDE ||
        area->height != rows * TILE_SIDE) {
        area->failed = 1;
        return;
    }
    const std::string folder = LocalTileFolder();
    auto* base = static_cast<uint32_t*>(area->pixels);
    const ptrdiff_t pitch = area->width;
    const int32_t total = cols * rows;
    // Shared by all threads, hence atomic. The pixels need no lock because each tile has its own
    // place in the block.
    std::atomic<int32_t> found{0}, done{0};
    int32_t reported = 0;
    // One pass over every tile; the calling thread (number 0) reports the
    // progress between its own tiles, so the callback runs where it was called.
#pragma omp parallel for schedule(dynamic, 4)
    for (int32_t i = 0; i < total; ++i) {
        const int32_t c = i % cols, r = i / cols;   // r counted from the north
        // Points at the tile's bottom-left pixel. With 3 columns, 2 rows and 256-pixel tiles, i =
        // 1 is in the north row and starts at 256 x 768 + 256 = 196864; i = 4 is in the south row
        // and starts at 256.
        uint32_t* bottom = base + static_cast<ptrdiff_t>(rows - 1 - r) * TILE_SIDE * pitch + c * TILE_SIDE;
        if (LoadTile(folder, kind, note.z, note.x0 + c, note.y0 + r, bottom, pitch)) found.fetch_add(1);
        const int32_t now = done.fetch_add(1) + 1;
        // reported is touched by thread 0 alone, so it needs no atomic, while now counts the tiles
        // of all threads.
        if (omp_get_thread_num() == 0 && progress && now - reported >= FILL_BATCH) {
            reported = now;
            Report(progress, now, total);
        }
    }
    // Thread 0 may finish its tiles before the others, so the full count is reported once more
    // after the loop.
    if (progress) Report(progress, total, total);
    // Single missing tiles are tolerated, and the area counts as failed only when none could be
    // read.
    if (found.load() == 0) area->failed = 1;
}

void InfoMessage()
{
    std::vector<uint8_t> bytes;
    const std::string path = LocalTileFolder() + "/" + ATTRIBUTION_FILE;
    // An empty file counts as missing, because ReadBytes refuses it. The text is shown byte for
    // byte, without conversion.
    if (ReadBytes(path, &bytes)) {
        const std::string text(bytes.begin(), bytes.end());
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONINFORMATION);
    } else {
        const std::string text = "タイルの出典を記したファイルがありません:\n" + path;
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONINFORMATION);
    }
}

// ---- The selection window --------------------------------------------------------------------

constexpr int32_t SIZE_CODES[] = {100, 101, 102, 103};
// Must stay in step with SIZE_CODES: the list position links a title to its code.
constexpr const char* SIZE_TITLES[] = {"画面サイズ", "4096 x 4096", "8192 x 8192", "16384 x 16384"};

// Takes the current choice and holds the new one in its public members after OK. Without a size
// pointer the size list is shown disabled and its value is left alone.
class CLocalTileDlg : public CDialog {
public:
    CLocalTileDlg(int32_t zone, int32_t datum, int32_t kind, const int32_t* size)
        : CDialog(IDD_LOCAL_TILES, AfxGetMainWnd()), m_Zone(zone), m_Datum(datum), m_Kind(kind),
          m_HasSize(size != nullptr), m_Size(size ? *size : 0)
    {
    }
    int32_t m_Zone, m_Datum, m_Kind;
    bool m_HasSize;
    int32_t m_Size;

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        // Only attaches the controls. Their values are moved by hand in OnInitDialog and OnOK.
        CDialog::DoDataExchange(dx);
        DDX_Control(dx, IDC_TILE_FOLDER, m_FolderEdit);
        DDX_Control(dx, IDC_TILE_ZONE, m_ZoneCombo);
        DDX_Control(dx, IDC_TILE_DATUM, m_DatumCombo);
        DDX_Control(dx, IDC_TILE_KIND, m_KindCombo);
        DDX_Control(dx, IDC_TILE_SIZE, m_SizeCombo);
    }
    BOOL OnInitDialog() override
    {
        // Has to come first: the base class runs the data exchange that attaches the controls
        // filled below.
        CDialog::OnInitDialog();
        m_FolderEdit.SetWindowText(LocalTileFolder().c_str());
        // This entry takes position 0, so the list position equals the zone number.
        m_ZoneCombo.AddString("（未設定）");
        for (int z = 1; z <= PLANE_ZONE_COUNT; ++z) {
            char t[16];
            std::snprintf(t, sizeof(t), "%d 系", z);
            m_ZoneCombo.AddString(t);
        }
        m_ZoneCombo.SetCurSel(ZoneUsable(m_Zone) ? m_Zone : 0);
        m_DatumCombo.AddString("世界測地系");
        m_DatumCombo.SetCurSel(0);
        for (const stKind& k : KINDS) m_KindCombo.AddString(k.title);
        m_KindCombo.SetCurSel(m_Kind >= 1 && m_Kind <= LOCAL_TILE_KINDS ? m_Kind - 1 : 0);
        for (const char* t : SIZE_TITLES) m_SizeCombo.AddString(t);
        // A size code not in the table falls back to the first entry.
        int sel = 0;
        for (int i = 0; i < 4; ++i)
            if (SIZE_CODES[i] == m_Size) sel = i;
        m_SizeCombo.SetCurSel(sel);
        m_SizeCombo.EnableWindow(m_HasSize);
        return TRUE;
    }
    void OnOK() override
    {
        // The refusals below return before the base call, so the window stays open with the user's
        // entries.
        CString folder;
        m_FolderEdit.GetWindowText(folder);
        // Characters the program's text lacks came as '?': that is no folder the user named.
        if (RefuseTextNotHeld(m_FolderEdit.m_hWnd, "タイルフォルダ")) return;
        // A folder the settings refuse to keep is told: the one before stays in use.
        if (!SetLocalTileFolder(static_cast<const char*>(folder))) {
            AfxMessageBox(folder + "\nタイルフォルダを設定に保存できませんでした。\n別のフォルダを指定してください。",
                          MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        // GetCurSel gives -1 when nothing is selected, which becomes 0, the unset zone.
        m_Zone = std::max(m_ZoneCombo.GetCurSel(), 0);
        m_Datum = 1;
        m_Kind = std::max(m_KindCombo.GetCurSel(), 0) + 1;
        if (m_HasSize) m_Size = SIZE_CODES[std::clamp(m_SizeCombo.GetCurSel(), 0, 3)];
        CDialog::OnOK();
    }

private:
    CEdit m_FolderEdit;
    CComboBox m_ZoneCombo, m_DatumCombo, m_KindCombo, m_SizeCombo;
};

int32_t Select(int32_t* zone, int32_t* datum, int32_t* kind, int32_t* size)
{
    if (!zone || !datum || !kind) return 0;
    CLocalTileDlg dlg(*zone, *datum, *kind, size);
    // On cancel the caller's values stay untouched. On OK the folder has already been stored by
    // the window itself.
    if (dlg.DoModal() != IDOK) return 0;
    *zone = dlg.m_Zone;
    *datum = dlg.m_Datum;
    *kind = dlg.m_Kind;
    if (size) *size = dlg.m_Size;
    return 1;
}

// Draws nothing, but gives LocalTileEntry a function to return for its name.
void DrawStatus(int32_t) {}

// The pointer has lost its type, so a caller must cast it back to the exact signature of the
// function behind the name.
struct stEntry {
    const char* name;
    void* fn;
};

} // namespace

void* LocalTileEntry(const char* name)
{
    static const stEntry entries[] = {
        {"StopGSILoadthread", reinterpret_cast<void*>(&Stop)},
        {"StartGSILoadthread", reinterpret_cast<void*>(&Start)},
        {"GSILoadtreadTileGet", reinterpret_cast<void*>(&Get)},
        {"GSILoadtreadTileReq", reinterpret_cast<void*>(&Req)},
        {"SetLoadTileCode", reinterpret_cast<void*>(&AreaCode)},
        {"DatumSel19", reinterpret_cast<void*>(&Select)},
        {"GetTILMOSAPrgbar", reinterpret_cast<void*>(&Fill)},
        {"GSIInfoMessage", reinterpret_cast<void*>(&InfoMessage)},
        {"GSIDrawStatus", reinterpret_cast<void*>(&DrawStatus)},
    };
    if (!name) return nullptr;
    for (const stEntry& e : entries)
        if (std::strcmp(e.name, name) == 0) return e.fn;
    // An unknown name gives null, as a null name does, so the caller has to test the result.
    return nullptr;
}

// The folder where no application keeps settings (tools, benchmarks).
std::string g_FolderWithoutApp;

std::string LocalTileFolder()
{
    CWinApp* app = AfxGetApp();
    return app ? std::string(static_cast<const char*>(app->GetProfileString(PROFILE_SECTION, PROFILE_FOLDER, "")))
               : g_FolderWithoutApp;
}

bool SetLocalTileFolder(const std::string& folder)
{
    if (CWinApp* app = AfxGetApp()) {
        // On failure the old setting and the remembered levels both stay in use.
        if (!app->WriteProfileString(PROFILE_SECTION, PROFILE_FOLDER, folder.c_str())) return false;
    } else {
        g_FolderWithoutApp = folder;
    }
    // Comes after the new folder is stored, since the next lookup reads the setting again.
    KnownFolder().Forget();
    return true;
}

int32_t LocalTileLevelProbes()
{
    return g_LevelProbes.load();
}

int32_t TileLevelFor(double metresPerPixel, double latitude)
{
    // Zero, negative and NaN sizes would spoil the logarithm below; they ask for the finest level.
    if (!(metresPerPixel > 0)) return TILE_LEVEL_MAX;
    const double level0 = EARTH_CIRCUMFERENCE * std::cos(latitude * PI / 180) / TILE_SIDE;
    // Rounds to the nearest level. At latitude 60 with 256-pixel tiles, level 0 has about 78272 m
    // per pixel, so 100 m per pixel gives log2(783) = 9.6 and level 10, before the clamp.
    const double z = std::round(std::log2(level0 / metresPerPixel));
    return static_cast<int32_t>(std::clamp(z, 0.0, double(TILE_LEVEL_MAX)));
}

void TileOfGeo(int32_t level, double latitude, double longitude, double* column, double* row)
{
    const double n = std::ldexp(1.0, level);
    // The tile square ends at this latitude, and the tangent grows without bound at the poles.
    // Longitude is not limited here; RangeOf clamps the columns.
    const double phi = std::clamp(latitude, -85.0511287798, 85.0511287798) * PI / 180;
    *column = (longitude + 180.0) / 360.0 * n;
    *row = (1.0 - std::asinh(std::tan(phi)) / PI) / 2.0 * n;
}

void GeoOfTile(int32_t level, double column, double row, double* latitude, double* longitude)
{
    // The inverse of TileOfGeo: at level 2, column 3 and row 2 give longitude 3 / 4 x 360 - 180 =
    // 90 and latitude 0.
    const double n = std::ldexp(1.0, level);
    *longitude = column / n * 360.0 - 180.0;
    *latitude = std::atan(std::sinh(PI * (1.0 - 2.0 * row / n))) * 180.0 / PI;
}

const char* LocalTileKindFolder(int32_t kind)
{
    // A kind outside the table takes the nearest end, so 0 gives the first folder and the index
    // stays in range.
    return KINDS[std::clamp(kind, 1, LOCAL_TILE_KINDS) - 1].folder;
}
