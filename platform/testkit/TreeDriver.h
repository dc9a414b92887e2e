#pragma once
// Tree views in headless tests: what a tree shows and the user's choice of an item.

#include "platform/testkit/HeadlessUi.h"
#include "platform/user/TreeView.h"

#include <string>

// Every item of the tree as one line in tree order, indented two blanks per
// level, UTF-8 ("" for an empty tree or no window).
std::string TreeText(HWND tree);
// The user's choice of child `child` of top-level item `root` (child -1: the
// top-level item itself), then a pump; a test failure when there is no such item.
void SelectTreeItem(HeadlessUi& ui, HWND tree, int root, int child = -1);
// The selected item's text (UTF-8), "" for none.
std::string SelectedTreeText(HWND tree);
