/*
 * Plays the user for a program under test: it sends clicks, keys, drags and typed text to the
 * program's windows, and it answers when the program opens a dialog, message box or pop-up menu.
 * Answers and scripts are registered beforehand, and queued ones are used up front first as the
 * program asks. A request with no answer is usually noted as a problem, and the kit's destructor
 * turns problems into test failures unless the test expects them. Input helpers end in Pump, so
 * posted messages and painting are handled before the script goes on. Timers run on a fake clock
 * that AdvanceClock moves.
 */
#include "HeadlessUi.h"

#include "platform/afx/AfxFrame.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/TextLog.h"
#include "platform/qt/QtPeer.h"
#include "platform/text/Cp932.h"
#include "platform/user/CommCtrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <poll.h>

namespace {

std::string ToUtf8(const std::string& cp932) { return Cp932ToUtf8(cp932); }

std::string WindowTextUtf8(HWND hwnd)
{
    // Room for 4095 bytes and the terminator; a longer text comes back cut.
    char buf[4096];
    GetWindowText(hwnd, buf, sizeof(buf));
    return ToUtf8(buf);
}

// Test paths may be given as UTF-8 (file system names) or CP932; the program
// expects CP932.
std::string ToProgramPath(const std::string& path)
{
    // When the conversion does not hold, the path goes on unchanged, which is how a path already
    // in CP932 gets through.
    bool ok = true;
    std::string cp = Utf8ToCp932(path, &ok);
    return ok ? cp : path;
}

// Walks the menu depth-first, so ids come out in reading order. Both lists are shared by the
// recursion; a sub-menu adds its items but not its own grey state.
void CollectMenuIds(HMENU menu, std::vector<UINT>* ids, std::vector<UINT>* grayed)
{
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            CollectMenuIds(sub, ids, grayed);
            continue;
        }
        const UINT id = GetMenuItemID(menu, i);
        // A separator has id 0, and -1 is the answer for an entry without a command id.
        if (id == 0 || id == static_cast<UINT>(-1)) continue;
        ids->push_back(id);
        if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) grayed->push_back(id);
    }
}

// True when the user sees the window: it and its parents are shown and the
// middle of its top band (a combo box's closed part, a button's face) lies
// inside the client area of every parent (a window cut off by a smaller
// dialog is not there for the user).
bool ShownToUser(HWND hwnd)
{
    constexpr LONG TOP_BAND = 20;   // pixels: the closed part of a combo box
    if (!IsWindowVisible(hwnd)) return false;
    RECT r;
    GetWindowRect(hwnd, &r);
    // A combo box may report a height that includes its list. With top 100 and height 200 the
    // point is at y = 110, on the closed part, not at 200 in the list; a button 14 high gives top
    // + 7.
    const POINT centre{(r.left + r.right) / 2, r.top + std::min(r.bottom - r.top, TOP_BAND) / 2};
    // Climbs one level a round, hwnd being the child and p its parent. The WS_CHILD test is on the
    // lower window because GetParent also returns the owner of a top-level window, and an owner
    // does not clip what it owns.
    for (HWND p = GetParent(hwnd); p && (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD); hwnd = p, p = GetParent(p)) {
        RECT client;
        GetClientRect(p, &client);
        POINT local = centre;
        ScreenToClient(p, &local);
        if (!PtInRect(&client, local)) return false;
    }
    return true;
}

} // namespace

// ---- Dialog driver -----------------------------------------------------------------------

int DialogDriver::TemplateId() const { return GetDialogTemplateId(m_dialog); }

// A missing control fails the test but does not stop it, so callers must check for null before
// using the handle.
HWND DialogDriver::Item(int id) const
{
    HWND h = GetDlgItem(m_dialog, id);
    if (!h) ADD_FAILURE() << "dialog " << TemplateId() << " has no control " << id;
    return h;
}

void DialogDriver::Click(int id)
{
    HWND h = Item(id);
    // A control the user cannot reach is passed over without a failure; the test notices only that
    // nothing happened.
    if (!h || !ShownToUser(h)) return;
    UserInputClick(h);
    m_ui.Pump();
}

