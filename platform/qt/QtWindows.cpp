// Window peers: the widgets that show each window of the core and follow its
// state. Top-level windows become Qt windows with a surface as client area;
// child windows of the program's own classes and owner-drawn controls become
// surfaces; the standard controls become native widgets. Every change the core
// reports is pulled with the ordinary calls of the window system and applied
// with the widget's signals blocked, so a change made by the program never
// comes back as the user's.

#include "QtHost.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPaintEvent>
#include <QShowEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSlider>
#include <QTextCursor>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWindow>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Surface.h"
#include "platform/res/Icons.h"
#include "platform/user/TreeView.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace qtpeer {

namespace {

// How long the window system may take to answer an activation the peer asked for.
constexpr std::chrono::milliseconds kActivationAnswerTime{1000};

constexpr const char* kHwndProperty = "terravaHwnd";
constexpr unsigned kAllChanges = PeerChange::Style | PeerChange::Font | PeerChange::Text | PeerChange::Items |
                                 PeerChange::Selection | PeerChange::Check | PeerChange::Range |
                                 PeerChange::Image | PeerChange::Geometry | PeerChange::Enabled |
                                 PeerChange::Visible | PeerChange::Focus | PeerChange::Menu;

bool Has(unsigned changes, PeerChange bit) { return (changes & static_cast<unsigned>(bit)) != 0; }

void Tag(QWidget* widget, HWND hwnd)
{
    widget->setProperty(kHwndProperty, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(hwnd)));
}

HWND TagOf(const QObject* object)
{
    const QVariant v = object->property(kHwndProperty);
    return v.isValid() ? reinterpret_cast<HWND>(v.value<quintptr>()) : nullptr;
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }
DWORD ExStyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_EXSTYLE)); }

// Both peers of one window forward to the host while it runs; the relay itself
// is never deleted, so windows that outlive the peer reach nothing.
class PeerRelay final : public IWindowPeer {
public:
    void Changed(HWND hwnd, unsigned changes, const RECT* dirty) override
    {
        if (QtUiHost* host = QtUiHost::Instance()) host->Changed(hwnd, changes, dirty);
    }
    void Detach(HWND hwnd) override
    {
        if (QtUiHost* host = QtUiHost::Instance()) host->Detach(hwnd);
    }
};

IWindowPeer* Relay()
{
    static PeerRelay* relay = new PeerRelay;
    return relay;
}

bool IsFileDialogFrame(HWND hwnd)
{
    char cls[64] = {};
    GetClassName(hwnd, cls, sizeof(cls));
    return strcasecmp(cls, FILE_DIALOG_FRAME_CLASS) == 0;
}

// An icon-style button that holds an icon: Windows draws the picture without
// the caption.
bool ShowsImageOnly(HWND hwnd)
{
    if (!(StyleOf(hwnd) & BS_ICON)) return false;
    const auto icon = reinterpret_cast<HICON>(SendMessage(hwnd, BM_GETIMAGE, IMAGE_ICON, 0));
    return IconSizeOf(icon) > 0;
}

// The widget a window's kind calls for, from its class and style.
WidgetKind KindFor(HWND hwnd)
{
    const DWORD style = StyleOf(hwnd);
    if (!(style & WS_CHILD)) return WidgetKind::TopLevel;
    char cls[64] = {};
    GetClassName(hwnd, cls, sizeof(cls));
    auto is = [&](const char* name) { return strcasecmp(cls, name) == 0; };
    if (is(WC_BUTTON)) {
        const bool pushLike = (style & BS_PUSHLIKE) != 0;
        switch (style & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE: return pushLike ? WidgetKind::PushButton : WidgetKind::CheckBox;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return pushLike ? WidgetKind::PushButton : WidgetKind::RadioButton;
        case BS_GROUPBOX: return WidgetKind::GroupBox;
        case BS_OWNERDRAW: return WidgetKind::Surface;
        default: return WidgetKind::PushButton;
        }
    }
    if (is(WC_EDIT)) return (style & ES_MULTILINE) ? WidgetKind::TextEdit : WidgetKind::LineEdit;
    if (is(WC_STATIC)) return (style & SS_TYPEMASK) == SS_OWNERDRAW ? WidgetKind::Surface : WidgetKind::Label;
    if (is(WC_COMBOBOX)) return WidgetKind::ComboBox;
    // An owner-drawn list box paints its rows through the program, like a surface.
    if (is(WC_LISTBOX))
        return (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) ? WidgetKind::Surface : WidgetKind::ListBox;
    if (is(WC_TREEVIEW)) return WidgetKind::Tree;
    if (is(PROGRESS_CLASS)) return WidgetKind::Progress;
    if (is(TRACKBAR_CLASS)) return WidgetKind::Slider;
    return WidgetKind::Surface;
}

bool IsCheckStyle(DWORD style)
{
    const DWORD t = style & BS_TYPEMASK;
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE ||
           t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}

