#pragma once

#include "garden-site/site.h"

#include <memory>
#include <string>
#include <thread>

namespace httplib {
class SSLServer;
}

namespace site {

// The site's HTTPS server: TLS 1.2 or newer with the data folder's certificate, keep-alive,
// a worker pool, size limits, one log line per request and the seeded faults.
class SiteServer
{
public:
    explicit SiteServer(Site& site);
    ~SiteServer();

    // Binds the site's address and port (0: any free one) and returns the port; throws on failure.
    int Bind();
    // Answers requests until Stop(); call after Bind().
    void Run();
    // Binds and answers on a thread of its own (tests and benchmarks).
    int Start();
    // Safe from any thread and signal-free; Run() returns soon after.
    void Stop();

private:
    void Configure();

    Site& _site;
    std::unique_ptr<httplib::SSLServer> _server;
    std::thread _thread;
};

}  // namespace site