void DialogDriver::SetText(int id, const std::string& utf8)
{
    HWND h = Item(id);
    if (!h || !ShownToUser(h)) return;
    UserInputFocus(h);
    bool held = true;
    const std::string cp932 = Utf8ToCp932(utf8, &held);
    UserInputEditText(h, cp932, held);
    m_ui.Pump();
}

void DialogDriver::SetCheck(int id, bool checked)
{
    HWND h = Item(id);
    if (!h) return;
    // Goes through Click only when the state differs, so the program gets the same notifications
    // as from a user. An indeterminate box counts as not checked: asking for false leaves it
    // alone.
    if ((SendMessage(h, BM_GETCHECK, 0, 0) == BST_CHECKED) != checked) Click(id);
}

void DialogDriver::Select(int id, int index)
{
    HWND h = Item(id);
    if (!h) return;
    UserInputSelect(h, index);
    m_ui.Pump();
}

void DialogDriver::PressKey(int vk)
{
    HWND target = GetFocus();
    // The key goes to the focused control when it belongs to this dialog, else to the dialog
    // itself, so that it cannot land in some other window that holds the focus.
    if (!target || (target != m_dialog && !IsChild(m_dialog, target))) target = m_dialog;
    UserInputKey(target, WM_KEYDOWN, vk);
    UserInputKey(target, WM_KEYUP, vk);
    m_ui.Pump();
}

void DialogDriver::Close()
{
    UserInputClose(m_dialog);
    m_ui.Pump();
}

std::string DialogDriver::Text(int id) const
{
    HWND h = Item(id);
    return h ? WindowTextUtf8(h) : std::string();
}

int DialogDriver::ListRowCount(int id) const
{
    HWND h = Item(id);
    return h ? static_cast<int>(SendMessage(h, LVM_GETITEMCOUNT, 0, 0)) : 0;
}

