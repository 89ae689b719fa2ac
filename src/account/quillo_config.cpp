/*
 * Settles the account service's addresses and credentials at start and publishes them as read-only
 * strings. Init gathers the host and the secrets into a local Values, lets Derive build the URLs
 * from the host and authenticate build the request header, and replaces the shared instance only
 * when each step has succeeded. The public static members are references into that instance, so
 * they read as empty until Init succeeds. A failure returns early with the place of the bad
 * setting and leaves the shared instance as it was.
 */
#include "account/quillo_config.h"

#include "platform/engine/json_file.h"
#include "platform/engine/log.h"

#include <fmt/format.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace garden {
namespace {

// One complete set of settings. A new field also needs a reference at the end of the file to be
// visible outside.
struct Values
{
    bool configured = false;
    std::string server, base_url, pdfjs, signspdf, termspdf, privacypdf;
    std::string wp_api_users, mo_jwt, reset_password, validate_code, set_password;
    std::string amelia_base, amelia_customer_url, amelia_search_customer, amelia_search_providers;
    std::string amelia_user, amelia_key;
    std::string amelia_tours, amelia_events, amelia_customer_panel_url, amelia_employee_panel_url;
    std::string wp_admin_user, wp_admin_password, authorization;
};

// The function-local static is constructed on the first call, so the references at the end of the
// file can bind to its fields during static initialization. Its address stays the same for the
// whole run.
Values& Current()
{
    static Values values;
    return values;
}

constexpr const char* kServerKey = "server";
constexpr const char* kServerVariable = "GARDEN_SERVER";
constexpr const char* kSecretsFileKey = "secrets_file";
constexpr const char* kSecretsFileVariable = "GARDEN_SECRETS_FILE";

// Describes one secret as data. The pointer to member lets Init store each result without a branch
// per secret.
struct SecretSetting
{
    const char* key;
    const char* variable;
    std::string Values::*value;
    bool basic;  // a part of the HTTP Basic authorization, so ISO-8859-1 text
};

// Init walks these rows in order, so the first bad one decides the error. A new row is read and
// stored without further code, but it needs its own AddSecret call in Init.
constexpr SecretSetting kSecretSettings[] = {
    {"wp_admin_user", "GARDEN_WP_ADMIN_USER", &Values::wp_admin_user, true},
    {"wp_admin_password", "GARDEN_WP_ADMIN_PASSWORD", &Values::wp_admin_password, true},
    {"amelia_key", "GARDEN_AMELIA_KEY", &Values::amelia_key, false},
};

// The secrets file, when one is named: a JSON object that only its owner may read.
engine::Result<std::optional<engine::JsonFile>> ReadSecretsFile(const engine::Configuration& configuration)
{
    auto setting = configuration.Text(kSecretsFileKey, kSecretsFileVariable);
    if (!setting) {
        return setting.error();
    }
    // The inner optional tells an unset setting from a bad one. Unset and empty both mean that no
    // secrets file is used.
    if (!*setting || (*setting)->value.empty()) {
        return std::optional<engine::JsonFile>();
    }
    const std::string& path = (*setting)->value;
    struct stat info
    {
    };
    if (stat(path.c_str(), &info) != 0) {
        return engine::Error{
            fmt::format("setting '{}': the secrets file {} cannot be read", kSecretsFileKey, path),
            (*setting)->where};
    }
    // The mask 077 covers the group and other bits: mode 0640 gives 040 and is refused, 0600 gives
    // 0 and passes. The owner is compared with the effective user, the identity the process opens
    // files with.
    if ((info.st_mode & 077) != 0 || info.st_uid != geteuid()) {
        return engine::Error{fmt::format("setting '{}': the secrets file {} must belong to this user and be "
                                         "readable only by its owner (mode {:04o}; chmod 600 it)",
                                         kSecretsFileKey, path, info.st_mode & 07777),
                             (*setting)->where};
    }
    auto file = engine::JsonFile::Read(path);
    if (!file) {
        return file.error();
    }
    if (!file->json().is_object()) {
        return file->ErrorAt(engine::Json::json_pointer(), "the secrets file must be a JSON object");
    }
    return std::optional<engine::JsonFile>(std::move(file.value()));
}

// A secret with where it came from: its variable, else the secrets file, else the configuration
// file (unset: empty); never in an error.
engine::Result<engine::Setting> ReadSecret(const SecretSetting& secret,
                                           const engine::Configuration& configuration,
                                           const std::optional<engine::JsonFile>& secrets)
{
    // An empty variable counts as unset and falls through to the files.
    if (const char* set = std::getenv(secret.variable); set && *set) {
        return engine::Setting{set, secret.variable};
    }
    if (secrets) {
        auto it = secrets->json().find(secret.key);
        // A key present here ends the search, even with an empty text. A null or a number is an
        // error rather than a fallthrough.
        if (it != secrets->json().end()) {
            if (!it->is_string()) {
                return secrets->ErrorAt(engine::Json::json_pointer() / secret.key,
                                        fmt::format("setting '{}' must be a text", secret.key));
            }
            return engine::Setting{it->get<std::string>(),
                                   secrets->Where(engine::Json::json_pointer() / secret.key)};
        }
    }
    auto setting = configuration.Text(secret.key, nullptr);
    if (!setting) {
        return setting.error();
    }
    return setting->value_or(engine::Setting{});
}

engine::Result<std::optional<std::string>> ReadServer(const engine::Configuration& configuration)
{
    // Unlike a secret, a variable that is set but empty is an error here. A server set nowhere is
    // not: the optional comes back empty and Init goes on.
    const char* set = std::getenv(kServerVariable);
    if (set && !*set) {
        return engine::Error{
            fmt::format("setting '{}' is empty: it must be the garden site's host name", kServerKey),
            kServerVariable};
    }
    return configuration.Host(kServerKey, kServerVariable, "the garden site's bare host name",
                              "garden.example.org or localhost:8443");
}

constexpr const char* kNotLatin1 = "must be ISO-8859-1 text for HTTP Basic authorization";

// Appends the UTF-8 text's code points as ISO-8859-1 bytes; false at a character beyond U+00FF
// or a byte that is no UTF-8.
bool AppendLatin1(std::string_view text, std::string& bytes)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            bytes.push_back(char(lead));
            continue;
        }
        // U+0080 to U+00FF take two bytes in UTF-8, so the lead byte must look like 110xxxxx. The
        // euro sign starts with 0xE2, top bits 111, and is refused, as is a lead byte at the very
        // end.
        if ((lead & 0xE0) != 0xC0 || i + 1 >= text.size()) {
            return false;
        }
        const auto next = static_cast<unsigned char>(text[++i]);
        // Five bits of the lead and six of the next byte form the code point: 0xC3 0xA9 gives (3
        // << 6) | 0x29 = 0xE9. The lower bound refuses overlong forms such as 0xC1 0xBF, which
        // would decode to 0x7F.
        const unsigned code = ((lead & 0x1Fu) << 6) | (next & 0x3Fu);
        if ((next & 0xC0) != 0x80 || code < 0x80 || code > 0xFF) {
            return false;
        }
        bytes.push_back(char(code));
    }
    return true;
}

