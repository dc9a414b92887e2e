#include "Process.h"

#include "CommandLine.h"
#include "Internal.h"
#include "TestSwitches.h"
#include "platform/text/Cp932.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int LAUNCHED = 0;
constexpr intptr_t SHELL_EXECUTE_DONE = 42;
constexpr UINT WIN_EXEC_DONE = 33;
constexpr char DOCUMENT_OPENER[] = "xdg-open";

std::mutex g_launcherLock;
ProcessLauncher g_launcher;

// ---- Names and paths --------------------------------------------------------

// Stored path text (CP932, either separator) as a Linux path. The backslashes
// are replaced only after conversion: a CP932 trail byte may be 0x5C.
std::string LinuxPath(const char* cp932)
{
    std::string path = Cp932ToUtf8(cp932);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string RealPath(const std::string& path)
{
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

// A program is named by a name ending in ".exe", or by a bare name without any
// extension; any other name is a document or a folder.
bool NamesProgram(const std::string& path)
{
    return kernel_detail::EndsWithNoCase(path, ".exe") || path.find_first_of("/.") == std::string::npos;
}

// Full path of a program in the program folder; a name with a folder is taken
// only when that folder is the program folder itself.
int ResolveProgram(const std::string& name, std::string* path)
{
    std::string base = name;
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
        const std::string folder = RealPath(name.substr(0, slash + 1));
        if (folder.empty() || folder != RealPath(kernel_detail::ProgramFolderUtf8())) return SE_ERR_FNF;
        base = name.substr(slash + 1);
    }
    if (!kernel_detail::IsBareFileName(base)) return SE_ERR_FNF;
    const std::string stem = kernel_detail::EndsWithNoCase(base, ".exe") ? base.substr(0, base.size() - 4) : base;
    *path = kernel_detail::FindInProgramFolder({stem, stem + ".exe"});
    if (path->empty()) return SE_ERR_FNF;
    return access(path->c_str(), X_OK) == 0 ? LAUNCHED : SE_ERR_ACCESSDENIED;
}

// Files xdg-open might run instead of show: desktop entries and executable
// binaries or scripts.
bool WouldRun(const std::string& path, const struct stat& st)
{
    if (kernel_detail::EndsWithNoCase(path, ".desktop")) return true;
    if (!S_ISREG(st.st_mode) || !(st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))) return false;
    char head[4] = {};
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    const ssize_t n = read(fd, head, sizeof(head));
    close(fd);
    return (n >= 2 && head[0] == '#' && head[1] == '!') || (n == 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0);
}

// ---- Starting ---------------------------------------------------------------

int SpawnError(int err)
{
    switch (err) {
    case ENOENT: return SE_ERR_FNF;
    case ENOTDIR: return SE_ERR_PNF;
    case EACCES:
    case EPERM: return SE_ERR_ACCESSDENIED;
    case ENOEXEC: return ERROR_BAD_FORMAT;
    case ENOMEM:
    case EAGAIN: return SE_ERR_OOM;
    default: return SE_ERR_FNF;
    }
}

