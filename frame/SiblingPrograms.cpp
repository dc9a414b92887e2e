#include "frame/SiblingPrograms.h"

#include "app/DocumentFiles.h"
#include "platform/afx/AfxFrame.h"
#include "platform/fs/Path.h"
#include "platform/kernel/Process.h"
#include "platform/text/Mbcs.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr const char* PROGRAM_EXTENSION = ".exe";
constexpr int SIBLING_RUNNING = 33;   // above 32, as a start that worked

// The file name and extension of a path given with either separator. A trail
// byte 0x5C (表, ソ) is part of its character, no separator.
const char* FileNamePart(const char* name)
{
    const char* last = name;
    for (const char* p = name; *p; p = MbcsNext(p)) {
        if (MbcsCharLen(p) == 1 && (*p == '/' || *p == '\\' || *p == ':')) last = p + 1;
    }
    return last;
}

bool EndsWithProgramExtension(const char* name)
{
    const size_t n = std::strlen(name), e = std::strlen(PROGRAM_EXTENSION);
    return n >= e && std::strcmp(name + n - e, PROGRAM_EXTENSION) == 0;
}

const char* LaunchFailureReason(int result)
{
    switch (result) {
    case 0: return "メモリが不足しています。";
    case 2: return "プログラムはインストールされていません。";
    case 3: return "プログラムのパスが見つかりません。";
    case 11: return "プログラムファイルが異常です。";
    default: return "";
    }
}

// The argument as one quoted word of a command line: quotes inside are escaped
// and backslashes before a quote doubled, so the program receives it unchanged.
// A trail byte 0x5C (表, ソ) is part of its character, no backslash.
CString QuoteArgument(const char* argument)
{
    CString quoted = "\"";
    size_t backslashes = 0;
    for (const char* p = argument; *p; p = MbcsNext(p)) {
        const size_t length = MbcsCharLen(p);
        if (length == 1 && *p == '\\') {
            ++backslashes;
        } else {
            if (*p == '"') quoted += CString('\\', static_cast<int>(backslashes + 1));
            backslashes = 0;
        }
        quoted += CString(p, static_cast<int>(length));
    }
    quoted += CString('\\', static_cast<int>(backslashes));
    quoted += "\"";
    return quoted;
}

} // namespace

// ---- Paths ------------------------------------------------------------------

void BuildSiblingProgramPath(const char* name, CString& path)
{
    path = g_ProgramFolder;
    path += name ? name : "";
    if (!name || !EndsWithProgramExtension(name)) path += PROGRAM_EXTENSION;
}

bool SiblingProgramExists(const char* name)
{
    if (!name || !*name) return false;
    CString path;
    BuildSiblingProgramPath(name, path);
    if (PathFileExists(path)) return true;
    return !EndsWithProgramExtension(name) && PathFileExists(CString(g_ProgramFolder) + name);
}

// ---- Launch -----------------------------------------------------------------

bool LaunchSiblingProgram(const char* name, const char* argument, const char* workFolder)
{
    std::vector<CString> arguments;
    if (argument) arguments.emplace_back(argument);
    return LaunchSiblingProgram(name, arguments, workFolder);
}

int StartSiblingProgram(const char* name, const std::vector<CString>& arguments, const char* workFolder)
{
    // Only a program of the program folder is started: a folder in the name is
    // dropped, so a stored or typed path can never point elsewhere.
    // An empty name starts nothing (it would open the program folder itself).
    const char* file = FileNamePart(name ? name : "");
    if (!*file) return SE_ERR_FNF;
    // A bare program name is looked up in the program folder only.
    CString params;
    for (const CString& argument : arguments) {
        if (!params.IsEmpty()) params += ' ';
        params += QuoteArgument(argument);
    }
    return static_cast<int>(
        reinterpret_cast<intptr_t>(ShellExecute(nullptr, "open", file, params, workFolder, SW_SHOWNORMAL)));
}

bool BringSiblingProgramForward(const char* windowClass)
{
    const HWND running = FindWindow(windowClass, nullptr);
    if (running) SetForegroundWindow(running);
    return running != nullptr;
}

int ShowOrStartSiblingProgram(const char* windowClass, const char* name, const std::vector<CString>& arguments,
                              const char* workFolder)
{
    if (BringSiblingProgramForward(windowClass)) return SIBLING_RUNNING;
    return StartSiblingProgram(name, arguments, workFolder);
}

bool LaunchSiblingProgram(const char* name, const std::vector<CString>& arguments, const char* workFolder)
{
    const int result = StartSiblingProgram(name, arguments, workFolder);
    if (result > 32) return true;
    CString message;
    message.Format("%s [ code : %d ]", LaunchFailureReason(result), result);
    AfxMessageBox(message, MB_ICONERROR);
    return false;
}
