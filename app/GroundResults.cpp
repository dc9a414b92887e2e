#include "app/GroundResults.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/UnsavedParts.h"
#include "contour/ContourState.h"
#include "mesh/MeshModel.h"
#include "sections/SectionState.h"
#include "tin/TinOrder.h"

namespace {

struct stGroundResultKey {
    uint64_t ground = 0;   // GroundFingerprint when made; 0: read from a file or never made
    bool told = false;     // the user was told it is of an earlier ground
};

stGroundResultKey s_Keys[GROUND_RESULT_COUNT];
uint64_t s_GroundChangesSeen = 0;   // PartChangeCount(DATA_PARTS_GROUND) at the last look

bool Held(int result)
{
    switch (result) {
    case GROUND_RESULT_CONTOURS: return g_ContourValid != 0;
    case GROUND_RESULT_SLICE_CONTOURS: return g_SliceContourValid != 0;
    case GROUND_RESULT_SECTIONS: return g_SectionsComputed != 0;   // their ground lines and the earthwork
    case GROUND_RESULT_MESH_HEIGHTS: return g_MeshElevValid != 0;
    default: return false;
    }
}

const char* const RESULT_NAMES[GROUND_RESULT_COUNT] = {"等高線", "スライス等高線", "縦横断", "メッシュの標高と土量"};

} // namespace

uint64_t GroundFingerprint()
{
    if (!g_TriValid || !g_TriLines || g_TriLineCount <= 0 || !g_RndPoints) return 0;
    return TinSurfaceFingerprint(g_TriLines, g_TriLineCount, g_RndPoints, g_RndCount);
}

void NoteResultMadeOnGround(GroundResult result)
{
    s_Keys[result] = {GroundFingerprint(), false};
}

void NoteResultMadeFrom(GroundResult result, GroundResult from)
{
    s_Keys[result] = {s_Keys[from].ground, false};
}

void NoteResultReadFromFile(GroundResult result)
{
    s_Keys[result] = {};
}

bool AnyGroundResultHeld()
{
    for (int r = 0; r < GROUND_RESULT_COUNT; ++r)
        if (Held(r)) return true;
    return false;
}

std::string HeldGroundResultNames(uint32_t only)
{
    std::string names;
    for (int r = 0; r < GROUND_RESULT_COUNT; ++r) {
        if (!Held(r) || !(only & (1u << r))) continue;
        if (!names.empty()) names += "、";
        names += RESULT_NAMES[r];
    }
    return names;
}

void NoteHeldResultsTold()
{
    for (int r = 0; r < GROUND_RESULT_COUNT; ++r)
        if (Held(r)) s_Keys[r].told = true;
}

std::string UntoldResultsOfEarlierGround(bool* tinGone)
{
    if (tinGone) *tinGone = false;
    const uint64_t changes = PartChangeCount(DATA_PARTS_GROUND);
    if (changes == s_GroundChangesSeen) return {};
    s_GroundChangesSeen = changes;
    // Made on a known ground and not named yet.
    const auto untold = [](int r) { return Held(r) && s_Keys[r].ground != 0 && !s_Keys[r].told; };
    bool waiting = false;
    for (int r = 0; r < GROUND_RESULT_COUNT; ++r) waiting |= untold(r);
    if (!waiting) return {};
    // 0 when the TIN is gone: no result made on a TIN is of it.
    const uint64_t now = GroundFingerprint();
    uint32_t earlier = 0;
    for (int r = 0; r < GROUND_RESULT_COUNT; ++r) {
        if (!untold(r) || s_Keys[r].ground == now) continue;
        earlier |= 1u << r;
        s_Keys[r].told = true;
    }
    if (earlier == 0) return {};
    if (tinGone) *tinGone = now == 0;
    return HeldGroundResultNames(earlier);
}
