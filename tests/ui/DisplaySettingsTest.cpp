// The grid interval dialog and its command, and the light window driven by clicks.

#include "app/StartValues.h"
#include "contour/ElevColorParams.h"
#include "platform/testkit/HeadlessUi.h"
#include "resources/ProgramResources.h"
#include "ui/HouganSet.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class DisplaySettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        g_ShowGrid = 0;
        g_GridInterval = 10.0;
    }
    void TearDown() override
    {
        if (g_LightSetDialog) g_LightSetDialog->DestroyWindow();
        g_ShowGrid = 0;
    }
    HeadlessUi ui;
};

} // namespace

TEST_F(DisplaySettingsTest, GridIntervalIsKeptInItsRange)
{
    struct Case {
        const char* typed;
        double interval;
    };
    for (const Case c : {Case{"0", 0.001}, Case{"20000", 10000.0}, Case{"2.5", 2.5}}) {
        SCOPED_TRACE(c.typed);
        g_ShowGrid = 0;
        ui.OnModal(2034, [&](DialogDriver& d) {
            EXPECT_EQ(d.Text(1314), " 10.000");
            d.SetText(1314, c.typed);
            d.Click(IDOK);
        });
        g_GridInterval = 10.0;
        ToggleCoordinateGrid();
        EXPECT_EQ(g_GridInterval, c.interval);
        EXPECT_NE(g_ShowGrid, 0);
    }
}

TEST_F(DisplaySettingsTest, GridCommandHidesAShownGridWithoutTheDialog)
{
    bool opened = false;
    ui.OnModal(2034, [&](DialogDriver& d) {
        opened = true;
        d.PressEscape();
    });
    g_ShowGrid = -1;
    ToggleCoordinateGrid();
    EXPECT_EQ(g_ShowGrid, 0);
    EXPECT_FALSE(opened);
    // Escape leaves the grid hidden.
    ToggleCoordinateGrid();
    EXPECT_TRUE(opened);
    EXPECT_EQ(g_ShowGrid, 0);
}

TEST_F(DisplaySettingsTest, LightClicksSetAzimuthAndElevation)
{
    ToggleLightWindow(nullptr);
    ASSERT_NE(g_LightSetDialog, nullptr);
    DialogDriver d(ui, g_LightSetDialog->GetSafeHwnd());
    RECT picture;
    GetClientRect(d.Item(1538), &picture);
    const int cx = picture.right / 2, cy = picture.bottom / 2;
    const int r = std::min(picture.right, picture.bottom) * 9 / 20;
    struct Case {
        int x, y;
        double azimuth, elevation;
    };
    g_ElevColorParams.LightAzimuth = 123;
    const Case cases[] = {
        {cx, cy - r, 0, 0},           // top of the rim
        {cx, cy, 0, 90},              // the centre keeps the azimuth
        {cx + r / 2, cy, 90, 45},     // halfway to the right
        {cx - r, cy, 270, 0},         // left rim
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        d.MouseClick(1538, c.x, c.y);
        EXPECT_EQ(g_ElevColorParams.LightAzimuth, c.azimuth);
        EXPECT_EQ(g_ElevColorParams.LightAltitude, c.elevation);
    }
    ToggleLightWindow(nullptr);
    EXPECT_EQ(g_LightSetDialog, nullptr);
}
