// The viewer's stroke-font glyph table; see StrokeFontTable.h.
#include "viewer/StrokeFontTable.h"

#include "app/DocumentFiles.h"
#include "app/FileHelpers.h"
#include "platform/fs/FileStream.h"

#include <cstdio>
#include <cstring>

stStrokeTableRecord g_StrokeFontTable[STROKE_TABLE_RECORDS];
int32_t g_StrokeFontLoaded = 0;

void LoadStrokeFontTable()
{
    std::memset(g_StrokeFontTable, 0, sizeof(g_StrokeFontTable));
    // The reader starts at point 1, so an end mark there makes a glyph without lines.
    for (stStrokeTableRecord& r : g_StrokeFontTable) r.x[1] = STROKE_TABLE_END;
    const CString path = JoinFolderPath(g_ProgramFolder, STROKE_FONT_FILE);
    if (FILE* fp = kfopen(path, "rb")) {
        // Whole records only: a short file leaves the records it does not reach empty.
        const size_t records = std::fread(g_StrokeFontTable, sizeof(stStrokeTableRecord), STROKE_TABLE_STORED, fp);
        if (records < STROKE_TABLE_STORED) {
            // A read cut off mid-record leaves stray bytes in the first uncounted record, so
            // clearing starts at that index.
            for (size_t k = records; k < STROKE_TABLE_STORED; ++k) {
                g_StrokeFontTable[k] = stStrokeTableRecord{};
                g_StrokeFontTable[k].x[1] = STROKE_TABLE_END;
            }
        }
        std::fclose(fp);
    } else {
        // Records past the built-in table's size keep the end mark set above.
        std::memcpy(g_StrokeFontTable, g_BuiltInStrokeTable, sizeof(g_BuiltInStrokeTable));
    }
    g_StrokeFontLoaded = 1;
}

// Joins successive points, starting from point 0: (0,0), (4,0), pen up, (4,6), (0,6) gives
// (0,0)-(4,0) and (4,6)-(0,6).
std::vector<stStrokeTableLine> StrokeTableGlyphLines(uint8_t code)
{
    std::vector<stStrokeTableLine> lines;
    const stStrokeTableRecord& r = g_StrokeFontTable[code];
    int16_t x = r.x[0], y = r.y[0];
    for (int k = 1; k < STROKE_TABLE_POINTS; ++k) {
        if (r.x[k] == STROKE_TABLE_END) break;
        if (r.x[k] == STROKE_TABLE_PEN_UP) {
            // The mark takes a whole slot, and the point after it moves the pen without drawing;
            // the bound check keeps a mark in the last slot from reading past the record.
            if (++k >= STROKE_TABLE_POINTS || r.x[k] == STROKE_TABLE_END) break;
            x = r.x[k];
            y = r.y[k];
            continue;
        }
        lines.push_back({x, y, r.x[k], r.y[k]});
        x = r.x[k];
        y = r.y[k];
    }
    return lines;
}
