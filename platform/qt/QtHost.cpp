// The host services of the Qt peer: event runs, the wake-up for the posted
// queue and the idle run, modal loops, message boxes, file, colour and folder
// dialogs, timers, cursors, the clipboard and the screen size.

#include "QtHost.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QMenuBar>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QPointer>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>

#include "platform/base/CString.h"
#include "platform/fs/Path.h"
#include "platform/gdi/Surface.h"
#include "platform/res/Cursors.h"
#include "platform/text/Cp932.h"

#include <algorithm>
#include <map>

namespace qtpeer {

namespace {

// Posted by Wake: the UI thread drains the posted queue.
const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

QColor ColorOf(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF ColorRefOf(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

QString ButtonText(int id)
{
    switch (id) {
    case IDOK: return QStringLiteral("OK");
    case IDCANCEL: return QStringLiteral("キャンセル");
    case IDABORT: return QStringLiteral("中止(&A)");
    case IDRETRY: return QStringLiteral("再試行(&R)");
    case IDIGNORE: return QStringLiteral("無視(&I)");
    case IDYES: return QStringLiteral("はい(&Y)");
    case IDNO: return QStringLiteral("いいえ(&N)");
    default: return QString::number(id);
    }
}

QMessageBox::ButtonRole ButtonRole(int id)
{
    switch (id) {
    case IDOK: return QMessageBox::AcceptRole;
    case IDCANCEL: return QMessageBox::RejectRole;
    case IDYES: return QMessageBox::YesRole;
    case IDNO: return QMessageBox::NoRole;
    case IDABORT: return QMessageBox::RejectRole;
    default: return QMessageBox::ActionRole;
    }
}

QMessageBox::Icon BoxIcon(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// "LAS File (*.las,*.laz)" + "*.las;*.laz" -> "LAS File (*.las,*.laz) (*.las *.laz)":
// the dialog filters by the last parentheses, which it is told to hide, so the
// type list shows the program's description exactly as the program wrote it.
QString FilterText(const std::string& description, const std::string& patterns)
{
    QStringList list = FromCp932(patterns).split(u';', Qt::SkipEmptyParts);
    for (QString& p : list) p = p.trimmed();
    const QString joined = list.join(u' ');
    QString desc = FromCp932(description).trimmed();
    if (desc.isEmpty()) desc = joined;
    return desc + QStringLiteral(" (") + joined + u')';
}

constexpr int kDateColumn = 3;   // of the file dialog's list

// The modification times of the file list in the Japanese short form, whatever
// the user's locale (the model formats them in the system locale).
class JapaneseDateDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = ShownFileListText(index);
    }
};

// The list of the widget-based dialog: Japanese dates, and the size, type and
// date columns as wide as their texts, the name column taking the rest.
void FitFileList(QFileDialog& dialog)
{
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view) return;
    view->setItemDelegateForColumn(kDateColumn, new JapaneseDateDelegate(view));
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

// A dialog in the middle of the window it belongs to (the whole screen without
// one), kept on the screen.
void CentreOn(QWidget* dialog, QWidget* owner)
{
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    const QRect over = owner ? owner->window()->frameGeometry() : room;
    QRect box(QPoint(), dialog->size());
    box.moveCenter(over.center());
    if (!room.isEmpty()) {
        box.moveLeft(std::clamp(box.left(), room.left(), std::max(room.left(), room.right() - box.width() + 1)));
        box.moveTop(std::clamp(box.top(), room.top(), std::max(room.top(), room.bottom() - box.height() + 1)));
    }
    dialog->move(box.topLeft());
}

// What every file and folder dialog of the peer gets before it shows.
void PrepareFileDialog(QFileDialog& dialog, QWidget* owner)
{
    constexpr int kMinWidth = 760, kMinHeight = 460;
    FitFileList(dialog);
    dialog.resize(dialog.sizeHint().expandedTo(QSize(kMinWidth, kMinHeight)));
    CentreOn(&dialog, owner);
}

QString NativeDir(const std::string& cp932) { return QString::fromStdString(NativePath(cp932.c_str())); }

// A cursor of the program's own resources (platform/res/Cursors.h).
QCursor ProgramCursor(UINT id)
{
    static auto* cache = new std::map<UINT, QCursor>;   // kept past Qt's end at exit
    auto it = cache->find(id);
    if (it != cache->end()) return it->second;
    std::vector<uint32_t> argb;
    POINT hot{};
    RenderProgramCursor(id, &argb, &hot);
    const QImage image(reinterpret_cast<const uchar*>(argb.data()), PROGRAM_CURSOR_SIZE, PROGRAM_CURSOR_SIZE,
                       PROGRAM_CURSOR_SIZE * 4, QImage::Format_ARGB32);
    return cache->emplace(id, QCursor(QPixmap::fromImage(image.copy()), hot.x, hot.y)).first->second;
}

bool IsBusyCursor(HCURSOR cursor)
{
    const UINT id = CursorIdOf(cursor);
    return IsSystemCursor(cursor) && (id == 32514 || id == 32650);
}

QCursor CursorFor(HCURSOR cursor)
{
    if (!cursor) return QCursor(Qt::BlankCursor);
    if (!IsSystemCursor(cursor)) return ProgramCursor(CursorIdOf(cursor));
    switch (CursorIdOf(cursor)) {
    case 32513: return QCursor(Qt::IBeamCursor);
    case 32514: return QCursor(Qt::WaitCursor);
    case 32515: return QCursor(Qt::CrossCursor);
    case 32516: return QCursor(Qt::UpArrowCursor);
    case 32642: return QCursor(Qt::SizeFDiagCursor);
    case 32643: return QCursor(Qt::SizeBDiagCursor);
    case 32644: return QCursor(Qt::SizeHorCursor);
    case 32645: return QCursor(Qt::SizeVerCursor);
    case 32646: return QCursor(Qt::SizeAllCursor);
    case 32648: return QCursor(Qt::ForbiddenCursor);
    case 32649: return QCursor(Qt::PointingHandCursor);
    case 32650: return QCursor(Qt::BusyCursor);
    default: return QCursor(Qt::ArrowCursor);
    }
}

} // namespace

QString ShownFileListText(const QModelIndex& index)
{
    const auto* model = qobject_cast<const QFileSystemModel*>(index.model());
    if (index.column() != kDateColumn || !model) return index.data().toString();
    return QLocale(QLocale::Japanese, QLocale::Japan).toString(model->lastModified(index), QLocale::ShortFormat);
}

QtUiHost::QtUiHost() { qApp->installEventFilter(this); }

QtUiHost::~QtUiHost()
{
    if (qApp) qApp->removeEventFilter(this);
    for (auto& [key, timer] : m_timers) delete timer;
    for (auto& [hwnd, w] : m_windows)
        if (w->kind == WidgetKind::TopLevel && w->widget) delete w->widget.data();   // children go with them
    if (m_overrideCursor) QGuiApplication::restoreOverrideCursor();
}

// ---- Event runs ---------------------------------------------------------------------

void QtUiHost::HookEventLoop()
{
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { RunIdle(); });
}

// The program's idle work runs when Qt has nothing left and is about to wait,
// in the main loop and in modal ones, once at a time, and once after each
// round of input or posted messages (what the idle work posts itself does not
// start another round, or a handler that posts would keep the loop busy).
void QtUiHost::RunIdle()
{
    if (m_inIdle || !m_idleDue || GetUiHost() != this) return;
    m_inIdle = true;
    m_idleDue = false;
    UserRunIdle();
    m_inIdle = false;
    MSG m;
    if (PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE) && m.message != WM_QUIT) {
        m_wakeFromIdle = true;
        Wake();
    }
}

