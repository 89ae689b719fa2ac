#pragma once

#include "platform/devices/http.h"

#include <cctype>

namespace backends::sim {

// An HTTP client for runs without a network: every request fails at once, in the next frame.
class OfflineHttp : public devices::HttpClient
{
public:
    std::shared_ptr<devices::HttpExchange> Send(devices::HttpRequest) override
    {
        struct Refused : devices::HttpExchange
        {
            Refused() { Finish({false, "no network in this run (the HTTP device is 'offline')", 0, {}}); }
        };
        return std::make_shared<Refused>();
    }
    std::string Escape(std::string_view text) const override
    {
        static constexpr char kHex[] = "0123456789ABCDEF";
        std::string escaped;
        for (unsigned char c : text) {
            if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
                escaped += char(c);
            } else {
                escaped += {'%', kHex[c >> 4], kHex[c & 15]};
            }
        }
        return escaped;
    }
};

}  // namespace backends::sim
