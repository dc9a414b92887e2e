#include "QtPeer.h"

#include "platform/user/UiHost.h"

#include "platform/kernel/Startup.h"

#include <QApplication>

#include <memory>

namespace {
std::unique_ptr<QApplication> g_app;
}

bool StartQtPeer(int& argc, char** argv)
{
    if (g_app) return true;
    g_app = std::make_unique<QApplication>(argc, argv);
    // QApplication has set every locale category from the environment.
    ResetNumericLocale();
    return true;
}

void StopQtPeer() { g_app.reset(); }

bool IsQtPeerRunning() { return g_app != nullptr; }

IUiHost* GetQtUiHost() { return nullptr; }
