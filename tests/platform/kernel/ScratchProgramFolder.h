// A scratch program folder for the library and launch tests: a folder with a
// Japanese name (so that every path crosses the CP932 edge), installed as the
// program folder while the object lives.
#pragma once

#include "platform/kernel/Module.h"
#include "platform/text/Cp932.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class ScratchProgramFolder {
public:
    ScratchProgramFolder() : m_folder(m_temp.Path() + "/" + U8(u8"表示")) // "display"
    {
        std::filesystem::create_directory(m_folder);
        SetProgramFolderForTesting(Utf8ToCp932(m_folder).c_str());
    }
    ~ScratchProgramFolder() { SetProgramFolderForTesting(nullptr); }

    // UTF-8 path of name inside the program folder; "" is the folder itself.
    std::string Path(const std::string& name = "") const { return m_folder + "/" + name; }
    // The same path as CP932, as the application spells it.
    std::string Cp932Path(const std::string& name = "") const { return Utf8ToCp932(Path(name)); }
    // Scratch space beside the program folder.
    std::string Outside(const std::string& name) const { return m_temp.File(name); }

    void Copy(const char* from, const std::string& name, bool executable) const
    {
        std::filesystem::copy_file(from, Path(name), std::filesystem::copy_options::overwrite_existing);
        SetExecutable(Path(name), executable);
    }
    void Write(const std::string& name, const std::string& bytes, bool executable) const
    {
        ASSERT_TRUE(WriteFileBytes(Path(name), bytes));
        SetExecutable(Path(name), executable);
    }

private:
    static void SetExecutable(const std::string& path, bool executable)
    {
        using std::filesystem::perms;
        std::filesystem::permissions(path, executable ? perms::owner_all : perms::owner_read | perms::owner_write);
    }

    TestTempDir m_temp;
    std::string m_folder;
};
