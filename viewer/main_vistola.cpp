// Entry point of the viewer. Its windows do not exist yet: starting it says so,
// in a message box when a display is there and on the standard error stream
// always, and ends with a failure status so that scripts see it did not run.

#include "app/ProgramKind.h"
#include "app/Version.h"
#include "platform/kernel/Startup.h"
#include "platform/qt/QtPeer.h"
#include "platform/text/Cp932.h"
#include "platform/user/UiHost.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int NOT_BUILT_STATUS = 1;
constexpr char NOT_BUILT_TEXT[] = "ビュワー（vistola）はまだできていません。\n"
                                  "データを見るには terrava を使ってください。";

} // namespace

int main(int argc, char** argv)
{
    PlatformStartup(argc, argv);
    g_ViewerProgram = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("vistola %s\n", TERRAVA_VERSION);
            return 0;
        }
    }
    std::fprintf(stderr, "vistola: %s\n", Cp932ToUtf8(NOT_BUILT_TEXT).c_str());
    if (!StartQtPeer(argc, argv)) return NOT_BUILT_STATUS;
    SetUiHost(GetQtUiHost());
    ::MessageBox(nullptr, NOT_BUILT_TEXT, "vistola", MB_OK | MB_ICONINFORMATION);
    SetUiHost(nullptr);
    StopQtPeer();
    return NOT_BUILT_STATUS;
}
