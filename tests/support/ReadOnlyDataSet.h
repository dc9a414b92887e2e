#pragma once
// A data set held as the document holds one the user opened read-only: a
// program on another host has it (the lock beside its file names that
// program), and the open was answered "not taken over, open read-only". An
// export that would write over its file is refused and says so. The hold and
// the lock go with the object.

#include "app/DataSetGuard.h"
#include "platform/fs/DataSetLock.h"
#include "platform/testkit/HeadlessUi.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"

#include <filesystem>
#include <string>

class ReadOnlyDataSet {
public:
    // path: the set's data file (it should exist, so that a test sees it kept).
    ReadOnlyDataSet(HeadlessUi& ui, const std::string& path) : m_ui(ui), m_lock(DataSetLockPath(path.c_str()))
    {
        WriteFileBytes(m_lock, "far-away\n4242\n\nkato\n");
        ui.AnswerMessageBoxes({IDNO, IDYES});
        m_held = BeginDataSetOpen(path.c_str());
        EndDataSetOpen(m_held);
        m_held = m_held && IsDataSetReadOnly(path.c_str());
        ui.ClearMessageBoxes();
    }
    ~ReadOnlyDataSet()
    {
        ReleaseDataSets();
        std::error_code ignored;
        std::filesystem::remove(m_lock, ignored);
    }
    ReadOnlyDataSet(const ReadOnlyDataSet&) = delete;
    ReadOnlyDataSet& operator=(const ReadOnlyDataSet&) = delete;

    bool Held() const { return m_held; }
    // A message box shown since the hold began refused a write over the set.
    bool RefusalShown() const
    {
        for (const MessageBoxRecord& box : m_ui.MessageBoxes())
            if (box.text.find(U8(u8"は読み取り専用で開いているため")) != std::string::npos) return true;
        return false;
    }

private:
    HeadlessUi& m_ui;
    std::string m_lock;
    bool m_held = false;
};
