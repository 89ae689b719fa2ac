#include "backends/linux/curl_http.h"

#include <curl/curl.h>
#include <fmt/format.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace backends::linux {
namespace {

constexpr const char* kNotStarted = "the HTTP client could not start the request";
constexpr const char* kShutDown = "the HTTP client was shut down";

}  // namespace

// One request on its way. Until the transfer thread hands it back with its result, only that
// thread touches it (the request, the easy handle, what the answer gathers); `exchange` belongs to
// the main thread.
struct CurlHttp::Job
{
    explicit Job(devices::HttpRequest request) : request(std::move(request)) {}

    devices::HttpRequest request;
    devices::HttpResult result;  // the body gathers here while the answer arrives
    CURL* easy = nullptr;        // while the transfer runs
    curl_slist* headers = nullptr;
    std::string formBody;
    std::string statusLine;
    size_t maxAnswerBytes = 0;
    bool tooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};
    Exchange* exchange = nullptr;  // main thread: null once its exchange ended or was released
};

// The transfer thread with libcurl's multi handle on the socket interface and an epoll set: it
// handles the sockets that have something to do rather than every request in flight, and sleeps
// until a socket, libcurl's next time-out or the main thread (an eventfd) wakes it. Requests and
// cancellations come in through `_inbox`; ended jobs go out through `_ended`, in the order they
// ended.
class CurlHttp::Transfers
{
public:
    struct Command
    {
        std::shared_ptr<Job> job;
        bool cancel = false;  // else start
    };

    explicit Transfers(const Settings& settings) : _settings(settings)
    {
        _multi = curl_multi_init();
        _poller = epoll_create1(EPOLL_CLOEXEC);
        _wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = _wake;
        if (!_multi || _poller < 0 || _wake < 0 || epoll_ctl(_poller, EPOLL_CTL_ADD, _wake, &event) != 0) {
            return;
        }
        curl_multi_setopt(_multi, CURLMOPT_SOCKETFUNCTION, &Transfers::OnSocket);
        curl_multi_setopt(_multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(_multi, CURLMOPT_TIMERFUNCTION, &Transfers::OnTimer);
        curl_multi_setopt(_multi, CURLMOPT_TIMERDATA, this);
        try {
            _thread = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            // Not running: every request fails at once.
        }
    }
    ~Transfers()
    {
        Stop();
        for (CURL* easy : _spare) {
            curl_easy_cleanup(easy);
        }
        if (_multi) {
            curl_multi_cleanup(_multi);
        }
        for (int fd : {_poller, _wake}) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }
    Transfers(const Transfers&) = delete;
    Transfers& operator=(const Transfers&) = delete;

    // Main thread from here to Stop.
    bool running() const { return _thread.joinable(); }

    void Post(Command command)
    {
        bool first = false;
        {
            std::lock_guard lock(_lock);
            first = _inbox.empty();
            _inbox.push_back(std::move(command));
        }
        if (first) {  // the thread takes the whole inbox once woken
            Wake();
        }
    }

    // The jobs ended since the last call, in the order they ended, swapped into the empty `into`.
    void TakeEnded(std::vector<std::shared_ptr<Job>>& into)
    {
        if (!_anyEnded.load(std::memory_order_acquire)) {
            return;
        }
        std::lock_guard lock(_lock);
        _anyEnded.store(false, std::memory_order_relaxed);
        into.swap(_ended);
    }

    // Wakes the thread and waits for it to end. Transfers still running are dropped at once, so
    // this does not wait on the network.
    void Stop()
    {
        if (!_thread.joinable()) {
            return;
        }
        {
            std::lock_guard lock(_lock);
            _stop = true;
        }
        Wake();
        _thread.join();
    }

private:
    using Clock = std::chrono::steady_clock;

    void Wake()
    {
        const uint64_t one = 1;
        (void)!write(_wake, &one, sizeof one);
    }

    // The transfer thread from here on.
    void Run()
    {
        pthread_setname_np(pthread_self(), "http-transfers");
        while (TakeCommands()) {
            Wait();
            Collect();
            HandBack();
        }
        while (!_running.empty()) {
            std::shared_ptr<Job> job = _running.back();
            Detach(*job);
        }
    }

    bool TakeCommands()
    {
        {
            std::lock_guard lock(_lock);
            if (_stop) {
                return false;
            }
            _commands.swap(_inbox);
        }
        for (Command& command : _commands) {
            if (!command.cancel) {
                Start(std::move(command.job));
            } else if (command.job->easy) {
                Detach(*command.job);
            }
        }
        _commands.clear();
        return true;
    }

    // What is ready, or the sleep until it is.
    void Wait()
    {
        epoll_event events[64];
        const int ready = epoll_wait(_poller, events, 64, TimeoutMs());
        int stillRunning = 0;
        for (int i = 0; i < ready; ++i) {
            if (events[i].data.fd == _wake) {
                uint64_t count = 0;
                (void)!read(_wake, &count, sizeof count);
                continue;
            }
            const uint32_t got = events[i].events;
            const int flags = ((got & EPOLLIN) ? CURL_CSELECT_IN : 0) |
                              ((got & EPOLLOUT) ? CURL_CSELECT_OUT : 0) |
                              ((got & (EPOLLERR | EPOLLHUP)) ? CURL_CSELECT_ERR : 0);
            curl_multi_socket_action(_multi, events[i].data.fd, flags, &stillRunning);
        }
        if (_wakeAt && Clock::now() >= *_wakeAt) {
            _wakeAt.reset();
            curl_multi_socket_action(_multi, CURL_SOCKET_TIMEOUT, 0, &stillRunning);
        }
    }
    int TimeoutMs() const
    {
        if (!_wakeAt) {
            return -1;
        }
        const auto left = *_wakeAt - Clock::now();
        return left <= Clock::duration::zero()
                   ? 0
                   : int(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    }

    void Collect()
    {
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(_multi, &queued)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            const CURLcode code = message->data.result;  // the message goes with its handle
            Job* job = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &job);
            auto held = std::find_if(_running.begin(), _running.end(),
                                     [job](const auto& j) { return j.get() == job; });
            if (held == _running.end()) {
                continue;
            }
            std::shared_ptr<Job> ended = *held;
            Complete(*ended, code);
            _done.push_back(std::move(ended));
        }
    }