QColor ColorOf(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Item texts of a combo or list box by its own messages.
QStringList ItemTexts(HWND hwnd, UINT countMsg, UINT lengthMsg, UINT textMsg)
{
    QStringList out;
    const int n = static_cast<int>(SendMessage(hwnd, countMsg, 0, 0));
    for (int i = 0; i < n; ++i) {
        const LRESULT len = SendMessage(hwnd, lengthMsg, static_cast<WPARAM>(i), 0);
        std::string text(static_cast<size_t>(std::max<LRESULT>(len, 0)) + 1, '\0');
        if (len >= 0) SendMessage(hwnd, textMsg, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        text.resize(std::strlen(text.c_str()));
        out << FromCp932(text);
    }
    return out;
}

// Character position in Qt text of a byte offset into the window's CP932 text
// (line ends of a multi-line edit counted as Qt keeps them, one character).
int CharPosition(HWND hwnd, int byteOffset, bool multiLine)
{
    const int length = GetWindowTextLength(hwnd);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    GetWindowText(hwnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(std::clamp(byteOffset, 0, length)));
    QString prefix = FromCp932(text);
    if (multiLine) prefix.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return static_cast<int>(prefix.size());
}

// The picture of a program icon at its handle's size.
QPixmap IconPicture(HICON icon)
{
    const int size = std::max(1, IconSizeOf(icon));
    std::vector<uint32_t> pixels;
    RenderProgramIcon(IconIdOf(icon), size, &pixels);
    const QImage image(reinterpret_cast<const uchar*>(pixels.data()), size, size, size * 4,
                       QImage::Format_ARGB32_Premultiplied);
    return QPixmap::fromImage(image.copy());
}

// Top-level windows: the close box and the user's moves and resizes go to the
// core, which decides; the Qt close is always refused.
class TopLevelWidget : public QWidget {
public:
    explicit TopLevelWidget(HWND hwnd) : QWidget(nullptr, Qt::Window), m_hwnd(hwnd)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        UserInputClose(m_hwnd);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (QtUiHost* host = QtUiHost::Instance()) host->TopLevelGeometryChanged(m_hwnd, event->spontaneous());
    }
    void moveEvent(QMoveEvent* event) override
    {
        QWidget::moveEvent(event);
        if (QtUiHost* host = QtUiHost::Instance()) host->TopLevelGeometryChanged(m_hwnd, event->spontaneous());
    }
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate)
            if (QtUiHost* host = QtUiHost::Instance()) host->TopLevelActivated(m_hwnd);
        return QWidget::event(event);
    }
    // Drags of files over any window inside come here (child widgets take no drops).
    void dragEnterEvent(QDragEnterEvent* event) override { dragMoveEvent(event); }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (QtUiHost* host = QtUiHost::Instance()) host->DragOver(m_hwnd, event);
    }
    void dropEvent(QDropEvent* event) override
    {
        if (QtUiHost* host = QtUiHost::Instance()) host->Drop(m_hwnd, event);
    }

private:
    HWND m_hwnd;
};

// True when the window or one inside it accepts dropped files.
bool TreeAcceptsFiles(HWND hwnd)
{
    if (ExStyleOf(hwnd) & WS_EX_ACCEPTFILES) return true;
    for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (TreeAcceptsFiles(c)) return true;
    return false;
}

// The system's edits take no drops: files dragged over one go on to the window
// that accepts them.
void RefuseDrops(QWidget* edit)
{
    edit->setAcceptDrops(false);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(edit)) area->viewport()->setAcceptDrops(false);
}

// Window flags from the Win32 frame styles. A frameless pop-up tool window
// that stays on top (a tool tip) is a Qt tool tip: the window system keeps it
// above every other window and never activates it, which a plain frameless
// window on top does not get without a window manager.
Qt::WindowFlags TopLevelFlags(HWND hwnd)
{
    const DWORD style = StyleOf(hwnd);
    const DWORD ex = ExStyleOf(hwnd);
    constexpr DWORD kTipExStyles = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    if ((style & WS_POPUP) && !(style & (WS_CAPTION | WS_THICKFRAME)) && (ex & kTipExStyles) == kTipExStyles)
        return Qt::ToolTip;
    Qt::WindowFlags flags = (ex & WS_EX_TOOLWINDOW) ? Qt::Tool : (GetWindow(hwnd, GW_OWNER) ? Qt::Dialog : Qt::Window);
    if ((style & WS_CAPTION) == WS_CAPTION) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
        if (style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
    } else if (!(style & (WS_THICKFRAME | WS_DLGFRAME))) {
        flags |= Qt::FramelessWindowHint;
    }
    if (ex & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

// Check boxes and radio buttons take a click anywhere inside the control, as
// the system's own do (a click right of a short label selects it); Qt's take
// it only on the mark and the label.
template <class Button>
class WholeAreaButton : public Button {
public:
    using Button::Button;

protected:
    bool hitButton(const QPoint& pos) const override { return this->rect().contains(pos); }
};

// A new widget of type T under parent, set up by setup.
template <class T, class Setup>
QWidget* Make(QWidget* parent, Setup setup)
{
    auto* widget = new T(parent);
    setup(widget);
    return widget;
}

// Counts the peer's own changes to widgets, during which Qt's reactions (focus
// moving off a hidden widget, say) are not the user's.
struct ApplyScope {
    explicit ApplyScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~ApplyScope() { --m_depth; }
    int& m_depth;
};

} // namespace

// ---- Surfaces -------------------------------------------------------------------------

SurfaceWidget::SurfaceWidget(HWND hwnd, QWidget* parent) : QWidget(parent), m_hwnd(hwnd)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // A click gives no focus by itself: the window's handlers decide with
    // SetFocus, which reaches the widget whatever its policy.
    setFocusPolicy(Qt::NoFocus);
}

void SurfaceWidget::paintEvent(QPaintEvent* event)
{
    if (QtUiHost* host = QtUiHost::Instance()) host->PaintSurface(this, m_hwnd, event);
}

// A window that comes onto the screen is painted whole, as the system does with
// the windows it exposes (a window created visible, or a child shown with its
// dialog, has nothing invalid in the core yet).
void SurfaceWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (IsWindow(m_hwnd)) InvalidateRect(m_hwnd, nullptr, TRUE);
}

void QtUiHost::PaintSurface(QWidget* widget, HWND hwnd, QPaintEvent* event)
{
    if (!Find(hwnd)) return;
    // The core paints what is out of date into the window's surface first; a
    // change it reports meanwhile is shown by a later paint.
    const HWND saved = m_painting;
    m_painting = hwnd;
    UpdateWindow(hwnd);
    m_painting = saved;
    if (!Find(hwnd)) return;
    QPainter painter(widget);
    const QColor face = ColorOf(GetSysColor(COLOR_BTNFACE));
    Surface* surface = UserWindowSurface(hwnd);
    if (!surface) {
        painter.fillRect(event->rect(), face);
        return;
    }
    // The surface's pixels are B, G, R, X: Qt's RGB32 on this byte order, shown without a copy.
    const QImage image(surface->Bits(), surface->Width(), surface->Height(), surface->Stride(), QImage::Format_RGB32);
    painter.drawImage(QPoint(0, 0), image);
    if (ShownWindow* shown = OpenShown(hwnd)) {
        ++shown->paints;
        const QString caption = WindowTextOf(hwnd);
        if (!caption.isEmpty()) shown->caption = caption;
    }
    const QRegion beyond = QRegion(widget->rect()) - QRegion(0, 0, surface->Width(), surface->Height());
    for (const QRect& r : beyond) painter.fillRect(r, face);
}

