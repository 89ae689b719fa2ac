#pragma once

#include "platform/devices/http.h"

#include <memory>
#include <string>

namespace backends::linux {

// HTTP on libcurl's multi interface, advanced without blocking once a frame in Deliver. TLS
// peers are always verified (with `caFile` when set, else the system's authorities); redirects
// are not followed; an answer larger than `maxAnswerBytes` fails with "answer too large".
class CurlHttp : public devices::HttpClient
{
public:
    struct Settings
    {
        std::string caFile;
        long connectTimeoutMs = 10'000;
        long totalTimeoutMs = 30'000;
        size_t maxAnswerBytes = 1 << 20;
    };

    explicit CurlHttp(Settings settings);
    ~CurlHttp() override;
    CurlHttp(const CurlHttp&) = delete;
    CurlHttp& operator=(const CurlHttp&) = delete;

    std::shared_ptr<devices::HttpExchange> Send(devices::HttpRequest request) override;
    std::string Escape(std::string_view text) const override;
    void Deliver() override;

    // How many requests are in flight.
    size_t InFlight() const;

    class Transfer;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace backends::linux
