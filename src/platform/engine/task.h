#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

struct TaskRun;

// A resumable task: a C++20 coroutine stepped by the player's frame loop on the main thread.
//
// A Task starts lazily: it runs when handed to Component::StartTask (its first step runs at once,
// inside that call) or when another task awaits it (the outer task resumes once it has ended).
// It runs until it awaits one of the waits below, and the frame loop resumes it when the wait is
// over. An exception that leaves the task is logged as an error and ends it; it never reaches the
// frame loop. Stopping a task, or destroying its component, destroys its frame at once, with
// every local and every nested task in it.
class [[nodiscard]] Task
{
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter
    {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle finished) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type
    {
        TaskRun* run = nullptr;                // the started task this one runs inside
        std::coroutine_handle<> continuation;  // the task awaiting this one, if nested
        std::exception_ptr exception;

        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
    };

    Task(Task&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Task& operator=(Task&& other) noexcept
    {
        if (this != &other) {
            Reset();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Reset(); }

    // Awaiting a task runs it nested: the awaiting task resumes when it has ended, and an
    // exception from it is rethrown at the await.
    struct NestedAwaiter
    {
        Handle inner;
        bool await_ready() noexcept { return !inner || inner.done(); }
        std::coroutine_handle<> await_suspend(Handle outer) noexcept
        {
            inner.promise().run = outer.promise().run;
            inner.promise().continuation = outer;
            return inner;
        }
        void await_resume()
        {
            if (inner && inner.promise().exception) {
                std::rethrow_exception(inner.promise().exception);
            }
        }
    };
    NestedAwaiter operator co_await() & noexcept { return {_handle}; }
    NestedAwaiter operator co_await() && noexcept { return {_handle}; }

    // Hands the coroutine over to a runner that destroys it.
    Handle Release() { return std::exchange(_handle, {}); }

private:
    explicit Task(Handle handle) : _handle(handle) {}
    void Reset()
    {
        if (_handle) {
            _handle.destroy();
            _handle = {};
        }
    }

    Handle _handle;
};

// Identifies a started task for StopTask; 0 is no task.
using TaskHandle = std::uint64_t;

// What a suspended task waits for.
enum class WaitKind
{
    None,
    ScaledSeconds,  // until Time::time reaches `until`
    RealSeconds,    // until Time::unscaledTime reaches `until`
    NextFrame,      // until a later frame than `frame`
    Until           // until `done()` answers true, asked once per frame
};

// Bookkeeping of one started task, owned by the player; it owns the task's coroutine frame.
struct TaskRun
{
    TaskRun() = default;
    TaskRun(const TaskRun&) = delete;
    TaskRun& operator=(const TaskRun&) = delete;
    ~TaskRun()
    {
        if (root) {
            root.destroy();
        }
    }

    TaskHandle id = 0;
    class Component* owner = nullptr;
    class Player* player = nullptr;
    Task::Handle root;
    std::coroutine_handle<> leaf;  // the innermost coroutine, resumed when the wait is over
    WaitKind wait = WaitKind::None;
    double until = 0;
    std::int64_t frame = 0;
    std::function<bool()> done;
    bool finished = false;
    bool stopped = false;
};

namespace detail {
// Records the wait on the task that is suspending; defined in player.cpp.
void BeginWait(TaskRun& run, std::coroutine_handle<> leaf, WaitKind kind, double amount,
               std::function<bool()> done);
}  // namespace detail

// An awaitable that suspends the running task until the frame loop sees its condition met.
class Wait
{
public:
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle task) noexcept
    {
        detail::BeginWait(*task.promise().run, task, _kind, _amount, std::move(_done));
    }
    void await_resume() const noexcept {}

    // Scaled seconds: stands still while the time scale is 0. Zero or less resumes next frame.
    static Wait Seconds(double seconds) { return Wait(WaitKind::ScaledSeconds, seconds); }
    // Real seconds, whatever the time scale.
    static Wait RealSeconds(double seconds) { return Wait(WaitKind::RealSeconds, seconds); }
    static Wait NextFrame() { return Wait(WaitKind::NextFrame, 0); }
    // Resumes in the first frame step in which `done` answers true (asked once per frame).
    // The HTTP client and other devices hand their completion in through this hook.
    static Wait Until(std::function<bool()> done)
    {
        Wait wait(WaitKind::Until, 0);
        wait._done = std::move(done);
        return wait;
    }

private:
    Wait(WaitKind kind, double amount) : _kind(kind), _amount(amount) {}

    WaitKind _kind;
    double _amount;
    std::function<bool()> _done;
};

}  // namespace engine
