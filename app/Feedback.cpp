/*
 * Hands computations their progress object through factories installed at run time; where none is
 * installed they get one that does nothing, so callers need no separate path.
 */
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
FeedbackFactories g_Factories;
}

// The struct is copied whole: a member left null in a later install brings NoFeedback back for
// that kind.
void InstallFeedbackFactories(const FeedbackFactories& factories) { g_Factories = factories; }

std::unique_ptr<ProgressFeedback> StartFeedback(HWND window, DWORD intervalMs)
{
    if (g_Factories.plain) return g_Factories.plain(window, intervalMs);
    return std::make_unique<NoFeedback>();
}

std::unique_ptr<ProgressFeedback> StartBarFeedback(const char* message, int sizePercent, uint64_t maximum, HWND window,
                                                   DWORD intervalMs)
{
    if (g_Factories.bar) return g_Factories.bar(message, sizePercent, maximum, window, intervalMs);
    return std::make_unique<NoFeedback>();
}
