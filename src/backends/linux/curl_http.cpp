#include "backends/linux/curl_http.h"

#include <curl/curl.h>
#include <fmt/format.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <vector>

namespace backends::linux {

// libcurl's socket interface: it names the sockets to watch and when it wants to be woken, so a
// frame handles the sockets that have something to do rather than every request in flight.
struct CurlHttp::Impl
{
    using Clock = std::chrono::steady_clock;

    Settings settings;
    CURLM* multi = nullptr;
    CURL* escaper = nullptr;
    std::vector<Transfer*> running;
    std::vector<CURL*> spare;                 // easy handles of ended requests, reset for the next ones
    int poller = -1;                          // epoll set of the sockets libcurl watches
    std::optional<Clock::time_point> wakeAt;  // libcurl's next time-out

    static int OnSocket(CURL*, curl_socket_t socket, int what, void* self, void*)
    {
        auto* impl = static_cast<Impl*>(self);
        if (what == CURL_POLL_REMOVE) {
            epoll_ctl(impl->poller, EPOLL_CTL_DEL, socket, nullptr);
            return 0;
        }
        epoll_event event{};
        event.events = ((what & CURL_POLL_IN) ? EPOLLIN : 0u) | ((what & CURL_POLL_OUT) ? EPOLLOUT : 0u);
        event.data.fd = socket;
        if (epoll_ctl(impl->poller, EPOLL_CTL_MOD, socket, &event) != 0 && errno == ENOENT) {
            epoll_ctl(impl->poller, EPOLL_CTL_ADD, socket, &event);
        }
        return 0;
    }
    static int OnTimer(CURLM*, long milliseconds, void* self)
    {
        auto* impl = static_cast<Impl*>(self);
        if (milliseconds < 0) {
            impl->wakeAt.reset();
        } else {
            impl->wakeAt = Clock::now() + std::chrono::milliseconds(milliseconds);
        }
        return 0;
    }

    // A handle keeps its buffers and connection state between requests: a request sent in a
    // frame then allocates little.
    CURL* TakeHandle()
    {
        if (spare.empty()) {
            return curl_easy_init();
        }
        CURL* easy = spare.back();
        spare.pop_back();
        return easy;
    }
    void GiveBack(CURL* easy)
    {
        if (spare.size() >= kSpareHandles) {
            curl_easy_cleanup(easy);
            return;
        }
        curl_easy_reset(easy);
        spare.push_back(easy);
    }
    static constexpr size_t kSpareHandles = 128;

    // What is ready now, without waiting: the sockets with data or room, then a time-out due.
    void Step()
    {
        int stillRunning = 0;
        if (poller < 0) {  // no epoll set: every request is looked at
            curl_multi_perform(multi, &stillRunning);
            return;
        }
        epoll_event events[64];
        for (int round = 0; round < 16; ++round) {
            const int ready = epoll_wait(poller, events, 64, 0);
            for (int i = 0; i < ready; ++i) {
                const uint32_t got = events[i].events;
                const int flags = ((got & EPOLLIN) ? CURL_CSELECT_IN : 0) |
                                  ((got & EPOLLOUT) ? CURL_CSELECT_OUT : 0) |
                                  ((got & (EPOLLERR | EPOLLHUP)) ? CURL_CSELECT_ERR : 0);
                curl_multi_socket_action(multi, events[i].data.fd, flags, &stillRunning);
            }
            if (ready < 64) {
                break;
            }
        }
        if (wakeAt && Clock::now() >= *wakeAt) {
            wakeAt.reset();
            curl_multi_socket_action(multi, CURL_SOCKET_TIMEOUT, 0, &stillRunning);
        }
    }
};

// One request's easy handle and what it gathers; removed from the multi handle when released.
class CurlHttp::Transfer : public devices::HttpExchange
{
public:
    Transfer(Impl& owner, devices::HttpRequest request) : _owner(&owner), _request(std::move(request)) {}
    ~Transfer() override { Detach(); }

