// Drop-down menus of the layer bar's buttons. Each menu's sub-menu 0 is what
// opens under the button.

#include "resources/ProgramResources.h"

#include "platform/res/Resources.h"

#include <utility>
#include <vector>

namespace {

std::vector<MenuItemTemplate> LabelSizeItems()
{
    return {Popup("文字サイズ", {MenuItem("最大", 2462), MenuItem("大", 2463), MenuItem("中", 2464), MenuItem("小", 2465)})};
}

// Point size of the random points, and their colour modes.
const MenuTemplate kPointMenu = {2202,
                                 {Popup("", {MenuItem("1 dot", 2203), MenuItem("2 dot", 2204), MenuItem("3 dot", 2205),
                                             MenuItem("4 dot", 2206), MenuSeparator(),
                                             MenuItem("ランダム点カラー表示", 2360),
                                             MenuItem("ランダム点受光強度表示", 2361),
                                             MenuItem("ランダム点順序補正", 2362)})}};

// Label size.
const MenuTemplate kLabelMenu = {2461, {Popup("", LabelSizeItems())}};

// Label size and the decimals of the elevation labels.
const MenuTemplate kElevationMenu = [] {
    std::vector<MenuItemTemplate> items = LabelSizeItems();
    for (const auto& [text, id] : {std::pair<const char*, UINT>{"0 桁", 2428}, {"1 桁", 2429}, {"2 桁", 2430},
                                   {"3 桁", 2431}})
        items.push_back(MenuItem(text, id));
    return MenuTemplate{2427, {Popup("", std::move(items))}};
}();

} // namespace

void RegisterBarMenus()
{
    for (const MenuTemplate* m : {&kPointMenu, &kLabelMenu, &kElevationMenu}) RegisterMenuTemplate(m);
}
