// Pictures of windows as the peer shows them, and the probes tests use to read
// the widgets and to act on them as a user would.

#include "QtPeer.h"

#include "QtHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>

#include "platform/fs/FileStream.h"
#include "platform/text/Cp932.h"
#include "platform/user/CommCtrl.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace qtpeer;

namespace {

// Null both when the peer is not running and when the host keeps no record for hwnd. A record
// therefore proves that a host exists, which the menu probes rely on when they call the host after
// testing only the record.
PeerWindow* Record(HWND hwnd)
{
    QtUiHost* host = QtUiHost::Instance();
    return host ? host->Find(hwnd) : nullptr;
}

// The widget of the window's client area: a top-level's surface, else the widget.
QWidget* ClientWidget(HWND hwnd)
{
    PeerWindow* w = Record(hwnd);
    if (!w) return nullptr;
    // For a top-level window the outer widget also holds the menu bar, so points given in client
    // coordinates fit only the inner surface. Either pointer may be null here, and callers must
    // test the result.
    return w->kind == WidgetKind::TopLevel ? w->client.data() : w->widget.data();
}

// Buttons is the state after the event, as Qt expects: the left button for a press or a double
// click, none for a release. The button that caused the event is the left one in each case. Sent
// directly, so the handlers have run when this returns.
void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Recursive text form of a list of actions. The marks go before the bracket: a checked, disabled
// item Grid gives "*Grid!", and a disabled pop-up Edit holding Undo gives "Edit![Undo]". No
// aboutToShow is emitted, so the pop-ups are described as they stand, without the program updating
// them.
QString Describe(const QList<QAction*>& actions)
{
    QStringList parts;
    for (QAction* a : actions) {
        if (a->isSeparator()) {
            parts << QStringLiteral("-");
            continue;
        }
        QString item = (a->isChecked() ? QStringLiteral("*") : QString()) + a->text();
        if (!a->isEnabled()) item += u'!';
        if (QMenu* menu = a->menu()) item += u'[' + Describe(menu->actions()) + u']';
        parts << item;
    }
    return parts.join(u'|');
}

// Positions leading from menu to command id through its pop-ups.
bool PathTo(HMENU menu, UINT id, std::vector<int>* path)
{
    // Depth-first search. Each position is pushed before it is tried and popped when it leads
    // nowhere, so on false the path is as the caller passed it. Separators count as positions.
    // With Find as item 2 of the second pop-up and the command first in Find's sub-menu, the path
    // is 1, 2, 0.
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        path->push_back(i);
        // An item with a sub-menu is only searched, not compared with id itself, so the path found
        // ends on a plain item.
        if (HMENU sub = GetSubMenu(menu, i)) {
            if (PathTo(sub, id, path)) return true;
        } else if (GetMenuItemID(menu, i) == id) {
            return true;
        }
        path->pop_back();
    }
    return false;
}

// The width a caption takes in its widget ('&' marks left out, "&&" shown as
// one; its widest line) and the room the widget's style gives it.
void MeasureCaption(QWidget* widget, const QString& text, PeerWidgetState* s)
{
    if (text.isEmpty()) return;
    QString shown = text;
    // The doubled marks are parked as character 1 while the single ones are removed, then come
    // back as one '&'. "Save && &Quit" becomes "Save & Quit"; removing the single marks first
    // would lose the doubled ones too.
    shown.replace(QStringLiteral("&&"), QChar(1));
    shown.remove(QLatin1Char('&'));
    shown.replace(QChar(1), QLatin1Char('&'));
    // The pixels up to the right edge of the glyphs drawn (not of the last
    // glyph's advance); a caption of several lines takes its widest line's.
    for (const QString& line : shown.split(u'\n')) {
        const QRect ink = widget->fontMetrics().tightBoundingRect(line);
        // The largest line wins, counting from the 0 of a fresh state. The left offset of the ink
        // is added because the text starts at its origin, not at its first drawn pixel: ink from x
        // 1, 40 wide, takes 41.
        s->textWidth = std::max(s->textWidth, ink.x() + ink.width());
    }
    QStyle* style = widget->style();
    QStyleOptionButton option;
    option.initFrom(widget);
    option.text = text;
    // A check box or radio button draws its caption from where its style puts
    // it to the widget's edge.
    if (qobject_cast<QCheckBox*>(widget)) {
        // With a widget 120 pixels wide whose caption starts at 20, behind the box, the room is
        // 100.
        s->textRoom = widget->width() - style->subElementRect(QStyle::SE_CheckBoxContents, &option, widget).left();
    } else if (qobject_cast<QRadioButton*>(widget)) {
        s->textRoom = widget->width() - style->subElementRect(QStyle::SE_RadioButtonContents, &option, widget).left();
    } else if (auto* push = qobject_cast<QPushButton*>(widget)) {
        int room = style->subElementRect(QStyle::SE_PushButtonContents, &option, widget).width();
        // The icon shares the contents rectangle with the caption, so its width and 4 more pixels
        // are taken off. An 80-pixel contents width with a 16-pixel icon leaves 60.
        if (!push->icon().isNull()) room -= push->iconSize().width() + 4;
        s->textRoom = room;
    } else {
        s->textRoom = widget->contentsRect().width();
    }
}

} // namespace

