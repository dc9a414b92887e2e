/*
 * Builds the texts a point filter shows about its result and carries out the removal in the point
 * array. Compacting returns the new count without storing it; the caller must put it in g_RndCount
 * before asking for the shrink, which sizes the array from that global.
 */
#include "points/FilterResults.h"

#include "app/DataStore.h"
#include "app/Report.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"

#include <cstdio>

namespace {

constexpr const char* COUNTS_FORMAT = "削除点数 %15s 点\n　残点数 %15s 点\n";
constexpr const char* RELEASE_NOTE = "\n外周と三角網は解除されます。\n";
constexpr int32_t SHRINK_AFTER = 10000;        // deletions above this shrink the array
constexpr int32_t SHRINK_ROOM = 1024;          // records kept free by the shrink
constexpr int32_t SHRINK_CAPACITY_ROOM = 1000; // the capacity noted after it

CString Thousands(long n)
{
    char text[THOUSANDS_MAX_BYTES];
    std::snprintf(text, sizeof(text), "%ld", n);
    InsertThousandsSeparators(text);
    return CString(text);
}

} // namespace

CString RemovalCounts(int32_t removed, int32_t remaining)
{
    CString text;
    // Each count is padded on the left to 15 characters, so "1,234" gets ten spaces.
    text.Format(COUNTS_FORMAT, Thousands(removed).GetString(), Thousands(remaining).GetString());
    return text;
}

CString FormatCountWithSeparators(const char* format, long n)
{
    char text[THOUSANDS_MAX_BYTES];
    std::snprintf(text, sizeof(text), format, n);
    InsertThousandsSeparators(text);
    return CString(text);
}

CString ReleaseNote()
{
    const bool outline = g_BndList && g_BndList[0] > 0;
    return (outline || g_TriValid || g_TriLineCount > 0) ? CString(RELEASE_NOTE) : CString();
}

int FilterMessageBox(HWND owner, const char* text, UINT type)
{
    if (!owner || owner == reinterpret_cast<HWND>(-1)) return ReportMessage(text, type);
    return ReportMessageTo(owner, text, "", type);
}

// Works in place because kept never passes i, so no unread point is overwritten: with n = 5 and
// points 2 and 4 removed, 3 moves to 2, 5 moves to 3, and 3 is returned.
int32_t CompactPoints(stRndPoint* points, int32_t n, const std::function<bool(int32_t)>& remove)
{
    int32_t kept = 0;
    for (int32_t i = 1; i <= n; ++i) {
        if (remove(i)) continue;
        if (++kept != i) points[kept] = points[i];
    }
    WriteRndEndRecord(points, kept);
    return kept;
}

void ShrinkAfterDeletion(int32_t deleted)
{
    if (deleted <= SHRINK_AFTER) return;
    // With 50,000 points left the array gets 51,024 records and the capacity becomes 51,000, so 24
    // records stay beyond the noted capacity.
    if (ResizeRndArray(g_RndCount + SHRINK_ROOM) == 0) g_RndCapacity = g_RndCount + SHRINK_CAPACITY_ROOM;
}