    void HandBack()
    {
        if (_done.empty()) {
            return;
        }
        {
            std::lock_guard lock(_lock);
            _ended.insert(_ended.end(), std::make_move_iterator(_done.begin()),
                          std::make_move_iterator(_done.end()));
            _anyEnded.store(true, std::memory_order_release);
        }
        _done.clear();
    }

    void Start(std::shared_ptr<Job> job)
    {
        if (!Begin(*job)) {
            Detach(*job);
            job->result = {false, kNotStarted, 0, {}};
            _done.push_back(std::move(job));
            return;
        }
        _running.push_back(std::move(job));
    }

    bool Begin(Job& job)
    {
        job.easy = TakeHandle();
        if (!job.easy) {
            return false;
        }
        CURL* easy = job.easy;
        job.maxAnswerBytes = _settings.maxAnswerBytes;
        curl_easy_setopt(easy, CURLOPT_URL, job.request.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, &job);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, job.errorText);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // A request dropped while its host name is looked up leaves the look-up to end by itself
        // instead of waiting for it, so neither a release nor the end of the client waits on DNS.
        curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!_settings.caFile.empty()) {
            curl_easy_setopt(easy, CURLOPT_CAINFO, _settings.caFile.c_str());
        }
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, _settings.connectTimeoutMs);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, _settings.totalTimeoutMs);
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(_settings.maxAnswerBytes));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfers::Write);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &job);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfers::Header);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &job);
        curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &Transfers::OnClose);
        curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
        for (const auto& [name, value] : job.request.headers) {
            job.headers = curl_slist_append(job.headers, (name + ": " + value).c_str());
        }
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, job.headers);
        switch (job.request.method) {
            case devices::HttpMethod::Get:
                curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
                break;
            case devices::HttpMethod::Post:
                job.formBody = FormBody(job);
                curl_easy_setopt(easy, CURLOPT_POSTFIELDS, job.formBody.c_str());
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(job.formBody.size()));
                break;
            case devices::HttpMethod::Delete:
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "DELETE");
                break;
        }
        return curl_multi_add_handle(_multi, easy) == CURLM_OK;
    }

    static std::string FormBody(const Job& job)
    {
        std::string body;
        for (const auto& [key, value] : job.request.form) {
            if (!body.empty()) {
                body += '&';
            }
            body += Escaped(job.easy, key) + "=" + Escaped(job.easy, value);
        }
        return body;
    }
    static std::string Escaped(CURL* easy, const std::string& text)
    {
        char* escaped = curl_easy_escape(easy, text.c_str(), int(text.size()));
        std::string result = escaped ? escaped : "";
        curl_free(escaped);
        return result;
    }

    void Complete(Job& job, CURLcode code)
    {
        devices::HttpResult& result = job.result;
        curl_easy_getinfo(job.easy, CURLINFO_RESPONSE_CODE, &result.status);
        if (job.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            result.error = "answer too large";
        } else if (code != CURLE_OK) {
            result.error = job.errorText[0] ? job.errorText : curl_easy_strerror(code);
        } else if (result.status >= 400) {
            result.error =
                job.statusLine.empty() ? fmt::format("HTTP/1.1 {}", result.status) : job.statusLine;
        } else {
            result.success = true;
        }
        Detach(job);
    }

    // The job's transfer out of libcurl and its handle back among the spares. The caller holds
    // the job: it may leave `_running` here.
    void Detach(Job& job)
    {
        if (job.easy) {
            curl_multi_remove_handle(_multi, job.easy);
            GiveBack(job.easy);
            job.easy = nullptr;
        }
        curl_slist_free_all(job.headers);
        job.headers = nullptr;
        const Job* gone = &job;
        std::erase_if(_running, [gone](const auto& j) { return j.get() == gone; });
    }

    // A handle keeps its buffers and connection state between requests: a request then
    // allocates little.
    CURL* TakeHandle()
    {
        if (_spare.empty()) {
            return curl_easy_init();
        }
        CURL* easy = _spare.back();
        _spare.pop_back();
        return easy;
    }
    void GiveBack(CURL* easy)
    {
        if (_spare.size() >= kSpareHandles) {
            curl_easy_cleanup(easy);
            return;
        }
        curl_easy_reset(easy);
        _spare.push_back(easy);
    }
    static constexpr size_t kSpareHandles = 128;

    static size_t Write(char* data, size_t size, size_t count, void* self)
    {
        auto* job = static_cast<Job*>(self);
        const size_t bytes = size * count;
        if (job->result.body.size() + bytes > job->maxAnswerBytes) {
            job->tooLarge = true;
            return 0;  // ends the transfer
        }
        job->result.body.append(data, bytes);
        return bytes;
    }
    static size_t Header(char* data, size_t size, size_t count, void* self)
    {
        auto* job = static_cast<Job*>(self);
        std::string_view line(data, size * count);
        if (line.starts_with("HTTP/")) {
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) {
                line.remove_suffix(1);
            }
            job->statusLine = line;  // the last one wins: a 100 Continue comes before the answer
        }
        return size * count;
    }

    static int OnSocket(CURL*, curl_socket_t socket, int what, void* self, void*)
    {
        auto* transfers = static_cast<Transfers*>(self);
        if (what == CURL_POLL_REMOVE) {
            transfers->Unwatch(socket);
            return 0;
        }
        epoll_event event{};
        event.events = ((what & CURL_POLL_IN) ? EPOLLIN : 0u) | ((what & CURL_POLL_OUT) ? EPOLLOUT : 0u);
        event.data.fd = socket;
        if (epoll_ctl(transfers->_poller, EPOLL_CTL_MOD, socket, &event) != 0 && errno == ENOENT) {
            epoll_ctl(transfers->_poller, EPOLL_CTL_ADD, socket, &event);
        }
        if (size_t(socket) >= transfers->_watched.size()) {
            transfers->_watched.resize(size_t(socket) + 1);
        }
        transfers->_watched[size_t(socket)] = true;
        return 0;
    }
    // libcurl closes its sockets here. A socket leaves the epoll set before it closes: a removed
    // transfer's CURL_POLL_REMOVE can come after the close, when another thread of the process may
    // already hold the same number.
    static int OnClose(void* self, curl_socket_t socket)
    {
        static_cast<Transfers*>(self)->Unwatch(socket);
        return close(socket);
    }
    void Unwatch(curl_socket_t socket)
    {
        if (size_t(socket) < _watched.size() && _watched[size_t(socket)]) {
            _watched[size_t(socket)] = false;
            epoll_ctl(_poller, EPOLL_CTL_DEL, socket, nullptr);
        }
    }
    static int OnTimer(CURLM*, long milliseconds, void* self)
    {
        auto* transfers = static_cast<Transfers*>(self);
        if (milliseconds < 0) {
            transfers->_wakeAt.reset();
        } else {
            transfers->_wakeAt = Clock::now() + std::chrono::milliseconds(milliseconds);
        }
        return 0;
    }

    const Settings& _settings;
    // The transfer thread's own.
    CURLM* _multi = nullptr;
    int _poller = -1;                          // epoll set of the sockets libcurl watches, and `_wake`
    std::vector<bool> _watched;                // by socket: in the epoll set
    std::optional<Clock::time_point> _wakeAt;  // libcurl's next time-out
    std::vector<std::shared_ptr<Job>> _running;
    std::vector<CURL*> _spare;  // easy handles of ended requests, reset for the next ones
    std::vector<Command> _commands;
    std::vector<std::shared_ptr<Job>> _done;  // ended in this round, not yet handed back
    // Between the threads. The vectors are swapped, never rebuilt, so they keep their room.
    int _wake = -1;  // eventfd: the main thread has posted or wants the thread to stop
    std::mutex _lock;
    std::vector<Command> _inbox;               // guarded by _lock
    std::vector<std::shared_ptr<Job>> _ended;  // guarded by _lock
    bool _stop = false;                        // guarded by _lock
    std::atomic<bool> _anyEnded{false};
    std::thread _thread;
};

