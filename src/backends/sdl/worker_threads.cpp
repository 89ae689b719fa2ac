/*
 * Runs posted jobs on background threads that first lower their own priority. The first Post
 * starts the threads, and each sleeps on the condition variable until a job or the stop flag is
 * there. The mutex guards the queue and that flag, and is released while a job runs.
 */
#include "backends/sdl/worker_threads.h"

#include <sys/resource.h>
#include <unistd.h>

#include <system_error>

namespace backends::sdl {

void LowerThisThreadsPriority(int niceness)
{
    // Linux keeps a nice value per thread, so using the thread's own id leaves the other threads
    // alone.
    const auto self = id_t(gettid());
    setpriority(PRIO_PROCESS, self, getpriority(PRIO_PROCESS, self) + niceness);
}

WorkerThreads::~WorkerThreads()
{
    {
        // Under the mutex, so no thread can miss the flag between testing it and falling asleep.
        std::lock_guard lock(_mutex);
        _stop = true;
        _jobs.clear();
    }
    _work.notify_all();
    for (std::thread& thread : _threads) {
        thread.join();
    }
}

bool WorkerThreads::Post(std::function<void()> job)
{
    Start();
    if (_threads.empty()) {
        return false;
    }
    {
        std::lock_guard lock(_mutex);
        _jobs.push_back(std::move(job));
    }
    _work.notify_one();
    return true;
}

void WorkerThreads::Start()
{
    while (!_started && int(_threads.size()) < _wanted) {
        try {
            _threads.emplace_back([this] { Run(); });
        } catch (const std::system_error&) {
            break;  // the threads that did start are enough
        }
    }
    _started = true;
}

void WorkerThreads::Run()
{
    LowerThisThreadsPriority(_niceness);
    std::unique_lock lock(_mutex);
    while (true) {
        _work.wait(lock, [&] { return _stop || !_jobs.empty(); });
        if (_stop) {
            return;
        }
        std::function<void()> job = std::move(_jobs.front());
        _jobs.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

}  // namespace backends::sdl
