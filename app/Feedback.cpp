#include "app/Feedback.h"

HWND g_ProgressHwnd = nullptr;
int32_t g_ProgressKind = 0;
int32_t g_ProgressDoneCount = 0;
int32_t g_ProgressTotalCount = 0;
int32_t g_ProgressRecordNo = 0;
int32_t g_ProgressRecordCount = 0;
int32_t g_ProgressStep = 0;
int32_t g_ProgressStepCount = 0;

namespace {
FeedbackFactory g_FeedbackFactory = nullptr;
}

void InstallFeedbackFactory(FeedbackFactory factory) { g_FeedbackFactory = factory; }

std::unique_ptr<ProgressFeedback> StartFeedback(HWND window, DWORD intervalMs)
{
    if (g_FeedbackFactory) return g_FeedbackFactory(window, intervalMs);
    return std::make_unique<NoFeedback>();
}
