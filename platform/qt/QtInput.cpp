// User input from Qt into the core, always through the UserInput* entry points
// (they run the pre-translate chain and the notification rules): the signals of
// the native controls, and an application-wide event filter for keys, the
// mouse over surfaces, the wheel and focus.
//
// Keys: a key press or release on any widget of a window becomes WM_KEYDOWN /
// WM_KEYUP (WM_SYSKEYDOWN / WM_SYSKEYUP with Alt, and for F10 and Alt itself)
// with the virtual-key code; a press that the core leaves alone and that types
// text then becomes WM_CHAR with the CP932 code. Whatever the core consumed
// never reaches the widget; the rest gets the native widget's own editing.
// Qt's own default-button and Escape handling never runs: windows are plain
// widgets, not QDialogs, and Enter and Escape reach the core's dialog keys.
//
// Drops: local files dragged from another program onto a window that takes
// them (the core's UserDropTarget) are taken as a copy and handed to
// UserInputDropFiles as UTF-8 paths; other URLs are left out.

#include "QtHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTreeWidget>
#include <QUrl>
#include <QWheelEvent>

#include "platform/text/Cp932.h"
#include "platform/user/TreeView.h"

#include <vector>

namespace qtpeer {

namespace {

// Win32 codes of the punctuation keys (US layout positions).
constexpr int VK_OEM_1 = 0xBA;
constexpr int VK_OEM_2 = 0xBF;
constexpr int VK_OEM_3 = 0xC0;
constexpr int VK_OEM_4 = 0xDB;
constexpr int VK_OEM_5 = 0xDC;
constexpr int VK_OEM_6 = 0xDD;
constexpr int VK_OEM_7 = 0xDE;

struct KeyPair {
    int qt;
    int vk;
};
// Keys other than letters, digits and F-keys; the first entry of a virtual key
// is the one simulated input uses.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Return, VK_RETURN},  {Qt::Key_Enter, VK_RETURN},     {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Tab, VK_TAB},        {Qt::Key_Backtab, VK_TAB},      {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Space, VK_SPACE},    {Qt::Key_Delete, VK_DELETE},    {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Home, VK_HOME},      {Qt::Key_End, VK_END},          {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},  {Qt::Key_Left, VK_LEFT},        {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},    {Qt::Key_Down, VK_DOWN},        {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},        {Qt::Key_AltGr, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},    {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS}, {Qt::Key_Period, VK_OEM_PERIOD}, {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Equal, VK_OEM_PLUS}, {Qt::Key_Semicolon, VK_OEM_1},  {Qt::Key_Colon, VK_OEM_1},
    {Qt::Key_Slash, VK_OEM_2},    {Qt::Key_QuoteLeft, VK_OEM_3},  {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5}, {Qt::Key_yen, VK_OEM_5},       {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7}, {Qt::Key_Asterisk, VK_MULTIPLY},
};

QObject* g_firstKeyReceiver = nullptr;
int g_keyDeliveries = 0;

class PeerApplication final : public QApplication {
public:
    PeerApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override
    {
        const QEvent::Type t = event->type();
        if (t != QEvent::KeyPress && t != QEvent::KeyRelease) return QApplication::notify(receiver, event);
        QObject* saved = g_firstKeyReceiver;
        g_firstKeyReceiver = receiver;
        ++g_keyDeliveries;
        const bool result = QApplication::notify(receiver, event);
        --g_keyDeliveries;
        g_firstKeyReceiver = saved;
        return result;
    }
};

UINT MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    UINT keys = 0;
    if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
    if (buttons & Qt::XButton1) keys |= MK_XBUTTON1;
    if (buttons & Qt::XButton2) keys |= MK_XBUTTON2;
    if (modifiers & Qt::ShiftModifier) keys |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) keys |= MK_CONTROL;
    return keys;
}

