// Entry point of the main program.

#include "app/Version.h"
#include "platform/kernel/Startup.h"
#include "platform/qt/QtPeer.h"

#include <cstdio>
#include <cstring>

// After platform startup, prints the version if asked, else starts and then stops the Qt peer.
int main(int argc, char** argv)
{
    PlatformStartup(argc, argv);
    // Scanned before StartQtPeer, so --version answers even where the peer cannot start.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("terrava %s\n", TERRAVA_VERSION);
            return 0;
        }
    }
    if (!StartQtPeer(argc, argv)) return 1;
    StopQtPeer();
    return 0;
}
