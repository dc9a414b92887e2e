// The tree view of TreeView.h: the items, their order and states live here;
// the peer shows them and reports the user's choices back.
//
// Rules:
// 1. An item handle is never reused within one control, so a handle kept past
//    a deletion finds nothing instead of another item.
// 2. Any notification may destroy the control or change its items, so the
//    state is looked up again after every message sent to the parent.

#include "platform/user/TreeView.h"
#include "platform/user/WindowImpl.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Keeps a tree of items for each tree-view window in one process-wide map and answers the TVM_
// messages and the user's actions from it. The window procedure creates a tree's state at
// WM_CREATE and erases it at WM_NCDESTROY; in between, helpers find it by window handle. Program
// messages and the UserInputTree* calls meet in Select and Expand, which change the state and then
// signal the peer to pull it. Node links are handles rather than pointers, so a link to a deleted
// item fails a lookup instead of dangling.
struct Node {
    std::string text;
    LPARAM param = 0;
    // TVIS_ bits; the state image index sits in the same word, under TVIS_STATEIMAGEMASK.
    UINT state = 0;
    int image = 0;
    int selectedImage = 0;
    HTREEITEM parent = nullptr;   // null: top level
    // In sibling order, which TVGN_NEXT and TVGN_PREVIOUS walk.
    std::vector<HTREEITEM> children;
};

// An item is held twice: as a key in nodes and as an entry in its parent's children or in roots.
// Insert and Delete keep both in step.
struct TreeState {
    std::unordered_map<HTREEITEM, Node> nodes;
    std::vector<HTREEITEM> roots;
    // Value of the next handle. It starts at 1 so that no item gets the null handle, and it only
    // grows. Each control counts for itself, so two trees can hold equal handles.
    uintptr_t next = 1;
    HTREEITEM caret = nullptr;
};

std::map<HWND, TreeState>& States()
{
    // Allocated once and not deleted, so the map outlasts static destruction. Map entries stay put
    // when other trees come and go, so a TreeState pointer holds until its own tree is erased.
    static auto* m = new std::map<HWND, TreeState>;
    return *m;
}

TreeState* StateOf(HWND tree)
{
    auto it = States().find(tree);
    return it == States().end() ? nullptr : &it->second;
}

// The pointer survives insertions of other items, as unordered_map does not move its elements, but
// not the removal of this one. Look it up again after any Notify.
Node* NodeOf(HWND tree, HTREEITEM item)
{
    TreeState* s = StateOf(tree);
    if (!s) return nullptr;
    auto it = s->nodes.find(item);
    return it == s->nodes.end() ? nullptr : &it->second;
}

bool IsTop(HTREEITEM item) { return item == nullptr || item == TVI_ROOT; }

// A non-null parent must exist already: operator[] would otherwise create an empty node for it.
std::vector<HTREEITEM>& Siblings(TreeState& s, HTREEITEM parent)
{
    return parent ? s.nodes[parent].children : s.roots;
}

LRESULT Notify(HWND tree, UINT code, NMHDR* hdr)
{
    hdr->hwndFrom = tree;
    hdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(tree));
    hdr->code = code;
    HWND parent = GetParent(tree);
    // Without a parent window the answer is 0, which the asking notifications take as consent.
    return parent ? SendMessage(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr)) : 0;
}

void Describe(HWND tree, HTREEITEM item, TVITEM& out)
{
    out.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    out.hItem = item;
    // For a null or vanished item only mask and handle are written; state and lParam keep what out
    // held, zero in a fresh NMTREEVIEW.
    if (const Node* n = item ? NodeOf(tree, item) : nullptr) {
        out.state = n->state;
        out.lParam = n->param;
    }
}