// ---- Peers of windows ------------------------------------------------------------------

PeerWindow* QtUiHost::Find(HWND hwnd)
{
    auto it = m_windows.find(hwnd);
    return it == m_windows.end() ? nullptr : it->second.get();
}

HWND QtUiHost::HwndOf(const QObject* object) const
{
    for (const QObject* o = object; o; o = o->parent()) {
        if (HWND h = TagOf(o)) return m_windows.count(h) ? h : nullptr;
        if (o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow()) return nullptr;
    }
    return nullptr;
}

HWND QtUiHost::ExactHwndOf(const QObject* object) const
{
    HWND h = TagOf(object);
    auto it = h ? m_windows.find(h) : m_windows.end();
    if (it == m_windows.end()) return nullptr;
    const PeerWindow& w = *it->second;
    return (w.kind == WidgetKind::TopLevel ? w.client.data() : w.widget.data()) == object ? h : nullptr;
}

QWidget* QtUiHost::OuterWidget(HWND hwnd)
{
    PeerWindow* w = Find(hwnd);
    return w ? w->widget.data() : nullptr;
}

QWidget* QtUiHost::SurfaceOf(HWND hwnd)
{
    PeerWindow* w = Find(hwnd);
    if (!w || (w->kind != WidgetKind::TopLevel && w->kind != WidgetKind::Surface)) return nullptr;
    return w->client.data();
}

IWindowPeer* QtUiHost::CreatePeer(HWND hwnd)
{
    auto record = std::make_unique<PeerWindow>();
    record->hwnd = hwnd;
    record->kind = KindFor(hwnd);
    if (record->kind != WidgetKind::TopLevel) {
        PeerWindow* parent = Find(GetParent(hwnd));
        if (!parent || !parent->client) return nullptr;
    }
    PeerWindow& w = *record;
    m_windows[hwnd] = std::move(record);
    ApplyScope scope(m_applying);
    CreateWidgets(w);
    Apply(w, kAllChanges, nullptr);
    return Relay();
}

void QtUiHost::CreateWidgets(PeerWindow& w)
{
    const HWND hwnd = w.hwnd;
    QWidget* parent = nullptr;
    if (w.kind != WidgetKind::TopLevel) {
        PeerWindow* p = Find(GetParent(hwnd));
        parent = p ? p->client.data() : nullptr;
    }
    QWidget* widget = nullptr;
    switch (w.kind) {
    case WidgetKind::TopLevel: {
        auto* top = new TopLevelWidget(hwnd);
        auto* client = new SurfaceWidget(hwnd, top);
        Tag(client, hwnd);
        w.client = client;
        widget = top;
        break;
    }
    case WidgetKind::Surface: widget = new SurfaceWidget(hwnd, parent); break;
    case WidgetKind::PushButton: widget = Make<QPushButton>(parent, [](auto* b) { b->setAutoDefault(false); }); break;
    case WidgetKind::CheckBox: widget = new WholeAreaButton<QCheckBox>(parent); break;
    case WidgetKind::RadioButton:
        // The core keeps a radio group exclusive.
        widget = Make<WholeAreaButton<QRadioButton>>(parent, [](auto* r) { r->setAutoExclusive(false); });
        break;
    case WidgetKind::GroupBox:
        // A frame drawn over its sibling controls, which stay clickable through it.
        widget = Make<QGroupBox>(parent, [](auto* g) {
            g->setAttribute(Qt::WA_TransparentForMouseEvents);
            g->setFocusPolicy(Qt::NoFocus);
        });
        break;
    case WidgetKind::LineEdit: widget = Make<QLineEdit>(parent, RefuseDrops); break;
    case WidgetKind::TextEdit: widget = Make<QPlainTextEdit>(parent, RefuseDrops); break;
    case WidgetKind::Label: widget = Make<QLabel>(parent, [](auto* l) { l->setTextFormat(Qt::PlainText); }); break;
    case WidgetKind::ComboBox:
        widget = Make<QComboBox>(parent, [](auto* c) { c->setInsertPolicy(QComboBox::NoInsert); });
        break;
    case WidgetKind::ListBox: widget = new QListWidget(parent); break;
    case WidgetKind::Tree:
        widget = Make<QTreeWidget>(parent, [](auto* t) {
            t->setHeaderHidden(true);
            t->setColumnCount(1);
            t->setSelectionMode(QAbstractItemView::SingleSelection);
        });
        break;
    case WidgetKind::Progress: widget = Make<QProgressBar>(parent, [](auto* p) { p->setTextVisible(false); }); break;
    case WidgetKind::Slider: widget = new QSlider(parent); break;
    }
    Tag(widget, hwnd);
    w.widget = widget;
    if (w.kind != WidgetKind::TopLevel) w.client = widget;
    ConnectInput(w);
}

void QtUiHost::Changed(HWND hwnd, unsigned changes, const RECT* dirty)
{
    PeerWindow* w = Find(hwnd);
    if (!w) return;
    ApplyScope scope(m_applying);
    Apply(*w, changes, dirty);
}