std::string DialogDriver::ListText(int id, int row, int column) const
{
    HWND h = Item(id);
    if (!h) return {};
    // Zeroed, so a cell the list gives no text for reads as empty.
    char buf[4096] = {};
    LVITEM item{};
    item.iSubItem = column;
    item.pszText = buf;
    item.cchTextMax = sizeof(buf);
    SendMessage(h, LVM_GETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return ToUtf8(buf);
}

namespace {

// Centre of a list cell in the list's client coordinates, the row scrolled
// into view; false when there is no such cell.
bool ListCellCentre(HWND list, int row, int column, POINT* at)
{
    SendMessage(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
    // LVM_GETSUBITEMRECT reads its input from the rectangle it fills: the part wanted in left and
    // the column in top.
    RECT r{LVIR_LABEL, column, 0, 0};
    if (!SendMessage(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r))) {
        ADD_FAILURE() << "list has no cell " << row << ", " << column;
        return false;
    }
    *at = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    return true;
}

} // namespace

// Reads the cell from what is painted, not from the stored item: the cell's bounds are found, the
// list is repainted with the text log on, and the logged pieces inside the bounds are joined.
std::string DialogDriver::ListShownText(int id, int row, int column)
{
    HWND h = Item(id);
    if (!h) return {};
    const int top = static_cast<int>(SendMessage(h, LVM_GETTOPINDEX, 0, 0));
    SendMessage(h, LVM_ENSUREVISIBLE, static_cast<WPARAM>(std::max(row, top)), FALSE);
    // The cell's bounds; a heading spans the column above the first row shown.
    const auto cellBounds = [&](RECT* r) {
        // A heading has no row of its own, so the first row shown lends it the column's left and
        // right edges. Column 0 is asked for by its label because its LVIR_BOUNDS would span the
        // whole row.
        const int probeRow = row >= 0 ? row : static_cast<int>(SendMessage(h, LVM_GETTOPINDEX, 0, 0));
        *r = RECT{column == 0 ? LVIR_LABEL : LVIR_BOUNDS, column, 0, 0};
        if (!SendMessage(h, LVM_GETSUBITEMRECT, static_cast<WPARAM>(probeRow), reinterpret_cast<LPARAM>(r))) return false;
        if (row < 0) {
            // The heading's band runs from the client top down to the first row: a row starting at
            // y = 18 gives 0 to 18.
            r->bottom = r->top;
            r->top = 0;
        }
        return true;
    };
    RECT cell{};
    if (!cellBounds(&cell)) {
        ADD_FAILURE() << "list has no cell " << row << ", " << column;
        return {};
    }
    // Scrolled as far as the list lets the cell's left edge go to its own.
    if (cell.left != 0) {
        // The scroll amount is relative and may be negative. The list can stop short of it, so the
        // bounds are read again afterwards.
        SendMessage(h, LVM_SCROLL, static_cast<WPARAM>(cell.left), 0);
        cellBounds(&cell);
    }
    // The log has to be in place before the repaint, and the whole list is invalidated so that
    // text already on the screen is drawn, and logged, again.
    ScopedTextLog log;
    InvalidateRect(h, nullptr, TRUE);
    UpdateWindow(h);
    const Surface* surface = UserWindowSurface(h);
    std::string shown;
    for (const TextLogEntry& e : TextLogEntries()) {
        const int middle = (e.box.top + e.box.bottom) / 2;
        // Rows are told apart by the middle of the text, with the lower edge excluded: for rows 18
        // to 36 and 36 to 54, a middle of 36 belongs to the second only.
        if (e.surface != surface || middle < cell.top || middle >= cell.bottom) continue;
        // Across the column the rule is stricter: the visible piece must lie wholly within the
        // cell and have some width, so text of neighbouring columns stays out.
        if (e.clip.left < cell.left || e.clip.right > cell.right || e.clip.right <= e.clip.left) continue;
        shown += e.visible;
    }
    return ToUtf8(shown);
}

void DialogDriver::PressOnListCell(int id, int row, int column, UINT down, UINT up, UINT keys)
{
    HWND h = Item(id);
    POINT at;
    // The cell is looked up last because that scrolls the list, and a list that is missing or
    // hidden must not be touched.
    if (!h || !IsWindowVisible(h) || !ListCellCentre(h, row, column, &at)) return;
    // A button-down message carries its own button among the held keys; the release below does
    // not, as the button is up by then.
    const UINT button = (down == WM_RBUTTONDOWN || down == WM_RBUTTONDBLCLK) ? MK_RBUTTON : MK_LBUTTON;
    UserInputMouse(h, down, keys | button, at.x, at.y);
    // The press may have made the program destroy the list, for instance by closing the dialog.
    if (IsWindow(h)) UserInputMouse(h, up, keys, at.x, at.y);
    m_ui.Pump();
}

void DialogDriver::ClickListCell(int id, int row, int column, UINT keys)
{
    PressOnListCell(id, row, column, WM_LBUTTONDOWN, WM_LBUTTONUP, keys);
}

void DialogDriver::DoubleClickListCell(int id, int row, int column)
{
    // A double click arrives as press, release, double-click press, release; the plain click
    // supplies the first pair.
    ClickListCell(id, row, column);
    PressOnListCell(id, row, column, WM_LBUTTONDBLCLK, WM_LBUTTONUP, 0);
}

void DialogDriver::RightClickListCell(int id, int row, int column)
{
    PressOnListCell(id, row, column, WM_RBUTTONDOWN, WM_RBUTTONUP, 0);
}

void DialogDriver::DragListCells(int id, int row0, int column0, int row1, int column1)
{
    HWND h = Item(id);
    POINT from, to;
    if (!h || !IsWindowVisible(h) || !ListCellCentre(h, row0, column0, &from)) return;
    if (!ListCellCentre(h, row1, column1, &to)) return;
    constexpr int STEPS = 4, FIRST_STEP = 6;   // the first step is past the list's drag distance
    UserInputMouse(h, WM_LBUTTONDOWN, MK_LBUTTON, from.x, from.y);
    UserInputMouse(h, WM_MOUSEMOVE, MK_LBUTTON, from.x + FIRST_STEP, from.y);
    // Moves in equal parts and ends exactly on the target. From x = 10 to x = 90 the moves are 16
    // (the first step), then 30, 50, 70 and 90. The loop stops if a move destroys the list.
    for (int k = 1; k <= STEPS && IsWindow(h); ++k)
        UserInputMouse(h, WM_MOUSEMOVE, MK_LBUTTON, from.x + (to.x - from.x) * k / STEPS, from.y + (to.y - from.y) * k / STEPS);
    if (IsWindow(h)) UserInputMouse(h, WM_LBUTTONUP, 0, to.x, to.y);
    m_ui.Pump();
}

void DialogDriver::MouseClick(int id, int x, int y)
{
    HWND h = id == 0 ? m_dialog : Item(id);
    if (!h || !IsWindowVisible(h)) return;
    RECT r;
    GetClientRect(h, &r);
    // One negative coordinate is enough to replace both: (-1, 5) clicks the centre.
    if (x < 0 || y < 0) {
        x = (r.left + r.right) / 2;
        y = (r.top + r.bottom) / 2;
    }
    UserInputMouse(h, WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    if (IsWindow(h)) UserInputMouse(h, WM_LBUTTONUP, 0, x, y);
    m_ui.Pump();
}

std::string DialogDriver::Caption() const { return WindowTextUtf8(m_dialog); }

int DialogDriver::Check(int id) const
{
    HWND h = Item(id);
    // -1 marks a missing control, as 0 already means unchecked.
    return h ? static_cast<int>(SendMessage(h, BM_GETCHECK, 0, 0)) : -1;
}

bool DialogDriver::IsEnabled(int id) const
{
    HWND h = Item(id);
    return h && IsWindowEnabled(h);
}

bool DialogDriver::IsVisible(int id) const
{
    HWND h = Item(id);
    return h && ShownToUser(h);
}

// The window is tested first, since a destroyed dialog cannot be asked. The second test covers a
// dialog that has been ended while its window still exists.
bool DialogDriver::IsEnded() const { return !IsWindow(m_dialog) || IsDialogEnded(m_dialog); }

// ---- The kit -------------------------------------------------------------------------------

HeadlessUi::HeadlessUi(bool withPeer)
{
    m_previous = GetUiHost();
    if (withPeer) {
        // Static because Qt keeps referring to argc and argv for as long as the application object
        // lives.
        static int argc = 1;
        static char arg0[] = "tests";
        static char* argv[] = {arg0, nullptr};
        StartQtPeer(argc, argv);
        m_peer = GetQtUiHost();
    }
    SetClock(&clock);
    // A key is down if either source says so: the state set by SetKeyDown, or the poll count
    // reaching the number given to KeyDownAtPoll. Only asynchronous reads count as polls and see
    // the second source. With KeyDownAtPoll('Q', 3) polls 1 and 2 read up, poll 3 and later ones
    // down. 0x8000 is the bit that callers test for "down".
    SetKeyStateHook([this](int vk, bool async) -> int {
        if (async) ++m_keyPolls[vk];
        bool down = false;
        if (auto it = m_keyAtPoll.find(vk); it != m_keyAtPoll.end() && async)
            down = m_keyPolls[vk] >= it->second;
        if (auto it = m_keyDown.find(vk); it != m_keyDown.end()) down = down || it->second;
        return down ? 0x8000 : 0;
    });
    SetUiHost(this);
}

HeadlessUi::~HeadlessUi()
{
    // Windows left open belong to the test that made them; they go with the kit.
    for (HWND h : AllWindows())
        if (IsWindow(h) && !(GetWindowLongPtr(h, GWL_STYLE) & WS_CHILD)) DestroyWindow(h);
    // The hook captures this kit and the clock is one of its members, so both are detached before
    // the members go. The windows were destroyed earlier, while the kit was still the host, so
    // that calls such as TimerKilled still reach it.
    SetKeyStateHook(nullptr);
    ResetClock();
    SetUiHost(m_previous);
    // Problems become failures only here, so ExpectProblems works at any time before the kit is
    // destroyed.
    if (!m_expectProblems)
        for (const std::string& p : m_problems) ADD_FAILURE() << p;
}

void HeadlessUi::Problem(const std::string& what)
{
    m_problems.push_back(what);
}

void HeadlessUi::OnModal(int templateId, std::function<void(DialogDriver&)> script)
{
    m_scripts[templateId] = std::move(script);
}

void HeadlessUi::NextModalResults(std::vector<INT_PTR> results)
{
    m_modalResults.insert(m_modalResults.end(), results.begin(), results.end());
}

void HeadlessUi::AnswerMessageBoxes(std::vector<int> answers)
{
    m_answers.insert(m_answers.end(), answers.begin(), answers.end());
}

void HeadlessUi::NextFileDialog(std::vector<std::string> paths)
{
    for (std::string& p : paths) p = ToProgramPath(p);
    m_files.push_back(FileAnswer{true, std::move(paths), nullptr});
}

// An entry with neither ok nor a script is what FileDialog takes as a cancel.
void HeadlessUi::NextFileDialogCancel() { m_files.push_back(FileAnswer{}); }

void HeadlessUi::NextFileDialogScript(std::function<void(FileDialogDriver&)> script)
{
    m_files.push_back(FileAnswer{false, {}, std::move(script)});
}
// The flag beside the colour becomes the return value of ChooseColor: true for chosen, false for
// cancelled.
void HeadlessUi::NextColor(COLORREF color) { m_colors.emplace_back(true, color); }
void HeadlessUi::NextColorCancel() { m_colors.emplace_back(false, 0); }
void HeadlessUi::NextFolder(const std::string& folder) { m_folders.push_back(ToProgramPath(folder)); }
void HeadlessUi::NextPopupChoice(UINT id) { m_popupChoices.push_back(id); }

bool HeadlessUi::IsTimerArmed(HWND hwnd, UINT_PTR id, UINT* period) const
{
    auto it = m_timers.find({hwnd, id});
    if (it == m_timers.end()) return false;
    if (period) *period = it->second.period;
    return true;
}

// An extra tick: neither the clock nor the timer's due time changes, so a later AdvanceClock still
// fires it as planned.
void HeadlessUi::FireTimer(HWND hwnd, UINT_PTR id)
{
    if (!IsTimerArmed(hwnd, id)) {
        ADD_FAILURE() << "timer " << id << " is not armed";
        return;
    }
    UserInputTimer(hwnd, id);
    Pump();
}

void HeadlessUi::AdvanceClock(uint64_t ms)
{
    // A timer of 100 ms set at 0 and advanced by 250 fires at 100 and 200, is next due at 300, and
    // the clock ends at 250.
    const uint64_t end = clock.NowMs() + ms;
    for (;;) {
        // The earliest timer due before the end fires at its time.
        auto next = m_timers.end();
        // The search starts afresh after each tick because a handler may set or kill timers. Of
        // timers due at the same moment the first in map order goes first.
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
            if (it->second.due <= end && (next == m_timers.end() || it->second.due < next->second.due)) next = it;
        if (next == m_timers.end()) break;
        // Copied, since the handler may kill this timer and erase its entry.
        const auto key = next->first;
        if (next->second.due > clock.NowMs()) clock.Advance(next->second.due - clock.NowMs());
        // Moved on before delivery: if the handler sets the timer again, its new due time stands.
        // Adding to the old due time rather than to the present keeps the ticks evenly spaced.
        next->second.due += next->second.period;
        UserInputTimer(key.first, key.second);
        Pump();
    }
    if (end > clock.NowMs()) clock.Advance(end - clock.NowMs());
}

void HeadlessUi::SetKeyDown(int vk, bool down)
{
    // Recorded twice: here for the hook's answer, and below in the window layer's own key state.
    m_keyDown[vk] = down;
    UserSetKeyState(vk, down);
}

void HeadlessUi::KeyDownAtPoll(int vk, int n)
{
    // Counting starts over, so n is measured from this call and not from the start of the test.
    m_keyAtPoll[vk] = n;
    m_keyPolls[vk] = 0;
}

// The lookup adds a zero entry for a key not polled yet, which is why the map is mutable.
int HeadlessUi::KeyPolls(int vk) const { return m_keyPolls[vk]; }

void HeadlessUi::Pump()
{
    // Repeats because handling one message may post others. The limit of 100 rounds keeps a
    // program that posts to itself without end from hanging the test.
    for (int round = 0; round < 100; ++round) {
        if (m_peer) m_peer->ProcessEvents();
        for (auto it = m_watched.begin(); it != m_watched.end();) {
            pollfd p{*it, POLLIN, 0};
            // A timeout of 0 only looks and does not wait.
            if (poll(&p, 1, 0) > 0) {
                const int fd = *it;
                // Taken off before the report, so each watch reports once and a handler that
                // watches the descriptor again is not undone.
                it = m_watched.erase(it);
                UserInputDescriptorReady(fd);
            } else {
                ++it;
            }
        }
        UserDispatchPosted();
        UserPaintPending();
        MSG m;
        // The queue is only looked at. A WM_QUIT ends the pumping but stays there for the
        // program's own message loop to find.
        if (!PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE) || m.message == WM_QUIT) break;
    }
}

bool HeadlessUi::DropFiles(HWND hwnd, const std::vector<std::string>& utf8Paths, POINT at)
{
    const bool taken = UserInputDropFiles(hwnd, utf8Paths, at);
    Pump();
    return taken;
}

void HeadlessUi::RunIdle()
{
    // Idle work belongs after the queue has emptied; the second pump delivers whatever it posted.
    Pump();
    if (CWinApp* app = AfxGetApp()) app->RunIdle();
    Pump();
}

CmdUIState HeadlessUi::QueryCmdUI(CCmdTarget* target, UINT id, bool autoDisable)
{
    // Takes the place of a menu item: the update handler's calls are written into state and no
    // real menu is touched.
    class RecordingCmdUI : public CCmdUI {
    public:
        CmdUIState state;
        void Enable(BOOL on) override
        {
            // DoUpdate looks at this flag to see whether a handler decided the state; without it,
            // automatic disabling could override the handler.
            m_bEnableChanged = TRUE;
            state.enabled = on != FALSE;
        }
        void SetCheck(int check) override { state.checked = check; }
        void SetText(LPCSTR text) override
        {
            state.text = Cp932ToUtf8(text ? text : "");
            state.textSet = true;
        }
    } ui;
    ui.m_nID = id;
    ui.state.handled = ui.DoUpdate(target, autoDisable ? TRUE : FALSE) != FALSE;
    return ui.state;
}

uint32_t HeadlessUi::SurfacePixel(HWND hwnd, int x, int y)
{
    UpdateWindow(hwnd);
    Surface* s = UserWindowSurface(hwnd);
    if (!s || x < 0 || y < 0 || x >= s->Width() || y >= s->Height()) {
        // The 0 returned here is also the value of black; the failure is what tells them apart.
        ADD_FAILURE() << "no pixel (" << x << ", " << y << ") on the window's surface";
        return 0;
    }
    return s->Pixel(x, y) & 0x00FFFFFF;
}

// ---- IUiHost -----------------------------------------------------------------------------------

IWindowPeer* HeadlessUi::CreatePeer(HWND hwnd) { return m_peer ? m_peer->CreatePeer(hwnd) : nullptr; }

void HeadlessUi::ProcessEvents()
{
    if (m_peer) m_peer->ProcessEvents();
}

void HeadlessUi::WaitForEvents()
{
    // Nothing arrives by itself in a test: a loop that waits is a test fault.
    Problem("a message loop waited for input that no script provides");
    // Ends the waiting loop, so the test goes on to report the problem instead of hanging.
    PostQuitMessage(0);
}

void HeadlessUi::RunModalLoop(HWND modal, const std::function<bool()>& done)
{
    const int id = GetDialogTemplateId(modal);
    Pump();
    // A dialog that ended itself as it opened (a command it posted) needs no script.
    if (done()) return;
    // A queued result wins over a script registered for the template, and it is used up by
    // whichever modal dialog comes next.
    if (!m_modalResults.empty()) {
        INT_PTR r = m_modalResults.front();
        m_modalResults.pop_front();
        EndDialog(modal, r);
        return;
    }
    auto it = m_scripts.find(id);
    if (it == m_scripts.end()) {
        Problem("modal dialog " + std::to_string(id) + " \"" + WindowTextUtf8(modal) + "\" opened without a script");
        return;
    }
    ++m_modalDepth;
    DialogDriver driver(*this, modal);
    auto script = it->second;   // the script may replace itself
    script(driver);
    --m_modalDepth;
    Pump();
    if (!done()) Problem("modal dialog " + std::to_string(id) + " still open after its script");
}

int HeadlessUi::MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type)
{
    MessageBoxRecord rec;
    rec.text = ToUtf8(text);
    rec.caption = ToUtf8(caption);
    rec.type = type;
    rec.owner = owner;
    if (owner) GetWindowRect(owner, &rec.ownerRect);
    // Runs before an answer is picked, so the action may still queue one. The box is not yet in
    // MessageBoxes at this point and its answer reads 0.
    if (m_onBox) m_onBox(rec);
    const std::vector<int> buttons = MessageBoxButtons(type);
    if (!m_answers.empty()) {
        rec.answer = m_answers.front();
        m_answers.pop_front();
        // An answer the box has no button for, such as IDYES to a box with only OK, is noted as a
        // problem but still returned.
        if (std::find(buttons.begin(), buttons.end(), rec.answer) == buttons.end())
            Problem("answer " + std::to_string(rec.answer) + " is no button of the box \"" + rec.text + "\"");
    } else {
        rec.answer = MessageBoxDefaultButton(type);
        // A box with a single button asks nothing, so its default answer passes without a problem.
        if (buttons.size() > 1) Problem("unanswered question: \"" + rec.text + "\"");
    }
    m_boxes.push_back(rec);
    return rec.answer;
}

