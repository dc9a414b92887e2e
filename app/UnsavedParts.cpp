// The parts of the document that differ from their files.

#include "app/UnsavedParts.h"

#include "alignment/IpPoints.h"
#include "alignment/RouteFiles.h"
#include "alignment/RouteText.h"
#include "app/DataStore.h"
#include "app/Geodesy.h"
#include "app/StartValues.h"
#include "tin/TinOrder.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace {

constexpr int PART_COUNT = 8;

uint32_t s_ModifiedParts = 0;
// Each part's fingerprint when it last matched its files, for the parts in
// s_PrintsKnown.
uint64_t s_Prints[PART_COUNT] = {};
uint64_t s_ChangeCounts[PART_COUNT] = {};   // MarkModified calls naming each part
uint32_t s_PrintsKnown = 0;
bool (*s_AskReplace)(uint32_t parts) = nullptr;

constexpr const char* PART_NAMES[] = {"ランダムデータ", "外周", "三角網", "等高線",
                                      "路線",           "縦横断", "メッシュ", "作成したDXFデータ"};
constexpr const char* NAME_SEPARATOR = "、";

// The fingerprint of the outline's ring whatever its first point and its
// direction: a TIN run turns it counter-clockwise, the same outline.
uint64_t OutlinePrint()
{
    const int32_t n = g_BndList ? std::clamp(g_BndList[0], 0, BND_LIST_MAX_POINTS) : 0;
    if (n == 0) return 0;
    const int32_t* ring = g_BndList + 1;
    const int32_t first = static_cast<int32_t>(std::min_element(ring, ring + n) - ring);
    const auto at = [&](int32_t step, int32_t i) { return ring[((first + step * i) % n + n) % n]; };
    int32_t step = 1;
    for (int32_t i = 1; i < n; ++i)
        if (at(1, i) != at(-1, i)) {
            step = at(1, i) < at(-1, i) ? 1 : -1;
            break;
        }
    std::vector<int32_t> canonical(static_cast<size_t>(n) + 1);
    canonical[0] = n;
    for (int32_t i = 0; i < n; ++i) canonical[static_cast<size_t>(i) + 1] = at(step, i);
    return BytesFingerprint(canonical.data(), sizeof(int32_t) * canonical.size());
}

// Whether a part known by content holds nothing a save would write: no points
// (the outline and the TIN go with them), no IP and no station. Nothing of it
// can be lost, whatever its files hold (as SaveParts has nothing to write).
bool PartHoldsNothing(uint32_t part)
{
    const bool points = g_RndValid && g_RndPoints && g_RndCount > 0;
    switch (part) {
    case DATA_PART_POINTS: return !points;
    case DATA_PART_OUTLINE: return !points || !g_BndList || g_BndList[0] <= 0;
    case DATA_PART_TIN: return !points || !g_TriValid || !g_TriLines || g_TriLineCount <= 0;
    case DATA_PART_ALIGNMENT: return g_IpCount <= 0 && (!g_RsnStations || g_RsnStationCount <= 0);
    default: return false;
    }
}

// The fingerprint of what the save of a part writes, in *print; false for a
// part not known by content.
bool PartPrint(uint32_t part, uint64_t* print)
{
    switch (part) {
    case DATA_PART_POINTS: {
        const int32_t n = g_RndValid && g_RndPoints ? std::max(g_RndCount, 0) : 0;
        *print = MixFingerprint(PointRecordFingerprint(g_RndPoints, n), static_cast<uint32_t>(g_PlaneZone));
        return true;
    }
    case DATA_PART_OUTLINE: *print = OutlinePrint(); return true;
    case DATA_PART_TIN: {
        // The TIN's file holds its flag and lines, not the count of the points
        // beside them: points added or dropped past its own leave it as saved.
        const int32_t lines = g_TriValid && g_TriLines ? std::max(g_TriLineCount, 0) : 0;
        *print = MixFingerprint(TinLineFingerprint(g_TriLines, lines, 0), static_cast<uint32_t>(g_TriFlag));
        return true;
    }
    case DATA_PART_ALIGNMENT: {
        // The texts of the alignment, curve-element and station files.
        CRouteText text;
        FormatAlgText(AlgSettingsFromGlobals(), g_IpPoints, g_IpCount, g_PlusStations, g_PlusStationCount, &text);
        FormatYsoText(g_IpPoints, g_IpCount, &text);
        FormatRsnText(g_RsnStations, g_RsnStations ? g_RsnStationCount : 0, &text);
        *print = BytesFingerprint(text.text.data(), text.text.size());
        return text.Ok();
    }
    default: return false;
    }
}

} // namespace