// The mouse message of a Qt mouse event (0 for buttons the system lacks).
UINT MouseMessage(QEvent::Type type, Qt::MouseButton button)
{
    if (type == QEvent::MouseMove) return WM_MOUSEMOVE;
    // Down, up and double-click messages of each button.
    static constexpr UINT kMessages[4][3] = {{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
                                             {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK},
                                             {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK},
                                             {WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK}};
    const int kind = type == QEvent::MouseButtonPress ? 0 : type == QEvent::MouseButtonRelease ? 1 : 2;
    switch (button) {
    case Qt::LeftButton: return kMessages[0][kind];
    case Qt::RightButton: return kMessages[1][kind];
    case Qt::MiddleButton: return kMessages[2][kind];
    case Qt::XButton1:
    case Qt::XButton2: return kMessages[3][kind];
    default: return 0;
    }
}

// The generic modifier keys as every input event reports them, so that the key
// state is right even after a key went up outside the program's windows.
void SyncModifiers(Qt::KeyboardModifiers modifiers)
{
    UserSetKeyState(VK_SHIFT, (modifiers & Qt::ShiftModifier) != 0);
    UserSetKeyState(VK_CONTROL, (modifiers & Qt::ControlModifier) != 0);
    UserSetKeyState(VK_MENU, (modifiers & Qt::AltModifier) != 0);
}

// CP932 code of one character: a byte, or lead << 8 | trail; 0 when CP932 has none.
unsigned Cp932Code(char32_t cp)
{
    bool ok = true;
    const std::string bytes = Utf8ToCp932(QString::fromUcs4(&cp, 1).toStdString(), &ok);
    if (!ok || bytes.empty() || bytes.size() > 2) return 0;
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    return bytes.size() == 1 ? b0 : (b0 << 8) | static_cast<unsigned char>(bytes[1]);
}

// The characters a key press types, as WM_CHAR codes.
std::vector<unsigned> CharCodes(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return {'\r'};
    case Qt::Key_Backspace: return {0x08};
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return {'\t'};
    case Qt::Key_Escape: return {0x1B};
    default: break;
    }
    if (mods & Qt::AltModifier) return {};
    if ((mods & Qt::ControlModifier) && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
        return {static_cast<unsigned>(event->key() - Qt::Key_A + 1)};
    std::vector<unsigned> codes;
    for (char32_t cp : event->text().toUcs4()) {
        if (cp < 0x20 || cp == 0x7F) continue;
        if (unsigned code = Cp932Code(cp)) codes.push_back(code);
    }
    return codes;
}

// The local files a drag carries, as UTF-8 paths.
std::vector<std::string> LocalFiles(const QMimeData* mime)
{
    std::vector<std::string> paths;
    if (!mime || !mime->hasUrls()) return paths;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
    return paths;
}

// Files are only ever copied from the program that drags them: a move it
// proposes (Shift held, or its default) would have it remove its file.
bool TakeAsCopy(QDropEvent* event)
{
    if (!(event->possibleActions() & Qt::CopyAction)) return false;
    event->setDropAction(Qt::CopyAction);
    return true;
}

} // namespace

QApplication* CreatePeerApplication(int& argc, char** argv) { return new PeerApplication(argc, argv); }

bool DeliveringKey() { return g_keyDeliveries > 0; }

int VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return (modifiers & Qt::KeypadModifier) ? VK_NUMPAD0 + (qtKey - Qt::Key_0) : '0' + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return VK_F1 + (qtKey - Qt::Key_F1);
    if (modifiers & Qt::KeypadModifier) {
        switch (qtKey) {
        case Qt::Key_Plus: return VK_ADD;
        case Qt::Key_Minus: return VK_SUBTRACT;
        case Qt::Key_Slash: return VK_DIVIDE;
        case Qt::Key_Period: return VK_DECIMAL;
        default: break;
        }
    }
    for (const KeyPair& k : kKeys)
        if (k.qt == qtKey) return k.vk;
    return 0;
}

int QtKeyOf(int vk)
{
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
    if (vk >= VK_F1 && vk < VK_F1 + 24) return Qt::Key_F1 + (vk - VK_F1);
    for (const KeyPair& k : kKeys)
        if (k.vk == vk) return k.qt;
    return Qt::Key_unknown;
}

// ---- Signals of the native controls -------------------------------------------------------

