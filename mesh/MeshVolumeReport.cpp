#include "mesh/MeshVolumeReport.h"

#include "app/TextHelpers.h"
#include "frame/SiblingPrograms.h"
#include "mesh/MeshFiles.h"
#include "mesh/MeshModel.h"
#include "platform/afx/Afx.h"
#include "platform/res/Resources.h"
#include "ui/OwnerDrawButtons.h"
#include "viewer/SilentRun.h"

#include <cstdio>
#include <vector>

namespace {

constexpr UINT IDS_TOTALS_SHORTAGE = 5095;   // fill not below cut
constexpr UINT IDS_TOTALS_SURPLUS = 5143;    // cut above fill
constexpr UINT IDS_ASK_PLOT = 5537;
constexpr UINT IDS_PLAN_AREA = 5626;         // "水平面積[ %%.%dlf ]"
constexpr int TOTAL_LINES = 3;               // cut, fill, and surplus or shortage
constexpr int TOTAL_DECIMALS = 1;            // of the totals' texts
constexpr const char* PLOT_PROGRAM = "WEXDARN.exe";
constexpr char NO_OVERLAP_TEXT[] =
    "現況と計画の両方の標高を持つメッシュ点がありません（二つの面が重なっていません）。\n\n";

std::string Format(const char* format, double cut, double fill)
{
    const double rest = cut > fill ? cut - fill : fill - cut;
    const int size = std::snprintf(nullptr, 0, format, cut, fill, rest);
    if (size <= 0) return {};
    std::vector<char> text(static_cast<size_t>(size) + 1);
    std::snprintf(text.data(), text.size(), format, cut, fill, rest);
    return std::string(text.data(), static_cast<size_t>(size));
}

}   // namespace

// Where line n (0-based) of text ends; npos when the text has fewer line breaks.
size_t LineEnd(const std::string& text, int n)
{
    size_t end = std::string::npos;
    for (int line = 0; line <= n; ++line) {
        end = text.find('\n', end == std::string::npos ? 0 : end + 1);
        if (end == std::string::npos) break;
    }
    return end;
}

std::string MeshVolumeTotalsText(double cut, double fill, bool areas)
{
    // The surplus or shortage is the difference of cut and fill as the text shows
    // them, so that the three lines add up to their tenths, and its sign picks the
    // word: cut and fill summed over the same cells in another order differ by
    // rounding alone, no surplus of 0.0.
    const double shownCut = RoundAsPrinted(cut, TOTAL_DECIMALS), shownFill = RoundAsPrinted(fill, TOTAL_DECIMALS);
    const bool surplus = shownCut > shownFill;
    const std::string volumes =
        Format(LoadStringOrEmpty(surplus ? IDS_TOTALS_SURPLUS : IDS_TOTALS_SHORTAGE), shownCut, shownFill);
    if (!areas) return volumes;
    // The area total in the plan area's words, then the volume text's note after
    // its question: areas are not saved as a volume file, so nothing is asked.
    char format[64];
    std::snprintf(format, sizeof(format), LoadStringOrEmpty(IDS_PLAN_AREA), 1);
    const size_t question = LineEnd(volumes, TOTAL_LINES);
    return Format(format, fill, 0.0) + (question == std::string::npos ? std::string() : volumes.substr(question));
}

std::string MeshVolumeClipboardText(double cut, double fill, bool areas)
{
    const std::string text = MeshVolumeTotalsText(cut, fill, areas);
    const size_t end = LineEnd(text, areas ? 0 : TOTAL_LINES - 1);
    return end == std::string::npos ? text : text.substr(0, end);
}

void ReportMeshVolumeTotals(double cut, double fill, bool areas, bool noOverlap)
{
    g_MeshVolumeValid = 1;
    // A partner's request runs unattended: nothing is shown, asked or copied.
    if (g_SilentRun) return;
    const bool copied = CopyTextToClipboard(MeshVolumeClipboardText(cut, fill, areas).c_str());
    std::string text = (noOverlap ? NO_OVERLAP_TEXT : "") + MeshVolumeTotalsText(cut, fill, areas);
    // The message says the totals were copied only when the clipboard took them.
    if (!copied) text = WithoutCopiedNote(text);
    if (areas) {
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (AfxMessageBox(text.c_str(), MB_YESNO | MB_ICONINFORMATION) != IDYES) return;
    if (!SaveMvoFileDialog()) return;
    if (AfxMessageBox(LoadStringOrEmpty(IDS_ASK_PLOT), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    LaunchSiblingProgram(PLOT_PROGRAM, g_MeshVolFileName);
}
