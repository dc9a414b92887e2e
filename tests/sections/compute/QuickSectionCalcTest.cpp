// The centre height of a quick section: the highest end at the centre, else the
// end nearest it; no points give no height.

#include "sections/QuickSectionCalc.h"

#include "sections/QdnSection.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

TEST(QdnCentreHeight, HighestEndAtTheCentreElseTheNearest)
{
    static stQdnSection r;
    const auto set = [](std::initializer_list<std::pair<double, double>> right,
                        std::initializer_list<std::pair<double, double>> left) {
        int32_t k = 0;
        for (auto [d, h] : right) {
            ++k;
            r.right.distance[k] = d;
            r.right.height[k] = h;
        }
        k = 0;
        for (auto [d, h] : left) {
            ++k;
            r.left.distance[k] = d;
            r.left.height[k] = h;
        }
        r.right.count = k;
        r.left.count = -k;
    };
    set({{-5, 10.0}, {0.0005, 10.5}}, {{0.0, 10.2}, {5, 11.0}});
    EXPECT_DOUBLE_EQ(QdnCentreHeight(r), 10.5);
    set({{2, 7.0}, {3, 8.0}}, {{3, 8.5}, {4, 9.0}});   // the centre outside the TIN
    EXPECT_DOUBLE_EQ(QdnCentreHeight(r), 7.0);
    set({}, {});
    EXPECT_DOUBLE_EQ(QdnCentreHeight(r), QDN_NO_HEIGHT);
}