HTREEITEM Insert(HWND tree, const TVINSERTSTRUCT& is)
{
    TreeState* s = StateOf(tree);
    if (!s) return nullptr;
    // Both spellings of the top level become null here, the form that Node::parent and Siblings
    // use.
    const HTREEITEM parent = IsTop(is.hParent) ? nullptr : is.hParent;
    if (parent && !s->nodes.count(parent)) return nullptr;
    Node node;
    node.parent = parent;
    const TVITEM& it = is.item;
    if ((it.mask & TVIF_TEXT) && it.pszText) node.text = it.pszText;
    if (it.mask & TVIF_PARAM) node.param = it.lParam;
    if (it.mask & TVIF_IMAGE) node.image = it.iImage;
    if (it.mask & TVIF_SELECTEDIMAGE) node.selectedImage = it.iSelectedImage;
    // The selected bit is dropped because it must agree with the caret, which Select alone sets.
    if (it.mask & TVIF_STATE) node.state = it.state & it.stateMask & ~TVIS_SELECTED;
    // An item inserted with a state image of its own keeps it; only index 0 becomes 1, the clear
    // box.
    if ((GetWindowLongPtr(tree, GWL_STYLE) & TVS_CHECKBOXES) && !(node.state & TVIS_STATEIMAGEMASK))
        node.state |= INDEXTOSTATEIMAGEMASK(1);

    std::vector<HTREEITEM>& siblings = Siblings(*s, parent);
    size_t at = siblings.size();
    if (is.hInsertAfter == TVI_FIRST) {
        at = 0;
    } else if (is.hInsertAfter == TVI_SORT) {
        // Steps over texts that are less or equal, so equal texts keep insertion order: "b" into
        // "a", "b", "c" lands at index 2. The scan stops at the first greater text, so the place
        // is a sorted one only if the siblings are sorted already.
        at = 0;
        while (at < siblings.size() && s->nodes[siblings[at]].text <= node.text) ++at;
    } else if (is.hInsertAfter != TVI_LAST && is.hInsertAfter) {
        auto pos = std::find(siblings.begin(), siblings.end(), is.hInsertAfter);
        // With siblings 5, 7, 9 and hInsertAfter 7 the new item goes to index 2. A handle that is
        // not among these siblings leaves at on the end.
        if (pos != siblings.end()) at = static_cast<size_t>(pos - siblings.begin()) + 1;
    }
    const HTREEITEM handle = reinterpret_cast<HTREEITEM>(s->next++);
    siblings.insert(siblings.begin() + static_cast<ptrdiff_t>(at), handle);
    s->nodes.emplace(handle, std::move(node));
    NotifyPeer(tree, static_cast<unsigned>(PeerChange::Items));
    return handle;
}

// Every item of the subtree, children before their parent (the order they go in).
void CollectSubtree(const TreeState& s, HTREEITEM item, std::vector<HTREEITEM>& out)
{
    auto it = s.nodes.find(item);
    if (it == s.nodes.end()) return;
    // Copies handles out, so Delete can walk its list while handlers change the tree.
    for (HTREEITEM child : it->second.children) CollectSubtree(s, child, out);
    out.push_back(item);
}

// Works in two passes over one list: notify for each item, then erase. Null or TVI_ROOT empties
// the tree and succeeds even when there is nothing in it.
BOOL Delete(HWND tree, HTREEITEM item)
{
    TreeState* s = StateOf(tree);
    if (!s) return FALSE;
    std::vector<HTREEITEM> going;
    if (IsTop(item)) {
        for (HTREEITEM root : s->roots) CollectSubtree(*s, root, going);
    } else {
        if (!s->nodes.count(item)) return FALSE;
        CollectSubtree(*s, item, going);
    }
    // Told first, then removed at once: a handler that looks finds the tree whole.
    for (HTREEITEM h : going) {
        NMTREEVIEW nm{};
        Describe(tree, h, nm.itemOld);
        Notify(tree, TVN_DELETEITEM, &nm.hdr);
        // The handler destroyed the control, and the state went with it; nothing is left to erase.
        if (!StateOf(tree)) return TRUE;
    }
    s = StateOf(tree);
    for (HTREEITEM h : going) {
        auto it = s->nodes.find(h);
        // A handler may have deleted this item itself in a nested call.
        if (it == s->nodes.end()) continue;
        // Cleared without a selection notification, but the peer hears of it through the Selection
        // bit below.
        if (s->caret == h) s->caret = nullptr;
        const HTREEITEM parent = it->second.parent;
        s->nodes.erase(it);
        std::vector<HTREEITEM>* siblings = nullptr;
        if (!parent) {
            siblings = &s->roots;
        } else if (auto p = s->nodes.find(parent); p != s->nodes.end()) {
            siblings = &p->second.children;
        }
        if (siblings) siblings->erase(std::remove(siblings->begin(), siblings->end(), h), siblings->end());
    }
    NotifyPeer(tree, PeerChange::Items | PeerChange::Selection);
    return TRUE;
}

