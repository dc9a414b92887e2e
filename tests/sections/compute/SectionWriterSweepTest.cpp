// The two-point section's cross-section and longitudinal files given awkward
// sections (ground a hair below zero, a section longer than the offset columns
// hold) and read back with the section reader: every number comes back as the
// section holds it to three decimals, or the write refuses. No text holds a
// negative zero.

#include "sections/TwoPointSection.h"

#include "alignment/SectionText.h"
#include "contour/ContourState.h"
#include "sections/QdnSection.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"
#include "tests/sections/SectionTestTin.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WriterSweep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace writer_sweep;

struct Site {
    const char* what;
    double side;          // of the square TIN
    double height;        // of its level ground
};

} // namespace

TEST(SectionWriterSweep, TwoPointSectionFiles)
{
    const Site sites[] = {
        {"ground a hair below zero", 100.0, -0.0004},
        {"a section longer than its offset columns", 4e6, 1.0 / 3},
        {"ground beyond the height columns", 100.0, -123456789.0},
    };
    TestTempDir dir;
    for (const Site& s : sites) {
        SCOPED_TRACE(s.what);
        LoadTestTin(SquareTin(s.side, [&](double, double) { return s.height; }));
        g_TriValid = 1;
        g_ContourValid = 0;
        g_LineEnds[0] = stLineEnd{s.side / 10, s.side / 5, 0, 0, 0};
        g_LineEnds[1] = stLineEnd{s.side * 0.9, s.side * 0.6, 0, 0, 0};
        g_QdnClickCount = 2;
        ASSERT_EQ(CalcTwoPointSection(TWO_POINT_BY_TIN, "P1", "P2"), TWO_POINT_SECTION_DONE);
        std::vector<double> offsets, heights;
        {
            COdnBlockLock lock(g_OdnBlockMem);
            const stOdnStation* st = GetOdnRecord(lock.Block(), 1);
            ASSERT_NE(st, nullptr);
            for (int32_t r = 1; r <= st->rightCount; ++r) {
                const stOdnPoint* p = OdnRow(st, r);
                if (p->rightOffset < 0.001) continue;
                offsets.push_back(p->rightOffset);
                heights.push_back(p->rightHeight);
            }
        }
        ASSERT_FALSE(offsets.empty());
        for (int format : {TWO_POINT_FILE_CROSS, TWO_POINT_FILE_LONGITUDINAL}) {
            SCOPED_TRACE(format);
            const std::string path = dir.File(format == TWO_POINT_FILE_CROSS ? "two.ODN" : "two.JDN");
            std::string why;
            if (WriteTwoPointSectionFile(path.c_str(), format, &why) != 0) {
                EXPECT_NE(why.find("件目"), std::string::npos) << "a refusal names no point: " << why;
                continue;
            }
            const std::string text = ReadFileBytes(path);
            EXPECT_EQ(BadNumberText(text), "") << text;
            if (format != TWO_POINT_FILE_CROSS) continue;
            std::vector<stOdnSectionIn> read;
            stFileCheck check;
            ASSERT_TRUE(ParseOdnText(text, &read, &check)) << text;
            ASSERT_EQ(read.size(), 1u);
            ASSERT_EQ(read[0].right.size(), offsets.size()) << text;
            for (size_t k = 0; k < offsets.size(); ++k) {
                ExpectHeld(read[0].right[k].offset, offsets[k], 3, "offset");
                ExpectHeld(read[0].right[k].height, heights[k], 3, "height");
            }
        }
        ClearOdnBlocks();
        g_OdnCount = 0;
    }
}
