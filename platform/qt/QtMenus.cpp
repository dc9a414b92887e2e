// Menus: the menu bar of a top-level window and tracked pop-up menus, built from
// the core's menu model. A pop-up about to open first lets the program update
// its items (WM_INITMENUPOPUP, where update-UI runs) and is then filled again
// from the model, so it shows what the update decided. The bar itself is
// rebuilt from the Qt queue after the model changed, never while one of its
// pop-ups is open.

#include "QtHost.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <string>

namespace qtpeer {

namespace {

constexpr const char* kOwnerProperty = "terravaOwner";
constexpr const char* kPositionProperty = "terravaPosition";
constexpr const char* kFromBarProperty = "terravaFromBar";

template <class T>
QVariant HandleVariant(T handle)
{
    return QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(handle));
}

template <class T>
T HandleProperty(const QObject* object, const char* name)
{
    return reinterpret_cast<T>(object->property(name).value<quintptr>());
}

// Item text as shown: the model keeps Win32's '&' mnemonics and "\t" before the
// accelerator, which Qt reads the same way.
QString ItemText(HMENU menu, int position)
{
    const int length = GetMenuString(menu, static_cast<UINT>(position), nullptr, 0, MF_BYPOSITION);
    std::string text(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    const int n = GetMenuString(menu, static_cast<UINT>(position), text.data(), length + 1, MF_BYPOSITION);
    text.resize(static_cast<size_t>(std::max(n, 0)));
    return FromCp932(text);
}

bool IsEnabledState(UINT state) { return !(state & (MF_GRAYED | MF_DISABLED)); }

// What the bar shows of a menu: its items' texts, states and pop-ups.
QString BarSignature(HMENU menu)
{
    QString signature;
    const int n = menu ? GetMenuItemCount(menu) : 0;
    for (int i = 0; i < n; ++i) {
        signature += ItemText(menu, i);
        signature += QStringLiteral("\x1F%1\x1F%2\x1F%3\x1E")
                         .arg(GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & 0xFFu)
                         .arg(GetMenuItemID(menu, i))
                         .arg(reinterpret_cast<quintptr>(GetSubMenu(menu, i)));
    }
    return signature;
}

} // namespace

QMenu* QtUiHost::NewPopup(const QString& title, QWidget* parent, HMENU hmenu, HWND owner, int position, bool fromMenuBar)
{
    auto* popup = new QMenu(title, parent);
    popup->setProperty(kMenuHandleProperty, HandleVariant(hmenu));
    popup->setProperty(kOwnerProperty, HandleVariant(owner));
    popup->setProperty(kPositionProperty, position);
    popup->setProperty(kFromBarProperty, fromMenuBar);
    connect(popup, &QMenu::aboutToShow, this, [this, popup] { PopupOpening(popup); });
    return popup;
}

void QtUiHost::PopulateMenu(QMenu* menu, HMENU hmenu, HWND owner, bool fromMenuBar)
{
    menu->clear();
    for (QMenu* old : menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) old->deleteLater();
    const int n = GetMenuItemCount(hmenu);
    for (int i = 0; i < n; ++i) {
        const UINT state = GetMenuState(hmenu, static_cast<UINT>(i), MF_BYPOSITION);
        if (state == static_cast<UINT>(-1)) continue;
        const QString text = ItemText(hmenu, i);
        if (HMENU sub = GetSubMenu(hmenu, i)) {
            QMenu* popup = NewPopup(text, menu, sub, owner, i, fromMenuBar);
            PopulateMenu(popup, sub, owner, fromMenuBar);
            menu->addMenu(popup)->setEnabled(IsEnabledState(state));
            continue;
        }
        if (state & MF_SEPARATOR) {
            menu->addSeparator();
            continue;
        }
        const UINT id = GetMenuItemID(hmenu, i);
        QAction* action = menu->addAction(text);
        action->setData(id);
        action->setEnabled(IsEnabledState(state));
        if (state & MF_CHECKED) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (fromMenuBar) connect(action, &QAction::triggered, this, [owner, id] { UserInputMenuCommand(owner, id); });
    }
}

void QtUiHost::PopupOpening(QMenu* menu)
{
    QPointer<QMenu> guard(menu);
    const HMENU hmenu = HandleProperty<HMENU>(menu, kMenuHandleProperty);
    const HWND owner = HandleProperty<HWND>(menu, kOwnerProperty);
    const bool fromMenuBar = menu->property(kFromBarProperty).toBool();
    if (!IsMenu(hmenu)) return;
    if (IsWindow(owner)) UserInputMenuOpening(owner, hmenu, menu->property(kPositionProperty).toInt());
    if (guard && IsMenu(hmenu)) PopulateMenu(menu, hmenu, owner, fromMenuBar);
}

void QtUiHost::QueueMenuSync(HWND hwnd)
{
    PeerWindow* w = Find(hwnd);
    if (!w || w->menuSyncQueued) return;
    w->menuSyncQueued = true;
    QMetaObject::invokeMethod(this, [this, hwnd] { SyncMenuBar(hwnd); }, Qt::QueuedConnection);
}

void QtUiHost::SyncMenuBar(HWND hwnd)
{
    PeerWindow* w = Find(hwnd);
    if (!w || w->kind != WidgetKind::TopLevel || !w->widget) return;
    w->menuSyncQueued = false;
    if (QApplication::activePopupWidget()) {
        w->menuSyncAfterPopup = true;   // the bar's pop-ups report when they close
        return;
    }
    const HMENU menu = GetMenu(hwnd);
    const QString signature = BarSignature(menu);
    if (w->menuBar && signature == w->menuSignature) return;   // pop-ups refill as they open
    w->menuSignature = signature;
    const int n = menu ? GetMenuItemCount(menu) : 0;
    if (!w->menuBar) {
        if (n <= 0) return;
        w->menuBar = new QMenuBar(w->widget);
        w->menuBar->setNativeMenuBar(false);
    }
    QMenuBar* bar = w->menuBar;
    bar->clear();
    for (QMenu* old : bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) old->deleteLater();
    for (int i = 0; i < n; ++i) {
        const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        const QString text = ItemText(menu, i);
        if (HMENU sub = GetSubMenu(menu, i)) {
            QMenu* popup = NewPopup(text, bar, sub, hwnd, i, true);
            connect(popup, &QMenu::aboutToHide, this, [this, hwnd] {
                if (PeerWindow* again = Find(hwnd); again && again->menuSyncAfterPopup) {
                    again->menuSyncAfterPopup = false;
                    QueueMenuSync(hwnd);
                }
            });
            PopulateMenu(popup, sub, hwnd, true);
            bar->addMenu(popup)->setEnabled(IsEnabledState(state));
        } else if (!(state & MF_SEPARATOR)) {
            const UINT id = GetMenuItemID(menu, i);
            QAction* action = bar->addAction(text);
            action->setData(id);
            action->setEnabled(IsEnabledState(state));
            connect(action, &QAction::triggered, this, [hwnd, id] { UserInputMenuCommand(hwnd, id); });
        }
    }
    bar->setVisible(n > 0);
    ApplyGeometry(*w);
}

UINT QtUiHost::TrackPopupMenu(HMENU menu, int x, int y, HWND owner)
{
    // The core has sent WM_INITMENUPOPUP for the menu itself; its pop-ups get
    // theirs as they open.
    QMenu popup(OuterWidget(owner));
    PopulateMenu(&popup, menu, owner, false);
    QAction* chosen = popup.exec(QPoint(x, y));
    return chosen ? chosen->data().toUInt() : 0;
}

} // namespace qtpeer
