// The tree view through CTreeCtrl: insertion order, walking, the caret with its
// notifications (the program's and the user's, refused or not), deletion that
// tells every item going, data values and check boxes. Driven through the input
// entry points; no widgets.

#include "platform/afx/Afx.h"
#include "platform/afx/AfxTreeCtrl.h"
#include "platform/testkit/TreeDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The parent's procedure never compares this id, since the tree is the only control these tests
// put in the window.
constexpr UINT TREE_ID = 2444;

// The parent: logs the tree's notifications as "code item-text(s)" and may
// refuse a change of the caret or an opening.
struct TreeParent {
    // Static because a window procedure has no object to reach; the log therefore outlives each
    // test, and SetUp has to empty it.
    static std::vector<std::string> log;
    // Makes Proc answer 1 to the two asking notifications, the caret's and the opening's. The ones
    // sent after the fact ignore it.
    static bool refuse;
    // Asks the tree itself, in the middle of its notification, so a deleted item must still answer
    // while its TVN_DELETEITEM is being sent. No item gives "-", and a text is cut to what fits in
    // 64 bytes with its terminator.
    static std::string Text(HWND tree, HTREEITEM item)
    {
        if (!item) return "-";
        char buf[64] = {};
        TVITEM info{};
        info.mask = TVIF_TEXT;
        info.hItem = item;
        info.pszText = buf;
        info.cchTextMax = sizeof(buf);
        SendMessage(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&info));
        return buf;
    }
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg != WM_NOTIFY) return DefWindowProc(hwnd, msg, wParam, lParam);
        // This test has to come before the cast below: a click carries no item fields, and reading
        // them would run past the end of the structure.
        if (reinterpret_cast<const NMHDR*>(lParam)->code == NM_CLICK) {   // a bare NMHDR
            log.push_back("click");
            return 0;
        }
        const auto* nm = reinterpret_cast<const NMTREEVIEW*>(lParam);
        const HWND tree = nm->hdr.hwndFrom;
        // Old item, new item and cause. The first choice made by the program reads "->child 0": no
        // old item, then the mark ">", the new item and action 0.
        const std::string move = Text(tree, nm->itemOld.hItem) + ">" + Text(tree, nm->itemNew.hItem) + " " +
                                 std::to_string(nm->action);
        switch (nm->hdr.code) {
        case TVN_SELCHANGING: log.push_back("changing " + move); return refuse ? 1 : 0;
        case TVN_SELCHANGED: log.push_back("changed " + move); break;
        case TVN_ITEMEXPANDING: log.push_back("opening " + Text(tree, nm->itemNew.hItem)); return refuse ? 1 : 0;
        case TVN_ITEMEXPANDED: log.push_back("opened " + Text(tree, nm->itemNew.hItem)); break;
        // A deletion describes its item in itemOld, not itemNew. The data value is logged too, so
        // an item inserted with 2 gives "delete a1 2".
        case TVN_DELETEITEM:
            log.push_back("delete " + Text(tree, nm->itemOld.hItem) + " " + std::to_string(nm->itemOld.lParam));
            break;
        default: break;
        }
        return 0;
    }
};
std::vector<std::string> TreeParent::log;
bool TreeParent::refuse = false;

class TreeViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASS wc{};
        // A window class lasts for the whole process while the fixture is rebuilt for each test,
        // so only the first SetUp registers it.
        if (!GetClassInfo(nullptr, "TreeParent", &wc)) {
            wc.lpfnWndProc = TreeParent::Proc;
            wc.lpszClassName = "TreeParent";
            RegisterClass(&wc);
        }
        TreeParent::log.clear();
        TreeParent::refuse = false;
        parent = CreateWindowEx(0, "TreeParent", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 300, nullptr,
                                nullptr, nullptr, nullptr);
    }
    // The tree goes with its parent. This runs before the members are destroyed, so the CTreeCtrl
    // object and the headless host still exist while the windows close.
    void TearDown() override { DestroyWindow(parent); }
    // A failed assertion here leaves only Make, not the test that called it. The extra style has
    // to be given at creation, as the check box test does.
    void Make(DWORD style = 0)
    {
        ASSERT_TRUE(tree.Create(WS_VISIBLE | TVS_HASBUTTONS | style, CRect(0, 0, 200, 200), CWnd::FromHandle(parent),
                                TREE_ID));
    }
    // One line for each item, two spaces deeper for each level. Children of closed items are
    // included, unlike in the walk over visible items.
    std::string Shown() const { return TreeText(tree.m_hWnd); }

    HeadlessUi ui;
    HWND parent = nullptr;
    CTreeCtrl tree;
};

} // namespace

