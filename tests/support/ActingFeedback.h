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
            return std::make_unique<CActing>();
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

    // action runs at the first value of at least `at` a bar is told.
    void At(uint64_t at, std::function<void()> action)
    {
        Threshold() = at;
        Action() = std::move(action);
    }
    // The action set last has run.
    bool Acted() const { return !Action(); }

private:
    class CActing final : public ProgressFeedback {
    public:
        bool Tick(uint64_t done) override
        {
            if (done >= Threshold() && Action()) std::exchange(Action(), nullptr)();
            return false;
        }
        void ShowNow(uint64_t) override {}
        bool AbortKey(int) const override { return false; }
        bool QuitSeen() const override { return false; }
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
};
