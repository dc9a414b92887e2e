#pragma once
// The viewer program as a user starts it, for tests: its application with the
// document, view and frame, driven headless, with private program, work and
// data folders and the demo site to open.

#include "viewer/ViewerApp.h"

#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/FileHelpers.h"
#include "app/StartValues.h"
#include "app/UnsavedParts.h"
#include "platform/kernel/Module.h"
#include "platform/testkit/HeadlessUi.h"
#include "resources/ProgramResources.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

class ViewerProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterVistolaResources();
        SetProgramFolderForTesting((programFolder.Path() + "/").c_str());
        std::snprintf(g_WorkFolder, MAX_PATH, "%s/", workFolder.Path().c_str());
        WriteWorkFolderFile();
        ResetDocumentArrays();
        g_RndValid = g_TriValid = 0;
        g_DataFilePath[0] = '\0';
        RestoreModifiedState({});   // a program starts with nothing unsaved
    }
    void TearDown() override
    {
        if (app.m_pMainWnd && IsWindow(app.m_pMainWnd->m_hWnd)) app.m_pMainWnd->DestroyWindow();
        app.m_pMainWnd = nullptr;
        SetProgramFolderForTesting(nullptr);
        RegisterTerravaResources();
    }
    bool Start(std::vector<CString> arguments = {})
    {
        app.SetArguments(std::move(arguments));
        const bool started = app.InitInstance();
        ui.Pump();
        return started;
    }
    void Command(UINT id)
    {
        app.m_pMainWnd->SendMessage(WM_COMMAND, id);
        ui.Pump();
    }
    // The demo site copied as data/<name>.RND with its outline.
    std::string CopyDemo(const std::string& name = "site")
    {
        std::filesystem::copy_file(SampleFilePath("demo_site.RND"), data.File(name + ".RND"));
        std::filesystem::copy_file(SampleFilePath("demo_site.BND"), data.File(name + ".BND"));
        return data.File(name + ".RND");
    }

    HeadlessUi ui;
    TestTempDir programFolder, workFolder, data;
    CDunex_3DApp app;
};
