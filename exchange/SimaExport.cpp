#include "exchange/SimaExport.h"

#include "alignment/RouteText.h"
#include "app/DataStore.h"
#include "app/PointHeight.h"
#include "app/TextHelpers.h"
#include "contour/ContourFiles.h"
#include "contour/ContourState.h"
#include "exchange/DxfExports.h"
#include "exchange/ExportFile.h"
#include "exchange/PlaneExtent.h"
#include "platform/base/CString.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/TempFiles.h"
#include "tin/LineTriangleIndex.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The parcel records wait in a private temporary file (created exclusively in
// this process's own temporary folder) until the coordinate records are done.
class CParcelFile {
public:
    CParcelFile()
    {
        char folder[MAX_PATH];
        if (GetTempPath(sizeof folder, folder) == 0 || GetTempFileName(folder, "SIM", 0, m_path) == 0) return;
        m_fp = kfopen(m_path, "w+b");
    }
    ~CParcelFile()
    {
        if (m_fp) std::fclose(m_fp);
        if (m_path[0]) kremove(m_path);
    }
    FILE* Stream() const { return m_fp; }
    // Appends the parcel records to out; false on a read or write error.
    bool CopyTo(FILE* out)
    {
        if (std::fflush(m_fp) != 0 || std::ferror(m_fp) || std::fseek(m_fp, 0, SEEK_SET) != 0) return false;
        std::vector<char> buf(1 << 16);
        size_t n;
        while ((n = std::fread(buf.data(), 1, buf.size(), m_fp)) > 0)
            if (std::fwrite(buf.data(), 1, n, out) != n) return false;
        return !std::ferror(m_fp);
    }

private:
    char m_path[MAX_PATH] = "";
    FILE* m_fp = nullptr;
};

// One SUNMAP record: the code, the layer, 0 and the line kind in 4, 4, 6 and 4
// columns, then each value in 13 columns with three decimals. A value wider
// than its columns (or no finite number) would move every field after it: the
// record is not written, false, and *wide (null allowed) names the value. A
// write error shows at the file's close.
bool PutSunmapRecord(FILE* fp, int32_t code, int32_t layer, int32_t kind, std::initializer_list<double> values,
                     double* wide)
{
    constexpr int HEAD_COLUMNS = 18, VALUE_COLUMNS = 13;
    char line[HEAD_COLUMNS + 4 * VALUE_COLUMNS + 2];   // four values at most
    for (int32_t v : {code, layer, kind})
        if (v < -999 || v > 9999) {
            if (wide) *wide = v;
            return false;
        }
    int n = std::snprintf(line, sizeof line, "%4d%4d%6d%4d", code, layer, 0, kind);
    for (double v : values) {
        if (!std::isfinite(v) ||
            std::snprintf(line + n, sizeof line - n, "%13.3lf", NoNegativeZero(v, 3)) != VALUE_COLUMNS) {
            if (wide) *wide = v;
            return false;
        }
        n += VALUE_COLUMNS;
    }
    std::snprintf(line + n, sizeof line - n, "\n");
    std::fputs(line, fp);
    return true;
}

} // namespace

