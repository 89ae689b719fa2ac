#pragma once

#include "platform/devices/browser_request.h"

#include <gio/gio.h>

#include <string>

namespace browser {

// The host and port of an address ("https://localhost:8443/x" -> "localhost", 8443; port 443
// when none is written), host in lower case; false when it has none.
bool HostAndPort(const std::string& url, std::string& host, int& port);

// Whether `certificate`, presented by the server of `url`, is the garden site's: the address's
// host and port are the site's, and the certificate verifies against the site's CA file for that
// host. `why` says what failed.
bool TrustedForSite(GTlsCertificate* certificate, const std::string& url, const devices::TrustedSite& site,
                    std::string& why);

}  // namespace browser
