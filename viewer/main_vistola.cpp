// Entry point of the viewer.

#include "app/Version.h"
#include "platform/fs/TempFiles.h"
#include "platform/kernel/Startup.h"
#include "platform/qt/QtPeer.h"
#include "platform/user/UiHost.h"
#include "resources/ProgramResources.h"
#include "viewer/ViewerApp.h"

#include <cstdio>
#include <cstring>

// Starts the platform layer, answers --version before any display is opened, then brings up Qt
// with its UI host and runs the application object. Returns 1 when no display opens, otherwise
// what RunProgram gives.
int main(int argc, char** argv)
{
    PlatformStartup(argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("vistola %s\n", TERRAVA_VERSION);
            return 0;
        }
    }
    if (!StartQtPeer(argc, argv)) {
        std::fprintf(stderr, "vistola: no display can be opened\n");
        return 1;
    }
    SetUiHost(GetQtUiHost());
    RegisterVistolaResources();
    RemoveStaleTempFiles();

    int result = 1;
    {
        // The inner block destroys app before StopQtPeer runs.
        CDunex_3DApp app;
        result = RunProgram(app, argc, argv);
    }
    StopQtPeer();
    return result;
}
