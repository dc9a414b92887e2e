// The pasted level rows swept over texts one slip away from a good one
// (tests/support/ReaderMutations.h): a paste adds no row and names the line,
// or gives exactly the rows the text holds.

#include "app/DocFileFormats.h"
#include "contour/SliceAreaDlg.h"
#include "tests/support/ReaderMutations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace reader_mutations;

Loaded ReadLevels(const std::string& text)
{
    std::vector<stPastedLevel> rows;
    const stFileCheck why = ParseSliceLevelText(text.data(), text.size(), &rows);
    if (!why.Sound()) return Refused(why.record);
    Loaded r;
    r.kind = rows.empty() ? Loaded::NOTHING : Loaded::WHOLE;
    for (const stPastedLevel& row : rows)
        r.values.insert(r.values.end(), {row.level, static_cast<double>(row.levelFlag), row.area});
    return r;
}

} // namespace

// Rows of level, flag and area under a heading. An empty flag or area is 0 and
// fields past the area are passed over; the clipboard holds a whole text, so a
// text cut mid-line is not tried.
TEST(SliceLevelPasteMutations, TabSeparatedRows)
{
    const Family rows{"pasted levels", "level\tflag\tarea\r\n100.25\t1\t12.500\r\n99.75\t0\t13.500\r\n99.5\t2\t14.500\r\n",
                      false, ' ', ReadLevels, {0.0}, nullptr,
                      [](const std::string& change, const std::string&) {
                          return change == "file cut mid-line" || change == "field too many";
                      }};
    EXPECT_EQ(Sweep(rows, ALL_SLIPS), "");
}