HTREEITEM Sibling(const TreeState& s, HTREEITEM item, int step)
{
    auto it = s.nodes.find(item);
    if (it == s.nodes.end()) return nullptr;
    const std::vector<HTREEITEM>& siblings = it->second.parent ? s.nodes.at(it->second.parent).children : s.roots;
    auto pos = std::find(siblings.begin(), siblings.end(), item);
    // Signed arithmetic, so step -1 from index 0 gives -1 and fails the range test instead of
    // wrapping.
    const ptrdiff_t i = (pos - siblings.begin()) + step;
    return i >= 0 && i < static_cast<ptrdiff_t>(siblings.size()) ? siblings[static_cast<size_t>(i)] : nullptr;
}

// Goes down into an open item first, otherwise to the next sibling, otherwise up until an ancestor
// has one. With A open over B and C, and D after A, the order is A, B, C, D: from C the climb
// reaches A, whose next sibling is D. It does not check that the starting item is itself shown.
HTREEITEM NextVisible(const TreeState& s, HTREEITEM item)
{
    auto it = s.nodes.find(item);
    if (it == s.nodes.end()) return nullptr;
    if ((it->second.state & TVIS_EXPANDED) && !it->second.children.empty()) return it->second.children.front();
    for (HTREEITEM at = item; at; at = s.nodes.at(at).parent)
        if (HTREEITEM next = Sibling(s, at, 1)) return next;
    return nullptr;
}

HTREEITEM GetNext(HWND tree, UINT code, HTREEITEM item)
{
    const TreeState* s = StateOf(tree);
    if (!s) return nullptr;
    switch (code) {
    case TVGN_ROOT:
    // No scroll position is kept here, so the first visible item is simply the first root.
    case TVGN_FIRSTVISIBLE: return s->roots.empty() ? nullptr : s->roots.front();
    case TVGN_CARET: return s->caret;
    case TVGN_NEXT: return Sibling(*s, item, 1);
    case TVGN_PREVIOUS: return Sibling(*s, item, -1);
    case TVGN_NEXTVISIBLE: return NextVisible(*s, item);
    case TVGN_PARENT: {
        auto it = s->nodes.find(item);
        return it == s->nodes.end() ? nullptr : it->second.parent;
    }
    case TVGN_CHILD: {
        if (IsTop(item)) return s->roots.empty() ? nullptr : s->roots.front();
        auto it = s->nodes.find(item);
        return it == s->nodes.end() || it->second.children.empty() ? nullptr : it->second.children.front();
    }
    default: return nullptr;
    }
}

// Opens every ancestor of item; true when one changed.
bool OpenAncestors(TreeState& s, HTREEITEM item)
{
    bool changed = false;
    // item must exist, since operator[] would add it. Its own expanded bit is left alone.
    for (HTREEITEM p = s.nodes[item].parent; p; p = s.nodes[p].parent) {
        // Must read the bit before the next line sets it.
        changed = changed || !(s.nodes[p].state & TVIS_EXPANDED);
        s.nodes[p].state |= TVIS_EXPANDED;
    }
    return changed;
}

// Moves the caret to item (null: none), asking and telling the parent.
BOOL Select(HWND tree, HTREEITEM item, UINT action)
{
    TreeState* s = StateOf(tree);
    if (!s || (item && !s->nodes.count(item))) return FALSE;
    // Happens before the parent is asked, so the ancestors stay open even when the change is
    // refused, and also when item already has the caret.
    if (item && OpenAncestors(*s, item)) NotifyPeer(tree, static_cast<unsigned>(PeerChange::Items));
    if (s->caret == item) return TRUE;
    NMTREEVIEW nm{};
    nm.action = action;
    Describe(tree, s->caret, nm.itemOld);
    Describe(tree, item, nm.itemNew);
    if (Notify(tree, TVN_SELCHANGING, &nm.hdr) != 0) return FALSE;
    s = StateOf(tree);
    if (!s || (item && !s->nodes.count(item))) return FALSE;
    // Read again rather than taken from before the message, as the handler may have moved the
    // caret or deleted its item.
    const HTREEITEM old = s->caret;
    // Clear first, then set: if the handler already selected item, old equals item and the bit
    // must end up set.
    if (auto it = s->nodes.find(old); it != s->nodes.end()) it->second.state &= ~TVIS_SELECTED;
    if (item) s->nodes[item].state |= TVIS_SELECTED;
    s->caret = item;
    NotifyPeer(tree, static_cast<unsigned>(PeerChange::Selection));
    // Described afresh so that TVN_SELCHANGED carries the state bits as they are after the move.
    Describe(tree, old, nm.itemOld);
    Describe(tree, item, nm.itemNew);
    Notify(tree, TVN_SELCHANGED, &nm.hdr);
    return TRUE;
}

