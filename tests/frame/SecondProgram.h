#pragma once
// A second copy of the program in its own process (helpers/data_set_program.cpp),
// started with its steps, waited for with a limit (killed when it runs over, so a
// test never hangs), its transcript read back. It shares the test's environment
// but makes its scratch folders inside its own; started as another user (the
// test runs as root), it has a home of its own.

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <string>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

class CSecondProgram {
public:
    explicit CSecondProgram(const std::vector<std::string>& steps)
    {
        std::vector<std::string> args = {DATA_SET_PROGRAM};
        args.insert(args.end(), steps.begin(), steps.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, Output().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::string scratch = SCRATCH_VARIABLE + ("=" + m_dir.Path());
        std::vector<char*> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, scratch.c_str(), std::strlen(SCRATCH_VARIABLE) + 1) != 0) env.push_back(*e);
        env.push_back(const_cast<char*>(scratch.c_str()));
        env.push_back(nullptr);
        if (posix_spawn(&m_pid, DATA_SET_PROGRAM, &actions, nullptr, argv.data(), env.data()) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_GT(m_pid, 0) << "the second program did not start";
    }
    // The program as user (a process that switches to that user's ids, with a
    // home of its own); the test must run as root.
    CSecondProgram(const std::vector<std::string>& steps, const passwd& user)
    {
        std::vector<std::string> args = {DATA_SET_PROGRAM};
        args.insert(args.end(), steps.begin(), steps.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string output = Output(), home = m_dir.File("home"), scratch = m_dir.File("scratch");
        bool ready = chmod(m_dir.Path().c_str(), 0711) == 0;
        for (const std::string& folder : {home, scratch})
            ready = ready && mkdir(folder.c_str(), 0700) == 0 && chown(folder.c_str(), user.pw_uid, user.pw_gid) == 0;
        EXPECT_TRUE(ready) << "no home or scratch folder for " << user.pw_name;
        m_pid = fork();
        if (m_pid == 0) {
            const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(20);
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
            setenv(SCRATCH_VARIABLE, scratch.c_str(), 1);
            unsetenv("XDG_RUNTIME_DIR");
            if (setgroups(0, nullptr) != 0 || setgid(user.pw_gid) != 0 || setuid(user.pw_uid) != 0) _exit(21);
            execv(DATA_SET_PROGRAM, argv.data());
            _exit(22);
        }
        EXPECT_GT(m_pid, 0) << "the second program did not start";
    }
    ~CSecondProgram() { Kill(); }
    CSecondProgram(const CSecondProgram&) = delete;
    CSecondProgram& operator=(const CSecondProgram&) = delete;

    // Waits until the program has made path; false when it ended or the limit passed.
    bool WaitForFile(const std::string& path, int seconds = LIMIT_SECONDS)
    {
        for (int k = 0; k < seconds * STEPS_PER_SECOND; ++k) {
            if (access(path.c_str(), F_OK) == 0) return true;
            if (Ended()) return access(path.c_str(), F_OK) == 0;
            usleep(STEP_US);
        }
        return false;
    }
    // The exit code when the program ends in time; -1 when it had to be killed.
    int Wait(int seconds = LIMIT_SECONDS)
    {
        for (int k = 0; k < seconds * STEPS_PER_SECOND; ++k) {
            if (Ended()) return m_exit;
            usleep(STEP_US);
        }
        Kill();
        return -1;
    }
    // Ends the program at once, as a killed program ends.
    void Kill()
    {
        if (m_pid <= 0 || Ended()) return;
        kill(m_pid, SIGKILL);
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }
    pid_t Pid() const { return m_pid; }
    // What the program wrote: "box ANSWER TEXT" lines and reports.
    std::string Transcript() const { return ReadFileBytes(Output()); }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> boxes;
        const std::string text = Transcript();
        for (size_t at = 0; at < text.size();) {
            const size_t end = std::min(text.find('\n', at), text.size());
            if (text.compare(at, 4, "box ") == 0) boxes.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        return boxes;
    }

private:
    static constexpr int LIMIT_SECONDS = 120;
    static constexpr int STEPS_PER_SECOND = 100;
    static constexpr useconds_t STEP_US = 10000;
    // The program's scratch folders (TestTempDir) go inside m_dir, so that a
    // killed program leaves none behind. TMPDIR stays: the programs find each
    // other in their per-user folder under it.
    static constexpr const char* SCRATCH_VARIABLE = "TERRAVA_TEST_SCRATCH";

    std::string Output() const { return m_dir.File("transcript.txt"); }
    bool Ended()
    {
        if (m_pid <= 0) return true;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) != m_pid) return false;
        m_exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        m_pid = -1;
        return true;
    }

    TestTempDir m_dir;
    pid_t m_pid = -1;
    int m_exit = -1;
};
