#pragma once
// What the mesh tests with windows add to the window-free ones: the program's
// frame with a scripted user, and the messages it was shown.

#include "platform/testkit/HeadlessUi.h"
#include "tests/mesh/MeshComputeSupport.h"
#include "tests/support/TestFrame.h"

#include <string>
#include <vector>

// The document's program frame and a scripted user over the window-free mesh
// fixture; no hand-off run before or after each test.
class MeshDocTest : public MeshComputeTest {
protected:
    void SetUp() override;
    void TearDown() override;
    std::vector<std::string> BoxTexts() const;

    HeadlessUi ui;
    CTestFrame testFrame{ui};
};
