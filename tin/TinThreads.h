#pragma once
// Threads of the passes over a TIN's lines: one below a million lines, where a
// pass takes milliseconds and waking a team, or waiting at the end of a pass for
// a thread that other work on the machine holds up, costs about as much as it
// saves; a few for the rest (the passes are bound by memory more than by
// arithmetic, and every further thread adds to that risk). The
// lines are cut into parts, a few more than threads, that the threads take as
// they come free; what a pass counts is kept by part, and parts combine in line
// order, so results never depend on the number of threads or on which thread
// took which part.

#include <omp.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

constexpr int64_t TIN_PARALLEL_MIN_LINES = 1 << 20;   // fewer lines: one thread
constexpr int TIN_MAX_THREADS = 4;
// The search grid's passes are short and even: threads pay from far fewer lines.
constexpr int64_t TIN_GRID_PARALLEL_MIN_LINES = 1 << 16;
constexpr int TIN_PARTS_A_THREAD = 2;

// fromLines: the fewest lines taken on several threads.
inline int TinPassThreads(int64_t lineCount, int64_t fromLines = TIN_PARALLEL_MIN_LINES)
{
    return lineCount < fromLines ? 1 : std::clamp(omp_get_max_threads(), 1, TIN_MAX_THREADS);
}

inline int TinPassParts(int threads) { return threads > 1 ? threads * TIN_PARTS_A_THREAD : 1; }

// Lines first..last of 1..lineCount in part p of parts (consecutive stretches in
// part order; empty when first > last).
inline void TinPartLines(int p, int parts, int64_t lineCount, int64_t* first, int64_t* last)
{
    *first = 1 + lineCount * p / parts;
    *last = lineCount * (p + 1) / parts;
}

// Passes of one parallel region, taken in turn by every thread of the team, each
// cut into items that the threads take as they come. A pass ends when its items
// are done, not when every thread has come to it: a thread that starts late (its
// wake-up held up by other work on the machine) takes whatever is left, and one
// that waits gives its processor away now and then, in case a thread of the team
// that it waits for shares that processor. Between OpenMP's own barriers a
// thread held up that way holds up every pass until the scheduler moves it, a
// few milliseconds each time.
//
// A long run can be told how it goes: the tick runs on thread 0 of the team (the
// thread that may pump messages) after each item that thread did and at the end
// of each pass, with the count of those steps so far.
struct stTinPassTick {
    void (*tick)(void* context, int steps) = nullptr;
    void* context = nullptr;
};

class CTinTeamPasses {
    struct alignas(64) Pass {
        std::atomic<int64_t> taken{0};
        alignas(64) std::atomic<int64_t> done{0};
        int64_t value = 0;
    };

public:
    static constexpr int MAX_PASSES = 24;

    CTinTeamPasses() = default;
    explicit CTinTeamPasses(const stTinPassTick& tick) : m_Tick(tick) {}

    // One thread's way through the passes: every thread of the region makes one
    // and takes the passes in the same order.
    class Walker {
    public:
        explicit Walker(CTinTeamPasses& passes) : m_Passes(passes) {}
        // f(item) for the items 0 .. items - 1 on whichever threads take them;
        // returns when all are done, with their writes visible.
        template <class F>
        void Share(int64_t items, F f)
        {
            Finish(Next(), items, f);
            Passed();
        }
        // f(item) for at most one of the items 0 .. items - 1 on this thread
        // (none when take is false), which then goes on without waiting for the
        // others; Await(the number returned) waits until all are done (a thread
        // that comes to Await first takes the items left).
        template <class F>
        int Start(int64_t items, F f, bool take = true)
        {
            const int at = m_Next;
            Pass& pass = Next();
            if (!take) return at;
            if (const int64_t i = pass.taken.fetch_add(1, std::memory_order_relaxed); i < items) {
                f(i);
                pass.done.fetch_add(1, std::memory_order_release);
            }
            return at;
        }
        template <class F>
        void Await(int started, int64_t items, F f)
        {
            Finish(m_Passes.m_Passes[started], items, f);
            Passed();
        }
        // f() on one thread; every thread gets its result once it is done.
        template <class F>
        int64_t Once(F f)
        {
            Pass& pass = Next();
            if (pass.taken.fetch_add(1, std::memory_order_relaxed) == 0) {
                pass.value = f();
                pass.done.store(1, std::memory_order_release);
            }
            WaitFor(pass.done, 1);
            Passed();
            return pass.value;
        }
        // Returns when every thread of the team has come here (before the end of
        // the region, whose own barrier then holds nobody up).
        void Gather()
        {
            Pass& pass = Next();
            pass.done.fetch_add(1, std::memory_order_acq_rel);
            WaitFor(pass.done, omp_get_num_threads());
        }

    private:
        Pass& Next() { return m_Passes.m_Passes[m_Next++]; }
        void Passed()
        {
            const stTinPassTick& t = m_Passes.m_Tick;
            if (t.tick && omp_get_thread_num() == 0) t.tick(t.context, ++m_Done);
        }
        // Takes the pass's items left, then waits until all are done.
        template <class F>
        void Finish(Pass& pass, int64_t items, F f)
        {
            for (int64_t i; (i = pass.taken.fetch_add(1, std::memory_order_relaxed)) < items;) {
                f(i);
                pass.done.fetch_add(1, std::memory_order_release);
                Passed();
            }
            WaitFor(pass.done, items);
        }
        static void WaitFor(const std::atomic<int64_t>& done, int64_t n)
        {
            for (int spins = 0; done.load(std::memory_order_acquire) < n; ++spins) {
                if (spins % 64 == 63) sched_yield();
#if defined(__x86_64__) || defined(__i386__)
                else __builtin_ia32_pause();
#endif
            }
        }
        CTinTeamPasses& m_Passes;
        int m_Next = 0;
        int m_Done = 0;
    };

private:
    Pass m_Passes[MAX_PASSES];
    stTinPassTick m_Tick;
};