void QtUiHost::ConnectInput(PeerWindow& w)
{
    const HWND h = w.hwnd;
    QWidget* widget = w.widget;
    switch (w.kind) {
    case WidgetKind::PushButton:
    case WidgetKind::CheckBox:
    case WidgetKind::RadioButton:
        // clicked, not toggled: a change of the check made by the program is no click.
        connect(static_cast<QAbstractButton*>(widget), &QAbstractButton::clicked, this,
                [this, h] { FromUser(h, [h] { UserInputClick(h); }); });
        break;
    case WidgetKind::LineEdit:
        connect(static_cast<QLineEdit*>(widget), &QLineEdit::textEdited, this,
                [this, h](const QString& text) { FromUser(h, [&] { UserTypedText(h, text); }); });
        break;
    case WidgetKind::TextEdit: {
        auto* edit = static_cast<QPlainTextEdit*>(widget);
        // Programmatic changes come with the signals blocked: what is left is typing.
        connect(edit, &QPlainTextEdit::textChanged, this, [this, h, edit] {
            QString text = edit->toPlainText();
            text.replace(u'\n', QLatin1String("\r\n"));
            FromUser(h, [&] { UserTypedText(h, text); });
        });
        break;
    }
    case WidgetKind::ComboBox:
        connect(static_cast<QComboBox*>(widget), &QComboBox::activated, this,
                [this, h](int index) { FromUser(h, [=] { UserInputSelect(h, index); }); });
        break;
    case WidgetKind::ListBox: {
        auto* list = static_cast<QListWidget*>(widget);
        auto single = [list] { return list->selectionMode() == QAbstractItemView::SingleSelection; };
        // One row at a time: the current row is the selection. Several: a click
        // toggles the row it hits, as the core's multiple selection does.
        connect(list, &QListWidget::currentRowChanged, this, [this, h, single](int row) {
            if (single()) FromUser(h, [=] { UserInputSelect(h, row); });
        });
        connect(list, &QAbstractItemView::clicked, this, [this, h, single](const QModelIndex& index) {
            if (!single() && index.isValid()) FromUser(h, [=] { UserInputSelect(h, index.row()); });
        });
        connect(list, &QAbstractItemView::doubleClicked, this, [this, h](const QModelIndex& index) {
            if (index.isValid()) FromUser(h, [=] { UserInputDoubleClick(h, index.row()); });
        });
        break;
    }
    case WidgetKind::Tree: {
        auto* tree = static_cast<QTreeWidget*>(widget);
        auto handle = [](QTreeWidgetItem* item) {
            return item ? reinterpret_cast<HTREEITEM>(item->data(0, Qt::UserRole).toULongLong()) : nullptr;
        };
        connect(tree, &QTreeWidget::currentItemChanged, this, [this, h, handle](QTreeWidgetItem* item) {
            FromUser(h, [&] { UserInputTreeSelect(h, handle(item)); });
        });
        connect(tree, &QTreeWidget::itemExpanded, this, [this, h, handle](QTreeWidgetItem* item) {
            FromUser(h, [&] { UserInputTreeExpand(h, handle(item), true); });
        });
        connect(tree, &QTreeWidget::itemCollapsed, this, [this, h, handle](QTreeWidgetItem* item) {
            FromUser(h, [&] { UserInputTreeExpand(h, handle(item), false); });
        });
        connect(tree, &QTreeWidget::itemChanged, this, [this, h, handle](QTreeWidgetItem* item, int) {
            if (item->data(0, Qt::CheckStateRole).isValid())
                FromUser(h, [&] { UserInputTreeCheck(h, handle(item), item->checkState(0) == Qt::Checked); });
        });
        break;
    }
    case WidgetKind::Slider: {
        auto* slider = static_cast<QSlider*>(widget);
        connect(slider, &QSlider::sliderMoved, this,
                [this, h](int pos) { FromUser(h, [=] { UserInputSlider(h, pos, TB_THUMBTRACK); }); });
        connect(slider, &QSlider::sliderReleased, this,
                [this, h, slider] { FromUser(h, [=] { UserInputSlider(h, slider->value(), TB_ENDTRACK); }); });
        connect(slider, &QSlider::actionTriggered, this, [this, h, slider](int action) {
            int code = -1;
            switch (action) {
            case QAbstractSlider::SliderSingleStepAdd: code = TB_LINEDOWN; break;
            case QAbstractSlider::SliderSingleStepSub: code = TB_LINEUP; break;
            case QAbstractSlider::SliderPageStepAdd: code = TB_PAGEDOWN; break;
            case QAbstractSlider::SliderPageStepSub: code = TB_PAGEUP; break;
            case QAbstractSlider::SliderToMinimum: code = TB_TOP; break;
            case QAbstractSlider::SliderToMaximum: code = TB_BOTTOM; break;
            default: return;   // dragging reports through sliderMoved
            }
            // The new position is in sliderPosition already, not yet in value.
            const int pos = slider->sliderPosition();
            FromUser(h, [=] {
                UserInputSlider(h, pos, code);
                if (IsWindow(h)) UserInputSlider(h, pos, TB_ENDTRACK);
            });
        });
        break;
    }
    default: break;
    }
}