TEST_F(TreeViewTest, ItemsGoWhereTheyAreInsertedAndAreWalkedInOrder)
{
    Make();
    // The top level grows as b, then a b, then a b c, and last a a2 b c. Without a position an
    // item goes to the end.
    HTREEITEM b = tree.InsertItem("b");
    HTREEITEM a = tree.InsertItem("a", TVI_ROOT, TVI_FIRST);
    tree.InsertItem("c");
    tree.InsertItem("a2", TVI_ROOT, a);   // after a sibling
    // Sorted insertion places each new name among the children already there: y, then x y, then x
    // y z.
    for (const char* name : {"y", "x", "z"}) tree.InsertItem(name, b, TVI_SORT);
    EXPECT_EQ(Shown(), "a\na2\nb\n  x\n  y\n  z\nc\n");
    // Four items at the top and three under b; closed branches count as well.
    EXPECT_EQ(tree.GetCount(), 7u);
    EXPECT_EQ(tree.GetParentItem(tree.GetChildItem(b)), b);
    EXPECT_EQ(tree.GetParentItem(b), nullptr);
    // Both calls have to arrive at a2, which stands between a and b, so the sibling links agree in
    // both directions.
    EXPECT_EQ(tree.GetPrevSiblingItem(b), tree.GetNextSiblingItem(a));
    EXPECT_EQ(tree.InsertItem("orphan", reinterpret_cast<HTREEITEM>(999)), nullptr);

    // Only the children of opened items are shown.
    std::vector<std::string> visible;
    for (HTREEITEM i = tree.GetRootItem(); i; i = tree.GetNextVisibleItem(i)) visible.push_back(tree.GetItemText(i).GetString());
    EXPECT_EQ(visible, (std::vector<std::string>{"a", "a2", "b", "c"}));
    tree.Expand(b, TVE_EXPAND);
    visible.clear();
    for (HTREEITEM i = tree.GetRootItem(); i; i = tree.GetNextVisibleItem(i)) visible.push_back(tree.GetItemText(i).GetString());
    EXPECT_EQ(visible, (std::vector<std::string>{"a", "a2", "b", "x", "y", "z", "c"}));
    EXPECT_TRUE(TreeParent::log.empty());   // the program's opening tells nothing
}

TEST_F(TreeViewTest, TheCaretMovesWithNotificationsAndARefusalKeepsIt)
{
    Make();
    HTREEITEM root = tree.InsertItem("root");
    HTREEITEM child = tree.InsertItem("child", root);
    HTREEITEM other = tree.InsertItem("other");

    // The program's choice of a hidden child opens its parent.
    EXPECT_TRUE(tree.SelectItem(child));
    EXPECT_TRUE(tree.GetItemState(root, TVIS_EXPANDED));
    EXPECT_TRUE(tree.GetItemState(child, TVIS_SELECTED));
    // The index counts top-level items: 1 is "other", although the child of the opened root is
    // displayed before it.
    SelectTreeItem(ui, tree.m_hWnd, 1);
    EXPECT_EQ(SelectedTreeText(tree.m_hWnd), "other");
    EXPECT_FALSE(tree.GetItemState(child, TVIS_SELECTED));
    // Action 0 marks the program's choice and 1 the user's. The opening of root that came with the
    // first choice leaves no entry.
    EXPECT_EQ(TreeParent::log, (std::vector<std::string>{"changing ->child 0", "changed ->child 0",
                                                         "changing child>other 1", "changed child>other 1"}));

    TreeParent::log.clear();
    TreeParent::refuse = true;
    SelectTreeItem(ui, tree.m_hWnd, 0);
    // A refusal holds for the program too, and SelectItem reports it by returning FALSE.
    EXPECT_FALSE(tree.SelectItem(root));
    EXPECT_EQ(tree.GetSelectedItem(), other);
    // A disabled tree takes no choice of the user at all.
    TreeParent::refuse = false;
    tree.EnableWindow(FALSE);
    SelectTreeItem(ui, tree.m_hWnd, 0);
    EXPECT_EQ(tree.GetSelectedItem(), other);
    // Two refused attempts leave one question each and no "changed". The attempt on the disabled
    // tree leaves nothing, not even a question.
    EXPECT_EQ(TreeParent::log, (std::vector<std::string>{"changing other>root 1", "changing other>root 0"}));

    // The user's opening is asked and told; a refusal keeps the item closed.
    tree.EnableWindow(TRUE);
    TreeParent::log.clear();
    // Root is still open from the choice of its child, so it is closed first. The program's
    // closing adds nothing to the log.
    tree.Expand(root, TVE_COLLAPSE);
    TreeParent::refuse = true;
    UserInputTreeExpand(tree.m_hWnd, root, true);
    EXPECT_FALSE(tree.GetItemState(root, TVIS_EXPANDED));
    TreeParent::refuse = false;
    UserInputTreeExpand(tree.m_hWnd, root, true);
    EXPECT_TRUE(tree.GetItemState(root, TVIS_EXPANDED));
    // The first "opening root" was refused and has no "opened" after it; the second was allowed
    // and is followed by one.
    EXPECT_EQ(TreeParent::log, (std::vector<std::string>{"opening root", "opening root", "opened root"}));
}

