#pragma once
// Helpers every test program shares: where the fixture files are and a
// private scratch folder per test.

#include <cstddef>
#include <string>

// Path of a fixture file under tests/<folder>/data/.
std::string TestDataPath(const char* folder, const char* name);
// Path of a file of the program's samples/ folder.
std::string SampleFilePath(const char* name);

// A fresh empty folder for the running test (removed with its contents when
// the object goes), as a path that ends without a separator.
class TestTempDir {
public:
    TestTempDir();
    ~TestTempDir();
    TestTempDir(const TestTempDir&) = delete;
    TestTempDir& operator=(const TestTempDir&) = delete;
    const std::string& Path() const { return m_path; }
    // Path of name inside the folder.
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// A folder made under root, of nested folders whose names are at most 255
// bytes, such that its file named file has a path of exactly total bytes.
std::string FolderForPathOf(const std::string& root, size_t total, const std::string& file);

// Whole contents of a file as bytes ("" when it cannot be read).
std::string ReadFileBytes(const std::string& path);
// Writes bytes to a file, replacing it; false on failure.
bool WriteFileBytes(const std::string& path, const std::string& bytes);
// Expects a written file to equal its golden copy byte for byte, naming the
// first differing byte; with TERRAVA_UPDATE_GOLDEN set it rewrites the copy.
void ExpectGoldenFile(const std::string& written, const std::string& goldenPath);