// Takes the outer widget rather than the client surface, so a top-level window's menu bar is in
// the picture too. The file is written as PNG whatever extension the path has.
bool GrabWindowToPng(HWND hwnd, const char* utf8Path)
{
    QtUiHost* host = QtUiHost::Instance();
    QWidget* widget = host ? host->OuterWidget(hwnd) : nullptr;
    if (!widget || !utf8Path) return false;
    // Paints still waiting are carried out first; otherwise the picture could show contents older
    // than the program's state.
    UserPaintPending();
    const QString path = QString::fromUtf8(utf8Path);
    // The result is not looked at here: when the folder cannot be made, save fails and the
    // function returns false through it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return widget->grab().save(path, "PNG");
}

// Fills a local state and copies it out only at the end, so on false the caller's structure is
// untouched. Fields that do not apply to the kind of widget keep their defaults, such as -1 for
// check and index.
bool PeerWidgetStateOf(HWND hwnd, PeerWidgetState* out)
{
    PeerWindow* w = Record(hwnd);
    QWidget* widget = w ? w->widget.data() : nullptr;
    if (!widget || !out) return false;
    PeerWidgetState s;
    s.widgetClass = dynamic_cast<SurfaceWidget*>(widget) ? "SurfaceWidget" : widget->metaObject()->className();
    s.visible = widget->isVisible();
    s.enabled = widget->isEnabled();
    s.toolTip = widget->isWindow() && widget->windowType() == Qt::ToolTip;
    const QRect g = widget->geometry();
    s.x = g.x();
    s.y = g.y();
    s.width = g.width();
    s.height = g.height();
    QString text;
    if (w->kind == WidgetKind::TopLevel) {
        text = widget->windowTitle();
        // The top and height reported are those of the client surface, not of the whole widget.
        // With the widget's contents at screen y 100 and the surface 22 pixels down inside it, y
        // is 122, and the height is the surface's own.
        const QRect client(widget->geometry().topLeft() + w->client->pos(), w->client->size());
        s.y = client.y();
        s.height = client.height();
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
        text = check->text();
        s.check = static_cast<int>(check->checkState()) == Qt::PartiallyChecked ? 2 : check->isChecked() ? 1 : 0;
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        text = button->text();
        // Radio buttons report 0 or 1 here since they are checkable; an ordinary push button is
        // not and keeps -1.
        if (button->isCheckable()) s.check = button->isChecked() ? 1 : 0;
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        text = group->title();
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        text = label->text();
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        text = edit->text();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        text = plain->toPlainText();
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        text = combo->currentText();
        s.index = combo->currentIndex();
        s.count = combo->count();
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        s.index = list->currentRow();
        s.count = list->count();
        if (list->currentItem()) text = list->currentItem()->text();
    } else if (auto* tree = qobject_cast<QTreeWidget*>(widget)) {
        // Items in tree order, shown or not; the current one's position among them.
        int i = 0;
        // Children follow their parent in the count, collapsed or not. For A with children A1 and
        // A2, followed by B, B has index 3 and count is 4. PeerSimulateSelect numbers tree items
        // in the same way, so an index read here can be passed there.
        for (QTreeWidgetItemIterator it(tree); *it; ++it, ++i)
            if (*it == tree->currentItem()) s.index = i;
        s.count = i;
        if (tree->currentItem()) text = tree->currentItem()->text(0);
    } else if (auto* bar = qobject_cast<QProgressBar*>(widget)) {
        s.value = bar->value();
        s.minimum = bar->minimum();
        s.maximum = bar->maximum();
    } else if (auto* slider = qobject_cast<QSlider*>(widget)) {
        s.value = slider->value();
        s.minimum = slider->minimum();
        s.maximum = slider->maximum();
    }
    // A top-level window's text is its title, which is not drawn in its client area, so nothing is
    // measured for it. Edits, combos and lists are left out as well and keep 0 for both widths.
    if (w->kind != WidgetKind::TopLevel &&
        (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLabel*>(widget) || qobject_cast<QGroupBox*>(widget)))
        MeasureCaption(widget, text, &s);
    s.text = text.toStdString();
    *out = s;
    return true;
}

