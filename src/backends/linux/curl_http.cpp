#include "backends/linux/curl_http.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace backends::linux {

struct CurlHttp::Impl
{
    Settings settings;
    CURLM* multi = nullptr;
    CURL* escaper = nullptr;
    std::vector<Transfer*> running;
};

// One request's easy handle and what it gathers; removed from the multi handle when released.
class CurlHttp::Transfer : public devices::HttpExchange
{
public:
    Transfer(Impl& owner, devices::HttpRequest request) : _owner(&owner), _request(std::move(request)) {}
    ~Transfer() override { Detach(); }

    bool Begin()
    {
        _easy = curl_easy_init();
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
        if (_owner) {
            curl_multi_remove_handle(_owner->multi, _easy);
            std::erase(_owner->running, this);
        }
        curl_easy_cleanup(_easy);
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
}

CurlHttp::~CurlHttp()
{
    // Exchanges still held elsewhere end as failures and no longer reach the multi handle.
    for (Transfer* transfer : std::vector<Transfer*>(_impl->running)) {
        transfer->Fail("the HTTP client was shut down");
    }
    curl_easy_cleanup(_impl->escaper);
    curl_multi_cleanup(_impl->multi);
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
    int stillRunning = 0;
    curl_multi_perform(_impl->multi, &stillRunning);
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