void QtUiHost::Apply(PeerWindow& w, unsigned changes, const RECT* dirty)
{
    const HWND hwnd = w.hwnd;
    if (!IsWindow(hwnd)) return;
    if (Has(changes, PeerChange::Style)) ApplyStyle(w);
    QWidget* widget = w.widget;
    if (!widget) return;
    const QSignalBlocker blocker(widget);
    if (Has(changes, PeerChange::Style) || Has(changes, PeerChange::Font)) ApplyFont(w);
    if (Has(changes, PeerChange::Text)) ApplyText(w);
    if (Has(changes, PeerChange::Items)) ApplyItems(w);
    if (Has(changes, PeerChange::Items) || Has(changes, PeerChange::Selection)) ApplySelection(w);
    if (Has(changes, PeerChange::Check)) {
        const int check = static_cast<int>(SendMessage(hwnd, BM_GETCHECK, 0, 0));
        if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            box->setCheckState(check == BST_CHECKED ? Qt::Checked
                                                    : check == BST_INDETERMINATE ? Qt::PartiallyChecked : Qt::Unchecked);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            if (button->isCheckable()) button->setChecked(check == BST_CHECKED);
            if (m_inputFrom != hwnd && qobject_cast<QPushButton*>(widget))
                button->setDown((SendMessage(hwnd, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0);
        }
    }
    if (Has(changes, PeerChange::Range)) {
        if (auto* bar = qobject_cast<QProgressBar*>(widget)) {
            PBRANGE range{0, 100};
            SendMessage(hwnd, PBM_GETRANGE, 0, reinterpret_cast<LPARAM>(&range));
            // An empty range would make Qt show a busy bar.
            bar->setRange(range.iLow, std::max(range.iHigh, range.iLow + 1));
            bar->setValue(static_cast<int>(SendMessage(hwnd, PBM_GETPOS, 0, 0)));
        } else if (auto* slider = qobject_cast<QSlider*>(widget)) {
            slider->setRange(static_cast<int>(SendMessage(hwnd, TBM_GETRANGEMIN, 0, 0)),
                             static_cast<int>(SendMessage(hwnd, TBM_GETRANGEMAX, 0, 0)));
            const int page = static_cast<int>(SendMessage(hwnd, TBM_GETPAGESIZE, 0, 0));
            if (page > 0) slider->setPageStep(page);
            slider->setSingleStep(std::max(1, static_cast<int>(SendMessage(hwnd, TBM_GETLINESIZE, 0, 0))));
            if (!slider->isSliderDown()) slider->setValue(static_cast<int>(SendMessage(hwnd, TBM_GETPOS, 0, 0)));
        }
    }
    if (Has(changes, PeerChange::Image) || Has(changes, PeerChange::Style)) ApplyImage(w);
    if (Has(changes, PeerChange::Geometry) || Has(changes, PeerChange::Style)) ApplyGeometry(w);
    if (Has(changes, PeerChange::Enabled) && w.kind != WidgetKind::TopLevel) {
        // A disabled top-level window looks as before; the input filter keeps the user out.
        widget->setEnabled(IsWindowEnabled(hwnd) != FALSE);
    }
    if (Has(changes, PeerChange::Visible)) {
        bool visible = (StyleOf(hwnd) & WS_VISIBLE) != 0;
        // A file dialog's frame stays hidden while this peer shows the dialog:
        // its panel goes into the peer's own file dialog.
        if (w.kind == WidgetKind::TopLevel && GetUiHost() == this && IsFileDialogFrame(hwnd)) visible = false;
        if (w.kind == WidgetKind::TopLevel && visible && IsIconic(hwnd))
            widget->showMinimized();
        else if (widget->isHidden() == visible)
            widget->setVisible(visible);
        if (w.kind == WidgetKind::TopLevel) {
            NoteShown(hwnd, visible);
            // A window shown goes on top of the others; one hidden leaves the order.
            if (visible != (std::find(m_stacking.begin(), m_stacking.end(), hwnd) != m_stacking.end()))
                NoteStacked(hwnd, visible);
        }
    }
    if (Has(changes, PeerChange::Focus)) ApplyFocus(w);
    if (Has(changes, PeerChange::Menu) && w.kind == WidgetKind::TopLevel) QueueMenuSync(hwnd);
    if (Has(changes, PeerChange::Surface)) {
        if (QWidget* surface = SurfaceOf(hwnd)) {
            const QRect area = dirty ? QRect(dirty->left, dirty->top, dirty->right - dirty->left, dirty->bottom - dirty->top)
                                     : surface->rect();
            if (m_painting == hwnd) {
                // Painted while being shown: show it once more after this paint.
                QPointer<QWidget> guard(surface);
                QMetaObject::invokeMethod(surface, [guard, area] { if (guard) guard->update(area); }, Qt::QueuedConnection);
            } else {
                surface->update(area);
            }
        }
    }
}

void QtUiHost::ApplyStyle(PeerWindow& w)
{
    const HWND hwnd = w.hwnd;
    if (KindFor(hwnd) != w.kind || !w.widget) {
        // The window changed kind (a button that became a check box, a child that
        // became a top-level): new widgets, with the child windows' widgets moved over.
        QPointer<QWidget> old = w.widget;
        w.kind = KindFor(hwnd);
        w.widget = nullptr;
        w.client = nullptr;
        w.menuBar = nullptr;
        CreateWidgets(w);
        for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (PeerWindow* child = Find(c); child && child->widget) child->widget->setParent(w.client);
        for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (PeerWindow* child = Find(c)) Apply(*child, PeerChange::Geometry | PeerChange::Visible, nullptr);
        if (old) {
            old->hide();
            old->deleteLater();
        }
        Apply(w, kAllChanges & ~static_cast<unsigned>(PeerChange::Style), nullptr);
    }
    QWidget* widget = w.widget;
    const QSignalBlocker blocker(widget);
    const DWORD style = StyleOf(hwnd);
    // Edits and lists draw a frame only with a border style, as their system
    // counterparts do (a borderless read-only edit reads as a label).
    const bool bordered = (style & WS_BORDER) || (ExStyleOf(hwnd) & WS_EX_CLIENTEDGE);
    if (auto* frame = qobject_cast<QFrame*>(widget); frame && (w.kind == WidgetKind::TextEdit || w.kind == WidgetKind::ListBox))
        frame->setFrameShape(bordered ? QFrame::StyledPanel : QFrame::NoFrame);
    switch (w.kind) {
    case WidgetKind::TopLevel: {
        const Qt::WindowFlags flags = TopLevelFlags(hwnd);
        if (widget->windowFlags() != flags) {
            const bool visible = widget->isVisible();
            widget->setWindowFlags(flags);   // hides a shown window
            if (visible) widget->show();
        }
        if (PeerWindow* owner = Find(GetWindow(hwnd, GW_OWNER)); owner && owner->widget) {
            widget->winId();
            owner->widget->winId();
            widget->windowHandle()->setTransientParent(owner->widget->windowHandle());
        }
        break;
    }
    case WidgetKind::PushButton: {
        auto* button = static_cast<QPushButton*>(widget);
        button->setDefault((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        button->setCheckable(IsCheckStyle(style));
        button->setFlat((style & BS_FLAT) != 0);
        break;
    }
    case WidgetKind::CheckBox: {
        const DWORD t = style & BS_TYPEMASK;
        static_cast<QCheckBox*>(widget)->setTristate(t == BS_3STATE || t == BS_AUTO3STATE);
        break;
    }
    case WidgetKind::LineEdit: {
        auto* edit = static_cast<QLineEdit*>(widget);
        edit->setFrame(bordered);
        edit->setReadOnly((style & ES_READONLY) != 0);
        edit->setEchoMode((style & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
        edit->setAlignment(((style & 3) == ES_RIGHT ? Qt::AlignRight : (style & 3) == ES_CENTER ? Qt::AlignHCenter
                                                                                                : Qt::AlignLeft) |
                           Qt::AlignVCenter);
        if ((style & ES_NUMBER) && !edit->validator())
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        else if (!(style & ES_NUMBER) && edit->validator())
            edit->setValidator(nullptr);
        break;
    }
    case WidgetKind::TextEdit: {
        auto* edit = static_cast<QPlainTextEdit*>(widget);
        edit->setReadOnly((style & ES_READONLY) != 0);
        edit->setLineWrapMode((style & ES_AUTOHSCROLL) || (style & WS_HSCROLL) ? QPlainTextEdit::NoWrap
                                                                                : QPlainTextEdit::WidgetWidth);
        edit->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        break;
    }
    case WidgetKind::Label: {
        auto* label = static_cast<QLabel*>(widget);
        const DWORD type = style & SS_TYPEMASK;
        const Qt::Alignment vertical = (style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
        label->setAlignment((type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft) |
                            vertical);
        label->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
        QFrame::Shape shape = QFrame::NoFrame;
        QFrame::Shadow shadow = QFrame::Plain;
        if (type == SS_BLACKFRAME) shape = QFrame::Box;
        if (type == SS_ETCHEDHORZ) {
            shape = QFrame::HLine;
            shadow = QFrame::Sunken;
        }
        if (type == SS_ETCHEDFRAME || (style & SS_SUNKEN)) {
            shape = type == SS_ETCHEDFRAME ? QFrame::Box : QFrame::Panel;
            shadow = QFrame::Sunken;
        }
        label->setFrameShape(shape);
        label->setFrameShadow(shadow);
        const bool filled = type == SS_BLACKRECT || type == SS_GRAYRECT || type == SS_WHITERECT;
        label->setAutoFillBackground(filled);
        if (filled) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::Window, type == SS_BLACKRECT ? QColor(Qt::black)
                                              : type == SS_GRAYRECT ? ColorOf(GetSysColor(COLOR_BTNSHADOW))
                                                                    : QColor(Qt::white));
            label->setPalette(palette);
        }
        break;
    }
    case WidgetKind::ComboBox: {
        auto* combo = static_cast<QComboBox*>(widget);
        const bool editable = (style & 3) != CBS_DROPDOWNLIST;
        if (editable && !combo->isEditable()) {
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            RefuseDrops(combo->lineEdit());
            const HWND h = hwnd;
            connect(combo->lineEdit(), &QLineEdit::textEdited, this,
                    [this, h](const QString& text) { FromUser(h, [&] { UserTypedText(h, text); }); });
        } else if (!editable && combo->isEditable()) {
            combo->setEditable(false);
        }
        break;
    }
    case WidgetKind::ListBox: {
        auto* list = static_cast<QListWidget*>(widget);
        list->setSelectionMode((style & LBS_NOSEL)            ? QAbstractItemView::NoSelection
                               : (style & LBS_EXTENDEDSEL)    ? QAbstractItemView::ExtendedSelection
                               : (style & LBS_MULTIPLESEL)    ? QAbstractItemView::MultiSelection
                                                              : QAbstractItemView::SingleSelection);
        break;
    }
    case WidgetKind::Progress:
        static_cast<QProgressBar*>(widget)->setOrientation((style & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
        break;
    case WidgetKind::Slider: {
        auto* slider = static_cast<QSlider*>(widget);
        const bool vertical = (style & TBS_VERT) != 0;
        slider->setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
        slider->setInvertedAppearance(vertical);   // the minimum sits at the top, as the system draws it
        slider->setTickPosition((style & TBS_NOTICKS) ? QSlider::NoTicks
                                : (style & TBS_BOTH)  ? QSlider::TicksBothSides
                                                      : QSlider::TicksBelow);
        break;
    }
    case WidgetKind::Surface:
    case WidgetKind::RadioButton:
    case WidgetKind::GroupBox: break;
    }
    ApplyDropAcceptance(hwnd);
}

// The top-level widget takes drags while its window or one inside accepts
// files; the core decides where a drag may drop (UserDropTarget).
void QtUiHost::ApplyDropAcceptance(HWND hwnd)
{
    const HWND root = GetAncestor(hwnd, GA_ROOT);
    PeerWindow* top = Find(root);
    if (!top || !top->widget) return;
    const bool accepts = (ExStyleOf(hwnd) & WS_EX_ACCEPTFILES) != 0;
    // Only a window that differs from what the top-level widget shows needs a
    // look over the whole tree (a child that stopped accepting, say).
    if (accepts != top->widget->acceptDrops()) top->widget->setAcceptDrops(accepts || TreeAcceptsFiles(root));
}

void QtUiHost::ApplyFont(PeerWindow& w)
{
    if (w.kind == WidgetKind::TopLevel || w.kind == WidgetKind::Surface) return;
    HFONT font = reinterpret_cast<HFONT>(SendMessage(w.hwnd, WM_GETFONT, 0, 0));
    LOGFONTA lf{};
    if (!font || GetObject(font, sizeof(lf), &lf) != sizeof(lf)) {
        w.widget->setFont(QFont());
        return;
    }
    // The size, weight and slant of the font; the face stays the dialog gothic
    // (its fixed-pitch variant for fixed-pitch fonts).
    QFont q = QApplication::font();
    if (lf.lfHeight != 0) q.setPixelSize(std::abs(static_cast<int>(lf.lfHeight)));
    if ((lf.lfPitchAndFamily & 3) == FIXED_PITCH) q.setFamily(QStringLiteral("IPAGothic"));
    q.setBold(lf.lfWeight >= FW_SEMIBOLD);
    q.setItalic(lf.lfItalic != 0);
    q.setUnderline(lf.lfUnderline != 0);
    w.widget->setFont(q);
}

void QtUiHost::ApplyText(PeerWindow& w)
{
    const HWND hwnd = w.hwnd;
    QWidget* widget = w.widget;
    const QString text = WindowTextOf(hwnd);
    switch (w.kind) {
    case WidgetKind::TopLevel: widget->setWindowTitle(text); break;
    case WidgetKind::PushButton:
        // A button of icon style that has its picture shows the picture alone.
        static_cast<QAbstractButton*>(widget)->setText(ShowsImageOnly(hwnd) ? QString() : text);
        break;
    case WidgetKind::CheckBox:
    case WidgetKind::RadioButton: static_cast<QAbstractButton*>(widget)->setText(text); break;
    case WidgetKind::GroupBox: static_cast<QGroupBox*>(widget)->setTitle(text); break;
    case WidgetKind::Label:
        if ((StyleOf(hwnd) & SS_TYPEMASK) != SS_ICON)
            static_cast<QLabel*>(widget)->setText((StyleOf(hwnd) & SS_NOPREFIX) ? text : WithoutMnemonics(text));
        break;
    case WidgetKind::LineEdit: {
        auto* edit = static_cast<QLineEdit*>(widget);
        if (edit->text() != text) edit->setText(text);   // setText moves the caret
        break;
    }
    case WidgetKind::TextEdit: {
        auto* edit = static_cast<QPlainTextEdit*>(widget);
        QString plain = text;
        plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        if (edit->toPlainText() != plain) edit->setPlainText(plain);
        break;
    }
    case WidgetKind::ComboBox: {
        auto* combo = static_cast<QComboBox*>(widget);
        if (combo->isEditable() && combo->currentText() != text) combo->setEditText(text);
        break;
    }
    default: break;
    }
}

// The tree as the core holds it: rebuilt when texts, order, checks or the
// opened items differ from what is shown. Each item keeps its handle.
void QtUiHost::ApplyTreeItems(HWND hwnd, QTreeWidget* tree)
{
    struct Shown {
        qulonglong handle;
        int depth;
        QString text;
        bool expanded;
        int check;   // -1: no box
    };
    const bool boxes = (StyleOf(hwnd) & TVS_CHECKBOXES) != 0;
    std::vector<Shown> wanted;
    auto walk = [&](auto& self, HTREEITEM first, int depth) -> void {
        for (HTREEITEM item = first; item;
             item = reinterpret_cast<HTREEITEM>(SendMessage(hwnd, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
            char text[1024] = {};
            TVITEM info{};
            info.mask = TVIF_TEXT | TVIF_STATE;
            info.hItem = item;
            info.pszText = text;
            info.cchTextMax = static_cast<int>(sizeof(text));
            SendMessage(hwnd, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&info));
            const int image = static_cast<int>((info.state & TVIS_STATEIMAGEMASK) >> 12);
            wanted.push_back({reinterpret_cast<qulonglong>(item), depth, FromCp932(text),
                              (info.state & TVIS_EXPANDED) != 0, boxes ? (image == 2 ? 1 : 0) : -1});
            self(self, reinterpret_cast<HTREEITEM>(SendMessage(hwnd, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))),
                 depth + 1);
        }
    };
    walk(walk, reinterpret_cast<HTREEITEM>(SendMessage(hwnd, TVM_GETNEXTITEM, TVGN_ROOT, 0)), 0);

    std::vector<Shown> shown;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        int depth = 0;
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) ++depth;
        const Qt::CheckState state = (*it)->checkState(0);
        shown.push_back({(*it)->data(0, Qt::UserRole).toULongLong(), depth, (*it)->text(0), (*it)->isExpanded(),
                         (*it)->data(0, Qt::CheckStateRole).isValid() ? (state == Qt::Checked ? 1 : 0) : -1});
    }
    auto same = [](const Shown& a, const Shown& b) {
        return a.handle == b.handle && a.depth == b.depth && a.text == b.text && a.expanded == b.expanded &&
               a.check == b.check;
    };
    if (std::equal(wanted.begin(), wanted.end(), shown.begin(), shown.end(), same)) return;

    tree->clear();
    std::vector<QTreeWidgetItem*> chain;
    std::vector<QTreeWidgetItem*> opened;
    for (const Shown& s : wanted) {
        chain.resize(static_cast<size_t>(s.depth));
        auto* item = chain.empty() ? new QTreeWidgetItem(tree) : new QTreeWidgetItem(chain.back());
        item->setText(0, s.text);
        item->setData(0, Qt::UserRole, s.handle);
        if (s.check >= 0) item->setCheckState(0, s.check ? Qt::Checked : Qt::Unchecked);
        if (s.expanded) opened.push_back(item);
        chain.push_back(item);
    }
    for (QTreeWidgetItem* item : opened) item->setExpanded(true);
}

void QtUiHost::ApplyItems(PeerWindow& w)
{
    if (auto* combo = qobject_cast<QComboBox*>(w.widget.data())) {
        const QStringList items = ItemTexts(w.hwnd, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT);
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
        if (shown != items) {
            const QString edited = combo->currentText();
            combo->clear();
            combo->addItems(items);
            if (combo->isEditable()) combo->setEditText(edited);
        }
    } else if (auto* tree = qobject_cast<QTreeWidget*>(w.widget.data())) {
        ApplyTreeItems(w.hwnd, tree);
    } else if (auto* list = qobject_cast<QListWidget*>(w.widget.data())) {
        const QStringList items = ItemTexts(w.hwnd, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT);
        QStringList shown;
        for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
        if (shown != items) {
            list->clear();
            list->addItems(items);
        }
    }
}

void QtUiHost::ApplySelection(PeerWindow& w)
{
    const HWND hwnd = w.hwnd;
    QWidget* widget = w.widget;
    switch (w.kind) {
    case WidgetKind::ComboBox: {
        auto* combo = static_cast<QComboBox*>(widget);
        const int index = static_cast<int>(SendMessage(hwnd, CB_GETCURSEL, 0, 0));
        if (combo->currentIndex() != index) {
            const QString text = WindowTextOf(hwnd);
            combo->setCurrentIndex(index);
            if (combo->isEditable() && combo->currentText() != text) combo->setEditText(text);
        }
        break;
    }
    case WidgetKind::ListBox: {
        auto* list = static_cast<QListWidget*>(widget);
        if (list->selectionMode() == QAbstractItemView::SingleSelection ||
            list->selectionMode() == QAbstractItemView::NoSelection) {
            const int row = static_cast<int>(SendMessage(hwnd, LB_GETCURSEL, 0, 0));
            if (row < 0) {
                list->clearSelection();
                list->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
            } else if (list->currentRow() != row || !list->item(row)->isSelected()) {
                list->setCurrentRow(row);
            }
        } else {
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setSelected(SendMessage(hwnd, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0);
            const int caret = static_cast<int>(SendMessage(hwnd, LB_GETCARETINDEX, 0, 0));
            if (caret >= 0 && caret < list->count() && list->currentRow() != caret)
                list->setCurrentRow(caret, QItemSelectionModel::NoUpdate);
        }
        if (list->currentItem()) list->scrollToItem(list->currentItem());
        break;
    }
    case WidgetKind::Tree: {
        auto* tree = static_cast<QTreeWidget*>(widget);
        const auto caret = static_cast<qulonglong>(SendMessage(hwnd, TVM_GETNEXTITEM, TVGN_CARET, 0));
        QTreeWidgetItem* current = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (caret && (*it)->data(0, Qt::UserRole).toULongLong() == caret) current = *it;
        if (current != tree->currentItem() || (current && !current->isSelected())) {
            if (current) {
                tree->setCurrentItem(current);
                tree->scrollToItem(current);
            } else {
                tree->clearSelection();
                tree->setCurrentItem(nullptr);
            }
        }
        break;
    }
    case WidgetKind::LineEdit:
    case WidgetKind::TextEdit: {
        // The user's own caret stays where the typing left it.
        if (m_inputFrom == hwnd) break;
        DWORD start = 0, end = 0;
        SendMessage(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        const bool multiLine = w.kind == WidgetKind::TextEdit;
        const int a = CharPosition(hwnd, static_cast<int>(start), multiLine);
        const int b = CharPosition(hwnd, static_cast<int>(end), multiLine);
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            if (a == b)
                edit->setCursorPosition(a);
            else
                edit->setSelection(a, b - a);
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
            QTextCursor cursor = text->textCursor();
            cursor.setPosition(a);
            cursor.setPosition(b, QTextCursor::KeepAnchor);
            text->setTextCursor(cursor);
        }
        break;
    }
    default: break;
    }
}

void QtUiHost::ApplyImage(PeerWindow& w)
{
    const DWORD style = StyleOf(w.hwnd);
    if (auto* label = qobject_cast<QLabel*>(w.widget.data())) {
        if ((style & SS_TYPEMASK) != SS_ICON) return;
        const auto icon = reinterpret_cast<HICON>(SendMessage(w.hwnd, STM_GETICON, 0, 0));
        if (IconSizeOf(icon) > 0)
            label->setPixmap(IconPicture(icon));
        else
            label->clear();
    } else if (auto* button = qobject_cast<QPushButton*>(w.widget.data())) {
        if (!(style & (BS_ICON | BS_BITMAP))) return;
        const auto icon = reinterpret_cast<HICON>(SendMessage(w.hwnd, BM_GETIMAGE, IMAGE_ICON, 0));
        const int size = IconSizeOf(icon);
        button->setIcon(size ? QIcon(IconPicture(icon)) : QIcon());
        if (size) button->setIconSize(QSize(size, size));
        ApplyText(w);
    }
}

int QtUiHost::MenuBarHeight(const PeerWindow& w) const
{
    return (w.menuBar && !w.menuBar->isHidden()) ? w.menuBar->sizeHint().height() : 0;
}

void QtUiHost::ApplyGeometry(PeerWindow& w)
{
    const HWND hwnd = w.hwnd;
    QWidget* widget = w.widget;
    RECT r{};
    GetWindowRect(hwnd, &r);
    if (w.kind == WidgetKind::TopLevel) {
        // The core's rectangle is the client area; a menu bar sits above it.
        const int bar = MenuBarHeight(w);
        const QRect frame(r.left, r.top - bar, r.right - r.left, r.bottom - r.top + bar);
        if (StyleOf(hwnd) & WS_THICKFRAME) {
            widget->setMinimumSize(0, 0);
            widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        } else {
            widget->setFixedSize(frame.size());
        }
        if (widget->geometry() != frame) widget->setGeometry(frame);
        LayoutTopLevel(w);
        return;
    }
    PeerWindow* parent = Find(GetParent(hwnd));
    if (parent && parent->client && widget->parentWidget() != parent->client) {
        widget->setParent(parent->client);   // SetParent moved the window; setParent hides it
        widget->setVisible((StyleOf(hwnd) & WS_VISIBLE) != 0);
    }
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    MapWindowPoints(nullptr, GetParent(hwnd), corners, 2);
    QRect g(corners[0].x, corners[0].y, corners[1].x - corners[0].x, corners[1].y - corners[0].y);
    // A combo box's rectangle includes its drop-down list; the widget shows the closed part.
    if (w.kind == WidgetKind::ComboBox) g.setHeight(std::min(g.height(), widget->sizeHint().height()));
    if (widget->geometry() != g) widget->setGeometry(g);
    // A window inside an edit (a colour swatch at its right end) keeps the text clear of it.
    if (auto* edit = parent ? qobject_cast<QLineEdit*>(parent->widget.data()) : nullptr)
        edit->setTextMargins(0, 0, std::max(0, edit->width() - g.left()), 0);
}

void QtUiHost::LayoutTopLevel(PeerWindow& w)
{
    if (!w.widget || !w.client) return;
    const int bar = MenuBarHeight(w);
    const QSize size = w.widget->size();
    if (w.menuBar) w.menuBar->setGeometry(0, 0, size.width(), bar);
    w.client->setGeometry(0, bar, size.width(), std::max(0, size.height() - bar));
}

void QtUiHost::TopLevelGeometryChanged(HWND hwnd, bool fromUser)
{
    PeerWindow* w = Find(hwnd);
    if (!w || !w->widget || !w->client) return;
    LayoutTopLevel(*w);
    if (!fromUser || m_applying || !w->widget->isVisible()) return;
    const QPoint origin = w->client->mapToGlobal(QPoint(0, 0));
    const RECT shown{origin.x(), origin.y(), origin.x() + w->client->width(), origin.y() + w->client->height()};
    RECT now{};
    GetWindowRect(hwnd, &now);
    if (!EqualRect(&shown, &now)) UserInputGeometry(hwnd, shown);
}

void QtUiHost::TopLevelActivated(HWND hwnd)
{
    if (m_applying || !Find(hwnd)) return;
    if (!IsWindowEnabled(hwnd)) {
        // A window disabled under a modal one: the modal window comes back to the front.
        QMetaObject::invokeMethod(this, [this] { RaiseActiveWindow(); }, Qt::QueuedConnection);
        return;
    }
    if (m_activationAsked) {
        const bool ours = hwnd == m_activationAsked;
        const bool recent = std::chrono::steady_clock::now() - m_activationAskedAt < kActivationAnswerTime;
        if (ours || !recent) m_activationAsked = nullptr;
        if (ours || recent) return;
    }
    if (IsWindowVisible(hwnd) && GetActiveWindow() != hwnd) UserInputActivate(hwnd);
}

void QtUiHost::RaiseActiveWindow()
{
    const HWND active = GetActiveWindow();
    PeerWindow* w = Find(active);
    if (!w || w->kind != WidgetKind::TopLevel || !w->widget || !w->widget->isVisible()) return;
    RaiseWithOwned(active);
    // A dialog of the peer's own (a message box, a file dialog) runs modal
    // over the program's windows, whose active one is its disabled owner: it
    // stays in front and keeps the keys.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) modal->raise();
        modal->activateWindow();
        return;
    }
    m_activationAsked = active;
    m_activationAskedAt = std::chrono::steady_clock::now();
    w->widget->activateWindow();
}

// Without a window manager nothing keeps a dialog above the window it belongs
// to: the peer raises the owned windows after their owner, as the system
// keeps them, each group in the order it stood.
void QtUiHost::RaiseWithOwned(HWND hwnd)
{
    PeerWindow* w = Find(hwnd);
    if (!w || !w->widget || !w->widget->isVisible()) return;
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) w->widget->raise();
    NoteStacked(hwnd, true);
    std::vector<HWND> owned;
    for (HWND other : m_stacking)
        if (other != hwnd && GetWindow(other, GW_OWNER) == hwnd) owned.push_back(other);
    for (HWND other : owned) RaiseWithOwned(other);
}

void QtUiHost::NoteStacked(HWND hwnd, bool onTop)
{
    m_stacking.erase(std::remove(m_stacking.begin(), m_stacking.end(), hwnd), m_stacking.end());
    if (onTop) m_stacking.push_back(hwnd);
}

void QtUiHost::ApplyFocus(PeerWindow& w)
{
    const HWND hwnd = w.hwnd;
    if (w.kind == WidgetKind::TopLevel) {
        if (GetActiveWindow() == hwnd) RaiseActiveWindow();
        if (GetFocus() == hwnd) w.client->setFocus(Qt::OtherFocusReason);
    } else if (GetFocus() == hwnd) {
        w.widget->setFocus(Qt::OtherFocusReason);
    }
}

ShownWindow* QtUiHost::OpenShown(HWND hwnd)
{
    for (auto it = m_shown.rbegin(); it != m_shown.rend(); ++it)
        if (it->hwnd == hwnd) return it->hiddenAt < 0 ? &*it : nullptr;
    return nullptr;
}

void QtUiHost::NoteShown(HWND hwnd, bool visible)
{
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
    ShownWindow* open = OpenShown(hwnd);
    if (!visible) {
        if (open) open->hiddenAt = now;
        return;
    }
    if (open) return;
    if (m_shown.size() == kShownKept) m_shown.pop_front();
    m_shown.push_back({hwnd, WindowTextOf(hwnd), now});
}

void QtUiHost::Detach(HWND hwnd)
{
    auto it = m_windows.find(hwnd);
    if (it == m_windows.end()) return;
    NoteShown(hwnd, false);
    NoteStacked(hwnd, false);
    std::unique_ptr<PeerWindow> w = std::move(it->second);
    m_windows.erase(it);
    ApplyScope scope(m_applying);
    // The window may be going from inside a signal of its own widget: the widget
    // goes when Qt is back in its loop.
    if (QWidget* widget = w->widget) {
        widget->blockSignals(true);
        widget->hide();
        widget->deleteLater();
    }
}

} // namespace qtpeer
