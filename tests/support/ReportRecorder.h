#pragma once
// The messages a computation reports, kept while one lives, without windows:
// each box's text and caption (UTF-8, to compare with u8"" literals) and type.
// A box with one button is answered with it; a question fails the test, as no
// computation test answers one. The handlers installed before come back at the end.

#include "app/Report.h"
#include "platform/text/Cp932.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

struct ReportedBox {
    std::string text;
    std::string caption;
    UINT type = 0;
};

class ReportRecorder {
public:
    ReportRecorder() : m_before(InstalledReportHandlers())
    {
        s_current = this;
        ReportHandlers handlers;
        handlers.message = [](const char* text, UINT type) { return s_current->Record(text, "", type); };
        handlers.messageTo = [](HWND, const char* text, const char* caption, UINT type) {
            return s_current->Record(text, caption, type);
        };
        InstallReportHandlers(handlers);
    }
    ~ReportRecorder()
    {
        InstallReportHandlers(m_before);
        s_current = nullptr;
    }
    ReportRecorder(const ReportRecorder&) = delete;
    ReportRecorder& operator=(const ReportRecorder&) = delete;

    const std::vector<ReportedBox>& MessageBoxes() const { return m_boxes; }
    void ClearMessageBoxes() { m_boxes.clear(); }
    // The buttons the next questions are answered with, in order.
    void AnswerQuestions(std::vector<int> answers) { m_answers = std::move(answers); }

private:
    int Record(const char* text, const char* caption, UINT type)
    {
        m_boxes.push_back({Cp932ToUtf8(text ? text : ""), Cp932ToUtf8(caption ? caption : ""), type});
        if ((type & MB_TYPEMASK) != MB_OK) {
            if (!m_answers.empty()) {
                const int answer = m_answers.front();
                m_answers.erase(m_answers.begin());
                return answer;
            }
            ADD_FAILURE() << "unanswered question: \"" << m_boxes.back().text << "\"";
        }
        return DefaultButtonOf(type);
    }

    static inline ReportRecorder* s_current = nullptr;
    ReportHandlers m_before;
    std::vector<ReportedBox> m_boxes;
    std::vector<int> m_answers;
};
