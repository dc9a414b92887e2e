// Loading libraries from the program folder: the Windows name mapped to the
// library file, names with a folder or drive refused even when the file exists
// there, symbols found or reported missing, and freed handles refused.

#include "ScratchProgramFolder.h"
#include "platform/kernel/Library.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using AnswerFn = int (*)();
// The symbol is looked up by this exact text, so the test library has to export it under an
// unmangled name.
constexpr char ANSWER_SYMBOL[] = "CloudlinkAnswer";
constexpr int ANSWER = 42;

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.Copy(KERNEL_TEST_LIBRARY, "libCloudlink.so", false);
        folder.Copy(KERNEL_TEST_LIBRARY, "Plain.so", false);
        // The name can be found but the content cannot be loaded, which separates
        // ERROR_BAD_EXE_FORMAT from ERROR_MOD_NOT_FOUND.
        folder.Write("libBroken.so", "not a library", false);
        // copy_file does not create folders, so this one must exist before the next copy.
        std::filesystem::create_directory(folder.Path("sub"));
        std::filesystem::copy_file(KERNEL_TEST_LIBRARY, folder.Path("sub/libOther.so"));
        std::filesystem::copy_file(KERNEL_TEST_LIBRARY, folder.Outside("libOuter.so"));
    }
    ScratchProgramFolder folder;
};

} // namespace

TEST_F(LibraryTest, LoadsByWindowsNameFromTheProgramFolderOnly)
{
    struct Case {
        const char* name;
        std::string library;
        DWORD error;   // ERROR_SUCCESS when it loads
    };
    // A bare name is tried with and without the lib prefix: Cloudlink.dll finds libCloudlink.so,
    // while Plain.dll finds Plain.so.
    const Case cases[] = {
        {"dll name", "Cloudlink.dll", ERROR_SUCCESS},
        {"no extension", "Cloudlink", ERROR_SUCCESS},
        {"other case", "CLOUDLINK.DLL", ERROR_SUCCESS},
        {"without the lib prefix", "Plain.dll", ERROR_SUCCESS},
        {"file name as it is", "libCloudlink.so", ERROR_SUCCESS},
        {"not there", "Missing.dll", ERROR_MOD_NOT_FOUND},
        {"sub-folder", "sub/Other.dll", ERROR_MOD_NOT_FOUND},
        {"sub-folder, backslash", "sub\\Other.dll", ERROR_MOD_NOT_FOUND},
        {"parent folder", "..\\Outer.dll", ERROR_MOD_NOT_FOUND},
        {"absolute path", folder.Cp932Path("libCloudlink.so"), ERROR_MOD_NOT_FOUND},
        {"drive", "C:Cloudlink.dll", ERROR_MOD_NOT_FOUND},
        {"dot dot", "..", ERROR_MOD_NOT_FOUND},
        {"empty", "", ERROR_MOD_NOT_FOUND},
        {"not a library", "Broken.dll", ERROR_BAD_EXE_FORMAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A successful load is expected to leave ERROR_SUCCESS, so the code of an earlier failing
        // case must be cleared first.
        SetLastError(ERROR_SUCCESS);
        HMODULE lib = LoadLibrary(c.library.c_str());
        EXPECT_EQ(GetLastError(), c.error);
        if (c.error != ERROR_SUCCESS) {
            EXPECT_EQ(lib, nullptr);
            continue;
        }
        ASSERT_NE(lib, nullptr);
        auto answer = reinterpret_cast<AnswerFn>(GetProcAddress(lib, ANSWER_SYMBOL));
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer(), ANSWER);
        // Several cases load the same file; releasing it here keeps references from piling up
        // across cases.
        EXPECT_TRUE(FreeLibrary(lib));
    }
}

TEST_F(LibraryTest, MissingSymbolsAndFreedHandlesAreReported)
{
    HMODULE lib = LoadLibrary("Cloudlink.dll");
    ASSERT_NE(lib, nullptr);
    HMODULE again = LoadLibrary("Cloudlink.dll");   // a second reference
    EXPECT_EQ(GetProcAddress(lib, "NoSuchEntry"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    // MAKEINTRESOURCE packs the number 1 into the pointer itself, so the lookup must recognise it
    // before reading it as a string.
    EXPECT_EQ(GetProcAddress(lib, MAKEINTRESOURCE(1)), nullptr);   // ordinals
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);

    EXPECT_TRUE(FreeLibrary(again));
    // Two loads and one release leave one reference, so the symbol can still be found through lib.
    EXPECT_NE(GetProcAddress(lib, ANSWER_SYMBOL), nullptr);   // still loaded once
    EXPECT_TRUE(FreeLibrary(lib));
    // The count is already zero, so a further release fails instead of going below it.
    EXPECT_FALSE(FreeLibrary(lib));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetProcAddress(lib, ANSWER_SYMBOL), nullptr);
    // A dead handle gives ERROR_INVALID_HANDLE, unlike the ERROR_PROC_NOT_FOUND of a live library
    // that lacks the symbol.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}
