/*
 * Decides whether a server's TLS certificate belongs to the configured garden site. The page's
 * address and the site's host go through the same parser, so they compare in like form. Only when
 * both match is the site's CA file opened and the chain verified against it. Each refusal leaves
 * its reason in `why`; success leaves `why` untouched.
 */
#include "garden-browser/site_trust.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace browser {
namespace {

template <class T>
struct Unref
{
    void operator()(T* object) const { g_object_unref(object); }
};
template <class T>
using Owned = std::unique_ptr<T, Unref<T>>;

std::string Lower(std::string text)
{
    // std::tolower is undefined for negative char values, hence the unsigned char parameter.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

bool HostAndPort(const std::string& url, std::string& host, int& port)
{
    GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!uri) {
        return false;
    }
    const char* name = g_uri_get_host(uri);
    // The name belongs to `uri`, so it is copied before the unref below.
    host = name ? Lower(name) : "";
    port = g_uri_get_port(uri);
    // GLib gives -1 when the address writes no port.
    if (port < 0) {
        port = 443;
    }
    g_uri_unref(uri);
    return !host.empty();
}

bool TrustedForSite(GTlsCertificate* certificate, const std::string& url, const devices::TrustedSite& site,
                    std::string& why)
{
    if (site.host.empty() || site.caFile.empty()) {
        why = "no garden site with its own authority is configured";
        return false;
    }
    std::string host, siteHost;
    int port = 0, sitePort = 0;
    // The configured host may carry a port: "localhost:8443" becomes localhost and 8443, while
    // plain "localhost" means 443 and refuses a page on 8443.
    if (!HostAndPort(url, host, port) || !HostAndPort("https://" + site.host + "/", siteHost, sitePort) ||
        host != siteHost || port != sitePort) {
        why = "the address is not on the garden site " + site.host;
        return false;
    }
    GError* error = nullptr;
    Owned<GTlsDatabase> database(g_tls_file_database_new(site.caFile.c_str(), &error));
    if (!database) {
        why = fmt::format("cannot read the site's CA file {}: {}", site.caFile, error->message);
        g_error_free(error);
        return false;
    }
    Owned<GSocketConnectable> identity(g_network_address_new(host.c_str(), static_cast<guint16>(port)));
    const GTlsCertificateFlags flags =
        g_tls_database_verify_chain(database.get(), certificate, G_TLS_DATABASE_PURPOSE_AUTHENTICATE_SERVER,
                                    identity.get(), nullptr, G_TLS_DATABASE_VERIFY_NONE, nullptr, &error);
    // `error` means the check itself could not run; a certificate that fails it shows in `flags`
    // instead.
    if (error) {
        why = fmt::format("the certificate cannot be checked: {}", error->message);
        g_error_free(error);
        return false;
    }
    if (flags != 0) {
        why =
            fmt::format("the certificate is not the site's (TLS flags {:#x})", static_cast<unsigned>(flags));
        return false;
    }
    return true;
}

}  // namespace browser
