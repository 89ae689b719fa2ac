/*
 * Translates between BrowserRequest values and the JSON lines sent to the browser window. Parsing
 * checks the line's shape and action first, then ParseOpen checks an open request field by field
 * and stops at the first error. Failures come back as results whose message Bad prefixes. Keys it
 * does not know are ignored.
 */
#include "platform/devices/browser_request.h"

namespace devices {
namespace {

engine::Error Bad(const std::string& message)
{
    return engine::Error{"browser request: " + message, ""};
}

// The text at `key`, or an error when it is there and no text.
bool Text(const engine::Json& json, const char* key, std::string& out)
{
    // A missing key counts as success and leaves `out` alone, so optional texts keep their
    // defaults.
    if (!json.contains(key)) {
        return true;
    }
    if (!json.at(key).is_string()) {
        return false;
    }
    out = json.at(key).get<std::string>();
    return true;
}

engine::Result<BrowserRequest> ParseOpen(const engine::Json& json)
{
    OpenPage page;
    // The address is required, hence the separate test for its presence, which Text would let
    // pass.
    if (!json.contains("url") || !Text(json, "url", page.url)) {
        return Bad("'url' must be a text");
    }
    if (!IsHttpsAddress(page.url)) {
        return Bad("only https addresses are opened, not " + WithoutToken(page.url));
    }
    if (json.contains("options")) {
        auto options = BrowserOptionsFromJson(json.at("options"));
        if (!options) {
            // Wrapped again so that an error in the options carries the same prefix as the others.
            return Bad(options.error().message);
        }
        page.options = std::move(options.value());
    }
    if (json.contains("site")) {
        const engine::Json& site = json.at("site");
        // The object test comes first, so the texts are looked up only in an object.
        if (!site.is_object() || !Text(site, "host", page.site.host) ||
            !Text(site, "caFile", page.site.caFile)) {
            return Bad("'site' must be an object with the texts 'host' and 'caFile'");
        }
    }
    if (!Text(json, "dataFolder", page.dataFolder)) {
        return Bad("'dataFolder' must be a text");
    }
    if (json.contains("probe")) {
        if (!json.at("probe").is_boolean()) {
            return Bad("'probe' must be true or false");
        }
        page.probe = json.at("probe").get<bool>();
    }
    return BrowserRequest(std::move(page));
}

}  // namespace

engine::Result<BrowserRequest> ParseBrowserRequest(std::string_view line)
{
    // The last argument turns exceptions off: malformed text yields a discarded value, tested
    // next.
    const engine::Json json = engine::Json::parse(line, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return Bad("not a JSON object");
    }
    const auto action = json.find("action");
    if (action == json.end() || !action->is_string()) {
        return Bad("'action' must be \"open\" or \"clear-cache\"");
    }
    if (*action == "open") {
        return ParseOpen(json);
    }
    if (*action == "clear-cache") {
        return BrowserRequest(ClearData{});
    }
    return Bad("unknown action '" + action->get<std::string>() + "'");
}

std::string BrowserRequestLine(const BrowserRequest& request)
{
    // Nothing is validated here: an open whose address is not https still becomes a line, which
    // ParseBrowserRequest then refuses.
    if (std::holds_alternative<ClearData>(request)) {
        return engine::Json{{"action", "clear-cache"}}.dump();
    }
    // Each field is written, defaults included. The indent of -1 keeps the object on one line, and
    // JSON escapes line breaks inside texts, so one request stays one line.
    const OpenPage& page = std::get<OpenPage>(request);
    // An address from a QR code may hold bytes that are no UTF-8: they travel as U+FFFD.
    return engine::Json{{"action", "open"},
                        {"url", page.url},
                        {"options", ToJson(page.options)},
                        {"site", {{"host", page.site.host}, {"caFile", page.site.caFile}}},
                        {"dataFolder", page.dataFolder},
                        {"probe", page.probe}}
        .dump(-1, ' ', false, engine::Json::error_handler_t::replace);
}

}  // namespace devices
