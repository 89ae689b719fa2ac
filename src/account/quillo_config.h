#pragma once

#include "platform/engine/configuration.h"
#include "platform/engine/result.h"

#include <string>
#include <string_view>

namespace garden {

// The account service's settings: the garden site's host, its endpoints, the booking pages, the
// PDF viewer and the credentials sent with requests. Set once by Init at start, on the main
// thread, and read-only after; every URL is "https://" + server + a path.
class QuilloConfig
{
public:
    // Reads the deployment values (environment, then the secrets file, then the configuration
    // file) and derives the rest in order: site and PDF settings, pdfjs, then authorization.
    // A bad value is an error naming its setting; no secret is part of any error. A missing
    // server leaves the service unconfigured (Configured() is false) with one warning.
    static engine::Result<void> Init(const engine::Configuration& configuration);
    // Whether Init found a server: without one, nothing of the site can be reached.
    static bool Configured();

    // "Basic " + Base64 of the ISO-8859-1 bytes of username + ":" + password; an error when a
    // character has no ISO-8859-1 byte (the bytes sent would not be the account's).
    static engine::Result<std::string> authenticate(std::string_view username, std::string_view password);

    // Site, PDFs and viewer.
    static const std::string& server;
    static const std::string& base_url;
    static const std::string& pdfjs;
    static const std::string& signspdf;
    static const std::string& termspdf;
    static const std::string& privacypdf;
    // Site REST endpoints.
    static const std::string& wp_api_users;
    static const std::string& mo_jwt;
    static const std::string& reset_password;
    static const std::string& validate_code;
    static const std::string& set_password;
    // Booking plug-in API, through the site's admin-ajax entry.
    static const std::string& amelia_base;
    static const std::string& amelia_customer_url;
    static const std::string& amelia_search_customer;
    static const std::string& amelia_search_providers;
    static const std::string& amelia_user;
    static const std::string& amelia_key;
    // Booking pages, opened with the access token appended.
    static const std::string& amelia_tours;
    static const std::string& amelia_events;
    static const std::string& amelia_customer_panel_url;
    static const std::string& amelia_employee_panel_url;
    // The site administrator's account for the site user calls.
    static const std::string& wp_admin_user;
    static const std::string& wp_admin_password;
    static const std::string& authorization;
};

}  // namespace garden