FileDialogResult HeadlessUi::FileDialog(const FileDialogRequest& request)
{
    // Kept before any answer is looked for, so the list also shows dialogs that had none.
    m_fileRequests.push_back(request);
    FileDialogDriver driver(*this, request);
    if (m_files.empty()) {
        Problem("file dialog \"" + ToUtf8(request.title) + "\" opened without an answer");
        return driver.Result();
    }
    // Taken off the queue before it is used, so a script that leads to another file dialog finds
    // the next answer there.
    FileAnswer next = std::move(m_files.front());
    m_files.pop_front();
    Pump();
    if (next.script) {
        next.script(driver);
        if (!driver.IsEnded()) driver.Cancel();
    } else if (next.ok) {
        if (!driver.Accept(next.paths)) {
            Problem("the program refused the names given to file dialog \"" + ToUtf8(request.title) + "\"");
            driver.Cancel();
        }
    } else {
        driver.Cancel();
    }
    return driver.Result();
}

// ---- File dialog driver ------------------------------------------------------------------------

FileDialogDriver::FileDialogDriver(HeadlessUi& ui, const FileDialogRequest& request) : m_ui(ui), m_request(request)
{
    // The type shown at opening is the one reported back unless SelectType changes it.
    m_result.filterIndex = request.filterIndex;
}