// A request as its holder sees it; main thread only. Releasing it before it ended cancels its
// transfer.
class CurlHttp::Exchange : public devices::HttpExchange
{
public:
    Exchange(Impl& owner, std::shared_ptr<Job> job) : _owner(&owner), _job(std::move(job)) {}
    ~Exchange() override;
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    void End(devices::HttpResult result);
    const std::shared_ptr<Job>& job() const { return _job; }

private:
    Impl* _owner;  // null once ended
    std::shared_ptr<Job> _job;
};

struct CurlHttp::Impl
{
    explicit Impl(Settings settings) : settings(std::move(settings)), transfers(this->settings) {}
    ~Impl()
    {
        transfers.Stop();
        Deliver();
        std::vector<Exchange*> left;
        left.swap(pending);
        for (Exchange* exchange : left) {
            exchange->End({false, kShutDown, 0, {}});
        }
        curl_easy_cleanup(escaper);
    }

    void Deliver()
    {
        transfers.TakeEnded(ended);
        for (const auto& job : ended) {
            if (job->exchange) {
                job->exchange->End(std::move(job->result));
            }
        }
        ended.clear();
    }

    void Forget(Exchange& exchange) { std::erase(pending, &exchange); }
    void Abandon(Exchange& exchange)
    {
        Forget(exchange);
        exchange.job()->exchange = nullptr;
        transfers.Post({exchange.job(), true});
    }

