// The LAS export's two passes over the random points: extents, then records.

#include "exchange/LasExport.h"

#include "app/DataStore.h"
#include "app/PointHeight.h"
#include "exchange/Cloudlink.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/Path.h"
#include "platform/fs/SaveSet.h"
#include "app/Feedback.h"

#include <ctime>
#include <limits>
#include <strings.h>

// Turns random points into LAS records in two passes that share one filter. LasOutHeader runs it
// to count the points and find their extents; WriteLasPoints takes that header and runs the same
// filter again, handing each accepted record to the library. Both passes read the settings and the
// point array afresh, so neither may change in between: a different number of accepted points
// makes the write fail.
int32_t g_LasOutVersionIndex = 1;
uint8_t g_LasOutValidOnly = 1;
int32_t g_LasOutUseFillColour = 1;
COLORREF g_LasOutFillColour = RGB(255, 255, 255);

namespace {

constexpr uint16_t NO_CLASS_INTENSITY = 126;   // the code of '~'
constexpr int LAS_VERSION_ITEMS = 4;

// A character that is no hex digit counts as 0, so a name such as "#GG0000" still gives a colour,
// here black.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

size_t NameLength(const stRndPoint& p)
{
    // The name may fill its array without a terminating null, so the array size bounds the scan.
    size_t n = 0;
    while (n < sizeof(p.name) && p.name[n]) ++n;
    return n;
}

enum eLasOutChoice { LAS_POINT_WRITTEN, LAS_POINT_LEFT_OUT, LAS_POINT_WITHOUT_HEIGHT };

// Whether p is written by the settings; its record when it is. The height
// comes last, so that a point the settings leave out anyway is not counted
// as one left out for its height.
eLasOutChoice LasOutChoice(const stRndPoint& p, stLasPointRecord* out)
{
    if (g_LasOutValidOnly && p.flag1 != 0) return LAS_POINT_LEFT_OUT;
    const size_t n = NameLength(p);
    // A colour needs '#' and six digits; a shorter name falls to the fill colour setting.
    const bool named = p.name[0] == '#' && n > 6;
    uint32_t colour;
    if (named) {
        const uint32_t red = HexDigit(p.name[1]) * 16 + HexDigit(p.name[2]);
        const uint32_t green = HexDigit(p.name[3]) * 16 + HexDigit(p.name[4]);
        const uint32_t blue = HexDigit(p.name[5]) * 16 + HexDigit(p.name[6]);
        // Red lies in the low byte: "#FF8000" gives 255 + 128 * 256 + 0 = 33023.
        colour = red + green * 256 + blue * 65536;
    } else if (g_LasOutUseFillColour == 1) {
        colour = GetRValue(g_LasOutFillColour) + GetGValue(g_LasOutFillColour) * 256u +
                 GetBValue(g_LasOutFillColour) * 65536u;
    } else {
        return LAS_POINT_LEFT_OUT;
    }
    if (RndPointWithoutHeight(p)) return LAS_POINT_WITHOUT_HEIGHT;
    out->X = p.X;
    out->Y = p.Y;
    out->Z = p.Z;
    // An eighth character goes out as its code, 'A' as 65. The signed cast sends codes from 128 up
    // to the top of the range: 0x80 becomes 65408.
    out->intensity = p.name[0] == '#' && n > 7 ? static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(p.name[7])))
                                               : NO_CLASS_INTENSITY;
    out->flags = LAS_RECORD_HAS_COLOUR;
    out->colour = colour;
    return LAS_POINT_WRITTEN;
}

} // namespace

bool LasOutRecord(const stRndPoint& p, stLasPointRecord* out) { return LasOutChoice(p, out) == LAS_POINT_WRITTEN; }

stLasHeaderInfo LasOutHeader(ProgressFeedback* pacer, int32_t* withoutHeight)
{
    if (withoutHeight) *withoutHeight = 0;
    stLasHeaderInfo h{};
    h.major = 1;
    // The dialog stores -1 here when its list has no selection; an index outside the list falls
    // back to 1, which is version 1.2.
    const int index = g_LasOutVersionIndex >= 0 && g_LasOutVersionIndex < LAS_VERSION_ITEMS ? g_LasOutVersionIndex : 1;
    h.minor = static_cast<uint8_t>(index + 1);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    h.year = static_cast<uint16_t>(local.tm_year + 1900);
    h.day = static_cast<uint16_t>(local.tm_yday);
    const double big = std::numeric_limits<double>::max();
    // Reversed extremes let the first point set both ends. With no point they stay reversed, so
    // count must be tested before they are used.
    h.minX = h.minY = h.minZ = big;
    h.maxX = h.maxY = h.maxZ = -big;
    stLasPointRecord r;
    // Points are numbered from 1, so g_RndCount is itself the last index.
    for (int32_t i = 1; i <= g_RndCount; ++i) {
        if (pacer) pacer->Tick(static_cast<uint64_t>(i));
        const eLasOutChoice choice = LasOutChoice(g_RndPoints[i], &r);
        if (choice == LAS_POINT_WITHOUT_HEIGHT && withoutHeight) ++*withoutHeight;
        if (choice != LAS_POINT_WRITTEN) continue;
        ++h.count;
        h.minX = std::min(h.minX, r.X);
        h.maxX = std::max(h.maxX, r.X);
        h.minY = std::min(h.minY, r.Y);
        h.maxY = std::max(h.maxY, r.Y);
        h.minZ = std::min(h.minZ, r.Z);
        h.maxZ = std::max(h.maxZ, r.Z);
    }
    return h;
}

eLasOutResult WriteLasPoints(const char* path, const stLasHeaderInfo& header, ProgressFeedback* pacer)
{
    const stCloudlinkWriteCalls las = CloudlinkWriteCalls();
    if (!las.ok) return LAS_OUT_NO_ENTRY;
    // The temporary name has lost the extension, so the form goes along apart.
    const bool compressed = strcasecmp(path + PathWithoutExtension(path).size(), ".laz") == 0;
    CSaveSet set;
    const char* aside = set.Add(path);
    if (!aside) return LAS_OUT_OPEN_FAILED;
    if (!las.open(aside, compressed ? 1 : 0) || !las.header(&header)) {
        las.close();
        return LAS_OUT_OPEN_FAILED;
    }
    bool ok = true;
    uint64_t written = 0;
    stLasPointRecord r;
    for (int32_t i = 1; i <= g_RndCount && ok; ++i) {
        if (pacer) pacer->Tick(static_cast<uint64_t>(i));
        if (!LasOutRecord(g_RndPoints[i], &r)) continue;
        ok = las.point(&r) != 0;
        ++written;
    }
    // The close stands first so that it runs even after a failed point, and before the file is put
    // in place. The count must match because the header went out ahead of the points.
    ok = las.close() != 0 && ok && written == header.count;
    // A failed set removes its temporary file, whatever the library left of it.
    if (!ok) set.Fail();
    return set.Commit() ? LAS_OUT_DONE : LAS_OUT_WRITE_FAILED;
}
