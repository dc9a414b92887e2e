// Starting programs and opening documents: Windows argument splitting, where a
// program may come from, what a launch is made of (recorded by the stand-in),
// failures that start nothing, and one real start whose arguments reach the
// program literally, with no shell, and leave no zombie.

#include "ScratchProgramFolder.h"
#include "platform/base/WinConst.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/CommandLine.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/TestSwitches.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace {

using Args = std::vector<std::string>;

// ShellExecute's HINSTANCE is only a number in disguise: above 32 means success, anything else is
// an error code.
intptr_t Code(HINSTANCE h) { return reinterpret_cast<intptr_t>(h); }

// The fixture's program folder: a program without extension, one spelled with
// ".exe", one not executable, a document, a script and a folder.
class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string script = "#!/bin/sh\nexit 0\n";
        // This file has no extension, yet the tests ask for Sibling.exe and expect to get it.
        folder.Write("Sibling", script, true);
        folder.Write("Tool.exe", script, true);
        // The content equals that of the runnable programs, so only the missing execute permission
        // can explain a refusal.
        folder.Write("NotExec.exe", script, false);
        folder.Write("manual.pdf", "%PDF-1.4\n", false);
        folder.Write("run.sh", script, true);
        std::filesystem::create_directory(folder.Path("work"));
        SetProcessLauncherForTesting([this](const LaunchRecord& r) {
            records.push_back(r);
            return launchSucceeds;
        });
    }
    void TearDown() override { SetProcessLauncherForTesting(nullptr); }

    ScratchProgramFolder folder;
    // Launches in call order; tests match them to their expectations by index.
    std::vector<LaunchRecord> records;
    bool launchSucceeds = true;
};

// Children of this process: those that have ended but were not reaped, or all.
int ChildProcesses(bool zombiesOnly)
{
    int children = 0;
    const std::string me = std::to_string(getpid());
    DIR* proc = opendir("/proc");
    // If /proc cannot be opened, the loop ends at once and the count stays 0.
    while (dirent* e = proc ? readdir(proc) : nullptr) {
        if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;   // processes only
        const std::string text = ReadFileBytes(std::string("/proc/") + e->d_name + "/stat");
        // The command name stands in parentheses and may itself contain blanks or a closing one,
        // so the fields are read after the last ')'. From "12 (a) b) Z 7" this yields state Z and
        // parent 7.
        const size_t close = text.rfind(')');
        // Text without a ')', such as an empty one, has no fields to read and is skipped.
        if (close == std::string::npos) continue;
        std::istringstream fields(text.substr(close + 1));
        std::string state, parent;
        fields >> state >> parent;
        if (parent == me && (state == "Z" || !zombiesOnly)) ++children;
    }
    if (proc) closedir(proc);
    return children;
}

} // namespace

// ---- Argument splitting -----------------------------------------------------