DialogDriver FileDialogDriver::Panel()
{
    if (!m_request.panel) ADD_FAILURE() << "the file dialog has no extension panel";
    return DialogDriver(m_ui, m_request.panel);
}

void FileDialogDriver::SelectType(int index)
{
    if (index < 1 || index > static_cast<int>(m_request.filters.size())) {
        ADD_FAILURE() << "the file dialog has no file type " << index;
        return;
    }
    // Picking the type already shown is no change, so the program is not told.
    if (IsEnded() || index == m_result.filterIndex) return;
    m_result.filterIndex = index;
    if (m_request.typeChanged) m_request.typeChanged(index);
    m_ui.Pump();
}

bool FileDialogDriver::Accept(const std::vector<std::string>& paths)
{
    if (IsEnded()) return false;
    std::vector<std::string> chosen;
    for (const std::string& p : paths) chosen.push_back(ToProgramPath(p));
    // The program may refuse the names. The dialog then stays open with its result untouched, and
    // the script can try other names or cancel.
    if (m_request.nameAccepted && !m_request.nameAccepted(chosen, m_result.filterIndex)) {
        m_ui.Pump();
        return false;
    }
    m_ui.Pump();
    // An empty list closes the dialog too, but counts as nothing chosen.
    m_result.ok = !chosen.empty();
    m_result.paths = std::move(chosen);
    m_ended = true;
    return true;
}

