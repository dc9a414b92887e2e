#pragma once
// What the scanner file tests share without windows: a program folder with the
// stand-in scanner plug-in built by the tests (none ships) or without it, the
// plug-in's count of live reader objects, and its initialisation made to fail.

#include "exchange/ImportAppend.h"
#include "exchange/ScanlinkApi.h"
#include "platform/kernel/Library.h"
#include "platform/kernel/Module.h"
#include "resources/ProgramResources.h"
#include "tests/exchange/ImportArrays.h"

#include <filesystem>
#include <string>

class ScanlinkArraysTest : public ImportArraysTest {
protected:
    void SetUp() override
    {
        ImportArraysTest::SetUp();
        RegisterStringTable();
        Unload();
    }
    void TearDown() override
    {
        Unload();
        SetProgramFolderForTesting(nullptr);
        ImportArraysTest::TearDown();
    }
    static void Unload()
    {
        if (g_ScanlinkDll) FreeLibrary(g_ScanlinkDll);
        g_ScanlinkDll = nullptr;
    }
    // A program folder holding the stand-in as the plug-in, or nothing.
    void ProgramFolder(bool withPlugin)
    {
        const std::string folder = dir.File(withPlugin ? "with" : "without");
        std::filesystem::create_directories(folder);
        if (withPlugin && !std::filesystem::exists(folder + "/libScanlink.so"))
            std::filesystem::copy_file(SCANLINK_FAKE_LIBRARY, folder + "/libScanlink.so");
        SetProgramFolderForTesting((folder + "/").c_str());
    }
    static int Live()
    {
        if (!g_ScanlinkDll) return 0;
        auto live = reinterpret_cast<int (*)()>(GetProcAddress(g_ScanlinkDll, "FakeScanlinkLive"));
        return live ? live() : -1;
    }
    static void FailInitialize(bool fail)
    {
        if (!g_ScanlinkDll) g_ScanlinkDll = LoadLibrary("Scanlink.dll");
        auto set = reinterpret_cast<void (*)(int)>(GetProcAddress(g_ScanlinkDll, "FakeScanlinkFailInitialize"));
        ASSERT_NE(set, nullptr);
        set(fail ? 1 : 0);
    }
    static float Intensity(int32_t i) { return SlotFloat(g_RndPoints[i].work[IMPORT_WORK_INTENSITY_F]); }
};