// Needs v.server to be set first. The order matters inside too: base_url comes before the lines
// that append to it, and amelia_base before its three. With an empty server the URLs simply have
// no host.
void Derive(Values& v)
{
    v.base_url = "https://" + v.server;
    v.signspdf = "/data/quillo/signs/pdf/";
    v.termspdf = "/data/quillo/terms.pdf";
    v.privacypdf = "/data/quillo/privacy.pdf";
    v.pdfjs = "https://" + v.server + "/pdfjs/web/viewer.html?file=";
    v.wp_api_users = v.base_url + "/wp-json/wp/v2/users";
    v.mo_jwt = v.base_url + "/wp-json/api/v1/mo-jwtv";
    v.reset_password = v.base_url + "/wp-json/bdpwr/v1/reset-password";
    v.validate_code = v.base_url + "/wp-json/bdpwr/v1/validate-code";
    v.set_password = v.base_url + "/wp-json/bdpwr/v1/set-password";
    // The query string is already open here, so the searches below add their parameter with '&'.
    // FindPerson appends the escaped search text straight after it.
    v.amelia_base = v.base_url + "/wp-admin/admin-ajax.php?action=wpamelia_api&call=/api/v1";
    v.amelia_customer_url = v.amelia_base + "/users/customers";
    v.amelia_search_customer = v.amelia_base + "/users/customers&search=";
    v.amelia_search_providers = v.amelia_base + "/users/providers&search=";
    // BookingKey sends this as a header's name, with amelia_key as its value.
    v.amelia_user = "Amelia";
    v.amelia_tours = v.base_url + "/mtours/";
    v.amelia_events = v.base_url + "/mevents/";
    v.amelia_customer_panel_url = v.base_url + "/mcustomer/";
    v.amelia_employee_panel_url = v.base_url + "/memployee/";
}

}  // namespace