void MarkModified(uint32_t parts, int32_t flag)
{
    s_ModifiedParts |= parts & DATA_PARTS_ALL;
    g_DataModified = flag != 0 ? flag : -1;
    for (int k = 0; k < PART_COUNT; ++k)
        if (parts & (1u << k)) ++s_ChangeCounts[k];
}

void MarkPutBack(uint32_t parts)
{
    const stModifiedState before = SaveModifiedState();
    MarkModified(parts);
    for (int k = 0; k < PART_COUNT; ++k) {
        const uint32_t part = 1u << k;
        uint64_t print = 0;
        if ((parts & part) && (s_PrintsKnown & part) && PartPrint(part, &print) && print == s_Prints[k])
            s_ModifiedParts &= ~part;
    }
    // Nothing left marked: the flag as it was when nothing was marked before
    // (a change no part names stays), else cleared.
    if (s_ModifiedParts == 0) g_DataModified = before.parts == 0 ? before.flag : 0;
}

uint64_t PartChangeCount(uint32_t parts)
{
    uint64_t count = 0;
    for (int k = 0; k < PART_COUNT; ++k)
        if (parts & (1u << k)) count += s_ChangeCounts[k];
    return count;
}

void MarkUnmodified(uint32_t parts)
{
    s_ModifiedParts &= ~parts;
    for (int k = 0; k < PART_COUNT; ++k) {
        const uint32_t part = 1u << k;
        if (!(parts & part)) continue;
        if (PartPrint(part, &s_Prints[k])) s_PrintsKnown |= part;
        else s_PrintsKnown &= ~part;
    }
    if (s_ModifiedParts == 0) g_DataModified = 0;
    else if (g_DataModified == 0) g_DataModified = -1;
}

uint32_t ModifiedParts() { return s_ModifiedParts; }

uint32_t UnsavedParts()
{
    uint32_t parts = s_ModifiedParts;
    for (int k = 0; k < PART_COUNT; ++k) {
        const uint32_t part = 1u << k;
        uint64_t print = 0;
        if (!(s_PrintsKnown & part) || (parts & part) || PartHoldsNothing(part)) continue;
        if (!PartPrint(part, &print) || print != s_Prints[k]) parts |= part;
    }
    return parts;
}

stModifiedState SaveModifiedState() { return {g_DataModified, s_ModifiedParts}; }

void RestoreModifiedState(const stModifiedState& state)
{
    g_DataModified = state.flag;
    s_ModifiedParts = state.parts;
}

void SetPointsZone(int32_t zone)
{
    if (zone != g_PlaneZone && g_RndValid && g_RndCount > 0) MarkModified(DATA_PART_POINTS);
    g_PlaneZone = zone;
}

std::string ModifiedPartNames(uint32_t parts)
{
    std::string names;
    for (uint32_t k = 0; k < std::size(PART_NAMES); ++k) {
        if (!(parts & (1u << k))) continue;
        if (!names.empty()) names += NAME_SEPARATOR;
        names += PART_NAMES[k];
    }
    return names;
}

bool MayReplaceParts(uint32_t parts) { return !s_AskReplace || s_AskReplace(parts); }

void InstallReplacePartsQuestion(bool (*ask)(uint32_t parts)) { s_AskReplace = ask; }
