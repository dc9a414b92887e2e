// A fuzz target as an ordinary program: its input function run over files, as
// libFuzzer runs one input, each file whole and cut at half its length, then the
// empty input. The main build makes one of these of every target, and the tests
// run it over the target's seeds, so a target that no longer builds, or that
// fails on the fixture files, fails the tests. A target reports a fault by
// aborting; the sanitizer build catches the rest.
//   FuzzX PATTERN...   glob patterns; the last part matches without regard to case
// Exit status 2 when no pattern matches a file.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <fnmatch.h>
#include <glob.h>
#include <string>
#include <sys/stat.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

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
// the address sanitizer sees a read past its end.
void Run(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> copy(data, data + size);
    LLVMFuzzerTestOneInput(copy.data(), copy.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i)
        for (std::string& f : FilesOf(argv[i]))
            if (std::find(files.begin(), files.end(), f) == files.end()) files.push_back(std::move(f));
    if (files.empty()) {
        std::fprintf(stderr, "%s: no file matches the seed patterns\n", argv[0]);
        return 2;
    }
    std::vector<uint8_t> bytes;
    for (const std::string& f : files) {
        if (!ReadWhole(f, &bytes)) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], f.c_str());
            return 1;
        }
        std::fprintf(stderr, "%s\n", f.c_str());
        Run(bytes.data(), bytes.size());
        Run(bytes.data(), bytes.size() / 2);
    }
    Run(nullptr, 0);
    std::printf("%s: %zu files, each whole and cut\n", argv[0], files.size());
    return 0;
}
