// A fuzz target as an ordinary program: its input function run over files, as
// libFuzzer runs one input. Each file is run whole, cut at half its length, and
// (in a text) with a few of its numbers spread over it replaced, one at a time,
// by the fields bad files carry ("nan", "inf", "1e400", a number beyond any
// integer, "12abc", nothing); then the empty input. The main build makes one of
// these of every target, and the tests run it over the target's seeds, so a
// target that no longer builds, or that fails on the fixture files, fails the
// tests. A target reports a fault by aborting; the sanitizer build catches the
// rest (a floating value too large for an integer among them). The input that
// ended a run is named on the error output.
//   FuzzX [--no-bad-numbers] [--needs=NAME]... PATTERN...
//     PATTERN: glob patterns; the last part matches without regard to case
//     NAME: a name pattern some file must match (seeds kept outside the source
//           tree, whose folder may be missing)
// Exit status 2 when no pattern matches a file, or no file a needed name.

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fnmatch.h>
#include <glob.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));
// Present in the sanitizer build: called when a sanitizer ends the program.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

// The input being run, told when the run ends the program (a target aborts on
// a broken rule, a sanitizer on a fault), so that it can be made again.
char g_Running[512];

void TellRunning()
{
    const ssize_t ignored = write(STDERR_FILENO, g_Running, std::strlen(g_Running));
    (void)ignored;
}

void OnAbort(int signal)
{
    TellRunning();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

bool IsFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The files a pattern names: its folder part as glob(3) reads it, its last part
// matched against each name of those folders without regard to case.
std::vector<std::string> FilesOf(const std::string& pattern)
{
    const size_t slash = pattern.rfind('/');
    const std::string folders = slash == std::string::npos ? "." : pattern.substr(0, slash);
    const std::string name = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    std::vector<std::string> out;
    glob_t found{};
    if (glob(folders.c_str(), GLOB_ONLYDIR, nullptr, &found) == 0) {
        for (size_t i = 0; i < found.gl_pathc; ++i) {
            DIR* dir = opendir(found.gl_pathv[i]);
            if (!dir) continue;
            while (const dirent* e = readdir(dir)) {
                const std::string path = std::string(found.gl_pathv[i]) + "/" + e->d_name;
                if (fnmatch(name.c_str(), e->d_name, FNM_CASEFOLD | FNM_PERIOD) == 0 && IsFile(path))
                    out.push_back(path);
            }
            closedir(dir);
        }
    }
    globfree(&found);
    std::sort(out.begin(), out.end());
    return out;
}

bool ReadWhole(const std::string& path, std::vector<uint8_t>* bytes)
{
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) return false;
    bytes->clear();
    uint8_t block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof(block), fp)) > 0) bytes->insert(bytes->end(), block, block + n);
    const bool ok = !std::ferror(fp);
    std::fclose(fp);
    return ok;
}

// The input in a block of exactly its size, as libFuzzer hands it over, so that
// the address sanitizer sees a read past its end; never a null pointer, not even
// for the empty input.
void Run(const char* what, const uint8_t* data, size_t size)
{
    std::snprintf(g_Running, sizeof(g_Running), "the input that ended the run: %s\n", what);
    const std::unique_ptr<uint8_t[]> copy(new uint8_t[size]);
    if (size) std::memcpy(copy.get(), data, size);
    LLVMFuzzerTestOneInput(copy.get(), size);
}

