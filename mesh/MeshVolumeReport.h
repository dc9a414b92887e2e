#pragma once
// The closing report of a mesh volume run: the totals shown and put on the
// clipboard, the volume file saved on request and offered to the plotting program.

#include <string>

// The text of the totals: cut, fill and the surplus (cut above fill by what
// shows above 0.0) or the shortage, each with one decimal, followed by the save
// question. For an area run (areas: each cell's area stands as its fill) one
// line, the plan area total (the fill), takes the place of the three, and no
// question follows: a volume file cannot say its fills are areas.
std::string MeshVolumeTotalsText(double cut, double fill, bool areas = false);
// Its lines before the question, as they go to the clipboard.
std::string MeshVolumeClipboardText(double cut, double fill, bool areas = false);

// Sets g_MeshVolumeValid; then, unless g_SilentRun is set, copies the totals'
// lines to the clipboard and shows the totals with Yes and No, after a line
// saying the surfaces do not overlap when noOverlap is set (totals of 0 that
// measure nothing). Yes: the save dialog of the volume file; once written,
// "作画しますか" and on Yes the plotting program is started with the file (the
// launch names a missing program in its message). An area run's total is only
// shown, with OK.
void ReportMeshVolumeTotals(double cut, double fill, bool areas = false, bool noOverlap = false);
