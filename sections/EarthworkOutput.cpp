// The earthwork list's ".OPL" and ".SD2" files.

#include "sections/EarthworkOutput.h"

#include "alignment/RouteFiles.h"
#include "app/Report.h"
#include "platform/fs/SaveSet.h"
#include "sections/EarthworkStore.h"
#include "sections/SectionRecords.h"
#include "sections/SectionStore.h"

#include <algorithm>
#include <cstring>

// Lays out the earthwork list as two fixed-column texts and saves them beside g_DoryoOutputPath.
// Both formatters walk the stations by number, pass over a number that lacks a ground or plan
// record, and stop once the text is no longer Ok. Match marks, station figures and totals are read
// from the shared stores as they stand, so matching and calculation have to run first.
// WriteEarthworkFiles calls the two single-file writers inside one save set, so that the pair is
// replaced together.
std::string g_DoryoOutputPath;

namespace {

constexpr char HEADER[] = "******************************";
constexpr char END[] = "**";

void Line(CRouteText* out, const char* s)
{
    out->Raw(s);
    out->Eol();
}

void Header(CRouteText* out)
{
    for (int i = 0; i < 5; ++i) Line(out, HEADER);
}

// strnlen bounds the read because a name that fills its field has no closing zero.
std::string FieldName(const char* field, size_t bytes) { return std::string(field, strnlen(field, bytes)); }

void GroundPoints(CRouteText* out, const stOdnStation* g, bool left)
{
    const int32_t count = OdnRowsHeld(g, left ? g->leftCount : g->rightCount);
    for (int32_t r = 1; r <= count; ++r) {
        const stOdnPoint* p = OdnRow(g, r);
        out->Fixed(left ? p->leftOffset : p->rightOffset, 10, 3, "オフセット");
        out->Fixed(left ? p->leftHeight : p->rightHeight, 10, 3, "標高");
        // An unnamed point ends its line right after the height; no blank name column is written
        // for it.
        if (left ? p->leftNamed : p->rightNamed) {
            out->Raw(" ");
            out->Raw(FieldName(left ? p->leftName : p->rightName, ODN_NAME_BYTES));
        }
        out->Eol();
    }
}

void DesignPoints(CRouteText* out, stOdnSftStation* d, bool left)
{
    const int32_t count = OdnSftRowsHeld(d, left ? d->leftCount : d->rightCount);
    for (int32_t r = 1; r <= count; ++r) {
        const stOdnSftPoint* p = OdnSftRow(d, r);
        out->Int(0, 3, "");
        out->Fixed(left ? p->leftOffset : p->rightOffset, 10, 3, "オフセット");
        out->Fixed(left ? p->leftHeight : p->rightHeight, 10, 3, "標高");
        out->Raw("  2  0  0  0  0  0");
        // The mark is what AdjustSide left: a ground row number, 0 for no match, -1 on a ground
        // segment, -2 for a plan segment that runs along the ground.
        out->Int(left ? p->leftMark : p->rightMark, 5, "一致");
        out->Eol();
    }
}

// The fixed blocks of one side before its plan points ("KAKU", "RULE",
// "DRAW", then "DOU"), the plan points and the closing "NORI" block.
void DesignSide(CRouteText* out, stOdnSftStation* d, bool left)
{
    const std::string s = left ? "L" : "R";
    Line(out, (s + "KAKU").c_str());
    Line(out, "  0.000  0.000");
    Line(out, (s + "RULE").c_str());
    Line(out, "  0");
    Line(out, "E");
    Line(out, (s + "DRAW").c_str());
    Line(out, "E");
    Line(out, (s + "DOU").c_str());
    // Of the side's blocks this one alone comes from the plan record; the texts around it are the
    // same for each station.
    DesignPoints(out, d, left);
    Line(out, "E");
    Line(out, (s + "NORI").c_str());
    Line(out, "  0  0  0.0000");
    Line(out, "E");
}

}   // namespace