// Coordinates are those of the client widget. Since 0 is also the value of a black pixel, the
// result alone does not tell black from a point outside or a window without a widget.
unsigned PeerGrabPixel(HWND hwnd, int x, int y)
{
    QWidget* widget = ClientWidget(hwnd);
    if (!widget) return 0;
    UserPaintPending();
    const QImage image = widget->grab().toImage();
    if (!image.rect().contains(x, y)) return 0;
    // QImage::pixel gives alpha in the top byte; masking turns 0xFFC0C0C0 into the promised
    // 0x00C0C0C0.
    return image.pixel(x, y) & 0x00FFFFFFu;
}

bool PeerSimulateClick(HWND hwnd)
{
    PeerWindow* w = Record(hwnd);
    auto* button = w ? qobject_cast<QAbstractButton*>(w->widget.data()) : nullptr;
    if (!button) return false;
    // QAbstractButton::click does nothing on a disabled button, yet the function still returns
    // true: the result says that a button was there, not that a command ran.
    button->click();
    return true;
}

bool PeerSimulateClose(HWND hwnd)
{
    PeerWindow* w = Record(hwnd);
    if (!w || w->kind != WidgetKind::TopLevel || !w->widget) return false;
    // Goes through the widget's close event, which its handler may refuse; true means the request
    // was made, not that the window is gone. The record is not touched afterwards, as the handler
    // may have destroyed the window.
    w->widget->close();
    return true;
}

bool PeerSimulateActivation(HWND hwnd)
{
    PeerWindow* w = Record(hwnd);
    if (!w || w->kind != WidgetKind::TopLevel || !w->widget) return false;
    // Only the event is delivered; Qt's own notion of the active window does not change. What is
    // exercised is the widget's handling of the notice.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(w->widget, &activate);
    return true;
}

std::vector<HWND> PeerStackingOrder()
{
    QtUiHost* host = QtUiHost::Instance();
    return host ? host->Stacking() : std::vector<HWND>{};
}

// The press may run program code that destroys the widget, as a key that closes a dialog does. The
// QPointer turns null then, the release is left out, and the result is still true because the key
// was delivered.
bool PeerSimulateKey(HWND hwnd, int vk, const char* utf8Text)
{
    QPointer<QWidget> target = ClientWidget(hwnd);
    if (!target) return false;
    const int key = QtKeyOf(vk);
    const QString text = QString::fromUtf8(utf8Text ? utf8Text : "");
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    if (target) {
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    }
    return true;
}