    bool Begin()
    {
        _easy = _owner->TakeHandle();
        if (!_easy) {
            return false;
        }
        const auto& s = _owner->settings;
        curl_easy_setopt(_easy, CURLOPT_URL, _request.url.c_str());
        curl_easy_setopt(_easy, CURLOPT_PRIVATE, this);
        curl_easy_setopt(_easy, CURLOPT_ERRORBUFFER, _errorText);
        curl_easy_setopt(_easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(_easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
        curl_easy_setopt(_easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(_easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(_easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(_easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!s.caFile.empty()) {
            curl_easy_setopt(_easy, CURLOPT_CAINFO, s.caFile.c_str());
        }
        curl_easy_setopt(_easy, CURLOPT_CONNECTTIMEOUT_MS, s.connectTimeoutMs);
        curl_easy_setopt(_easy, CURLOPT_TIMEOUT_MS, s.totalTimeoutMs);
        curl_easy_setopt(_easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(s.maxAnswerBytes));
        curl_easy_setopt(_easy, CURLOPT_WRITEFUNCTION, &Transfer::Write);
        curl_easy_setopt(_easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(_easy, CURLOPT_HEADERFUNCTION, &Transfer::Header);
        curl_easy_setopt(_easy, CURLOPT_HEADERDATA, this);
        for (const auto& [name, value] : _request.headers) {
            _headers = curl_slist_append(_headers, (name + ": " + value).c_str());
        }
        curl_easy_setopt(_easy, CURLOPT_HTTPHEADER, _headers);
        switch (_request.method) {
            case devices::HttpMethod::Get:
                curl_easy_setopt(_easy, CURLOPT_HTTPGET, 1L);
                break;
            case devices::HttpMethod::Post:
                _formBody = FormBody();
                curl_easy_setopt(_easy, CURLOPT_POSTFIELDS, _formBody.c_str());
                curl_easy_setopt(_easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(_formBody.size()));
                break;
            case devices::HttpMethod::Delete:
                curl_easy_setopt(_easy, CURLOPT_CUSTOMREQUEST, "DELETE");
                break;
        }
        if (curl_multi_add_handle(_owner->multi, _easy) != CURLM_OK) {
            return false;
        }
        _owner->running.push_back(this);
        return true;
    }

    void Complete(CURLcode code)
    {
        devices::HttpResult result;
        curl_easy_getinfo(_easy, CURLINFO_RESPONSE_CODE, &result.status);
        result.body = std::move(_body);
        if (_tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            result.error = "answer too large";
        } else if (code != CURLE_OK) {
            result.error = _errorText[0] ? _errorText : curl_easy_strerror(code);
        } else if (result.status >= 400) {
            result.error = _statusLine.empty() ? fmt::format("HTTP/1.1 {}", result.status) : _statusLine;
        } else {
            result.success = true;
        }
        Detach();
        Finish(std::move(result));
    }

    void Fail(std::string error)
    {
        Detach();
        Finish({false, std::move(error), 0, {}});
    }

private:
    std::string FormBody() const
    {
        std::string body;
        for (const auto& [key, value] : _request.form) {
            if (!body.empty()) {
                body += '&';
            }
            body += Escaped(key) + "=" + Escaped(value);
        }
        return body;
    }
    std::string Escaped(const std::string& text) const
    {
        char* escaped = curl_easy_escape(_easy, text.c_str(), int(text.size()));
        std::string result = escaped ? escaped : "";
        curl_free(escaped);
        return result;
    }

    static size_t Write(char* data, size_t size, size_t count, void* self)
    {
        auto* transfer = static_cast<Transfer*>(self);
        const size_t bytes = size * count;
        if (transfer->_body.size() + bytes > transfer->_owner->settings.maxAnswerBytes) {
            transfer->_tooLarge = true;
            return 0;  // ends the transfer
        }
        transfer->_body.append(data, bytes);
        return bytes;
    }
    static size_t Header(char* data, size_t size, size_t count, void* self)
    {
        auto* transfer = static_cast<Transfer*>(self);
        std::string_view line(data, size * count);
        if (line.starts_with("HTTP/")) {
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) {
                line.remove_suffix(1);
            }
            transfer->_statusLine = line;  // the last one wins: a 100 Continue comes before the answer
        }
        return size * count;
    }

    void Detach()
    {
        if (!_easy) {
            return;
        }
        curl_multi_remove_handle(_owner->multi, _easy);
        std::erase(_owner->running, this);
        _owner->GiveBack(_easy);
        _easy = nullptr;
        curl_slist_free_all(_headers);
        _headers = nullptr;
    }

    Impl* _owner;
    devices::HttpRequest _request;
    CURL* _easy = nullptr;
    curl_slist* _headers = nullptr;
    std::string _formBody;
    std::string _body;
    std::string _statusLine;
    bool _tooLarge = false;
    char _errorText[CURL_ERROR_SIZE] = {};
};

CurlHttp::CurlHttp(Settings settings) : _impl(std::make_unique<Impl>())
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    _impl->settings = std::move(settings);
    _impl->multi = curl_multi_init();
    _impl->escaper = curl_easy_init();
    _impl->poller = epoll_create1(EPOLL_CLOEXEC);
    curl_multi_setopt(_impl->multi, CURLMOPT_SOCKETFUNCTION, &Impl::OnSocket);
    curl_multi_setopt(_impl->multi, CURLMOPT_SOCKETDATA, _impl.get());
    curl_multi_setopt(_impl->multi, CURLMOPT_TIMERFUNCTION, &Impl::OnTimer);
    curl_multi_setopt(_impl->multi, CURLMOPT_TIMERDATA, _impl.get());
}

CurlHttp::~CurlHttp()
{
    // Exchanges still held elsewhere end as failures and no longer reach the multi handle.
    for (Transfer* transfer : std::vector<Transfer*>(_impl->running)) {
        transfer->Fail("the HTTP client was shut down");
    }
    for (CURL* easy : _impl->spare) {
        curl_easy_cleanup(easy);
    }
    curl_easy_cleanup(_impl->escaper);
    curl_multi_cleanup(_impl->multi);
    if (_impl->poller >= 0) {
        close(_impl->poller);
    }
}

std::shared_ptr<devices::HttpExchange> CurlHttp::Send(devices::HttpRequest request)
{
    auto transfer = std::make_shared<Transfer>(*_impl, std::move(request));
    if (!transfer->Begin()) {
        transfer->Fail("the HTTP client could not start the request");
        return transfer;
    }
    return transfer;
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
    return _impl->running.size();
}

void CurlHttp::Deliver()
{
    if (_impl->running.empty()) {
        return;
    }
    _impl->Step();
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(_impl->multi, &queued)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        Transfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
        if (transfer) {
            transfer->Complete(message->data.result);
        }
    }
}

}  // namespace backends::linux