BOOL Expand(HWND tree, UINT code, HTREEITEM item)
{
    Node* n = NodeOf(tree, item);
    if (!n) return FALSE;
    const UINT before = n->state;
    // The low two bits hold the action: 1 closes, 2 opens, 3 flips. A code with neither bit fails.
    switch (code & 3) {
    case TVE_EXPAND: n->state |= TVIS_EXPANDED; break;
    case TVE_COLLAPSE: n->state &= ~TVIS_EXPANDED; break;
    case TVE_TOGGLE: n->state ^= TVIS_EXPANDED; break;
    default: return FALSE;
    }
    // Asking for the state the item already has succeeds without disturbing the peer.
    if (n->state != before) NotifyPeer(tree, static_cast<unsigned>(PeerChange::Items));
    return TRUE;
}

BOOL GetItem(HWND tree, TVITEM* out)
{
    const Node* n = out ? NodeOf(tree, out->hItem) : nullptr;
    if (!n) return FALSE;
    if ((out->mask & TVIF_TEXT) && out->pszText && out->cchTextMax > 0) {
        // One byte is kept for the terminator: cchTextMax 4 and text "abcdef" give "abc" plus the
        // null.
        const size_t room = static_cast<size_t>(out->cchTextMax) - 1;
        const size_t count = std::min(room, n->text.size());
        std::memcpy(out->pszText, n->text.data(), count);
        out->pszText[count] = '\0';
    }
    if (out->mask & TVIF_PARAM) out->lParam = n->param;
    // A zero stateMask means every bit, so a caller that leaves it unset still gets the whole
    // state.
    if (out->mask & TVIF_STATE) out->state = n->state & (out->stateMask ? out->stateMask : ~0u);
    if (out->mask & TVIF_IMAGE) out->iImage = n->image;
    if (out->mask & TVIF_SELECTEDIMAGE) out->iSelectedImage = n->selectedImage;
    if (out->mask & TVIF_CHILDREN) out->cChildren = n->children.empty() ? 0 : 1;
    return TRUE;
}

BOOL SetItem(HWND tree, const TVITEM* in)
{
    Node* n = in ? NodeOf(tree, in->hItem) : nullptr;
    if (!n) return FALSE;
    if ((in->mask & TVIF_TEXT) && in->pszText) n->text = in->pszText;
    if (in->mask & TVIF_PARAM) n->param = in->lParam;
    if (in->mask & TVIF_IMAGE) n->image = in->iImage;
    if (in->mask & TVIF_SELECTEDIMAGE) n->selectedImage = in->iSelectedImage;
    if (in->mask & TVIF_STATE) {
        // The caret moves through TVM_SELECTITEM only.
        const UINT mask = in->stateMask & ~TVIS_SELECTED;
        // Only masked bits change: state 0x1022 with mask 0xF000 and new value 0x2000 becomes
        // 0x2022.
        n->state = (n->state & ~mask) | (in->state & mask);
    }
    NotifyPeer(tree, static_cast<unsigned>(PeerChange::Items));
    return TRUE;
}

