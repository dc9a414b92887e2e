#pragma once
// The earthwork list's section files as the tests write them: ".ODN" texts of
// ground or plan sections, ".RSN" station files along a straight route, the
// plan store's right lines read back, and a fixture with fresh stores and a
// scratch folder.

#include "alignment/RouteText.h"
#include "sections/EarthworkFiles.h"
#include "sections/EarthworkStore.h"
#include "sections/SectionRecords.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace earthwork_files {

using Line = std::vector<stOffsetHeight>;

struct Pt {
    double offset, height;
    const char* name = "";
};
struct Sec {
    const char* name;
    double chainage, ground, plan;
    int kind;
    std::vector<Pt> points;   // in file order; the sign of the offset gives the side
};

inline std::string Odn(const std::vector<Sec>& sections)
{
    std::string t;
    for (int i = 0; i < 5; ++i) t += "********************\r\n";
    char buf[256];
    int n = 0;
    for (const Sec& s : sections) {
        std::snprintf(buf, sizeof buf, "%3d%-12.12s%12.3f%12.3f%12.3f%3d\r\n", ++n, s.name, s.chainage, s.ground,
                      s.plan, s.kind);
        t += buf;
        for (const Pt& p : s.points) {
            std::snprintf(buf, sizeof buf, "%10.3f%10.3f", p.offset, p.height);
            t += buf;
            if (*p.name) t += std::string(" ") + p.name;
            t += "\r\n";
        }
        t += "E\r\n";
    }
    return t;
}

// Stations at the chainages, centre (x0 + chainage, y0), ends 10 m either side.
inline std::string Rsn(const std::vector<double>& chainages, double x0 = 1000.0, double y0 = 2000.0)
{
    std::vector<stRsnStation> st(chainages.size() + 1);
    for (size_t k = 0; k < chainages.size(); ++k) {
        stRsnStation& s = st[k + 1];
        s.kind = 2;
        s.number = static_cast<int32_t>(k + 1);
        std::snprintf(s.name, sizeof s.name, "NO.%zu", k);
        s.chainage = chainages[k];
        s.x = x0 + chainages[k];
        s.y = y0;
        s.leftX = s.x, s.leftY = y0 - 10;
        s.rightX = s.x, s.rightY = y0 + 10;
    }
    CRouteText out;
    FormatRsnText(st.data(), static_cast<int32_t>(chainages.size()), &out);
    return out.text;
}

inline Line RightLine(int32_t j)
{
    const stOdnSftStation* p = GetDoryoDesignRecord(j);
    Line l;
    for (int32_t r = 1; p && r <= p->rightCount; ++r)
        l.push_back({OdnSftRow(const_cast<stOdnSftStation*>(p), r)->rightOffset,
                     OdnSftRow(const_cast<stOdnSftStation*>(p), r)->rightHeight});
    return l;
}

class EarthworkFilesFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ResetDoryoSectionData()); }
    void TearDown() override { ResetDoryoSectionData(); }

    void Write(const std::string& name, const std::string& text) { ASSERT_TRUE(WriteFileBytes(dir.File(name), text)); }
    std::string Path(const char* name) const { return dir.File(name); }

    // Flat ground at 10 m, 10 m either side, at the chainages.
    std::vector<Sec> FlatGround(const std::vector<double>& chainages) const
    {
        std::vector<Sec> g;
        for (double c : chainages) g.push_back({"ST", c, 10, 0, 0, {{-10, 10}, {10, 10}}});
        return g;
    }

    TestTempDir dir;
};

}   // namespace earthwork_files
