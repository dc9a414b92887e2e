// The pastes of the alignment lists (IPs, main points, stations, plus
// stations) swept over texts one slip away from a good one
// (tests/support/ReaderMutations.h): refused naming the line, or pasted as
// exactly the rows the text holds. A blank cell reads 0.

#include "alignment/IpEdits.h"
#include "alignment/MainPoints.h"
#include "alignment/PlusStationEdits.h"
#include "alignment/StationCalcFields.h"
#include "alignment/StationEdits.h"
#include "app/DataStore.h"
#include "tests/alignment/AlignmentFixture.h"
#include "tests/support/ReaderMutations.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace reader_mutations;

// A paste into empty lists: refused at its line, nothing pasted, or the values
// take() finds.
Reader Paste(const std::function<StationEdit(std::string_view, int* added, int* bad)>& paste,
             const std::function<std::vector<double>()>& take)
{
    return [paste, take](const std::string& text) {
        InitRouteSectionSettings();
        g_IpCount = 0;
        g_PlusStationCount = 0;
        g_MainPointCount = 0;
        g_RsnStationCount = 0;
        int added = 0, bad = 0;
        const StationEdit result = paste(text, &added, &bad);
        if (result != StationEdit::Done) {
            if (added > 0) return Refused(0);   // a refusal that pasted rows after all
            Loaded r;
            r.kind = result == StationEdit::Empty || result == StationEdit::None ? Loaded::NOTHING : Loaded::REFUSED;
            r.line = bad;
            return r;
        }
        return Whole(take());
    };
}

// The clipboard holds a whole text: a text cut mid-line is not tried. The
// field too many of a blank-separated text lands on a line of its own in
// these tab-separated ones: a row the text then holds, not tried either.
bool NotTried(const std::string& change, const std::string&)
{
    return change == "file cut mid-line" || change == "field too many";
}

// A plus-station line holds its one field: emptied, the line is blank and
// holds no chainage, so the paste passes it over.
bool PlusNotTried(const std::string& change, const std::string& line)
{
    return NotTried(change, line) || change == "empty";
}

} // namespace

TEST(ListPasteMutations, IpsMainPointsStationsAndPlusStations)
{
    const auto ips = [](std::string_view t, int* added, int* bad) {
        int dropped = 0;
        return PasteIps(t, added, &dropped, bad);
    };
    const auto mainPoints = [](std::string_view t, int* added, int* bad) {
        int dropped = 0;
        return PasteMainPoints(t, added, &dropped, bad);
    };
    const auto stations = [](std::string_view t, int* added, int* bad) { return PasteStations(t, added, bad); };
    const auto plus = [](std::string_view t, int* added, int* bad) {
        int dropped = 0;
        return PastePlusStations(t, added, &dropped, bad);
    };
    const auto ipValues = [] {
        std::vector<double> v;
        for (int32_t i = 1; i <= g_IpCount; ++i) {
            const stIpPoint& p = g_IpPoints[i];
            v.insert(v.end(), {double(p.number), p.x, p.y, p.radius, p.a1, p.a2});
        }
        return v;
    };
    const auto mainPointValues = [] {
        std::vector<double> v;
        for (int32_t i = 1; i <= g_MainPointCount; ++i) {
            const stMainPoint& p = g_MainPoints[i];
            v.insert(v.end(), {p.x, p.y, p.startRadius, p.parameter, p.endRadius});
        }
        return v;
    };
    const auto stationValues = [] {
        std::vector<double> v;
        for (int32_t i = 1; i <= g_RsnStationCount; ++i) {
            const stRsnStation& s = g_RsnStations[i];
            v.insert(v.end(), {s.chainage, s.x, s.y, s.leftX, s.leftY, s.rightX, s.rightY});
        }
        return v;
    };
    const auto plusValues = [] { return std::vector<double>(g_PlusStations + 1, g_PlusStations + 1 + g_PlusStationCount); };
    const std::vector<Family> families = {
        {"IP paste",
         "BP\t0\t100.125\t200.250\r\nIP\t1\t150.500\t260.750\t80.500\t30.250\t35.500\r\nEP\t0\t300.125\t-202.750\r\n",
         false, ' ', Paste(ips, ipValues), {0.0}, nullptr, NotTried},
        {"main point paste",
         "BP\t100.125\t200.250\r\nKA\t150.500\t260.750\t80.500\t30.250\t90.500\r\nEP\t300.125\t-202.750\r\n", false,
         ' ', Paste(mainPoints, mainPointValues), {0.0}, nullptr, NotTried},
        {"station paste",
         "S1\t0.000\t100.125\t200.250\t90.125\t200.250\t110.125\t200.250\r\n"
         "S2\t20.500\t100.125\t220.750\t90.125\t220.750\t110.125\t220.750\r\n"
         "S3\t40.250\t100.125\t240.500\t90.125\t240.500\t110.125\t240.500\r\n",
         false, ' ', Paste(stations, stationValues), {0.0}, nullptr, NotTried},
        {"plus station paste", "15.500\r\n40.250\r\n73.125\r\n", false, ' ', Paste(plus, plusValues), {0.0}, nullptr,
         PlusNotTried},
    };
    std::string faults;
    for (const Family& f : families) faults += Sweep(f, ALL_SLIPS);
    EXPECT_EQ(faults, "");
}
