#pragma once
// What the point import tests share: the window-free fixture of ImportArrays.h
// with the scripted message boxes and dialogs.

#include "platform/testkit/HeadlessUi.h"
#include "tests/exchange/ImportArrays.h"

class ImportTest : public ImportArraysTest {
protected:
    HeadlessUi ui;
};
