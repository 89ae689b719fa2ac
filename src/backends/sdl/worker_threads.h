#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace backends::sdl {

// Lowers the calling thread's priority by `niceness` nice values (needs no rights): work beside
// the frame must not take every other time slice of a kiosk's two cores.
void LowerThisThreadsPriority(int niceness);

// A few threads below the frame thread's priority, running jobs in the order posted. The threads
// start with the first job. Going drops the jobs not started and waits for those running.
class WorkerThreads
{
public:
    WorkerThreads(int threads, int niceness) : _wanted(threads), _niceness(niceness) {}
    ~WorkerThreads();
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // Queues the job; false, and the job dropped, when no thread could start.
    bool Post(std::function<void()> job);

private:
    void Start();
    void Run();

    int _wanted;
    int _niceness;
    std::mutex _mutex;
    std::condition_variable _work;  // a job was posted, or the threads stop
    std::deque<std::function<void()>> _jobs;
    bool _stop = false;
    bool _started = false;
    std::vector<std::thread> _threads;
};

}  // namespace backends::sdl
