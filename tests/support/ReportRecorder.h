#pragma once
// The messages computations give through the report service (app/Report.h),
// recorded for tests that run without windows: installed while the object
// lives, the handlers before it put back after. Each box answers with its
// default button, as without windows.

#include "app/Report.h"
#include "platform/text/Cp932.h"

#include <string>
#include <vector>

class ReportRecorder {
public:
    ReportRecorder() : m_before(InstalledReportHandlers())
    {
        s_current = this;
        ReportHandlers record;
        record.message = [](const char* text, UINT type) { return s_current->Record(text, type); };
        record.messageTo = [](HWND, const char* text, const char*, UINT type) { return s_current->Record(text, type); };
        InstallReportHandlers(record);
    }
    ~ReportRecorder()
    {
        InstallReportHandlers(m_before);
        s_current = nullptr;
    }
    ReportRecorder(const ReportRecorder&) = delete;
    ReportRecorder& operator=(const ReportRecorder&) = delete;

    // The texts shown, in order (UTF-8).
    const std::vector<std::string>& Texts() const { return m_texts; }
    void Clear() { m_texts.clear(); }

private:
    int Record(const char* text, UINT type)
    {
        m_texts.push_back(Cp932ToUtf8(text ? text : ""));
        return DefaultButtonOf(type);
    }

    inline static ReportRecorder* s_current = nullptr;
    ReportHandlers m_before;
    std::vector<std::string> m_texts;
};