// Sends one press and release for each character through PeerSimulateKey, which looks the widget
// up again every time. If a character makes the window go away, the next one returns false and the
// rest is not typed.
bool PeerSimulateTyping(HWND hwnd, const char* utf8Text)
{
    if (!ClientWidget(hwnd)) return false;
    // Walks whole code points, not UTF-16 units, so a character outside the basic plane is typed
    // as one key instead of two halves.
    for (char32_t cp : QString::fromUtf8(utf8Text ? utf8Text : "").toUcs4()) {
        int vk = 0;
        // Virtual-key codes of letters are their capitals: 'q' is sent as key 'Q' with the text
        // "q". Characters outside letters, digits and the blank go with code 0 and are carried by
        // their text alone.
        if (cp >= 'a' && cp <= 'z') vk = static_cast<int>(cp - 'a' + 'A');
        else if ((cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9')) vk = static_cast<int>(cp);
        else if (cp == ' ') vk = VK_SPACE;
        if (!PeerSimulateKey(hwnd, vk, QString::fromUcs4(&cp, 1).toUtf8().constData())) return false;
    }
    return true;
}

// Picks by the index PeerWidgetStateOf reports, and returns false for an index out of range or a
// widget of another kind.
bool PeerSimulateSelect(HWND hwnd, int index)
{
    PeerWindow* w = Record(hwnd);
    if (!w) return false;
    if (auto* combo = qobject_cast<QComboBox*>(w->widget.data())) {
        if (index < 0 || index >= combo->count()) return false;
        combo->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so it is emitted by hand. It is sent even when the item was already current, as with a
        // real pick.
        emit combo->activated(index);
        return true;
    }
    if (auto* tree = qobject_cast<QTreeWidget*>(w->widget.data())) {
        QTreeWidgetItemIterator it(tree);
        for (int i = 0; *it && i < index; ++i) ++it;
        // The iterator stops on null past the last item, and a negative index never moves it, so
        // both ends are refused here before the item is used.
        if (index < 0 || !*it) return false;
        tree->setCurrentItem(*it);
        return true;
    }
    if (auto* list = qobject_cast<QListWidget*>(w->widget.data())) {
        if (index < 0 || index >= list->count()) return false;
        if (list->selectionMode() == QAbstractItemView::SingleSelection) {
            list->setCurrentRow(index);
        } else {
            // In a list that is not single-selection a pick toggles the row: picking the same
            // index twice leaves it as it was. The clicked signal does not come from setSelected
            // and is emitted separately.
            list->item(index)->setSelected(!list->item(index)->isSelected());
            emit list->clicked(list->model()->index(index, 0));
        }
        return true;
    }
    return false;
}

bool PeerSimulateMouseClick(HWND hwnd, int x, int y, bool doubleClick)
{
    QPointer<QWidget> target = ClientWidget(hwnd);
    if (!target) return false;
    const QPoint at(x, y);
    // Qt gives the focus on the window system's own clicks only; a simulated one does it here.
    if (target->focusPolicy() & Qt::ClickFocus) target->setFocus(Qt::MouseFocusReason);
    SendMouse(target, QEvent::MouseButtonPress, at, Qt::LeftButton);
    if (target) SendMouse(target, QEvent::MouseButtonRelease, at, Qt::NoButton);
    // Qt reports a double click as press, release, double click, release; the third event stands
    // in for a second press. The target is tested before each step because the handler of the one
    // before may have deleted it.
    if (doubleClick && target) SendMouse(target, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    if (doubleClick && target) SendMouse(target, QEvent::MouseButtonRelease, at, Qt::NoButton);
    return true;
}

// Sends one vertical turn with an angle and no pixel distance, as a plain notched wheel does. True
// means that the event was sent, whether or not the widget scrolled.
bool PeerSimulateWheel(HWND hwnd, int x, int y, int angleDelta)
{
    QWidget* target = ClientWidget(hwnd);
    if (!target) return false;
    const QPointF at(x, y);
    QWheelEvent event(at, QPointF(target->mapToGlobal(at.toPoint())), QPoint(), QPoint(0, angleDelta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
    return true;
}

std::string PeerDescribeMenuBar(HWND hwnd)
{
    QtUiHost* host = QtUiHost::Instance();
    PeerWindow* w = Record(hwnd);
    if (!w) return std::string();
    // A queued rebuild of the bar has not run yet, so it is done now; otherwise the text would
    // show the menu from before the program's last change.
    if (w->menuSyncQueued) host->SyncMenuBar(hwnd);
    if (!w->menuBar || w->menuBar->isHidden()) return std::string();
    return Describe(w->menuBar->actions()).toStdString();
}

// Finds the way to id in the program's menu, then walks the same way through Qt's actions. The
// menu can change as its pop-ups open, so every step is checked again and the last action must
// still carry id.
bool PeerChooseMenuItem(HWND hwnd, UINT id)
{
    QtUiHost* host = QtUiHost::Instance();
    PeerWindow* w = Record(hwnd);
    if (!w) return false;
    if (w->menuSyncQueued) host->SyncMenuBar(hwnd);
    std::vector<int> path;
    const HMENU menu = GetMenu(hwnd);
    // A path that was found has at least one entry, so path[0] below can be read.
    if (!w->menuBar || !menu || !PathTo(menu, id, &path)) return false;
    // The bar's first level by pop-up (the bar leaves separators out); within a
    // pop-up every item is one action, so positions match.
    QAction* action = nullptr;
    const HMENU first = GetSubMenu(menu, path[0]);
    // The bar's positions do not match the menu's, so the first step goes by identity: a pop-up by
    // the menu handle stored as its property, a plain item by the command id in its data.
    for (QAction* a : w->menuBar->actions()) {
        QMenu* popup = a->menu();
        const bool match = first ? popup && popup->property(kMenuHandleProperty).value<quintptr>() ==
                                                reinterpret_cast<quintptr>(first)
                                 : !popup && a->data().toUInt() == id;
        if (match) {
            action = a;
            break;
        }
    }
    // For a path of two entries, level 1 opens the pop-up and takes the action at path[1]; level 2
    // finds no pop-up there and leaves the loop. A disabled action at any level ends the attempt,
    // as a user could not get past it.
    for (size_t level = 1; action && level <= path.size(); ++level) {
        if (!action->isEnabled()) return false;
        QPointer<QMenu> popup = action->menu();
        if (!popup) break;
        emit popup->aboutToShow();   // the program updates the pop-up's items
        // The update may have deleted the pop-up itself. A pop-up still standing at the end of the
        // path means that the menu no longer has the shape the path was found in.
        if (!popup || level == path.size()) return false;
        const QList<QAction*> items = popup->actions();
        action = path[level] < items.size() ? items[path[level]] : nullptr;
    }
    // After the updates, position alone is no proof: an item inserted or removed would put another
    // command there. Comparing the id keeps a wrong command from being triggered.
    if (!action || action->menu() || !action->isEnabled() || action->data().toUInt() != id) return false;
    action->trigger();
    return true;
}

// Plays the three events of a drag in their real order, enter, move, drop, all with the same data
// and at the same point. Without a client widget each outcome stays false.
PeerDropOutcome PeerSimulateFileDrop(HWND hwnd, int x, int y, const std::vector<std::string>& urls)
{
    PeerDropOutcome out;
    QWidget* target = ClientWidget(hwnd);
    if (!target) return out;
    QMimeData mime;
    QList<QUrl> list;
    QStringList text;
    for (const std::string& url : urls) {
        list << QUrl(QString::fromStdString(url));
        text << list.back().toString();
    }
    mime.setUrls(list);
    mime.setText(text.join(u'\n'));   // file managers offer the names as text too
    const QPoint at(x, y);
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    // Shift held proposes the move; Qt hands each event on to the widget that
    // takes drops, as with a real drag.
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    QDragEnterEvent enter(at, offered, &mime, Qt::LeftButton, shift);
    // Sets the proposed action before the event is sent. The receiver may change it, so the action
    // is read back from the drop event afterwards to tell a copy from a move.
    enter.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, offered, &mime, Qt::LeftButton, shift);
    move.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), offered, &mime, Qt::LeftButton, shift);
    drop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(target, &drop);
    out.accepted = enter.isAccepted() && move.isAccepted();
    out.dropped = drop.isAccepted();
    out.copied = out.dropped && drop.dropAction() == Qt::CopyAction;
    return out;
}

// ---- The peer's file dialog ------------------------------------------------------------

namespace {

// Null when another modal widget is in front, such as a message box opened by the dialog, as well
// as when no file dialog is open. Every dialog probe below then reports false.
QFileDialog* OpenFileDialog() { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); }

} // namespace

bool PeerRunFileDialog(const FileDialogRequest& request, const std::function<void()>& during,
                       FileDialogResult* result)
{
    QtUiHost* host = QtUiHost::Instance();
    if (!host || !result) return false;
    // Queued before the dialog opens, because FileDialog returns only with the answer. The
    // dialog's own event loop fires the timer, so during() finds it open. The function object is
    // copied into the timer's lambda.
    QTimer::singleShot(0, [during] {
        if (during) during();
        // Whatever the test left open is cancelled.
        if (QFileDialog* d = OpenFileDialog()) d->reject();
    });
    *result = host->FileDialog(request);
    return true;
}

bool PeerRunFolderDialog(const FolderDialogRequest& request, const std::function<void()>& during,
                         std::string* folder)
{
    QtUiHost* host = QtUiHost::Instance();
    if (!host) return false;
    QTimer::singleShot(0, [during] {
        if (during) during();
        if (QFileDialog* d = OpenFileDialog()) d->reject();
    });
    return host->BrowseFolder(request, folder);
}

// The child names are the ones Qt gives the parts of its own file dialog. Types and frame are
// filled in before the entry is looked for, so they are valid even when the function returns false
// because the entry did not appear in time.
bool PeerFileDialogLookAt(const char* utf8Entry, int waitMs, PeerFileDialogLook* out)
{
    QFileDialog* dialog = OpenFileDialog();
    auto* combo = dialog ? dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")) : nullptr;
    auto* view = dialog ? dialog->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
    auto* model = view ? qobject_cast<QFileSystemModel*>(view->model()) : nullptr;
    if (!combo || !model || !out) return false;
    *out = PeerFileDialogLook{};
    for (int i = 0; i < combo->count(); ++i) out->types.push_back(combo->itemText(i).toStdString());
    const QRect frame = dialog->frameGeometry();
    out->x = frame.x(), out->y = frame.y(), out->width = frame.width(), out->height = frame.height();
    const QString name = QString::fromUtf8(utf8Entry);
    // The entry among the rows the list shows (the folder is read on the
    // model's own thread; the row comes once it is in).
    auto listed = [view, model, &name] {
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < model->rowCount(root); ++r)
            if (model->fileName(model->index(r, 0, root)) == name && !view->isRowHidden(r, root))
                return model->index(r, 0, root);
        return QModelIndex();
    };
    QElapsedTimer clock;
    clock.start();
    QModelIndex row = listed();
    // Events must run for the model's rows to arrive, so the wait pumps them in turns of at most
    // 20 ms. With waitMs 0 there is just the one look made above.
    while (!row.isValid() && clock.elapsed() < waitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        row = listed();
    }
    if (!row.isValid()) return false;
    for (int column = 0; column < model->columnCount(row.parent()); ++column) {
        const QModelIndex cell = row.sibling(row.row(), column);
        out->cells.push_back(ShownFileListText(cell).toStdString());
        // The size hint is the width the delegate wants for the whole text: a hint of 90 in a
        // column of 80 counts as cut.
        out->whole.push_back(view->sizeHintForIndex(cell).width() <= view->header()->sectionSize(column));
    }
    return true;
}

