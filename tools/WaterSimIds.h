#pragma once
// The control numbers of the water-level simulation window: the main
// program's dialog 2120 and the viewer's dialog 285, the same window.

struct stWaterSimIds {
    int dialog;
    int levelBox, holesOnly, seeThrough, level, start, end, swatch, reverse, step, seconds, startEnd, close;
    int levelLabel, startLabel, endLabel, stepLabel, secondsLabel;
};

constexpr stWaterSimIds WATER_SIM_IDS = {2120, 1562, 1160, 1158, 1406, 1430, 1363, 1560, 1075, 1432,
                                         1436, 1793, 1453, 1934, 1935, 1936, 1937, 1938};
constexpr stWaterSimIds VIEWER_WATER_SIM_IDS = {285,  1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009,
                                                1010, 1011, 1012, 1013, 1014, 1015, 1016, 1017};
