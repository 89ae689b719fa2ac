#pragma once

#include "platform/devices/device.h"
#include "platform/engine/task.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace devices {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;
using FormFields = std::vector<std::pair<std::string, std::string>>;

enum class HttpMethod
{
    Get,
    Post,
    Delete
};

struct HttpRequest
{
    HttpMethod method = HttpMethod::Get;
    std::string url;
    HttpHeaders headers;
    FormFields form;  // a POST's fields, URL-encoded in this order; GET and DELETE send no body
};

// How an exchange ended. `success`: it completed with a status below 400. Otherwise `error` is
// the client's description ("HTTP/1.1 409 Conflict" for an error status). `body` is whatever
// answer arrived, on success and failure alike.
struct HttpResult
{
    bool success = false;
    std::string error;
    long status = 0;  // 0 when no answer arrived
    std::string body;
};

// One request in flight. Releasing the last reference aborts it at once and frees what it held.
class HttpExchange
{
public:
    virtual ~HttpExchange() = default;
    bool done() const { return _done; }
    HttpResult& result() { return _result; }

protected:
    void Finish(HttpResult result)
    {
        _result = std::move(result);
        _done = true;
    }

private:
    bool _done = false;
    HttpResult _result;
};

// Awaited in a task: resumes in the first frame after the exchange ended and yields its result.
// Stopping the task (or destroying its component) drops the exchange and so aborts it.
class HttpAwaiter
{
public:
    explicit HttpAwaiter(std::shared_ptr<HttpExchange> exchange) : _exchange(std::move(exchange)) {}
    bool await_ready() const noexcept { return _exchange->done(); }
    void await_suspend(engine::Task::Handle task)
    {
        engine::Wait::Until([exchange = std::weak_ptr<HttpExchange>(_exchange)] {
            auto alive = exchange.lock();
            return !alive || alive->done();
        }).await_suspend(task);
    }
    HttpResult await_resume() { return std::move(_exchange->result()); }

private:
    std::shared_ptr<HttpExchange> _exchange;
};

// The HTTP client. Main thread only; nothing waits on the network: exchanges end in the device
// phase of a frame. The client outlives every exchange it made.
class HttpClient : public Device
{
public:
    virtual std::shared_ptr<HttpExchange> Send(HttpRequest request) = 0;
    // `text` percent-encoded for a query value or a form field.
    virtual std::string Escape(std::string_view text) const = 0;

    HttpAwaiter Get(std::string url, HttpHeaders headers = {})
    {
        return HttpAwaiter(Send({HttpMethod::Get, std::move(url), std::move(headers), {}}));
    }
    HttpAwaiter Post(std::string url, FormFields form, HttpHeaders headers = {})
    {
        return HttpAwaiter(Send({HttpMethod::Post, std::move(url), std::move(headers), std::move(form)}));
    }
    HttpAwaiter Delete(std::string url, HttpHeaders headers = {})
    {
        return HttpAwaiter(Send({HttpMethod::Delete, std::move(url), std::move(headers), {}}));
    }
};

}  // namespace devices
