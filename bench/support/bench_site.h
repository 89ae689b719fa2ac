#pragma once

// The garden site served over HTTPS on a free port of this process, for benchmarks: a fresh data
// folder with the customer ann@garden.test ("tulip-2024") and 1,000 booking customers
// guest0..guest999@garden.test, with a worker for each of up to 128 kept connections. One per
// program, made on first use.
#include "garden-site/site.h"
#include "garden-site/site_crypto.h"
#include "garden-site/site_server.h"
#include "garden-site/site_setup.h"
#include "support/temp_dir.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <ctime>
#include <memory>
#include <string>

class BenchSite
{
public:
    static BenchSite& Get()
    {
        static BenchSite site("");
        return site;
    }
    // The same site, but every answer stalls for 8 s: requests that wait on the network.
    static BenchSite& Stalling()
    {
        static BenchSite site("stall=1,stall_seconds=8");
        return site;
    }

    std::string Url(const std::string& path) const
    {
        return fmt::format("https://localhost:{}{}", port, path);
    }
    std::string CaFile() const { return (dir / "site/ca.pem").string(); }
    // The booking plug-in's key, sent as the "Amelia" header.
    const std::string& ameliaKey() const { return report.ameliaKey; }
    // A customer search as the sign-in sends it.
    std::string SearchPath(int guest) const
    {
        return fmt::format(
            "/wp-admin/admin-ajax.php?action=wpamelia_api&call=/api/v1/users/customers&search=guest{}",
            guest);
    }

private:
    explicit BenchSite(const std::string& faults)
    {
        site::InitCrypto();
        curl_global_init(CURL_GLOBAL_DEFAULT);
        const int64_t now = std::time(nullptr);
        report = site::InitSite({dir / "site", "localhost", 0, true, std::nullopt}, now);
        site::SiteOptions options;
        options.dataDir = dir / "site";
        options.rateLimit = 0;
        options.workers = 128;  // a worker holds each kept connection: room for 100 at once
        options.log = [](const std::string&) {};
        options.faults = faults;
        garden = std::make_unique<site::Site>(options);
        site::AddSiteUser(garden->store(), "ann@garden.test", "ann@garden.test", "tulip-2024",
                          {"wpamelia-customer"}, "Ann", "Lee", now);
        for (int i = 0; i < 1000; ++i) {
            site::AddAmeliaPerson(garden->store(), "customer",
                                  {"Guest", std::to_string(i), fmt::format("guest{}@garden.test", i),
                                   "+3069" + std::to_string(i), "gr"},
                                  std::nullopt);
        }
        server = std::make_unique<site::SiteServer>(*garden);
        port = server->Start();
    }

    TempDir dir;
    site::InitReport report;
    std::unique_ptr<site::Site> garden;
    std::unique_ptr<site::SiteServer> server;
    int port = 0;
};
