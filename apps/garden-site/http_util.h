#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// Small pieces every handler of the site shares.
namespace site {

using Json = nlohmann::ordered_json;

// A request's parameters as WordPress merges them: the query, then the form body, then a JSON
// body, each winning over the one before. "name[]" keys gather into a list under "name".
class Params
{
public:
    explicit Params(const httplib::Request& request);

    bool Has(const std::string& name) const { return _values.contains(name); }
    const nlohmann::json* Find(const std::string& name) const;
    // The value when it is a text; numbers and booleans also read as their text.
    std::optional<std::string> Text(const std::string& name) const;
    // False when the JSON body was sent but is no object.
    bool bodyOk() const { return _bodyOk; }

private:
    nlohmann::json _values = nlohmann::json::object();
    bool _bodyOk = true;
};

void SendJson(httplib::Response& response, int status, const Json& body);
void SendHtml(httplib::Response& response, int status, const std::string& html);

// WordPress's error shape; `data` null gives HTTP 500 with "data": null.
void SendWpError(httplib::Response& response, int status, const std::string& code, const std::string& message,
                 Json data = Json::object());

std::string HtmlEscape(const std::string& text);
std::string UrlEncode(const std::string& text);

// The user and password of a "Basic" authorization header, if there is a well-formed one.
std::optional<std::pair<std::string, std::string>> BasicCredentials(const httplib::Request& request);

// An ISO 8601 time as WordPress writes it ("2026-12-24T13:00:00"), and a display form for pages.
std::string IsoTime(int64_t seconds);
std::string SqlTime(int64_t seconds);    // "2026-12-24 13:00:00", as the booking plug-in writes it
std::string HumanTime(int64_t seconds);  // "Thu 24 Dec 2026, 13:00"

}  // namespace site
