/*
 * Wraps the window-free fixture's set-up and tear-down: old messages are cleared first, a
 * g_JdnInfoDlg still open is destroyed before the base tears down, and g_SilentRun ends at 0.
 */
#include "tests/mesh/MeshTestSupport.h"

#include "alignment/JdnInfo.h"
#include "frame/MainFrm.h"
#include "viewer/SilentRun.h"

void MeshDocTest::SetUp()
{
    ui.ClearMessageBoxes();
    MeshComputeTest::SetUp();
    g_SilentRun = 0;
}

void MeshDocTest::TearDown()
{
    if (g_JdnInfoDlg) g_JdnInfoDlg->DestroyWindow();
    MeshComputeTest::TearDown();
    g_SilentRun = 0;
}

std::vector<std::string> MeshDocTest::BoxTexts() const
{
    std::vector<std::string> texts;
    for (const MessageBoxRecord& r : ui.MessageBoxes()) texts.push_back(r.text);
    return texts;
}