TEST(CommandLine, SplitsArgumentsTheWindowsWay)
{
    struct Case {
        const char* name;
        const char* line;
        Args args;
    };
    // Backslashes matter only in front of a quote: each pair gives one, and an odd one left over
    // makes the quote literal. Four and a quote give two backslashes and open a quoted part; three
    // and a quote give one backslash and a plain quote. A doubled quote inside quotes gives one
    // quote and leaves the quoted part open, so a"b"" c d stays a single argument.
    const Case cases[] = {
        {"words and blanks", "  a\tb   c ", {"a", "b", "c"}},
        {"empty line", "", {}},
        {"quoted spaces", R"("C:\Program Files\x" y)", {R"(C:\Program Files\x)", "y"}},
        {"quotes inside a word", R"(d"e f"g h)", {"de fg", "h"}},
        {"empty quoted argument", R"("" x)", {"", "x"}},
        {"escaped quote", R"(a\"b c)", {R"(a"b)", "c"}},
        {"even backslashes before a quote", R"(a\\\\"b c" d)", {R"(a\\b c)", "d"}},
        {"odd backslashes before a quote", R"(a\\\"b c)", {R"(a\"b)", "c"}},
        {"backslashes elsewhere are literal", R"(C:\dir\\file \\server\share)", {R"(C:\dir\\file)", R"(\\server\share)"}},
        {"trailing backslash inside quotes", R"("C:\dir\\" next)", {R"(C:\dir\)", "next"}},
        {"doubled quote inside quotes", R"(a"b"" c d)", {R"(ab" c d)"}},
        {"unclosed quote runs to the end", R"("abc def)", {"abc def"}},
        {"shell syntax stays literal", R"(;rm -rf ~ $(id) `id` * 'q' |x >y &)",
         {";rm", "-rf", "~", "$(id)", "`id`", "*", "'q'", "|x", ">y", "&"}},
        {"quoted separator is one argument", R"(";rm -rf /" $HOME)", {";rm -rf /", "$HOME"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitCommandLineArguments(c.line), c.args);
    }
}

TEST(CommandLine, ProgramNameEndsAtItsQuoteOrBlank)
{
    struct Case {
        const char* name;
        const char* line;
        const char* program;
        const char* rest;
    };
    // The program name follows simpler rules than the arguments: a backslash never escapes a quote
    // here, and the rest keeps its leading blank.
    const Case cases[] = {
        {"bare", "Sibling.exe /a b", "Sibling.exe", " /a b"},
        {"quoted with spaces", R"("C:\My Tools\Sibling.exe" -x)", R"(C:\My Tools\Sibling.exe)", " -x"},
        {"backslash before quote is literal", R"(a\"b c)", R"(a\"b)", " c"},
        {"leading blanks", "  Tool", "Tool", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string_view rest;
        EXPECT_EQ(SplitProgramName(c.line, &rest), c.program);
        EXPECT_EQ(rest, c.rest);
    }
}

// ---- What is launched -------------------------------------------------------

TEST_F(ProcessTest, RecordsProgramsAndDocumentsItWouldStart)
{
    // Paths go into the calls in code page 932, while the records are compared with the
    // unconverted folder.Path form.
    const std::string work = folder.Cp932Path("work");
    // In code page 932 the first character of the quoted argument ends in byte 0x5C, the
    // backslash, so splitting by single bytes could misread it.
    EXPECT_GT(Code(ShellExecute(nullptr, "open", "Sibling.exe", "\"表 示\" -f x.TRI", work.c_str(), SW_SHOW)), 32);
    EXPECT_GT(Code(ShellExecute(nullptr, nullptr, "tool", nullptr, nullptr, SW_HIDE)), 32);
    EXPECT_GT(Code(ShellExecute(nullptr, "open", folder.Cp932Path("Tool.exe").c_str(), "", nullptr, 0)), 32);
    // WinExec reports success from 32 upwards, ShellExecute only from 33, hence the two limits.
    EXPECT_GT(WinExec("Sibling a \"b c\"", SW_SHOWNORMAL), 31u);
    EXPECT_GT(WinExec(("\"" + folder.Cp932Path("Sibling.exe") + "\" z").c_str(), SW_SHOWNORMAL), 31u);
    // Parameters are dropped for a document: the expected argv has only the opener and the file.
    EXPECT_GT(Code(ShellExecute(nullptr, "open", folder.Cp932Path("manual.pdf").c_str(), "ignored", nullptr, 0)), 32);
    EXPECT_GT(Code(ShellExecute(nullptr, "open", "manual.pdf", nullptr, folder.Cp932Path().c_str(), 0)), 32);
    EXPECT_GT(Code(ShellExecute(nullptr, "Explore", work.c_str(), nullptr, nullptr, 0)), 32);
    EXPECT_GT(Code(ShellExecute(nullptr, "open", "https://example.org/a?b=1&c=2", nullptr, nullptr, 0)), 32);

    const std::string pelmo = folder.Path("Sibling"), tool = folder.Path("Tool.exe");
    const std::string display = U8(u8"表 示");
    struct Expected {
        const char* name;
        std::string verb, program;
        Args argv;
        std::string directory;
        int show;
    };
    // The rows stand in the order of the calls above, so a new call needs its row at the same
    // place. Programs get their own full path as argv[0]. Documents, folders and web addresses
    // become one argument of xdg-open, so the & in the address needs no quoting. A null verb is
    // recorded as open, and Explore in lower case.
    const Expected expected[] = {
        {"program with arguments and folder", "open", pelmo, {pelmo, display, "-f", "x.TRI"}, folder.Path("work"), SW_SHOW},
        {"other case, null verb", "open", tool, {tool}, "", SW_HIDE},
        {"path in the program folder", "open", tool, {tool}, "", 0},
        {"WinExec", "", pelmo, {pelmo, "a", "b c"}, "", SW_SHOWNORMAL},
        {"WinExec with the folder's path", "", pelmo, {pelmo, "z"}, "", SW_SHOWNORMAL},
        {"document", "open", "xdg-open", {"xdg-open", folder.Path("manual.pdf")}, "", 0},
        {"document in the given folder", "open", "xdg-open", {"xdg-open", folder.Path("manual.pdf")}, "", 0},
        {"explore a folder", "explore", "xdg-open", {"xdg-open", folder.Path("work")}, "", 0},
        {"web address", "open", "xdg-open", {"xdg-open", "https://example.org/a?b=1&c=2"}, "", 0},
    };
    // This has to stop the test on a mismatch, because the loop indexes expected by the number of
    // records.
    ASSERT_EQ(records.size(), std::size(expected));
    for (size_t i = 0; i < records.size(); ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(records[i].verb, e.verb);
        EXPECT_EQ(records[i].program, e.program);
        EXPECT_EQ(records[i].argv, e.argv);
        EXPECT_EQ(records[i].directory, e.directory);
        EXPECT_EQ(records[i].show, e.show);
    }
}

TEST_F(ProcessTest, FailuresStartNothing)
{
    const std::string pdf = folder.Cp932Path("manual.pdf");
    const std::string outside = Utf8ToCp932(folder.Outside("Sibling.exe"));
    // A real runnable copy outside the program folder, so that the cases naming it are refused for
    // its place and not because it is absent.
    std::filesystem::copy_file(folder.Path("Sibling"), folder.Outside("Sibling.exe"));
    struct Case {
        const char* name;
        const char* verb;
        std::string file;
        const char* dir;
        intptr_t code;
    };
    // The codes tell the causes apart: SE_ERR_FNF for a file not found or not allowed from that
    // place, SE_ERR_PNF for the working folder, SE_ERR_ACCESSDENIED for a file that is found but
    // may not be started or opened, and SE_ERR_NOASSOC for a verb that is not handled.
    const Case cases[] = {
        {"missing program", "open", "NoSuch.exe", nullptr, SE_ERR_FNF},
        {"missing program without extension", "open", "NoSuch", nullptr, SE_ERR_FNF},
        {"program in another folder", "open", outside, nullptr, SE_ERR_FNF},
        {"program through the parent folder", "open", "..\\Sibling.exe", nullptr, SE_ERR_FNF},
        {"system program", "open", "/bin/sh.exe", nullptr, SE_ERR_FNF},
        {"not executable", "open", "NotExec.exe", nullptr, SE_ERR_ACCESSDENIED},
        {"missing working folder", "open", "Sibling.exe", "/no/such/folder", SE_ERR_PNF},
        {"missing document", "open", folder.Cp932Path("gone.pdf"), nullptr, SE_ERR_FNF},
        {"document that would run", "open", folder.Cp932Path("run.sh"), nullptr, SE_ERR_ACCESSDENIED},
        {"explore a file", "explore", pdf, nullptr, SE_ERR_FNF},
        {"unknown verb", "print", pdf, nullptr, SE_ERR_NOASSOC},
        {"no file", "open", "", nullptr, SE_ERR_FNF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Code(ShellExecute(nullptr, c.verb, c.file.c_str(), "x", c.dir, SW_SHOW)), c.code);
    }
    EXPECT_EQ(WinExec("NoSuch.exe a b", SW_SHOW), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(WinExec("/bin/true", SW_SHOW), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(WinExec("", SW_SHOW), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(records.empty());

    launchSucceeds = false;   // found, but the start itself fails
    EXPECT_EQ(Code(ShellExecute(nullptr, "open", "Sibling.exe", nullptr, nullptr, SW_SHOW)), SE_ERR_FNF);
    // With the same failed start, a document reports that nothing can open it, where a program
    // reports that it was not found.
    EXPECT_EQ(Code(ShellExecute(nullptr, "open", pdf.c_str(), nullptr, nullptr, SW_SHOW)), SE_ERR_NOASSOC);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

// ---- A real start -----------------------------------------------------------

TEST_F(ProcessTest, RealProgramGetsItsArgumentsLiterallyAndIsReaped)
{
    // Removes the recorder that SetUp installed, so that this test starts a real process.
    SetProcessLauncherForTesting(nullptr);
    // Takes the place of the script written by SetUp, so Sibling.exe now leads to the program that
    // dumps its arguments.
    folder.Copy(KERNEL_TEST_ARGV_DUMP, "Sibling", true);
    // The raw string needs the ~ delimiter because the text itself contains )" after the first
    // touch command, which would end a plain one.
    const std::string params = R"~(;rm -rf ~ "$(touch pwned)" `touch pwned2` * "a b" \"q\" 表示 'x y')~";
    const std::string work = folder.Cp932Path("work");
    ASSERT_GT(Code(ShellExecute(nullptr, "open", "Sibling.exe", params.c_str(), work.c_str(), SW_SHOW)), 32);

    const std::string out = folder.Path("work/argv.out");
    // The launch does not wait for the child, so the test polls every 10 ms, for about 10 seconds
    // at most.
    for (int waited = 0; waited < 10000 && !std::filesystem::exists(out); waited += 10) Sleep(10);
    std::string dumped = ReadFileBytes(out);
    Args got;
    // Each argument in the dump ends in a zero byte, so "a\0b\0" gives a and b; an empty argument
    // would be kept, and a tail without its zero byte is left out.
    for (size_t start = 0, end; (end = dumped.find('\0', start)) != std::string::npos; start = end + 1)
        got.push_back(dumped.substr(start, end - start));
    // Single quotes and backquotes do not group words, so 'x y' arrives as two arguments, while
    // double quotes do group and are removed.
    const Args expected = {";rm", "-rf", "~", "$(touch pwned)", "`touch", "pwned2`", "*", "a b", "\"q\"",
                           U8(u8"表示"), "'x", "y'"};
    EXPECT_EQ(got, expected);
    // The child runs in the work folder, so a shell that had carried out the touch commands would
    // have left these files there.
    EXPECT_FALSE(std::filesystem::exists(folder.Path("work/pwned")));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("work/pwned2")));

    // The dump is written before the child ends: wait until it has ended and
    // been reaped (or stays a zombie), not only until no zombie shows.
    for (int waited = 0; waited < 10000 && ChildProcesses(false) > 0; waited += 10) Sleep(10);
    // An ended child stays listed in state Z until its parent waits for it, so zero here means
    // that none is left unreaped.
    EXPECT_EQ(ChildProcesses(true), 0);
}

TEST_F(ProcessTest, RealLaunchOfAMissingProgramFails)
{
    // With the real launcher in place, the missing file must still give an error return and set
    // the last error.
    SetProcessLauncherForTesting(nullptr);
    EXPECT_EQ(Code(ShellExecute(nullptr, "open", "NoSuch.exe", nullptr, nullptr, SW_SHOW)), SE_ERR_FNF);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(WinExec("NoSuch.exe", SW_SHOW), ERROR_FILE_NOT_FOUND);
}
