// The pasted point table swept over texts one slip away from a good one
// (tests/support/ReaderMutations.h): a paste gives no point and names the line,
// or gives exactly the points the text holds.

#include "app/DocFileFormats.h"
#include "points/PointTable.h"
#include "resources/ProgramResources.h"
#include "tests/support/ReaderMutations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace reader_mutations;

Loaded ReadPaste(const std::string& text)
{
    stFileCheck why;
    const std::vector<stRndPoint> points = ParsePointTableText(text.data(), text.size(), &why);
    if (!why.Sound()) return Refused(why.record);
    Loaded r;
    r.kind = points.empty() ? Loaded::NOTHING : Loaded::WHOLE;
    for (const stRndPoint& p : points)
        r.values.insert(r.values.end(), {p.X, p.Y, p.Z, static_cast<double>(p.flag1), static_cast<double>(p.flag3)});
    return r;
}

// A cut mid-line is not tried; an emptied field has a meaning of its own (an
// empty Z is no height, read with the first flag), tried in PointTableText.
bool CutNotTried(const std::string& change, const std::string&)
{
    return change == "file cut mid-line" || change == "empty";
}

} // namespace

// Lines of X, Y, Z, name and two flags, and the program's own table (a
// heading, then number, X, Y, Z and name). The clipboard holds a whole text:
// a text cut mid-line is not tried.
TEST(PointPasteMutations, TabSeparatedLines)
{
    RegisterTerravaResources();
    const std::vector<Family> families = {
        {"pasted lines", "100.125\t200.250\t10.500\tP1\t0\t3\r\n101.000\t201.000\t11.250\tP2\t1\t3\r\n"
                         "102.500\t-202.750\t12.000\tP3\t0\t2\r\n",
         false, ' ', ReadPaste, {0.0}, nullptr, CutNotTried},
        {"program's table", PointTableHeading() + "   1\t     100.125\t     200.250\t      10.500\tP1\n"
                                                  "   2\t     101.000\t     201.000\t      11.250\tP2\n"
                                                  "   3\t     102.500\t    -202.750\t      12.000\tP3\n",
         false, ' ', ReadPaste, {0.0}, nullptr, CutNotTried},
    };
    std::string faults;
    for (const Family& f : families) faults += Sweep(f, ALL_SLIPS);
    EXPECT_EQ(faults, "");
}