// ---- The event filter -------------------------------------------------------------------------

// Wheels and touch pads that scroll finely report parts of a notch; the
// programs step once per wheel message, so the parts are gathered into whole
// notches (multiples of 120) for the window they are over. A turn the other
// way, or to another window, starts again.
int QtUiHost::WheelNotches(HWND hwnd, int delta)
{
    if (delta == 0) return 0;
    if (hwnd != m_wheelWindow || (m_wheelRest != 0 && (m_wheelRest > 0) != (delta > 0))) m_wheelRest = 0;
    m_wheelWindow = hwnd;
    m_wheelRest += delta;
    const int whole = m_wheelRest / WHEEL_DELTA * WHEEL_DELTA;
    m_wheelRest -= whole;
    return whole;
}

bool QtUiHost::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: case QEvent::KeyRelease: case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: case QEvent::MouseMove: case QEvent::Wheel: case QEvent::FocusIn:
    case QEvent::WindowActivate: case QEvent::Close:
        IdleDue();
        break;
    default: break;
    }
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        SyncModifiers(key->modifiers());
        // Qt hands a key its widget ignored on to the parents; the core saw it once.
        if (watched != g_firstKeyReceiver) return false;
        const HWND h = qobject_cast<QMenu*>(watched) || qobject_cast<QMenuBar*>(watched) ? nullptr : HwndOf(watched);
        if (!h) {
            if (const int vk = VirtualKeyOf(key->key(), key->modifiers())) UserSetKeyState(vk, event->type() == QEvent::KeyPress);
            return false;
        }
        return KeyEvent(h, key);
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        if (const HWND h = ExactHwndOf(watched); h && (SurfaceOf(h) == watched || Find(h)->kind == WidgetKind::Label))
            return MouseEvent(h, static_cast<QWidget*>(watched), event);
        // A disabled top-level window takes no clicks; a click on it brings the
        // window that disabled it (a modal dialog) to the front.
        if (event->type() == QEvent::MouseMove) return false;
        const HWND h = HwndOf(watched);
        if (!h || IsWindowEnabled(GetAncestor(h, GA_ROOT))) return false;
        if (event->type() == QEvent::MouseButtonPress) RaiseActiveWindow();
        return true;
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (const HWND h = ExactHwndOf(watched); h && SurfaceOf(h) == watched) {
            const QPoint global = wheel->globalPosition().toPoint();
            if (const int notches = WheelNotches(h, wheel->angleDelta().y()))
                UserInputWheel(h, notches, MouseKeys(wheel->buttons(), wheel->modifiers()), global.x(), global.y());
            return true;
        }
        const HWND h = HwndOf(watched);
        return h && !IsWindowEnabled(GetAncestor(h, GA_ROOT));
    }
    case QEvent::Shortcut: {
        // Menu-bar mnemonics of a window disabled under a modal one do nothing.
        const HWND h = HwndOf(watched);
        return h && !IsWindowEnabled(GetAncestor(h, GA_ROOT));
    }
    case QEvent::ContextMenu:
        // Surfaces hear the right button itself.
        return ExactHwndOf(watched) != nullptr && SurfaceOf(ExactHwndOf(watched)) == watched;
    case QEvent::FocusIn: {
        // Only the user's focus moves go to the core: a click, a mnemonic, or
        // Tab while a key is being delivered. Qt's own moves (off a widget the
        // peer hides or disables, back to a reactivated window) follow the core.
        if (m_applying) return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool byUser = reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason ||
                            ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && DeliveringKey());
        const HWND h = HwndOf(watched);
        if (byUser && h && GetFocus() != h) UserInputFocus(h);
        return false;
    }
    default: return false;
    }
}