void FileDialogDriver::Cancel()
{
    m_result.ok = false;
    m_result.paths.clear();
    m_ended = true;
}

void FileDialogDriver::ShowWithPeer(const std::function<void()>& during)
{
    // Filled apart from m_result, so a failed run leaves the dialog as it was.
    FileDialogResult result;
    if (IsEnded() || !PeerRunFileDialog(m_request, during, &result)) {
        ADD_FAILURE() << "the peer could not show the file dialog";
        return;
    }
    m_ui.Pump();
    m_result = result;
    m_ended = true;
}

bool FileDialogDriver::IsEnded() const
{
    if (m_ended) return true;
    if (!m_request.panel) return false;
    // The program can close the dialog itself through its extension panel, by hiding the frame
    // around it or destroying it. Without a panel only the driver's own calls end the dialog.
    HWND frame = GetParent(m_request.panel);
    return !IsWindow(m_request.panel) || !frame || !IsWindowVisible(frame);
}

bool HeadlessUi::ChooseColor(HWND, COLORREF* color, COLORREF*)
{
    if (m_colors.empty()) {
        Problem("colour dialog opened without an answer");
        return false;
    }
    auto next = m_colors.front();
    m_colors.pop_front();
    // On a cancel the caller's colour is left as it was.
    if (next.first) *color = next.second;
    return next.first;
}

