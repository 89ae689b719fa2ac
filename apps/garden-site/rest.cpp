/*
 * Gives the site's routes their common ground: input checks, error answers, sign-in for REST
 * handlers and the route table. SiteRoutes gathers the routes into one Routes, which Install hands
 * to an httplib server or Dispatch searches directly. A handler wrapped by Rest runs once the body
 * has passed JsonBodyOk and any Basic credentials have matched an application password. Checks
 * that take a response send the error themselves and return false, so the caller just returns.
 */
#include "garden-site/rest.h"

#include "garden-site/site_crypto.h"

#include <algorithm>
#include <regex>

namespace site {

namespace {

// Application passwords are compared on their letters and digits only, as WordPress does.
std::string AppPasswordLetters(const std::string& password)
{
    // A password typed in groups, such as "abcd EFGH 1234", is thus compared as "abcdEFGH1234".
    std::string letters;
    std::copy_if(password.begin(), password.end(), std::back_inserter(letters),
                 [](unsigned char c) { return isalnum(c); });
    return letters;
}

}  // namespace

bool IsEmail(const std::string& email)
{
    if (email.size() < 6) {
        return false;
    }
    size_t at = email.find('@', 1);
    if (at == std::string::npos) {
        return false;
    }
    static const std::regex local("^[a-zA-Z0-9!#$%&'*+/=?^_`{|}~.-]+$");
    static const std::regex sub("^[a-zA-Z0-9-]+$");
    std::string domain = email.substr(at + 1);
    if (!std::regex_match(email.substr(0, at), local) || domain.find("..") != std::string::npos ||
        domain.empty() || domain.front() == '.' || domain.back() == '.') {
        return false;
    }
    size_t parts = 0;
    size_t start = 0;
    // The last part has no dot after it, so its end is capped at the domain's size and start then
    // steps past it. For "garden.example" start goes 0, 7, 15 and parts ends at 2.
    while (start <= domain.size()) {
        size_t dot = std::min(domain.find('.', start), domain.size());
        std::string part = domain.substr(start, dot - start);
        // The pattern needs at least one character, so front() and back() read a non-empty part.
        if (!std::regex_match(part, sub) || part.front() == '-' || part.back() == '-') {
            return false;
        }
        ++parts;
        start = dot + 1;
    }
    return parts >= 2;
}

bool IsValidUsername(const std::string& name)
{
    static const std::regex allowed("^[a-zA-Z0-9 _.@-]+$");
    return std::regex_match(name, allowed) && name.front() != ' ' && name.back() != ' ' &&
           name.find("  ") == std::string::npos;
}

bool IsAdministrator(const std::optional<SiteUser>& user)
{
    return user && std::find(user->roles.begin(), user->roles.end(), "administrator") != user->roles.end();
}

// 401 asks an unknown caller to sign in; 403 tells a known user that the right is missing.
int AuthorizationRequiredCode(const std::optional<SiteUser>& user)
{
    return user ? 403 : 401;
}

bool JsonBodyOk(const httplib::Request& request, httplib::Response& response)
{
    if (Params(request).bodyOk()) {
        return true;
    }
    SendWpError(response, 400, "rest_invalid_json", "Invalid JSON body passed.",
                Json{{"json_error_code", 4}, {"json_error_message", "Syntax error"}});
    return false;
}

// Without credentials the handler runs with no user and must decide itself whether that is enough.
// Credentials that fail are answered with 401 here, and the handler does not run even if it would
// have served an anonymous caller.
httplib::Server::Handler Rest(Site& site, RestHandler handler)
{
    return
        [&site, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
            if (!JsonBodyOk(request, response)) {
                return;
            }
            std::optional<std::pair<std::string, std::string>> credentials = BasicCredentials(request);
            if (!credentials) {
                handler(request, response, std::nullopt);
                return;
            }
            auto found = site.store().UserWithPassword(credentials->first);
            if (!found) {
                if (IsEmail(credentials->first)) {
                    SendWpError(
                        response, 401, "invalid_email",
                        "<strong>Error:</strong> Unknown email address. Check again or try your username.");
                } else {
                    SendWpError(
                        response, 401, "invalid_username",
                        "<strong>Error:</strong> Unknown username. Check again or try your email address.");
                }
                return;
            }
            std::string letters = AppPasswordLetters(credentials->second);
            // A user may hold several application passwords, and one match is enough.
            for (const std::string& hash : site.store().AppPasswordHashes(found->first.id)) {
                if (VerifySecret(letters, hash)) {
                    handler(request, response, found->first);
                    return;
                }
            }
            SendWpError(response, 401, "incorrect_password",
                        "The provided password is an invalid application password.");
        };
}

// Gathers the absent names before answering, so the client learns of them in one go.
bool RequireParams(const Params& params, std::initializer_list<const char*> names,
                   httplib::Response& response)
{
    Json missing = Json::array();
    std::string list;
    for (const char* name : names) {
        if (!params.Has(name)) {
            missing.push_back(name);
            list += list.empty() ? "" : ", ";
            list += std::string(name);
        }
    }
    if (missing.empty()) {
        return true;
    }
    SendWpError(response, 400, "rest_missing_callback_param", "Missing parameter(s): " + list,
                Json{{"params", missing}});
    return false;
}

void InvalidParams::Add(const std::string& param, const std::string& code, const std::string& message)
{
    // The first error of a parameter stands, so callers should add the more basic one first. This
    // also keeps a name from appearing twice in the list.
    if (_params.contains(param)) {
        return;
    }
    _params[param] = message;
    _details[param] = Json{{"code", code}, {"message", message}, {"data", nullptr}};
    _names += _names.empty() ? "" : ", ";
    _names += param;
}

bool InvalidParams::Check(httplib::Response& response) const
{
    if (_params.empty()) {
        return true;
    }
    SendWpError(response, 400, "rest_invalid_param", "Invalid parameter(s): " + _names,
                Json{{"params", _params}, {"details", _details}});
    return false;
}

void Routes::Add(const std::string& method, const std::string& pattern, httplib::Server::Handler handler)
{
    // The pattern is kept as text for Install and compiled for Dispatch; a malformed one throws
    // std::regex_error here.
    _routes.push_back({method, pattern, std::regex(pattern), std::move(handler)});
}

void Routes::Install(httplib::Server& server) const
{
    for (const Route& route : _routes) {
        if (route.method == "GET") {
            server.Get(route.pattern, route.handler);
        } else if (route.method == "POST") {
            server.Post(route.pattern, route.handler);
        } else if (route.method == "DELETE") {
            server.Delete(route.pattern, route.handler);
        }
    }
}

bool Routes::Dispatch(httplib::Request& request, httplib::Response& response) const
{
    // A HEAD request is served by the GET route of the same path.
    std::string method = request.method == "HEAD" ? "GET" : request.method;
    for (const Route& route : _routes) {
        // The first match wins, so the order of adding decides between overlapping patterns.
        // request.matches points into request.path, so the path must stay unchanged while the
        // handler runs.
        if (route.method == method && std::regex_match(request.path, request.matches, route.regex)) {
            route.handler(request, response);
            return true;
        }
    }
    return false;
}

Routes SiteRoutes(Site& site)
{
    Routes routes;
    AddUserRoutes(routes, site);
    AddTokenRoutes(routes, site);
    AddResetRoutes(routes, site);
    AddAmeliaRoutes(routes, site);
    AddPageRoutes(routes, site);
    AddFileRoutes(routes, site);
    return routes;
}

}  // namespace site
