#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

std::string TestDataPath(const char* folder, const char* name)
{
    return std::string(TERRAVA_TESTS_DIR) + "/" + folder + "/data/" + name;
}

TestTempDir::TestTempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/terrava-test-XXXXXX";
    if (!mkdtemp(tmpl.data())) ADD_FAILURE() << "cannot create a scratch folder under " << tmpl;
    m_path = tmpl;
}

TestTempDir::~TestTempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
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
