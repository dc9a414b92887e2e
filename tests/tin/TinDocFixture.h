#pragma once
// The document with a main frame and a main view for the tests of the TIN
// commands, merges, holes and checks; a scripted user; TINs made by CalcTin and
// the rings a tool would pick on them.

#include "app/DataStore.h"
#include "app/TerravaView.h"
#include "frame/MainFrm.h"
#include "platform/testkit/HeadlessUi.h"
#include "tests/tin/TinTestData.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

using TriangleSetT = std::set<std::array<int32_t, 3>>;

class TinDocTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads ring and sites and makes their TIN without messages.
    void MakeTin(const std::vector<Site>& ring, const std::vector<Site>& sites);
    // Texts of the message boxes shown so far (UTF-8).
    std::vector<std::string> BoxTexts() const;
    std::string StatusText();
    void OpenProgressWindow();

    HeadlessUi ui;
    CWinApp app{"Terrava"};
    CMainFrame* frame = nullptr;
    CTerravaView* view = nullptr;
};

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