bool HeadlessUi::BrowseFolder(const FolderDialogRequest& request, std::string* folder)
{
    if (m_folders.empty()) {
        Problem("folder dialog \"" + ToUtf8(request.title) + "\" opened without an answer");
        return false;
    }
    *folder = m_folders.front();
    m_folders.pop_front();
    // An empty folder in the queue stands for a cancel.
    return !folder->empty();
}

UINT HeadlessUi::TrackPopupMenu(HMENU menu, int x, int y, HWND owner)
{
    PopupRecord record;
    record.at = {x, y};
    record.owner = owner;
    CollectMenuIds(menu, &record.ids, &record.grayed);
    // Recorded before a choice is looked for, so Popups also lists a menu nobody answered.
    m_popups.push_back(std::move(record));
    if (m_popupChoices.empty()) {
        Problem("pop-up menu opened without a choice");
        return 0;
    }
    UINT id = m_popupChoices.front();
    m_popupChoices.pop_front();
    return id;
}

void HeadlessUi::TimerSet(HWND hwnd, UINT_PTR id, UINT elapseMs)
{
    // Setting a running timer again replaces its period and restarts the wait: 100 ms set at time
    // 50 is due at 150.
    m_timers[{hwnd, id}] = Timer{elapseMs, clock.NowMs() + elapseMs};
}

