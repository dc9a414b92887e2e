#pragma once
// The LAS tests of the import worker and the export dialog: the window-free
// fixture of LasFiles.h with the scripted dialogs and message boxes.

#include "tests/exchange/LasFiles.h"

#include "platform/testkit/HeadlessUi.h"
#include "resources/ProgramResources.h"

class LasWindowTest : public LasArraysTest {
protected:
    void SetUp() override
    {
        LasArraysTest::SetUp();
        RegisterDialogTemplates();
    }
    HeadlessUi ui;
};