bool QtUiHost::KeyEvent(HWND hwnd, QKeyEvent* event)
{
    const bool press = event->type() == QEvent::KeyPress;
    const Qt::KeyboardModifiers mods = event->modifiers();
    const int vk = VirtualKeyOf(event->key(), mods);
    const bool system = vk == VK_MENU || vk == VK_F10 || ((mods & Qt::AltModifier) && !(mods & Qt::ControlModifier));
    const UINT msg = press ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // Repeat count 1, scan code, Alt as context, previous state and transition.
    LPARAM flags = 1 | static_cast<LPARAM>((event->nativeScanCode() & 0xFF) << 16);
    if (mods & Qt::AltModifier) flags |= LPARAM{1} << 29;
    if (!press || event->isAutoRepeat()) flags |= LPARAM{1} << 30;
    if (!press) flags |= LPARAM{1} << 31;
    bool consumed = false;
    FromUser(hwnd, [&] {
        if (vk) consumed = UserInputKey(hwnd, msg, vk, flags);
        if (consumed || !press || !IsWindow(hwnd)) return;
        for (unsigned code : CharCodes(event))
            if (IsWindow(hwnd) && UserInputChar(hwnd, code)) consumed = true;
    });
    return consumed;
}

bool QtUiHost::MouseEvent(HWND hwnd, QWidget* widget, QEvent* event)
{
    auto* mouse = static_cast<QMouseEvent*>(event);
    const UINT msg = MouseMessage(event->type(), mouse->button());
    if (!msg) return true;
    UINT keys = MouseKeys(mouse->buttons(), mouse->modifiers());
    if (msg >= WM_XBUTTONDOWN && msg <= WM_XBUTTONDBLCLK) keys |= (mouse->button() == Qt::XButton1 ? 1u : 2u) << 16;
    SyncModifiers(mouse->modifiers());
    if (event->type() == QEvent::MouseButtonPress && !IsWindowEnabled(GetAncestor(hwnd, GA_ROOT))) RaiseActiveWindow();
    SetMouseWidget(widget);
    const QPoint p = mouse->position().toPoint();
    UserInputMouse(hwnd, msg, keys, p.x(), p.y());
    return true;
}

// ---- Drops of files ---------------------------------------------------------------------------

HWND QtUiHost::DropWindowAt(HWND top, const QPoint& pos, POINT* client)
{
    QWidget* topWidget = OuterWidget(top);
    if (!topWidget) return nullptr;
    QWidget* under = topWidget->childAt(pos);
    HWND h = under ? HwndOf(under) : nullptr;
    if (!h) h = top;   // the menu bar, or a part of no window
    PeerWindow* w = Find(h);
    QWidget* area = w && w->client ? w->client.data() : topWidget;
    const QPoint local = area == topWidget ? pos : area->mapFrom(topWidget, pos);
    *client = {local.x(), local.y()};
    return h;
}

void QtUiHost::DragOver(HWND top, QDragMoveEvent* event)
{
    POINT client;
    const HWND h = DropWindowAt(top, event->position().toPoint(), &client);
    if (h && UserDropTarget(h) && !LocalFiles(event->mimeData()).empty() && TakeAsCopy(event))
        event->accept();
    else
        event->ignore();
}

void QtUiHost::Drop(HWND top, QDropEvent* event)
{
    IdleDue();
    POINT client;
    const HWND h = DropWindowAt(top, event->position().toPoint(), &client);
    const std::vector<std::string> paths = LocalFiles(event->mimeData());
    if (h && !paths.empty() && TakeAsCopy(event) && UserInputDropFiles(h, paths, client))
        event->accept();
    else
        event->ignore();
}

} // namespace qtpeer
