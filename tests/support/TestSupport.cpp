#include "TestSupport.h"

#include "platform/fs/FsTestSwitches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

std::string TestDataPath(const char* folder, const char* name)
{
    return std::string(TERRAVA_TESTS_DIR) + "/" + folder + "/data/" + name;
}

std::string SampleFilePath(const char* name)
{
    return std::string(TERRAVA_TESTS_DIR) + "/../samples/" + name;
}

TestTempDir::TestTempDir()
{
    // A program a test starts makes its folders inside the test's own folder
    // (TERRAVA_TEST_SCRATCH), which the test removes even after killing it.
    const char* base = std::getenv("TERRAVA_TEST_SCRATCH");
    if (!base || !*base) base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/terrava-test-XXXXXX";
    if (!mkdtemp(tmpl.data())) ADD_FAILURE() << "cannot create a scratch folder under " << tmpl;
    m_path = tmpl;
}

TestTempDir::~TestTempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::string FolderForPathOf(const std::string& root, size_t total, const std::string& file)
{
    constexpr size_t NAME_MAX_BYTES = 255;
    const size_t tail = file.size() + 1;   // the separator before the file's name
    std::string folder = root;
    while (folder.size() + tail < total) {
        const size_t room = total - tail - folder.size() - 1;   // one for the separator
        // The last folder needs a name of one byte at least: the one before leaves room for it.
        size_t piece = std::min(room, NAME_MAX_BYTES);
        if (room > NAME_MAX_BYTES && room - NAME_MAX_BYTES < 2) piece = NAME_MAX_BYTES - 2;
        folder += "/" + std::string(piece, 'd');
    }
    std::filesystem::create_directories(folder);
    return folder;
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

namespace {

// Every test program runs with its own home, data and configuration folders,
// so that nothing a test does (work-folder file, profile, documents folder)
// touches the user's own, and on a disk that reads as half free, so that how
// full the machine's disk is does not refuse the steps that ask for room. Local
// sockets and named shared memory are private to the program too, so test
// programs running at once (or a real program of the user) never meet.
class PrivateHomeEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        SimulateRoomyDisk(true);
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/terrava-home-XXXXXX";
        if (!mkdtemp(tmpl.data())) return;
        m_home = tmpl;
        setenv("HOME", m_home.c_str(), 1);
        setenv("XDG_DATA_HOME", (m_home + "/.local/share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_home + "/.config").c_str(), 1);
        unsetenv("XDG_DOCUMENTS_DIR");
        const std::string run = m_home + "/run";
        if (mkdir(run.c_str(), 0700) == 0) setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
        SimulatePrivateSharedNames(std::to_string(getpid()).c_str());
    }
    void TearDown() override
    {
        std::error_code ec;
        if (!m_home.empty()) std::filesystem::remove_all(m_home, ec);
    }

private:
    std::string m_home;
};

const auto* const g_privateHome = ::testing::AddGlobalTestEnvironment(new PrivateHomeEnvironment);

} // namespace

void ExpectGoldenFile(const std::string& written, const std::string& goldenPath)
{
    SCOPED_TRACE(goldenPath);
    const std::string actual = ReadFileBytes(written);
    ASSERT_FALSE(actual.empty());
    if (std::getenv("TERRAVA_UPDATE_GOLDEN")) {
        ASSERT_TRUE(WriteFileBytes(goldenPath, actual));
        return;
    }
    const std::string expected = ReadFileBytes(goldenPath);
    size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    EXPECT_EQ(actual, expected) << "first difference at byte " << at;
}
