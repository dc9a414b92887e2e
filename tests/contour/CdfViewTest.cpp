// The display file on the main view: the projection's look-at values written in
// 3D, and the ones a file asks for left waiting in the view's request for the
// next 3D set-up (the request cleared by any read, also of a missing file).

#include "contour/CdfFile.h"

#include "app/StartValues.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"
#include "resources/ProgramResources.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

TEST(CdfView, LookAtValuesGoFromTheProjectionToTheViewRequest)
{
    RegisterStringTable();
    TestTempDir dir;
    const std::string path = dir.File("view.CDF");
    g_View3D = 1;
    g_SideView = 1;
    g_ViewProj.targetZ = 42.25;
    g_SideViewOffset = -3.5;
    ASSERT_EQ(WriteCdfFile(path.c_str()), 0);
    EXPECT_NE(FormatCdfText().find("v019,42.250000\r\nv020,-3.500000\r\n"), std::string::npos);

    g_ViewRequestPending = 0;
    g_RequestedTargetZ = g_RequestedSideViewOffset = 0.0;
    uint32_t mask = 0;
    ASSERT_EQ(ReadCdfFile(path.c_str(), CDF_READ_ALL, &mask), 1);
    EXPECT_NE(mask & CDF_MASK_SIDE_VIEW, 0u);
    EXPECT_EQ(g_ViewRequestPending, 1);
    EXPECT_DOUBLE_EQ(g_RequestedTargetZ, 42.25);
    EXPECT_DOUBLE_EQ(g_RequestedSideViewOffset, -3.5);

    EXPECT_EQ(ReadCdfFile(dir.File("none.CDF").c_str(), CDF_READ_ALL), 0);
    EXPECT_EQ(g_ViewRequestPending, 0);
    EXPECT_DOUBLE_EQ(g_RequestedTargetZ, 42.25);
    g_View3D = g_SideView = 0;
}
