// The DXF reader into the background store: any bytes are read or refused. A
// refused file leaves the store as it was (a drawing read before stays record
// for record); a read one adds what its report says, every record finite, of a
// known kind and on a listed layer. The input's length picks the options.

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "dxf/DxfLayers.h"
#include "dxf/DxfReader.h"
#include "dxf/DxfStore.h"
#include "fuzz/FuzzInput.h"
#include "platform/kernel/GlobalMemory.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Starts each run from one known drawing, then reads the input on top of it and compares copies of
// the vertex records taken before and after. LLVMFuzzerInitialize has to come first: it makes the
// work folder, writes the known drawing and sets up the document data that the reader fills. The
// store is global and outlives a run, so each run empties it before reading. A broken rule ends in
// abort, which the fuzzer reports as a crash.
constexpr char EARLIER[] = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nOLD\n10\n1\n20\n2\n11\n3\n21\n4\n0\nENDSEC\n0\nEOF\n";
// The single LINE in EARLIER is stored as two vertex records; a different count aborts the run
// before the input is read.
constexpr int32_t EARLIER_RECORDS = 2;

std::string g_Folder, g_Input, g_Earlier;

// The files go first because rmdir removes an empty folder only.
void RemoveFiles()
{
    std::remove(g_Input.c_str());
    std::remove(g_Earlier.c_str());
    rmdir(g_Folder.c_str());
}

// Returns a copy, so the snapshot taken before the second read does not change with the global
// block.
std::vector<stDxfVertex> Records()
{
    const auto* v = static_cast<const stDxfVertex*>(GlobalLock(g_DxfVertices));
    std::vector<stDxfVertex> out;
    // Record 0 is not a vertex: with a count of 2 this copies v[1] and v[2].
    if (v) out.assign(v + 1, v + 1 + g_DxfVertexCount);
    GlobalUnlock(g_DxfVertices);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array.
    char folder[] = "/dev/shm/fuzz-dxf-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    g_Folder = folder;
    g_Input = g_Folder + "/input.dxf";
    g_Earlier = g_Folder + "/earlier.dxf";
    std::atexit(RemoveFiles);
    // The size less one keeps the string's closing zero out of the file.
    if (!WriteFuzzFile(g_Earlier.c_str(), EARLIER, sizeof(EARLIER) - 1)) std::abort();
    g_RndCapacity = 16;
    g_TriLineCapacity = 16;
    g_DxfVertexCapacity = 16;
    g_DxfBlockCapacity = 16;
    InitDocumentData();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteFuzzFile(g_Input.c_str(), data, size)) return 0;
    DiscardDxfStore();
    stDxfReadOptions options;
    if (ReadDxfIntoStore(g_Earlier.c_str(), options) != DxfReadResult::Ok || g_DxfVertexCount != EARLIER_RECORDS)
        std::abort();
    const std::vector<stDxfVertex> before = Records();
    // A size of 45 gives axisMode 1, circleMode 22 % 3 = 1, arcDivision 1, unit 5 % 3 - 1 = 1,
    // useExtents 1 and ignoreHiddenLayers 0.
    options.axisMode = static_cast<int32_t>(size & 1);
    options.circleMode = static_cast<int32_t>((size >> 1) % 3);
    options.arcDivision = static_cast<int32_t>((size >> 2) & 1);
    options.unit = static_cast<int32_t>((size >> 3) % 3) - 1;
    options.useExtents = static_cast<int32_t>((size >> 5) & 1);
    options.ignoreHiddenLayers = static_cast<int32_t>((size >> 6) & 1);
    stDxfReadReport report;
    const DxfReadResult result = ReadDxfIntoStore(g_Input.c_str(), options, {}, &report);
    const std::vector<stDxfVertex> after = Records();
    // The size test comes first, so memcmp does not read past a shorter copy.
    if (after.size() < before.size() || std::memcmp(after.data(), before.data(), before.size() * sizeof(stDxfVertex)))
        std::abort();
    if (result != DxfReadResult::Ok) {
        if (after.size() != before.size()) std::abort();
        return 0;
    }
    if (static_cast<int64_t>(after.size()) != EARLIER_RECORDS + int64_t{report.records}) std::abort();
    for (size_t i = before.size(); i < after.size(); ++i) {
        const stDxfVertex& r = after[i];
        if (r.kind > DXF_KIND_TEXT || !std::isfinite(r.X) || !std::isfinite(r.Y) || !std::isfinite(r.Z)) std::abort();
        bool listed = false;
        for (const stDxfLayer& l : g_DxfLayers) listed = listed || l.number == r.layer;
        if (!listed) std::abort();
    }
    if (DxfLeftOutText(g_Input.c_str(), report).empty()) std::abort();
    return 0;
}
