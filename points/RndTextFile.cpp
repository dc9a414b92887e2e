#include "points/RndTextFile.h"

#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "app/TextHelpers.h"
#include "exchange/ExportFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

int WriteRndTextFile(const char* path, const std::vector<uint8_t>& take)
{
    // Written beside the target and put in place only whole: a file of that
    // name stays as it was when anything fails.
    CExportFile out;
    if (!out.Open(path, "wt")) return -1;
    FILE* fp = out.Stream();
    bool ok = true;
    for (int k = 0; k < RND_HEADER_LINES; ++k) ok = std::fprintf(fp, "%s\n", DOC_ASTERISK_LINE) > 0 && ok;
    for (int32_t i = 1; i <= g_RndCount; ++i) {
        if (!take.empty() && !take[static_cast<size_t>(i)]) continue;
        const stRndPoint& p = g_RndPoints[i];
        // The name cut on a character boundary to its columns.
        char name[RND_NAME_BYTES + 1] = {};
        std::memcpy(name, p.name, strnlen(p.name, sizeof(p.name)));
        TruncateSjisString(name, RND_TEXT_NAME_COLUMNS);
        // A number wider than its columns would move the columns after it: no file.
        std::string line;
        ok = ok && FormatRndTextLine(line, name, p.X, p.Y, p.Z, p.flag1, p.flag2, p.flag3);
        if (!ok) break;
        line += '\n';
        ok = std::fputs(line.c_str(), fp) >= 0 && ok;
    }
    if (!ok) return -1;
    return out.Close() ? 0 : -1;
}

int WriteTinUnusedPointsTo(const char* path)
{
    if (!g_RndPoints || g_RndCount <= 0) return 1;
    std::vector<uint8_t> unused(static_cast<size_t>(g_RndCount) + 1, 1);
    for (int32_t k = 1; g_TriLines && k <= g_TriLineCount; ++k) {
        for (int32_t v : {TriPoint(g_TriLines[k].start), TriPoint(g_TriLines[k].end)})
            if (v >= 1 && v <= g_RndCount) unused[static_cast<size_t>(v)] = 0;
    }
    if (std::find(unused.begin() + 1, unused.end(), 1) == unused.end()) return 1;
    return WriteRndTextFile(path, unused);
}
