#pragma once

#include "garden-site/faults.h"
#include "garden-site/outbox.h"
#include "garden-site/rate_limiter.h"
#include "garden-site/store.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace site {

// How a site runs; the data folder's own settings (host, port) fill what is left unset.
struct SiteOptions
{
    std::filesystem::path dataDir;
    std::optional<std::string> host;  // the name in links and the certificate; default "localhost"
    std::optional<int> port;          // 0 takes any free port; default 8443
    std::string bindAddress = "127.0.0.1";
    int64_t tokenLifetime = 3600;  // seconds from issue to "expires_in"
    size_t maxBodyBytes = 64 * 1024;
    int rateLimit = 30;              // token and reset requests per client and minute; 0: none
    int workers = 64;                // one per open connection at most
    std::string faults;              // a FaultPlan text; empty: none
    std::filesystem::path filesDir;  // the site's documents; default the repository's assets/site
    std::filesystem::path pdfjsDir;  // Debian's pdf.js
    std::function<int64_t()> clock;  // seconds since 1970; default the system clock
    std::function<void(const std::string&)> log;  // request lines; default stderr
};

// Files of a data folder.
struct DataFiles
{
    std::filesystem::path database, outbox;
    static DataFiles In(const std::filesystem::path& dataDir);
};

// One site: its records, secrets and services, shared by the request handlers (thread-safe).
class Site
{
public:
    // Opens an initialised data folder; throws std::runtime_error when it is not one.
    explicit Site(SiteOptions options);

    Store& store() { return _store; }
    Outbox& outbox() { return _outbox; }
    const SiteOptions& options() const { return _options; }
    RateLimiter& tokenLimiter() { return _tokenLimiter; }
    RateLimiter& resetLimiter() { return _resetLimiter; }
    Faults* faults() { return _faults.get(); }

    int64_t Now() const { return _options.clock(); }
    const std::string& host() const { return _host; }
    int port() const { return _port; }
    void SetPort(int port) { _port = port; }
    // "https://host:port", the prefix of the site's own links.
    std::string BaseUrl() const;
    const std::string& JwtSecret() const { return _jwtSecret; }
    bool IsAmeliaKey(const std::string& key) const;
    void Log(const std::string& line) const { _options.log(line); }

private:
    SiteOptions _options;
    Store _store;
    Outbox _outbox;
    RateLimiter _tokenLimiter, _resetLimiter;
    std::unique_ptr<Faults> _faults;
    std::string _host;
    std::atomic<int> _port;
    std::string _jwtSecret;
    std::string _ameliaKeyDigest;
};

}  // namespace site