void QtUiHost::Wake()
{
    if (m_wakePending.exchange(true)) return;
    QCoreApplication::postEvent(this, new QEvent(kWakeEvent));
}

bool QtUiHost::event(QEvent* event)
{
    if (event->type() != kWakeEvent) return QObject::event(event);
    m_wakePending = false;
    if (!m_wakeFromIdle) m_idleDue = true;
    m_wakeFromIdle = false;
    if (GetUiHost() == this) {
        UserDispatchPosted();
        UserPaintPending();
    }
    return true;
}

void QtUiHost::ProcessEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtUiHost::WaitForEvents() { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }

void QtUiHost::RunModalLoop(HWND, const std::function<bool()>& done)
{
    QEventLoop loop;
    // A modal run begins a round of its own: its window's update rules run
    // before the first wait, whatever the loop outside did last.
    m_idleDue = true;
    while (!done()) {
        // A quit message ends the modal run; it stays queued for the main loop.
        if (!UserDispatchPosted()) break;
        UserPaintPending();
        if (done()) break;
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// ---- Boxes and dialogs ------------------------------------------------------------------

int QtUiHost::MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type)
{
    QMessageBox box(BoxIcon(type), FromCp932(caption), FromCp932(text), QMessageBox::NoButton, OuterWidget(owner));
    box.setTextFormat(Qt::PlainText);
    const std::vector<int> ids = MessageBoxButtons(type);
    const int defaultId = MessageBoxDefaultButton(type);
    std::map<QAbstractButton*, int> idOf;
    QPushButton* escape = nullptr;
    for (int id : ids) {
        QPushButton* button = box.addButton(ButtonText(id), ButtonRole(id));
        idOf[button] = id;
        if (id == defaultId) box.setDefaultButton(button);
        // Escape answers Cancel, or the only button; a Yes/No question needs a choice.
        if (id == IDCANCEL || ids.size() == 1) escape = button;
    }
    box.setEscapeButton(escape);
    box.exec();
    auto it = idOf.find(box.clickedButton());
    return it != idOf.end() ? it->second : (escape ? idOf[escape] : defaultId);
}

namespace {

// A file dialog that asks before it accepts the chosen names.
class CheckedFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    std::function<bool()> accepting;
    void done(int result) override
    {
        if (result == QDialog::Accepted && accepting && !accepting()) return;
        QFileDialog::done(result);
    }
};

// The chosen names reach the program as CP932: a character it lacks would
// become '?', and one CP932 holds only as another (〜 as ～) would come back
// changed; either names another file than the one chosen. A name longer than a
// path would be cut where the program keeps it, naming another file too. Such a
// name is refused with a word (through the program's message box, as its other
// messages).
bool NamesConvert(QFileDialog& dialog, HWND owner)
{
    for (const QString& path : dialog.selectedFiles()) {
        const bool held = Cp932PathOf(path.toStdString(), nullptr);
        const std::string shown = Utf8ToCp932(path.toStdString());
        if (held && shown.size() < static_cast<size_t>(MAX_PATH)) continue;
        const std::string why =
            held ? Utf8ToCp932(StringPrintf(reinterpret_cast<const char*>(u8"\nこの名前は長すぎます（%d バイトまで）。"),
                                            MAX_PATH - 1))
                 : std::string(PATH_NOT_HELD_TEXT);
        const std::string text = shown + why +
                                 Utf8ToCp932(reinterpret_cast<const char*>(u8"\n別の名前を指定してください。"));
        ::MessageBox(owner, text.c_str(), "", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

} // namespace

FileDialogResult QtUiHost::FileDialog(const FileDialogRequest& request)
{
    FileDialogResult result;
    QWidget* owner = OuterWidget(request.owner);
    CheckedFileDialog dialog(owner, FromCp932(request.title));
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    if (request.open)
        dialog.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles
                                               : request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    else
        dialog.setFileMode(QFileDialog::AnyFile);
    if (!request.overwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    QStringList filters;
    for (const auto& [description, patterns] : request.filters) filters << FilterText(description, patterns);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
            dialog.selectNameFilter(filters[request.filterIndex - 1]);
    }
    if (!request.initialDir.empty()) dialog.setDirectory(NativeDir(request.initialDir));
    if (!request.fileName.empty()) dialog.selectFile(NativeDir(request.fileName));
    if (!request.defaultExt.empty()) {
        QString ext = FromCp932(request.defaultExt);
        while (ext.startsWith(u'.')) ext.remove(0, 1);
        dialog.setDefaultSuffix(ext);
    }
    result.filterIndex = request.filterIndex;
    auto chosenPaths = [&dialog] {
        std::vector<std::string> paths;
        for (const QString& path : dialog.selectedFiles()) paths.push_back(ToCp932(path));
        return paths;
    };
    // The type list shows the descriptions only, so the choice is its position.
    auto chosenType = [&dialog, &filters, &request] {
        const auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        const qsizetype chosen = combo ? combo->currentIndex() : filters.indexOf(dialog.selectedNameFilter());
        return chosen >= 0 && chosen < filters.size() ? static_cast<int>(chosen) + 1 : request.filterIndex;
    };
    // The extension panel goes below the chooser for the time of the dialog.
    QPointer<QWidget> panel = request.panel ? OuterWidget(request.panel) : nullptr;
    QPointer<QWidget> panelHome = panel ? panel->parentWidget() : nullptr;
    const QPoint panelPos = panel ? panel->pos() : QPoint();
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    QTimer frameWatch;
    if (panel) {
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        grid = qobject_cast<QGridLayout*>(dialog.layout());
        if (grid) grid->addWidget(panel, grid->rowCount(), 0, 1, grid->columnCount());
        panel->show();
        if (request.typeChanged)
            connect(&dialog, &QFileDialog::filterSelected, &dialog,
                    [&request, &chosenType] { request.typeChanged(chosenType()); });
        if (request.nameAccepted)
            dialog.accepting = [&dialog, &request, &chosenPaths, &chosenType] {
                return NamesConvert(dialog, request.owner) && request.nameAccepted(chosenPaths(), chosenType());
            };
        // The program hiding the panel's frame (its Cancel) ends the dialog.
        const HWND frame = GetParent(request.panel);
        connect(&frameWatch, &QTimer::timeout, &dialog, [&dialog, frame] {
            if (!IsWindow(frame) || !(GetWindowLongPtr(frame, GWL_STYLE) & WS_VISIBLE)) dialog.reject();
        });
        frameWatch.start(100);
    }
    if (!dialog.accepting) dialog.accepting = [&dialog, &request] { return NamesConvert(dialog, request.owner); };
    PrepareFileDialog(dialog, owner);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    frameWatch.stop();
    if (panel) {
        if (grid) grid->removeWidget(panel);
        if (panelHome) {
            panel->setParent(panelHome);
            panel->move(panelPos);
        }
    }
    if (!accepted) return result;
    result.paths = chosenPaths();
    result.ok = !result.paths.empty();
    result.filterIndex = chosenType();
    return result;
}

bool QtUiHost::ChooseColor(HWND owner, COLORREF* color, COLORREF* customColors)
{
    QColorDialog dialog(ColorOf(color ? *color : 0), OuterWidget(owner));
    if (customColors)
        for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, ColorOf(customColors[i]));
    if (dialog.exec() != QDialog::Accepted) return false;
    if (color) *color = ColorRefOf(dialog.selectedColor());
    if (customColors)
        for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
            customColors[i] = ColorRefOf(QColorDialog::customColor(i));
    return true;
}

bool QtUiHost::BrowseFolder(const FolderDialogRequest& request, std::string* folder)
{
    QWidget* owner = OuterWidget(request.owner);
    CheckedFileDialog dialog(owner, FromCp932(request.title), NativeDir(request.initialDir));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // A folder the program cannot spell is refused as a file name is.
    dialog.accepting = [&dialog, &request] { return NamesConvert(dialog, request.owner); };
    PrepareFileDialog(dialog, owner);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    const QString chosen = dialog.selectedFiles().front();
    if (chosen.isEmpty()) return false;
    if (folder) *folder = ToCp932(chosen);
    return true;
}

// ---- Timers ---------------------------------------------------------------------------------

void QtUiHost::TimerSet(HWND hwnd, UINT_PTR id, UINT elapseMs)
{
    QTimer*& timer = m_timers[{hwnd, id}];
    if (!timer) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [hwnd, id] { UserInputTimer(hwnd, id); });
    }
    timer->start(static_cast<int>(elapseMs));
}