// Starts the program without waiting; a detached thread reaps it, so no
// zombie is left and no SIGCHLD handler of anyone else is needed. The child
// gets default signal handling, its own process group and no descriptors but
// the standard three.
int Spawn(const LaunchRecord& r)
{
    std::vector<char*> argv;
    for (const std::string& a : r.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    if (!r.directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, r.directory.c_str());
#if __GLIBC_PREREQ(2, 34)
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    pid_t pid = 0;
    const int rc = r.program.find('/') == std::string::npos
        ? posix_spawnp(&pid, r.program.c_str(), &actions, &attr, argv.data(), environ)
        : posix_spawn(&pid, r.program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return SpawnError(rc);
    try {
        std::thread([pid] {
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child still runs; it stays a zombie until we exit.
    }
    return LAUNCHED;
}

int Launch(const LaunchRecord& r)
{
    ProcessLauncher stand_in;
    {
        std::lock_guard<std::mutex> guard(g_launcherLock);
        stand_in = g_launcher;
    }
    if (stand_in) return stand_in(r) ? LAUNCHED : SE_ERR_FNF;
    return Spawn(r);
}

int StartProgram(const std::string& name, std::string_view params, const char* verb, const char* dir, int show)
{
    LaunchRecord r;
    if (int err = ResolveProgram(name, &r.program)) return err;
    if (dir && *dir) {
        r.directory = LinuxPath(dir);
        struct stat st {};
        if (stat(r.directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return SE_ERR_PNF;
    }
    r.verb = verb;
    r.show = show;
    r.argv.push_back(r.program);
    for (std::string& a : SplitCommandLineArguments(params)) r.argv.push_back(std::move(a));
    return Launch(r);
}

// Hands one path or address to xdg-open.
int OpenWithOpener(const std::string& target, const char* verb, int show)
{
    const int err = Launch(LaunchRecord{verb, DOCUMENT_OPENER, {DOCUMENT_OPENER, target}, {}, show});
    return err == SE_ERR_FNF ? SE_ERR_NOASSOC : err;   // no opener installed
}

// Opens an existing document or folder. The path is made absolute, so that
// the opener can never read it as one of its options.
int OpenPath(std::string path, bool explore, const char* dir, int show)
{
    if (path[0] != '/') {
        std::string base = dir && *dir ? LinuxPath(dir) : RealPath(".");
        if (base.empty() || base.back() != '/') base += '/';
        path = base + path;
    }
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return errno == ENOTDIR ? SE_ERR_PNF : SE_ERR_FNF;
    if (explore && !S_ISDIR(st.st_mode)) return SE_ERR_FNF;
    if (WouldRun(path, st)) return SE_ERR_ACCESSDENIED;
    return OpenWithOpener(path, explore ? "explore" : "open", show);
}

bool IsWebAddress(const std::string& text)
{
    return strncasecmp(text.c_str(), "http://", 7) == 0 || strncasecmp(text.c_str(), "https://", 8) == 0;
}

void SetLastErrorFromLaunch(int err)
{
    SetLastError(err == SE_ERR_NOASSOC ? ERROR_NOT_SUPPORTED : static_cast<DWORD>(err));
}

} // namespace

// ---- Entry points -----------------------------------------------------------

HINSTANCE ShellExecute(HWND, const char* verb, const char* file, const char* params, const char* dir, int show)
{
    const char* v = verb && *verb ? verb : "open";
    const bool open = strcasecmp(v, "open") == 0, explore = strcasecmp(v, "explore") == 0;
    int err = SE_ERR_FNF;
    if (!open && !explore) {
        err = SE_ERR_NOASSOC;
    } else if (file && *file) {
        const std::string path = LinuxPath(file);
        if (open && NamesProgram(path))
            err = StartProgram(path, Cp932ToUtf8(params ? params : ""), "open", dir, show);
        else if (open && IsWebAddress(path))
            err = OpenWithOpener(Cp932ToUtf8(file), "open", show);
        else
            err = OpenPath(path, explore, dir, show);
    }
    if (err != LAUNCHED) SetLastErrorFromLaunch(err);
    return reinterpret_cast<HINSTANCE>(err == LAUNCHED ? SHELL_EXECUTE_DONE : static_cast<intptr_t>(err));
}

UINT WinExec(const char* cmdLine, UINT show)
{
    const std::string line = Cp932ToUtf8(cmdLine ? cmdLine : "");
    std::string_view params;
    std::string name = SplitProgramName(line, &params);
    std::replace(name.begin(), name.end(), '\\', '/');
    const int err = StartProgram(name, params, "", nullptr, static_cast<int>(show));
    if (err == LAUNCHED) return WIN_EXEC_DONE;
    SetLastErrorFromLaunch(err);
    return err == SE_ERR_OOM ? 0 : static_cast<UINT>(err);
}

// ---- Test switch ------------------------------------------------------------

void SetProcessLauncherForTesting(ProcessLauncher launcher)
{
    std::lock_guard<std::mutex> guard(g_launcherLock);
    g_launcher = std::move(launcher);
}