// Fields a bad file carries in place of a number: not finite, beyond any
// integer, a prefix of digits, empty.
constexpr const char* BAD_NUMBERS[] = {"nan", "inf", "1e400", "-1e30", "99999999999", "12abc", ""};
constexpr size_t NUMBER_PLACES = 8;   // numbers of one text replaced, spread over it

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// Where the decimal numbers of a text stand ([begin, end) of each), at most
// NUMBER_PLACES of them spread evenly; none in a text with a zero byte.
std::vector<std::pair<size_t, size_t>> NumberPlaces(const std::vector<uint8_t>& text)
{
    std::vector<std::pair<size_t, size_t>> all;
    if (std::find(text.begin(), text.end(), 0) != text.end()) return all;
    for (size_t i = 0; i < text.size();) {
        if (!IsDigit(text[i])) {
            ++i;
            continue;
        }
        size_t b = i;
        if (b > 0 && text[b - 1] == '.') --b;
        if (b > 0 && (text[b - 1] == '-' || text[b - 1] == '+')) --b;
        size_t e = i;
        while (e < text.size() && (IsDigit(text[e]) || text[e] == '.')) ++e;
        if (e < text.size() && (text[e] == 'e' || text[e] == 'E')) {
            size_t x = e + 1;
            if (x < text.size() && (text[x] == '-' || text[x] == '+')) ++x;
            if (x < text.size() && IsDigit(text[x])) {
                while (x < text.size() && IsDigit(text[x])) ++x;
                e = x;
            }
        }
        all.emplace_back(b, e);
        i = e;
    }
    if (all.size() <= NUMBER_PLACES) return all;
    std::vector<std::pair<size_t, size_t>> spread;
    for (size_t k = 0; k < NUMBER_PLACES; ++k) spread.push_back(all[k * all.size() / NUMBER_PLACES]);
    return spread;
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGABRT, OnAbort);
    std::signal(SIGSEGV, OnAbort);
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(TellRunning);
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::string> files, needed;
    bool badNumbers = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-bad-numbers") == 0) {
            badNumbers = false;
            continue;
        }
        if (std::strncmp(argv[i], "--needs=", 8) == 0) {
            needed.emplace_back(argv[i] + 8);
            continue;
        }
        for (std::string& f : FilesOf(argv[i]))
            if (std::find(files.begin(), files.end(), f) == files.end()) files.push_back(std::move(f));
    }
    if (files.empty()) {
        std::fprintf(stderr, "%s: no file matches the seed patterns\n", argv[0]);
        return 2;
    }
    for (const std::string& name : needed) {
        const auto matches = [&name](const std::string& path) {
            return fnmatch(name.c_str(), path.substr(path.rfind('/') + 1).c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0;
        };
        if (std::none_of(files.begin(), files.end(), matches)) {
            std::fprintf(stderr, "%s: no seed file matches %s, which the target needs: is a seed folder missing?\n",
                         argv[0], name.c_str());
            return 2;
        }
    }
    std::vector<uint8_t> bytes;
    for (const std::string& f : files) {
        if (!ReadWhole(f, &bytes)) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], f.c_str());
            return 1;
        }
        char what[400];
        std::snprintf(what, sizeof(what), "%s", f.c_str());
        Run(what, bytes.data(), bytes.size());
        std::snprintf(what, sizeof(what), "%s cut after byte %zu", f.c_str(), bytes.size() / 2);
        Run(what, bytes.data(), bytes.size() / 2);
        if (!badNumbers) continue;
        for (const auto& [b, e] : NumberPlaces(bytes))
            for (const char* bad : BAD_NUMBERS) {
                std::vector<uint8_t> changed(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(b));
                changed.insert(changed.end(), bad, bad + std::strlen(bad));
                changed.insert(changed.end(), bytes.begin() + static_cast<std::ptrdiff_t>(e), bytes.end());
                const auto* number = reinterpret_cast<const char*>(&bytes[b]);
                std::snprintf(what, sizeof(what), "%s with bytes %zu-%zu (\"%.*s\") made \"%s\"", f.c_str(), b, e,
                              static_cast<int>(std::min<size_t>(e - b, 40)), number, bad);
                Run(what, changed.data(), changed.size());
            }
    }
    Run("the empty input", nullptr, 0);
    std::printf("%s: %zu files, each whole, cut%s\n", argv[0], files.size(), badNumbers ? " and with bad numbers" : "");
    return 0;
}