void HeadlessUi::TimerKilled(HWND hwnd, UINT_PTR id) { m_timers.erase({hwnd, id}); }

namespace {

BOOL CALLBACK NoteToPaint(HWND hwnd, LPARAM list)
{
    // Without a rectangle to fill, GetUpdateRect only tells whether something waits to be painted;
    // FALSE keeps it from erasing the background.
    if (IsWindowVisible(hwnd) && GetUpdateRect(hwnd, nullptr, FALSE))
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
    return TRUE;
}

BOOL CALLBACK NoteTreeToPaint(HWND top, LPARAM list)
{
    // EnumChildWindows covers the descendants at every depth but not the window itself, so that
    // one is noted separately.
    NoteToPaint(top, list);
    EnumChildWindows(top, NoteToPaint, list);
    return TRUE;
}

} // namespace

std::vector<HWND> HeadlessUi::WindowsToPaint()
{
    std::vector<HWND> windows;
    EnumWindows(NoteTreeToPaint, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

std::vector<std::pair<HWND, UINT_PTR>> HeadlessUi::ArmedTimers() const
{
    std::vector<std::pair<HWND, UINT_PTR>> armed;
    for (const auto& [key, timer] : m_timers) armed.push_back(key);
    return armed;
}

bool HeadlessUi::WatchDescriptor(int fd, bool on)
{
    if (on)
        m_watched.insert(fd);
    else
        m_watched.erase(fd);
    return true;
}

void HeadlessUi::CursorChanged(HCURSOR cursor)
{
    // Kept with or without a peer, so Cursor() works in both cases.
    m_cursor = cursor;
    if (m_peer) m_peer->CursorChanged(cursor);
}

void HeadlessUi::WarpCursor(int, int) {}

bool HeadlessUi::ClipboardGet(std::string* text, bool* held)
{
    // False until something has been set; an empty text that was set still counts as content.
    if (!m_hasClipboard) return false;
    *text = m_clipboard;
    if (held) *held = m_clipboardHeld;
    return true;
}
