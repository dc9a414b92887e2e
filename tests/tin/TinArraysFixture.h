#pragma once
// The document's arrays for the tests of the TIN computations, without windows:
// fresh arrays and TIN state for each test, TINs made by CalcTin and the rings a
// tool would pick on them, the two-triangle TIN of the list tests; the messages
// the computations report, read without windows.

#include "app/DataStore.h"
#include "tests/support/ReportRecorder.h"
#include "tests/support/TestSupport.h"
#include "tests/tin/TinTestData.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

using TriangleSetT = std::set<std::array<int32_t, 3>>;

class TinArraysTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Empty arrays with room for 10000 points and 40000 lines.
    static void ResetArrays();
    // No edit or TIN run going, no TIN, no selection, 1 mm duplicates.
    static void ResetTinState();
    // Loads ring and sites and makes their TIN without messages.
    void MakeTin(const std::vector<Site>& ring, const std::vector<Site>& sites);
};

// While one lives, CalcTin runs as a hand-off runs it: no message, every
// question takes its first answer. For the programs without windows, which
// install no side of the run of their own.
class SilentTinRuns {
public:
    SilentTinRuns();
    ~SilentTinRuns();
    SilentTinRuns(const SilentTinRuns&) = delete;
    SilentTinRuns& operator=(const SilentTinRuns&) = delete;
};

// The same with the messages the computations report kept.
class TinReportedTest : public TinArraysTest {
protected:
    // Texts of the messages reported so far (UTF-8).
    std::vector<std::string> BoxTexts() const;

    ReportRecorder reports;
};

// The document's two-triangle TIN of the area and volume list tests: (1, 2, 3)
// and (2, 4, 3), each of plan area 50, on points with long and Japanese names;
// a temporary folder for the lists; resources loaded for the reports' texts.
class TinListFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TestTempDir dir;
};

// No point carries the merge's work bits, and every point a line uses has TIN
// work mark 0: "" or what is left.
std::string WorkMarksLeft();

// X, Y and Z of every point exactly as in `before` (points 1..before.size()).
bool SameCoordinates(const std::vector<stRndPoint>& before);

// The boundary of the union of the document's triangles whose centroid passes
// `inside`: a closed point-number ring (count, points, first point again), or
// empty when that union is not bounded by one simple ring.
std::vector<int32_t> RegionRing(const std::function<bool(double x, double y)>& inside);
// Puts a ring into g_PickList.
void SetPickList(const std::vector<int32_t>& ring);
// Whether the plan point lies strictly inside the ring (count, points, closing).
bool InsideRing(const std::vector<int32_t>& ring, double x, double y);
// The document's triangles whose centroid lies outside the ring, or inside it.
TriangleSetT TrianglesBy(const std::vector<int32_t>& ring, bool inside);
// The triangles owned by a line (owner flags): each as sorted point numbers;
// *owners gets the number of owning lines.
TriangleSetT OwnedTriangles(int32_t* owners);