engine::Result<std::string> QuilloConfig::authenticate(std::string_view username, std::string_view password)
{
    std::string bytes;
    if (!AppendLatin1(username, bytes)) {
        return engine::Error{fmt::format("the site administrator's user name {}", kNotLatin1),
                             "wp_admin_user"};
    }
    bytes.push_back(':');
    if (!AppendLatin1(password, bytes)) {
        return engine::Error{fmt::format("the site administrator's password {}", kNotLatin1),
                             "wp_admin_password"};
    }
    // Base64 turns each started group of three bytes into four characters: 4 bytes need 4 * ((4 +
    // 2) / 3) = 8. EVP_EncodeBlock also writes a closing zero byte, which lands on the string's
    // own terminator.
    std::string encoded(4 * ((bytes.size() + 2) / 3), '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                    reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    return "Basic " + encoded;
}

engine::Result<void> QuilloConfig::Init(const engine::Configuration& configuration)
{
    Values values;
    auto server = ReadServer(configuration);
    if (!server) {
        return server.error();
    }
    auto secrets = ReadSecretsFile(configuration);
    if (!secrets) {
        return secrets.error();
    }
    for (const auto& secret : kSecretSettings) {
        auto value = ReadSecret(secret, configuration, *secrets);
        if (!value) {
            return value.error();
        }
        // Named at its own place: the user name and the password are read apart.
        if (std::string bytes; secret.basic && !AppendLatin1(value->value, bytes)) {
            return engine::Error{fmt::format("setting '{}' ({}) {}", secret.key, secret.variable, kNotLatin1),
                                 value->where};
        }
        values.*secret.value = std::move(value->value);
    }
    values.configured = server->has_value();
    values.server = server->value_or("");
    Derive(values);
    // With both texts empty this still gives a header, "Basic Og==", the encoding of a lone colon.
    // The check below keeps that constant text from being registered as a secret.
    auto authorization = authenticate(values.wp_admin_user, values.wp_admin_password);
    if (!authorization) {
        return authorization.error();
    }
    values.authorization = std::move(authorization.value());

    engine::Log::AddSecret(values.wp_admin_password);
    engine::Log::AddSecret(values.amelia_key);
    if (!values.wp_admin_user.empty() || !values.wp_admin_password.empty()) {
        // The Base64 part alone too, should a line carry it without its scheme.
        engine::Log::AddSecret(values.authorization);
        // Drops the six characters of "Basic ".
        engine::Log::AddSecret(std::string_view(values.authorization).substr(6));
    }
    if (!values.configured) {
        engine::Log::Warning(
            fmt::format("QuilloConfig: setting '{}' ({}) is not set: the garden site's pages, "
                        "sign PDFs and accounts cannot be reached",
                        kServerKey, kServerVariable));
    }
    // Move assignment changes the strings inside the shared object but not where they live, so the
    // public references stay valid. It comes last because an earlier return must leave the old set
    // in place.
    Current() = std::move(values);
    return {};
}

bool QuilloConfig::Configured()
{
    return Current().configured;
}

// Each public name is bound once to a field of the shared Values and holds no copy, so it follows
// what Init assigns there.
const std::string& QuilloConfig::server = Current().server;
const std::string& QuilloConfig::base_url = Current().base_url;
const std::string& QuilloConfig::pdfjs = Current().pdfjs;
const std::string& QuilloConfig::signspdf = Current().signspdf;
const std::string& QuilloConfig::termspdf = Current().termspdf;
const std::string& QuilloConfig::privacypdf = Current().privacypdf;
const std::string& QuilloConfig::wp_api_users = Current().wp_api_users;
const std::string& QuilloConfig::mo_jwt = Current().mo_jwt;
const std::string& QuilloConfig::reset_password = Current().reset_password;
const std::string& QuilloConfig::validate_code = Current().validate_code;
const std::string& QuilloConfig::set_password = Current().set_password;
const std::string& QuilloConfig::amelia_base = Current().amelia_base;
const std::string& QuilloConfig::amelia_customer_url = Current().amelia_customer_url;
const std::string& QuilloConfig::amelia_search_customer = Current().amelia_search_customer;
const std::string& QuilloConfig::amelia_search_providers = Current().amelia_search_providers;
const std::string& QuilloConfig::amelia_user = Current().amelia_user;
const std::string& QuilloConfig::amelia_key = Current().amelia_key;
const std::string& QuilloConfig::amelia_tours = Current().amelia_tours;
const std::string& QuilloConfig::amelia_events = Current().amelia_events;
const std::string& QuilloConfig::amelia_customer_panel_url = Current().amelia_customer_panel_url;
const std::string& QuilloConfig::amelia_employee_panel_url = Current().amelia_employee_panel_url;
const std::string& QuilloConfig::wp_admin_user = Current().wp_admin_user;
const std::string& QuilloConfig::wp_admin_password = Current().wp_admin_password;
const std::string& QuilloConfig::authorization = Current().authorization;

}  // namespace garden