bool PeerFileDialogHoldsPanel(HWND panel)
{
    QFileDialog* dialog = OpenFileDialog();
    QtUiHost* host = QtUiHost::Instance();
    QWidget* widget = host ? host->OuterWidget(panel) : nullptr;
    return dialog && widget && dialog->isAncestorOf(widget) && widget->isVisible();
}

bool PeerFileDialogChooseType(int index)
{
    QFileDialog* dialog = OpenFileDialog();
    auto* combo = dialog ? dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")) : nullptr;
    // Types are numbered from 1, the combo's items from 0: index 2 picks item 1. The range check
    // comes before the shift.
    if (!combo || index < 1 || index > combo->count()) return false;
    combo->setCurrentIndex(index - 1);
    // Changing the index emits neither of the two signals for a user's choice, so both are sent
    // for the dialog to apply the type.
    emit combo->activated(index - 1);
    emit combo->textActivated(combo->itemText(index - 1));
    return true;
}

bool PeerFileDialogAccept(const char* utf8Path)
{
    QFileDialog* dialog = OpenFileDialog();
    if (!dialog || !utf8Path) return false;
    dialog->selectFile(QString::fromUtf8(utf8Path));
    // QFileDialog makes accept protected while QDialog has it public; the cast gets at it, and as
    // the call is virtual the file dialog's own version runs. It may keep the dialog open, so true
    // does not mean that a file was taken.
    static_cast<QDialog*>(dialog)->accept();   // the accept button's slot
    return true;
}

