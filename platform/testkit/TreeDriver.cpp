/*
 * Reads and drives a tree view through window messages, walking it from the root item along
 * next-sibling and first-child links. Item texts arrive as CP932 and leave as UTF-8. A selection
 * first resolves its zero-based indexes to an item handle, then goes through the simulated user
 * input and a pump.
 */
#include "TreeDriver.h"

#include "platform/text/Cp932.h"

#include <gtest/gtest.h>

namespace {

HTREEITEM Next(HWND tree, UINT code, HTREEITEM item)
{
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}

std::string ItemText(HWND tree, HTREEITEM item)
{
    char buf[4096] = {};
    TVITEM info{};
    info.mask = TVIF_TEXT;
    info.hItem = item;
    info.pszText = buf;
    info.cchTextMax = static_cast<int>(sizeof(buf));
    SendMessage(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&info));
    return Cp932ToUtf8(buf);
}

// Siblings are looped over and children recursed into, so a parent's line comes before its
// subtree. A leaf's null first child ends the recursion.
void Lines(HWND tree, HTREEITEM first, int depth, std::string& out)
{
    for (HTREEITEM item = first; item; item = Next(tree, TVGN_NEXT, item)) {
        out += std::string(static_cast<size_t>(depth) * 2, ' ') + ItemText(tree, item) + "\n";
        Lines(tree, Next(tree, TVGN_CHILD, item), depth + 1, out);
    }
}

} // namespace

std::string TreeText(HWND tree)
{
    std::string out;
    if (tree) Lines(tree, Next(tree, TVGN_ROOT, nullptr), 0, out);
    return out;
}

void SelectTreeItem(HeadlessUi& ui, HWND tree, int root, int child)
{
    HTREEITEM item = tree ? Next(tree, TVGN_ROOT, nullptr) : nullptr;
    for (int i = 0; item && i < root; ++i) item = Next(tree, TVGN_NEXT, item);
    // Root 1 with child 0 takes one sibling step, then the first child.
    if (item && child >= 0) {
        item = Next(tree, TVGN_CHILD, item);
        for (int i = 0; item && i < child; ++i) item = Next(tree, TVGN_NEXT, item);
    }
    if (!item) {
        ADD_FAILURE() << "the tree has no item " << root << "/" << child;
        return;
    }
    UserInputTreeSelect(tree, item);
    ui.Pump();
}

std::string SelectedTreeText(HWND tree)
{
    HTREEITEM item = tree ? Next(tree, TVGN_CARET, nullptr) : nullptr;
    return item ? ItemText(tree, item) : std::string();
}