LRESULT CALLBACK TreeViewProc(HWND tree, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE: States()[tree] = TreeState{}; return 0;
    case WM_NCDESTROY:
        // From here StateOf answers null for this window, which is how Delete and Select notice
        // that a handler destroyed the control.
        States().erase(tree);
        return DefWindowProc(tree, msg, wParam, lParam);
    case TVM_INSERTITEMA: {
        const auto* is = reinterpret_cast<const TVINSERTSTRUCT*>(lParam);
        return is ? reinterpret_cast<LRESULT>(Insert(tree, *is)) : 0;
    }
    case TVM_DELETEITEM: return Delete(tree, reinterpret_cast<HTREEITEM>(lParam));
    case TVM_EXPAND: return Expand(tree, static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam));
    case TVM_GETCOUNT: {
        const TreeState* s = StateOf(tree);
        return s ? static_cast<LRESULT>(s->nodes.size()) : 0;
    }
    case TVM_GETNEXTITEM:
        return reinterpret_cast<LRESULT>(GetNext(tree, static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam)));
    case TVM_SELECTITEM:
        if (wParam != TVGN_CARET) return FALSE;
        return Select(tree, reinterpret_cast<HTREEITEM>(lParam), TVC_UNKNOWN);
    case TVM_GETITEMA: return GetItem(tree, reinterpret_cast<TVITEM*>(lParam));
    case TVM_SETITEMA: return SetItem(tree, reinterpret_cast<const TVITEM*>(lParam));
    case TVM_ENSUREVISIBLE: {
        TreeState* s = StateOf(tree);
        const HTREEITEM item = reinterpret_cast<HTREEITEM>(lParam);
        if (!s || !s->nodes.count(item)) return FALSE;
        // Opens the ancestors without moving the caret or notifying the parent.
        if (OpenAncestors(*s, item)) NotifyPeer(tree, static_cast<unsigned>(PeerChange::Items));
        return TRUE;
    }
    case TVM_GETITEMSTATE: {
        const Node* n = NodeOf(tree, reinterpret_cast<HTREEITEM>(wParam));
        return n ? static_cast<LRESULT>(n->state & static_cast<UINT>(lParam)) : 0;
    }
    default: return DefWindowProc(tree, msg, wParam, lParam);
    }
}

// Gate for the UserInputTree* calls. The top-level window counts too, because it is disabled while
// a modal dialog runs over it; messages from the program skip this test.
bool UserMayUse(HWND tree)
{
    return StateOf(tree) && IsWindowEnabled(tree) && IsWindowEnabled(TopLevelOf(tree));
}

} // namespace

void RegisterTreeViewClass()
{
    WNDCLASS wc{};
    // Already registered: a repeated call does nothing.
    if (GetClassInfo(nullptr, WC_TREEVIEW, &wc)) return;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = TreeViewProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = WC_TREEVIEW;
    RegisterClass(&wc);
}

void UserInputTreeSelect(HWND tree, HTREEITEM item)
{
    if (!UserMayUse(tree)) return;
    // The peer may already show the user's choice, so after a refusal it is told to pull the real
    // selection again.
    if (!Select(tree, item, TVC_BYMOUSE)) NotifyPeer(tree, static_cast<unsigned>(PeerChange::Selection));
}

void UserInputTreeExpand(HWND tree, HTREEITEM item, bool expand)
{
    Node* n = UserMayUse(tree) ? NodeOf(tree, item) : nullptr;
    // Nothing is asked or told when the item is already as wanted.
    if (!n || ((n->state & TVIS_EXPANDED) != 0) == expand) return;
    NMTREEVIEW nm{};
    nm.action = expand ? TVE_EXPAND : TVE_COLLAPSE;
    Describe(tree, item, nm.itemNew);
    if (Notify(tree, TVN_ITEMEXPANDING, &nm.hdr) != 0) {
        NotifyPeer(tree, static_cast<unsigned>(PeerChange::Items));   // the peer shows it as it was
        return;
    }
    // Expand looks the item up anew, since the handler may have deleted it; n must not be used
    // after the message.
    if (!Expand(tree, expand ? TVE_EXPAND : TVE_COLLAPSE, item)) return;
    // Refreshed so that TVN_ITEMEXPANDED reports the new expanded bit.
    Describe(tree, item, nm.itemNew);
    Notify(tree, TVN_ITEMEXPANDED, &nm.hdr);
}

void UserInputTreeCheck(HWND tree, HTREEITEM item, bool checked)
{
    Node* n = UserMayUse(tree) && (GetWindowLongPtr(tree, GWL_STYLE) & TVS_CHECKBOXES) ? NodeOf(tree, item) : nullptr;
    if (!n) return;
    // Replaces the image index and keeps the other bits: checking an open item turns 0x1020 into
    // 0x2020.
    n->state = (n->state & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
    NotifyPeer(tree, static_cast<unsigned>(PeerChange::Items));
    // A bare NMHDR names no item, so the handler has to find out for itself which box changed.
    NMHDR hdr{};
    Notify(tree, NM_CLICK, &hdr);
}
