/*
 * Merges a request's values into one JSON object, writes JSON, HTML and error answers, and escapes
 * text and formats times. The merged object is filled once, on construction: query and form values
 * first, then the fields of a JSON body, which replace earlier values of the same name. Error
 * answers are built in a fixed key order and go out through the JSON sender, and the three time
 * formats share one UTC helper.
 */
#include "garden-site/http_util.h"

#include "garden-site/site_crypto.h"

#include <fmt/format.h>

#include <ctime>

namespace site {

namespace {

// "tags[]" sent with 1 and then 2 gives "tags": ["1", "2"]. An earlier plain "tags" value is
// replaced by the list, and a later plain one replaces the list. A key of just "[]" is too short
// for the rule and is kept as it is.
void Put(nlohmann::json& values, const std::string& key, nlohmann::json value)
{
    if (key.size() > 2 && key.compare(key.size() - 2, 2, "[]") == 0) {
        nlohmann::json& list = values[key.substr(0, key.size() - 2)];
        if (!list.is_array()) {
            list = nlohmann::json::array();
        }
        list.push_back(std::move(value));
    } else {
        values[key] = std::move(value);
    }
}

std::string Time(int64_t seconds, const char* format)
{
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // gmtime_r writes to the caller's own struct, so requests on several threads do not share a
    // buffer as they would with gmtime.
    gmtime_r(&t, &tm);
    char text[64];
    std::strftime(text, sizeof text, format, &tm);
    return text;
}

}  // namespace

Params::Params(const httplib::Request& request)
{
    // httplib keeps the query's values before the form body's.
    for (const auto& [key, value] : request.params) {
        Put(_values, key, value);
    }
    // Only the start of the type is compared, so "application/json; charset=UTF-8" counts as well.
    // With exceptions off, a parse error yields a discarded value, which is no object and so fails
    // the next test.
    if (request.get_header_value("Content-Type").rfind("application/json", 0) == 0 && !request.body.empty()) {
        nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
        if (!body.is_object()) {
            _bodyOk = false;
            return;
        }
        for (auto& [key, value] : body.items()) {
            // Values keep their JSON types, and a name ending in "[]" is not gathered into a list
            // here.
            _values[key] = value;
        }
    }
}

const nlohmann::json* Params::Find(const std::string& name) const
{
    auto it = _values.find(name);
    return it == _values.end() ? nullptr : &*it;
}

std::optional<std::string> Params::Text(const std::string& name) const
{
    const nlohmann::json* value = Find(name);
    if (!value) {
        return std::nullopt;
    }
    if (value->is_string()) {
        return value->get<std::string>();
    }
    if (value->is_number_integer()) {
        return std::to_string(value->get<int64_t>());
    }
    // Booleans read as in PHP: true is "1", false the empty text. A floating-point number, null, a
    // list or an object falls through to nothing.
    if (value->is_boolean()) {
        return value->get<bool>() ? "1" : "";
    }
    return std::nullopt;
}

void SendJson(httplib::Response& response, int status, const Json& body)
{
    // The replace handler puts U+FFFD in place of invalid UTF-8, where the default handler would
    // throw.
    response.status = status;
    response.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                         "application/json; charset=UTF-8");
}

void SendHtml(httplib::Response& response, int status, const std::string& html)
{
    response.status = status;
    response.set_content(html, "text/html; charset=UTF-8");
}

void SendWpError(httplib::Response& response, int status, const std::string& code, const std::string& message,
                 Json data)
{
    // `data` must be null or an object, since indexing another kind by a key throws. For status
    // 400, {"a": 1} becomes {"status": 400, "a": 1}, and a "status" given by the caller loses to
    // the argument.
    if (!data.is_null()) {
        data["status"] = status;
        // The status leads, as WordPress writes it.
        Json ordered = {{"status", status}};
        for (auto& [key, value] : data.items()) {
            if (key != "status") {
                ordered[key] = value;
            }
        }
        data = std::move(ordered);
    }
    SendJson(response, data.is_null() ? 500 : status,
             Json{{"code", code}, {"message", message}, {"data", data}});
}

// Each input character is looked at once, so the '&' of an entity written here is not escaped
// again. Both kinds of quote are replaced, which lets the result stand in an attribute quoted
// either way.
std::string HtmlEscape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string UrlEncode(const std::string& text)
{
    std::string out;
    // The unsigned type matters: isalnum is undefined for negative values. UTF-8 text is encoded
    // byte by byte, so the bytes C3 A9 become "%C3%A9".
    for (unsigned char c : text) {
        if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += fmt::format("%{:02X}", c);
        }
    }
    return out;
}

std::optional<std::pair<std::string, std::string>> BasicCredentials(const httplib::Request& request)
{
    std::string header = request.get_header_value("Authorization");
    if (header.size() < 6 || strncasecmp(header.c_str(), "Basic ", 6) != 0) {
        return std::nullopt;
    }
    std::optional<std::string> decoded = FromBase64(std::string_view(header).substr(6));
    if (!decoded) {
        return std::nullopt;
    }
    // Only the first colon separates, so a password may contain more: "ann:a:b" gives "ann" and
    // "a:b".
    size_t colon = decoded->find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    return std::make_pair(decoded->substr(0, colon), decoded->substr(colon + 1));
}

std::string IsoTime(int64_t seconds)
{
    return Time(seconds, "%Y-%m-%dT%H:%M:%S");
}
std::string SqlTime(int64_t seconds)
{
    return Time(seconds, "%Y-%m-%d %H:%M:%S");
}
std::string HumanTime(int64_t seconds)
{
    return Time(seconds, "%a %d %b %Y, %H:%M");
}

}  // namespace site