bool PeerFileDialogCancel()
{
    QFileDialog* dialog = OpenFileDialog();
    if (!dialog) return false;
    dialog->reject();
    return true;
}

// ---- The screen in words -------------------------------------------------------------------

namespace {

// One field of a line: tabs and line breaks become blanks.
std::string Field(std::string text)
{
    // Replaces byte by byte, which leaves UTF-8 intact because multi-byte characters contain none
    // of these values. Each one becomes its own blank: a CR LF pair gives two.
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

std::string Field(const QString& text) { return Field(text.toStdString()); }

std::string TextOf(HWND hwnd)
{
    char text[1024] = {};
    GetWindowText(hwnd, text, sizeof(text));
    return Field(Cp932ToUtf8(text));
}

// A RECT's right and bottom lie just outside it, so the plain difference is the size: left 10 and
// right 110 print a width of 100.
void PrintRect(FILE* out, const RECT& r) { std::fprintf(out, "\t%ld\t%ld\t%ld\t%ld", r.left, r.top, r.right - r.left, r.bottom - r.top); }

void PrintRect(FILE* out, const QRect& r) { std::fprintf(out, "\t%d\t%d\t%d\t%d", r.x(), r.y(), r.width(), r.height()); }

// The columns and cells of a report list, with the pixels each text needs and
// where each cell stands on the screen now, and the list's scroll bars.
void PrintList(FILE* out, HWND lv)
{
    for (int bar : {SB_HORZ, SB_VERT}) {
        SCROLLINFO info;
        if (GetScrollInfo(lv, bar, &info))
            std::fprintf(out, "scroll\t%p\t%s\t%d\t%u\t%d\n", static_cast<void*>(lv), bar == SB_HORZ ? "h" : "v",
                         info.nMax, info.nPage, info.nPos);
    }
    int columns = 0;
    for (;; ++columns) {
        char heading[256] = {};
        LVCOLUMN c{};
        c.mask = LVCF_TEXT | LVCF_WIDTH;
        c.pszText = heading;
        c.cchTextMax = static_cast<int>(sizeof(heading));
        // The first index without a column ends the loop, which leaves columns as their number for
        // the cell loop below.
        if (!SendMessage(lv, LVM_GETCOLUMN, static_cast<WPARAM>(columns), reinterpret_cast<LPARAM>(&c))) break;
        std::fprintf(out, "column\t%p\t%d\t%d\t%s\n", static_cast<void*>(lv), columns, c.cx,
                     Field(Cp932ToUtf8(heading)).c_str());
    }
    const int rows = static_cast<int>(SendMessage(lv, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            char text[512] = {};
            LVITEM item{};
            item.iSubItem = column;
            item.pszText = text;
            item.cchTextMax = static_cast<int>(sizeof(text));
            SendMessage(lv, LVM_GETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
            // Empty cells write no line; a reader must take a missing cell as an empty one.
            if (!text[0]) continue;
            // The list is asked with the raw CP932 text it holds; only the printed copy is turned
            // into UTF-8.
            const int width = static_cast<int>(SendMessage(lv, LVM_GETSTRINGWIDTH, 0, reinterpret_cast<LPARAM>(text)));
            // LVM_GETSUBITEMRECT takes its input in the rectangle itself: the part wanted in left,
            // the column in top. For column 0 the bounds would be those of the whole row, so its
            // label is asked for instead.
            RECT cell{LVIR_BOUNDS, column, 0, 0};
            if (column == 0) cell.left = LVIR_LABEL;
            SendMessage(lv, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
            // Treats the rectangle as two points and moves both from the list's client area to the
            // screen.
            MapWindowPoints(lv, nullptr, reinterpret_cast<POINT*>(&cell), 2);
            std::fprintf(out, "cell\t%p\t%d\t%d\t%d\t%s", static_cast<void*>(lv), row, column, width,
                         Field(Cp932ToUtf8(text)).c_str());
            PrintRect(out, cell);
            std::fprintf(out, "\n");
        }
    }
}

// Carries two values through the single parameter of EnumChildWindows. It lives on the caller's
// stack, which is enough because the enumeration ends before the call returns.
struct ScreenWalk {
    FILE* out;
    HWND top;
};

BOOL PrintControl(HWND hwnd, LPARAM param)
{
    const auto* walk = reinterpret_cast<const ScreenWalk*>(param);
    // TRUE goes on with the next window; FALSE would end the whole enumeration. EnumChildWindows
    // also visits children of children, so each control is printed with its top-level window, not
    // its direct parent.
    if (!IsWindowVisible(hwnd)) return TRUE;
    char cls[64] = {};
    GetClassName(hwnd, cls, sizeof(cls));
    RECT r{};
    GetWindowRect(hwnd, &r);
    std::fprintf(walk->out, "control\t%p\t%p\t%d", static_cast<void*>(hwnd), static_cast<void*>(walk->top),
                 GetDlgCtrlID(hwnd));
    PrintRect(walk->out, r);
    PeerWidgetState state;
    if (!PeerWidgetStateOf(hwnd, &state)) state = PeerWidgetState{};
    std::fprintf(walk->out, "\t%s\t%s\t%d\t%d\n", cls, TextOf(hwnd).c_str(), state.textWidth, state.textRoom);
    if (std::string(cls) == WC_LISTVIEW) PrintList(walk->out, hwnd);
    return TRUE;
}

// Only gathers the handles, so that the printing, which sends messages to the windows, happens
// after the enumeration is over.
BOOL CollectWindow(HWND hwnd, LPARAM param)
{
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
    return TRUE;
}

// Serves menu bars and pop-ups alike. QMenuBar and QMenu each have their own actionGeometry with
// no common base for it, so the caller passes it in. The rectangle it gives is relative to the
// menu and is moved to the screen here.
void PrintMenuItems(FILE* out, const char* kind, QWidget* menu, const QList<QAction*>& actions,
                    const std::function<QRect(QAction*)>& geometry)
{
    for (QAction* a : actions) {
        if (a->isSeparator() || !a->isVisible()) continue;
        const QRect local = geometry(a);
        std::fprintf(out, "%s\t%u\t%d", kind, a->menu() ? 0u : a->data().toUInt(), a->isEnabled() ? 1 : 0);
        PrintRect(out, QRect(menu->mapToGlobal(local.topLeft()), local.size()));
        std::fprintf(out, "\t%s\n", Field(WithoutMnemonics(a->text())).c_str());
    }
}

} // namespace

bool PeerWriteScreenText(const char* path)
{
    QtUiHost* host = QtUiHost::Instance();
    FILE* out = host ? kfopen(path, "wb") : nullptr;
    if (!out) return false;
    std::vector<HWND> tops;
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&tops));
    for (HWND top : tops) {
        // The handles were collected beforehand, so a window may have been destroyed since; it is
        // tested again before use.
        if (!IsWindow(top) || !IsWindowVisible(top)) continue;
        RECT r{};
        GetWindowRect(top, &r);
        std::fprintf(out, "window\t%p", static_cast<void*>(top));
        PrintRect(out, r);
        std::fprintf(out, "\t%s\n", TextOf(top).c_str());
        ScreenWalk walk{out, top};
        EnumChildWindows(top, PrintControl, reinterpret_cast<LPARAM>(&walk));
        PeerWindow* w = host->Find(top);
        if (w && w->menuBar && w->menuBar->isVisible())
            PrintMenuItems(out, "menubar", w->menuBar, w->menuBar->actions(),
                           [bar = w->menuBar.data()](QAction* a) { return bar->actionGeometry(a); });
    }
    std::fprintf(out, "focus\t%p\n", static_cast<void*>(GetFocus()));
    for (const ShownWindow& shown : host->ShownWindows())
        std::fprintf(out, "shown\t%p\t%.3f\t%.3f\t%d\t%s\n", static_cast<void*>(shown.hwnd), shown.shownAt,
                     shown.hiddenAt, shown.paints, Field(shown.caption).c_str());
    // Pop-up menus, message boxes and file dialogs are found among Qt's own top-level widgets. The
    // other widgets in that list match none of the casts and print nothing.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible()) continue;
        if (auto* menu = qobject_cast<QMenu*>(widget)) {
            PrintMenuItems(out, "menuitem", menu, menu->actions(), [menu](QAction* a) { return menu->actionGeometry(a); });
        } else if (auto* box = qobject_cast<QMessageBox*>(widget)) {
            std::fprintf(out, "box");
            PrintRect(out, box->frameGeometry());
            std::fprintf(out, "\t%s\t%s\n", Field(box->windowTitle()).c_str(), Field(box->text()).c_str());
        } else if (qobject_cast<QFileDialog*>(widget)) {
            std::fprintf(out, "filedialog");
            PrintRect(out, widget->frameGeometry());
            std::fprintf(out, "\t%s\n", Field(widget->windowTitle()).c_str());
            if (auto* types = widget->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
                for (int i = 0; i < types->count(); ++i)
                    std::fprintf(out, "filetype\t%d\t%d\t%s\n", i + 1, i == types->currentIndex() ? 1 : 0,
                                 Field(types->itemText(i)).c_str());
        }
    }
    // Output is buffered, so a full disk may show only when the file is closed.
    // WatchForScreenQuestions puts the new text in place of the old one only when this is true.
    return std::fclose(out) == 0;
}
