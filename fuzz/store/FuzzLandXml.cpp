// The LandXML reader: a scan, then a full pass with every item chosen into a
// work folder. Every file written stays inside the folder; a point file is
// read back whole by the program's own point reader, and a TIN file beside it
// names only the points that file holds.

#include "app/DocFileFormats.h"
#include "fuzz/FuzzInput.h"
#include "xml/LandXml.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class CQuietReader : public landxml {
protected:
    void ShowXmlMessage(const std::string&) override {}
};

constexpr size_t ITEMS_TRIED = 4;   // items of one input given a full pass

std::string g_Folder, g_Input, g_Work;

void RemoveFiles()
{
    std::remove(g_Input.c_str());
    rmdir(g_Work.c_str());
    rmdir(g_Folder.c_str());
}

// Points of a written point file (every line after the header a point); -1 when one is not.
int32_t PointsOf(const std::string& path)
{
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) std::abort();
    // A point line takes 52 bytes and its line end: room for every line.
    const int32_t capacity = static_cast<int32_t>(StreamBytes(fp) / 50 + 1);
    std::vector<stRndPoint> dest(static_cast<size_t>(capacity) + 2);
    stRndReadCount count;
    int32_t zone = 0;
    const bool whole = ReadRndLines(fp, &count, &zone, capacity, dest.data());
    std::fclose(fp);
    return whole && count.skipped == 0 ? count.count : -1;
}

void CheckTri(const std::string& path, int32_t points)
{
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) return;   // none written: the point file stands alone
    int32_t header[4] = {};
    const bool sound = ReadTriHeader(fp, header).Sound() && CheckTriRecords(fp, header[2], points).Sound();
    std::fclose(fp);
    if (!sound) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char folder[] = "/dev/shm/fuzz-landxml-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    g_Folder = folder;
    g_Input = g_Folder + "/site.xml";
    g_Work = g_Folder + "/work/";
    if (mkdir(g_Work.c_str(), 0700) != 0) std::abort();
    std::atexit(RemoveFiles);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteFuzzFile(g_Input.c_str(), data, size)) return 0;
    CQuietReader scan;
    if (!scan.Parse(g_Input.c_str(), false)) return 0;
    // Each item chosen alone, as the content tree lets the user choose.
    const size_t items = std::min<size_t>(scan.items.size(), ITEMS_TRIED);
    for (size_t k = 0; k < items; ++k) {
        CQuietReader full;
        full.items = scan.items;
        full.items[k].selected = true;
        full.workFolder = g_Work;
        full.skipInvisibleFaces = (size & 1) != 0;
        full.Parse(g_Input.c_str(), true);
        for (const std::string& made : full.createdFiles) {
            const std::string path = made[0] == '/' ? made : g_Work + made;
            if (path.compare(0, g_Work.size(), g_Work) != 0 || path.find("/..") != std::string::npos) std::abort();
            const size_t dot = path.rfind('.');
            if (dot != std::string::npos && path.compare(dot, 4, ".rnd") == 0) {
                const int32_t points = PointsOf(path);
                if (points < 0) std::abort();
                if (scan.items[k].kind == LANDXML_SURFACE) CheckTri(path.substr(0, dot) + ".tri", points);
            }
        }
        for (const std::string& made : full.createdFiles)
            std::remove((made[0] == '/' ? made : g_Work + made).c_str());
        for (const char* companion : {"site.tri", "site.rsn", "site.odn"}) std::remove((g_Work + companion).c_str());
    }
    return 0;
}
