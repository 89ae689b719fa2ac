#pragma once

#include "platform/devices/http.h"

#include <memory>
#include <string>

namespace backends::linux {

// HTTP on libcurl's multi interface, carried by one transfer thread of the client's own
// (connections, TLS, reading answers); the main thread only hands requests over in Send and takes
// the ended ones in Deliver, where each exchange ends exactly once, in the order the transfers
// ended. TLS peers are always verified (with `caFile` when set, else the system's authorities);
// redirects are not followed; an answer larger than `maxAnswerBytes` fails with "answer too large".
// Destroying the client stops the thread at once, without waiting on the network: answers already
// received still end their exchanges, then every other exchange still held ends as a failure, in
// the order they were sent.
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

    // How many requests are in flight: sent, not yet ended and still held.
    size_t InFlight() const;

private:
    struct Job;
    class Exchange;
    class Transfers;
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace backends::linux
