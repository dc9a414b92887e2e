// The sibling section programs: found in their order, each with its message.

#include "platform/testkit/HeadlessUi.h"
#include "platform/user/WinUser.h"
#include "resources/ProgramResources.h"
#include "sections/SectionSiblings.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Registers bare windows under two sibling class names and checks which code and message
// CheckSectionSiblingRunning gives. With none open it returns 0 and shows no box. The windows are
// then removed one at a time, so each answer depends on those still open.
TEST(SectionSiblingsTest, SiblingProgramsAreFoundInOrder)
{
    RegisterTerravaResources();
    HeadlessUi ui;
    EXPECT_EQ(CheckSectionSiblingRunning(), 0);
    EXPECT_TRUE(ui.MessageBoxes().empty());
    std::vector<HWND> windows;
    for (const char* cls : {"KEZ_GUSTEL", "KEZ_PELMO"}) {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = cls;
        RegisterClass(&wc);
        windows.push_back(CreateWindowEx(0, cls, cls, WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                                         nullptr));
    }
    EXPECT_EQ(CheckSectionSiblingRunning(), 1);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"横断テキスト起動中です\n"));
    // KEZ_PELMO was created second yet answered first with 1, so the order of the check decides,
    // not that of creation. Only KEZ_GUSTEL is left now, giving 4.
    DestroyWindow(windows[1]);
    EXPECT_EQ(CheckSectionSiblingRunning(), 4);
    EXPECT_EQ(ui.MessageBoxes().back().text, U8(u8"横断図起動中です\n"));
    DestroyWindow(windows[0]);
}

}   // namespace