void FormatOplText(CRouteText* out)
{
    Header(out);
    const stDoryoStationTables st;
    for (int32_t i = 1; i <= g_DoryoSectionCount && out->Ok(); ++i) {
        const stOdnStation* g = st.ground.Station(i);
        stOdnSftStation* d = st.design.Station(i);
        if (!g || !d) continue;
        const std::string name = FieldName(g->name, ODN_NAME_BYTES);
        out->Record(i, name);
        out->Int(0, 3, "");
        out->Name(name.c_str(), 12);
        out->Fixed(g->chainage, 12, 3, "追加距離");
        out->Fixed(g->groundHeight, 12, 3, "地盤高");
        out->Fixed(g->planHeight, 12, 3, "計画高");
        out->Fixed(d->centreHeight, 12, 3, "計画中心高");
        out->Int(0, 3, "");
        out->Int(g->centreFlag, 3, "種別");
        out->Int(d->stationFlag, 3, "計画種別");
        out->Eol();
        Line(out, "LGEN");
        GroundPoints(out, g, true);
        Line(out, "E");
        Line(out, "RGEN");
        GroundPoints(out, g, false);
        Line(out, "E");
        DesignSide(out, d, true);
        DesignSide(out, d, false);
        Line(out, "EE");
    }
    Line(out, END);
}

void FormatSd2Text(CRouteText* out)
{
    Header(out);
    // After a successful calculation these are the settings it ran with, not the present ones, so
    // the decimals written here agree with the rounded figures below even if a setting was changed
    // since.
    const stEarthworkRounding r = DoryoResultRounding();
    for (int32_t d : {r.areaDecimals, r.meanDecimals, r.volumeDecimals, r.distanceDecimals}) out->Int(d, 2, "桁数");
    out->Eol();
    out->Fixed(g_DoryoCutTotal, 20, 3, "切土量");
    out->Fixed(g_DoryoFillTotal, 20, 3, "盛土量");
    out->Fixed(g_DoryoDiversionRate, 7, 3, "流用率");
    out->Fixed(g_DoryoDiverted, 20, 3, "流用土量");
    out->Fixed(g_DoryoSurplus, 20, 3, "残土");
    out->Eol();
    const stDoryoStationTables st;
    for (int32_t i = 1; i <= g_DoryoSectionCount && out->Ok(); ++i) {
        const stOdnStation* g = st.ground.Station(i);
        const stOdnSftStation* d = st.design.Station(i);
        if (!g || !d) continue;
        const std::string name = FieldName(g->name, ODN_NAME_BYTES);
        out->Record(i, name);
        out->Name(name.c_str(), 12);
        out->Fixed(g->chainage, 12, 3, "追加距離");
        // Widths and field names follow the order in which CalcDoryoSectionAreas stores the six
        // values: area, mean area, volume for cut, then the same for fill. The three lists must be
        // changed together.
        const int widths[6] = {13, 13, 15, 13, 13, 15};
        const char* fields[6] = {"CA", "MCA", "CV", "BA", "MBA", "BV"};
        for (int k = 0; k < 6; ++k) out->Fixed(d->values[k], widths[k], 3, fields[k]);
        out->Eol();
    }
    Line(out, END);
}

int WriteOplFile()
{
    CRouteText text;
    FormatOplText(&text);
    return WriteRouteText(RouteCompanion(g_DoryoOutputPath.c_str(), ".OPL").c_str(), text) ? 0 : -1;
}

int WriteSd2File()
{
    CRouteText text;
    FormatSd2Text(&text);
    return WriteRouteText(RouteCompanion(g_DoryoOutputPath.c_str(), ".SD2").c_str(), text) ? 0 : -1;
}

int WriteEarthworkFiles()
{
    // Both files join one save set: a quantity file that cannot be written
    // leaves the section file beside it as it was.
    CSaveSet set;
    bool written = false;
    {
        CRouteSaveScope joined(&set);
        // The && leaves the ".SD2" untried once the ".OPL" has failed, so a single failure is not
        // reported twice.
        written = WriteOplFile() == 0 && WriteSd2File() == 0;
    }
    // Each writer named its own failure; the set's own ones are named here.
    if (!written) set.Fail();
    const bool saved = set.Commit();
    // Only a failure of the commit itself is reported here. If the set names no target (an empty
    // text), the ".OPL" path stands in so that the message still names a file.
    if (written && !saved) {
        const std::string opl = RouteCompanion(g_DoryoOutputPath.c_str(), ".OPL");
        ReportSaveFailureText(*set.FailedTarget() ? set.FailedTarget() : opl.c_str(), set.FailedError());
    }
    return saved ? 0 : -1;
}
