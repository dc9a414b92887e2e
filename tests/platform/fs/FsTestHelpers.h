#pragma once
// Helpers of the file-layer tests: environment variables set for one test, the
// simulated full disk switched off again, and small file probes.

#include "platform/fs/FsTestSwitches.h"
#include "tests/support/ScopedEnv.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>


// Ends any simulated full disk when the test ends, passed or not.
struct DiskFullGuard {
    ~DiskFullGuard() { SimulateDiskFull(false); }
};

inline int ModeOf(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

inline bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Names in a folder, without "." and "..", sorted.
inline std::vector<std::string> ListFolder(const std::string& path)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(path.c_str())) {
        while (const dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}
