#pragma once
// The shared progress window (dialog 114) opened by a computation: of a kind,
// with its title, owned by owner, open while the object lives or until Close.
// The windows install the opener when they start; without windows nothing opens.

#include "platform/base/Win32Types.h"

#include <cstdint>
#include <memory>

// The kind of window a merge of point files shows (its counters and layout).
constexpr int32_t PROGRESS_KIND_MERGE = 12;

class ProgressWindowScope {
public:
    virtual ~ProgressWindowScope() = default;
    virtual void Close() {}
};

using ProgressWindowOpener = std::unique_ptr<ProgressWindowScope> (*)(int32_t kind, const char* title, HWND owner);
void InstallProgressWindowOpener(ProgressWindowOpener open);
std::unique_ptr<ProgressWindowScope> OpenProgressWindow(int32_t kind, const char* title, HWND owner);
