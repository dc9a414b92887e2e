#pragma once
// A point file read back through the document's point reader, for checks of
// what a writer wrote. Header only: used by test programs that link the
// system's code.

#include "app/DocFileFormats.h"
#include "platform/fs/FileStream.h"

#include <cstdio>
#include <string>
#include <vector>

struct stPointReadBack {
    bool opened = false;              // the file could be opened
    bool whole = false;               // the reader read it to its end
    stRndReadCount count;
    int32_t zone = 0;
    std::vector<stRndPoint> points;   // the points from index 0, with the reader's room after them
};

// Up to `capacity` points of the file at path, opened with mode.
inline stPointReadBack ReadPointsBack(const std::string& path, int32_t capacity, const char* mode = "rb")
{
    stPointReadBack r;
    r.points.resize(static_cast<size_t>(capacity) + RND_READ_HEADROOM + 2);
    FILE* fp = kfopen(path.c_str(), mode);
    if (!fp) return r;
    r.opened = true;
    r.whole = ReadRndLines(fp, &r.count, &r.zone, capacity, r.points.data());
    std::fclose(fp);
    return r;
}
