#pragma once
// The TIN tests' document with a main frame and a main view, for the tests that
// drive the TIN commands, dialogs, keys and message boxes with a scripted user.

#include "app/TerravaView.h"
#include "frame/MainFrm.h"
#include "platform/testkit/HeadlessUi.h"
#include "tests/tin/TinArraysFixture.h"

#include <string>
#include <vector>

class TinDocTest : public TinArraysTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Texts of the message boxes shown so far (UTF-8).
    std::vector<std::string> BoxTexts() const;
    std::string StatusText();
    void OpenProgressWindow();

    HeadlessUi ui;
    CWinApp app{"Terrava"};
    CMainFrame* frame = nullptr;
    CTerravaView* view = nullptr;
};