TEST_F(TreeViewTest, DeletingTellsEveryItemGoingAndForgetsItsHandles)
{
    Make();
    // The value before the parent is the item's data, here 1, 2 and 3, so the log can tell the
    // items apart by more than their text.
    HTREEITEM a = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "a", 0, 0, 0, 0, 1, TVI_ROOT, TVI_LAST);
    HTREEITEM a1 = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "a1", 0, 0, 0, 0, 2, a, TVI_LAST);
    tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "b", 0, 0, 0, 0, 3, TVI_ROOT, TVI_LAST);
    // Puts the caret inside the branch about to go. The log is cleared afterwards so that it holds
    // only what the deletion sends.
    tree.SelectItem(a1);
    TreeParent::log.clear();

    EXPECT_TRUE(tree.DeleteItem(a));
    EXPECT_EQ(TreeParent::log, (std::vector<std::string>{"delete a1 2", "delete a 1"}));   // children first
    // The caret ends on no item rather than moving to b, and the log above shows no caret
    // notification for it.
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(Shown(), "b\n");
    // The child went with its parent, so its handle is now stale: the calls answer FALSE, zero and
    // an empty text.
    EXPECT_FALSE(tree.DeleteItem(a1));
    EXPECT_EQ(tree.GetItemData(a1), 0u);
    EXPECT_EQ(tree.GetItemText(a1), "");
    // New items never take an old handle.
    EXPECT_NE(tree.InsertItem("c"), a);

    TreeParent::log.clear();
    EXPECT_TRUE(tree.DeleteAllItems());
    // Items of the same level go in their order. The 0 is the data of c, which was inserted
    // without a value.
    EXPECT_EQ(TreeParent::log, (std::vector<std::string>{"delete b 3", "delete c 0"}));
    EXPECT_EQ(tree.GetCount(), 0u);
    EXPECT_EQ(tree.GetRootItem(), nullptr);
}

TEST_F(TreeViewTest, DataTextsAndCheckBoxes)
{
    Make(TVS_CHECKBOXES);
    HTREEITEM item = tree.InsertItem("点データ");
    EXPECT_TRUE(tree.SetItemData(item, 5));
    EXPECT_EQ(tree.GetItemData(item), 5u);
    const std::string longName(700, 'n');   // longer than the first buffer
    EXPECT_TRUE(tree.SetItemText(item, longName.c_str()));
    EXPECT_EQ(std::string(tree.GetItemText(item).GetString()), longName);

    EXPECT_FALSE(tree.GetCheck(item));   // every item has a clear box
    EXPECT_TRUE(tree.SetCheck(item));
    EXPECT_TRUE(tree.GetCheck(item));
    UserInputTreeCheck(tree.m_hWnd, item, false);
    EXPECT_FALSE(tree.GetCheck(item));
    // The single entry comes from the user's change of the box; SetCheck by the program sent no
    // click.
    EXPECT_EQ(TreeParent::log, std::vector<std::string>{"click"});
    // The selected bit follows the caret only.
    EXPECT_TRUE(tree.SetItemState(item, TVIS_SELECTED, TVIS_SELECTED));
    // The call above reports success and still selects nothing: the caret has to be moved with
    // SelectItem.
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    EXPECT_FALSE(tree.GetItemState(item, TVIS_SELECTED));
}
