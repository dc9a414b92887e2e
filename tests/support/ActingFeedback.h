#pragma once
// A progress bar that runs an action once, when it is first told a value of at
// least a given one: put at the end of a reader's checking pass, the action can
// write the file over between that pass and the reading pass.

#include "app/Feedback.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

class CActingFeedbackScope {
public:
    // Every bar started while this lives is an acting one.
    CActingFeedbackScope()
    {
        FeedbackFactories acting;
        acting.bar = [](const char*, int, uint64_t, HWND, DWORD) -> std::unique_ptr<ProgressFeedback> {
            return std::make_unique<CActing>(++BarsStarted());
        };
        InstallFeedbackFactories(acting);
    }
    ~CActingFeedbackScope()
    {
        Action() = nullptr;
        InstallFeedbackFactories({});
    }
    CActingFeedbackScope(const CActingFeedbackScope&) = delete;
    CActingFeedbackScope& operator=(const CActingFeedbackScope&) = delete;

    // action runs at the first value of at least `at` a bar is told: any bar,
    // or the bar-th bar started from now on (a reader's second pass has a bar
    // of its own).
    void At(uint64_t at, std::function<void()> action, int bar = 0)
    {
        Threshold() = at;
        Action() = std::move(action);
        BarsStarted() = 0;
        ActingBar() = bar;
    }
    // The action set last has run.
    bool Acted() const { return !Action(); }

private:
    class CActing final : public ProgressFeedback {
    public:
        explicit CActing(int number) : m_number(number) {}
        bool Tick(uint64_t done) override
        {
            const bool mine = ActingBar() == 0 || ActingBar() == m_number;
            if (mine && done >= Threshold() && Action()) std::exchange(Action(), nullptr)();
            return false;
        }
        void ShowNow(uint64_t) override {}
        bool AbortKey(int) const override { return false; }
        bool QuitSeen() const override { return false; }

    private:
        int m_number;   // of the bars started since At
    };
    static std::function<void()>& Action()
    {
        static std::function<void()> action;
        return action;
    }
    static uint64_t& Threshold()
    {
        static uint64_t at = 0;
        return at;
    }
    static int& BarsStarted()
    {
        static int started = 0;
        return started;
    }
    static int& ActingBar()
    {
        static int bar = 0;
        return bar;
    }
};
