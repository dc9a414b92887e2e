// Start and end of the Qt peer: the application object with its font, style
// and colours, the host, and the text conversions the peer's sources share.

#include "QtPeer.h"

#include "QtHost.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QStyleFactory>
#include <QTimer>
#include <QTranslator>

#include "platform/gdi/Gdi.h"
#include "platform/kernel/Startup.h"
#include "platform/text/Cp932.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Never deleted: when the program quits without StopQtPeer, Qt is not torn
// down among the static destructors (its own globals may be gone by then).
QApplication* g_app = nullptr;
qtpeer::QtUiHost* g_host = nullptr;

// The dialog units of the core assume a 9-point gothic face at 96 dpi.
constexpr const char* kDialogFamily = "IPAPGothic";
constexpr int kDialogFontPixels = 12;

bool DisplayAvailable()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0) return true;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland && !(platform && *platform));
}

// The file types of the file dialog's list ("Folder", "%1 File", ...) are asked
// under a context the Japanese catalogue does not have; the same words are in
// it under the file dialog's own context.
class FileTypeTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (!source || qstrcmp(context, "QAbstractFileIconProvider") != 0) return QString();
        const QString text = QCoreApplication::translate("QFileDialog", source);
        return text == QLatin1String(source) ? QString() : text;
    }
};

// Qt's own texts (the file dialog's labels, the colour dialog, context menus of
// edits) in Japanese like every other text of the programs, whatever the
// user's locale; the default locale too, which names the types of files.
// Without the translation installed they stay English.
void InstallJapaneseQtTexts()
{
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QLocale::setDefault(japanese);
    auto* translator = new QTranslator(qApp);
    if (translator->load(japanese, QStringLiteral("qt"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        QCoreApplication::installTranslator(new FileTypeTexts(qApp));
    } else {
        delete translator;
    }
}

QColor ColorOf(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Native controls on the classic button face the core paints dialogs with.
void SetDialogPalette()
{
    QPalette palette = QApplication::palette();
    const QColor face = ColorOf(GetSysColor(COLOR_BTNFACE));
    palette.setColor(QPalette::Window, face);
    palette.setColor(QPalette::Button, face);
    QApplication::setPalette(palette);
}

} // namespace

bool StartQtPeer(int& argc, char** argv)
{
    if (g_app) return true;
    if (!DisplayAvailable()) {
        std::fprintf(stderr, "no display: set DISPLAY, or QT_QPA_PLATFORM=offscreen to run without one\n");
        return false;
    }
    g_app = qtpeer::CreatePeerApplication(argc, argv);
    // QApplication has set every locale category from the environment.
    ResetNumericLocale();
    QApplication::setQuitOnLastWindowClosed(false);
    if (QStyle* fusion = QStyleFactory::create("Fusion")) QApplication::setStyle(fusion);
    QFont font(kDialogFamily);
    font.setPixelSize(kDialogFontPixels);
    QApplication::setFont(font);
    SetDialogPalette();
    InstallJapaneseQtTexts();
    g_host = new qtpeer::QtUiHost;
    g_host->HookEventLoop();
    WatchForScreenQuestions();
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) g_host->ScreenSize();
    return true;
}

void StopQtPeer()
{
    if (!g_app) return;
    if (GetUiHost() == g_host) SetUiHost(nullptr);
    qtpeer::QtUiHost* host = g_host;
    g_host = nullptr;   // windows still open reach no peer from here on
    delete host;
    delete g_app;
    g_app = nullptr;
}

bool IsQtPeerRunning() { return g_app != nullptr; }

void WatchForScreenQuestions()
{
    const QString folder = QString::fromLocal8Bit(qgetenv("TERRAVA_AUTOMATION_DIR"));
    if (folder.isEmpty() || !g_app) return;
    constexpr int kLookMs = 100;
    auto* timer = new QTimer(g_app);
    QObject::connect(timer, &QTimer::timeout, g_app, [folder] {
        const QString ask = folder + QStringLiteral("/ask");
        if (!QFile::exists(ask)) return;
        const QString part = folder + QStringLiteral("/screen.part"), done = folder + QStringLiteral("/screen.txt");
        if (PeerWriteScreenText(qtpeer::ToCp932(part).c_str())) {
            QFile::remove(done);
            QFile::rename(part, done);
        }
        QFile::remove(ask);
    });
    timer->start(kLookMs);
}

IUiHost* GetQtUiHost() { return g_host; }

std::string PeerQtText(const char* context, const char* text)
{
    return QCoreApplication::translate(context, text).toStdString();
}

namespace qtpeer {

QtUiHost* QtUiHost::Instance() { return g_host; }

QString FromCp932(const std::string& cp932) { return QString::fromStdString(Cp932ToUtf8(cp932)); }

std::string ToCp932(const QString& text) { return Utf8ToCp932(text.toStdString()); }

void UserTypedText(HWND hwnd, const QString& text)
{
    bool held = true;
    const std::string cp932 = Utf8ToCp932(text.toStdString(), &held);
    UserInputEditText(hwnd, cp932, held);
}

QString WindowTextOf(HWND hwnd)
{
    const int length = GetWindowTextLength(hwnd);
    if (length <= 0) return QString();
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    const int n = GetWindowText(hwnd, buffer.data(), length + 1);
    buffer.resize(static_cast<size_t>(n > 0 ? n : 0));
    return FromCp932(buffer);
}

QString WithoutMnemonics(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        else if (text[i] == u'&') continue;
        out += text[i];
    }
    return out;
}

} // namespace qtpeer