void QtUiHost::TimerKilled(HWND hwnd, UINT_PTR id)
{
    auto it = m_timers.find({hwnd, id});
    if (it == m_timers.end()) return;
    it->second->stop();
    it->second->deleteLater();
    m_timers.erase(it);
}

// ---- Descriptor watches -----------------------------------------------------------------------

// A notifier stays quiet after it reported once: Qt would report a descriptor
// on every turn of the loop until the program has read it.
bool QtUiHost::WatchDescriptor(int fd, bool on)
{
    auto it = m_watches.find(fd);
    if (!on) {
        if (it != m_watches.end()) {
            it->second->setEnabled(false);
            it->second->deleteLater();
            m_watches.erase(it);
        }
        return true;
    }
    if (it == m_watches.end()) {
        auto* notifier = new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [notifier, fd] {
            notifier->setEnabled(false);
            UserInputDescriptorReady(fd);
        });
        it = m_watches.emplace(fd, notifier).first;
    }
    it->second->setEnabled(true);
    return true;
}

// ---- Cursor -------------------------------------------------------------------------------------

// The busy cursors cover the whole application (an override cursor), as a long
// operation shows them; any other cursor goes to the surface widget the mouse
// was last over, since the core sets it there in answer to mouse moves. Native
// controls keep their own cursors.
void QtUiHost::CursorChanged(HCURSOR cursor)
{
    const QCursor shape = CursorFor(cursor);
    if (IsBusyCursor(cursor)) {
        if (m_overrideCursor)
            QGuiApplication::changeOverrideCursor(shape);
        else
            QGuiApplication::setOverrideCursor(shape);
        m_overrideCursor = true;
        return;
    }
    if (m_overrideCursor) {
        QGuiApplication::restoreOverrideCursor();
        m_overrideCursor = false;
    }
    if (m_mouseWidget) m_mouseWidget->setCursor(shape);
}

void QtUiHost::WarpCursor(int x, int y) { QCursor::setPos(x, y); }

// ---- Clipboard and screen -----------------------------------------------------------------------

void QtUiHost::ClipboardSet(const std::string& text) { QGuiApplication::clipboard()->setText(FromCp932(text)); }

bool QtUiHost::ClipboardGet(std::string* text, bool* held)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText()) return false;
    bool all = true;
    const std::string cp932 = Utf8ToCp932(data->text().toStdString(), &all);
    if (text) *text = cp932;
    if (held) *held = all;
    return true;
}

SIZE QtUiHost::ScreenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->size() : QSize(1920, 1080);
    SetGdiScreenSize(size.width(), size.height());
    return {size.width(), size.height()};
}

int QtUiHost::MenuBarHeight()
{
    // The height every menu bar of this peer takes, measured once on a bar with one item.
    static const int height = [] {
        QMenuBar probe;
        probe.setNativeMenuBar(false);
        probe.addMenu(QStringLiteral("X"));
        return probe.sizeHint().height();
    }();
    return height;
}

} // namespace qtpeer
