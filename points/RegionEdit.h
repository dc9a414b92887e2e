#pragma once
// What the valid/invalid region editor does to the selected random points:
// validity, protection and a new name in one go, taking back or inverting the
// selection, deleting the invalid points no TIN line or outline uses, and
// hiding the protected points behind the shown ones. Points outside the
// processing range and outline points are passed by where the editor says so.
// Works on the document's arrays; the questions are the caller's.

#include <cstdint>
#include <vector>

struct stKeptWithoutHeight;

constexpr int REGION_NAME_BUFFER = 20;        // the editor's name buffer, NUL included
constexpr int REGION_NAME_STORED = 8;         // bytes of a new name written into a point

// What Apply does.
struct stRegionApply {
    int32_t validity = -1;    // +1 make valid, -1 make invalid, 0 leave
    int32_t protect = 0;      // +1 protect, -1 lift the protection, 0 change validity and name
    bool rename = false;
    const char* name = "";    // the new name (cut to REGION_NAME_STORED bytes first)
};

// Apply to the selected points; the selection bits are cleared on every point.
// A point without a height is not made valid: it is noted in kept (when
// given). Returns the number of points changed.
int32_t ApplyRegionEdit(const stRegionApply& what, stKeptWithoutHeight* kept = nullptr);

// Takes back the last selection batch (returns how many points it held); when
// no point carried the batch bit every selection goes and 0 is returned.
int32_t ClearRegionSelection();
// Selected points lose the selection, the others get it; returns how many now are.
int32_t InvertRegionSelection();

// Cuts a Shift-JIS name in place to at most REGION_NAME_STORED bytes without
// splitting a double-byte character.
void CutRegionName(char* name);

// Deletes the invalid points that neither the TIN nor the outline uses, keeps
// the range points (a deleted circle centre leaves the circle where it was),
// renumbers the TIN lines, the outline and the range points, and puts the
// deleted records behind the kept ones. Returns the number deleted (0 when
// no point is invalid; then only the selection bits are cleared). The point
// numbers in held (another window's picked points) follow their points, and
// are 0 when the point was deleted.
int32_t DeleteInvalidRegionPoints(const std::vector<int32_t*>& held = {});

// Moves the protected points that neither the TIN nor the outline uses behind
// the others and limits the points in play to the rest (g_VisiblePointCount,
// with the end mark behind them). g_RndCount stays: every point remains in the
// array and goes into saved files. TIN, outline and range points are
// renumbered, and so are the point numbers in held (a window's shown point).
// Returns the number of points hidden.
int32_t HideProtectedPoints(const std::vector<int32_t*>& held = {});
// Every point in play again.
void ShowHiddenPoints();

// The editor closes: selection, range and protection bits and the end marks
// inside the array go; every point is shown again.
void ReleaseRegionEditorPoints();