int WriteSimaFile(const char* path, int32_t contours, int32_t tin, int32_t parcels, bool* contoursLeftOut)
{
    if (contoursLeftOut) *contoursLeftOut = false;
    if (!contours && !tin) return SIMA_FAILED;
    CExportFile out;
    CParcelFile parcelFile;
    if (!parcelFile.Stream() || !out.Open(path, "wt")) return SIMA_FAILED;
    FILE* fp = out.Stream();
    FILE* pf = parcelFile.Stream();
    std::fputs("G00,01,-,\nA00,\n", fp);

    long point = 0, parcel = 0;
    if (tin) {
        for (int32_t i = 1; i <= g_RndCount; ++i) {
            const stRndPoint& p = g_RndPoints[i];
            // A comma would end the name field early: it is written full-width, as the route records do.
            const std::string name = CommaFreeName(std::string_view(p.name, strnlen(p.name, RND_NAME_BYTES)));
            // A point without a height holds Z 0, no height: its field stays empty.
            const std::string z = RndPointWithoutHeight(p) ? std::string() : StringPrintf("%.3f", NoNegativeZero(p.Z, 3));
            std::fprintf(fp, "A01,%ld,%s,%.3lf,%.3lf,%s,\n", ++point, name.c_str(), NoNegativeZero(p.X, 3),
                         NoNegativeZero(p.Y, 3), z.c_str());
        }
        std::vector<uint8_t> owners(static_cast<size_t>(std::max(g_TriLineCount, 0)) + 16, 0);
        if (g_TriLineCount > 0 &&
            !BuildLineTriangleIndex(g_TriLines, g_TriLineCount, g_RndCount, nullptr, nullptr, owners.data()))
            std::fill(owners.begin(), owners.end(), 0);
        if (!parcels) std::fprintf(pf, "D00,%ld,,1,\nE00,\n", ++parcel);
        for (int32_t i = 1; i <= g_TriLineCount; ++i) {
            if (!owners[i]) continue;
            const long a = TriPoint(g_TriLines[i].start), b = TriPoint(g_TriLines[i].end);
            const long c = std::abs(g_TriLines[i].right);
            if (parcels)
                std::fprintf(pf, "D00,%ld,,1,\nB01,%ld,,\nB01,%ld,,\nB01,%ld,,\nD99,\n", ++parcel, a, b, c);
            else
                std::fprintf(pf, "E01,%ld,,%ld,,%ld,,\n", a, b, c);
        }
        if (!parcels) std::fputs("E99,\nD99,\n", pf);
    }
    if (contours) {
        CContourPartReader reader;
        if (!reader.Open(g_ContourTempPath1)) {
            if (contoursLeftOut) *contoursLeftOut = true;
            // A file with nothing but the contours that could not be read is no
            // export: a file of that name stays as it was.
            if (!tin) return SIMA_FAILED;
        } else {
            double level;
            std::vector<double> x, y;
            while (reader.Next(&level, x, y)) {
                std::fprintf(pf, "D00,%ld,,2,\n", ++parcel);
                for (size_t k = 0; k < x.size(); ++k) {
                    std::fprintf(fp, "A01,%ld,,%.3lf,%.3lf,%.3lf,\n", ++point, NoNegativeZero(x[k], 3),
                                 NoNegativeZero(y[k], 3), NoNegativeZero(level, 3));
                    std::fprintf(pf, "B01,%ld,,\n", point);
                }
                std::fputs("D99,\n", pf);
            }
            if (!reader.Check().Sound()) return SIMA_FAILED;   // a damaged work file is no export
        }
    }
    std::fputs("A99,\n", fp);
    if (!parcelFile.CopyTo(fp)) return SIMA_FAILED;
    return out.Close() ? SIMA_WRITTEN : SIMA_FAILED;
}

// ---- SUNMAP -----------------------------------------------------------------------

int WriteSunmapFile(const char* path, int32_t scale, int32_t mainLine, int32_t indexLine, int32_t mainLayer,
                    int32_t indexLayer, double* tooWide)
{
    const auto refused = [](double value, double* out) {
        if (out) *out = value;
        return SUNMAP_TOO_WIDE;
    };
    // The extents: of the points, else of the contour vertices.
    stPlaneExtent extent;
    for (int32_t i = 1; i <= g_RndCount; ++i) extent.Take(g_RndPoints[i].X, g_RndPoints[i].Y);
    CContourPartReader reader;
    double level;
    std::vector<double> x, y;
    if (!extent.any) {
        if (!reader.Open(g_ContourTempPath1)) return SIMA_FAILED;
        while (reader.Next(&level, x, y))
            for (size_t k = 0; k < x.size(); ++k) extent.Take(x[k], y[k]);
        reader.Close();
    }
    if (!reader.Open(g_ContourTempPath1)) return SIMA_FAILED;
    CExportFile out;
    if (!out.Open(path, "wt")) return SIMA_FAILED;
    FILE* fp = out.Stream();
    double wide = 0;
    if (!PutSunmapRecord(fp, 10, 0, 0, {extent.minY, extent.minX, extent.maxY, extent.maxX}, &wide) ||
        !PutSunmapRecord(fp, 14, 0, 0, {static_cast<double>(scale), static_cast<double>(scale)}, &wide))
        return refused(wide, tooWide);
    while (reader.Next(&level, x, y)) {
        const bool index = IsIndexContourLevel(level, g_ContourIndexInterval);
        const int32_t layer = index ? indexLayer : mainLayer, kind = index ? indexLine : mainLine;
        for (size_t k = 0; k < x.size(); ++k)
            if (!PutSunmapRecord(fp, k == 0 ? 1 : 2, layer, kind, {y[k], x[k], level}, &wide))
                return refused(wide, tooWide);
    }
    if (!reader.Check().Sound()) return SIMA_FAILED;
    return out.Close() ? SIMA_WRITTEN : SIMA_FAILED;
}