    const Settings settings;
    CURL* escaper = curl_easy_init();         // Escape's; libcurl needs a handle to escape with
    std::vector<Exchange*> pending;           // sent and not ended, in the order they were sent
    std::vector<std::shared_ptr<Job>> ended;  // swapped with the transfer thread's ended jobs
    Transfers transfers;
};

CurlHttp::Exchange::~Exchange()
{
    if (_owner) {
        _owner->Abandon(*this);
    }
}

void CurlHttp::Exchange::End(devices::HttpResult result)
{
    _owner->Forget(*this);
    _owner = nullptr;
    _job->exchange = nullptr;
    _job.reset();
    Finish(std::move(result));
}

CurlHttp::CurlHttp(Settings settings)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    _impl = std::make_unique<Impl>(std::move(settings));
}

CurlHttp::~CurlHttp() = default;

std::shared_ptr<devices::HttpExchange> CurlHttp::Send(devices::HttpRequest request)
{
    auto job = std::make_shared<Job>(std::move(request));
    auto exchange = std::make_shared<Exchange>(*_impl, job);
    job->exchange = exchange.get();
    _impl->pending.push_back(exchange.get());
    if (!_impl->transfers.running()) {
        exchange->End({false, kNotStarted, 0, {}});
        return exchange;
    }
    _impl->transfers.Post({std::move(job), false});
    return exchange;
}

std::string CurlHttp::Escape(std::string_view text) const
{
    char* escaped = curl_easy_escape(_impl->escaper, text.data(), int(text.size()));
    std::string result = escaped ? escaped : "";
    curl_free(escaped);
    return result;
}

size_t CurlHttp::InFlight() const
{
    return _impl->pending.size();
}

void CurlHttp::Deliver()
{
    _impl->Deliver();
}

}  // namespace backends::linux
